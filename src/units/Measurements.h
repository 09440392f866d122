#pragma once

#include "units/UnitRecord.h"

#include <QString>

#include <optional>
#include <vector>

class IniFile;
class TSaveFailures;

// The unit catalogue: the built-in ("locked") units first, then the user's
// custom units, kept in the store "angles.ini". The store is read from the
// per-user copy when one exists, else from the program folder; a save
// writes the per-user copy (only when it exists, never creating it) and the
// program folder's file.
//
// Guards against a damaged store, all chosen so that the display never
// crashes nor shows inf or nan:
//  - UnitsCount and UnitsLockedCount are taken within 0 .. MaxUnitsCount;
//  - a write at an index below 0 or at/after MaxUnitsCount is refused;
//  - a SelectedUnit outside the catalogue is kept as stored, but the display
//    uses unit 0 instead (DisplayUnit), or plain degrees when there is none;
//  - conversions by a unit whose factors are unusable (0, not finite) or by
//    an index outside the catalogue work as degrees (factors 1 and 1).
class TMeasurements {
public:
    // More units than any menu can offer; it bounds what a damaged
    // "UnitsCount" or a far-off write can allocate.
    static constexpr int MaxUnitsCount = 1000;

    // Loads from the per-user copy at DefaultUserStoreCandidate() when that
    // file exists, else from programFolder + "angles.ini".
    explicit TMeasurements(const QString& programFolder);
    // The same with the per-user copy looked for at userStoreCandidate.
    TMeasurements(const QString& programFolder, const QString& userStoreCandidate);

    // An installed program's catalogue: read from the per-user copy at
    // userStorePath when it exists, else from the shipped store; saved into
    // the per-user copy only (made, with its folder, by the first save that
    // changes anything), as the shipped store is read-only.
    struct TInstalledStores {
        QString ShippedStorePath;
        QString UserStorePath;
    };
    explicit TMeasurements(const TInstalledStores& stores);

    // $XDG_CONFIG_HOME/Kelvaro/config/angles.ini, with ~/.config standing in
    // when XDG_CONFIG_HOME is unset, empty or not an absolute path.
    static QString DefaultUserStoreCandidate();

    const QString& ProgramStorePath() const { return m_programStorePath; }
    // The per-user copy in use, or empty when there is none.
    const QString& UserStorePath() const { return m_userStorePath; }

    int UnitsCount() const { return static_cast<int>(m_units.size()); }
    int UnitsLockedCount() const { return m_unitsLockedCount; }
    int SelectedUnit() const { return m_selectedUnit; }

    // Per-field reads; an index outside the catalogue gives the empty value
    // (empty name, 0, false).
    QString Name(int index) const;
    long double PixelNum(int index) const;
    long double UnitNum(int index) const;
    int DecimalNum(int index) const;
    bool NumeratorIsPI(int index) const;
    int Denominator(int index) const;
    int Padding(int index) const;
    bool NegativeAngles(int index) const;
    UnitRecord Unit(int index) const;

    // Per-field writes. An index at or after the end first grows the
    // catalogue to index + 1 (new units empty). Returns false, changing
    // nothing, for an index below 0 or at/after MaxUnitsCount. Writing does
    // not save.
    bool SetName(int index, const QString& value);
    bool SetPixelNum(int index, long double value);
    bool SetUnitNum(int index, long double value);
    bool SetDecimalNum(int index, int value);
    bool SetNumeratorIsPI(int index, bool value);
    bool SetDenominator(int index, int value);
    bool SetPadding(int index, int value);
    bool SetNegativeAngles(int index, bool value);
    bool SetUnit(int index, const UnitRecord& unit);

    // Truncates or extends to n units (new ones empty), n taken within
    // 0 .. MaxUnitsCount. SelectedUnit is left as it is.
    void ResizeCatalogue(int n);
    // Selects i when it lies in the catalogue and differs; otherwise nothing.
    void SelectUnit(int index);

    // The unit the measurement is shown in: SelectedUnit when it lies in the
    // catalogue, else 0, else -1 (no units: DisplayUnit is plain degrees).
    int DisplayUnitIndex() const;
    UnitRecord DisplayUnit() const;

    long double UnitValueFromDegrees(long double degrees, int index) const;
    long double DegreesFromUnitValue(long double value, int index) const;

    // Writes UnitsCount, SelectedUnit and the custom units' sections into
    // the per-user copy (when in use) and the program folder's store; every
    // other line of the files stays as it was. A file that exists but cannot
    // be read is left alone rather than replaced by a stub. Returns whether
    // every write worked; callers may ignore it.
    bool SaveCatalogue() const;
    // Told when a save fails; null: the error stream. It outlives the catalogue.
    void SetSaveFailures(TSaveFailures* failures) { m_saveFailures = failures; }

private:
    void Load(const IniFile& ini);
    // seedPath: the file whose lines a new file at path starts from.
    bool SaveTo(const QString& path, const QString& seedPath = {}) const;
    const UnitRecord* Find(int index) const;
    template <typename Change> bool WriteAt(int index, Change change);

    QString m_programStorePath;
    QString m_userStorePath;
    bool m_programStoreWritable = true;
    // The catalogue as an installed program read it from the shipped store.
    struct TCatalogueState {
        std::vector<UnitRecord> Units;
        int SelectedUnit = 0;
    };
    std::optional<TCatalogueState> m_asLoaded;
    std::vector<UnitRecord> m_units;
    TSaveFailures* m_saveFailures = nullptr;
    int m_unitsLockedCount = 6;
    int m_selectedUnit = 0;
};
