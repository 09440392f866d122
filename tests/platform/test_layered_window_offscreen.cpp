/*
 * Tests TLayeredWindow with a TX11Presenter on a platform without a window system. They cover the
 * buffer's size, format and starting pixels; the window flags; stay-on-top toggling before and
 * after showing; painting of presented pixels seen through grab(); the absence of a transparency
 * message; and how geometry is reset or kept. The last test checks that DisableHighDpiScaling
 * turns off Qt's DPI scaling and removes QT_SCALE_FACTOR.
 */
#include "platform/DesktopGeometry.h"
#include "platform/LayeredWindow.h"
#include "platform/X11Presenter.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

// Without a window system (the offscreen platform of the unit tests) the
// window still holds and paints its buffer; only the X shapes are left out.
TEST(LayeredWindowOffscreen, BufferCoversTheVirtualDesktop)
{
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    const QRect desktop = VirtualDesktopRect();
    ASSERT_FALSE(desktop.isEmpty());
    // The virtual desktop rectangle is the primary screen's virtual geometry, and both the buffer
    // and the window take its size.
    EXPECT_EQ(desktop, QGuiApplication::primaryScreen()->virtualGeometry());
    EXPECT_EQ(window.Buffer().size(), desktop.size());
    EXPECT_EQ(window.Buffer().format(), QImage::Format_ARGB32_Premultiplied);
    // The buffer starts fully transparent: a premultiplied pixel of 0.
    EXPECT_EQ(window.Buffer().pixel(0, 0), 0u);
    EXPECT_EQ(window.geometry(), desktop);
}

TEST(LayeredWindowOffscreen, FramelessToolWindowWithTranslucentBackground)
{
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    EXPECT_TRUE(window.isWindow());
    // WindowType_Mask keeps only the type bits, so the hint flags do not affect the comparison
    // with Qt::Tool.
    EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(window.StayOnTop());
}

TEST(LayeredWindowOffscreen, StayOnTopBeforeAndAfterShowing)
{
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    window.SetStayOnTop(true);
    EXPECT_TRUE(window.StayOnTop());
    window.show();
    // After the window is shown, each toggle must reach the native window's flags without hiding
    // the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    window.SetStayOnTop(false);
    EXPECT_FALSE(window.StayOnTop());
    EXPECT_TRUE(window.isVisible()); // not hidden by the change
    EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    window.SetStayOnTop(true);
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
}

TEST(LayeredWindowOffscreen, PaintsThePresentedPixels)
{
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    window.resize(200, 100); // grab() renders the widget's own size
    // Both values are valid premultiplied pixels, each colour no higher than its alpha. The grab
    // below is converted to the same format so the raw values can be compared.
    window.Buffer().setPixel(10, 20, 0x80400000);
    window.Buffer().setPixel(150, 60, 0xff00ff00);
    window.Present(QRegion(QRect(0, 0, 200, 100)));
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(picture.pixel(10, 20), 0x80400000u);
    EXPECT_EQ(picture.pixel(150, 60), 0xff00ff00u);
    // A pixel next to a drawn one stays fully transparent.
    EXPECT_EQ(qAlpha(picture.pixel(11, 20)), 0);
}

TEST(LayeredWindowOffscreen, NoTransparencyMessageWhereNothingIsToBeShaped)
{
    TRecordedMessages messages;
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    window.SetTransparencyErrorHandler(
        [&messages](const QString& text) { messages.ShowMessage(text, IMessageService::Severity::Error); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    // Gives any queued reaction to the showing a chance to run before the handler's messages are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.Blends());
    EXPECT_FALSE(window.UsesBoundingShape());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST(LayeredWindowOffscreen, GeometryIsSetAgainOnRequest)
{
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    window.setGeometry(5, 5, 10, 10);
    // Sets the geometry back to the whole virtual desktop, overriding the 10x10 rectangle set just
    // before.
    window.ResetGeometry();
    EXPECT_EQ(window.geometry(), VirtualDesktopRect());
}

TEST(LayeredWindowOffscreen, AWindowManagersPlaceIsKeptWhileTheDesktopStaysTheSame)
{
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    // Where a manager with a top panel put it.
    const QRect belowAPanel = VirtualDesktopRect().adjusted(0, 32, 0, 0);
    window.setGeometry(belowAPanel);
    // With the desktop unchanged, the geometry set from outside is kept rather than reset.
    window.FollowDesktop();
    EXPECT_EQ(window.geometry(), belowAPanel);
}

TEST(LayeredWindowOffscreen, TitleIsTheWindowTitle)
{
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    // A title with a non-ASCII character must come back unchanged.
    window.setWindowTitle(QStringLiteral("Gyrolan 45.00 度"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Gyrolan 45.00 度"));
}

TEST(DesktopGeometry, DisableHighDpiScalingSetsTheEnvironment)
{
    // A null QByteArray means the variable was unset, which decides below whether to unset or
    // restore it.
    const QByteArray saved = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    qputenv("QT_SCALE_FACTOR", "2");
    // Expected to set QT_ENABLE_HIGHDPI_SCALING to 0 and remove QT_SCALE_FACTOR.
    DisableHighDpiScaling();
    EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), QByteArray("0"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    if (saved.isNull())
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    else
        qputenv("QT_ENABLE_HIGHDPI_SCALING", saved);
}
