/*
 * Exercises the automation object the program publishes on D-Bus, driving it through the fixture's
 * helpers. App calls a member of the application interface, Call reaches any path and interface,
 * GetProperty and SetProperty go through the standard properties interface, and ReplyValue unwraps
 * a reply. Each test presets the host's state, options, log or failure fields, makes a call, then
 * checks both the reply and what the host recorded. Signals and property announcements arrive
 * asynchronously, so tests register with Listen or ListenToPropertyChanges and spin the event loop
 * with WaitFor. Scene updates are imitated by copying the base position into the options and
 * calling FireOnUpdate, and a small XML reader checks the DispId annotations and property access
 * that introspection reports.
 */
#include "AutomationFixture.h"

#include "protractor/ProtractorRefresh.h"

#include <QAbstractEventDispatcher>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QTimer>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace {

// Non-finite inputs shared by the refusal and clamping tables below; both are doubles, as a D-Bus
// "d" argument carries them.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One angle write: the double sent over the bus, the float the host must hold afterwards, and the
// double the matching getter must return.
struct AnglePutCase {
    double put;
    float stored;
    double read;
};

class ApplicationObjectTest : public AutomationBusTest { };

TEST_F(ApplicationObjectTest, AnglePutsTurnOnceIntoRangeAndReadsNormalise)
{
    // Stored values show a single 360-degree turn, not a full reduction: -90 gains 360 to 270, 300
    // loses 360 to -60, and -500 gains only once to -140. Reads then normalise into 0..360, so -60
    // reads as 300, -89.5 as 270.5 and -140 as 220.
    const AnglePutCase cases[] = {
        {-90.0, 270.0f, 270.0}, {300.0, -60.0f, 300.0},   {270.0, 270.0f, 270.0},
        {-89.5, -89.5f, 270.5}, {-500.0, -140.0f, 220.0}, {45.25, 45.25f, 45.25},
    };
    // Both arms run the same table, so AngleA and AngleB must follow one rule.
    for (const char* arm : {"A", "B"}) {
        for (const AnglePutCase& c : cases) {
            // Cleared before each put so the check below proves this particular put marked the
            // scene for redraw.
            m_host->state.SceneDirty = false;
            const QString member = QStringLiteral("Angle") + QLatin1String(arm);
            const QDBusMessage reply = App(QStringLiteral("Set") + member, {c.put});
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            // Only the first character of the arm name is needed to pick which stored field to
            // compare.
            const float stored = *arm == 'A' ? m_host->state.AngleA : m_host->state.AngleB;
            EXPECT_FLOAT_EQ(stored, c.stored) << arm << " put " << c.put;
            EXPECT_TRUE(m_host->state.SceneDirty);
            // The read uses a tolerance because it converts the stored float back to double.
            EXPECT_NEAR(ReplyValue(App(member)).toDouble(), c.read, 1e-4) << arm << " put " << c.put;
        }
    }
}

// Every refused value leaves the state untouched and the scene clean.
TEST_F(ApplicationObjectTest, HostileNumbersAreRefusedAndChangeNothing)
{
    const char* members[] = {"SetAngleA", "SetAngleB", "SetMeasurementA", "SetMeasurementB"};
    // 1e300 and -1e39 are finite doubles but lie beyond the float range, so they are refused along
    // with NaN and the infinities rather than being stored as a float infinity.
    const double values[] = {kNaN, kInf, -kInf, 1e300, -1e39};
    // Known non-default starting values, so the checks at the end can tell whether any refused put
    // wrote through.
    m_host->state.AngleA = 12.0f;
    m_host->state.AngleB = 34.0f;
    m_host->state.LengthA = 150.0f;
    m_host->state.LengthB = 160.0f;
    for (const char* member : members) {
        for (double value : values) {
            m_host->state.SceneDirty = false;
            const QDBusMessage reply = App(QLatin1String(member), {value});
            ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << member << " " << value;
            EXPECT_EQ(reply.errorName(), QLatin1String(GyrolanBus::ErrorUnexpected));
            // mid(3) strips "Set", so the error text must name the member as its getter is named,
            // such as "AngleA".
            EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(member).mid(3)))
                << reply.errorMessage().toStdString();
            EXPECT_FALSE(m_host->state.SceneDirty);
        }
    }
    EXPECT_EQ(m_host->state.AngleA, 12.0f);
    EXPECT_EQ(m_host->state.AngleB, 34.0f);
    EXPECT_EQ(m_host->state.LengthA, 150.0f);
    EXPECT_EQ(m_host->state.LengthB, 160.0f);
}

// Lengths are narrowed to float on the way in, and the getter widens that float again instead of
// returning the double it was given.
TEST_F(ApplicationObjectTest, ArmLengthsAreStoredThroughSinglePrecision)
{
    ASSERT_EQ(App(QStringLiteral("SetMeasurementA"), {123.5}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(App(QStringLiteral("SetMeasurementB"), {0.1}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->state.LengthA, 123.5f);
    EXPECT_EQ(m_host->state.LengthB, 0.1f);
    EXPECT_TRUE(m_host->state.SceneDirty);
    EXPECT_EQ(ReplyValue(App(QStringLiteral("MeasurementA"))).toDouble(), 123.5);
    // 0.1 is not exact in float, so the read equals the widened 0.1f rather than 0.1; this is why
    // the comparison casts.
    EXPECT_EQ(ReplyValue(App(QStringLiteral("MeasurementB"))).toDouble(), static_cast<double>(0.1f));
}

// One transparency write: the value sent, and the opacity percentage the getter must then report.
struct TransparencyCase {
    double put;
    int opacity;
};

TEST_F(ApplicationObjectTest, TransparencyPutRoundsHalfEvenAndClamps)
{
    // Traced: 54.5 rounds half-to-even down to 54 and 55.5 up to 56, 70.4 rounds to 70, and
    // anything below 10 (including -3 and -inf) clamps to 10 while anything above 100 (including
    // +inf) clamps to 100.
    const TransparencyCase cases[] = {
        {5.0, 10}, {150.0, 100}, {54.5, 54}, {55.5, 56}, {-3.0, 10}, {kInf, 100}, {-kInf, 10}, {70.4, 70},
    };
    for (const TransparencyCase& c : cases) {
        ASSERT_EQ(App(QStringLiteral("SetTransparency"), {c.put}).type(), QDBusMessage::ReplyMessage) << c.put;
        // The host keeps the complement of what the bus speaks, so an opacity of 54 is stored as
        // Transparency 46.
        EXPECT_EQ(m_host->options.Transparency, 100 - c.opacity) << c.put;
        EXPECT_EQ(ReplyValue(App(QStringLiteral("Transparency"))).toDouble(), c.opacity) << c.put;
    }
    // NaN has no place in the clamp range, so unlike the infinities it is refused outright.
    const QDBusMessage nan = App(QStringLiteral("SetTransparency"), {kNaN});
    EXPECT_EQ(nan.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(nan.errorName(), QLatin1String(GyrolanBus::ErrorUnexpected));
}

// MoveTo writes only the base position; the X and Y getters report the options, which still hold
// the old place until a scene update copies the base across.
TEST_F(ApplicationObjectTest, MoveToLagsInXUntilTheNextRedrawAndItsOnUpdate)
{
    // Counts OnUpdate signals delivered over the bus.
    TSignalCounter updates;
    Listen("OnUpdate", updates);
    m_host->options.X = 200;
    m_host->options.Y = 150;
    ASSERT_EQ(App(QStringLiteral("MoveTo"), {10, 20}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->state.BaseX, 10);
    EXPECT_EQ(m_host->state.BaseY, 20);
    EXPECT_TRUE(m_host->state.SceneDirty);
    // Still 200, the value preset in options, although BaseX is already 10.
    EXPECT_EQ(ReplyValue(App(QStringLiteral("X"))).toInt(), 200);

    // What the window's scene update does at its end.
    m_host->options.X = m_host->state.BaseX;
    m_host->options.Y = m_host->state.BaseY;
    m_app->FireOnUpdate();
    // The signal travels through the bus asynchronously, so the test spins the event loop until it
    // arrives.
    ASSERT_TRUE(WaitFor([&] { return updates.count == 1; }));
    EXPECT_EQ(ReplyValue(App(QStringLiteral("X"))).toInt(), 10);
    EXPECT_EQ(ReplyValue(App(QStringLiteral("Y"))).toInt(), 20);
}

TEST_F(ApplicationObjectTest, MoveToFarOffIsRefused)
{
    // Both bounds are inclusive: a coordinate of exactly plus or minus this limit is accepted, one
    // past it is refused.
    const int limit = TKelvaroGyrolan::MaxCoordinate;
    // Includes the extremes of a 32-bit int, so no overflow in the range check may let them
    // through.
    const QList<QVariantList> refused = {{limit + 1, 0}, {0, -limit - 1}, {2147483647, 0}, {0, -2147483647 - 1}};
    for (const QVariantList& args : refused) {
        const QDBusMessage reply = App(QStringLiteral("MoveTo"), args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_TRUE(reply.errorMessage().startsWith(QLatin1String("MoveTo:"))) << reply.errorMessage().toStdString();
    }
    // The refused calls left the base position as it was before them.
    EXPECT_EQ(m_host->state.BaseX, 200);
    ASSERT_EQ(App(QStringLiteral("MoveTo"), {-limit, limit}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->state.BaseX, -limit);
}

// The getters pass the host's measurement text through unchanged and widen the float reading to
// double.
TEST_F(ApplicationObjectTest, ReadingsOfTheMeasurement)
{
    m_host->state.MeasurementText = QStringLiteral("-1/4π");
    m_host->state.MeasuredValue = 0.785f;
    EXPECT_EQ(ReplyValue(App(QStringLiteral("DisplayText"))).toString(), QStringLiteral("-1/4π"));
    EXPECT_EQ(ReplyValue(App(QStringLiteral("DisplayMeasurement"))).toDouble(), static_cast<double>(0.785f));
    EXPECT_EQ(ReplyValue(App(QStringLiteral("Version"))).toDouble(), 4.0);
}

// Units and Skins return object paths, not values, and the same fixed path on every call, so
// clients can hold on to them.
TEST_F(ApplicationObjectTest, UnitsAndSkinsAreTheSameObjectsEveryTime)
{
    const QVariant units = ReplyValue(App(QStringLiteral("Units")));
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(units).path(), QLatin1String(GyrolanBus::UnitsPath));
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(ReplyValue(App(QStringLiteral("Units")))).path(),
              QLatin1String(GyrolanBus::UnitsPath));
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(ReplyValue(App(QStringLiteral("Skins")))).path(),
              QLatin1String(GyrolanBus::SkinsPath));
}

// Getters are also exposed as D-Bus properties; the StickyAngles property reads the host's
// StickyAngle option.
TEST_F(ApplicationObjectTest, PropertiesAreReadableWithTheStandardInterface)
{
    m_host->state.LengthA = 99.0f;
    m_host->options.StickyAngle = false;
    EXPECT_EQ(GetProperty("Version").toDouble(), 4.0);
    EXPECT_EQ(GetProperty("MeasurementA").toDouble(), 99.0);
    EXPECT_EQ(GetProperty("StickyAngles").toBool(), false);
    const QVariantMap all = qdbus_cast<QVariantMap>(
        ReplyValue(Call(GyrolanBus::ApplicationPath, "org.freedesktop.DBus.Properties", QStringLiteral("GetAll"),
                        {QLatin1String(GyrolanBus::ApplicationInterface)})));
    // GetAll must report exactly this many properties for the application interface.
    EXPECT_EQ(all.size(), 15);
    EXPECT_EQ(all.value(QStringLiteral("MeasurementA")).toDouble(), 99.0);
}

// One write through the standard Set of the properties interface, with the error name it should
// produce.
struct PropertyWriteCase {
    const char* property;
    QVariant value;
    QString expectedError; // empty: the write succeeds
};

TEST_F(ApplicationObjectTest, PropertyWritesFollowTheRulesOfTheSetMethods)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // All three options start false, so the true writes below are visible afterwards.
    m_host->options.StickyAngle = m_host->options.LinkAngles = m_host->options.StayOnTop = false;
    // Rows run in order: the refused AngleA and MeasurementB writes follow successful ones, so the
    // final checks prove a refusal keeps the earlier value.
    const PropertyWriteCase cases[] = {
        {"AngleA", -90.0, {}},
        {"AngleB", 300.0, {}},
        {"MeasurementA", 123.5, {}},
        {"MeasurementB", 80.0, {}},
        {"StickyAngles", true, {}},
        {"LinkAngles", true, {}},
        {"StayOnTop", true, {}},
        {"Transparency", 54.5, {}},
        {"AngleA", nan, QLatin1String(GyrolanBus::ErrorUnexpected)},
        {"MeasurementB", 1e300, QLatin1String(GyrolanBus::ErrorUnexpected)},
        {"Transparency", nan, QLatin1String(GyrolanBus::ErrorUnexpected)},
        {"AngleA", QStringLiteral("ten"), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")},
        {"X", 10, QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly")},
        {"Version", 5.0, QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly")},
        {"Nothing", 5.0, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty")},
    };
    for (const PropertyWriteCase& c : cases) {
        const QDBusMessage reply = SetProperty(c.property, c.value);
        if (c.expectedError.isEmpty()) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
                << c.property << ": " << reply.errorMessage().toStdString();
        } else {
            EXPECT_EQ(reply.errorName(), c.expectedError) << c.property;
            EXPECT_FALSE(reply.errorMessage().isEmpty());
        }
    }
    // Property writes take the same single turn as SetAngleA and SetAngleB: -90 becomes 270 and
    // 300 becomes -60.
    EXPECT_EQ(m_host->state.AngleA, 270.0f);
    EXPECT_EQ(m_host->state.AngleB, -60.0f);
    EXPECT_EQ(m_host->state.LengthA, 123.5f);
    EXPECT_EQ(m_host->state.LengthB, 80.0f);
    // 54.5 rounds half-to-even to an opacity of 54, which is held as 100 - 54 = 46.
    EXPECT_EQ(m_host->options.Transparency, 46);
    EXPECT_TRUE(m_host->options.StickyAngle);
    EXPECT_TRUE(m_host->options.LinkAngles);
    EXPECT_TRUE(m_host->options.StayOnTop);
    // Writing StayOnTop as a property also asks the window to apply it, as the method does.
    EXPECT_TRUE(m_host->log.contains(QStringLiteral("ApplyStayOnTop")));
    // The refused write of a float names the member, as the method does.
    EXPECT_TRUE(SetProperty("AngleA", nan).errorMessage().contains(QLatin1String("AngleA")));
}

// A recorder that counts OnUpdate signals and collects each PropertiesChanged map in arrival
// order.
TEST_F(ApplicationObjectTest, ChangedPropertiesAreAnnouncedBeforeOnUpdate)
{
    TPropertiesRecorder recorder;
    ListenToPropertyChanges(recorder);

    ASSERT_EQ(App(QStringLiteral("SetAngleB"), {77.0}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitFor([&] { return !recorder.changes.isEmpty(); }));
    // An angle put is announced with its new value.
    EXPECT_EQ(recorder.changes.last().value(QStringLiteral("AngleB")).toDouble(), 77.0);

    // What the window's scene update does: new text, new position, then the
    // event; the properties that changed arrive once, before OnUpdate.
    recorder.changes.clear();
    m_host->state.MeasurementText = QStringLiteral("44.00");
    m_host->options.X = 321;
    m_app->FireOnUpdate();
    ASSERT_TRUE(WaitFor([&] { return recorder.updates == 1; }));
    // One announcement only, carrying every change since the last one; changesAtLastUpdate equal
    // to 1 shows it was already recorded when OnUpdate arrived.
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_EQ(recorder.changesAtLastUpdate, 1);
    const QVariantMap changed = recorder.changes.first();
    EXPECT_EQ(changed.value(QStringLiteral("DisplayText")).toString(), QStringLiteral("44.00"));
    EXPECT_EQ(changed.value(QStringLiteral("X")).toInt(), 321);
    // Exactly two entries: AngleB was announced earlier and is not sent again, so the object
    // tracks what it has already announced.
    EXPECT_EQ(changed.size(), 2);

    // Nothing changed: nothing announced.
    m_app->FireOnUpdate();
    ASSERT_TRUE(WaitFor([&] { return recorder.updates == 2; }));
    EXPECT_EQ(recorder.changes.size(), 1);
}

// With the frame watch set, an angle write and the text its frame draws must arrive together in a
// single announcement, rather than the angle being announced ahead of its new text.
TEST_F(ApplicationObjectTest, EachAngleWriteIsAnnouncedOnceWithTheTextItsFrameDraws)
{
    // The window's frames, paced apart from the calls: a while after the
    // event loop came to rest over a changed protractor, the new reading,
    // then the update's announcement and OnUpdate.
    m_app->SetFrameWatch([this] { return m_host->state.SceneDirty; });
    // A single-shot 15 ms timer stands in for the window's frame, so each frame runs a while after
    // the calls instead of inside them.
    QTimer frame;
    frame.setSingleShot(true);
    frame.setInterval(15);
    QObject::connect(&frame, &QTimer::timeout, [this] {
        // Recomputes the reading from the new angle, then clears the dirty flag before firing, so
        // the watch sees the frame as done.
        Refresh(m_host->state, *m_host->units);
        m_host->state.SceneDirty = false;
        m_app->FireOnUpdate();
    });
    // Each time the event loop is about to block, a dirty scene schedules a frame unless one is
    // already pending.
    const auto rest = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                       [&] {
                                           if (m_host->state.SceneDirty && !frame.isActive()) frame.start();
                                       });
    TPropertiesRecorder recorder;
    ListenToPropertyChanges(recorder);
    // Lets any frame still pending from setup finish before recording starts, so it cannot be
    // counted against the first write.
    ASSERT_TRUE(WaitFor([&] { return !m_host->state.SceneDirty && !frame.isActive(); }));

    for (const double angle : {77.0, 12.5, 200.0}) {
        recorder.changes.clear();
        // Captured before the call so the wait below looks for exactly one new OnUpdate.
        const int updates = recorder.updates;
        ASSERT_EQ(App(QStringLiteral("SetAngleB"), {angle}).type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(WaitFor([&] { return recorder.updates == updates + 1; })) << angle;
        ASSERT_EQ(recorder.changes.size(), 1) << angle;
        const QVariantMap changed = recorder.changes.first();
        EXPECT_EQ(changed.value(QStringLiteral("AngleB")).toDouble(), angle);
        EXPECT_FALSE(m_host->state.MeasurementText.isEmpty());
        // The announced text must equal what the frame just computed, not the text from before the
        // write.
        EXPECT_EQ(changed.value(QStringLiteral("DisplayText")).toString(), m_host->state.MeasurementText) << angle;
    }
    // The handler captures the local timer by reference and must not run after the timer is
    // destroyed at the end of the test.
    QObject::disconnect(rest);
}

// One boolean option: the member name, the host field it maps to through a pointer to member, and
// the window calls expected after a change.
struct OptionCase {
    const char* member;
    bool TDexelOptions::*field;
    QStringList windowCalls; // what the window is asked after the change
};

TEST_F(ApplicationObjectTest, OptionPutsRunTheMenuCommands)
{
    const OptionCase cases[] = {
        {"StickyAngles", &TDexelOptions::StickyAngle, {}},
        {"LinkAngles", &TDexelOptions::LinkAngles, {}},
        {"StayOnTop", &TDexelOptions::StayOnTop, {QStringLiteral("ApplyStayOnTop")}},
    };
    for (const OptionCase& c : cases) {
        for (bool value : {true, false}) {
            m_host->log.clear();
            ASSERT_EQ(App(QStringLiteral("Set") + QLatin1String(c.member), {value}).type(), QDBusMessage::ReplyMessage);
            EXPECT_EQ(m_host->log, c.windowCalls);
            EXPECT_EQ(ReplyValue(App(QLatin1String(c.member))).toBool(), value) << c.member;
            EXPECT_EQ(m_host->options.*c.field, value);
            // A fresh options object built from the same IniPath must see the value, so each put
            // is saved as well as applied.
            EXPECT_EQ(TDexelOptions(m_host->options.IniPath).*c.field, value);
        }
    }
}

// A member with no arguments and the name the host logs when the window receives it.
struct CommandCase {
    const char* member;
    const char* hostCall;
};

TEST_F(ApplicationObjectTest, CommandsReachTheWindow)
{
    const CommandCase cases[] = {
        {"ShowHelp", "ShowHelp"},
        {"UnHide", "RestoreFromTray"},
    };
    for (const CommandCase& c : cases) {
        m_host->log.clear();
        ASSERT_EQ(App(QLatin1String(c.member)).type(), QDBusMessage::ReplyMessage) << c.member;
        // These commands reach the window before the reply, so the log is checked at once without
        // waiting.
        EXPECT_EQ(m_host->log, QStringList{QLatin1String(c.hostCall)});
    }
    m_host->state.AngleA = 12.0f;
    m_host->state.AngleB = 34.0f;
    m_host->state.SceneDirty = false;
    ASSERT_EQ(App(QStringLiteral("SwapAngles")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->state.AngleA, 34.0f);
    EXPECT_EQ(m_host->state.AngleB, 12.0f);
    // Swapping changes what is drawn, so it marks the scene dirty.
    EXPECT_TRUE(m_host->state.SceneDirty);
}

// One call to the application path through some interface, possibly one that does not exist there.
struct StrayCallCase {
    const char* interface;
    const char* member;
    const char* errorName; // null: an ordinary reply
};

// Standard interfaces answer normally, and an unknown member or interface still gets a named error
// reply rather than silence.
TEST_F(ApplicationObjectTest, EveryCallGetsAnAnswer)
{
    const StrayCallCase cases[] = {
        {"org.freedesktop.DBus.Peer", "Ping", nullptr},
        {"org.freedesktop.DBus.Introspectable", "Introspect", nullptr},
        {GyrolanBus::ApplicationInterface, "NoSuchMember", "org.freedesktop.DBus.Error.UnknownMethod"},
        {"org.example.NoSuchInterface", "Version", "org.freedesktop.DBus.Error.UnknownInterface"},
        {"org.freedesktop.DBus.Properties", "NoSuchMember", "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const StrayCallCase& c : cases) {
        const QDBusMessage reply = Call(GyrolanBus::ApplicationPath, c.interface, QLatin1String(c.member));
        if (c.errorName)
            EXPECT_EQ(reply.errorName(), QLatin1String(c.errorName)) << c.interface << "." << c.member;
        else
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.interface << "." << c.member;
    }
    // A member called with the wrong arguments.
    EXPECT_EQ(App(QStringLiteral("SetAngleA"), {QStringLiteral("ten")}).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    // MoveTo needs two ints; a single argument is refused by its signature, not by the range
    // check.
    EXPECT_EQ(App(QStringLiteral("MoveTo"), {1}).errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

// Containers never pass for the arguments a member takes, and the error says
// what it takes and what it was given.
TEST_F(ApplicationObjectTest, WrongArgumentSignaturesAreRefusedByName)
{
    // Builds a D-Bus structure of an int and a string, whose signature is "(is)".
    QDBusArgument pair;
    pair.beginStructure();
    pair << 1 << QStringLiteral("x");
    pair.endStructure();
    struct SignatureCase {
        const char* member;
        QVariantList args;
        const char* expected;
        const char* given;
    };
    // The expected column is the member's own signature, empty for members that take nothing; the
    // given column is what the call actually carried.
    const SignatureCase cases[] = {
        {"DisplayText", {QVariant::fromValue(QList<int>{1, 2})}, "", "ai"},
        {"DisplayText", {QVariantMap{{QStringLiteral("k"), 1}}}, "", "a{sv}"},
        {"DisplayText", {QVariant::fromValue(pair)}, "", "(is)"},
        {"Version", {QStringList{QStringLiteral("a")}}, "", "as"},
        {"SetAngleB", {QVariant::fromValue(QList<double>{45.0})}, "d", "ad"},
        {"SetAngleB", {QVariant::fromValue(pair)}, "d", "(is)"},
        {"MoveTo", {QVariant::fromValue(QList<int>{1, 2})}, "ii", "ai"},
    };
    for (const SignatureCase& c : cases) {
        const QDBusMessage reply = App(QLatin1String(c.member), c.args);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << c.member << " " << c.given;
        // Both signatures appear quoted in the error text, so the quotes are part of what is
        // matched.
        EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.expected))))
            << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.given))))
            << reply.errorMessage().toStdString();
    }
    // Nothing was changed by the refused calls.
    EXPECT_EQ(App(QStringLiteral("DisplayText")).type(), QDBusMessage::ReplyMessage);
}

// The host records the thread each call runs on; bus calls must be carried over to the
// application's main thread.
TEST_F(ApplicationObjectTest, MembersRunOnTheThreadOfTheWindow)
{
    ASSERT_EQ(App(QStringLiteral("ShowHelp")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->callThread, QCoreApplication::instance()->thread());
}

// Repaint marks the scene dirty and calls nothing on the window; the redraw happens on the next
// frame.
TEST_F(ApplicationObjectTest, RepaintOnlyMarksTheSceneDirty)
{
    m_host->state.SceneDirty = false;
    ASSERT_EQ(App(QStringLiteral("Repaint")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(m_host->state.SceneDirty);
    EXPECT_TRUE(m_host->log.isEmpty());
}

// These members reply before the window acts, so the log fills only after the reply and the test
// has to wait for it.
TEST_F(ApplicationObjectTest, QuitAndHideReplyFirstThenReachTheWindow)
{
    const CommandCase cases[] = {{"Quit", "CloseForGood"},
                                 {"Hide", "HideOrClose"},
                                 {"VisitWebsite", "OpenWebLink()"},
                                 {"ShowCalibrationScreen", "ShowCustomUnitsDialog"}};
    for (const CommandCase& c : cases) {
        m_host->log.clear();
        ASSERT_EQ(App(QLatin1String(c.member)).type(), QDBusMessage::ReplyMessage);
        EXPECT_TRUE(WaitFor([&] { return !m_host->log.isEmpty(); }));
        EXPECT_EQ(m_host->log, QStringList{QLatin1String(c.hostCall)});
    }
}

// Firing OnQuit must not also send OnUpdate.
TEST_F(ApplicationObjectTest, OnQuitArrives)
{
    TSignalCounter quits;
    TSignalCounter updates;
    Listen("OnQuit", quits);
    Listen("OnUpdate", updates);
    m_app->FireOnQuit();
    ASSERT_TRUE(WaitFor([&] { return quits.count == 1; }));
    EXPECT_EQ(updates.count, 0);
}

// Without any Listen call nothing is subscribed; firing both signals must leave the object
// answering.
TEST_F(ApplicationObjectTest, FiringWithNoClientListeningIsHarmless)
{
    m_app->FireOnUpdate();
    m_app->FireOnQuit();
    EXPECT_EQ(ReplyValue(App(QStringLiteral("Version"))).toDouble(), 4.0);
}

// The host's failure text makes the window call fail; it comes back as the error message,
// character for character, under the object's unexpected-error name.
TEST_F(ApplicationObjectTest, AFailureInTheWindowBecomesAnErrorReplyWithItsMessage)
{
    m_host->failure = QStringLiteral("帮助文件不存在");
    const QDBusMessage reply = App(QStringLiteral("ShowHelp"));
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QLatin1String(GyrolanBus::ErrorUnexpected));
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("帮助文件不存在"));
    // The object keeps serving.
    EXPECT_EQ(ReplyValue(App(QStringLiteral("Version"))).toDouble(), 4.0);
}

// Called directly in C++ there is no reply to carry an error, so it is kept in LastError, and the
// next successful call clears it.
TEST_F(ApplicationObjectTest, CallsWithoutTheBusKeepTheirErrorForTheCaller)
{
    m_app->SetAngleA(kNaN);
    EXPECT_FALSE(m_app->LastError().isEmpty());
    m_app->SetAngleA(10.0);
    EXPECT_TRUE(m_app->LastError().isEmpty());
    EXPECT_EQ(m_host->state.AngleA, 10.0f);
}

TEST_F(ApplicationObjectTest, ASecondServerCannotTakeTheName)
{
    // A second connection under its own name, so the second object can try to publish without
    // disturbing the fixture's connection.
    const QString name = m_serverName + QStringLiteral("-second");
    QDBusConnection second = QDBusConnection::connectToBus(BusAddress(), name);
    ASSERT_TRUE(second.isConnected());
    {
        // A second object built on the host's commands and messages, meant to fail to publish
        // while the first holds the service name.
        TKelvaroGyrolan other(m_host->commands, m_host->messages);
        QString error;
        EXPECT_FALSE(other.Publish(second, &error));
        // The error must name the service that could not be taken.
        EXPECT_TRUE(error.contains(QLatin1String(GyrolanBus::ServiceName))) << error.toStdString();
        // Unregistered inside the scope, while the second object still exists, so nothing stays
        // registered under the application path on the second connection.
        second.unregisterObject(QString::fromLatin1(GyrolanBus::ApplicationPath), QDBusConnection::UnregisterTree);
    }
    // Closes the named connection so it does not outlive the test.
    QDBusConnection::disconnectFromBus(name);
}

// The members and signals introspection must report for one object path and interface.
struct InterfaceCase {
    const char* path;
    const char* interface;
    QStringList methods;
    QStringList signalNames;
};

TEST_F(ApplicationObjectTest, EachObjectOffersTheMembersOfItsInterface)
{
    const InterfaceCase cases[] = {
        {GyrolanBus::ApplicationPath,
         GyrolanBus::ApplicationInterface,
         {"MeasurementA",
          "SetMeasurementA",
          "DisplayText",
          "DisplayMeasurement",
          "Units",
          "Skins",
          "Repaint",
          "Version",
          "StickyAngles",
          "SetStickyAngles",
          "LinkAngles",
          "SetLinkAngles",
          "AngleA",
          "SetAngleA",
          "ShowHelp",
          "VisitWebsite",
          "MoveTo",
          "X",
          "Y",
          "StayOnTop",
          "SetStayOnTop",
          "Quit",
          "Transparency",
          "SetTransparency",
          "Hide",
          "UnHide",
          "ShowCalibrationScreen",
          "SwapAngles",
          "AngleB",
          "SetAngleB",
          "MeasurementB",
          "SetMeasurementB"},
         {"OnUpdate", "OnQuit"}},
        {GyrolanBus::UnitsPath,
         GyrolanBus::UnitsInterface,
         {"UnitsCount",     "UnitsLockedCount", "SelectedUnit", "Names",          "SetNames",       "PixelNums",
          "SetPixelNums",   "UnitNums",         "SetUnitNums",  "DecimalNums",    "SetDecimalNums", "Select",
          "NumeratorIsPI",  "SetNumeratorIsPI", "Denominator",  "SetDenominator", "Padding",        "SetPadding",
          "NegativeAngles", "SetNegativeAngles"},
         {}},
        {GyrolanBus::SkinsPath,
         GyrolanBus::SkinsInterface,
         {"SkinsCount", "SelectedSkin", "SkinFolder", "Names", "Paths", "Select"},
         {}},
    };
    for (const InterfaceCase& c : cases) {
        const QString xml =
            ReplyValue(Call(c.path, "org.freedesktop.DBus.Introspectable", QStringLiteral("Introspect"))).toString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"%1\">").arg(QLatin1String(c.interface))));
        for (const QString& method : c.methods)
            EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"%1\">").arg(method))) << method.toStdString();
        for (const QString& signal : c.signalNames)
            EXPECT_TRUE(xml.contains(QStringLiteral("<signal name=\"%1\">").arg(signal))) << signal.toStdString();
        // Nothing of the plumbing leaks out.
        EXPECT_FALSE(xml.contains(QLatin1String("deleteLater")));
        EXPECT_FALSE(xml.contains(QLatin1String("LastError")));
    }
}

// One member of an interface as its introspection describes it.
struct IntrospectedMember {
    QString kind; // method, signal or property
    QString dispId;
    QString access;
    QString emitsChanged;
    // Types of arg elements that carry no name attribute.
    QStringList unnamedArgs;
};

// Collects the members of one named interface from introspection XML, keyed "kind name", such as
// "method AngleA" or "property AngleA", so a getter method and a property of the same name stay
// apart.
QMap<QString, IntrospectedMember> MembersOf(const QString& xml, const QString& interface)
{
    QMap<QString, IntrospectedMember> members;
    QXmlStreamReader reader(xml);
    // True only between the start of the wanted interface and the start of any other; elements
    // outside it are skipped.
    bool inside = false;
    // The last method, signal or property seen; args and annotations that follow are attached to
    // it.
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        const auto name = reader.name();
        const auto attributes = reader.attributes();
        if (name == QLatin1String("interface")) {
            // Each interface element resets the flag, so members of a later, different interface
            // are not mixed in.
            inside = attributes.value(QLatin1String("name")) == interface;
        } else if (!inside) {
            continue;
        } else if (name == QLatin1String("method") || name == QLatin1String("signal")
                   || name == QLatin1String("property")) {
            current = name.toString() + QLatin1Char(' ') + attributes.value(QLatin1String("name")).toString();
            members[current].kind = name.toString();
            // Only properties carry an access attribute; for methods and signals this stays empty.
            members[current].access = attributes.value(QLatin1String("access")).toString();
        } else if (name == QLatin1String("arg") && attributes.value(QLatin1String("name")).isEmpty()) {
            // Named arguments are ignored; only unnamed ones are collected, for the check that
            // none exist.
            members[current].unnamedArgs << attributes.value(QLatin1String("type")).toString();
        } else if (name == QLatin1String("annotation")) {
            const QString key = attributes.value(QLatin1String("name")).toString();
            const QString value = attributes.value(QLatin1String("value")).toString();
            if (key == QLatin1String("com.kelvaro.Gyrolan.DispId"))
                members[current].dispId = value;
            else if (key == QLatin1String("org.freedesktop.DBus.Property.EmitsChangedSignal"))
                members[current].emitsChanged = value;
        }
    }
    return members;
}

struct DispIdCase {
    const char* interface;
    const char* member; // "kind name"
    const char* dispId;
};

TEST_F(ApplicationObjectTest, IntrospectionNamesEveryArgumentAndCarriesTheDispIds)
{
    // Each row names one member by kind and name and the DispId annotation value it must carry.
    const DispIdCase cases[] = {
        {GyrolanBus::ApplicationInterface, "method AngleA", "13"},
        {GyrolanBus::ApplicationInterface, "method SetAngleA", "13"},
        {GyrolanBus::ApplicationInterface, "property AngleA", "13"},
        {GyrolanBus::ApplicationInterface, "method MoveTo", "17"},
        {GyrolanBus::ApplicationInterface, "property Transparency", "201"},
        {GyrolanBus::ApplicationInterface, "method MeasurementB", "208"},
        {GyrolanBus::ApplicationInterface, "signal OnUpdate", "1"},
        {GyrolanBus::ApplicationInterface, "signal OnQuit", "201"},
        {GyrolanBus::UnitsInterface, "method SetNegativeAngles", "204"},
        {GyrolanBus::UnitsInterface, "method Select", "8"},
        {GyrolanBus::UnitsInterface, "property UnitsLockedCount", "2"},
        {GyrolanBus::SkinsInterface, "method Select", "6"},
        {GyrolanBus::SkinsInterface, "property SkinFolder", "3"},
    };
    QMap<QString, QMap<QString, IntrospectedMember>> interfaces;
    for (const char* path : {GyrolanBus::ApplicationPath, GyrolanBus::UnitsPath, GyrolanBus::SkinsPath}) {
        const QString xml = ReplyValue(Call(path, "org.freedesktop.DBus.Introspectable", QStringLiteral("Introspect")))
                                .toString();
        const QString interface = path == GyrolanBus::ApplicationPath ? QLatin1String(GyrolanBus::ApplicationInterface)
            : path == GyrolanBus::UnitsPath                           ? QLatin1String(GyrolanBus::UnitsInterface)
                                                                      : QLatin1String(GyrolanBus::SkinsInterface);
        interfaces[interface] = MembersOf(xml, interface);
        // An empty map would mean the interface name was not found in the XML, which would make
        // the loop below pass vacuously.
        ASSERT_FALSE(interfaces[interface].isEmpty()) << path;
        for (auto it = interfaces[interface].cbegin(); it != interfaces[interface].cend(); ++it) {
            EXPECT_FALSE(it->dispId.isEmpty()) << it.key().toStdString();
            // Every member in all three interfaces must carry a DispId, and every argument must be
            // named.
            EXPECT_TRUE(it->unnamedArgs.isEmpty()) << it.key().toStdString();
        }
    }
    for (const DispIdCase& c : cases)
        EXPECT_EQ(interfaces[QLatin1String(c.interface)][QLatin1String(c.member)].dispId, QLatin1String(c.dispId))
            << c.member;

    const auto& application = interfaces[QLatin1String(GyrolanBus::ApplicationInterface)];
    QStringList writable;
    for (auto it = application.cbegin(); it != application.cend(); ++it) {
        // mid(9) drops the "property " prefix; methods and signals have no access value and so
        // never match.
        if (it->access == QLatin1String("readwrite")) writable << it.key().mid(9);
    }
    // QMap iterates in key order, so the list comes out sorted by property name.
    EXPECT_EQ(writable,
              (QStringList{"AngleA", "AngleB", "LinkAngles", "MeasurementA", "MeasurementB", "StayOnTop",
                           "StickyAngles", "Transparency"}));
    // Version never changes, so it is marked const; AngleB has no such annotation, leaving the
    // default behaviour for its changes.
    EXPECT_EQ(application[QStringLiteral("property Version")].emitsChanged, QStringLiteral("const"));
    EXPECT_EQ(application[QStringLiteral("property AngleB")].emitsChanged, QString());
}

// The put rules checked directly on floats: -450.5 gains a single turn to -90.5 and 270.5 loses
// one to -89.5, and 54.5 rounds half-to-even to 54. A NaN opacity yields 100 here, while the bus
// setter refuses NaN before reaching this rule.
TEST(AutomationPutRules, AngleAndOpacity)
{
    EXPECT_EQ(AutomationAnglePut(-90.0f), 270.0f);
    EXPECT_EQ(AutomationAnglePut(-450.5f), -90.5f);
    EXPECT_EQ(AutomationAnglePut(270.5f), -89.5f);
    EXPECT_EQ(AutomationOpacityPut(54.5f), 54);
    EXPECT_EQ(AutomationOpacityPut(std::numeric_limits<float>::quiet_NaN()), 100);
}

} // namespace
