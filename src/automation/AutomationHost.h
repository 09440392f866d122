#pragma once

#include "protractor/ProtractorState.h"

#include <QString>

#include <optional>

class TDexelOptions;
class TMeasurements;

// What the automation objects ask of the protractor window. The objects keep
// no state of their own: every member reads or changes what the window owns,
// and every command goes through the same window operation the menu uses, so
// a script and the user always get the same effects.
class IAutomationHost {
public:
    virtual ~IAutomationHost() = default;

    // The window's own objects; writes through them take effect with the
    // next redraw (the members set SceneDirty where the drawing changes).
    virtual TProtractorState& State() = 0;
    virtual TDexelOptions& Options() = 0;
    virtual TMeasurements& Units() = 0;

    // Option commands as the menu runs them: check mark, option, save.
    virtual void SetStickyAngle(bool on) = 0;
    virtual void SetLinkAngles(bool on) = 0;
    // Also applies the topmost state again and marks the scene dirty.
    virtual void SetStayOnTop(bool on) = 0;

    // 100 = opaque; the option "Transparency" is 100 minus it.
    virtual int OpacityPercent() const = 0;
    // percent already lies in 10 .. 100; rebuilds and redraws at once.
    virtual void SetOpacityPercent(int percent) = 0;

    virtual void ShowHelp() = 0;
    // An empty action is the maker's home page.
    virtual void OpenWebLink(const QString& action) = 0;
    // The close control: to the tray or the end of the program.
    virtual void HideOrClose() = 0;
    virtual void RestoreFromTray() = 0;
    // Modal; returns when the dialog is closed.
    virtual void ShowCustomUnitsDialog() = 0;
    // Exchanges the arms and marks the scene dirty.
    virtual void SwapAngles() = 0;
    // Closes the window for good: saves, fires OnQuit, ends the program.
    virtual void CloseWindow() = 0;

    // Turns the arm about the centre onto the straight edge on the desktop
    // beneath it and returns its new stored angle; nothing when no edge
    // qualifies (nothing changes then).
    virtual std::optional<double> FitArmToEdge(TArm arm) = 0;

    // The skin catalogue, read only.
    virtual int SkinsCount() const = 0;
    virtual int SelectedSkin() const = 0;
    virtual QString SkinFolder() const = 0;
    // index lies in 0 .. SkinsCount() - 1.
    virtual QString SkinName(int index) const = 0;
    virtual QString SkinPath(int index) const = 0;
    // The menu's skin switch (hourglass, select, "skinPath" saved, rebuild).
    // index is not negative; at or beyond the end it keeps the skin. Returns
    // an error message when the new skin could not be loaded, else empty.
    virtual QString SelectSkin(int index) = 0;
};
