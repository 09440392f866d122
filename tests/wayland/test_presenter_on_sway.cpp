/*
 * Runs TWaylandPresenter against a headless sway session that the whole suite shares: it starts
 * once in SetUpTestSuite, and every test is skipped if it failed. Each test starts its own
 * presenter on the session's socket, attaches TPointerLog and TKeyLog, and waits until HEADLESS-2
 * reports scale 2. Tests draw opaque discs with drawDiscs and drive sway through virtual pointer
 * and keyboard clients and a recording window. They then check screenshots pixel by pixel with
 * Distance, which accepts a difference of 2 per channel. Every WaitFor call is given the displays
 * of the helper clients in use, along with its condition and timeout.
 */
#include "SwaySession.h"
#include "WaylandTestClients.h"

#include "platform/wayland/WaylandKeyboard.h"
#include "platform/wayland/WaylandPresenter.h"

#include <QPainter>

#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Colour of every disc drawn; a pixel counts as the disc when each channel is within 2 of it.
const QColor kDisc(224, 48, 32);
// Backgrounds of the two outputs; pixels outside the discs, and reads with the discs excluded, are
// compared against these.
const QColor kFirstBackground = QColor::fromRgb(TSwaySession::kFirstBackground);
const QColor kSecondBackground = QColor::fromRgb(TSwaySession::kSecondBackground);
// Disc radius in logical units; drawDiscs paints radius kRadius - 1 inside a 2*kRadius square, so
// the region handed to Draw covers the whole disc.
constexpr int kRadius = 60;

// Keeps the last pointer position and where left-button presses and releases happened, so tests
// can check where clicks and drags landed in desktop coordinates.
struct TPointerLog final : TWaylandPointerListener {
    void PointerEntered(QPointF p) override { last = p; }
    void PointerLeft() override { }
    void PointerMoved(QPointF p) override { last = p; }
    void PointerButton(QPointF p, std::uint32_t button, bool pressed) override
    {
        // Only the left button is logged; the conditional picks which vector receives the point.
        if (button == kLeftButton) (pressed ? presses : releases).push_back(p);
    }
    void PointerAxis(QPointF, Qt::Orientation, double) override { }
    QPointF last;
    std::vector<QPointF> presses;
    std::vector<QPointF> releases;
};

// Records keyboard focus and every key event reaching the presenter's listener, in arrival order.
struct TKeyLog final : TWaylandKeyboardListener {
    void KeyboardFocusChanged(bool on) override { focused = on; }
    void Key(const TWaylandKey& key) override { keys.push_back(key); }
    // The keys with `qtKey` that were pressed (or released), repeats included.
    std::vector<TWaylandKey> with(int qtKey, bool pressed) const
    {
        std::vector<TWaylandKey> found;
        for (const TWaylandKey& key : keys)
            if (key.qtKey == qtKey && key.pressed == pressed) found.push_back(key);
        return found;
    }
    // Set only by KeyboardFocusChanged; it starts false, so a test sees no focus until the
    // compositor grants it.
    bool focused = false;
    std::vector<TWaylandKey> keys;
};

// Kernel key codes.
constexpr std::uint32_t kKeyA = 30;
// Codes sent through the virtual keyboard; the tests expect them back as Qt::Key_Shift,
// Qt::Key_Right and Qt::Key_Plus.
constexpr std::uint32_t kKeyLeftShift = 42;
constexpr std::uint32_t kKeyRight = 106;
constexpr std::uint32_t kKeyPadPlus = 78;

// Largest per-channel difference; for example, (224,48,32) against (222,50,32) gives 2, which the
// tests accept as a match.
int Distance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Where the test draws on an output: a third of the way across, half down.
QPoint DiscCentre(const QRect& output)
{
    // Uses integer division: for HEADLESS-2 at (1920,0,960,540), this gives (1920+320, 0+270) =
    // (2240,270).
    return output.topLeft() + QPoint(output.width() / 3, output.height() / 2);
}

class PresenterOnSway : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_session = new TSwaySession;
        s_error = new QString;
        // On failure the session is deleted and nulled, but the error text is kept for SetUp's
        // skip message.
        if (!s_session->start(s_error)) {
            delete s_session;
            s_session = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        // Deletes both statics and nulls them; deleting null is harmless when the session never
        // started.
        delete s_session;
        s_session = nullptr;
        delete s_error;
        s_error = nullptr;
    }

    void SetUp() override
    {
        // Every test is skipped while the shared session is null, before anything touches the
        // presenter.
        if (!s_session)
            GTEST_SKIP() << "headless sway could not start, Wayland tests skipped: " << s_error->toStdString();
        QString error;
        // Each test gets a fresh presenter connected to sway's socket; the listeners are attached
        // right after Start succeeds.
        ASSERT_TRUE(presenter.Start(s_session->socketPath(), &error)) << error.toStdString();
        presenter.SetPointerListener(&pointer);
        presenter.SetKeyboardListener(&keyboard);
        // sway applies the outputs' configuration just after it starts.
        ASSERT_TRUE(WaitFor([&] { return outputNamed("HEADLESS-2").scale == 2; }, 5000, {}));
    }

    TWaylandPresenter::TOutputInfo outputNamed(const QString& name) const
    {
        for (const auto& output : presenter.Outputs())
            if (output.name == name) return output;
        // Returns a default TOutputInfo when no output has the name; SetUp polls it until
        // HEADLESS-2 appears with scale 2.
        return {};
    }

    // One opaque disc on each output.
    void drawDiscs()
    {
        // The region passed to Draw is the union of one square per output, the area the painter
        // callback fills.
        QRegion area;
        for (const auto& output : presenter.Outputs())
            area += QRect(DiscCentre(output.geometry) - QPoint(kRadius, kRadius), QSize(2 * kRadius, 2 * kRadius));
        presenter.Draw(area, [&](QPainter& painter) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kDisc);
            for (const auto& output : presenter.Outputs())
                painter.drawEllipse(QPointF(DiscCentre(output.geometry)), kRadius - 1, kRadius - 1);
        });
        // Blocks until the presenter reports the frame shown, so later screenshots include the
        // discs.
        ASSERT_TRUE(presenter.WaitShown(5000));
    }

    QImage screenshot(const QString& output)
    {
        QString error;
        auto image = s_session->screenshot(output, &error);
        EXPECT_TRUE(image) << error.toStdString();
        // A failed screenshot is recorded as a test failure and yields a null QImage, which
        // callers check with isNull or size.
        return image.value_or(QImage());
    }

    // Static, so sway starts once for the whole suite; s_error is held by pointer so the text
    // outlives SetUpTestSuite for the skip message.
    static TSwaySession* s_session;
    static QString* s_error;
    TWaylandPresenter presenter;
    TPointerLog pointer;
    TKeyLog keyboard;
};

TSwaySession* PresenterOnSway::s_session = nullptr;
QString* PresenterOnSway::s_error = nullptr;

TEST_F(PresenterOnSway, LaysOuttheOutputsFromTheirLogicalGeometry)
{
    // HEADLESS-2 sits right of HEADLESS-1; at scale 2, its 1920x1080 buffer gives 960x540 logical
    // units, so the desktop spans 1920+960 = 2880 by 1080.
    EXPECT_EQ(outputNamed("HEADLESS-1").geometry, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(outputNamed("HEADLESS-1").scale, 1);
    EXPECT_EQ(outputNamed("HEADLESS-2").geometry, QRect(1920, 0, 960, 540));
    EXPECT_EQ(presenter.DesktopRect(), QRect(0, 0, 2880, 1080));
}

TEST_F(PresenterOnSway, ShowsADiscAtItsDesktopPositionOnEachOutput)
{
    drawDiscs();
    struct Case {
        const char* output;
        QColor background;
    };
    for (const Case& c : {Case{"HEADLESS-1", kFirstBackground}, Case{"HEADLESS-2", kSecondBackground}}) {
        const auto info = outputNamed(c.output);
        const QImage shot = screenshot(c.output);
        // Both screenshots are 1920x1080 buffer pixels, even for HEADLESS-2, whose logical size is
        // half that.
        ASSERT_EQ(shot.size(), QSize(1920, 1080)) << c.output;
        // Buffer pixels of the output: logical offsets times its scale.
        const QPoint centre = (DiscCentre(info.geometry) - info.geometry.topLeft()) * info.scale;
        // Probes 4 units inside the edge: on HEADLESS-2 the centre is (320,270)*2 = (640,540)
        // buffer pixels, and the probe reaches (640+112,540).
        const int reach = (kRadius - 4) * info.scale;
        for (const QPoint inside : {centre, centre + QPoint(reach, 0), centre - QPoint(0, reach)})
            EXPECT_LE(Distance(shot.pixelColor(inside), kDisc), 2)
                << c.output << " inside " << inside.x() << "," << inside.y();
        // Probes 4 units outside the disc on both sides, plus the corner (5,5); all must show the
        // output's own background.
        const int beyond = (kRadius + 4) * info.scale;
        for (const QPoint outside : {centre + QPoint(beyond, 0), centre - QPoint(beyond, 0), QPoint(5, 5)})
            EXPECT_LE(Distance(shot.pixelColor(outside), c.background), 2)
                << c.output << " outside " << outside.x() << "," << outside.y();
    }
}

TEST_F(PresenterOnSway, ClicksOnTransparentPixelsReachTheWindowBelowAndOnTheDiscReachUs)
{
    QString error;
    // Focusing the first output puts the recording window there, under the transparent pixel at
    // (100,100).
    ASSERT_TRUE(s_session->command(QStringLiteral("focus output HEADLESS-1"), &error)) << error.toStdString();
    TVirtualPointer mouse(s_session->socketPath());
    ASSERT_TRUE(mouse.ready()) << "no virtual pointer manager";
    TRecordingWindow window(s_session->socketPath());
    drawDiscs();
    // Waits for the window first, then lets 200 ms pass so it is placed under our surfaces before
    // the screenshot.
    ASSERT_TRUE(WaitFor([&] { return window.shown(); }, 5000, {window.display(), mouse.display()}));
    // The window opened after our surfaces stays below them.
    WaitFor([] { return false; }, 200, {window.display(), mouse.display()});
    const QImage shot = screenshot(QStringLiteral("HEADLESS-1"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_LE(Distance(shot.pixelColor(DiscCentre(outputNamed("HEADLESS-1").geometry)), kDisc), 2);
    // The window is grey; the output's background is blue.
    const QColor below = shot.pixelColor(100, 100);
    // A distance above 60 from the blue background, with all three channels within 2 of each
    // other, means the grey window shows at (100,100).
    EXPECT_TRUE(Distance(below, kFirstBackground) > 60
                && Distance(below, QColor(below.red(), below.red(), below.red())) <= 2)
        << "the window below is not shown: " << qPrintable(below.name());
    const QSize extent = presenter.DesktopRect().size();
    // Moves, lets 100 ms pass so the move is handled before the press, then presses and releases
    // the left button; the desktop's size is passed with each position.
    auto click = [&](QPointF at) {
        mouse.moveTo(at, extent);
        WaitFor([] { return false; }, 100, {window.display(), mouse.display()});
        mouse.button(kLeftButton, true);
        mouse.button(kLeftButton, false);
    };

    // A transparent pixel of the first output, over the window.
    const QPointF transparent(100, 100);
    click(transparent);
    ASSERT_TRUE(WaitFor([&] { return !window.presses().empty(); }, 3000, {window.display(), mouse.display()}))
        << "the click on a transparent pixel did not reach the window below";
    EXPECT_NEAR(window.presses().front().x(), transparent.x(), 1.0);
    EXPECT_NEAR(window.presses().front().y(), transparent.y(), 1.0);
    // The presenter's log must stay empty, because the transparent pixel passes the click to the
    // window beneath.
    EXPECT_TRUE(pointer.presses.empty());

    // The discs, on both outputs: ours, in desktop coordinates.
    for (const char* name : {"HEADLESS-1", "HEADLESS-2"}) {
        // Adding 0.5 aims at the middle of the centre pixel, so the reported position falls within
        // 1.0 of it.
        const QPointF centre = DiscCentre(outputNamed(name).geometry) + QPointF(0.5, 0.5);
        const size_t before = pointer.presses.size();
        click(centre);
        ASSERT_TRUE(WaitFor([&] { return pointer.presses.size() > before; }, 3000, {window.display(), mouse.display()}))
            << "the click on the disc of " << name << " did not reach the presenter";
        EXPECT_NEAR(pointer.presses.back().x(), centre.x(), 1.0) << name;
        EXPECT_NEAR(pointer.presses.back().y(), centre.y(), 1.0) << name;
    }
    // Only the one press from the transparent click may reach the window; neither disc click went
    // through.
    EXPECT_EQ(window.presses().size(), 1u) << "a click on the disc went through to the window";
}

TEST_F(PresenterOnSway, ADragBegunOnTheDiscGoesOnAcrossOutputs)
{
    TVirtualPointer mouse(s_session->socketPath());
    ASSERT_TRUE(mouse.ready()) << "no virtual pointer manager";
    drawDiscs();
    const QSize extent = presenter.DesktopRect().size();
    const QPointF start = DiscCentre(outputNamed("HEADLESS-1").geometry) + QPointF(0.5, 0.5);
    mouse.moveTo(start, extent);
    // The button stays down until the end, so all the motion that follows is part of one drag.
    mouse.button(kLeftButton, true);
    ASSERT_TRUE(WaitFor([&] { return !pointer.presses.empty(); }, 3000, {mouse.display()}));

    // Transparent pixels on the other output, far from where it began.
    const QRect second = outputNamed("HEADLESS-2").geometry;
    // The last point works out to (2879,539) minus (40.5,30.5) = (2838.5,508.5), near the
    // bottom-right corner of HEADLESS-2; every point must still reach the presenter.
    const QPointF path[] = {QPointF(1900.5, 500.5), QPointF(2000.5, 480.5), second.bottomRight() - QPointF(40.5, 30.5)};
    for (const QPointF& to : path) {
        mouse.moveTo(to, extent);
        EXPECT_TRUE(
            WaitFor([&] { return std::abs(pointer.last.x() - to.x()) < 1 && std::abs(pointer.last.y() - to.y()) < 1; },
                    3000, {mouse.display()}))
            << "the drag's motion stopped at " << pointer.last.x() << "," << pointer.last.y() << " on the way to "
            << to.x() << "," << to.y();
    }
    mouse.button(kLeftButton, false);
    // The release must be reported at the drag's final point, far from where the press happened.
    ASSERT_TRUE(WaitFor([&] { return !pointer.releases.empty(); }, 3000, {mouse.display()}));
    EXPECT_NEAR(pointer.releases.back().x(), path[2].x(), 1.0);
    EXPECT_NEAR(pointer.releases.back().y(), path[2].y(), 1.0);
}

// Thin slanted lines and a disc off the pixel grid: drawn at scale 2 they
// keep edges a 1x picture blown up cannot have.
void DrawFineDetail(QPainter& painter, QPointF centre)
{
    // Antialiasing turns the sub-pixel offsets and 0.5-wide lines into partial coverage, which
    // differs between scale 1 and scale 2.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDisc);
    painter.drawEllipse(centre + QPointF(0.25, 0.25), 30.3, 30.3);
    painter.setPen(QPen(Qt::white, 0.5));
    for (int i = 0; i < 8; ++i)
        painter.drawLine(centre + QPointF(-60, -60 + i * 15.5), centre + QPointF(60, -45 + i * 15.5));
}

// The detail drawn at `scale` over the output's background, `crop` logical units large, as buffer pixels of 2x.
QImage Reference(const QRect& crop, QPointF centre, int scale)
{
    // Drawn at the given scale into a transparent layer of crop.size()*scale pixels; the device
    // pixel ratio lets the painter keep logical coordinates.
    QImage layer(crop.size() * scale, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    layer.setDevicePixelRatio(scale);
    {
        QPainter painter(&layer);
        // Shifts desktop coordinates so the crop's top-left lands at the layer's origin.
        painter.translate(-crop.topLeft());
        DrawFineDetail(painter, centre);
    }
    QImage picture(crop.size() * scale, QImage::Format_RGB32);
    picture.fill(kSecondBackground);
    {
        QPainter painter(&picture);
        // The ratio is reset to 1 so drawImage copies pixel for pixel, instead of shrinking the
        // layer back to its logical size.
        layer.setDevicePixelRatio(1);
        painter.drawImage(0, 0, layer);
    }
    // Resampled to 2x: the scale-2 picture already has 280x280 pixels, while the scale-1 one is
    // blown up from 140, which smooths its edges.
    return picture.scaled(crop.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Mean absolute channel difference over all pixels, from 0 to 255; b is indexed within a's bounds,
// so it must be at least as large.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST_F(PresenterOnSway, TheScaleTwoOutputIsDrawnAtItsScale)
{
    const auto info = outputNamed("HEADLESS-2");
    // The 0.3 offset puts the detail off the pixel grid, so a 1x rendering blown up cannot line up
    // with the 2x one.
    const QPointF centre = QPointF(DiscCentre(info.geometry)) + QPointF(0.3, 0.3);
    const QRect crop(DiscCentre(info.geometry) - QPoint(70, 70), QSize(140, 140));
    presenter.Draw(crop, [&](QPainter& painter) { DrawFineDetail(painter, centre); });
    ASSERT_TRUE(presenter.WaitShown(5000));
    const QImage shot = screenshot("HEADLESS-2");
    ASSERT_FALSE(shot.isNull());
    // Logical offsets inside the output, doubled, give buffer pixels: (2170-1920, 200)*2 =
    // (500,400), with a size of 280x280.
    const QImage seen = shot.copy(QRect((crop.topLeft() - info.geometry.topLeft()) * 2, crop.size() * 2));

    const double sharp = MeanDifference(seen, Reference(crop, centre, 2));
    const double blownUp = MeanDifference(seen, Reference(crop, centre, 1));
    EXPECT_LT(sharp, 1.0) << "the scale-2 output does not show the picture drawn at scale 2";
    // The 1x reference must be clearly worse, by more than three times the sharp difference plus
    // 1, not merely different by noise.
    EXPECT_GT(blownUp, 3 * sharp + 1.0) << "the scale-2 output looks like a 1x picture blown up";
}

TEST_F(PresenterOnSway, AnOutputAddedLaterIsCovered)
{
    QRegion exposed;
    // Collects every Exposed region from before the output is created, so none is missed.
    QObject::connect(&presenter, &TWaylandPresenter::Exposed, [&](const QRegion& area) { exposed += area; });
    QString error;
    ASSERT_TRUE(s_session->command(QStringLiteral("create_output"), &error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return presenter.Outputs().size() == 3; }, 5000, {}));
    const auto all = presenter.Outputs();
    // The added output is found as the one named neither HEADLESS-1 nor HEADLESS-2.
    const auto added = std::find_if(all.begin(), all.end(), [](const auto& o) {
        return o.name != QLatin1String("HEADLESS-1") && o.name != QLatin1String("HEADLESS-2");
    });
    ASSERT_NE(added, all.end());
    const TWaylandPresenter::TOutputInfo& third = *added;
    EXPECT_TRUE(WaitFor([&] { return exposed.contains(third.geometry); }, 3000, {}))
        << "the new output was not announced as needing a picture";

    drawDiscs();
    const QImage shot = screenshot(third.name);
    ASSERT_FALSE(shot.isNull());
    // Scaled into buffer pixels like the other screenshots; drawDiscs now also covers the third
    // output.
    const QPoint centre = (DiscCentre(third.geometry) - third.geometry.topLeft()) * third.scale;
    EXPECT_LE(Distance(shot.pixelColor(centre), kDisc), 2);
}

TEST_F(PresenterOnSway, KeysReachUsFromAClickOnOurPixelsWhileThePointerStaysOnThem)
{
    TVirtualPointer mouse(s_session->socketPath());
    ASSERT_TRUE(mouse.ready()) << "no virtual pointer manager";
    TVirtualKeyboard keys(s_session->socketPath());
    ASSERT_TRUE(keys.ready()) << "no virtual keyboard manager";
    QString error;
    ASSERT_TRUE(s_session->command(QStringLiteral("focus output HEADLESS-1"), &error)) << error.toStdString();
    TRecordingWindow window(s_session->socketPath());
    // These three displays are passed to every wait below, along with its condition.
    const std::initializer_list<wl_display*> clients = {mouse.display(), keys.display(), window.display()};
    // Waits for the seat's keyboard as well as the window, since the focus and key checks below
    // need both.
    ASSERT_TRUE(WaitFor([&] { return presenter.Keyboard() && window.shown(); }, 5000, clients))
        << "the seat's keyboard was not announced";
    drawDiscs();
    // The window takes its place on the first output.
    WaitFor([] { return false; }, 200, clients);
    const QSize extent = presenter.DesktopRect().size();
    auto click = [&](QPointF at) {
        mouse.moveTo(at, extent);
        WaitFor([] { return false; }, 100, clients);
        mouse.button(kLeftButton, true);
        mouse.button(kLeftButton, false);
    };
    auto type = [&](std::initializer_list<std::pair<std::uint32_t, bool>> strokes) {
        for (const auto& [code, pressed] : strokes)
            keys.key(code, pressed);
    };

    // The window below has the keyboard: nothing comes to us.
    click(QPointF(100, 100));
    // The window's press shows the click landed on it before any key is typed.
    ASSERT_TRUE(WaitFor([&] { return !window.presses().empty(); }, 3000, clients));
    type({{kKeyA, true}, {kKeyA, false}});
    // A fixed 300 ms pause: nothing is supposed to arrive, so there is no condition to wait on.
    WaitFor([] { return false; }, 300, clients);
    EXPECT_FALSE(keyboard.focused);
    EXPECT_TRUE(keyboard.keys.empty());

    click(DiscCentre(outputNamed("HEADLESS-1").geometry) + QPointF(0.5, 0.5));
    ASSERT_TRUE(WaitFor([&] { return keyboard.focused; }, 3000, clients))
        << "a click on our pixels gave us no keyboard";
    type({{kKeyA, true}, {kKeyA, false}});
    // Waiting for the release means the press before it has already been logged.
    ASSERT_TRUE(WaitFor([&] { return keyboard.with(Qt::Key_A, false).size() == 1; }, 3000, clients));
    const TWaylandKey a = keyboard.with(Qt::Key_A, true).front();
    EXPECT_EQ(a.text, QStringLiteral("a"));
    EXPECT_EQ(a.modifiers, Qt::NoModifier);
    EXPECT_FALSE(a.autoRepeat);

    // Shift held over an arrow; after Shift's own release it no longer counts.
    type({{kKeyLeftShift, true}, {kKeyRight, true}, {kKeyRight, false}, {kKeyLeftShift, false}});
    // Shift's release is typed last, so once it is logged, the arrow's events are logged too.
    ASSERT_TRUE(WaitFor([&] { return !keyboard.with(Qt::Key_Shift, false).empty(); }, 3000, clients));
    ASSERT_EQ(keyboard.with(Qt::Key_Right, true).size(), 1u);
    EXPECT_EQ(keyboard.with(Qt::Key_Right, true).front().modifiers, Qt::ShiftModifier);
    EXPECT_EQ(keyboard.with(Qt::Key_Right, false).front().modifiers, Qt::ShiftModifier);
    EXPECT_EQ(keyboard.with(Qt::Key_Shift, false).front().modifiers, Qt::NoModifier);

    // The number pad types like the main keys, marked as the pad's.
    type({{kKeyPadPlus, true}, {kKeyPadPlus, false}});
    ASSERT_TRUE(WaitFor([&] { return !keyboard.with(Qt::Key_Plus, false).empty(); }, 3000, clients));
    EXPECT_EQ(keyboard.with(Qt::Key_Plus, true).front().text, QStringLiteral("+"));
    EXPECT_EQ(keyboard.with(Qt::Key_Plus, true).front().modifiers, Qt::KeypadModifier);

    // The pointer leaving our pixels gives the keyboard back.
    mouse.moveTo(QPointF(100, 100), extent);
    // Moving to (100,100), over the window, takes the pointer off our pixels, and focus must drop
    // without any click.
    EXPECT_TRUE(WaitFor([&] { return !keyboard.focused; }, 3000, clients));
    const size_t before = keyboard.keys.size();
    type({{kKeyA, true}, {kKeyA, false}});
    WaitFor([] { return false; }, 300, clients);
    // An unchanged count shows that keys typed after the pointer left never reach the listener.
    EXPECT_EQ(keyboard.keys.size(), before);
}

TEST_F(PresenterOnSway, AHeldKeyRepeatsAtTheCompositorsPaceUntilReleased)
{
    TVirtualPointer mouse(s_session->socketPath());
    ASSERT_TRUE(mouse.ready()) << "no virtual pointer manager";
    TVirtualKeyboard keys(s_session->socketPath());
    ASSERT_TRUE(keys.ready()) << "no virtual keyboard manager";
    const std::initializer_list<wl_display*> clients = {mouse.display(), keys.display()};
    // Keyboard() is null until the seat's keyboard is announced; the repeat settings are read from
    // it below.
    ASSERT_TRUE(WaitFor([&] { return presenter.Keyboard() != nullptr; }, 5000, clients));
    drawDiscs();
    mouse.moveTo(DiscCentre(outputNamed("HEADLESS-1").geometry) + QPointF(0.5, 0.5), presenter.DesktopRect().size());
    mouse.button(kLeftButton, true);
    mouse.button(kLeftButton, false);
    // Focus comes from the click on the disc; the pointer stays there for the rest of the test.
    ASSERT_TRUE(WaitFor([&] { return keyboard.focused; }, 3000, clients));
    // Used as milliseconds for the delay and keys per second for the rate in the waits below.
    const int delay = presenter.Keyboard()->RepeatDelay();
    const int rate = presenter.Keyboard()->RepeatRate();
    // Checked before any of the divisions by rate below.
    ASSERT_GT(rate, 0) << "the compositor turned key repeat off";

    keys.key(kKeyA, true);
    const auto repeats = [&] {
        const auto presses = keyboard.with(Qt::Key_A, true);
        return std::count_if(presses.begin(), presses.end(), [](const TWaylandKey& k) { return k.autoRepeat; });
    };
    // Nothing repeats before the delay; then they come, each typing again.
    WaitFor([] { return false; }, delay / 2, clients);
    EXPECT_EQ(repeats(), 0);
    // Allows the delay plus 20 repeat intervals for three repeats; at 25 per second with a 600 ms
    // delay, that is 600 + 800 = 1400 ms.
    ASSERT_TRUE(WaitFor([&] { return repeats() >= 3; }, delay + 20 * 1000 / rate, clients))
        << "the held key did not repeat";
    EXPECT_EQ(keyboard.with(Qt::Key_A, true).back().text, QStringLiteral("a"));
    keys.key(kKeyA, false);
    ASSERT_TRUE(WaitFor([&] { return !keyboard.with(Qt::Key_A, false).empty(); }, 3000, clients));
    // Repeats are counted once the release has arrived; any later increase means repeating went
    // on.
    const auto afterRelease = repeats();
    // Waits three repeat intervals plus 100 ms, time enough for three more repeats had they
    // continued.
    WaitFor([] { return false; }, 3 * 1000 / rate + 100, clients);
    EXPECT_EQ(repeats(), afterRelease) << "the key went on repeating after its release";
}

// A cursor picture of one colour, 16 units square, its hot spot in the middle.
TWaylandCursorFrame SquareCursor(QColor colour, int durationMs)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    // Hot spot (8,8) is the middle of the 16x16 image; durationMs is how long this frame stays up.
    return {image, QPoint(8, 8), durationMs};
}

TEST_F(PresenterOnSway, OverOurPixelsThePointerShowsOurCursorsFramesInTurn)
{
    TVirtualPointer mouse(s_session->socketPath());
    ASSERT_TRUE(mouse.ready()) << "no virtual pointer manager";
    drawDiscs();
    const QColor first(0, 255, 0), second(255, 255, 0);
    // Two frames of 300 ms each, so both come round several times within the 5 s wait below.
    presenter.SetCursor({SquareCursor(first, 300), SquareCursor(second, 300)});
    const QPoint at = DiscCentre(outputNamed("HEADLESS-1").geometry);
    mouse.moveTo(QPointF(at) + QPointF(0.5, 0.5), presenter.DesktopRect().size());
    ASSERT_TRUE(WaitFor([&] { return pointer.last.toPoint() == at; }, 3000, {mouse.display()}));

    // Screenshots with the cursor until both frames were seen where it is.
    bool seenFirst = false, seenSecond = false;
    QColor last;
    WaitFor(
        [&] {
            QString error;
            // Unlike screenshot(), this passes TCursor::Shown so the cursor appears in the shot.
            const auto shot = s_session->screenshot(QStringLiteral("HEADLESS-1"), &error, TSwaySession::TCursor::Shown);
            if (!shot) return false;
            // Inside the square, away from the hot spot's row and column.
            last = shot->pixelColor(at + QPoint(4, 4));
            seenFirst = seenFirst || Distance(last, first) <= 2;
            seenSecond = seenSecond || Distance(last, second) <= 2;
            // Each flag stays set once seen, so the frames may show up in either order across
            // shots.
            return seenFirst && seenSecond;
        },
        5000, {mouse.display()});
    EXPECT_TRUE(seenFirst) << "the first frame never showed; last seen " << qPrintable(last.name());
    EXPECT_TRUE(seenSecond) << "the second frame never showed; last seen " << qPrintable(last.name());
}

} // namespace

namespace {

TEST_F(PresenterOnSway, AReadingThatTakesTooLongIsToldFromOneThatCannotBe)
{
    drawDiscs();
    const QPoint centre = DiscCentre(outputNamed("HEADLESS-1").geometry);
    const QRect area(centre - QPoint(40, 40), QSize(80, 80));
    // A copy comes with the output's next frame, a frame at 60 Hz: one
    // millisecond is seldom enough, a few tries never all.
    bool late = false;
    // Up to 8 tries with a 1 ms timeout; the loop stops at the first read that failed and reported
    // a timeout.
    for (int attempt = 0; attempt < 8 && !late; ++attempt)
        late = !presenter.ReadBeneath(area, QRect(), 1) && presenter.LastReadTimedOut();
    EXPECT_TRUE(late);
    // With 3000 ms the same area reads, and the read must then report no timeout.
    EXPECT_TRUE(presenter.ReadBeneath(area, QRect(), 3000));
    EXPECT_FALSE(presenter.LastReadTimedOut());
}

TEST_F(PresenterOnSway, ReadsWhatLiesBeneathItsOwnPixelsOnEachOutput)
{
    drawDiscs();
    for (const auto& [name, background] :
         {std::pair{"HEADLESS-1", kFirstBackground}, std::pair{"HEADLESS-2", kSecondBackground}}) {
        const QPoint centre = DiscCentre(outputNamed(name).geometry);
        const QRect disc(centre - QPoint(kRadius, kRadius), QSize(2 * kRadius, 2 * kRadius));
        // 20 units of margin around the disc square, so the read has background on every side;
        // (5,5) in the read lies 75 units from the centre on each axis, outside the disc.
        const QRect area = disc.adjusted(-20, -20, 20, 20);
        // With nothing taken away the read shows the disc: it reads the screen.
        const auto shown = presenter.ReadBeneath(area, QRect(), 3000);
        ASSERT_TRUE(shown) << name << ": the compositor gave no copy";
        // The read's size is the logical area, 160x160, even on the scale-2 output.
        ASSERT_EQ(shown->size(), area.size());
        EXPECT_LE(Distance(shown->pixelColor(centre - area.topLeft()), kDisc), 2) << name;
        EXPECT_LE(Distance(shown->pixelColor(5, 5), background), 2) << name;

        // With the disc square excluded, every pixel of the read must match the background, so
        // none of the presenter's own pixels may remain.
        const auto beneath = presenter.ReadBeneath(area, disc, 3000);
        ASSERT_TRUE(beneath) << name;
        int unlike = 0;
        for (int y = 0; y < beneath->height(); ++y)
            for (int x = 0; x < beneath->width(); ++x)
                unlike += Distance(beneath->pixelColor(x, y), background) > 2;
        EXPECT_EQ(unlike, 0) << name << ": our own pixels were read";
    }
    // And the discs are back.
    ASSERT_TRUE(presenter.WaitShown(5000));
    for (const char* name : {"HEADLESS-1", "HEADLESS-2"}) {
        const auto info = outputNamed(name);
        const QImage shot = screenshot(name);
        ASSERT_FALSE(shot.isNull());
        const QPoint centre = (DiscCentre(info.geometry) - info.geometry.topLeft()) * info.scale;
        EXPECT_LE(Distance(shot.pixelColor(centre), kDisc), 2) << name << ": the disc did not come back";
    }
}

} // namespace
