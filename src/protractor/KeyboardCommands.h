#pragma once

#include "protractor/MouseInteraction.h"
#include "protractor/ProtractorState.h"

#include <QChar>
#include <QString>

#include <optional>

class TDexelOptions;
class TMeasurements;
class TMotionCommands;

// What the keyboard logic asks of the window around it.
class IKeyboardHost {
public:
    virtual ~IKeyboardHost() = default;
    // The clipboard's plain text, empty when it holds none.
    virtual QString ClipboardText() const = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // The next colour of an arm's colour bar (as its colour control does),
    // with the layers built again.
    virtual void NextArmColour(TArm arm) = 0;
    // Reads the current skin from its files again and rebuilds the layers.
    virtual void ReloadSkin() = 0;
    // The option commands of the menu: check mark, option, save.
    virtual void SetStickyAngle(bool on) = 0;
    virtual void SetLinkAngles(bool on) = 0;
    // A plain close (the program ends while QuitOnClose holds). The window
    // must not be destroyed inside this call.
    virtual void CloseWindow() = 0;
    // Only asked when both the tray icon and the right-click menu are on.
    virtual void HideToTray() = 0;
    // A second copy of the program, no arguments, in a normal window.
    virtual void StartSecondCopy() = 0;
    virtual void ShowHelp() = 0;
    // Turns the arm onto the straight edge on the desktop beneath it and
    // gives its new angle, or tells the user that there is none.
    virtual std::optional<double> FitArmToEdge(TArm arm) = 0;
    // Switches the loupe and saves the option.
    virtual void SetLoupe(bool on) = 0;
    // Tells the user that an entry could not be taken (a message box that
    // waits for an answer).
    virtual void ShowEntryError(const QString& text) = 0;
};

// What the user is told when Enter finds an entry that is not a number.
QString EntryErrorText(const QString& entry);

// How an Enter on the typed entry ended.
enum class TEntryOutcome {
    Applied,    // AngleB set, Typing cleared
    Pending,    // an operator alone: nothing changed, still typing
    Rejected,   // not a number: nothing changed, still typing
};

// Single-key commands and the typed-angle entry of the protractor window.
// Keys are Qt key codes with the modifiers held; typed characters arrive
// separately, so the keypad's digits and operators work like the main keys.
class TKeyboardCommands {
public:
    TKeyboardCommands(TProtractorState& state, TMotionCommands& motion, TMouseInteraction& mouse,
                      const TMeasurements& units, const TDexelOptions& options, IKeyboardHost& host);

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
    IKeyboardHost& m_host;
};
