// The desktop portal's screenshot as a screen source: against a stand-in
// portal on a private bus (the real portals need a whole desktop session).

#include "FakePortal.h"

#include "platform/PortalScreenSource.h"
#include "platform/PortalScreenshot.h"
#include "platform/ScreenSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class PortalScreenshot : public ::testing::Test {
protected:
    TPrivateBus bus;
    std::unique_ptr<TFakePortal> portal;
    std::unique_ptr<QDBusConnection> client;

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(bus.start(&error)) << error.toStdString();
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), "portal-client"));
        ASSERT_TRUE(client->isConnected());
    }
    void TearDown() override
    {
        portal.reset();
        client.reset();
        QDBusConnection::disconnectFromBus("portal-client");
    }
    void startPortal()
    {
        portal = std::make_unique<TFakePortal>();
        ASSERT_TRUE(portal->start(bus.address()));
    }
};

QImage Stripes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 7 + y / 5) % 2 ? 200 : 30));
    return image;
}

TEST_F(PortalScreenshot, GivesThePortalsPictureAndRemovesItsFile)
{
    startPortal();
    const QImage desktop = Stripes(QSize(320, 200));
    portal->Picture = [desktop] { return desktop; };
    TPortalScreenshot screenshot(*client);
    QString whyNot;
    EXPECT_TRUE(screenshot.Available(&whyNot)) << whyNot.toStdString();
    const auto picture = screenshot.Take(5000, &whyNot);
    ASSERT_TRUE(picture) << whyNot.toStdString();
    EXPECT_EQ(picture->convertToFormat(QImage::Format_RGB32), desktop);
    EXPECT_TRUE(QDir(portal->savedFolder()).entryList(QDir::Files).isEmpty()) << "the portal's file stays";
    // A second picture comes through a request of its own.
    EXPECT_TRUE(screenshot.Take(5000, &whyNot)) << whyNot.toStdString();
    EXPECT_EQ(portal->Requests, 2);
}

TEST_F(PortalScreenshot, SaysWhyThereIsNoPicture)
{
    const struct {
        bool portalRuns;
        TFakePortal::TAnswer answer;
        const char* reason;
        bool refused;
    } cases[] = {
        {false, TFakePortal::TAnswer::Picture, "refused", false},
        {true, TFakePortal::TAnswer::Refusal, "not allowed", true},
        {true, TFakePortal::TAnswer::Silence, "no screenshot within", false},
    };
    for (const auto& c : cases) {
        if (c.portalRuns) startPortal();
        if (portal) portal->Answer = c.answer;
        TPortalScreenshot screenshot(*client);
        QString whyNot;
        EXPECT_EQ(screenshot.Available(&whyNot), c.portalRuns) << whyNot.toStdString();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(screenshot.Take(400, &whyNot)) << c.reason;
        EXPECT_LT(clock.elapsed(), 3000) << c.reason;
        EXPECT_TRUE(whyNot.contains(QLatin1String(c.reason))) << whyNot.toStdString();
        EXPECT_EQ(screenshot.Refused(), c.refused) << c.reason;
        portal.reset();
    }
}

// Polls until `done` or `ms` have passed.
template <typename F> bool Eventually(F done, int ms = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QThread::msleep(20);
    }
    return true;
}

TEST_F(PortalScreenshot, NoCallerWaitsOnAPersonAnsweringTheDesktopsQuestion)
{
    // Nothing says whether the program may: the desktop asks the user, who
    // takes a while to answer.
    startPortal();
    const QImage desktop = Stripes(QSize(320, 200));
    portal->Picture = [desktop] { return desktop; };
    portal->AnswerAfterMs = 3000;
    TPortalScreenshot screenshot(*client);
    QString whyNot;
    EXPECT_FALSE(screenshot.Take(TPortalScreenSource::kTimeoutMs, &whyNot));
    EXPECT_EQ(portal->Answers, 0) << "the caller waited for the person";
    EXPECT_TRUE(screenshot.AwaitingAnswer());
    // While the question is open no second one is put.
    EXPECT_FALSE(screenshot.Take(TPortalScreenSource::kTimeoutMs, &whyNot));
    EXPECT_TRUE(whyNot.contains(QLatin1String("not answered"))) << whyNot.toStdString();
    EXPECT_EQ(portal->Requests, 1);
    // The user allowed it: from then on the pictures come, and the one that
    // answered the question is not left behind.
    ASSERT_TRUE(Eventually([&] { return !screenshot.AwaitingAnswer(); }));
    portal->AnswerAfterMs = 0;
    const auto picture = screenshot.Take(TPortalScreenSource::kTimeoutMs, &whyNot);
    ASSERT_TRUE(picture) << whyNot.toStdString();
    EXPECT_EQ(picture->convertToFormat(QImage::Format_RGB32), desktop);
    EXPECT_EQ(portal->Requests, 2);
    EXPECT_TRUE(QDir(portal->savedFolder()).entryList(QDir::Files).isEmpty()) << "a portal's file stays";
}

TEST_F(PortalScreenshot, AQuestionAnsweredNoIsKeptForTheRun)
{
    startPortal();
    portal->Answer = TFakePortal::TAnswer::Refusal;
    portal->AnswerAfterMs = 3000;
    TPortalScreenshot screenshot(*client);
    QString whyNot;
    EXPECT_FALSE(screenshot.Take(TPortalScreenSource::kTimeoutMs, &whyNot));
    ASSERT_TRUE(Eventually([&] { return !screenshot.AwaitingAnswer(); }));
    EXPECT_FALSE(screenshot.Take(TPortalScreenSource::kTimeoutMs, &whyNot));
    EXPECT_TRUE(screenshot.Refused()) << whyNot.toStdString();
    EXPECT_FALSE(screenshot.Take(TPortalScreenSource::kTimeoutMs, &whyNot));
    EXPECT_EQ(portal->Requests, 1);
}

TEST_F(PortalScreenshot, WhatTheDesktopsPrivacySettingsSayDecidesHowLongAPictureIsAwaited)
{
    const struct {
        QMap<QString, QString> settings;
        bool picture;
        int requests;
    } cases[] = {
        // Allowed: nobody is asked, a slow capture is waited for.
        {{{"", "yes"}}, true, 1},
        {{{"com.kelvaro.Gyrolan", "yes"}, {"", "no"}}, true, 1}, // the program's own entry first
        // Denied: the portal would refuse without asking; it is not asked.
        {{{"", "no"}}, false, 0},
    };
    for (const auto& c : cases) {
        startPortal();
        const QImage desktop = Stripes(QSize(64, 48));
        portal->Picture = [desktop] { return desktop; };
        portal->AnswerAfterMs = TPortalScreenshot::kAskingMs + 1500;
        TFakePermissionStore store;
        store.Screenshot = c.settings;
        ASSERT_TRUE(store.start(bus.address()));
        TPortalScreenshot screenshot(*client);
        QString whyNot;
        EXPECT_EQ(screenshot.Take(TPortalScreenSource::kTimeoutMs, &whyNot).has_value(), c.picture)
            << whyNot.toStdString();
        EXPECT_EQ(screenshot.Refused(), !c.picture);
        EXPECT_EQ(portal->Requests, c.requests);
        portal.reset();
    }
}

TEST(PortalScreenSource, CutsTheAreaOutOfAPictureOfTheWholeDesktop)
{
    const QImage picture = Stripes(QSize(400, 300));
    // One picture pixel per desktop pixel, the desktop not at the origin.
    EXPECT_EQ(TPortalScreenSource::Cut(picture, QRect(-100, 0, 400, 300), QRect(0, 10, 50, 40)),
              picture.copy(100, 10, 50, 40));
    // Cut to the desktop.
    EXPECT_EQ(TPortalScreenSource::Cut(picture, QRect(0, 0, 400, 300), QRect(380, 290, 50, 40)).size(), QSize(20, 10));
    // Outputs at scale 2: back to one pixel per desktop pixel.
    const QImage twice = picture.scaled(800, 600);
    EXPECT_EQ(TPortalScreenSource::Cut(twice, QRect(0, 0, 400, 300), QRect(10, 10, 60, 30)).size(), QSize(60, 30));
    // A picture of something else than this desktop.
    EXPECT_TRUE(TPortalScreenSource::Cut(picture, QRect(0, 0, 400, 200), QRect(0, 0, 10, 10)).isNull());
    EXPECT_TRUE(TPortalScreenSource::Cut(QImage(), QRect(0, 0, 400, 300), QRect(0, 0, 10, 10)).isNull());
}

TEST(ScreenSource, ThePortalWhereNeitherTheXServerNorTheCompositorCanRead)
{
    using K = TScreenSourceKind;
    const struct {
        bool native;
        bool xwayland;
        QByteArray forced;
        K kind;
    } cases[] = {
        {false, false, "", K::X11},
        {false, true, "", K::Portal}, // XWayland holds the X windows' pixels alone
        {true, true, "", K::CompositorCopy}, // the portal behind it where there is no copy
        {true, false, "", K::CompositorCopy},
        {false, false, "portal", K::Portal},
        {true, false, " Portal\n", K::Portal},
        {false, true, "x11", K::X11},
        {false, false, "compositor", K::CompositorCopy},
        {false, false, "nonsense", K::X11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseScreenSource(c.native, c.xwayland, c.forced), c.kind)
            << c.native << c.xwayland << c.forced.constData();
}

TEST(ScreenSource, XWaylandIsKnownByItsExtensionOrByItsOutputsNames)
{
    const struct {
        bool extension;
        QStringList outputs;
        bool xwayland;
    } cases[] = {
        {true, {}, true}, // XWayland 23.1 and later
        {false, {"XWAYLAND0"}, true}, // 22.1 (Debian 12): only the outputs say it
        {false, {"XWAYLAND0", "XWAYLAND1"}, true},
        {false, {"screen"}, false}, // Xvfb
        {false, {"HDMI-1", "eDP-1"}, false}, // an X server on hardware
        {false, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeXWayland(c.extension, c.outputs), c.xwayland) << c.outputs.join(',').toStdString();
}

} // namespace
