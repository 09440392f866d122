#pragma once

#include "protractor/ProtractorState.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>

// The commands whose dialog or service belongs to the window. An item whose
// command the window does not support is shown greyed, so the menu keeps its
// shape while the piece behind it is missing.
enum class TWindowCommand {
    CustomUnits, // "校准单位"
    AboutThisSkin, // "关于此皮肤"
    MoreSkins, // "获取更多皮肤"
    Transparency, // "透明度"
    Magnifier, // "放大镜"
    Help, // "帮助"
    WebSite, // "访问网站"
    RunAtStart, // "开机时运行"
};

// Why a fit on the desktop beneath the protractor changed nothing.
enum class TFitFailure {
    NothingFound, // the screen was read; nothing there qualifies
    NoScreen, // the screen cannot be read here (no way to read it, or it failed)
    ScreenTooSlow, // the screen did not show the desktop within the wait
    AwaitingPermission, // the desktop has not yet answered whether the program may read it
};

// What a fit on the desktop beneath the protractor found, or why nothing.
template <typename T> struct TBeneathFit {
    std::optional<T> Found;
    TFitFailure Failure = TFitFailure::NothingFound;
};

// A corner found on the desktop: its vertex to a fraction of a pixel
// (desktop pixels, whole numbers at pixel centres) and the arms' angles in
// degrees that lie along its edges.
struct TCornerBeneath {
    QPointF Vertex;
    double AngleA = 0;
    double AngleB = 0;
};

// What only the protractor window can do: its dialogs, links and message
// boxes, closing and hiding it, the pointer and tooltip over it, the
// clipboard and the desktop beneath it. The commands, the mouse and the
// keyboard logic ask it; it holds no command logic of its own.
class IProtractorWindow {
public:
    virtual ~IProtractorWindow() = default;

    // Asked whenever the menu is built or opens.
    virtual bool Supports(TWindowCommand command) const = 0;

    virtual void ShowHelp() = 0;
    // Modal; returns when the dialog is closed.
    virtual void ShowCustomUnitsDialog() = 0;
    virtual void ShowAboutThisSkin() = 0;
    virtual void ShowTransparency() = 0;
    virtual void LaunchMagnifier() = 0;
    // The maker's link page; an empty action is the home page.
    virtual void OpenWebLink(const QString& action) = 0;
    // Tells the user that something could not be done (a message box that
    // waits for an answer).
    virtual void ShowError(const QString& text) = 0;

    // Ends the program, saving as on quit. The window must not be destroyed
    // inside this call.
    virtual void CloseForGood() = 0;
    // The close control: to the tray or the end of the program.
    virtual void HideOrClose() = 0;
    virtual void HideToTray() = 0;
    virtual void RestoreFromTray() = 0;
    // Whether the window is hidden in the tray; "显示量角器" shows only then.
    virtual bool HiddenInTray() const = 0;
    // A second copy of the program, no arguments, in a normal window.
    virtual void StartSecondCopy() = 0;
    // In desktop-bitmap coordinates.
    virtual QRect PrimaryScreenRect() const = 0;

    // An option changed: the window applies it. The option is already stored.
    virtual void ApplyStayOnTop() = 0;
    virtual void ApplyRunAtStart() = 0;
    virtual void ApplyLoupe() = 0;
    // Rebuilds the scene from the skin list's current skin. The current skin
    // object may have been replaced (new skin chosen, skin list rebuilt, skin
    // reloaded), so everything holding it must be pointed at the new one.
    virtual void RebuildLayers() = 0;
    // The hourglass, while a slow command runs.
    virtual void SetBusy(bool busy) = 0;

    // Shows cursor id 1..16 on the window and screen-wide.
    virtual void SetCursorId(int id) = 0;
    // Shows the tooltip text at once at the point (an empty text hides it).
    virtual void ShowTooltipNow(const QString& text, const QPoint& at) = 0;
    virtual void ShowContextMenu(const QPoint& at) = 0;

    // The clipboard's plain text, empty when it holds none.
    virtual QString ClipboardText() const = 0;
    virtual void SetClipboardText(const QString& text) = 0;

    // The angle in degrees of the straight edge on the desktop beneath the
    // arm, fitted from where the arm points now; nothing when none qualifies
    // or the screen could not be read.
    virtual TBeneathFit<double> EdgeBeneathArm(TArm arm) = 0;
    // The corner on the desktop whose vertex lies near the centre, arm A's
    // angle turned onto the edge nearer it and arm B's onto the other.
    virtual TBeneathFit<TCornerBeneath> CornerBeneathCentre() = 0;
    // The loupe shows what a corner fit found for a moment.
    virtual void ShowFittedCorner(const TCornerBeneath& corner) = 0;
};
