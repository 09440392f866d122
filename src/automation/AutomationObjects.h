#pragma once

#include "automation/AutomationObject.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <functional>

class TBusObject;
class TDeferredMessages;
class TProtractorCommands;
class TGyrolanPrecision;

// The automation interface on the session bus. Three objects, one interface
// each, with the members of the program's automation model under their own
// names. Types: float travels as a D-Bus double and goes through single
// precision both ways, long as int32, bool as boolean, text as string.
// Readings come as methods named after the member (and, for members without
// an index, also as D-Bus properties); writes are methods named "Set" + the
// member, with the index first where there is one, and for members without
// an index also writes of the property. Each member's DISPID is class info
// "DispId <member>"; the bus side (TBusObject) serves all of it.
namespace GyrolanBus {
inline constexpr auto ServiceName = "com.kelvaro.Gyrolan";
inline constexpr auto ApplicationPath = "/KelvaroGyrolan";
inline constexpr auto UnitsPath = "/KelvaroGyrolan/Units";
inline constexpr auto SkinsPath = "/KelvaroGyrolan/Skins";
inline constexpr auto ApplicationInterface = "com.kelvaro.Gyrolan.IKelvaroGyrolan";
inline constexpr auto UnitsInterface = "com.kelvaro.Gyrolan.IKelvaroGyrolanUnits";
inline constexpr auto SkinsInterface = "com.kelvaro.Gyrolan.IKelvaroGyrolanSkins";
// Every failure of a member comes back as this error with a readable message.
inline constexpr auto ErrorUnexpected = "com.kelvaro.Gyrolan.Error.Unexpected";
} // namespace GyrolanBus

// The unit catalogue by index.
class TKelvaroGyrolanUnits : public TAutomationObject {
    Q_OBJECT
    Q_CLASSINFO("DispId UnitsCount", "1")
    Q_CLASSINFO("DispId UnitsLockedCount", "2")
    Q_CLASSINFO("DispId SelectedUnit", "3")
    Q_CLASSINFO("DispId Names", "4")
    Q_CLASSINFO("DispId PixelNums", "5")
    Q_CLASSINFO("DispId UnitNums", "6")
    Q_CLASSINFO("DispId DecimalNums", "7")
    Q_CLASSINFO("DispId Select", "8")
    Q_CLASSINFO("DispId NumeratorIsPI", "201")
    Q_CLASSINFO("DispId Denominator", "202")
    Q_CLASSINFO("DispId Padding", "203")
    Q_CLASSINFO("DispId NegativeAngles", "204")
    Q_PROPERTY(int UnitsCount READ UnitsCount)
    // The built-in units are fixed.
    Q_PROPERTY(int UnitsLockedCount READ UnitsLockedCount CONSTANT)
    Q_PROPERTY(int SelectedUnit READ SelectedUnit)

public:
    // Longer names would only make a menu wider than any screen.
    static constexpr int MaxNameLength = 256;

    explicit TKelvaroGyrolanUnits(TProtractorCommands& commands, QObject* parent = nullptr);

public slots:
    int UnitsCount();
    int UnitsLockedCount();
    int SelectedUnit();
    // Readings outside the catalogue give the empty value; writes at or past
    // the end grow the catalogue, and every write saves it.
    QString Names(int Index);
    void SetNames(int Index, const QString& value);
    double PixelNums(int Index);
    void SetPixelNums(int Index, double value);
    double UnitNums(int Index);
    void SetUnitNums(int Index, double value);
    int DecimalNums(int Index);
    void SetDecimalNums(int Index, int value);
    // Selects without saving, redrawing or touching the menu.
    void Select(int Index);
    bool NumeratorIsPI(int Index);
    void SetNumeratorIsPI(int Index, bool value);
    int Denominator(int Index);
    void SetDenominator(int Index, int value);
    int Padding(int Index);
    void SetPadding(int Index, int value);
    bool NegativeAngles(int Index);
    void SetNegativeAngles(int Index, bool value);

private:
    template <typename Write> void Put(const char* member, int index, Write write);

    TProtractorCommands& m_commands;
};

// The skin catalogue, and the skin switch.
class TKelvaroGyrolanSkins : public TAutomationObject {
    Q_OBJECT
    Q_CLASSINFO("DispId SkinsCount", "1")
    Q_CLASSINFO("DispId SelectedSkin", "2")
    Q_CLASSINFO("DispId SkinFolder", "3")
    Q_CLASSINFO("DispId Names", "4")
    Q_CLASSINFO("DispId Paths", "5")
    Q_CLASSINFO("DispId Select", "6")
    Q_PROPERTY(int SkinsCount READ SkinsCount)
    Q_PROPERTY(int SelectedSkin READ SelectedSkin)
    Q_PROPERTY(QString SkinFolder READ SkinFolder CONSTANT)

public:
    explicit TKelvaroGyrolanSkins(TProtractorCommands& commands, QObject* parent = nullptr);

public slots:
    int SkinsCount();
    int SelectedSkin();
    QString SkinFolder();
    // Fail with "List index out of bounds (%d)" outside the catalogue.
    QString Names(int Index);
    QString Paths(int Index);
    // Beyond the end keeps the skin (and still saves and redraws); a negative
    // index fails and changes nothing. A skin that cannot be loaded fails the
    // call; the box that tells the user shows after the reply.
    void Select(int Index);

private:
    TProtractorCommands& m_commands;
};

// The application object. It owns the units and skins objects, and the
// window fires its two events through it.
class TKelvaroGyrolan : public TAutomationObject {
    Q_OBJECT
    Q_CLASSINFO("DispId MeasurementA", "1")
    Q_CLASSINFO("DispId DisplayText", "2")
    Q_CLASSINFO("DispId DisplayMeasurement", "4")
    Q_CLASSINFO("DispId Repaint", "5")
    Q_CLASSINFO("DispId Units", "6")
    Q_CLASSINFO("DispId Version", "7")
    Q_CLASSINFO("DispId Skins", "8")
    Q_CLASSINFO("DispId Quit", "9")
    Q_CLASSINFO("DispId StickyAngles", "10")
    Q_CLASSINFO("DispId LinkAngles", "11")
    Q_CLASSINFO("DispId AngleA", "13")
    Q_CLASSINFO("DispId ShowHelp", "14")
    Q_CLASSINFO("DispId VisitWebsite", "15")
    Q_CLASSINFO("DispId MoveTo", "17")
    Q_CLASSINFO("DispId X", "18")
    Q_CLASSINFO("DispId Y", "19")
    Q_CLASSINFO("DispId StayOnTop", "21")
    Q_CLASSINFO("DispId Transparency", "201")
    Q_CLASSINFO("DispId Hide", "202")
    Q_CLASSINFO("DispId UnHide", "203")
    Q_CLASSINFO("DispId ShowCalibrationScreen", "205")
    Q_CLASSINFO("DispId SwapAngles", "206")
    Q_CLASSINFO("DispId AngleB", "207")
    Q_CLASSINFO("DispId MeasurementB", "208")
    // The events.
    Q_CLASSINFO("DispId OnUpdate", "1")
    Q_CLASSINFO("DispId OnQuit", "201")
    Q_PROPERTY(double MeasurementA READ MeasurementA WRITE SetMeasurementA)
    Q_PROPERTY(double MeasurementB READ MeasurementB WRITE SetMeasurementB)
    Q_PROPERTY(QString DisplayText READ DisplayText)
    Q_PROPERTY(double DisplayMeasurement READ DisplayMeasurement)
    Q_PROPERTY(QDBusObjectPath Units READ Units CONSTANT)
    Q_PROPERTY(QDBusObjectPath Skins READ Skins CONSTANT)
    Q_PROPERTY(double Version READ Version CONSTANT)
    Q_PROPERTY(bool StickyAngles READ StickyAngles WRITE SetStickyAngles)
    Q_PROPERTY(bool LinkAngles READ LinkAngles WRITE SetLinkAngles)
    Q_PROPERTY(double AngleA READ AngleA WRITE SetAngleA)
    Q_PROPERTY(double AngleB READ AngleB WRITE SetAngleB)
    Q_PROPERTY(int X READ X)
    Q_PROPERTY(int Y READ Y)
    Q_PROPERTY(bool StayOnTop READ StayOnTop WRITE SetStayOnTop)
    Q_PROPERTY(double Transparency READ Transparency WRITE SetTransparency)

public:
    // Positions beyond this far from the desktop origin are refused: nothing
    // can be shown there, and sums on them must stay inside int.
    static constexpr int MaxCoordinate = 1 << 24;

    // messages: what holds back the boxes a call raises until its reply
    // has gone; it outlives the object.
    TKelvaroGyrolan(TProtractorCommands& commands, TDeferredMessages& messages, QObject* parent = nullptr);
    ~TKelvaroGyrolan() override;

    TKelvaroGyrolanUnits& UnitsObject() { return *m_units; }
    TKelvaroGyrolanSkins& SkinsObject() { return *m_skins; }

    // Registers the three objects on the connection and asks for the
    // service name. The objects stay reachable by the connection's unique
    // name even when the service name is taken (another copy running);
    // returns false with the reason in error then, or when registering fails.
    bool Publish(QDBusConnection connection, QString* error = nullptr);
    // The way out: gives up the service name first, then answers the calls
    // the bus routed here before it let go, while the objects are still
    // there. A caller then gets a full answer or a fresh start of the
    // program, never a copy that has the name but no objects. Once only.
    void Withdraw();

    // Told the unique bus name of every client that calls any of the three
    // objects (reads included).
    void SetClientCallWatcher(std::function<void(const QString&)> watcher);

    // Whether a scene update is coming, which announces what a call changed
    // together with what it draws (the measurement's text), just before its
    // OnUpdate. Without it, or while it says no, a call's changes are
    // announced once its reply has gone.
    void SetFrameWatch(std::function<bool()> frameComing);

    // Called by the window at the end of every scene update and at the real
    // close (after saving, before the window goes). The update first
    // announces the properties that changed, so a client that reads them on
    // OnUpdate finds its cached values already fresh. Signals nobody listens
    // to cost nothing, so they are safe with no client.
    void FireOnUpdate();
    void FireOnQuit();

signals:
    void OnUpdate();
    void OnQuit();

public slots:
    double MeasurementA();
    // Refuses values that are not finite or beyond single precision; the
    // next scene update clamps and rounds the length.
    void SetMeasurementA(double value);
    QString DisplayText();
    double DisplayMeasurement();
    QDBusObjectPath Units();
    QDBusObjectPath Skins();
    void Repaint();
    double Version();
    bool StickyAngles();
    void SetStickyAngles(bool value);
    bool LinkAngles();
    void SetLinkAngles(bool value);
    // In [0, 360).
    double AngleA();
    // Brought into (-90, 270] by one turn at most; not finite fails.
    void SetAngleA(double value);
    void ShowHelp();
    // Runs after the reply: without a browser the user is told so in a box.
    void VisitWebsite();
    void MoveTo(int X, int Y);
    // As of the last scene update.
    int X();
    int Y();
    bool StayOnTop();
    void SetStayOnTop(bool value);
    // The window closes after the reply has gone out.
    void Quit();
    double Transparency();
    // Rounded, then kept within 10 .. 100; NaN fails.
    void SetTransparency(double value);
    // Like Quit, runs after the reply: it may end the program.
    void Hide();
    void UnHide();
    // Replies at once; the modal dialog opens after the reply (or the open
    // one comes to the front).
    void ShowCalibrationScreen();
    void SwapAngles();
    double AngleB();
    void SetAngleB(double value);
    double MeasurementB();
    void SetMeasurementB(double value);

private:
    TProtractorCommands& m_commands;
    TKelvaroGyrolanUnits* m_units;
    TKelvaroGyrolanSkins* m_skins;
    TBusObject* m_busApplication;
    TBusObject* m_busUnits;
    TBusObject* m_busSkins;
    TGyrolanPrecision* m_precision;
    TBusObject* m_busPrecision;
    QDBusConnection m_nameOwner{QString()};
    bool m_ownsName = false;
};

// The angle put rule: one turn added at or below -90, one taken off above 270.
float AutomationAnglePut(float degrees);
// The Transparency put rule: nearest whole number (halves to even), then at
// most 100, then at least 10. NaN gives 100 here; the member refuses it first.
int AutomationOpacityPut(float percent);
