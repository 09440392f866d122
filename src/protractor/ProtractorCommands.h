#pragma once

#include "protractor/ProtractorState.h"
#include "protractor/ProtractorWindow.h"
#include "settings/ProgramPaths.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class IMessageService;

class IProtractorWindow;
class TDexelOptions;
class TMeasurements;
class TSkinList;

// The switches of the options file that the menu, the keys and the bus turn.
enum class TOption {
    StayOnTop, // "总在最上面"
    ColorBars, // "细颜色条"
    Tooltips, // "显示工具提示"
    RunAtStart, // "开机时运行"
    HideSplash, // "隐藏初始屏幕"
    StickyAngle, // "粘性角度"
    LinkAngles, // "链角度"
    Quality, // "皮肤质量": on is "高"
    Loupe, // key M
};

// What a command changed that the menu shows.
enum class TCommandChange {
    Checks, // an option, the unit, the skin or the zero angle
    UnitCatalogue, // units added, removed or renamed
    SkinList, // the skin list was replaced
};

// How much of the program learns of a new unit at once.
enum class TUnitSelection {
    ShowNow, // the readout and the menu's mark follow at once
    SelectionOnly, // scripts: the readout follows at the next redraw
};

// Every command of the protractor, whichever route it comes by: the menu,
// the keys, the mouse's controls and the bus all call these, so each command
// has one behaviour. What only the window can do is asked of the window.
class TProtractorCommands {
public:
    // skins is the window's own pointer: a rescan replaces the list when the
    // skins folders changed. paths says where the skins folders and the
    // default skin are; messages: what a new skin list tells the user.
    TProtractorCommands(TProtractorState& state, TDexelOptions& options, TMeasurements& units,
                        std::unique_ptr<TSkinList>& skins, const TProgramPaths& paths, IProtractorWindow& window,
                        IMessageService& messages);

    TProtractorState& State() { return m_state; }
    TDexelOptions& Options() { return m_options; }
    TMeasurements& Units() { return m_units; }
    // Null only while no skin list could be made.
    TSkinList* Skins() const { return m_skins.get(); }
    IProtractorWindow& Window() { return m_window; }

    // One listener, told after a command changed what it shows.
    void SetChangeListener(std::function<void(TCommandChange)> listener) { m_changed = std::move(listener); }

    // Stores the option, saves the options file and applies it.
    void SetOption(TOption option, bool on);
    bool Option(TOption option) const;

    void SwapAngles();
    // The arm's stored angle and length as a script gives them (checked and
    // brought into range by the script's object); drawn at the next redraw.
    void SetArmAngle(TArm arm, float degrees);
    void SetArmLength(TArm arm, float length);
    // The centre goes to (x, y) of the window; the options follow at the
    // next redraw.
    void MoveBaseTo(int x, int y);
    // The protractor is drawn again at the next redraw.
    void Redraw();
    // Back to the initial shape in the middle of the primary screen.
    void CenterOnScreen();
    // On: the angle between the arms becomes the zero; off: no offset.
    void SetZeroAngle(bool on);
    // Turns the arm about the centre onto the straight edge on the desktop
    // beneath it and returns its new stored angle; without an edge, or
    // when the screen cannot be read, nothing changes, a hint beside the arm
    // says which, and why receives it.
    std::optional<double> FitArmToEdge(TArm arm, TFitFailure* why = nullptr);
    // Moves the centre onto the vertex of the corner on the desktop near it
    // (the nearest whole position) and turns the arms onto its edges, the
    // lengths kept; returns the sub-pixel vertex and the new angles. Without
    // a corner, or when the screen cannot be read, nothing changes, a hint
    // beside the centre says which, and why receives it.
    std::optional<TCornerBeneath> FitCorner(TFitFailure* why = nullptr);
    // The hint for a fit that changed nothing.
    static QString FitFailureHint(TFitFailure failure, bool corner);

    void SelectUnit(int index, TUnitSelection effect = TUnitSelection::ShowNow);
    // Modal; only where the window has the dialog.
    void ShowCustomUnitsDialog();
    // The catalogue was changed and saved elsewhere (the custom units dialog).
    void UnitsChanged();

    // Makes skin index current (under an hourglass), saves it as "skinPath"
    // and rebuilds the scene; an index outside the list keeps the skin.
    // Returns an error message when a different skin of the list could not
    // be loaded, else empty.
    QString SelectSkin(int index);
    // Reads the current skin from its files again.
    void ReloadSkin();
    // The arm's colour bar steps to its next colour (kept in the options).
    void NextArmColour(TArm arm);
    // Before the menu opens: a new list when the skins folders changed, and
    // the chosen arm colours passed to the current skin.
    void RescanSkins();

    // 100 = opaque; the option "Transparency" is 100 minus it, not saved
    // until the next save of the options file.
    int OpacityPercent() const;
    void SetOpacityPercent(int percent);

    void ShowHelp();
    void ShowAboutThisSkin();
    void ShowTransparency();
    void LaunchMagnifier();
    void OpenWebLink(const QString& action);
    // The program ends. Touches nothing after asking the window.
    void Quit();
    void HideOrClose();
    void HideToTray();
    void RestoreFromTray();
    void StartSecondCopy();

private:
    void Changed(TCommandChange change);

    TProtractorState& m_state;
    TDexelOptions& m_options;
    TMeasurements& m_units;
    std::unique_ptr<TSkinList>& m_skins;
    TProgramPaths m_paths;
    IProtractorWindow& m_window;
    IMessageService& m_messages;
    std::function<void(TCommandChange)> m_changed;
};
