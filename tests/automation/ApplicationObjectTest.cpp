/*
 * Drives the published application object over a private session bus the way another program
 * would, and checks the results against the fake window's state, options and call log. Each test
 * goes through the fixture's App and Call helpers, so every request makes a real round trip
 * through the daemon. Tests cover value puts and refusals, commands, signals, introspection and
 * the name claim. One suite at the end checks the pure put rules without any bus.
 */
#include "AutomationFixture.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cmath>
#include <limits>

namespace {

// Infinities, NaN and values beyond float range are the inputs the bus setters must refuse or
// clamp.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One angle put: the double sent over the bus, the float the state must then hold, and the double
// the getter must return.
struct AnglePutCase {
    double put;
    float stored;
    double read;
};

// Adds nothing to the fixture, so every test here gets a fresh server, client and host from
// AutomationBusTest::SetUp.
class ApplicationObjectTest : public AutomationBusTest {};

// Puts above 270 lose one turn and puts at or below -90 gain one, only once. For example, -500
// becomes -140, which is still outside the range. Reads then fold the stored value into 0 to 360,
// so -140 reads back as 220.
TEST_F(ApplicationObjectTest, AnglePutsTurnOnceIntoRangeAndReadsNormalise)
{
    const AnglePutCase cases[] = {
        {-90.0, 270.0f, 270.0}, {300.0, -60.0f, 300.0},    {270.0, 270.0f, 270.0},
        {-89.5, -89.5f, 270.5}, {-500.0, -140.0f, 220.0}, {45.25, 45.25f, 45.25},
    };
    // Both arms share the same rules, so each case runs through AngleA and AngleB.
    for (const char* arm : {"A", "B"}) {
        for (const AnglePutCase& c : cases) {
            // Cleared before each put so the check below proves that this put, and not an earlier
            // one, marked the scene for redraw.
            m_host->state.SceneDirty = false;
            const QString member = QStringLiteral("Angle") + QLatin1String(arm);
            const QDBusMessage reply = App(QStringLiteral("Set") + member, {c.put});
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            // The first character of arm picks the state field that matches the member just
            // called.
            const float stored = *arm == 'A' ? m_host->state.AngleA : m_host->state.AngleB;
            EXPECT_FLOAT_EQ(stored, c.stored) << arm << " put " << c.put;
            EXPECT_TRUE(m_host->state.SceneDirty);
            // A tolerance is needed because the stored value is a float and 270.5 or 220 go
            // through float arithmetic before the read.
            EXPECT_NEAR(ReplyValue(App(member)).toDouble(), c.read, 1e-4) << arm << " put " << c.put;
        }
    }
}

// The starting values are distinct and known, so any partial write by a refused call shows up in
// the checks at the end.
TEST_F(ApplicationObjectTest, HostileNumbersAreRefusedAndChangeNothing)
{
    const char* members[] = {"SetAngleA", "SetAngleB", "SetMeasurementA", "SetMeasurementB"};
    // -1e39 and 1e300 are finite doubles but lie outside float range, so they count as hostile
    // just like NaN and the infinities.
    const double values[] = {kNaN, kInf, -kInf, 1e300, -1e39};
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
            // mid(3) strips "Set", so the error text must name the property, for example "AngleA".
            EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(member).mid(3)))
                << reply.errorMessage().toStdString();
            // A refused put must not mark the scene for redraw.
            EXPECT_FALSE(m_host->state.SceneDirty);
        }
    }
    EXPECT_EQ(m_host->state.AngleA, 12.0f);
    EXPECT_EQ(m_host->state.AngleB, 34.0f);
    EXPECT_EQ(m_host->state.LengthA, 150.0f);
    EXPECT_EQ(m_host->state.LengthB, 160.0f);
}

// Lengths are kept as float, so 0.1 is read back as the float nearest 0.1 widened to double, not
// as the double 0.1.
TEST_F(ApplicationObjectTest, ArmLengthsAreStoredThroughSinglePrecision)
{
    ASSERT_EQ(App(QStringLiteral("SetMeasurementA"), {123.5}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(App(QStringLiteral("SetMeasurementB"), {0.1}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->state.LengthA, 123.5f);
    EXPECT_EQ(m_host->state.LengthB, 0.1f);
    EXPECT_TRUE(m_host->state.SceneDirty);
    EXPECT_EQ(ReplyValue(App(QStringLiteral("MeasurementA"))).toDouble(), 123.5);
    EXPECT_EQ(ReplyValue(App(QStringLiteral("MeasurementB"))).toDouble(), static_cast<double>(0.1f));
}

// The put sent over the bus and the opacity expected back; the stored option holds 100 minus the
// opacity.
struct TransparencyCase {
    double put;
    int opacity;
};

TEST_F(ApplicationObjectTest, TransparencyPutRoundsHalfEvenAndClamps)
{
    // The put is clamped into 10 to 100 and rounded half to even. For example, 5 becomes 10
    // (stored Transparency 90), 54.5 becomes 54, 55.5 becomes 56, and -inf becomes 10.
    const TransparencyCase cases[] = {
        {5.0, 10}, {150.0, 100}, {54.5, 54}, {55.5, 56}, {-3.0, 10}, {kInf, 100}, {-kInf, 10}, {70.4, 70},
    };
    for (const TransparencyCase& c : cases) {
        ASSERT_EQ(App(QStringLiteral("SetTransparency"), {c.put}).type(), QDBusMessage::ReplyMessage) << c.put;
        EXPECT_EQ(m_host->options.Transparency, 100 - c.opacity) << c.put;
        EXPECT_EQ(ReplyValue(App(QStringLiteral("Transparency"))).toDouble(), c.opacity) << c.put;
    }
    // Unlike the infinities, which clamp, NaN has no place in the range and gets an error reply.
    const QDBusMessage nan = App(QStringLiteral("SetTransparency"), {kNaN});
    EXPECT_EQ(nan.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(nan.errorName(), QLatin1String(GyrolanBus::ErrorUnexpected));
}

// MoveTo only sets the base position; X and Y report the window options, which change only when
// the next scene update copies the base across.
TEST_F(ApplicationObjectTest, MoveToLagsInXUntilTheNextRedrawAndItsOnUpdate)
{
    TSignalCounter updates;
    Listen("OnUpdate", updates);
    m_host->options.X = 200;
    m_host->options.Y = 150;
    ASSERT_EQ(App(QStringLiteral("MoveTo"), {10, 20}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->state.BaseX, 10);
    EXPECT_EQ(m_host->state.BaseY, 20);
    EXPECT_TRUE(m_host->state.SceneDirty);
    // Still the old options value, because no redraw has happened yet.
    EXPECT_EQ(ReplyValue(App(QStringLiteral("X"))).toInt(), 200);

    // What the window's scene update does at its end.
    m_host->options.X = m_host->state.BaseX;
    m_host->options.Y = m_host->state.BaseY;
    m_app->FireOnUpdate();
    // The signal comes in asynchronously through the client connection, so the event loop has to
    // run until it is counted.
    ASSERT_TRUE(WaitFor([&] { return updates.count == 1; }));
    EXPECT_EQ(ReplyValue(App(QStringLiteral("X"))).toInt(), 10);
    EXPECT_EQ(ReplyValue(App(QStringLiteral("Y"))).toInt(), 20);
}

// Coordinates beyond MaxCoordinate in either direction are refused, including the int extremes;
// exactly ±MaxCoordinate is accepted.
TEST_F(ApplicationObjectTest, MoveToFarOffIsRefused)
{
    const int limit = TKelvaroGyrolan::MaxCoordinate;
    const QList<QVariantList> refused = {{limit + 1, 0}, {0, -limit - 1}, {2147483647, 0}, {0, -2147483647 - 1}};
    for (const QVariantList& args : refused) {
        const QDBusMessage reply = App(QStringLiteral("MoveTo"), args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_TRUE(reply.errorMessage().startsWith(QLatin1String("MoveTo:"))) << reply.errorMessage().toStdString();
    }
    // The refused calls must leave BaseX at its value from before them.
    EXPECT_EQ(m_host->state.BaseX, 200);
    ASSERT_EQ(App(QStringLiteral("MoveTo"), {-limit, limit}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->state.BaseX, -limit);
}

TEST_F(ApplicationObjectTest, ReadingsOfTheMeasurement)
{
    m_host->state.MeasurementText = QStringLiteral("-1/4π");
    m_host->state.MeasuredValue = 0.785f;
    EXPECT_EQ(ReplyValue(App(QStringLiteral("DisplayText"))).toString(), QStringLiteral("-1/4π"));
    EXPECT_EQ(ReplyValue(App(QStringLiteral("DisplayMeasurement"))).toDouble(), static_cast<double>(0.785f));
    // Version is the fixed number 4.0 here and in the later tests that use it as a liveness probe.
    EXPECT_EQ(ReplyValue(App(QStringLiteral("Version"))).toDouble(), 4.0);
}

// Two calls to Units must return the same object path, so callers always reach one Units object
// rather than a new one per call.
TEST_F(ApplicationObjectTest, UnitsAndSkinsAreTheSameObjectsEveryTime)
{
    const QVariant units = ReplyValue(App(QStringLiteral("Units")));
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(units).path(), QLatin1String(GyrolanBus::UnitsPath));
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(ReplyValue(App(QStringLiteral("Units")))).path(),
              QLatin1String(GyrolanBus::UnitsPath));
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(ReplyValue(App(QStringLiteral("Skins")))).path(),
              QLatin1String(GyrolanBus::SkinsPath));
}

// Properties are read through org.freedesktop.DBus.Properties on the application path. The names
// are the interface member names, so StickyAngles reports options.StickyAngle.
TEST_F(ApplicationObjectTest, PropertiesAreReadableWithTheStandardInterface)
{
    m_host->state.LengthA = 99.0f;
    m_host->options.StickyAngle = false;
    // The server runs in this same thread, so the call must keep the event
    // loop going (QDBusInterface::property would block it).
    auto get = [&](const char* name) {
        const QVariant value = ReplyValue(Call(GyrolanBus::ApplicationPath, "org.freedesktop.DBus.Properties",
                                               QStringLiteral("Get"),
                                               {QLatin1String(GyrolanBus::ApplicationInterface), QLatin1String(name)}));
        return qvariant_cast<QDBusVariant>(value).variant();
    };
    EXPECT_EQ(get("Version").toDouble(), 4.0);
    EXPECT_EQ(get("MeasurementA").toDouble(), 99.0);
    EXPECT_EQ(get("StickyAngles").toBool(), false);
    // A property Set through the standard interface must be refused; the test expects writes to
    // use the Set members instead.
    const QDBusMessage write =
        Call(GyrolanBus::ApplicationPath, "org.freedesktop.DBus.Properties", QStringLiteral("Set"),
             {QLatin1String(GyrolanBus::ApplicationInterface), QStringLiteral("AngleA"),
              QVariant::fromValue(QDBusVariant(10.0))});
    EXPECT_EQ(write.type(), QDBusMessage::ErrorMessage);
}

// Pairs a bus option member with the options field it must change and the host command name
// expected in the log.
struct OptionCase {
    const char* member;
    // A pointer to member, so one loop can read any of the three bool options.
    bool TDexelOptions::*field;
    const char* hostCall;
};

// Each option put must go through the host command once, for both true and false, rather than
// write the option directly.
TEST_F(ApplicationObjectTest, OptionPutsRunTheMenuCommands)
{
    const OptionCase cases[] = {
        {"StickyAngles", &TDexelOptions::StickyAngle, "SetStickyAngle"},
        {"LinkAngles", &TDexelOptions::LinkAngles, "SetLinkAngles"},
        {"StayOnTop", &TDexelOptions::StayOnTop, "SetStayOnTop"},
    };
    for (const OptionCase& c : cases) {
        for (bool value : {true, false}) {
            m_host->log.clear();
            ASSERT_EQ(App(QStringLiteral("Set") + QLatin1String(c.member), {value}).type(), QDBusMessage::ReplyMessage);
            // The log must hold exactly one entry, the host call with the value as QString::arg
            // formats it.
            EXPECT_EQ(m_host->log, QStringList{QStringLiteral("%1(%2)").arg(QLatin1String(c.hostCall)).arg(value)});
            EXPECT_EQ(ReplyValue(App(QLatin1String(c.member))).toBool(), value) << c.member;
            EXPECT_EQ(m_host->options.*c.field, value);
        }
    }
}

struct CommandCase {
    const char* member;
    const char* hostCall;
};

// Each parameterless command must produce exactly one matching host call; VisitWebsite opens the
// web link with an empty action.
TEST_F(ApplicationObjectTest, CommandsReachTheWindow)
{
    const CommandCase cases[] = {
        {"ShowHelp", "ShowHelp"},
        {"VisitWebsite", "OpenWebLink()"},
        {"UnHide", "RestoreFromTray"},
        {"ShowCalibrationScreen", "ShowCustomUnitsDialog"},
        {"SwapAngles", "SwapAngles"},
    };
    for (const CommandCase& c : cases) {
        m_host->log.clear();
        ASSERT_EQ(App(QLatin1String(c.member)).type(), QDBusMessage::ReplyMessage) << c.member;
        EXPECT_EQ(m_host->log, QStringList{QLatin1String(c.hostCall)});
    }
}

// Repaint must set the dirty flag without calling anything on the window.
TEST_F(ApplicationObjectTest, RepaintOnlyMarksTheSceneDirty)
{
    m_host->state.SceneDirty = false;
    ASSERT_EQ(App(QStringLiteral("Repaint")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(m_host->state.SceneDirty);
    EXPECT_TRUE(m_host->log.isEmpty());
}

// The reply to Quit and Hide arrives before the window call. The log stays empty at reply time and
// is filled later from the event loop, hence the WaitFor.
TEST_F(ApplicationObjectTest, QuitAndHideReplyFirstThenReachTheWindow)
{
    const CommandCase cases[] = {{"Quit", "CloseWindow"}, {"Hide", "HideOrClose"}};
    for (const CommandCase& c : cases) {
        m_host->log.clear();
        ASSERT_EQ(App(QLatin1String(c.member)).type(), QDBusMessage::ReplyMessage);
        EXPECT_TRUE(WaitFor([&] { return !m_host->log.isEmpty(); }));
        EXPECT_EQ(m_host->log, QStringList{QLatin1String(c.hostCall)});
    }
}

// Firing OnQuit must not also emit OnUpdate.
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

// Emitting with no match rules on the bus must neither fail nor break later calls.
TEST_F(ApplicationObjectTest, FiringWithNoClientListeningIsHarmless)
{
    m_app->FireOnUpdate();
    m_app->FireOnQuit();
    EXPECT_EQ(ReplyValue(App(QStringLiteral("Version"))).toDouble(), 4.0);
}

// The fake ShowHelp throws when failure is set; the exception text must come back unchanged as the
// error message, including non-Latin text.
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

// Called directly, not over the bus, the error lands in LastError. The next successful call clears
// it.
TEST_F(ApplicationObjectTest, CallsWithoutTheBusKeepTheirErrorForTheCaller)
{
    m_app->SetAngleA(kNaN);
    EXPECT_FALSE(m_app->LastError().isEmpty());
    m_app->SetAngleA(10.0);
    EXPECT_TRUE(m_app->LastError().isEmpty());
    EXPECT_EQ(m_host->state.AngleA, 10.0f);
}

// The fixture's server connection already owns the service name, so a second object publishing on
// another connection must fail and name the service in its error.
TEST_F(ApplicationObjectTest, ASecondServerCannotTakeTheName)
{
    const QString name = m_serverName + QStringLiteral("-second");
    QDBusConnection second = QDBusConnection::connectToBus(BusAddress(), name);
    ASSERT_TRUE(second.isConnected());
    {
        TKelvaroGyrolan other(*m_host);
        QString error;
        EXPECT_FALSE(other.Publish(second, &error));
        EXPECT_TRUE(error.contains(QLatin1String(GyrolanBus::ServiceName))) << error.toStdString();
        // Removes whatever Publish registered on the second connection before other is destroyed
        // at the end of the block.
        second.unregisterObject(QString::fromLatin1(GyrolanBus::ApplicationPath), QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(name);
}

struct InterfaceCase {
    const char* path;
    const char* interface;
    QStringList methods;
    QStringList signalNames;
};

// Introspection of each of the three paths must list its interface with every method and signal
// named here.
TEST_F(ApplicationObjectTest, EachObjectOffersTheMembersOfItsInterface)
{
    const InterfaceCase cases[] = {
        {GyrolanBus::ApplicationPath,
         GyrolanBus::ApplicationInterface,
         {"MeasurementA", "SetMeasurementA", "DisplayText", "DisplayMeasurement", "Units", "Skins", "Repaint",
          "Version", "StickyAngles", "SetStickyAngles", "LinkAngles", "SetLinkAngles", "AngleA", "SetAngleA",
          "ShowHelp", "VisitWebsite", "MoveTo", "X", "Y", "StayOnTop", "SetStayOnTop", "Quit", "Transparency",
          "SetTransparency", "Hide", "UnHide", "ShowCalibrationScreen", "SwapAngles", "AngleB", "SetAngleB",
          "MeasurementB", "SetMeasurementB"},
         {"OnUpdate", "OnQuit"}},
        {GyrolanBus::UnitsPath,
         GyrolanBus::UnitsInterface,
         {"UnitsCount", "UnitsLockedCount", "SelectedUnit", "Names", "SetNames", "PixelNums", "SetPixelNums",
          "UnitNums", "SetUnitNums", "DecimalNums", "SetDecimalNums", "Select", "NumeratorIsPI", "SetNumeratorIsPI",
          "Denominator", "SetDenominator", "Padding", "SetPadding", "NegativeAngles", "SetNegativeAngles"},
         {}},
        {GyrolanBus::SkinsPath,
         GyrolanBus::SkinsInterface,
         {"SkinsCount", "SelectedSkin", "SkinFolder", "Names", "Paths", "Select"},
         {}},
    };
    for (const InterfaceCase& c : cases) {
        const QString xml = ReplyValue(Call(c.path, "org.freedesktop.DBus.Introspectable", QStringLiteral("Introspect")))
                                .toString();
        // The match is on the exact XML opening tag, so a member with a longer name cannot satisfy
        // a shorter one.
        EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"%1\">").arg(QLatin1String(c.interface))));
        for (const QString& method : c.methods)
            EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"%1\">").arg(method))) << method.toStdString();
        for (const QString& signal : c.signalNames)
            EXPECT_TRUE(xml.contains(QStringLiteral("<signal name=\"%1\">").arg(signal))) << signal.toStdString();
        // Nothing of the plumbing leaks out.
        EXPECT_FALSE(xml.contains(QLatin1String("deleteLater")));
        // Internal QObject slots and the LastError accessor must not be exported on the bus.
        EXPECT_FALSE(xml.contains(QLatin1String("LastError")));
    }
}

// The pure put rules: a single turn is applied, so -450.5 only reaches -90.5. NaN opacity yields
// 100 here, whereas the bus setter refuses NaN outright.
TEST(AutomationPutRules, AngleAndOpacity)
{
    EXPECT_EQ(AutomationAnglePut(-90.0f), 270.0f);
    EXPECT_EQ(AutomationAnglePut(-450.5f), -90.5f);
    EXPECT_EQ(AutomationAnglePut(270.5f), -89.5f);
    EXPECT_EQ(AutomationOpacityPut(54.5f), 54);
    EXPECT_EQ(AutomationOpacityPut(std::numeric_limits<float>::quiet_NaN()), 100);
}

} // namespace
