// End-to-end tests of the layered window on a real X server: each test
// starts its own Xvfb (with or without a compositing manager), puts a
// coloured desktop behind, and runs this same test program again on that
// display as the "child", which shows a TLayeredWindow with a half
// transparent disc and answers commands on its standard input. The test
// looks at the screen, clicks with xdotool and reads the window's shapes.

#include "XSession.h"

#include "platform/Compositor.h"
#include "platform/DesktopBeneath.h"
#include "platform/LayeredWindow.h"
#include "platform/X11Presenter.h"
#include "platform/X11Shape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <xcb/damage.h>
#include <xcb/shape.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

const QSize kScreen(1024, 768);
const QPoint kCentre(512, 384);
const int kRadius = 100;
const QRgb kDisc = 0x80800000; // red at half alpha, premultiplied
const QRgb kHoverDisc = 0x80008000; // green at half alpha: the same disc, another look
const QRgb kDesktop = 0xff2060a0;

QRect DiscBounds(QPoint centre)
{
    return QRect(centre.x() - kRadius, centre.y() - kRadius, 2 * kRadius + 1, 2 * kRadius + 1);
}

void DrawDisc(QImage& image, QPoint centre, QRgb colour = kDisc)
{
    const QRect bounds = DiscBounds(centre) & image.rect();
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            const int dx = x - centre.x(), dy = y - centre.y();
            if (dx * dx + dy * dy <= kRadius * kRadius) image.setPixel(x, y, colour);
        }
}

void ClearRect(QImage& image, const QRect& rect)
{
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            image.setPixel(x, y, 0);
}

QRegion DiscRegion(QPoint centre)
{
    QImage image(kScreen, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    DrawDisc(image, centre);
    QRegion region;
    for (const QRect& r : AlphaRuns(image, image.rect()))
        region += r;
    return region;
}

// Source-over of the premultiplied disc colour on the desktop colour.
QRgb Blended(QRgb desktop = kDesktop, QRgb disc = kDisc)
{
    const int a = qAlpha(disc);
    auto mix = [a](int source, int destination) { return source + (destination * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(disc), qRed(desktop)), mix(qGreen(disc), qGreen(desktop)),
                mix(qBlue(disc), qBlue(desktop)));
}

// A desktop picture whose every pixel tells where it is.
QRgb PatternAt(int x, int y)
{
    return qRgb(x & 255, y & 255, ((x >> 8) * 40 + (y >> 8) * 90) & 255);
}

bool Near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xffffffu, 6, 16, QLatin1Char('0'));
}

// One running child on a private display, with a click recorder under it.
struct TScene {
    TXSession session;
    TChildProgram child;
    xcb_window_t recorder = XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
};

::testing::AssertionResult StartScene(TScene& scene, TXSession::TCompositor compositor, const QString& title,
                                      const QString& scenario = QStringLiteral("disc"),
                                      const QStringList& serverOptions = {})
{
    QString error;
    if (!scene.session.start(kScreen, compositor, &error, serverOptions))
        return ::testing::AssertionFailure() << error.toStdString();
    if (!scene.session.setRootColour(kDesktop, &error)) return ::testing::AssertionFailure() << error.toStdString();
    // Mapped before the child's window, so it lies underneath it.
    scene.recorder = scene.session.createClickRecorder(QRect(QPoint(0, 0), kScreen));
    QProcessEnvironment env = scene.session.environment();
    env.insert(QStringLiteral("GYROLAN_X11_TITLE"), title);
    // "scaled 2": the window drawn at that scale, as on a HiDPI desktop.
    if (scenario.startsWith(QLatin1String("scaled ")))
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scenario.section(QLatin1Char(' '), 1, 1));
    if (!scene.child.start(scenario, env, &error)) return ::testing::AssertionFailure() << error.toStdString();
    const std::optional<QString> ready = scene.child.waitForLine(QStringLiteral("READY "), 20000);
    if (!ready)
        return ::testing::AssertionFailure() << "the child did not show its window:\n"
                                             << scene.child.output().toStdString();
    bool ok = false;
    scene.window = static_cast<xcb_window_t>(ready->section(QLatin1Char(' '), 0, 0).toULong(&ok));
    if (!ok) return ::testing::AssertionFailure() << "bad READY line: " << ready->toStdString();
    return ::testing::AssertionSuccess();
}

// Waits (bounded) until the screen shows `expected` at `point`; the last screen.
QImage WaitForPixel(const TXSession& session, QPoint point, QRgb expected, int timeoutMs = 8000)
{
    QElapsedTimer timer;
    timer.start();
    QImage screen;
    do {
        screen = session.grabScreen();
        if (!screen.isNull() && Near(screen.pixel(point), expected)) return screen;
        QThread::msleep(100);
    } while (timer.elapsed() < timeoutMs);
    return screen;
}

// Moves the pointer to `at` and does `action` ("click", "mousedown") with the first button.
::testing::AssertionResult ButtonAt(TScene& scene, QPoint at, const QString& action)
{
    QString error;
    if (!scene.session.runTool(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), action,
                                QStringLiteral("1")},
                               &error))
        return ::testing::AssertionFailure() << error.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Click(TScene& scene, QPoint at)
{
    return ButtonAt(scene, at, QStringLiteral("click"));
}

// Presses the first button at `at` and keeps it held, once the window saw the press.
::testing::AssertionResult HoldButton(TScene& scene, QPoint at)
{
    if (::testing::AssertionResult pressed = ButtonAt(scene, at, QStringLiteral("mousedown")); !pressed)
        return pressed;
    if (!scene.child.waitForLine(QStringLiteral("PRESS "), 5000))
        return ::testing::AssertionFailure() << "no press:\n" << scene.child.output().toStdString();
    return ::testing::AssertionSuccess();
}

// Lets the button go, once the window saw the release.
::testing::AssertionResult LetGo(TScene& scene)
{
    QString error;
    if (!scene.session.runTool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}, &error))
        return ::testing::AssertionFailure() << error.toStdString();
    if (!scene.child.waitForLine(QStringLiteral("RELEASE"), 5000))
        return ::testing::AssertionFailure() << "no release:\n" << scene.child.output().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameArea(const QRegion& a, const QRegion& b)
{
    const QRegion difference = a ^ b;
    if (difference.isEmpty()) return ::testing::AssertionSuccess();
    const QRect r = difference.boundingRect();
    return ::testing::AssertionFailure() << "shapes differ within " << r.x() << "," << r.y() << " " << r.width() << "x"
                                         << r.height();
}

// The changes of one kind of shape announced to `connection` (which selected
// shape events) since it last looked; the other events are dropped.
int ShapeChangesSoFar(xcb_connection_t* connection, uint8_t kind)
{
    const uint8_t shapeEvents = xcb_get_extension_data(connection, &xcb_shape_id)->first_event;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    int changes = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        if ((event->response_type & 0x7f) == shapeEvents + XCB_SHAPE_NOTIFY
            && reinterpret_cast<xcb_shape_notify_event_t*>(event)->shape_kind == kind)
            ++changes;
        std::free(event);
    }
    return changes;
}

// The drawing requests on a window as XDamage reports them, one rectangle
// at a time.
class TDamageWatch {
public:
    TDamageWatch(xcb_connection_t* connection, xcb_window_t window)
        : m_connection(connection)
        , m_damage(xcb_generate_id(connection))
    {
        std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
        m_events = xcb_get_extension_data(connection, &xcb_damage_id)->first_event;
        xcb_damage_create(connection, m_damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        Take();
    }
    ~TDamageWatch() { xcb_damage_destroy(m_connection, m_damage); }
    TDamageWatch(const TDamageWatch&) = delete;
    TDamageWatch& operator=(const TDamageWatch&) = delete;

    struct TDrawn {
        int Requests = 0;
        QRegion Area;
    };
    // What was drawn since the last look; other events are dropped.
    TDrawn Take()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        TDrawn drawn;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == m_events + XCB_DAMAGE_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                // The last rectangle of one drawing request comes without "more".
                if (!(notify->level & 0x80)) ++drawn.Requests;
                drawn.Area += QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            }
            std::free(event);
        }
        return drawn;
    }

private:
    xcb_connection_t* m_connection;
    xcb_damage_damage_t m_damage;
    uint8_t m_events = 0;
};

} // namespace

TEST(LayeredWindowX11, BlendsOverTheDesktopWithACompositor)
{
    TScene scene;
    const QString title = QStringLiteral("Gyrolan 45.00 度");
    ASSERT_TRUE(StartScene(scene, TXSession::TCompositor::Any, title));

    const QImage screen = WaitForPixel(scene.session, kCentre, Blended());
    ASSERT_FALSE(screen.isNull());
    EXPECT_TRUE(Near(screen.pixel(kCentre), Blended()))
        << Hex(screen.pixel(kCentre)).toStdString() << " instead of " << Hex(Blended()).toStdString();
    // The desktop is untouched around the disc, also inside its bounding box.
    for (QPoint p : {QPoint(0, 0), QPoint(1023, 767), QPoint(50, 700), kCentre + QPoint(kRadius - 10, kRadius - 10),
                     kCentre + QPoint(kRadius + 2, 0)})
        EXPECT_EQ(screen.pixel(p) & 0xffffffu, kDesktop & 0xffffffu) << p.x() << "," << p.y();
    EXPECT_TRUE(Near(screen.pixel(kCentre + QPoint(kRadius - 2, 0)), Blended()));

    // Title, shapes and window manager hints as the server has them.
    QString error;
    const std::optional<QByteArray> name = scene.session.runTool(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(scene.window)}, &error);
    ASSERT_TRUE(name) << error.toStdString();
    EXPECT_EQ(QString::fromUtf8(*name).trimmed(), title);

    xcb_connection_t* connection = scene.session.connection();
    EXPECT_TRUE(SameArea(QueryShape(connection, scene.window, TShapeKind::Input), DiscRegion(kCentre)));
    EXPECT_TRUE(
        SameArea(QueryShape(connection, scene.window, TShapeKind::Bounding), QRegion(QRect(QPoint(0, 0), kScreen))));

    const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, scene.window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    ASSERT_NE(reply, nullptr);
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const std::vector<xcb_atom_t> states(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    std::free(reply);
    for (const char* wanted : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
        EXPECT_NE(std::find(states.begin(), states.end(), InternAtom(connection, wanted)), states.end()) << wanted;

    scene.child.send("title Gyrolan 90.00 度");
    ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("TITLED"), 5000));
    const std::optional<QByteArray> renamed = scene.session.runTool(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(scene.window)}, &error);
    ASSERT_TRUE(renamed) << error.toStdString();
    EXPECT_EQ(QString::fromUtf8(*renamed).trimmed(), QStringLiteral("Gyrolan 90.00 度"));

    EXPECT_TRUE(scene.child.linesStartingWith(QStringLiteral("MESSAGE")).isEmpty())
        << scene.child.output().toStdString();
    EXPECT_TRUE(scene.child.linesStartingWith(QStringLiteral("DPR 1")).size() == 1)
        << scene.child.output().toStdString();
}

TEST(LayeredWindowX11, ClicksPassOnlyThroughTransparentPixels)
{
    TScene scene;
    ASSERT_TRUE(StartScene(scene, TXSession::TCompositor::Any, QStringLiteral("Gyrolan")));
    ASSERT_FALSE(WaitForPixel(scene.session, kCentre, Blended()).isNull());

    // A transparent pixel: the window underneath gets the click.
    ASSERT_TRUE(Click(scene, QPoint(40, 30)));
    const std::optional<QPoint> below = scene.session.waitForButtonPress(scene.recorder, 3000);
    ASSERT_TRUE(below) << "a click on a transparent pixel did not reach the window underneath";
    EXPECT_EQ(*below, QPoint(40, 30));
    EXPECT_TRUE(scene.child.linesStartingWith(QStringLiteral("PRESS")).isEmpty());

    // The disc catches it, also near its rim.
    for (QPoint p : {kCentre, kCentre + QPoint(0, kRadius - 1)}) {
        ASSERT_TRUE(Click(scene, p));
        const std::optional<QString> press = scene.child.waitForLine(QStringLiteral("PRESS "), 3000);
        ASSERT_TRUE(press) << "the disc did not get the click at " << p.x() << "," << p.y();
        EXPECT_EQ(*press, QStringLiteral("%1 %2").arg(p.x()).arg(p.y()));
        EXPECT_FALSE(scene.session.waitForButtonPress(scene.recorder, 300));
    }
    // A corner of the disc's box is transparent again.
    ASSERT_TRUE(Click(scene, kCentre + QPoint(kRadius - 5, kRadius - 5)));
    EXPECT_TRUE(scene.session.waitForButtonPress(scene.recorder, 3000));

    // The clicked window takes the keyboard.
    ASSERT_TRUE(Click(scene, kCentre));
    ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("PRESS "), 3000));
    QString error;
    ASSERT_TRUE(scene.session.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("a")}, &error))
        << error.toStdString();
    EXPECT_TRUE(scene.child.waitForLine(QStringLiteral("KEY a"), 3000)) << scene.child.output().toStdString();

    // Move the disc: only the damaged area is reshaped, old place lets clicks through.
    const QPoint moved = kCentre + QPoint(250, 120);
    scene.child.send(QStringLiteral("move %1 %2").arg(moved.x()).arg(moved.y()).toUtf8());
    ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("MOVED"), 5000));
    ASSERT_FALSE(WaitForPixel(scene.session, moved, Blended()).isNull());
    EXPECT_TRUE(SameArea(QueryShape(scene.session.connection(), scene.window, TShapeKind::Input), DiscRegion(moved)));
    ASSERT_TRUE(Click(scene, kCentre));
    EXPECT_TRUE(scene.session.waitForButtonPress(scene.recorder, 3000));
    ASSERT_TRUE(Click(scene, moved));
    EXPECT_TRUE(scene.child.waitForLine(QStringLiteral("PRESS "), 3000));
}

class LayeredWindowX11Scaled : public ::testing::TestWithParam<double> { };

// On a scaled desktop the window counts in units `scale` device pixels wide:
// its pixels reach the screen at the device's resolution, and exactly those
// drawn catch the mouse, reported back in the window's units.
TEST_P(LayeredWindowX11Scaled, DrawsAndCatchesTheMouseAtDevicePixels)
{
    const double scale = GetParam();
    TScene scene;
    ASSERT_TRUE(StartScene(scene, TXSession::TCompositor::Any, QStringLiteral("Gyrolan"),
                           QStringLiteral("scaled %1").arg(scale)));
    const QPoint logicalCentre = (QPointF(kCentre) / scale).toPoint();
    const QPoint centre = (QPointF(logicalCentre) * scale).toPoint();
    const int radius = int(kRadius * scale);
    ASSERT_FALSE(WaitForPixel(scene.session, centre, Blended()).isNull()) << scene.child.output().toStdString();
    const QImage screen = scene.session.grabScreen();
    for (QPoint inside : {centre + QPoint(radius - 8, 0), centre - QPoint(0, radius - 8)})
        EXPECT_TRUE(Near(screen.pixel(inside), Blended())) << inside.x() << "," << inside.y();
    for (QPoint outside : {centre + QPoint(radius + 8, 0), centre - QPoint(0, radius + 8)})
        EXPECT_EQ(screen.pixel(outside) & 0xffffffu, kDesktop & 0xffffffu) << outside.x() << "," << outside.y();

    // The input shape is the disc as shown, to within the smoothed rim.
    const QRect shape = QueryShape(scene.session.connection(), scene.window, TShapeKind::Input).boundingRect();
    const QRect shown(centre - QPoint(radius, radius), centre + QPoint(radius, radius));
    EXPECT_LE((shape.topLeft() - shown.topLeft()).manhattanLength(), 4)
        << shape.x() << "," << shape.y() << " " << shape.width() << "x" << shape.height();
    EXPECT_LE((shape.bottomRight() - shown.bottomRight()).manhattanLength(), 4)
        << shape.x() << "," << shape.y() << " " << shape.width() << "x" << shape.height();

    const QPoint nearRim = centre + QPoint(0, radius - 6);
    ASSERT_TRUE(Click(scene, nearRim));
    const std::optional<QString> press = scene.child.waitForLine(QStringLiteral("PRESS "), 3000);
    ASSERT_TRUE(press) << "the disc did not get the click near its rim";
    const QPoint got(press->section(QLatin1Char(' '), 0, 0).toInt(), press->section(QLatin1Char(' '), 1, 1).toInt());
    EXPECT_LE((got - (QPointF(nearRim) / scale).toPoint()).manhattanLength(), 1) << press->toStdString();
    EXPECT_FALSE(scene.session.waitForButtonPress(scene.recorder, 300));

    for (QPoint through : {centre + QPoint(radius + 6, 0), centre + QPoint(radius - 10, radius - 10)}) {
        ASSERT_TRUE(Click(scene, through));
        EXPECT_TRUE(scene.session.waitForButtonPress(scene.recorder, 3000)) << through.x() << "," << through.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, LayeredWindowX11Scaled, ::testing::Values(1.25, 1.5, 2.0));

TEST(LayeredWindowX11, RedrawingUnderAStillPointerNeverLeavesTheWindow)
{
    // A hover look is drawn over the pixels under the pointer; the shapes
    // follow, and the pointer must stay inside the window all along: a Leave
    // at an unmoved pointer would end the hover (and hide its tooltip).
    for (const auto compositor : {TXSession::TCompositor::Any, TXSession::TCompositor::None}) {
        TScene scene;
        ASSERT_TRUE(StartScene(scene, compositor, QStringLiteral("Gyrolan")));
        QString error;
        ASSERT_TRUE(scene.session.runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(kCentre.x()), QString::number(kCentre.y())}, &error))
            << error.toStdString();
        ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("ENTER"), 5000)) << scene.child.output().toStdString();

        // This connection's own interest in crossings; the child's is its own.
        xcb_connection_t* connection = scene.session.connection();
        const uint32_t crossings = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
        xcb_change_window_attributes(connection, scene.window, XCB_CW_EVENT_MASK, &crossings);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

        scene.child.send("hover 20");
        ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("HOVERED"), 10000)) << scene.child.output().toStdString();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        int leaves = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_LEAVE_NOTIFY
                && reinterpret_cast<xcb_leave_notify_event_t*>(event)->event == scene.window)
                ++leaves;
            std::free(event);
        }
        EXPECT_EQ(leaves, 0) << (compositor == TXSession::TCompositor::Any ? "with" : "without") << " a compositor";
        EXPECT_TRUE(scene.child.linesStartingWith(QStringLiteral("LEAVE")).isEmpty())
            << scene.child.output().toStdString();
        // The shape still is the disc, and the look reached the screen.
        const QRegion expected = DiscRegion(kCentre);
        EXPECT_TRUE(SameArea(QueryShape(connection, scene.window, TShapeKind::Input), expected));
        if (compositor == TXSession::TCompositor::None) {
            EXPECT_TRUE(SameArea(QueryShape(connection, scene.window, TShapeKind::Bounding), expected));
        }
    }
}

TEST(LayeredWindowX11, WhileAButtonIsHeldTheInputShapeWaitsForTheRelease)
{
    // The pointer's events come to the pressed window whatever its shape, and
    // a compositor may take any shape change for a change of the whole
    // window: during a drag the input shape stays, at the release it follows.
    TScene scene;
    ASSERT_TRUE(StartScene(scene, TXSession::TCompositor::Any, QStringLiteral("Gyrolan")));
    ASSERT_FALSE(WaitForPixel(scene.session, kCentre, Blended()).isNull());
    xcb_connection_t* connection = scene.session.connection();
    xcb_shape_select_input(connection, scene.window, 1);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    ASSERT_TRUE(HoldButton(scene, kCentre));
    const QPoint moved = kCentre + QPoint(250, 120);
    for (const QPoint& centre : {kCentre + QPoint(3, 0), kCentre + QPoint(100, 50), moved}) {
        scene.child.send(QStringLiteral("move %1 %2").arg(centre.x()).arg(centre.y()).toUtf8());
        ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("MOVED"), 5000));
    }
    EXPECT_EQ(ShapeChangesSoFar(connection, XCB_SHAPE_SK_INPUT), 0);

    ASSERT_TRUE(LetGo(scene));
    scene.child.send("ping");
    ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("PONG"), 5000));
    EXPECT_TRUE(SameArea(QueryShape(connection, scene.window, TShapeKind::Input), DiscRegion(moved)));
    ASSERT_TRUE(Click(scene, kCentre));
    EXPECT_TRUE(scene.session.waitForButtonPress(scene.recorder, 3000));
    ASSERT_TRUE(Click(scene, moved));
    EXPECT_TRUE(scene.child.waitForLine(QStringLiteral("PRESS "), 3000));
}

TEST(LayeredWindowX11, WithoutACompositorReportsOnceAndShowsTheDesktopAround)
{
    TScene scene;
    ASSERT_TRUE(StartScene(scene, TXSession::TCompositor::None, QStringLiteral("Gyrolan")));

    const std::optional<QString> message = scene.child.waitForLine(QStringLiteral("MESSAGE "), 5000);
    ASSERT_TRUE(message) << scene.child.output().toStdString();
    EXPECT_EQ(*message, QStringLiteral("Error in setting transparency"));

    // No blending: the disc shows its premultiplied colour, the rest the desktop.
    const QImage screen = WaitForPixel(scene.session, kCentre, kDisc);
    ASSERT_FALSE(screen.isNull());
    EXPECT_TRUE(Near(screen.pixel(kCentre), kDisc)) << Hex(screen.pixel(kCentre)).toStdString();
    for (QPoint p : {QPoint(0, 0), QPoint(1023, 767), QPoint(50, 700), kCentre + QPoint(kRadius - 10, kRadius - 10)})
        EXPECT_EQ(screen.pixel(p) & 0xffffffu, kDesktop & 0xffffffu) << p.x() << "," << p.y();
    EXPECT_TRUE(
        SameArea(QueryShape(scene.session.connection(), scene.window, TShapeKind::Bounding), DiscRegion(kCentre)));

    ASSERT_TRUE(Click(scene, QPoint(40, 30)));
    EXPECT_TRUE(scene.session.waitForButtonPress(scene.recorder, 3000));

    // The shape follows a move; the message is not repeated.
    const QPoint moved = kCentre - QPoint(300, 200);
    scene.child.send(QStringLiteral("move %1 %2").arg(moved.x()).arg(moved.y()).toUtf8());
    ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("MOVED"), 5000));
    const QImage after = WaitForPixel(scene.session, moved, kDisc);
    EXPECT_TRUE(Near(after.pixel(moved), kDisc));
    EXPECT_EQ(after.pixel(kCentre) & 0xffffffu, kDesktop & 0xffffffu);
    scene.child.send("hideshow");
    ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("SHOWN"), 5000));
    scene.child.send("ping");
    ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("PONG"), 5000));
    EXPECT_EQ(scene.child.linesStartingWith(QStringLiteral("MESSAGE")).size(), 1) << scene.child.output().toStdString();
}

TEST(LayeredWindowX11, AChangeReachesTheServerInOneDrawingRequest)
{
    // A compositor repaints at the first damage it sees; a change sent in
    // several requests can be shown half done (the disc gone from its old
    // place, not yet at its new one) and costs it several repaints. The
    // pixels come through shared memory where the server has it, inside the
    // request where it has not.
    for (const QStringList& serverOptions : {QStringList(), QStringList{"-extension", "MIT-SHM"}}) {
        const std::string setup = serverOptions.isEmpty() ? "with shared memory" : "without shared memory";
        TScene scene;
        ASSERT_TRUE(StartScene(scene, TXSession::TCompositor::Any, QStringLiteral("Gyrolan"), QStringLiteral("disc"),
                               serverOptions));
        ASSERT_FALSE(WaitForPixel(scene.session, kCentre, Blended()).isNull()) << setup;
        TDamageWatch damage(scene.session.connection(), scene.window);

        // The old and the new place lie apart: two rectangles of one change,
        // made twice, so that a buffer the server may still read is not
        // drawn over.
        QPoint moved = kCentre;
        for (const QPoint& to : {kCentre + QPoint(300, 150), kCentre - QPoint(300, 150)}) {
            const QPoint from = moved;
            moved = to;
            scene.child.send(QStringLiteral("move %1 %2").arg(moved.x()).arg(moved.y()).toUtf8());
            ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("MOVED"), 5000));
            const TDamageWatch::TDrawn drawn = damage.Take();
            EXPECT_EQ(drawn.Requests, 1) << setup;
            EXPECT_TRUE(drawn.Area.contains(DiscBounds(from)) && drawn.Area.contains(DiscBounds(moved))) << setup;
            const QImage screen = WaitForPixel(scene.session, moved, Blended());
            EXPECT_TRUE(Near(screen.pixel(moved), Blended())) << setup << ": " << Hex(screen.pixel(moved)).toStdString();
            EXPECT_EQ(screen.pixel(from) & 0xffffffu, kDesktop & 0xffffffu) << setup;
        }
    }
}

TEST(LayeredWindowX11, ADragMovesTheWindowsPictureAsItIs)
{
    // A window whose pixels come with a picture of them, moved by whole
    // pixels while a button is held (a drag of the protractor's base): the
    // picture is sent as it is, nothing rendered, in one request that also
    // clears where it was; once it changes the new one is sent; a jump
    // further than a drag's step is rendered as any change is.
    TScene scene;
    ASSERT_TRUE(StartScene(scene, TXSession::TCompositor::Any, QStringLiteral("Gyrolan"), QStringLiteral("picture")));
    ASSERT_FALSE(WaitForPixel(scene.session, kCentre, Blended()).isNull());
    TDamageWatch damage(scene.session.connection(), scene.window);
    ASSERT_TRUE(HoldButton(scene, kCentre));

    struct TStep {
        QPoint to;
        bool recolour; // the picture changes before the move
        bool rendered;
    };
    const TStep steps[] = {
        {kCentre + QPoint(5, 3), false, false},    {kCentre + QPoint(60, -40), false, false},
        {kCentre + QPoint(61, -40), true, false},  {kCentre + QPoint(-30, 20), false, false},
        {kCentre + QPoint(330, 170), false, true}, {kCentre + QPoint(320, 175), false, false},
    };
    QPoint centre = kCentre;
    QRgb colour = kDisc;
    int n = 0;
    for (const TStep& step : steps) {
        if (step.recolour) {
            colour = colour == kDisc ? kHoverDisc : kDisc;
            scene.child.send("recolour");
            ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("RECOLOURED"), 5000));
        }
        damage.Take();
        const QPoint from = std::exchange(centre, step.to);
        scene.child.send(QStringLiteral("move %1 %2").arg(centre.x()).arg(centre.y()).toUtf8());
        const std::optional<QString> moved = scene.child.waitForLine(QStringLiteral("MOVED"), 5000);
        ASSERT_TRUE(moved) << scene.child.output().toStdString();
        EXPECT_EQ(moved->trimmed() != QLatin1String("0"), step.rendered)
            << "step " << n << ": rendered " << moved->toStdString();
        const TDamageWatch::TDrawn drawn = damage.Take();
        EXPECT_EQ(drawn.Requests, 1) << "step " << n;
        EXPECT_TRUE(drawn.Area.contains(DiscBounds(from)) && drawn.Area.contains(DiscBounds(centre))) << "step " << n;
        const QImage screen = WaitForPixel(scene.session, centre, Blended(kDesktop, colour));
        EXPECT_TRUE(Near(screen.pixel(centre), Blended(kDesktop, colour)))
            << "step " << n << ": " << Hex(screen.pixel(centre)).toStdString();
        // The side of the old disc that the new one left.
        const QPoint left = from + QPoint(centre.x() >= from.x() ? -(kRadius - 2) : kRadius - 2, 0);
        if (!DiscRegion(centre).contains(left)) {
            EXPECT_EQ(screen.pixel(left) & 0xffffffu, kDesktop & 0xffffffu) << "step " << n;
        }
        ++n;
    }
    ASSERT_TRUE(LetGo(scene));
}

TEST(LayeredWindowX11, WhatWasCoveredOrHiddenShowsTheLatestPixelsAgain)
{
    // The window draws what is exposed itself: whatever was pushed last must
    // come back, never an older picture, after another window covered it
    // (without a compositor the server keeps nothing of what was covered) and
    // after the window was hidden and shown.
    for (const auto compositor : {TXSession::TCompositor::None, TXSession::TCompositor::Any}) {
        const char* setup = compositor == TXSession::TCompositor::None ? "without a compositor" : "with a compositor";
        TScene scene;
        ASSERT_TRUE(StartScene(scene, compositor, QStringLiteral("Gyrolan")));
        const QRgb disc = compositor == TXSession::TCompositor::None ? kDisc : Blended();
        const QPoint moved = kCentre + QPoint(200, 100);
        scene.child.send(QStringLiteral("move %1 %2").arg(moved.x()).arg(moved.y()).toUtf8());
        ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("MOVED"), 5000));
        ASSERT_TRUE(Near(WaitForPixel(scene.session, moved, disc).pixel(moved), disc)) << setup;

        xcb_connection_t* connection = scene.session.connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t cover = xcb_generate_id(connection);
        const uint32_t values[] = {0x00ffff00, 1};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, cover, screen->root, 0, 0, uint16_t(kScreen.width()),
                          uint16_t(kScreen.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection, cover);
        xcb_flush(connection);
        ASSERT_TRUE(Near(WaitForPixel(scene.session, moved, 0xffffff00).pixel(moved), 0xffffff00)) << setup;
        xcb_destroy_window(connection, cover);
        xcb_flush(connection);
        const QImage uncovered = WaitForPixel(scene.session, moved, disc);
        EXPECT_TRUE(Near(uncovered.pixel(moved), disc)) << setup << ": " << Hex(uncovered.pixel(moved)).toStdString();
        EXPECT_EQ(uncovered.pixel(kCentre) & 0xffffffu, kDesktop & 0xffffffu) << setup;

        scene.child.send("hideshow");
        ASSERT_TRUE(scene.child.waitForLine(QStringLiteral("SHOWN"), 5000));
        const QImage shown = WaitForPixel(scene.session, moved, disc);
        EXPECT_TRUE(Near(shown.pixel(moved), disc)) << setup << ": " << Hex(shown.pixel(moved)).toStdString();
        EXPECT_EQ(shown.pixel(kCentre) & 0xffffffu, kDesktop & 0xffffffu) << setup;
    }
}

TEST(LayeredWindowX11, ShownEmptyTheFirstPresentStillShows)
{
    // Shown while still all transparent: the window is cut to nothing, and
    // the first present must still reach the screen.
    for (const auto compositor : {TXSession::TCompositor::None, TXSession::TCompositor::Any}) {
        TScene scene;
        ASSERT_TRUE(StartScene(scene, compositor, QStringLiteral("Gyrolan"), QStringLiteral("empty-start")));
        const QRgb expected = compositor == TXSession::TCompositor::None ? kDisc : Blended();
        const QImage screen = WaitForPixel(scene.session, kCentre, expected);
        ASSERT_FALSE(screen.isNull());
        EXPECT_TRUE(Near(screen.pixel(kCentre), expected)) << Hex(screen.pixel(kCentre)).toStdString();
        EXPECT_EQ(screen.pixel(QPoint(10, 10)) & 0xffffffu, kDesktop & 0xffffffu);
        ASSERT_TRUE(Click(scene, kCentre));
        EXPECT_TRUE(scene.child.waitForLine(QStringLiteral("PRESS "), 3000));
    }
}

TEST(LayeredWindowX11, ReadingTheDesktopBeneathNeverSeesTheWindow)
{
    // Around the window, inside its rectangle, and over all of the screen;
    // with a compositor the window keeps its shapes throughout, since a
    // compositor takes a shape change for a change of the whole window and
    // repaints all of the desktop for it.
    const std::vector<QRect> areas = {DiscBounds(kCentre).adjusted(-60, -40, 60, 40),
                                      QRect(kCentre.x() - 150, kCentre.y() - 6, 300, 12), QRect(QPoint(0, 0), kScreen)};
    for (const auto compositor : {TXSession::TCompositor::Any, TXSession::TCompositor::None}) {
        const char* with = compositor == TXSession::TCompositor::Any ? "with" : "without";
        TScene scene;
        ASSERT_TRUE(StartScene(scene, compositor, QStringLiteral("Gyrolan")));
        QImage desktop(kScreen, QImage::Format_RGB32);
        for (int y = 0; y < kScreen.height(); ++y)
            for (int x = 0; x < kScreen.width(); ++x)
                desktop.setPixel(x, y, PatternAt(x, y));
        QString error;
        ASSERT_TRUE(scene.session.setRootImage(desktop, &error)) << error.toStdString();
        const QPoint aside = kCentre + QPoint(kRadius + 20, 0);
        ASSERT_TRUE(Near(WaitForPixel(scene.session, aside, PatternAt(aside.x(), aside.y())).pixel(aside),
                         PatternAt(aside.x(), aside.y())));

        xcb_connection_t* connection = scene.session.connection();
        xcb_shape_select_input(connection, scene.window, 1);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        for (const QRect& area : areas) {
            std::optional<QString> read;
            // A busy machine's compositor may miss the reading's deadline,
            // which the reading says: then it is tried again.
            for (int attempt = 0; attempt < 5 && (!read || read->startsWith(QLatin1String("incomplete"))); ++attempt) {
                scene.child.send(QStringLiteral("read %1 %2 %3 %4")
                                     .arg(area.x())
                                     .arg(area.y())
                                     .arg(area.width())
                                     .arg(area.height())
                                     .toUtf8());
                read = scene.child.waitForLine(QStringLiteral("READ "), 10000);
                ASSERT_TRUE(read) << scene.child.output().toStdString();
            }
            EXPECT_EQ(read->toStdString(),
                      QStringLiteral("complete, 0 wrong of %1x%2 at %3,%4")
                          .arg(area.width())
                          .arg(area.height())
                          .arg(area.x())
                          .arg(area.y())
                          .toStdString())
                << with << " a compositor";
        }
        if (compositor == TXSession::TCompositor::Any) {
            EXPECT_EQ(ShapeChangesSoFar(connection, XCB_SHAPE_SK_BOUNDING), 0);
        }
        // The window shows again.
        const QRgb shown = compositor == TXSession::TCompositor::Any ? Blended(PatternAt(kCentre.x(), kCentre.y()))
                                                                     : kDisc;
        EXPECT_TRUE(Near(WaitForPixel(scene.session, kCentre, shown).pixel(kCentre), shown)) << with << " a compositor";
    }
}

// Not part of the suite: prints what present() costs on a large desktop.
TEST(LayeredWindowX11, DISABLED_PresentCost)
{
    TXSession session;
    QString error;
    ASSERT_TRUE(session.start(QSize(3840, 2160), TXSession::TCompositor::Any, &error)) << error.toStdString();
    TChildProgram child;
    ASSERT_TRUE(child.start(QStringLiteral("bench"), session.environment(), &error)) << error.toStdString();
    ASSERT_TRUE(child.waitForLine(QStringLiteral("DONE"), 120000)) << child.output().toStdString();
    for (const QString& line : child.linesStartingWith(QStringLiteral("COST")))
        std::printf("%s\n", qPrintable(line));
}

// ---- the child side ----------------------------------------------------

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class TProbeWindow final : public TLayeredWindow {
public:
    TProbeWindow()
        : TLayeredWindow(std::make_unique<TX11Presenter>())
    { }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        Say(QStringLiteral("PRESS %1 %2").arg(at.x()).arg(at.y()));
    }
    void keyPressEvent(QKeyEvent* event) override { Say(QStringLiteral("KEY ") + event->text()); }
    void mouseReleaseEvent(QMouseEvent*) override { Say(QStringLiteral("RELEASE")); }
    void enterEvent(QEnterEvent*) override { Say(QStringLiteral("ENTER")); }
    void leaveEvent(QEvent*) override { Say(QStringLiteral("LEAVE")); }
};

// Median milliseconds of present() itself (shape update) and of present()
// through the paint and the server's completion.
std::pair<double, double> PresentCost(TLayeredWindow& window, const QRect& rect, xcb_connection_t* connection)
{
    const int rounds = 15;
    std::vector<qint64> call, whole;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        // Change the pixels so nothing can be skipped, then wait for the server.
        window.Buffer().fill(Qt::transparent);
        DrawDisc(window.Buffer(), rect.center() + QPoint(i % 2, 0));
        timer.restart();
        window.Present(rect);
        call.push_back(timer.nsecsElapsed());
        QCoreApplication::processEvents();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        whole.push_back(timer.nsecsElapsed());
    }
    std::sort(call.begin(), call.end());
    std::sort(whole.begin(), whole.end());
    return {double(call[rounds / 2]) / 1e6, double(whole[rounds / 2]) / 1e6};
}

void RunBench()
{
    TLayeredWindow window(std::make_unique<TX11Presenter>());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 10000)) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const QRect small(window.Buffer().width() / 2 - 100, window.Buffer().height() / 2 - 100, 200, 200);
    PresentCost(window, small, connection); // warm up
    const auto [smallCall, smallTotal] = PresentCost(window, small, connection);
    Say(QStringLiteral("COST 200x200: present() %1 ms, through the server %2 ms").arg(smallCall).arg(smallTotal));
    const auto [wholeCall, wholeTotal] = PresentCost(window, window.Buffer().rect(), connection);
    Say(QStringLiteral("COST %1x%2: present() %3 ms, through the server %4 ms")
            .arg(window.Buffer().width())
            .arg(window.Buffer().height())
            .arg(wholeCall)
            .arg(wholeTotal));
    Say(QStringLiteral("DONE"));
}

} // namespace

TEST(LayeredWindowX11, WithoutACompositorTheShapesComeFromThePixelsShown)
{
    TScene scene;
    ASSERT_TRUE(StartScene(scene, TXSession::TCompositor::None, QStringLiteral("Gyrolan")));
    scene.child.send("count");
    const std::optional<QString> counted = scene.child.waitForLine(QStringLiteral("RENDERED "), 5000);
    ASSERT_TRUE(counted) << scene.child.output().toStdString();
    const QStringList words = counted->split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 3) << counted->toStdString();
    EXPECT_EQ(words[0], words[2]) << "each changed pixel is composed once, for the screen and the shapes alike";
    const QPoint moved = kCentre + QPoint(40, 0);
    const QImage screen = WaitForPixel(scene.session, moved, kDisc);
    EXPECT_TRUE(Near(screen.pixel(moved), kDisc));
    EXPECT_TRUE(
        SameArea(QueryShape(scene.session.connection(), scene.window, TShapeKind::Bounding), DiscRegion(moved)));
}

TEST(LayeredWindowX11Child, DISABLED_Run)
{
    const QString scenario = qEnvironmentVariable("GYROLAN_X11_CHILD");
    if (scenario.isEmpty()) GTEST_SKIP() << "plays the window's side of the X11 tests when they start it";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (scenario == QLatin1String("bench")) {
        RunBench();
        return;
    }

    TProbeWindow window;
    window.SetTransparencyErrorHandler([](const QString& text) { Say(QStringLiteral("MESSAGE ") + text); });
    QPoint centre = kCentre;
    if (scenario.startsWith(QLatin1String("scaled ")))
        centre = (QPointF(kCentre) / scenario.section(QLatin1Char(' '), 1, 1).toDouble()).toPoint();
    const bool emptyStart = scenario == QLatin1String("empty-start");
    if (!emptyStart) {
        DrawDisc(window.Buffer(), centre);
        window.Present(DiscBounds(centre));
    }
    // "picture": the window asks for its pixels, counting them, and offers
    // a picture of the disc as well.
    const bool withPicture = scenario == QLatin1String("picture");
    auto shownPixels = std::make_shared<QImage>();
    auto renderedPixels = std::make_shared<qint64>(0);
    QRgb discColour = kDisc;
    QImage discPicture;
    std::uint64_t pictureVersion = 1;
    if (withPicture) {
        *shownPixels = window.Buffer().copy();
        window.SetRenderer([shownPixels, renderedPixels](QImage& target, const QRect& rect, QPoint origin, double) {
            *renderedPixels += qint64(rect.width()) * rect.height();
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                std::memcpy(target.scanLine(y - origin.y()) + std::size_t(rect.left() - origin.x()) * 4,
                            shownPixels->constScanLine(y) + std::size_t(rect.left()) * 4, std::size_t(rect.width()) * 4);
        });
        discPicture = QImage(DiscBounds(centre).size(), QImage::Format_ARGB32_Premultiplied);
        discPicture.fill(Qt::transparent);
        DrawDisc(discPicture, QPoint(kRadius, kRadius));
        window.SetPictureSource([&]() -> std::optional<IPresenter::TPicture> {
            return IPresenter::TPicture{&discPicture, DiscBounds(centre), pictureVersion};
        });
    }
    window.setWindowTitle(qEnvironmentVariable("GYROLAN_X11_TITLE"));
    window.SetStayOnTop(true);
    window.show();
    if (emptyStart) {
        // Nothing to see yet: without a compositor the window is cut to
        // nothing and is not exposed until the first pixels arrive.
        QTest::qWait(300);
        DrawDisc(window.Buffer(), centre);
        window.Present(DiscBounds(centre));
    } else {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    }
    QTest::qWait(100);
    Say(QStringLiteral("READY %1").arg(window.winId()));
    Say(QStringLiteral("DPR %1").arg(window.devicePixelRatio()));

    QEventLoop loop;
    QTimer::singleShot(90000, &loop, &QEventLoop::quit); // never outlive a stuck parent
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            loop.quit();
            return;
        }
        pending.append(chunk, n);
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(pending.left(newline));
            pending.remove(0, newline + 1);
            if (withPicture && command.startsWith(QLatin1String("move "))) {
                const QRect old = DiscBounds(centre);
                centre = QPoint(command.section(QLatin1Char(' '), 1, 1).toInt(),
                                command.section(QLatin1Char(' '), 2, 2).toInt());
                ClearRect(*shownPixels, old);
                DrawDisc(*shownPixels, centre, discColour);
                *renderedPixels = 0;
                window.Present(QRegion(old) + DiscBounds(centre));
                const qint64 renderedNow = *renderedPixels;
                QTest::qWait(50);
                Say(QStringLiteral("MOVED %1").arg(renderedNow));
            } else if (withPicture && command == QLatin1String("recolour")) {
                discColour = discColour == kDisc ? kHoverDisc : kDisc;
                DrawDisc(*shownPixels, centre, discColour);
                DrawDisc(discPicture, QPoint(kRadius, kRadius), discColour);
                ++pictureVersion;
                window.Present(DiscBounds(centre));
                QTest::qWait(50);
                Say(QStringLiteral("RECOLOURED"));
            } else if (command.startsWith(QLatin1String("move "))) {
                const QRect old = DiscBounds(centre);
                centre = QPoint(command.section(QLatin1Char(' '), 1, 1).toInt(),
                                command.section(QLatin1Char(' '), 2, 2).toInt());
                ClearRect(window.Buffer(), old);
                DrawDisc(window.Buffer(), centre);
                window.Present(QRegion(old) + DiscBounds(centre));
                QTest::qWait(50);
                Say(QStringLiteral("MOVED"));
            } else if (command.startsWith(QLatin1String("hover "))) {
                // Looks alternate as a control's do when hovered and left.
                const int times = command.section(QLatin1Char(' '), 1, 1).toInt();
                for (int i = 0; i < times; ++i) {
                    DrawDisc(window.Buffer(), centre, i % 2 == 0 ? kHoverDisc : kDisc);
                    window.Present(DiscBounds(centre));
                    QTest::qWait(20);
                }
                Say(QStringLiteral("HOVERED"));
            } else if (command.startsWith(QLatin1String("title "))) {
                window.setWindowTitle(command.mid(6));
                QTest::qWait(50);
                Say(QStringLiteral("TITLED"));
            } else if (command == QLatin1String("count")) {
                // From here on the window asks for its pixels: how many it
                // asks for to show a change tells whether any were composed twice.
                auto picture = std::make_shared<QImage>(window.Buffer().copy());
                auto rendered = std::make_shared<qint64>(0);
                window.SetRenderer([picture, rendered](QImage& target, const QRect& rect, QPoint origin, int) {
                    *rendered += qint64(rect.width()) * rect.height();
                    for (int y = rect.top(); y <= rect.bottom(); ++y)
                        std::memcpy(target.scanLine(y - origin.y()) + std::size_t(rect.left() - origin.x()) * 4,
                                    picture->constScanLine(y) + std::size_t(rect.left()) * 4,
                                    std::size_t(rect.width()) * 4);
                });
                const QRect old = DiscBounds(centre);
                centre += QPoint(40, 0);
                ClearRect(*picture, old);
                DrawDisc(*picture, centre);
                const QRegion damage = QRegion(old) + DiscBounds(centre);
                qint64 area = 0;
                for (const QRect& rect : damage)
                    area += qint64(rect.width()) * rect.height();
                *rendered = 0;
                window.Present(damage);
                Say(QStringLiteral("RENDERED %1 OF %2").arg(*rendered).arg(area));
            } else if (command == QLatin1String("hideshow")) {
                window.hide();
                QTest::qWait(50);
                window.show();
                QTest::qWait(100);
                Say(QStringLiteral("SHOWN"));
            } else if (command.startsWith(QLatin1String("read "))) {
                const QRect area(
                    command.section(QLatin1Char(' '), 1, 1).toInt(), command.section(QLatin1Char(' '), 2, 2).toInt(),
                    command.section(QLatin1Char(' '), 3, 3).toInt(), command.section(QLatin1Char(' '), 4, 4).toInt());
                QRect probe(0, 0, 48, 48);
                probe.moveCenter(centre);
                // Three readings back to back, as a drag's may come: the
                // worst is told.
                bool complete = true;
                int wrong = 0;
                std::optional<TDesktopBeneath> beneath;
                for (int reading = 0; reading < 3; ++reading) {
                    beneath = ReadDesktopBeneath(window, area, DiscBounds(centre), probe, window.Buffer().copy(probe));
                    if (!beneath) break;
                    const QImage& image = beneath->Image;
                    int wrongHere = 0;
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            wrongHere += image.pixel(x, y)
                                != PatternAt(beneath->Origin.x() + x, beneath->Origin.y() + y);
                    wrong = std::max(wrong, wrongHere);
                    complete = complete && beneath->Complete;
                }
                if (!beneath) {
                    Say(QStringLiteral("READ nothing"));
                    continue;
                }
                Say(QStringLiteral("READ %1, %2 wrong of %3x%4 at %5,%6")
                        .arg(complete ? "complete" : "incomplete")
                        .arg(wrong)
                        .arg(beneath->Image.width())
                        .arg(beneath->Image.height())
                        .arg(beneath->Origin.x())
                        .arg(beneath->Origin.y()));
            } else if (command == QLatin1String("ping")) {
                Say(QStringLiteral("PONG"));
            } else if (command == QLatin1String("quit")) {
                loop.quit();
            }
        }
    });
    loop.exec();
}
