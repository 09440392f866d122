// The built program on a private GNOME Shell (started as
// GnomeShellSession.h records), headless: no layer shell there, so the
// protractor is an X window through the shell's XWayland, which holds the X
// windows' pixels alone; the screen beneath is read through the desktop
// portal and its GNOME back end, as on a GNOME desktop. Skipped where GNOME
// Shell or the portal is not installed.

#include "GnomeShellSession.h"
#include "e2e/ProgramFolder.h"
#include "support/EdgeImages.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The shipped skin's centre with the base at X=200, Y=150, in the
// protractor's window (GNOME Shell keeps the window below its top bar).
const QPointF kCentre(400, 350);
// The corner's sides; the arms start 2 degrees off them.
constexpr double kSideA = 23.4;
constexpr double kSideB = 131.7;

QImage CornerPicture(QPointF vertex)
{
    using namespace EdgeImages;
    TCanvas canvas(TGnomeShellSession::kSize, 70);
    canvas.AddTexture(6, 11);
    canvas.Draw(Stroke(vertex, kSideA, 330, 2), 120);
    canvas.Draw(Stroke(vertex, kSideB, 330, 2), 120);
    return canvas.Image(2.0, 5).convertToFormat(QImage::Format_RGB32);
}

// A picture over the whole screen of an X display, as an override-redirect
// window the window manager does not move: the desktop the fits look at.
class TXPicture {
public:
    TXPicture(const QString& display, const QString& authority, const QImage& picture)
    {
        // xcb takes the cookie's file from the environment only.
        const QByteArray previous = qgetenv("XAUTHORITY");
        qputenv("XAUTHORITY", QFile::encodeName(authority));
        m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (previous.isNull())
            qunsetenv("XAUTHORITY");
        else
            qputenv("XAUTHORITY", previous);
        if (xcb_connection_has_error(m_connection)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (screen->root_depth != 24) return;
        const auto width = uint16_t(picture.width()), height = uint16_t(picture.height());
        // The server paints the window from this pixmap whenever it is exposed.
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, 24, pixmap, screen->root, width, height);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
        constexpr int kRows = 32; // a request of ~160 KiB
        for (int y = 0; y < height; y += kRows) {
            const int rows = std::min(kRows, height - y);
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, uint16_t(rows), 0, int16_t(y), 0,
                          24, uint32_t(picture.bytesPerLine() * rows), picture.constScanLine(y));
        }
        xcb_free_gc(m_connection, gc);
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {pixmap, 1};
        xcb_create_window(m_connection, 24, m_window, screen->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        xcb_free_pixmap(m_connection, pixmap);
        m_shown = xcb_request_check(m_connection, xcb_map_window_checked(m_connection, m_window)) == nullptr;
    }
    ~TXPicture()
    {
        if (m_connection) xcb_disconnect(m_connection);
    }
    TXPicture(const TXPicture&) = delete;
    TXPicture& operator=(const TXPicture&) = delete;
    bool shown() const { return m_shown; }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_shown = false;
};

class ProgramOnGnomeShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!TGnomeShellSession::Installed(&why)) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(session.start(&why)) << why.toStdString();

        programFolder = dir.filePath("program");
        ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
        FreshStores(programFolder,
                    QStringLiteral("X=200\nY=150\nAngleA=%1\nAngleB=%2\nLengthA=260\nLengthB=260\n")
                        .arg(kSideA - 2)
                        .arg(kSideB + 2)
                        .toUtf8());
        QProcessEnvironment env = session.clientEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("LANGUAGE", "zh_CN");
        env.remove("QT_QPA_PLATFORM");
        env.remove("GYROLAN_SCREEN_SOURCE");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QDir(programFolder).filePath("Gyrolan"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(session.busAddress(), kBusName));
        ASSERT_TRUE(bus->isConnected());
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && program.state() == QProcess::Running
               && !bus->interface()->isServiceRegistered(QStringLiteral("com.kelvaro.Gyrolan")).value())
            QThread::msleep(100);
        ASSERT_TRUE(bus->interface()->isServiceRegistered(QStringLiteral("com.kelvaro.Gyrolan")).value())
            << "the program did not come onto the bus: " << program.readAll().toStdString();
        // The corner is drawn where the protractor's centre shows.
        const std::optional<QPoint> origin = windowOrigin();
        ASSERT_TRUE(origin) << "no protractor window on " << session.xDisplay().toStdString();
        picture = std::make_unique<TXPicture>(session.xDisplay(), session.xAuthority(),
                                              CornerPicture(kCentre + *origin));
        ASSERT_TRUE(picture->shown()) << "no picture on " << session.xDisplay().toStdString();
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        // With GYROLAN_TRACE_READS set, what each reading through the portal cost.
        if (qEnvironmentVariableIsSet("GYROLAN_TRACE_READS"))
            for (const QByteArray& line : program.readAll().split('\n'))
                if (line.contains("read for the")) std::printf("%s\n", line.constData());
        bus.reset();
        QDBusConnection::disconnectFromBus(kBusName);
        picture.reset();
    }

    QDBusMessage fitArm(int arm)
    {
        return bus->call(QDBusMessage::createMethodCall("com.kelvaro.Gyrolan", "/KelvaroGyrolan",
                                                        "com.kelvaro.Gyrolan.Precision", "FitArmToEdge")
                             << arm,
                         QDBus::Block, 30000);
    }

    // Where the protractor's window shows, as XWayland sees it.
    std::optional<QPoint> windowOrigin()
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QProcess tool;
            tool.setProcessEnvironment(session.clientEnvironment());
            tool.start("xdotool", {"search", "--name", "^Gyrolan ", "getwindowgeometry", "--shell", "%@"});
            tool.waitForFinished(5000);
            int x = -1, y = -1;
            for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n')) {
                if (line.startsWith("X=")) x = line.mid(2).toInt();
                if (line.startsWith("Y=")) y = line.mid(2).toInt();
            }
            if (x >= 0 && y >= 0) return QPoint(x, y);
            QThread::msleep(200);
        }
        return std::nullopt;
    }

    static constexpr const char* kBusName = "gnome-shell-test-bus";
    TGnomeShellSession session;
    std::unique_ptr<TXPicture> picture;
    QTemporaryDir dir;
    QString programFolder;
    QProcess program;
    std::unique_ptr<QDBusConnection> bus;
};

TEST_F(ProgramOnGnomeShell, TheArmsFitTheCornerThroughTheDesktopPortalOnceTheUserHasAllowedIt)
{
    QString error;
    ASSERT_TRUE(session.allowScreenshots(&error)) << error.toStdString();
    const QDBusMessage a = fitArm(0);
    ASSERT_EQ(a.type(), QDBusMessage::ReplyMessage)
        << a.errorName().toStdString() << ": " << a.errorMessage().toStdString();
    EXPECT_NEAR(a.arguments().value(0).toDouble(), kSideA, 0.05);
    const QDBusMessage b = fitArm(1);
    ASSERT_EQ(b.type(), QDBusMessage::ReplyMessage) << b.errorMessage().toStdString();
    EXPECT_NEAR(b.arguments().value(0).toDouble(), kSideB, 0.05);
    EXPECT_TRUE(session.running()) << session.logTail().toStdString();
}

TEST_F(ProgramOnGnomeShell, WhileTheDesktopAsksTheUserABusCallSaysSoInsteadOfWaitingForThem)
{
    // Nobody has answered the desktop's question yet (and nobody will: the
    // shell is headless). Every call answers, none waits for a person.
    for (int call = 0; call < 2; ++call) {
        const QDBusMessage reply = fitArm(0);
        EXPECT_EQ(reply.errorName(), QStringLiteral("com.kelvaro.Gyrolan.Error.NoScreen"));
        EXPECT_EQ(reply.errorMessage(), QString::fromUtf8("正在等待桌面允许读取屏幕，请稍后再试"));
    }
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
