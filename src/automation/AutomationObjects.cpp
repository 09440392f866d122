/*
 * Serves the protractor's commands as three automation objects, one each for units, skins and the
 * application, whose slots the bus side calls through the meta-object. Members that can fail run
 * inside Guarded: it clears the object's last error, turns a thrown EAutomationFailure or any
 * other exception into that error, and returns the empty value, which the caller reads after the
 * call. Numbers from clients go through ToSingle before they reach TProtractorCommands, and
 * catalogue numbers come back through FromCatalogue, so both directions pass through single
 * precision. Work that may wait on the user or end the program is queued with RunAfterReply, so
 * the reply leaves first. TKelvaroGyrolan builds the other two objects and four bus objects;
 * Publish registers three of them and asks for the service name, and Withdraw gives the name up
 * again.
 */
#include "automation/AutomationObjects.h"

#include "automation/BusObject.h"
#include "automation/PrecisionObject.h"
#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorGeometry.h"
#include "protractor/ProtractorState.h"
#include "settings/DexelOptions.h"
#include "skins/SkinList.h"
#include "units/Measurements.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace {

// A member's failure; its text is what the client reads in the error reply.
class EAutomationFailure : public std::runtime_error {
public:
    // toStdString gives UTF-8 and Guarded decodes what() with fromStdString, so non-Latin text in
    // a message comes through whole.
    explicit EAutomationFailure(const QString& message)
        : std::runtime_error(message.toStdString())
    { }
};

// Being noreturn lets value-returning lambdas call it as their last step without a return after
// it.
[[noreturn]] void Fail(const QString& message)
{
    throw EAutomationFailure(message);
}

// Runs a member's work; any failure becomes the object's last error (which
// the bus turns into the error reply of the call) and the member returns
// the empty value. Whatever the work changed before failing stays.
template <typename Work> auto Guarded(QString& lastError, Work work) -> decltype(work())
{
    using Result = decltype(work());
    QString message;
    try {
        // Cleared before the work runs, so a member that succeeds leaves the error empty even
        // after an earlier failure.
        lastError.clear();
        if constexpr (std::is_void_v<Result>) {
            work();
            return;
        } else {
            return work();
        }
    } catch (const std::exception& e) {
        // The text of what() becomes the error as is; for an EAutomationFailure that is the
        // message given to Fail.
        message = QString::fromStdString(e.what());
    } catch (...) {
        // Anything not derived from std::exception still fails the call, with a fixed text.
        message = QStringLiteral("Unexpected failure");
    }
    lastError = message;
    // The empty value is a default-constructed result: an empty QString, 0 or 0.0.
    if constexpr (!std::is_void_v<Result>) return Result{};
}

// A client's float: finite and inside single precision, or the call fails.
float ToSingle(const char* member, double value)
{
    // Rejects NaN, infinities and anything beyond FLT_MAX; for example 1e39 fails while 3.0e38
    // passes. A tiny value such as 1e-50 passes and becomes 0.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(QStringLiteral("%1: %2 is not a usable number").arg(QLatin1String(member)).arg(value));
    return static_cast<float>(value);
}

// The catalogue's value as a client reads it: through single precision,
// with values beyond its range read as infinite rather than undefined.
double FromCatalogue(long double value)
{
    // NaN is passed on as NaN instead of going through the comparisons below, which are all false
    // for it.
    if (std::isnan(value)) return std::numeric_limits<double>::quiet_NaN();
    const long double top = std::numeric_limits<float>::max();
    // Converting a long double beyond float's range to float is undefined, so such values are
    // mapped to the infinities first; 1e39 reads as +inf.
    if (value > top) return std::numeric_limits<double>::infinity();
    if (value < -top) return -std::numeric_limits<double>::infinity();
    // Rounding through float matches what a client wrote through ToSingle: 0.1 reads back as
    // 0.100000001490116.
    return static_cast<double>(static_cast<float>(value));
}

// Runs work from the event loop, after the reply of the current call has
// gone out: for work that may wait on the user or end the program. Nobody is
// left to hear of a failure then, and it must not unwind through the event
// loop, so it ends here.
template <typename Work> void RunAfterReply(QObject* context, Work work)
{
    // The work is captured by value because the call that queued it has returned by the time it
    // runs; with context as receiver, the call is dropped if context is destroyed first.
    QTimer::singleShot(0, context, [work] {
        try {
            // Every exception is swallowed here, since no reply is left to carry it and it must
            // not leave the event loop.
            work();
        } catch (...) { }
    });
}

QString OutOfBounds(int index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

} // namespace

float AutomationAnglePut(float degrees)
{
    // The negated test also catches NaN, though ToSingle has refused it before any member gets
    // here. Example: -90 becomes 270 and -100 becomes 260.
    if (!(degrees > -90.0f)) degrees += 360.0f;
    // One turn only: 300 becomes -60, but 700 becomes 340 and -500 becomes -140, both still
    // outside the range.
    if (degrees > 270.0f) degrees -= 360.0f;
    return degrees;
}

int AutomationOpacityPut(float percent)
{
    // NaN maps to fully opaque; SetTransparency refuses NaN before calling this.
    if (std::isnan(percent)) return 100;
    // The clamp keeps the later int conversion in range for huge inputs. Examples: 42.5 rounds to
    // 42, 55.5 to 56.
    const double rounded = RoundHalfEven(std::clamp(static_cast<double>(percent), -1000.0, 1000.0));
    // After rounding, 150 becomes 100 and 3 becomes 10.
    return std::max(10, std::min(100, static_cast<int>(rounded)));
}

// ---------------------------------------------------------------- units

TKelvaroGyrolanUnits::TKelvaroGyrolanUnits(TProtractorCommands& commands, QObject* parent)
    : TAutomationObject(parent)
    , m_commands(commands)
{ }

// Readers like this one are not guarded, so they leave the last error of an earlier member as it
// was.
int TKelvaroGyrolanUnits::UnitsCount()
{
    return m_commands.Units().UnitsCount();
}

int TKelvaroGyrolanUnits::UnitsLockedCount()
{
    return m_commands.Units().UnitsLockedCount();
}

int TKelvaroGyrolanUnits::SelectedUnit()
{
    return m_commands.Units().SelectedUnit();
}

template <typename Write> void TKelvaroGyrolanUnits::Put(const char* member, int index, Write write)
{
    Guarded(m_lastError, [&] {
        TMeasurements& units = m_commands.Units();
        // The index is checked against the catalogue's fixed capacity before the write runs, so
        // every write member reports a bad index the same way, ahead of any check on the value.
        if (index < 0 || index >= TMeasurements::MaxUnitsCount)
            Fail(QStringLiteral("%1: unit index %2 lies outside 0 .. %3")
                     .arg(QLatin1String(member))
                     .arg(index)
                     .arg(TMeasurements::MaxUnitsCount - 1));
        // A write that returns false changes nothing that the client hears of beyond this failure.
        if (!write(units))
            Fail(QStringLiteral("%1: the unit catalogue refused index %2").arg(QLatin1String(member)).arg(index));
        // A store that cannot be written keeps the change until the program
        // ends; the client hears of it (the user gets the box as well).
        if (!units.SaveCatalogue())
            Fail(QStringLiteral("%1: the change is made but the unit store could not be saved")
                     .arg(QLatin1String(member)));
    });
}

QString TKelvaroGyrolanUnits::Names(int Index)
{
    return m_commands.Units().Name(Index);
}

void TKelvaroGyrolanUnits::SetNames(int Index, const QString& value)
{
    // The name goes into an INI line, a menu caption and the title: control
    // characters would break the line, or show as nothing or as garbage.
    Put("Names", Index, [&](TMeasurements& u) {
        // Each character is checked; a tab, for example, fails with U+0009 in the message.
        for (const QChar c : value) {
            if (c.category() == QChar::Other_Control)
                Fail(QStringLiteral("Names: a unit name may not hold control characters (U+%1)")
                         .arg(c.unicode(), 4, 16, QLatin1Char('0')));
        }
        // size() counts UTF-16 code units, so a character outside the basic plane counts twice
        // toward the limit.
        if (value.size() > TKelvaroGyrolanUnits::MaxNameLength)
            Fail(QStringLiteral("Names: a unit name may have at most %1 characters")
                     .arg(TKelvaroGyrolanUnits::MaxNameLength));
        // Both checks run inside the write, after Put's index check and before anything in the
        // catalogue changes.
        return u.SetName(Index, value);
    });
}

double TKelvaroGyrolanUnits::PixelNums(int Index)
{
    return FromCatalogue(m_commands.Units().PixelNum(Index));
}

void TKelvaroGyrolanUnits::SetPixelNums(int Index, double value)
{
    // ToSingle runs inside the write, so a bad index is reported before a bad number, and a
    // refused number writes and saves nothing.
    Put("PixelNums", Index, [&](TMeasurements& u) { return u.SetPixelNum(Index, ToSingle("PixelNums", value)); });
}

double TKelvaroGyrolanUnits::UnitNums(int Index)
{
    return FromCatalogue(m_commands.Units().UnitNum(Index));
}

void TKelvaroGyrolanUnits::SetUnitNums(int Index, double value)
{
    Put("UnitNums", Index, [&](TMeasurements& u) { return u.SetUnitNum(Index, ToSingle("UnitNums", value)); });
}

int TKelvaroGyrolanUnits::DecimalNums(int Index)
{
    return m_commands.Units().DecimalNum(Index);
}

void TKelvaroGyrolanUnits::SetDecimalNums(int Index, int value)
{
    Put("DecimalNums", Index, [&](TMeasurements& u) {
        // Only negatives are refused here; any upper limit is left to SetDecimalNum's result.
        if (value < 0) Fail(QStringLiteral("DecimalNums: %1 decimal places is not possible").arg(value));
        return u.SetDecimalNum(Index, value);
    });
}

// Not routed through Put: no index check, no save and no last-error update here.
void TKelvaroGyrolanUnits::Select(int Index)
{
    // Only the selection changes: the protractor shows it at its next redraw.
    m_commands.SelectUnit(Index, TUnitSelection::SelectionOnly);
}

bool TKelvaroGyrolanUnits::NumeratorIsPI(int Index)
{
    return m_commands.Units().NumeratorIsPI(Index);
}

void TKelvaroGyrolanUnits::SetNumeratorIsPI(int Index, bool value)
{
    Put("NumeratorIsPI", Index, [&](TMeasurements& u) { return u.SetNumeratorIsPI(Index, value); });
}

int TKelvaroGyrolanUnits::Denominator(int Index)
{
    return m_commands.Units().Denominator(Index);
}

void TKelvaroGyrolanUnits::SetDenominator(int Index, int value)
{
    Put("Denominator", Index, [&](TMeasurements& u) {
        // Zero is accepted, as the message says, to turn fractions off.
        if (value < 0) Fail(QStringLiteral("Denominator: %1 is negative (0 turns fractions off)").arg(value));
        return u.SetDenominator(Index, value);
    });
}

int TKelvaroGyrolanUnits::Padding(int Index)
{
    return m_commands.Units().Padding(Index);
}

void TKelvaroGyrolanUnits::SetPadding(int Index, int value)
{
    Put("Padding", Index, [&](TMeasurements& u) {
        if (value < 0) Fail(QStringLiteral("Padding: %1 digits is not possible").arg(value));
        return u.SetPadding(Index, value);
    });
}

bool TKelvaroGyrolanUnits::NegativeAngles(int Index)
{
    return m_commands.Units().NegativeAngles(Index);
}

void TKelvaroGyrolanUnits::SetNegativeAngles(int Index, bool value)
{
    Put("NegativeAngles", Index, [&](TMeasurements& u) { return u.SetNegativeAngles(Index, value); });
}

// ---------------------------------------------------------------- skins

namespace {

// A missing catalogue counts as empty, so Names and Paths then fail for every index.
int SkinCount(const TSkinList* skins)
{
    return skins ? int(skins->SkinPaths.size()) : 0;
}

} // namespace

TKelvaroGyrolanSkins::TKelvaroGyrolanSkins(TProtractorCommands& commands, QObject* parent)
    : TAutomationObject(parent)
    , m_commands(commands)
{ }

int TKelvaroGyrolanSkins::SkinsCount()
{
    return SkinCount(m_commands.Skins());
}

int TKelvaroGyrolanSkins::SelectedSkin()
{
    // With no catalogue the selection reads as 0, the same value as the first skin.
    return m_commands.Skins() ? m_commands.Skins()->SelectedIndex : 0;
}

QString TKelvaroGyrolanSkins::SkinFolder()
{
    // Guarded here only clears the last error, since reading the folder cannot throw.
    return Guarded(m_lastError, [&] { return m_commands.Skins() ? m_commands.Skins()->SkinFolder : QString(); });
}

QString TKelvaroGyrolanSkins::Names(int Index)
{
    return Guarded(m_lastError, [&] {
        // The count check also covers a missing catalogue, so Skins() is dereferenced only when it
        // holds the index.
        if (Index < 0 || Index >= SkinCount(m_commands.Skins())) Fail(OutOfBounds(Index));
        return m_commands.Skins()->SkinNames.value(Index);
    });
}

QString TKelvaroGyrolanSkins::Paths(int Index)
{
    return Guarded(m_lastError, [&] {
        if (Index < 0 || Index >= SkinCount(m_commands.Skins())) Fail(OutOfBounds(Index));
        return m_commands.Skins()->SkinPaths.value(Index);
    });
}

void TKelvaroGyrolanSkins::Select(int Index)
{
    Guarded(m_lastError, [&] {
        // Only negatives are refused here; an index past the end goes on to SelectSkin, which
        // keeps the current skin.
        if (Index < 0) Fail(OutOfBounds(Index));
        // A non-empty result is the load error, and it becomes the call's error text unchanged.
        const QString problem = m_commands.SelectSkin(Index);
        if (!problem.isEmpty()) Fail(problem);
    });
}

// ---------------------------------------------------------------- application

TKelvaroGyrolan::TKelvaroGyrolan(TProtractorCommands& commands, TDeferredMessages& messages, QObject* parent)
    : TAutomationObject(parent)
    , m_commands(commands)
    , m_units(new TKelvaroGyrolanUnits(commands, this))
    , m_skins(new TKelvaroGyrolanSkins(commands, this))
    , m_busApplication(new TBusObject(*this, QString::fromLatin1(GyrolanBus::ApplicationInterface),
                                      QString::fromLatin1(GyrolanBus::ApplicationPath), messages, this))
    , m_busUnits(new TBusObject(*m_units, QString::fromLatin1(GyrolanBus::UnitsInterface),
                                QString::fromLatin1(GyrolanBus::UnitsPath), messages, this))
    , m_busSkins(new TBusObject(*m_skins, QString::fromLatin1(GyrolanBus::SkinsInterface),
                                QString::fromLatin1(GyrolanBus::SkinsPath), messages, this))
    , m_precision(new TGyrolanPrecision(commands, this))
    , m_busPrecision(new TBusObject(*m_precision, QString::fromLatin1(GyrolanBus::PrecisionInterface),
                                    QString::fromLatin1(GyrolanBus::ApplicationPath), messages, this))
{
    // The application object's second interface.
    m_busApplication->ServeAlso(*m_busPrecision);
}

// The objects made in the constructor all have this as their QObject parent, which deletes them
// with it.
TKelvaroGyrolan::~TKelvaroGyrolan() = default;

bool TKelvaroGyrolan::Publish(QDBusConnection connection, QString* error)
{
    // Writes the reason only when the caller asked for it, and returns false so each failure is a
    // single return.
    auto report = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // Checked first so the message carries the connection's own error rather than a registration
    // failure.
    if (!connection.isConnected())
        return report(QStringLiteral("No D-Bus session bus: %1").arg(connection.lastError().message()));
    // Stops at the first failure; the precision interface shares the application path through
    // ServeAlso and is not registered separately.
    if (!m_busApplication->Register(connection) || !m_busUnits->Register(connection)
        || !m_busSkins->Register(connection))
        return report(QStringLiteral("The automation objects could not be registered on the bus"));
    // The name is asked for only after the objects exist, so a client that finds the name also
    // finds them.
    if (!connection.registerService(QString::fromLatin1(GyrolanBus::ServiceName)))
        return report(QStringLiteral("The bus name %1 is taken: %2")
                          .arg(QLatin1String(GyrolanBus::ServiceName), connection.lastError().message()));
    // The connection is kept for Withdraw, which needs the same one to give the name up.
    m_nameOwner = connection;
    m_ownsName = true;
    return true;
}

void TKelvaroGyrolan::Withdraw()
{
    // The flag makes a second call, or a call after a Publish that never got the name, do nothing.
    if (!m_ownsName) return;
    m_ownsName = false;
    // Waits for the bus: every call routed here was received before its answer.
    m_nameOwner.unregisterService(QString::fromLatin1(GyrolanBus::ServiceName));
    // Running the events here answers the calls already queued while the objects still exist.
    QCoreApplication::processEvents();
}

void TKelvaroGyrolan::SetClientCallWatcher(std::function<void(const QString&)> watcher)
{
    // Each of the three registered bus objects gets its own copy of the watcher.
    for (TBusObject* object : {m_busApplication, m_busUnits, m_busSkins})
        object->OnCall = watcher;
}

void TKelvaroGyrolan::SetFrameWatch(std::function<bool()> frameComing)
{
    for (TBusObject* object : {m_busApplication, m_busUnits, m_busSkins})
        object->FrameComing = frameComing;
}

void TKelvaroGyrolan::FireOnUpdate()
{
    // Changes are announced before either signal, so a client reacting to OnUpdate already sees
    // fresh properties.
    for (TBusObject* object : {m_busApplication, m_busUnits, m_busSkins})
        object->AnnounceChanges();
    // Listeners inside the process hear of the update before bus clients do.
    emit OnUpdate();
    m_busApplication->SendSignal(QStringLiteral("OnUpdate"));
}

void TKelvaroGyrolan::FireOnQuit()
{
    // Unlike FireOnUpdate, no property changes are announced before the quit signals.
    emit OnQuit();
    m_busApplication->SendSignal(QStringLiteral("OnQuit"));
}

double TKelvaroGyrolan::MeasurementA()
{
    return m_commands.State().LengthA;
}

void TKelvaroGyrolan::SetMeasurementA(double value)
{
    Guarded(m_lastError, [&] {
        // ToSingle throws before SetArmLength runs, so a refused length leaves the arm as it was.
        m_commands.SetArmLength(TArm::A, ToSingle("MeasurementA", value));
    });
}

double TKelvaroGyrolan::MeasurementB()
{
    return m_commands.State().LengthB;
}

void TKelvaroGyrolan::SetMeasurementB(double value)
{
    Guarded(m_lastError, [&] {
        m_commands.SetArmLength(TArm::B, ToSingle("MeasurementB", value));
    });
}

QString TKelvaroGyrolan::DisplayText()
{
    // Guarded only so that the read clears the last error.
    return Guarded(m_lastError, [&] { return m_commands.State().MeasurementText; });
}

double TKelvaroGyrolan::DisplayMeasurement()
{
    return Guarded(m_lastError, [&] { return static_cast<double>(m_commands.State().MeasuredValue); });
}

// Only the path is returned; the client then calls the units object at that path.
QDBusObjectPath TKelvaroGyrolan::Units()
{
    return QDBusObjectPath(QString::fromLatin1(GyrolanBus::UnitsPath));
}

QDBusObjectPath TKelvaroGyrolan::Skins()
{
    return QDBusObjectPath(QString::fromLatin1(GyrolanBus::SkinsPath));
}

void TKelvaroGyrolan::Repaint()
{
    m_commands.Redraw();
}

double TKelvaroGyrolan::Version()
{
    return 4.0;
}

bool TKelvaroGyrolan::StickyAngles()
{
    return m_commands.Options().StickyAngle;
}

void TKelvaroGyrolan::SetStickyAngles(bool value)
{
    Guarded(m_lastError, [&] { m_commands.SetOption(TOption::StickyAngle, value); });
}

bool TKelvaroGyrolan::LinkAngles()
{
    return m_commands.Options().LinkAngles;
}

void TKelvaroGyrolan::SetLinkAngles(bool value)
{
    Guarded(m_lastError, [&] { m_commands.SetOption(TOption::LinkAngles, value); });
}

double TKelvaroGyrolan::AngleA()
{
    // Reported in [0, 360), while a put may store down to just above -90.
    return NormalizeAngle(m_commands.State().AngleA);
}

void TKelvaroGyrolan::SetAngleA(double value)
{
    Guarded(m_lastError, [&] {
        // A put of 300 reaches SetArmAngle as -60 and reads back through NormalizeAngle.
        m_commands.SetArmAngle(TArm::A, AutomationAnglePut(ToSingle("AngleA", value)));
    });
}

double TKelvaroGyrolan::AngleB()
{
    return NormalizeAngle(m_commands.State().AngleB);
}

void TKelvaroGyrolan::SetAngleB(double value)
{
    Guarded(m_lastError, [&] {
        m_commands.SetArmAngle(TArm::B, AutomationAnglePut(ToSingle("AngleB", value)));
    });
}

void TKelvaroGyrolan::ShowHelp()
{
    Guarded(m_lastError, [&] { m_commands.ShowHelp(); });
}

void TKelvaroGyrolan::VisitWebsite()
{
    // Without a browser the user is told so in a box: after the reply.
    RunAfterReply(this, [this] { m_commands.OpenWebLink(QString()); });
}

void TKelvaroGyrolan::MoveTo(int X, int Y)
{
    Guarded(m_lastError, [&] {
        // Widened to qint64 first so abs cannot overflow on INT_MIN; MaxCoordinate is 16777216, so
        // 20000000 is refused.
        if (std::abs(static_cast<qint64>(X)) > MaxCoordinate || std::abs(static_cast<qint64>(Y)) > MaxCoordinate)
            Fail(QStringLiteral("MoveTo: position (%1, %2) lies outside -%3 .. %3").arg(X).arg(Y).arg(MaxCoordinate));
        m_commands.MoveBaseTo(X, Y);
    });
}

int TKelvaroGyrolan::X()
{
    return m_commands.Options().X;
}

int TKelvaroGyrolan::Y()
{
    return m_commands.Options().Y;
}

bool TKelvaroGyrolan::StayOnTop()
{
    return m_commands.Options().StayOnTop;
}

void TKelvaroGyrolan::SetStayOnTop(bool value)
{
    Guarded(m_lastError, [&] { m_commands.SetOption(TOption::StayOnTop, value); });
}

void TKelvaroGyrolan::Quit()
{
    // Closing ends the program; run it from the event loop so that the
    // client gets its reply first rather than a broken connection.
    RunAfterReply(this, [this] { m_commands.Quit(); });
}

double TKelvaroGyrolan::Transparency()
{
    return Guarded(m_lastError, [&] { return static_cast<double>(m_commands.OpacityPercent()); });
}

void TKelvaroGyrolan::SetTransparency(double value)
{
    Guarded(m_lastError, [&] {
        // Refused here because AutomationOpacityPut would quietly turn NaN into 100.
        if (std::isnan(value)) Fail(QStringLiteral("Transparency: nan is not a usable number"));
        // Infinite or huge values clamp like any other out-of-range one.
        const double bounded = std::clamp(value, -1000.0, 1000.0);
        // Example: 1e9 clamps to 1000 and ends at 100; 3.5 rounds to 4 and is raised to 10.
        m_commands.SetOpacityPercent(AutomationOpacityPut(static_cast<float>(bounded)));
    });
}

void TKelvaroGyrolan::Hide()
{
    RunAfterReply(this, [this] { m_commands.HideOrClose(); });
}

void TKelvaroGyrolan::UnHide()
{
    // Runs at once, unlike Hide, since restoring from the tray neither waits on the user nor ends
    // the program.
    Guarded(m_lastError, [&] { m_commands.RestoreFromTray(); });
}

void TKelvaroGyrolan::ShowCalibrationScreen()
{
    // The dialog is modal and waits for the user; the caller must not.
    RunAfterReply(this, [this] { m_commands.ShowCustomUnitsDialog(); });
}

void TKelvaroGyrolan::SwapAngles()
{
    Guarded(m_lastError, [&] { m_commands.SwapAngles(); });
}
