#pragma once

#include "protractor/MouseInteraction.h"
#include "protractor/ProtractorState.h"

#include <QChar>
#include <QString>

#include <optional>

class IProtractorWindow;
class TDexelOptions;
class TMeasurements;
class TMotionCommands;
class TProtractorCommands;

// What the user is told when Enter finds an entry that is not a number.
QString EntryErrorText(const QString& entry);

// How an Enter on the typed entry ended.
enum class TEntryOutcome {
    Applied, // AngleB set, Typing cleared
    Pending, // an operator alone: nothing changed, still typing
    Rejected, // not a number: nothing changed, still typing
};

// Single-key commands and the typed-angle entry of the protractor window.
// Keys are Qt key codes with the modifiers held; typed characters arrive
// separately, so the keypad's digits and operators work like the main keys.
class TKeyboardCommands {
public:
    TKeyboardCommands(TProtractorState& state, TMotionCommands& motion, TMouseInteraction& mouse,
                      const TMeasurements& units, const TDexelOptions& options, TProtractorCommands& commands,
                      IProtractorWindow& window);

    // Returns whether the key ran a command; every key marks the scene dirty.
    bool FormKeyDown(int qtKey, TShiftState shift);
    // shift: the modifiers still held after the release.
    void FormKeyUp(TShiftState shift);
    // Returns whether the character was taken by the entry.
    bool FormKeyPress(QChar ch);

    void CopyMeasurement();
    // Returns whether the clipboard held a number (nothing changes otherwise).
    bool PasteAngle();
    // Evaluates MeasurementText as a typed entry.
    TEntryOutcome EvaluateEntry();

    // A plain decimal number: digits with at most one ".", at least one
    // digit, optionally signed when allowSign; no exponent, no spaces, no
    // locale separators. Anything else, or a value that does not fit a
    // double, gives nothing.
    static std::optional<double> ParseDecimal(const QString& text, bool allowSign);
    // The shortest text that reads back as v, with "." as separator.
    static QString DecimalText(double v);

private:
    bool ShiftArrow(int qtKey, TArm arm, int step);
    long double ToDegrees(long double value) const;

    TProtractorState& m_state;
    TMotionCommands& m_motion;
    TMouseInteraction& m_mouse;
    const TMeasurements& m_units;
    const TDexelOptions& m_options;
    TProtractorCommands& m_commands;
    IProtractorWindow& m_window;
};
