#include "settings/DexelOptions.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

QString OptionsFileIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Gyrolan.ini"));
}

namespace {

const QString kSection = QStringLiteral("Options");

// Floats live as single precision; a value that is not finite, or too large
// for a float, would poison every later computation, so it takes the default.
float readSingle(const IniFile& ini, const QString& key, float def)
{
    const double v = ini.ReadFloat(kSection, key, def);
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return def;
    return float(v);
}

} // namespace

QString TDexelOptions::DefaultSkinPath(const QString& iniPath)
{
    return QDir(QFileInfo(iniPath).absolutePath()).filePath(QStringLiteral("default/default.ini"));
}

namespace {

// One row per key, in the order the file lists them: what is read at
// creation and written by Save comes from the same table.
using TField =
    std::variant<bool TDexelOptions::*, int TDexelOptions::*, float TDexelOptions::*, QString TDexelOptions::*>;
struct TOptionKey {
    const char* Key;
    TField Field;
};

const TOptionKey kKeys[] = {
    {"FirstTime", &TDexelOptions::FirstTime},
    {"StayOnTop", &TDexelOptions::StayOnTop},
    {"ColorBars", &TDexelOptions::ColorBars},
    {"ThinColorBars", &TDexelOptions::ThinColorBars},
    {"RunAtStart", &TDexelOptions::RunAtStart},
    {"skinPath", &TDexelOptions::skinPath},
    {"MaxLength", &TDexelOptions::MaxLength},
    {"HideSplash", &TDexelOptions::HideSplash},
    {"Quality", &TDexelOptions::Quality},
    {"Transparency", &TDexelOptions::Transparency},
    {"StickyAngle", &TDexelOptions::StickyAngle},
    {"LinkAngles", &TDexelOptions::LinkAngles},
    {"SystemTrayIcon", &TDexelOptions::SystemTrayIcon},
    {"RightClickMenu", &TDexelOptions::RightClickMenu},
    {"Tooltips", &TDexelOptions::Tooltips},
    {"ShowMinimizeBalloon", &TDexelOptions::ShowMinimizeBalloon},
    {"X", &TDexelOptions::X},
    {"Y", &TDexelOptions::Y},
    {"AngleA", &TDexelOptions::AngleA},
    {"AngleB", &TDexelOptions::AngleB},
    {"MeasurementA", &TDexelOptions::MeasurementA},
    {"MeasurementB", &TDexelOptions::MeasurementB},
    {"SelectedSlideAColor", &TDexelOptions::SelectedSlideAColor},
    {"SelectedSlideBColor", &TDexelOptions::SelectedSlideBColor},
    {"Loupe", &TDexelOptions::Loupe},
};

} // namespace

TDexelOptions::TDexelOptions(const QString& iniPath)
    : TDexelOptions(iniPath, DefaultSkinPath(iniPath))
{ }

TDexelOptions::TDexelOptions(const QString& iniPath, const QString& defaultSkinPath)
    : IniPath(iniPath)
    , skinPath(defaultSkinPath)
    , m_ini(iniPath)
{
    // The member initialisers hold every default; a key that is missing or
    // does not parse keeps it.
    for (const TOptionKey& k : kKeys) {
        const QString key = QString::fromLatin1(k.Key);
        std::visit(
            [&](auto member) {
                auto& field = this->*member;
                using T = std::decay_t<decltype(field)>;
                if constexpr (std::is_same_v<T, bool>)
                    field = m_ini.ReadBool(kSection, key, field);
                else if constexpr (std::is_same_v<T, int>)
                    field = m_ini.ReadInteger(kSection, key, field);
                else if constexpr (std::is_same_v<T, float>)
                    field = readSingle(m_ini, key, field);
                else
                    field = m_ini.ReadString(kSection, key, field);
            },
            k.Field);
    }
    m_skinPathAsRead = skinPath;
}

bool TDexelOptions::Save()
{
    if (!SavesToFile) return false;
    for (const TOptionKey& k : kKeys) {
        const QString key = QString::fromLatin1(k.Key);
        std::visit(
            [&](auto member) {
                const auto& field = this->*member;
                using T = std::decay_t<decltype(field)>;
                if constexpr (std::is_same_v<T, bool>)
                    m_ini.WriteBool(kSection, key, field);
                else if constexpr (std::is_same_v<T, int>)
                    m_ini.WriteInteger(kSection, key, field);
                else if constexpr (std::is_same_v<T, float>)
                    m_ini.WriteFloat(kSection, key, double(field));
                else
                    m_ini.WriteString(kSection, key, field);
            },
            k.Field);
    }
    // A skin chosen in the file since it was read (a package installed by a
    // start without a window) stands, unless this copy chose one itself.
    if (skinPath == m_skinPathAsRead) {
        const std::optional<QString> inFile = IniFile(IniPath).Value(kSection, QStringLiteral("skinPath"));
        if (inFile) m_ini.WriteString(kSection, QStringLiteral("skinPath"), *inFile);
    }
    // Once any save has happened the first-start placement is done for good.
    m_ini.WriteBool(kSection, QStringLiteral("FirstTime"), false);
    if (!m_ini.SaveAs(IniPath, SaveFailures)) return false;
    m_skinPathAsRead = skinPath;
    return true;
}
