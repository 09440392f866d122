#pragma once

#include <QRect>
#include <QString>

// The menu commands whose windows or services belong to the window hosting
// the menu. An item whose command the host does not support is shown greyed,
// so the menu keeps its shape while the piece behind it is missing.
enum class TMenuCommand {
    CustomUnits,     // "校准单位"
    AboutThisSkin,   // "关于此皮肤"
    MoreSkins,       // "获取更多皮肤"
    Transparency,    // "透明度"
    Magnifier,       // "放大镜"
    Help,            // "帮助"
    WebSite,         // "访问网站"
    RunAtStart,      // "开机时运行"
};

// What the context menu asks of the protractor window.
class IContextMenuHost {
public:
    virtual ~IContextMenuHost() = default;

    // Asked whenever the menu is built or opens.
    virtual bool Supports(TMenuCommand command) const = 0;

    virtual void ShowCustomUnitsDialog() = 0;
    virtual void ShowAboutThisSkin() = 0;
    // The maker's link page; an empty action is the home page.
    virtual void OpenWebLink(const QString& action) = 0;
    virtual void ShowTransparency() = 0;
    virtual void LaunchMagnifier() = 0;
    virtual void ShowHelp() = 0;
    // Writes or removes the start-up entry; the option is already stored.
    virtual void SetRunAtStart(bool on) = 0;

    // Puts the window above others or not, after the option "StayOnTop".
    virtual void ApplyStayOnTop() = 0;
    // Rebuilds the scene from the skin list's current skin. The current skin
    // object may have been replaced (new skin chosen, skin list rebuilt), so
    // everything holding it must be pointed at the new one here.
    virtual void RebuildLayers() = 0;
    // Ends the program rather than hiding it to the tray.
    virtual void CloseForGood() = 0;
    // In desktop-bitmap coordinates.
    virtual QRect PrimaryScreenRect() const = 0;
    virtual void RestoreFromTray() = 0;
    // Whether the window is hidden in the tray; "显示量角器" shows only then.
    virtual bool HiddenInTray() const = 0;
};
