/*
 * Keeps the unit catalogue in memory: the unit records, how many leading ones are locked
 * built-ins, and the selected unit. The constructors pick a store file and Load fills the records
 * from it, taking a built-in unit for any locked slot whose section is missing. Getters go through
 * Find, so an index outside the catalogue gives 0, false or an empty value. Setters go through
 * WriteAt, which grows the catalogue on demand. SaveCatalogue merges into the existing file, puts
 * back missing built-in sections, and writes only the units from the locked count on.
 */
#include "units/Measurements.h"

#include "settings/SaveFailures.h"
#include "settings/SettingsFileRead.h"
#include "units/BuiltInUnits.h"

#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The section that holds the unit count, the locked count and the selection.
const QString kOptions = QStringLiteral("Options");

// The factors are cast to double, so digits a long double carries beyond a double are not stored.
void writeUnit(IniFile& ini, const QString& section, const UnitRecord& u)
{
    ini.WriteString(section, QStringLiteral("Name"), u.Name);
    ini.WriteFloat(section, QStringLiteral("PixelNum"), static_cast<double>(u.PixelNum));
    ini.WriteFloat(section, QStringLiteral("UnitNum"), static_cast<double>(u.UnitNum));
    ini.WriteInteger(section, QStringLiteral("DecimalNum"), u.DecimalNum);
    ini.WriteBool(section, QStringLiteral("NumeratorIsPI"), u.NumeratorIsPI);
    ini.WriteInteger(section, QStringLiteral("Denominator"), u.Denominator);
    ini.WriteInteger(section, QStringLiteral("Padding"), u.Padding);
    ini.WriteBool(section, QStringLiteral("NegativeAngles"), u.NegativeAngles);
}

QString unitSection(int index)
{
    // Sections count from 1: index 0 is "Units1".
    return QStringLiteral("Units") + QString::number(index + 1);
}

} // namespace

TMeasurements::TMeasurements(const QString& programFolder)
    : TMeasurements(programFolder, DefaultUserStoreCandidate())
{ }

TMeasurements::TMeasurements(const QString& programFolder, const QString& userStoreCandidate)
    : m_programStorePath(QDir(programFolder).filePath(QStringLiteral("angles.ini")))
{
    // The per-user copy is only ever used, never created.
    if (!userStoreCandidate.isEmpty() && QFileInfo(userStoreCandidate).isFile()) m_userStorePath = userStoreCandidate;
    // An existing per-user copy wins; otherwise the program folder's store is read.
    Load(IniFile(m_userStorePath.isEmpty() ? m_programStorePath : m_userStorePath));
}

TMeasurements::TMeasurements(const TInstalledStores& stores)
    : m_programStorePath(stores.ShippedStorePath)
    , m_userStorePath(stores.UserStorePath)
    , m_programStoreWritable(false)
{
    Load(IniFile(QFileInfo(m_userStorePath).isFile() ? m_userStorePath : m_programStorePath));
    // This snapshot of what was loaded lets SaveCatalogue skip writing when nothing has changed.
    m_asLoaded = TCatalogueState{m_units, m_selectedUnit};
}

QString TMeasurements::DefaultUserStoreCandidate()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an empty one, falling back to ~/.config.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/Kelvaro/config/angles.ini");
}

void TMeasurements::Load(const IniFile& ini)
{
    // Both counts are clamped to [0, MaxUnitsCount]; when the keys are absent, the fallbacks are 7
    // units with 6 of them locked.
    const int count = std::clamp(ini.ReadInteger(kOptions, QStringLiteral("UnitsCount"), 7), 0, MaxUnitsCount);
    m_unitsLockedCount = std::clamp(ini.ReadInteger(kOptions, QStringLiteral("UnitsLockedCount"), 6), 0, MaxUnitsCount);
    // Not clamped: DisplayUnitIndex copes with a selection outside the catalogue.
    m_selectedUnit = ini.ReadInteger(kOptions, QStringLiteral("SelectedUnit"), 0);

    // Every record is reset to UnitRecord{} first, so no earlier values survive a reload.
    m_units.assign(std::size_t(count), UnitRecord{});
    const auto& builtIn = BuiltInUnits();
    for (int i = 0; i < count; ++i) {
        const QString section = unitSection(i);
        UnitRecord& u = m_units[std::size_t(i)];
        // A built-in unit the store lacks (or a store that is missing) is
        // the built-in unit, not a blank custom one.
        if (i < m_unitsLockedCount && std::size_t(i) < builtIn.size() && !ini.HasSection(section)) {
            u = builtIn[std::size_t(i)];
            continue;
        }
        // The fallback name uses the zero-based index, e.g. index 6 gives "自定义6".
        u.Name = ini.ReadString(section, QStringLiteral("Name"), QStringLiteral("自定义") + QString::number(i));
        u.PixelNum = ini.ReadFloat(section, QStringLiteral("PixelNum"), 1);
        u.UnitNum = ini.ReadFloat(section, QStringLiteral("UnitNum"), 1);
        u.DecimalNum = ini.ReadInteger(section, QStringLiteral("DecimalNum"), 2);
        u.NumeratorIsPI = ini.ReadBool(section, QStringLiteral("NumeratorIsPI"), false);
        u.Denominator = ini.ReadInteger(section, QStringLiteral("Denominator"), 0);
        u.Padding = ini.ReadInteger(section, QStringLiteral("Padding"), 0);
        u.NegativeAngles = ini.ReadBool(section, QStringLiteral("NegativeAngles"), false);
    }
}

const UnitRecord* TMeasurements::Find(int index) const
{
    // The one bounds check behind every getter below.
    if (index < 0 || index >= UnitsCount()) return nullptr;
    return &m_units[std::size_t(index)];
}

QString TMeasurements::Name(int index) const
{
    const UnitRecord* u = Find(index);
    return u ? u->Name : QString();
}

long double TMeasurements::PixelNum(int index) const
{
    const UnitRecord* u = Find(index);
    return u ? u->PixelNum : 0;
}

long double TMeasurements::UnitNum(int index) const
{
    const UnitRecord* u = Find(index);
    return u ? u->UnitNum : 0;
}

int TMeasurements::DecimalNum(int index) const
{
    const UnitRecord* u = Find(index);
    return u ? u->DecimalNum : 0;
}

bool TMeasurements::NumeratorIsPI(int index) const
{
    const UnitRecord* u = Find(index);
    return u && u->NumeratorIsPI;
}

int TMeasurements::Denominator(int index) const
{
    const UnitRecord* u = Find(index);
    return u ? u->Denominator : 0;
}

int TMeasurements::Padding(int index) const
{
    const UnitRecord* u = Find(index);
    return u ? u->Padding : 0;
}

bool TMeasurements::NegativeAngles(int index) const
{
    const UnitRecord* u = Find(index);
    return u && u->NegativeAngles;
}

UnitRecord TMeasurements::Unit(int index) const
{
    const UnitRecord* u = Find(index);
    // A copy is returned; a bad index gives a default record.
    return u ? *u : UnitRecord{};
}

template <typename Change> bool TMeasurements::WriteAt(int index, Change change)
{
    // Indexes from UnitsCount up to MaxUnitsCount - 1 grow the catalogue with default records. For
    // example, 7 units and index 9 give 10 records, with 7 and 8 left at their defaults.
    if (index < 0 || index >= MaxUnitsCount) return false;
    if (index >= UnitsCount()) ResizeCatalogue(index + 1);
    change(m_units[std::size_t(index)]);
    return true;
}

bool TMeasurements::SetName(int index, const QString& value)
{
    return WriteAt(index, [&](UnitRecord& u) { u.Name = value; });
}

bool TMeasurements::SetPixelNum(int index, long double value)
{
    return WriteAt(index, [&](UnitRecord& u) { u.PixelNum = value; });
}

bool TMeasurements::SetUnitNum(int index, long double value)
{
    return WriteAt(index, [&](UnitRecord& u) { u.UnitNum = value; });
}

bool TMeasurements::SetDecimalNum(int index, int value)
{
    return WriteAt(index, [&](UnitRecord& u) { u.DecimalNum = value; });
}

bool TMeasurements::SetNumeratorIsPI(int index, bool value)
{
    return WriteAt(index, [&](UnitRecord& u) { u.NumeratorIsPI = value; });
}

bool TMeasurements::SetDenominator(int index, int value)
{
    return WriteAt(index, [&](UnitRecord& u) { u.Denominator = value; });
}

bool TMeasurements::SetPadding(int index, int value)
{
    return WriteAt(index, [&](UnitRecord& u) { u.Padding = value; });
}

bool TMeasurements::SetNegativeAngles(int index, bool value)
{
    return WriteAt(index, [&](UnitRecord& u) { u.NegativeAngles = value; });
}

bool TMeasurements::SetUnit(int index, const UnitRecord& unit)
{
    return WriteAt(index, [&](UnitRecord& u) { u = unit; });
}

void TMeasurements::ResizeCatalogue(int n)
{
    // Shrinking drops the records past n; the selection is not adjusted here.
    m_units.resize(std::size_t(std::clamp(n, 0, MaxUnitsCount)));
}

void TMeasurements::SelectUnit(int index)
{
    // Out-of-range indexes leave the selection unchanged.
    if (index >= 0 && index < UnitsCount() && index != m_selectedUnit) m_selectedUnit = index;
}

int TMeasurements::DisplayUnitIndex() const
{
    if (Find(m_selectedUnit)) return m_selectedUnit;
    // An invalid selection falls back to the first unit, or to -1 when there are no units.
    return m_units.empty() ? -1 : 0;
}

UnitRecord TMeasurements::DisplayUnit() const
{
    const UnitRecord* u = Find(DisplayUnitIndex());
    // An empty catalogue shows degrees.
    return u ? *u : DegreeUnit();
}

long double TMeasurements::UnitValueFromDegrees(long double degrees, int index) const
{
    // The :: prefix calls the free conversion function rather than this member; a bad index
    // converts with a default record.
    return ::UnitValueFromDegrees(degrees, Unit(index));
}

long double TMeasurements::DegreesFromUnitValue(long double value, int index) const
{
    return ::DegreesFromUnitValue(value, Unit(index));
}

bool TMeasurements::SaveCatalogue() const
{
    bool ok = true;
    if (!m_programStoreWritable) {
        // A user who changed nothing gets no copy of the shipped store.
        if (!QFileInfo::exists(m_userStorePath) && m_asLoaded && m_asLoaded->Units == m_units
            && m_asLoaded->SelectedUnit == m_selectedUnit)
            return true;
        // The per-user folder is created first, and a new copy is seeded from the program store.
        return QDir().mkpath(QFileInfo(m_userStorePath).absolutePath()) && SaveTo(m_userStorePath, m_programStorePath);
    }
    // Both stores are written when the program store is writable and a user copy is in use.
    if (!m_userStorePath.isEmpty()) ok = SaveTo(m_userStorePath);
    // The program folder's store is attempted even when the user copy failed.
    return SaveTo(m_programStorePath) && ok;
}

bool TMeasurements::SaveTo(const QString& path, const QString& seedPath) const
{
    QByteArray bytes;
    // A new per-user copy starts as the shipped store, whose built-in units
    // it must hold as well.
    const QString source = QFileInfo::exists(path) || seedPath.isEmpty() ? path : seedPath;
    // Reading an unreadable store as empty would replace the user's units
    // with a stub; one that is no regular file of sane size is replaced.
    if (ReadSettingsFile(source, bytes) == TSettingsRead::Unreadable) {
        ReportSaveFailure(m_saveFailures, path, QCoreApplication::translate("Settings", "无法读取“%1”。").arg(source));
        return false;
    }
    // The ini keeps path as its target, so Save writes there even when the bytes came from the
    // seed.
    IniFile ini = IniFile::FromBytes(bytes, path);
    // The built-in units go back into a store that lacks them.
    const auto& builtIn = BuiltInUnits();
    // Only missing locked sections are written from the table; locked sections already in the file
    // keep their contents.
    for (int i = 0; i < m_unitsLockedCount && std::size_t(i) < builtIn.size(); ++i) {
        const QString section = unitSection(i);
        if (ini.HasSection(section)) continue;
        const UnitRecord& u = builtIn[std::size_t(i)];
        writeUnit(ini, section, u);
    }
    ini.WriteInteger(kOptions, QStringLiteral("UnitsCount"), UnitsCount());
    ini.WriteInteger(kOptions, QStringLiteral("SelectedUnit"), m_selectedUnit);
    // Only records from m_unitsLockedCount on are written from memory; sections below that keep
    // what the file holds.
    for (int i = m_unitsLockedCount; i < UnitsCount(); ++i) {
        const QString section = unitSection(i);
        const UnitRecord& u = m_units[std::size_t(i)];
        writeUnit(ini, section, u);
    }
    // Save records any failure in m_saveFailures and its result is returned.
    return ini.Save(m_saveFailures);
}
