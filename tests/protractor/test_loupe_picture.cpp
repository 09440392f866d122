#include "protractor/LoupePicture.h"
#include "protractor/LoupeSubject.h"
#include "protractor/MotionCommands.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// A desktop of 40 x 30 pixels, each with its own colour.
QImage NumberedDesktop()
{
    QImage img(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 5, y * 7, 200));
    return img;
}

TEST(LoupePicture, ShowsEachDesktopPixelEightTimesAsLargeAroundTheFocus)
{
    const QImage desktop = NumberedDesktop();
    TLoupeView view;
    view.Focus = QPointF(120, 215); // desktop pixel (120, 215) = picture pixel (20, 15)
    view.Centre = QPointF(-1000, -1000);
    view.RayShown = false;
    const TBitmap32Ex loupe = DrawLoupe(desktop, QPoint(100, 200), view);
    ASSERT_EQ(loupe.Width(), kLoupeDiameter);
    // The middle of the loupe, and one desktop pixel (8 loupe pixels) to the
    // right and down, away from the grid lines.
    const struct {
        int i, j, x, y;
    } cases[] = {{82, 82, 20, 15}, {90, 82, 21, 15}, {82, 74, 20, 14}, {66, 98, 18, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
        const TColor32 p = loupe.Pixel(c.i, c.j);
        EXPECT_EQ(AlphaOf(p), 255);
        EXPECT_EQ(RedOf(p), c.x * 5);
        EXPECT_EQ(GreenOf(p), c.y * 7);
    }
    // Round: the corners stay transparent.
    EXPECT_EQ(AlphaOf(loupe.Pixel(0, 0)), 0);
    EXPECT_EQ(AlphaOf(loupe.Pixel(kLoupeDiameter - 1, kLoupeDiameter - 1)), 0);
}

TEST(LoupePicture, DrawsTheRayAndFadesWithItsOpacity)
{
    const QImage desktop = NumberedDesktop();
    TLoupeView view;
    view.Focus = QPointF(20, 15);
    view.Centre = QPointF(0, 15); // the ray runs along the loupe's middle row
    view.RayAngleDegrees = 0;
    const TBitmap32Ex shown = DrawLoupe(desktop, QPoint(0, 0), view);
    EXPECT_EQ(RedOf(shown.Pixel(100, kLoupeDiameter / 2)), 230);
    view.Opacity = 64;
    const TBitmap32Ex faded = DrawLoupe(desktop, QPoint(0, 0), view);
    EXPECT_EQ(AlphaOf(faded.Pixel(82, 82)), 64);
}

TEST(LoupePicture, AFittedCornerShowsBothRaysFromItsVertex)
{
    const QImage desktop = NumberedDesktop();
    TLoupeView view;
    view.Focus = QPointF(20, 15);
    view.Centre = view.Focus;
    view.RayAngleDegrees = 0; // to the right
    const int middle = kLoupeDiameter / 2;
    EXPECT_NE(RedOf(DrawLoupe(desktop, QPoint(0, 0), view).Pixel(middle, middle + 40)), 230);
    view.SecondRayAngleDegrees = 90; // straight down
    const TBitmap32Ex shown = DrawLoupe(desktop, QPoint(0, 0), view);
    EXPECT_EQ(RedOf(shown.Pixel(middle + 40, middle)), 230);
    EXPECT_EQ(RedOf(shown.Pixel(middle, middle + 40)), 230);
    // Neither ray runs backwards through the vertex.
    EXPECT_NE(RedOf(shown.Pixel(middle - 40, middle)), 230);
    EXPECT_NE(RedOf(shown.Pixel(middle, middle - 40)), 230);
}

TEST(LoupePicture, SitsBesideThePointerAwayFromThePointShownAndOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    // Pointer right of and below the arm's end: the loupe goes further right and down.
    EXPECT_EQ(LoupePlace(QPoint(500, 400), QPointF(490, 390), screen), QPoint(524, 424));
    // At the screen's bottom-right corner it turns to the other side.
    const QPoint corner = LoupePlace(QPoint(1900, 1070), QPointF(1890, 1060), screen);
    EXPECT_TRUE(screen.contains(QRect(corner, QSize(kLoupeDiameter, kLoupeDiameter))));
    EXPECT_FALSE(QRect(corner, QSize(kLoupeDiameter, kLoupeDiameter)).contains(QPoint(1890, 1060)));
}

} // namespace

namespace {

// Which part a command moved: the loupe shows the centre when the base
// moved (also when it slid along an arm), an arm's end when only that arm
// turned or changed length, and nothing when nothing moved.
TEST(LoupeSubject, FollowsThePartThatMoved)
{
    TProtractorState state;
    state.AngleA = 20;
    state.AngleB = 75;
    state.LengthA = state.LengthB = 200;
    const TPartsPlace before = TPartsPlace::Of(state);
    EXPECT_FALSE(MovedPart(before, before).has_value());

    struct TCase {
        const char* What;
        std::function<void(TProtractorState&)> Move;
        TLoupeSubject Expected;
    };
    const TCase cases[] = {
        {"base right", [](TProtractorState& s) { s.BaseX += 1; }, TLoupeSubject::Centre},
        {"base down and arm turned",
         [](TProtractorState& s) {
             s.BaseY += 1;
             s.AngleA += 1;
         },
         TLoupeSubject::Centre},
        {"arm A turned", [](TProtractorState& s) { s.AngleA += 1; }, TLoupeSubject::ArmA},
        {"arm A longer", [](TProtractorState& s) { s.LengthA += 1; }, TLoupeSubject::ArmA},
        {"arm B turned", [](TProtractorState& s) { s.AngleB -= 1; }, TLoupeSubject::ArmB},
        {"arm B shorter", [](TProtractorState& s) { s.LengthB -= 1; }, TLoupeSubject::ArmB},
    };
    for (const TCase& c : cases) {
        TProtractorState moved = state;
        c.Move(moved);
        EXPECT_EQ(MovedPart(before, TPartsPlace::Of(moved)), c.Expected) << c.What;
    }
}

TEST(LoupeSubject, RepeatingMotionsShowThePartTheyMove)
{
    EXPECT_EQ(SubjectOfMotion(TMotionCommands::kMoveBase), TLoupeSubject::Centre);
    EXPECT_EQ(SubjectOfMotion(TMotionCommands::kSlideA), TLoupeSubject::Centre);
    EXPECT_EQ(SubjectOfMotion(TMotionCommands::kSlideB), TLoupeSubject::Centre);
    EXPECT_EQ(SubjectOfMotion(TMotionCommands::kTurnA), TLoupeSubject::ArmA);
    EXPECT_EQ(SubjectOfMotion(TMotionCommands::kExtendA), TLoupeSubject::ArmA);
    EXPECT_EQ(SubjectOfMotion(TMotionCommands::kTurnB), TLoupeSubject::ArmB);
    EXPECT_EQ(SubjectOfMotion(TMotionCommands::kExtendB), TLoupeSubject::ArmB);
    EXPECT_EQ(ArmOf(TLoupeSubject::Centre), std::nullopt);
    EXPECT_EQ(ArmOf(TLoupeSubject::ArmB), TArm::B);
}

} // namespace
