#include "precision/EdgeFit.h"
#include "support/EdgeImages.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EdgeImages;

namespace {

// How far the fitted angle lies from the true one, in degrees.
double AngleError(double fitted, double truth)
{
    return std::abs(std::remainder(fitted - truth, 360.0));
}

struct TCornerCase {
    double Angle; // true direction of the edge under arm A
    double Width; // line width; 0 draws the border of a filled corner
    double Contrast; // grey levels, signed
    bool Textured;
    double StartOff; // how far the arm starts from the edge
};

std::ostream& operator<<(std::ostream& out, const TCornerCase& c)
{
    return out << "angle " << c.Angle << " width " << c.Width << " contrast " << c.Contrast
               << (c.Textured ? " textured" : " flat") << " start off " << c.StartOff;
}

class CornerFit : public ::testing::TestWithParam<TCornerCase> { };

// A drawn corner with its tip under the centre, the arm started a few
// degrees off one of its sides, noise of 4 grey levels everywhere.
TEST_P(CornerFit, TurnsTheArmOntoTheEdgeWithinFiveHundredthsOfADegree)
{
    const TCornerCase c = GetParam();
    const QPointF centre(330, 330);
    const double other = c.Angle + 65;
    TCanvas canvas(QSize(660, 660));
    if (c.Textured) canvas.AddTexture(12, unsigned(c.Angle * 10));
    if (c.Width == 0) {
        canvas.Draw(Wedge(centre, c.Angle, other), c.Contrast);
    } else {
        canvas.Draw(Stroke(centre, c.Angle, 320, c.Width), c.Contrast);
        canvas.Draw(Stroke(centre, other, 320, c.Width), c.Contrast);
    }
    const TDesktopPicture picture{canvas.Image(4.0, unsigned(c.Angle * 7) + 1), QPoint(0, 0)};

    const auto fit = FitEdgeUnderArm(picture, {centre, c.Angle + c.StartOff, 300});
    ASSERT_TRUE(fit.has_value());
    EXPECT_LT(AngleError(fit->AngleDegrees, c.Angle), 0.05);
    // The new angle is written next to the arm's own, not a turn away.
    EXPECT_LT(std::abs(fit->AngleDegrees - (c.Angle + c.StartOff)), 3.0);
    // On the line or on one of its borders.
    EXPECT_LT(std::abs(fit->OffsetFromCentre), c.Width / 2 + 0.5);
}

INSTANTIATE_TEST_SUITE_P(EdgeFit, CornerFit,
                         ::testing::Values(TCornerCase{0, 1, -60, false, 2.5}, TCornerCase{0, 0, 30, true, -2.5},
                                           TCornerCase{7.3, 2, 90, false, -2.5}, TCornerCase{33.7, 3, -30, true, 2.5},
                                           TCornerCase{45, 1, 30, false, 2.5}, TCornerCase{58.1, 0, -30, true, 2.5},
                                           TCornerCase{90, 2, -45, true, -2.5}, TCornerCase{123.4, 1, -30, true, -2.5},
                                           TCornerCase{135, 0, 80, false, 2.5}, TCornerCase{180, 3, 30, true, 2.5},
                                           TCornerCase{211.9, 1, 120, false, -2.5},
                                           TCornerCase{251.2, 2, -30, false, 2.5}, TCornerCase{270, 0, -30, true, -2.5},
                                           TCornerCase{301.7, 3, 60, true, -2.5},
                                           TCornerCase{329.9, 1, -30, false, 2.5}, TCornerCase{359, 2, 30, true, 2.5},
                                           TCornerCase{16.5, 1, -30, true, 0.4}, TCornerCase{200, 0, 30, false, -1.2}));

TEST(EdgeFit, FindsNoEdgeWhereThereIsNone)
{
    TCanvas flat(QSize(500, 500));
    TCanvas textured(QSize(500, 500));
    textured.AddTexture(12, 3);
    for (const QImage& img : {flat.Image(4.0, 1), textured.Image(4.0, 2), textured.Image(0.0)})
        for (double angle : {0.0, 37.0, 90.0, 200.0, 315.0})
            EXPECT_FALSE(FitEdgeUnderArm({img, QPoint(0, 0)}, {QPointF(250, 250), angle, 220}).has_value()) << angle;
}

TEST(EdgeFit, IgnoresEdgesTooFarTurnedOrTooFarFromTheCentre)
{
    const QPointF centre(250, 250);
    TCanvas turned(QSize(500, 500));
    turned.Draw(Stroke(centre, 40, 240, 2), -80);
    // Eleven degrees off the arm.
    EXPECT_FALSE(FitEdgeUnderArm({turned.Image(4.0), QPoint(0, 0)}, {centre, 51, 220}).has_value());
    EXPECT_TRUE(FitEdgeUnderArm({turned.Image(4.0), QPoint(0, 0)}, {centre, 49.9, 220}).has_value());

    TCanvas shifted(QSize(500, 500));
    // Parallel to the arm, but passing 15 pixels from the centre.
    shifted.Draw(Stroke(centre + QPointF(0, 15), 0, 240, 2), -80);
    EXPECT_FALSE(FitEdgeUnderArm({shifted.Image(4.0), QPoint(0, 0)}, {centre, 0, 220}).has_value());
}

TEST(EdgeFit, TheEdgeNearerTheArmWins)
{
    const QPointF centre(300, 300);
    TCanvas canvas(QSize(600, 600));
    // One line through the centre, one passing 3 pixels beside it.
    canvas.Draw(Stroke(centre, 30.8, 280, 1.5), -70);
    const double beside = EdgeImages::Radians(28 + 90);
    canvas.Draw(Stroke(centre - 3 * QPointF(std::cos(beside), std::sin(beside)), 28, 280, 1.5), -70);
    const QImage img = canvas.Image(4.0);
    const auto nearFirst = FitEdgeUnderArm({img, QPoint(0, 0)}, {centre, 30.5, 260});
    ASSERT_TRUE(nearFirst.has_value());
    EXPECT_LT(AngleError(nearFirst->AngleDegrees, 30.8), 0.05);
    const auto nearSecond = FitEdgeUnderArm({img, QPoint(0, 0)}, {centre, 28.2, 260});
    ASSERT_TRUE(nearSecond.has_value());
    EXPECT_LT(AngleError(nearSecond->AngleDegrees, 28), 0.05);
}

struct TCatchCase {
    double Target; // the edge through the centre
    double ArmOff; // where the arm starts, from the target
    double Other; // a second edge's direction, from the target; NaN: none
    double OtherOffset; // how far the second edge passes from the centre
    bool OtherWins; // it lies nearer the arm
};

std::ostream& operator<<(std::ostream& out, const TCatchCase& c)
{
    return out << "target " << c.Target << " arm " << c.ArmOff << " other " << c.Other << " passing "
               << c.OtherOffset << " px";
}

class WideCatch : public ::testing::TestWithParam<TCatchCase> { };

// The arm up to ten degrees off: the edge nearest it is found, to the same
// accuracy, whether a stronger edge lies further off or not.
TEST_P(WideCatch, TheNearestEdgeWithinTenDegreesWins)
{
    const TCatchCase c = GetParam();
    const QPointF centre(320, 320);
    TCanvas canvas(QSize(640, 640));
    canvas.AddTexture(10, unsigned(c.Target));
    canvas.Draw(Stroke(centre, c.Target, 300, 2), -50);
    if (!std::isnan(c.Other)) {
        const double across = EdgeImages::Radians(c.Target + c.Other + 90);
        const QPointF from = centre + c.OtherOffset * QPointF(std::cos(across), std::sin(across));
        canvas.Draw(Stroke(from, c.Target + c.Other, 300, 1.5), -90);
    }
    const auto fit = FitEdgeUnderArm({canvas.Image(4.0, 3), QPoint(0, 0)}, {centre, c.Target + c.ArmOff, 280});
    ASSERT_TRUE(fit.has_value());
    EXPECT_LT(AngleError(fit->AngleDegrees, c.OtherWins ? c.Target + c.Other : c.Target), 0.05);
}

INSTANTIATE_TEST_SUITE_P(EdgeFit, WideCatch,
                         ::testing::Values(TCatchCase{20, 8, -9, 0, false}, TCatchCase{75, -7, -16, 0, false},
                                           TCatchCase{200, 5, 12, 0, false}, TCatchCase{310, -9.9, NAN, 0, false},
                                           TCatchCase{140, 9, 16, 0, true}, TCatchCase{250, -3, 6, 3, false},
                                           TCatchCase{33, 9.5, 4, 0, true}, TCatchCase{101, -6, -4, 3, true},
                                           TCatchCase{345, 2, -8, 0, false}));

TEST(EdgeFit, ReadsAPictureOfPartOfTheDesktop)
{
    // The picture covers desktop (1000, 500) onwards; the corner's tip is at
    // desktop (1200, 700).
    TCanvas canvas(QSize(420, 420));
    canvas.Draw(Wedge(QPointF(200, 200), 152.5, 230), 60);
    const TDesktopPicture picture{canvas.Image(2.0), QPoint(1000, 500)};
    const auto fit = FitEdgeUnderArm(picture, {QPointF(1200, 700), 150, 190});
    ASSERT_TRUE(fit.has_value());
    EXPECT_LT(AngleError(fit->AngleDegrees, 152.5), 0.05);
}

TEST(EdgeFit, GivesNothingForAnArmOffThePictureOrWithoutLength)
{
    TCanvas canvas(QSize(300, 300));
    canvas.Draw(Stroke(QPointF(150, 150), 0, 140, 2), -80);
    const TDesktopPicture picture{canvas.Image(), QPoint(0, 0)};
    EXPECT_FALSE(FitEdgeUnderArm(picture, {QPointF(-500, 150), 180, 200}).has_value());
    EXPECT_FALSE(FitEdgeUnderArm(picture, {QPointF(150, 150), 0, 0}).has_value());
    EXPECT_FALSE(FitEdgeUnderArm(picture, {QPointF(150, 150), std::nan(""), 100}).has_value());
    EXPECT_FALSE(FitEdgeUnderArm({QImage(), QPoint(0, 0)}, {QPointF(150, 150), 0, 100}).has_value());
    // An arm reaching past the picture's border still fits on the part it sees.
    const auto fit = FitEdgeUnderArm(picture, {QPointF(150, 150), 1.5, 400});
    ASSERT_TRUE(fit.has_value());
    EXPECT_LT(AngleError(fit->AngleDegrees, 0), 0.05);
}

} // namespace

namespace {

TEST(EdgeFit, APictureOfItsAreaGivesTheSameFitAsTheWholeDesktop)
{
    const QPointF centre(400, 300);
    TCanvas canvas(QSize(800, 600));
    canvas.AddTexture(12, 9);
    canvas.Draw(Wedge(centre, 203.4, 280), -40);
    const QImage whole = canvas.Image(4.0, 3);
    for (double start : {201.0, 205.9}) {
        const TArmRay arm{centre, start, 330};
        const QRect area = EdgeFitArea(arm);
        EXPECT_TRUE(QRect(0, 0, 800, 600).contains(area))
            << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
        const auto fromWhole = FitEdgeUnderArm({whole, QPoint(0, 0)}, arm);
        const auto fromArea = FitEdgeUnderArm({whole.copy(area), area.topLeft()}, arm);
        ASSERT_TRUE(fromWhole.has_value());
        ASSERT_TRUE(fromArea.has_value());
        EXPECT_DOUBLE_EQ(fromWhole->AngleDegrees, fromArea->AngleDegrees);
    }
    EXPECT_TRUE(EdgeFitArea({centre, std::nan(""), 100}).isNull());
}

} // namespace

namespace {

// Short arms over faint lines: 150 px, 30 grey levels on a textured
// background, lines near the axes whose sub-pixel phase drifts slowly along
// them, the borders of faint filled corners.
struct THardCase {
    double Angle;
    double Other; // the corner's other side
    double Width; // 0: the border of a filled corner
    double Contrast;
    unsigned TextureSeed; // 0: flat background
    unsigned NoiseSeed;
};

std::ostream& operator<<(std::ostream& out, const THardCase& c)
{
    return out << "angle " << c.Angle << " other " << c.Other << " width " << c.Width << " contrast " << c.Contrast
               << " texture " << c.TextureSeed << " noise " << c.NoiseSeed;
}

class ShortArmFit : public ::testing::TestWithParam<THardCase> { };

// Each case under several noise patterns, the arm started 2.5 degrees off
// either way: every fit within 0.05 degrees and the root mean square error
// well inside it, so that luck with one pattern does not pass a weak fit.
TEST_P(ShortArmFit, StaysWithinFiveHundredthsOfADegree)
{
    const THardCase c = GetParam();
    const double length = 150;
    const QPointF centre(180, 180);
    TCanvas canvas(QSize(360, 360));
    if (c.TextureSeed) canvas.AddTexture(12, c.TextureSeed);
    if (c.Width == 0) {
        canvas.Draw(Wedge(centre, c.Angle, c.Other), c.Contrast);
    } else {
        canvas.Draw(Stroke(centre, c.Angle, length, c.Width), c.Contrast);
        canvas.Draw(Stroke(centre, c.Other, length, c.Width), c.Contrast);
    }
    double squares = 0;
    int fits = 0;
    for (unsigned pattern = 0; pattern < 6; ++pattern) {
        const TDesktopPicture picture{canvas.Image(4.0, c.NoiseSeed * 100 + pattern), QPoint(0, 0)};
        for (double start : {-2.5, 2.5}) {
            const auto fit = FitEdgeUnderArm(picture, {centre, c.Angle + start, length});
            ASSERT_TRUE(fit.has_value()) << pattern << " " << start;
            const double error = AngleError(fit->AngleDegrees, c.Angle);
            EXPECT_LT(error, 0.05) << pattern << " " << start;
            squares += error * error;
            ++fits;
        }
    }
    EXPECT_LT(std::sqrt(squares / fits), 0.025);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeFit, ShortArmFit,
    ::testing::Values(THardCase{219.10, 335.86, 1, 30, 11, 4}, THardCase{108.10, 230.07, 1, 30, 12, 6},
                      THardCase{177.43, 304.28, 1, -30, 13, 7}, THardCase{192.92, 256.55, 1, -30, 0, 8},
                      THardCase{90.31, 149.88, 1, -120, 0, 9}, THardCase{179.86, 254.03, 3, -120, 0, 10},
                      THardCase{270.12, 382.46, 3, -30, 14, 11}, THardCase{150.40, 210.72, 0, -30, 15, 12},
                      THardCase{82.55, 181.92, 0, 30, 0, 13}, THardCase{259.28, 354.19, 2, -30, 16, 14},
                      THardCase{51.33, 181.26, 2, -30, 0, 15}, THardCase{0.2, 70.0, 2, 30, 17, 16}));

} // namespace
