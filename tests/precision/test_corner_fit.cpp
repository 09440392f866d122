/*
 * Tests FitCorner. It takes a picture of the desktop near the protractor's centre and two arm
 * directions, and gives the vertex and the angles of both edges of a drawn corner. TCanvas draws
 * filled wedges or line strokes with optional texture and noise, and TDesktopPicture pairs the
 * image with its desktop position. The parameterised cases vary direction, opening, width,
 * contrast sign, texture, reflex measuring and vertex offset, and demand 0.05 degrees and 0.25
 * pixels. The other tests cover no corner, the nearer of two corners, which arm takes which edge,
 * pictures placed away from the origin, and bad input.
 */
#include "precision/CornerFit.h"
#include "support/EdgeImages.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EdgeImages;

namespace {

double AngleError(double fitted, double truth)
{
    return std::abs(std::remainder(fitted - truth, 360.0));
}

// The point length away from the origin in the given direction.
QPointF Along(double degrees, double length)
{
    return QPointF(std::cos(Radians(degrees)), std::sin(Radians(degrees))) * length;
}

struct TCornerCase {
    double First; // direction of the first edge from the vertex
    double Opening; // the second edge lies this far clockwise from the first
    double Width; // line width; 0 fills the corner
    double Contrast; // grey levels, signed
    bool Textured;
    bool Reflex; // the arms measure the outside, 360 - Opening
    QPointF FromCentre; // the vertex, seen from the protractor's centre
    double Length; // of the edges (lines); filled corners reach the picture's border
};

// gtest prints a failing case's parameters through this.
std::ostream& operator<<(std::ostream& out, const TCornerCase& c)
{
    return out << "first " << c.First << " opening " << c.Opening << " width " << c.Width << " contrast "
               << c.Contrast << (c.Textured ? " textured" : " flat") << (c.Reflex ? " reflex" : "") << " vertex at ("
               << c.FromCentre.x() << ", " << c.FromCentre.y() << ") length " << c.Length;
}

class CornerFitCase : public ::testing::TestWithParam<TCornerCase> { };

// A drawn corner near the centre, noise of 4 grey levels everywhere; the
// arms start well off the edges, each nearer its own.
TEST_P(CornerFitCase, FindsTheVertexAndBothEdges)
{
    const TCornerCase c = GetParam();
    const QPointF centre(320, 320);
    const QPointF vertex = centre + c.FromCentre;
    // First 351.95 with opening 156.83 gives 508.78, more than a turn. AngleError ignores the
    // extra turn.
    const double second = c.First + c.Opening;
    TCanvas canvas(QSize(640, 640));
    if (c.Textured) canvas.AddTexture(12, unsigned(c.First * 10) + 3);
    // Width 0 fills a wedge between the two directions; otherwise each edge is a stroke of Length
    // from the vertex.
    if (c.Width == 0) {
        canvas.Draw(Wedge(vertex, c.First, second), c.Contrast);
    } else {
        canvas.Draw(Stroke(vertex, c.First, c.Length, c.Width), c.Contrast);
        canvas.Draw(Stroke(vertex, second, c.Length, c.Width), c.Contrast);
    }
    const TDesktopPicture picture{canvas.Image(4.0, unsigned(c.First * 7 + c.Opening) + 1), QPoint(0, 0)};

    // Each arm starts a few degrees outside the corner from its edge.
    const double armA = c.Reflex ? second + 6 : c.First - 6;
    const double armB = c.Reflex ? c.First - 6 : second + 6;
    const auto fit = FitCorner(picture, centre, armA, armB);
    ASSERT_TRUE(fit.has_value());
    // Each arm must land on the edge it started next to.
    EXPECT_LT(AngleError(fit->AngleA, c.Reflex ? second : c.First), 0.05);
    EXPECT_LT(AngleError(fit->AngleB, c.Reflex ? c.First : second), 0.05);
    EXPECT_LT(std::hypot(fit->Vertex.x() - vertex.x(), fit->Vertex.y() - vertex.y()), 0.25)
        << fit->Vertex.x() << ", " << fit->Vertex.y();
    // Written next to the arms' own angles, not a turn away.
    EXPECT_LE(std::abs(fit->AngleA - armA), 180.0);
    EXPECT_LE(std::abs(fit->AngleB - armB), 180.0);
}

INSTANTIATE_TEST_SUITE_P(
    CornerFit, CornerFitCase,
    ::testing::Values(
        TCornerCase{0, 90, 1, -60, false, false, {0.3, -0.2}, 250},
        TCornerCase{12.4, 10, 0, 40, false, false, {7.41, -3.17}, 0},
        TCornerCase{200.7, 10, 0, -40, true, false, {-12.6, 4.35}, 0},
        TCornerCase{33.3, 10, 2, 70, false, false, {2.5, 2.5}, 280},
        TCornerCase{301.1, 25, 3, -50, true, true, {-15.2, -9.9}, 250},
        TCornerCase{47, 45, 1, 80, true, false, {18.6, 0.4}, 200},
        TCornerCase{90, 60, 0, -40, true, true, {0, 0}, 0},
        TCornerCase{123.4, 90, 0, 40, false, false, {-0.45, 0.77}, 0},
        TCornerCase{170, 120, 2, -45, false, false, {-20.1, 10.2}, 150},
        TCornerCase{250.2, 135, 0, 40, true, true, {5.5, -16.25}, 0},
        TCornerCase{315, 150, 1, 100, false, true, {0.5, 0.5}, 160},
        TCornerCase{4.6, 170, 0, -40, false, false, {-3.3, 9.1}, 0},
        TCornerCase{222.2, 170, 3, 60, true, false, {11.1, -11.1}, 220},
        TCornerCase{75.5, 30, 1, -120, false, true, {-1.5, 22.0}, 180},
        TCornerCase{160, 75, 0, 40, true, false, {21.0, -8.0}, 0},
        TCornerCase{280, 15, 2, 50, true, false, {-6.0, 6.0}, 260},
        TCornerCase{351.95, 156.83, 3, 60, false, false, {17.08, -8.15}, 270},
        TCornerCase{169.85, 27.16, 3, -40, false, true, {18.93, -4.09}, 270}));

TEST(CornerFit, FindsNoCornerWhereThereIsNone)
{
    const QPointF centre(300, 300);
    TCanvas flat(QSize(600, 600));
    TCanvas textured(QSize(600, 600));
    textured.AddTexture(12, 3);
    // One straight line through the centre: an edge, but no corner.
    TCanvas line(QSize(600, 600));
    // Directions 200 and 20 are opposite, so the 560-pixel stroke runs from 280 px on one side
    // through the centre to 280 on the other.
    line.Draw(Stroke(centre + Along(200, 280), 20, 560, 2), -70);
    // A corner whose vertex lies 40 pixels away.
    TCanvas far(QSize(600, 600));
    // The vertex sits 40 px right of the centre, and though both edges are clear, it must not be
    // taken.
    far.Draw(Wedge(centre + QPointF(40, 0), 30, 100), 60);
    for (const TCanvas* canvas : {&flat, &textured, &line, &far})
        EXPECT_FALSE(FitCorner({canvas->Image(4.0, 5), QPoint(0, 0)}, centre, 0, 45).has_value());
}

TEST(CornerFit, TheCornerNearestTheCentreWins)
{
    const QPointF centre(300, 300);
    TCanvas canvas(QSize(600, 600));
    // The near vertex is about 7.6 px from the centre, the far one about 21.1.
    const QPointF nearVertex = centre + QPointF(-6.3, 4.2);
    const QPointF farVertex = centre + QPointF(14.7, -15.2);
    canvas.Draw(Stroke(nearVertex, 100, 250, 2), -70);
    canvas.Draw(Stroke(nearVertex, 170, 250, 2), -70);
    canvas.Draw(Stroke(farVertex, 280, 250, 2), -70);
    canvas.Draw(Stroke(farVertex, 10, 250, 2), -70);
    // Arms at 120 and 150 lie between the near corner's edges at 100 and 170.
    const auto fit = FitCorner({canvas.Image(4.0), QPoint(0, 0)}, centre, 120, 150);
    ASSERT_TRUE(fit.has_value());
    EXPECT_LT(std::hypot(fit->Vertex.x() - nearVertex.x(), fit->Vertex.y() - nearVertex.y()), 0.25);
    EXPECT_LT(AngleError(fit->AngleA, 100), 0.05);
    EXPECT_LT(AngleError(fit->AngleB, 170), 0.05);
}

TEST(CornerFit, ArmATakesTheEdgeNearerItsDirection)
{
    const QPointF centre(300, 300);
    TCanvas canvas(QSize(600, 600));
    canvas.Draw(Wedge(centre, 20, 130), 60);
    const QImage img = canvas.Image(4.0);
    // A at 140 is 10 degrees from edge 130, and B at 0 is 20 from edge 20.
    const auto fit = FitCorner({img, QPoint(0, 0)}, centre, 140, 0);
    ASSERT_TRUE(fit.has_value());
    EXPECT_LT(AngleError(fit->AngleA, 130), 0.05);
    EXPECT_LT(AngleError(fit->AngleB, 20), 0.05);
    // Both arms nearer the same edge: A still takes it, B the other one.
    const auto same = FitCorner({img, QPoint(0, 0)}, centre, 25, 30);
    ASSERT_TRUE(same.has_value());
    EXPECT_LT(AngleError(same->AngleA, 20), 0.05);
    EXPECT_LT(AngleError(same->AngleB, 130), 0.05);
}

TEST(CornerFit, ReadsAPictureOfItsAreaOnly)
{
    const QPointF centre(2000.4, 1200.6);
    // The area depends on the centre alone and reaches at least 330 px right of and below it.
    const QRect area = CornerFitArea(centre);
    EXPECT_TRUE(area.contains(QPoint(2000 + 330, 1200 + 330)));
    TCanvas canvas(area.size());
    const QPointF local = centre - QPointF(area.topLeft()) + QPointF(3.2, -1.1);
    canvas.Draw(Wedge(local, 200, 275), -50);
    // The picture's top left is the area's, so the vertex comes back in desktop coordinates.
    const auto fit = FitCorner({canvas.Image(4.0), area.topLeft()}, centre, 200, 270);
    ASSERT_TRUE(fit.has_value());
    EXPECT_LT(std::hypot(fit->Vertex.x() - (centre.x() + 3.2), fit->Vertex.y() - (centre.y() - 1.1)), 0.25);
}

TEST(CornerFit, GivesNothingForBadInput)
{
    TCanvas canvas(QSize(300, 300));
    canvas.Draw(Wedge(QPointF(150, 150), 0, 90), 60);
    const TDesktopPicture picture{canvas.Image(), QPoint(0, 0)};
    EXPECT_FALSE(FitCorner({QImage(), QPoint(0, 0)}, QPointF(150, 150), 0, 90).has_value());
    EXPECT_FALSE(FitCorner(picture, QPointF(std::nan(""), 150), 0, 90).has_value());
    EXPECT_FALSE(FitCorner(picture, QPointF(150, 150), std::nan(""), 90).has_value());
    // A centre far to the left of the picture.
    EXPECT_FALSE(FitCorner(picture, QPointF(-5000, 150), 0, 90).has_value());
    // A NaN centre yields an empty area rather than some rectangle.
    EXPECT_TRUE(CornerFitArea(QPointF(std::nan(""), 0)).isEmpty());
}

} // namespace
