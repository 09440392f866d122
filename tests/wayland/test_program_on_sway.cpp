// The built program on a private headless sway with XWayland: the
// protractor shown natively on both outputs (one at scale 2), the clicks
// it does not want passed to the windows below, above windows opened
// after it, dragged across the outputs. Its small windows and its title
// live on XWayland, where xdotool reads them.

#include "SwaySession.h"
#include "WaylandTestClients.h"
#include "e2e/ProgramFolder.h"
#include "support/EdgeImages.h"
#include "support/LoupeRim.h"
#include "protractor/LoupePicture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineF>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

const QColor kFirstBackground = QColor::fromRgb(TSwaySession::kFirstBackground);
const QColor kSecondBackground = QColor::fromRgb(TSwaySession::kSecondBackground);
// The first start puts the base 200 px right of and 150 px below the
// primary output's corner; the shipped skin's centre lies 200 px into it.
const QPoint kCentre(400, 350);

QPoint Along(QPoint centre, double length, double degrees)
{
    const double t = degrees * M_PI / 180;
    return centre + QPoint(int(std::lround(length * std::cos(t))), int(std::lround(length * std::sin(t))));
}

bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

// How sharp a picture is: the squared differences of neighbouring pixels,
// summed over the colour channels. Enlarging a picture smoothly spreads
// each edge over more pixels and so lowers it.
double EdgeEnergy(const QImage& image)
{
    double sum = 0;
    auto add = [&](QRgb a, QRgb b) {
        for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)})
            sum += double(d) * d;
    };
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x) {
            add(image.pixel(x, y), image.pixel(x + 1, y));
            add(image.pixel(x, y), image.pixel(x, y + 1));
        }
    return sum;
}

class ProgramOnSway : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        if (!session.start(&error, TSwaySession::TXWayland::On))
            GTEST_SKIP() << "headless sway with XWayland could not start, skipped: " << error.toStdString();
        programFolder = dir.filePath("program");
        ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
        FreshStores(programFolder, storedOptions());
        QProcessEnvironment env = session.clientEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        // The tests read the Chinese interface, whatever the machine's locale.
        env.insert("LANGUAGE", "zh_CN");
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
        env.remove("QT_QPA_PLATFORM");
        if (!platformInEnvironment().isEmpty()) env.insert("QT_QPA_PLATFORM", platformInEnvironment());
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QDir(programFolder).filePath("Gyrolan"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_EQ(waitForTitle(firstTitle()), firstTitle());
        ASSERT_TRUE(waitForDrawnAround("HEADLESS-1", kCentre, 150, true)) << "the protractor did not show";
    }

    // The options the program finds at its start.
    virtual QByteArray storedOptions() const { return {}; }
    // What the user's environment asks of Qt, if anything.
    virtual QString platformInEnvironment() const { return {}; }
    // The title they give.
    virtual QString firstTitle() const { return QString::fromUtf8("Gyrolan 10 度"); }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // The protractor's title, once it reads `expected` or after a while.
    QString waitForTitle(const QString& expected)
    {
        QString title;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && program.state() == QProcess::Running) {
            QProcess xdotool;
            xdotool.setProcessEnvironment(session.clientEnvironment());
            xdotool.start("xdotool", {"search", "--name", "^Gyrolan ", "getwindowname", "%@"});
            xdotool.waitForFinished(3000);
            title = QString::fromUtf8(xdotool.readAllStandardOutput().trimmed());
            if (title == expected) break;
            WaitFor([] { return false; }, 100, {});
        }
        return title;
    }

    // The title once it reads something other than `before`, or `before`
    // after a while.
    QString waitForTitleOtherThan(const QString& before)
    {
        QString title = before;
        WaitFor(
            [&] {
                QProcess xdotool;
                xdotool.setProcessEnvironment(session.clientEnvironment());
                xdotool.start("xdotool", {"search", "--name", "^Gyrolan ", "getwindowname", "%@"});
                xdotool.waitForFinished(3000);
                const QString now = QString::fromUtf8(xdotool.readAllStandardOutput().trimmed());
                if (!now.isEmpty()) title = now;
                return title != before;
            },
            10000, {});
        return title;
    }

    // Clicks the base, left of the centre and away from both arms: the
    // protractor then has the keyboard while the pointer stays on it.
    void clickTheBase(TVirtualPointer& mouse, std::initializer_list<wl_display*> clients)
    {
        mouse.moveTo(QPointF(kCentre - QPoint(120, 0)) + QPointF(0.5, 0.5), QSize(2880, 1080));
        WaitFor([] { return false; }, 150, clients);
        mouse.button(kLeftButton, true);
        mouse.button(kLeftButton, false);
        WaitFor([] { return false; }, 300, clients);
    }

    // The same with a keyboard of the test's; false when the compositor
    // offers no virtual pointer or keyboard.
    bool clickTheBaseToType(TVirtualPointer& mouse, TVirtualKeyboard& keys)
    {
        if (!mouse.ready() || !keys.ready()) return false;
        clickTheBase(mouse, {mouse.display(), keys.display()});
        return true;
    }

    // How many pixels around `centre` (logical units of the layout) on
    // `output` differ from its background.
    int drawnAround(const char* output, QPoint centre, int radius)
    {
        QString error;
        const auto shot = session.screenshot(QString::fromLatin1(output), &error);
        if (!shot) return -1;
        const bool second = QByteArray(output) == "HEADLESS-2";
        const QPoint origin = second ? QPoint(1920, 0) : QPoint(0, 0);
        const int scale = second ? 2 : 1;
        const QColor background = second ? kSecondBackground : kFirstBackground;
        int drawn = 0;
        for (int y = centre.y() - radius; y <= centre.y() + radius; y += 2)
            for (int x = centre.x() - radius; x <= centre.x() + radius; x += 2) {
                const QPoint p = (QPoint(x, y) - origin) * scale;
                if (shot->rect().contains(p) && !Near(shot->pixelColor(p), background)) ++drawn;
            }
        return drawn;
    }

    // Waits until the protractor is (or is no longer) drawn around `centre`.
    bool waitForDrawnAround(const char* output, QPoint centre, int radius, bool drawn)
    {
        return WaitFor([&] { return (drawnAround(output, centre, radius) > 2000) == drawn; }, 10000, {});
    }

    struct TXWindow {
        QByteArray id;
        QRect geometry; // in the layout, as XWayland places it
    };

    // The program's one shown X window (a menu or a dialog), if any.
    std::optional<TXWindow> shownXWindow()
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(session.clientEnvironment());
        xdotool.start("xdotool",
                      {"search", "--onlyvisible", "--class", "Gyrolan", "getwindowgeometry", "--shell", "%@"});
        xdotool.waitForFinished(3000);
        TXWindow window;
        int x = 0, y = 0, width = 0, height = 0;
        for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
            if (line.startsWith("WINDOW=")) window.id = line.mid(7);
            if (line.startsWith("X=")) x = line.mid(2).toInt();
            if (line.startsWith("Y=")) y = line.mid(2).toInt();
            if (line.startsWith("WIDTH=")) width = line.mid(6).toInt();
            if (line.startsWith("HEIGHT=")) height = line.mid(7).toInt();
        }
        if (window.id.isEmpty()) return std::nullopt;
        window.geometry = QRect(x, y, width, height);
        return window;
    }

    // Whether the first output shows `window` as its own picture, nothing
    // of the protractor drawn over it.
    bool shownWhole(const TXWindow& window)
    {
        QProcess import;
        import.setProcessEnvironment(session.clientEnvironment());
        import.start("import", {"-window", QString::fromLatin1(window.id), "png:-"});
        if (!import.waitForFinished(5000)) return false;
        const QImage own = QImage::fromData(import.readAllStandardOutput(), "PNG")
                               .convertToFormat(QImage::Format_RGB32);
        QString error;
        const auto shot = session.screenshot("HEADLESS-1", &error);
        if (own.size() != window.geometry.size() || !shot) return false;
        const QImage shown = shot->copy(window.geometry);
        int differing = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                if (!Near(own.pixelColor(x, y), shown.pixelColor(x, y))) ++differing;
        return differing * 100 < own.width() * own.height();
    }

    TSwaySession session;
    QTemporaryDir dir;
    QString programFolder;
    QProcess program;
};

TEST_F(ProgramOnSway, TheProtractorsOwnXWindowIsNeverMapped)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(session.clientEnvironment());
    xdotool.start("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan "});
    ASSERT_TRUE(xdotool.waitForFinished(5000));
    EXPECT_TRUE(xdotool.readAllStandardOutput().trimmed().isEmpty());
}

TEST_F(ProgramOnSway, ClicksPassTransparentPixelsAndTheProtractorStaysAboveANewWindow)
{
    QString error;
    ASSERT_TRUE(session.command("focus output HEADLESS-1", &error)) << error.toStdString();
    TVirtualPointer mouse(session.socketPath());
    ASSERT_TRUE(mouse.ready());
    TRecordingWindow window(session.socketPath());
    const std::initializer_list<wl_display*> clients = {mouse.display(), window.display()};
    ASSERT_TRUE(WaitFor([&] { return window.shown(); }, 5000, clients));
    WaitFor([] { return false; }, 300, clients);

    // The window opened afterwards covers the first output, yet the
    // protractor shows over it, and its transparent pixels show the window.
    EXPECT_TRUE(waitForDrawnAround("HEADLESS-1", kCentre, 150, true));
    const auto shot = session.screenshot("HEADLESS-1", &error);
    ASSERT_TRUE(shot) << error.toStdString();
    const QColor grey = shot->pixelColor(1500, 900);
    EXPECT_FALSE(Near(grey, kFirstBackground)) << "the window below is not shown";

    const QSize extent(2880, 1080);
    auto click = [&](QPointF at) {
        mouse.moveTo(at, extent);
        WaitFor([] { return false; }, 150, clients);
        mouse.button(kLeftButton, true);
        mouse.button(kLeftButton, false);
    };
    click(QPointF(1500.5, 900.5));
    ASSERT_TRUE(WaitFor([&] { return !window.presses().empty(); }, 3000, clients))
        << "a click on a transparent pixel did not reach the window below";
    // The base, left of the centre: the protractor's own.
    click(QPointF(kCentre - QPoint(120, 0)) + QPointF(0.5, 0.5));
    WaitFor([] { return false; }, 500, clients);
    EXPECT_EQ(window.presses().size(), 1u) << "a click on the protractor went through";
}

TEST_F(ProgramOnSway, DraggingArmBGivesTheTitleAndTheBaseCrossesOntoTheScaleTwoOutput)
{
    TVirtualPointer mouse(session.socketPath());
    ASSERT_TRUE(mouse.ready());
    const QSize extent(2880, 1080);
    auto drag = [&](const std::vector<QPoint>& path) {
        mouse.moveTo(QPointF(path.front()) + QPointF(0.5, 0.5), extent);
        WaitFor([] { return false; }, 150, {mouse.display()});
        mouse.button(kLeftButton, true);
        for (const QPoint& p : path) {
            mouse.moveTo(QPointF(p) + QPointF(0.5, 0.5), extent);
            WaitFor([] { return false; }, 30, {mouse.display()});
        }
        mouse.button(kLeftButton, false);
    };

    // Arm B's slide from 10 to 60 degrees; sticky snapping holds it on 60.
    std::vector<QPoint> swing;
    for (int degrees = 10; degrees <= 60; degrees += 5)
        swing.push_back(Along(kCentre, 226, degrees));
    drag(swing);
    EXPECT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 60 度")), QString::fromUtf8("Gyrolan 60 度"));

    // The base, carried onto the second output (960x540 logical at 1920, 0).
    const QPoint target(1920 + 480, 270);
    std::vector<QPoint> carry;
    const QPoint grip = kCentre - QPoint(120, 0);
    for (int step = 0; step <= 20; ++step)
        carry.push_back(grip + (target - kCentre) * step / 20);
    drag(carry);
    EXPECT_TRUE(waitForDrawnAround("HEADLESS-2", target, 100, true))
        << "the protractor did not arrive on the second output";
    EXPECT_TRUE(waitForDrawnAround("HEADLESS-1", kCentre, 100, false)) << "the protractor stayed on the first output";
}

TEST_F(ProgramOnSway, OnTheScaleTwoOutputTheProtractorIsDrawnAtThatScale)
{
    TVirtualPointer mouse(session.socketPath());
    ASSERT_TRUE(mouse.ready());
    const QSize extent(2880, 1080);
    const std::initializer_list<wl_display*> clients = {mouse.display()};
    // Both outputs on the same background, so that only the drawing differs.
    QString error;
    ASSERT_TRUE(session.command(QStringLiteral("output HEADLESS-2 bg #%1 solid_color")
                                    .arg(TSwaySession::kFirstBackground, 6, 16, QLatin1Char('0')),
                                &error))
        << error.toStdString();
    // The protractor's picture on `output` once it stopped changing: the
    // pointer's last move may still change a control's look.
    auto settled = [&](const char* output, const QRect& area) {
        QImage last;
        QImage crop;
        WaitFor(
            [&] {
                const auto shot = session.screenshot(QString::fromLatin1(output), &error);
                if (!shot) return false;
                last = std::exchange(crop, shot->copy(area));
                return crop == last;
            },
            10000, clients);
        return crop;
    };
    const QPoint away(1700, 1000); // a transparent pixel of the first output
    auto moveAway = [&] {
        mouse.moveTo(QPointF(away) + QPointF(0.5, 0.5), extent);
        WaitFor([] { return false; }, 150, clients);
    };

    // A click on the base makes the protractor the active window: drawn
    // alike before and after the drag.
    const QPoint grip = kCentre - QPoint(120, 0);
    mouse.moveTo(QPointF(grip) + QPointF(0.5, 0.5), extent);
    WaitFor([] { return false; }, 150, clients);
    mouse.button(kLeftButton, true);
    mouse.button(kLeftButton, false);
    moveAway();
    constexpr int kReach = 180;
    const QImage once = settled("HEADLESS-1", QRect(kCentre - QPoint(kReach, kReach), QSize(2 * kReach, 2 * kReach)));

    // The base, carried onto the second output (960x540 logical at 1920, 0).
    const QPoint target(1920 + 480, 270);
    mouse.moveTo(QPointF(grip) + QPointF(0.5, 0.5), extent);
    WaitFor([] { return false; }, 150, clients);
    mouse.button(kLeftButton, true);
    for (int step = 0; step <= 20; ++step) {
        mouse.moveTo(QPointF(grip + (target - kCentre) * step / 20) + QPointF(0.5, 0.5), extent);
        WaitFor([] { return false; }, 30, clients);
    }
    mouse.button(kLeftButton, false);
    moveAway();
    const QPoint onSecond = target - QPoint(1920, 0);
    const QImage twice = settled("HEADLESS-2",
                                 QRect((onSecond - QPoint(kReach, kReach)) * 2, QSize(4 * kReach, 4 * kReach)));
    ASSERT_EQ(once.size(), QSize(2 * kReach, 2 * kReach));
    ASSERT_EQ(twice.size(), QSize(4 * kReach, 4 * kReach));

    const QImage enlarged = once.scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double sharp = EdgeEnergy(twice);
    const double soft = EdgeEnergy(enlarged);
    EXPECT_GT(sharp, 1.4 * soft) << "the scale-2 picture is no sharper than the scale-1 one enlarged (" << sharp
                                 << " against " << soft << ")";
}

TEST_F(ProgramOnSway, ANumberTypedAfterAClickOnTheProtractorSetsTheAngle)
{
    TVirtualPointer mouse(session.socketPath());
    TVirtualKeyboard keys(session.socketPath());
    ASSERT_TRUE(clickTheBaseToType(mouse, keys));
    const std::initializer_list<wl_display*> clients = {mouse.display(), keys.display()};
    // Kernel key codes of 4, 5 and Enter.
    for (const std::uint32_t code : {5u, 6u, 28u}) {
        keys.key(code, true);
        keys.key(code, false);
        WaitFor([] { return false; }, 50, clients);
    }
    EXPECT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 45 度")), QString::fromUtf8("Gyrolan 45 度"));
}

TEST_F(ProgramOnSway, TheCursorFollowsTheModifiersStillHeldWhenAnotherOneIsReleased)
{
    // Over the base the cursor tells the modifiers held: a hand, with
    // Shift one that moves, with Ctrl one that turns.
    TVirtualPointer mouse(session.socketPath());
    TVirtualKeyboard keys(session.socketPath());
    ASSERT_TRUE(clickTheBaseToType(mouse, keys));
    const std::initializer_list<wl_display*> clients = {mouse.display(), keys.display()};
    const QPoint grip = kCentre - QPoint(120, 0);
    // The cursor as shown, once it differs from `before` and stopped changing.
    const QRect around(grip - QPoint(40, 40), QSize(80, 80));
    auto cursorAfter = [&](const QImage& before) {
        QImage last;
        QImage now;
        WaitFor(
            [&] {
                QString error;
                const auto shot = session.screenshot("HEADLESS-1", &error, TSwaySession::TCursor::Shown);
                if (!shot) return false;
                last = std::exchange(now, shot->copy(around));
                return now == last && now != before;
            },
            5000, clients);
        return now;
    };
    constexpr std::uint32_t kKeyLeftCtrl = 29;
    constexpr std::uint32_t kKeyLeftShift = 42;
    const QImage plain = cursorAfter(QImage());
    keys.key(kKeyLeftShift, true);
    const QImage shifted = cursorAfter(plain);
    ASSERT_NE(shifted, plain) << "Shift did not change the cursor";
    keys.key(kKeyLeftCtrl, true);
    const QImage turning = cursorAfter(shifted);
    ASSERT_NE(turning, shifted) << "Ctrl did not change the cursor";
    // Ctrl's release leaves Shift held: the X server of the program's small
    // windows knows nothing of either, the compositor does.
    keys.key(kKeyLeftCtrl, false);
    EXPECT_EQ(cursorAfter(turning), shifted) << "the cursor forgot that Shift is still held";
    keys.key(kKeyLeftShift, false);
    EXPECT_EQ(cursorAfter(shifted), plain);
}

TEST_F(ProgramOnSway, TheContextMenuShowsOverTheProtractorAndTakesItsClicks)
{
    TVirtualPointer mouse(session.socketPath());
    ASSERT_TRUE(mouse.ready());
    const QSize extent(2880, 1080);
    // On the base, high enough that the menu's last item still lies over
    // the protractor with a tall font (the Noto fonts' lines are taller).
    const QPoint base = kCentre - QPoint(120, 50);
    mouse.moveTo(QPointF(base) + QPointF(0.5, 0.5), extent);
    WaitFor([] { return false; }, 150, {mouse.display()});
    mouse.button(0x111, true); // BTN_RIGHT
    mouse.button(0x111, false);

    // The menu is the program's one X window that shows.
    std::optional<TXWindow> menu;
    ASSERT_TRUE(WaitFor(
        [&] {
            menu = shownXWindow();
            return menu && menu->geometry.width() > 50 && menu->geometry.height() > 50;
        },
        10000, {mouse.display()}))
        << "no menu showed";
    // Its last item, "退出", lies over the protractor's body; it ends the program.
    const QPoint exitItem(menu->geometry.left() + 30, menu->geometry.bottom() - 12);
    ASSERT_LT(QLineF(exitItem, kCentre).length(), 190.0) << "the menu does not overlap the protractor here";
    // The protractor leaves a hole where the menu shows, a frame or more
    // after the menu came. Only once it shows whole on the screen does the
    // compositor give the menu the pointer, and only at the pointer's next
    // motion: the compositor picks the surface under the pointer when it
    // moves, not when a surface's input region changes.
    EXPECT_TRUE(WaitFor([&] { return shownWhole(*menu); }, 10000, {mouse.display()}))
        << "the protractor still covers the menu";
    mouse.moveTo(QPointF(exitItem) + QPointF(0.5, -3.5), extent);
    mouse.moveTo(QPointF(exitItem) + QPointF(0.5, 0.5), extent);
    WaitFor([] { return false; }, 100, {mouse.display()});
    mouse.button(kLeftButton, true);
    mouse.button(kLeftButton, false);
    EXPECT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }, 10000, {mouse.display()}))
        << "the click on the menu's last item did not reach the menu";
}

// Many sway users have Qt programs use Wayland through QT_QPA_PLATFORM:
// the menu stays an X window beside the pointer all the same (a Wayland
// one would be tiled over the output, leaving a hole in the protractor).
class ProgramOnSwayWithQtAskedForWayland : public ProgramOnSway {
protected:
    QString platformInEnvironment() const override { return QStringLiteral("wayland"); }
};

TEST_F(ProgramOnSwayWithQtAskedForWayland, TheContextMenuIsAnXWindowBesideThePointer)
{
    TVirtualPointer mouse(session.socketPath());
    ASSERT_TRUE(mouse.ready());
    const QPoint base = kCentre - QPoint(120, 0);
    mouse.moveTo(QPointF(base) + QPointF(0.5, 0.5), QSize(2880, 1080));
    WaitFor([] { return false; }, 150, {mouse.display()});
    mouse.button(0x111, true); // BTN_RIGHT
    mouse.button(0x111, false);
    std::optional<TXWindow> menu;
    ASSERT_TRUE(WaitFor(
        [&] {
            menu = shownXWindow();
            return menu && menu->geometry.width() > 50 && menu->geometry.height() > 50;
        },
        10000, {mouse.display()}))
        << "no menu showed";
    EXPECT_LT(QLineF(menu->geometry.topLeft(), base).length(), 40.0) << "the menu is not beside the pointer";
    EXPECT_LT(menu->geometry.width(), 600);
}

// The corner's sides; the arms start 2 degrees off them.
constexpr double kSideA = 23.4;
constexpr double kSideB = 131.7;

// The first output's desktop: two light antialiased lines from the
// protractor's centre over a dark, slightly textured ground.
class ArmsOnACornerOnSway : public ProgramOnSway {
protected:
    QByteArray storedOptions() const override
    {
        return QStringLiteral("X=200\nY=150\nAngleA=%1\nAngleB=%2\nLengthA=260\nLengthB=260\n")
            .arg(kSideA - 2)
            .arg(kSideB + 2)
            .toUtf8();
    }

    QString firstTitle() const override { return QString::fromUtf8("Gyrolan 112.3 度"); }

    // The corner as the first output's background, where the compositor's
    // own user can read it, once it shows.
    void showTheCorner()
    {
        const QImage corner = cornerPicture();
        const QString path = session.clientEnvironment().value("XDG_RUNTIME_DIR") + "/corner.png";
        ASSERT_TRUE(corner.save(path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        QString error;
        ASSERT_TRUE(session.command(QStringLiteral("output HEADLESS-1 bg %1 fill").arg(path), &error))
            << error.toStdString();
        const QPoint far(1800, 1000);
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto shot = session.screenshot("HEADLESS-1", &error);
                return shot && Near(shot->pixelColor(far), corner.pixelColor(far));
            },
            10000, {}))
            << "the corner never showed as the background";
    }

    static QImage cornerPicture()
    {
        using namespace EdgeImages;
        TCanvas canvas(QSize(1920, 1080), 70);
        canvas.AddTexture(6, 11);
        canvas.Draw(Stroke(kCentre, kSideA, 330, 2), 120);
        canvas.Draw(Stroke(kCentre, kSideB, 330, 2), 120);
        return canvas.Image(2.0, 5);
    }
};

TEST_F(ArmsOnACornerOnSway, EAndAltETurnTheArmsOntoTheCornersSidesFromTheCompositorsCopy)
{
    showTheCorner();
    TVirtualPointer mouse(session.socketPath());
    TVirtualKeyboard keys(session.socketPath());
    ASSERT_TRUE(clickTheBaseToType(mouse, keys));
    // Each fit shows as a new measurement in the title.
    constexpr std::uint32_t kKeyE = 18;
    constexpr std::uint32_t kKeyLeftAlt = 56;
    const QString start = waitForTitleOtherThan(QString());
    keys.key(kKeyE, true);
    keys.key(kKeyE, false);
    const QString afterA = waitForTitleOtherThan(start);
    EXPECT_NE(afterA, start) << "E did not turn arm A";
    keys.key(kKeyLeftAlt, true);
    keys.key(kKeyE, true);
    keys.key(kKeyE, false);
    keys.key(kKeyLeftAlt, false);
    EXPECT_NE(waitForTitleOtherThan(afterA), afterA) << "Alt+E did not turn arm B";

    const QString options = OptionsAfterTerminate(program, programFolder);
    const auto angles = StoredArmAngles(options);
    ASSERT_TRUE(angles) << options.toStdString();
    EXPECT_NEAR(angles->first, kSideA, 0.05) << options.toStdString();
    EXPECT_NEAR(angles->second, kSideB, 0.05) << options.toStdString();
}

TEST_F(ArmsOnACornerOnSway, VFitsTheCornerFromTheCompositorsCopy)
{
    showTheCorner();
    TVirtualPointer mouse(session.socketPath());
    TVirtualKeyboard keys(session.socketPath());
    ASSERT_TRUE(clickTheBaseToType(mouse, keys));
    constexpr std::uint32_t kKeyV = 47;
    const QString start = waitForTitleOtherThan(QString());
    keys.key(kKeyV, true);
    keys.key(kKeyV, false);
    EXPECT_NE(waitForTitleOtherThan(start), start) << "V did not fit the corner";

    const QString options = OptionsAfterTerminate(program, programFolder);
    const auto angles = StoredArmAngles(options);
    ASSERT_TRUE(angles) << options.toStdString();
    EXPECT_NEAR(angles->first, kSideA, 0.05) << options.toStdString();
    EXPECT_NEAR(angles->second, kSideB, 0.05) << options.toStdString();
    // The lines start at the centre: it stays where it was.
    EXPECT_TRUE(options.contains("X=200")) << options.toStdString();
    EXPECT_TRUE(options.contains("Y=150")) << options.toStdString();
}

TEST_F(ArmsOnACornerOnSway, TheLoupeShowsTheDesktopBeneathDuringADragAndIsGoneAfter)
{
    showTheCorner();
    // Made the active window first (it has the keys), the protractor and
    // the loupe's rim are drawn at full strength.
    TVirtualPointer mouse(session.socketPath());
    TVirtualKeyboard keys(session.socketPath());
    ASSERT_TRUE(clickTheBaseToType(mouse, keys));
    const std::initializer_list<wl_display*> clients = {mouse.display(), keys.display()};
    QString error;
    auto screen = [&] { return session.screenshot("HEADLESS-1", &error).value_or(QImage()); };
    auto screenOnce = [&](const std::function<bool(const QImage&)>& done) {
        QImage shot = screen();
        WaitFor(
            [&] {
                shot = screen();
                return done(shot);
            },
            10000, clients);
        return shot;
    };
    const QImage before = screen();
    const int rimBefore = RimPixels(before);
    // Grip arm A's slide a little beyond its length and turn it a few degrees.
    const auto along = [](double length, double degrees) {
        const double t = degrees * M_PI / 180;
        return QPointF(kCentre) + QPointF(length * std::cos(t), length * std::sin(t)) + QPointF(0.5, 0.5);
    };
    const QSize extent(2880, 1080);
    mouse.moveTo(along(286, kSideA - 2), extent);
    WaitFor([] { return false; }, 150, clients);
    mouse.button(kLeftButton, true);
    for (int step = 1; step <= 6; ++step) {
        mouse.moveTo(along(286, kSideA - 2 + step * 0.5), extent);
        WaitFor([] { return false; }, 40, clients);
    }
    // A rim 160 px across is some 900 pixels more than the screen holds otherwise.
    const QImage during = screenOnce([&](const QImage& shot) { return RimPixels(shot) > rimBefore + 600; });
    mouse.button(kLeftButton, false);
    const QImage after = screenOnce([&](const QImage& shot) { return RimPixels(shot) < rimBefore + 50; });
    EXPECT_GT(RimPixels(during), rimBefore + 600) << "no loupe showed";
    EXPECT_LT(RimPixels(after), rimBefore + 50) << "the loupe stayed";

    // Inside the rim the loupe shows the desktop beneath the arm's end (the
    // corner's light line), not the arm's own orange slide lying over it.
    const QRect disc = NewRimInside(before, during, kLoupeDiameter);
    ASSERT_GT(disc.width(), 100);
    const TLoupeLook look = LoupeLook(during, disc);
    EXPECT_GT(look.Light, 500);
    EXPECT_LT(look.Slide, 50);
}

} // namespace
