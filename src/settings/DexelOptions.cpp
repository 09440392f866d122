#include "settings/DexelOptions.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

const QString kSection = QStringLiteral("Options");

// Floats live as single precision; a value that is not finite, or too large
// for a float, would poison every later computation, so it takes the default.
float readSingle(const IniFile& ini, const QString& key, float def)
{
    const double v = ini.readFloat(kSection, key, def);
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return def;
    return float(v);
}

} // namespace

QString TDexelOptions::DefaultSkinPath(const QString& iniPath)
{
    return QDir(QFileInfo(iniPath).absolutePath()).filePath(QStringLiteral("default/default.ini"));
}

TDexelOptions::TDexelOptions(const QString& iniPath)
    : IniPath(iniPath)
    , m_ini(iniPath)
{
    const IniFile& i = m_ini;
    FirstTime = i.readBool(kSection, "FirstTime", true);
    StayOnTop = i.readBool(kSection, "StayOnTop", true);
    ColorBars = i.readBool(kSection, "ColorBars", true);
    ThinColorBars = i.readBool(kSection, "ThinColorBars", true);
    RunAtStart = i.readBool(kSection, "RunAtStart", false);
    skinPath = i.readString(kSection, "skinPath", DefaultSkinPath(iniPath));
    MaxLength = i.readInteger(kSection, "MaxLength", 0);
    HideSplash = i.readBool(kSection, "HideSplash", false);
    Quality = i.readBool(kSection, "Quality", true);
    Transparency = i.readInteger(kSection, "Transparency", 0);
    StickyAngle = i.readBool(kSection, "StickyAngle", true);
    LinkAngles = i.readBool(kSection, "LinkAngles", false);
    SystemTrayIcon = i.readBool(kSection, "SystemTrayIcon", true);
    RightClickMenu = i.readBool(kSection, "RightClickMenu", true);
    Tooltips = i.readBool(kSection, "Tooltips", true);
    ShowMinimizeBalloon = i.readBool(kSection, "ShowMinimizeBalloon", true);
    X = i.readInteger(kSection, "X", 200);
    Y = i.readInteger(kSection, "Y", 150);
    AngleA = readSingle(i, "AngleA", 0.0f);
    AngleB = readSingle(i, "AngleB", 10.0f);
    MeasurementA = readSingle(i, "MeasurementA", 200.0f);
    MeasurementB = readSingle(i, "MeasurementB", 200.0f);
    SelectedSlideAColor = i.readInteger(kSection, "SelectedSlideAColor", 0);
    SelectedSlideBColor = i.readInteger(kSection, "SelectedSlideBColor", 0);
}

bool TDexelOptions::Save()
{
    IniFile& i = m_ini;
    // Once any save has happened the first-start placement is done for good.
    i.writeBool(kSection, "FirstTime", false);
    i.writeBool(kSection, "StayOnTop", StayOnTop);
    i.writeBool(kSection, "ColorBars", ColorBars);
    i.writeBool(kSection, "ThinColorBars", ThinColorBars);
    i.writeBool(kSection, "RunAtStart", RunAtStart);
    i.writeString(kSection, "skinPath", skinPath);
    i.writeInteger(kSection, "MaxLength", MaxLength);
    i.writeBool(kSection, "HideSplash", HideSplash);
    i.writeInteger(kSection, "Quality", Quality ? 1 : 0);
    i.writeInteger(kSection, "Transparency", Transparency);
    i.writeBool(kSection, "StickyAngle", StickyAngle);
    i.writeBool(kSection, "LinkAngles", LinkAngles);
    i.writeBool(kSection, "SystemTrayIcon", SystemTrayIcon);
    i.writeBool(kSection, "RightClickMenu", RightClickMenu);
    i.writeBool(kSection, "Tooltips", Tooltips);
    i.writeBool(kSection, "ShowMinimizeBalloon", ShowMinimizeBalloon);
    i.writeInteger(kSection, "X", X);
    i.writeInteger(kSection, "Y", Y);
    i.writeFloat(kSection, "AngleA", double(AngleA));
    i.writeFloat(kSection, "AngleB", double(AngleB));
    i.writeFloat(kSection, "MeasurementA", double(MeasurementA));
    i.writeFloat(kSection, "MeasurementB", double(MeasurementB));
    i.writeInteger(kSection, "SelectedSlideAColor", SelectedSlideAColor);
    i.writeInteger(kSection, "SelectedSlideBColor", SelectedSlideBColor);
    return i.saveAs(IniPath);
}
