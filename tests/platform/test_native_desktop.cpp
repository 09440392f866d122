/*
 * Checks that a layered window given a native-desktop presenter draws onto the desktop instead of
 * showing itself. TRecordingDesktop implements INativeDesktop and records each call. Draw paints
 * into a picture the size of the whole desktop, and the other overrides keep visibility, event
 * target, modifiers and cursor in plain fields that the tests read back. Each test builds a
 * TNativeDesktopPresenter, or a TLayeredWindow over one, on the fixture's desktop, acts on it,
 * then inspects those fields.
 */
#include "platform/DesktopGeometry.h"
#include "platform/LayeredWindow.h"
#include "platform/NativeDesktop.h"
#include "platform/NativeDesktopPresenter.h"
#include "platform/QtKeyState.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPainter>
#include <QPixmap>

namespace {

// A desktop of two outputs, the primary one right of the other, that keeps
// what it was asked to show.
class TRecordingDesktop final : public INativeDesktop {
public:
    QRect DesktopRect() const override { return QRect(-800, 0, 2720, 1080); }
    std::vector<QRect> MonitorRects() const override { return {QRect(0, 0, 1920, 1080), QRect(-800, 0, 800, 600)}; }
    void Draw(const QRegion& damage, const TPaint& paint) override
    {
        drawn += damage;
        QPainter painter(&picture);
        // Damage arrives in desktop coordinates, whose left edge is -800. Moving by (800, 0) puts
        // desktop (10, 20) at picture pixel (810, 20), the same index the window's buffer uses.
        painter.translate(-DesktopRect().topLeft());
        painter.setClipRegion(damage);
        // Source mode first clears the damaged area to transparent, so a repaint replaces the old
        // pixels instead of blending over them. The mode goes back to SourceOver before the
        // caller's paint runs.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(damage.boundingRect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paint(painter);
    }
    void SetVisible(bool on) override { visible = on; }
    void SetEventTarget(QWidget* window) override { target = window; }
    Qt::KeyboardModifiers KeyboardModifiers() const override { return modifiers; }
    void SetCursorImage(const QImage& image, QPoint hotSpot) override
    {
        cursor = image;
        cursorHotSpot = hotSpot;
    }

    // Sized 2720 by 1080 to match DesktopRect, one picture pixel per desktop pixel.
    QImage picture = [] {
        QImage image(2720, 1080, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    QRegion drawn;
    bool visible = false;
    QWidget* target = nullptr;
    Qt::KeyboardModifiers modifiers;
    QImage cursor;
    QPoint cursorHotSpot;
};

class NativeDesktop : public ::testing::Test {
protected:
    // Every presenter made here refers to the fixture's one desktop, so whatever a window does
    // shows up in that desktop's fields.
    std::unique_ptr<IPresenter> Presenter() { return std::make_unique<TNativeDesktopPresenter>(desktop); }
    TRecordingDesktop desktop;
};

TEST_F(NativeDesktop, GivesTheDesktopAndItsMonitors)
{
    const TNativeDesktopPresenter presenter(desktop);
    EXPECT_EQ(presenter.DesktopRect(), QRect(-800, 0, 2720, 1080));
    EXPECT_EQ(presenter.MonitorRects().size(), 2u);
    EXPECT_EQ(PrimaryMonitorRect(presenter), QRect(0, 0, 1920, 1080));
}

TEST_F(NativeDesktop, TheWindowPresentsThereAndIsNeverShownItself)
{
    TLayeredWindow window(Presenter());
    EXPECT_EQ(desktop.target, &window);
    EXPECT_EQ(window.geometry(), QRect(-800, 0, 2720, 1080));
    EXPECT_TRUE(window.testAttribute(Qt::WA_DontShowOnScreen));
    window.Buffer().setPixel(810, 20, 0xff00ff00); // desktop (10, 20)
    window.show();
    EXPECT_TRUE(desktop.visible);
    EXPECT_EQ(desktop.picture.pixel(810, 20), 0xff00ff00u);

    // Only what changed is drawn again, in the desktop's coordinates.
    desktop.drawn = QRegion();
    window.Buffer().setPixel(850, 30, 0xffff0000);
    window.Present(QRect(850, 30, 1, 1));
    // Buffer x 850 less the desktop's 800 offset gives damage at desktop x 50.
    EXPECT_EQ(desktop.drawn, QRegion(QRect(50, 30, 1, 1)));
    EXPECT_EQ(desktop.picture.pixel(850, 30), 0xffff0000u);

    // An area the desktop lost comes back from the window.
    desktop.picture.fill(Qt::transparent);
    // Desktop area (0, 0, 100, 100) covers the pixel set at desktop (10, 20), so that pixel must
    // be painted again from the window's buffer.
    desktop.OnExposed(QRect(0, 0, 100, 100));
    EXPECT_EQ(desktop.picture.pixel(810, 20), 0xff00ff00u);

    window.hide();
    EXPECT_FALSE(desktop.visible);
}

TEST_F(NativeDesktop, TheWindowsCursorGoesThere)
{
    TLayeredWindow window(Presenter());
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    window.setCursor(QCursor(picture, 2, 3));
    EXPECT_EQ(desktop.cursor.size(), QSize(8, 8));
    EXPECT_EQ(desktop.cursorHotSpot, QPoint(2, 3));
    window.unsetCursor();
    EXPECT_TRUE(desktop.cursor.isNull()) << "the usual arrow is asked for by a null picture";
}

TEST_F(NativeDesktop, CtrlIsHeldAsTheCompositorSays)
{
    const TNativeDesktopPresenter presenter(desktop);
    const TQtKeyState keys(presenter);
    EXPECT_FALSE(keys.CtrlDown());
    // Set after the key state was built, so CtrlDown must read the modifiers on each call rather
    // than once at construction.
    desktop.modifiers = Qt::ControlModifier | Qt::ShiftModifier;
    EXPECT_TRUE(keys.CtrlDown());
}

} // namespace
