#pragma once

#include "app/ContextMenuHost.h"
#include "settings/ProgramPaths.h"

#include <QMenu>
#include <QString>

#include <memory>

class QAction;
class QActionGroup;
class TDexelOptions;
class TMeasurements;
class TProtractorState;
class TSkinList;

// The protractor's popup menu "PopupMenu1" and the commands behind it: the
// units and skins to choose from, the options, the angle commands and the way
// out. Every option command stores its value in the options object and saves
// the options file at once. What needs a window or service of the program
// (dialogs, links, the tray, the start-up entry) is asked of the host.
//
// Items carry their program names as object names ("mnuStayOnTop", ...);
// unit and skin items carry their tag (unit index, skin index) as data.
class TContextMenu : public QMenu {
    Q_OBJECT

public:
    // skins is the window's own pointer: the menu replaces the list when the
    // skins folders changed since it was built. paths says where the skins
    // folders and the default skin are.
    TContextMenu(TDexelOptions& options, TMeasurements& units, TProtractorState& state,
                 std::unique_ptr<TSkinList>& skins, const TProgramPaths& paths, IContextMenuHost& host,
                 QWidget* parent = nullptr);
    ~TContextMenu() override;

    // The item with this object name, or null.
    QAction* Item(const QString& name) const;

    // Rebuilt from scratch after the unit catalogue changed.
    void RebuildUnitsMenu();
    // Rebuilt after the skin list was replaced.
    void RebuildSkinsMenu();
    // Runs before the menu shows (aboutToShow): picks up a changed skins
    // folder, passes the chosen arm colours to the skin and brings every
    // check mark and greyed item up to date.
    void PopupMenu1Popup();
    // Check marks, radio groups, greyed items and "显示量角器" from the
    // options, the state, the catalogue and the host, without any side effect.
    void RefreshItems();

    // -1: custom units dialog; -2: zero angle on/off; 0 or more: that unit.
    void ChooseUnit(int tag);
    // Makes skin index current, saves it as "skinPath" and rebuilds the scene.
    void SelectSkin(int index);
    void ShowCustomUnitsDialog();

    void SetQuality(bool high);
    void SetStayOnTop(bool on);
    void SetColorBars(bool on);
    void SetTooltips(bool on);
    void SetRunAtStart(bool on);
    void SetHideSplash(bool on);
    void SetStickyAngle(bool on);
    void SetLinkAngles(bool on);
    void SwapAngles();
    void CenterOnScreen();

private:
    QAction* addNamed(QMenu* menu, const QString& name, const QString& caption, bool checkable = false);
    QMenu* addSubmenu(QMenu* menu, const QString& name, const QString& caption);
    void SetZeroAngle(bool on);
    void syncUnitChecks();
    void syncSkinChecks();
    void enableFor(QAction* item, TMenuCommand command);

    TDexelOptions& m_options;
    TMeasurements& m_units;
    TProtractorState& m_state;
    std::unique_ptr<TSkinList>& m_skins;
    TProgramPaths m_paths;
    IContextMenuHost& m_host;

    QMenu* m_unitsMenu = nullptr;
    QMenu* m_skinsMenu = nullptr;
    QActionGroup* m_unitGroup = nullptr;
    QActionGroup* m_skinGroup = nullptr;
    QAction* m_customUnits = nullptr;
    QAction* m_zeroAngle = nullptr;
    QAction* m_low = nullptr;
    QAction* m_high = nullptr;
    QAction* m_defaultSkin = nullptr;
    QAction* m_separator3 = nullptr;
    QAction* m_aboutThisSkin = nullptr;
    QAction* m_moreSkins = nullptr;
    QAction* m_stayOnTop = nullptr;
    QAction* m_colorBars = nullptr;
    QAction* m_tooltips = nullptr;
    QAction* m_runAtStart = nullptr;
    QAction* m_hideSplash = nullptr;
    QAction* m_transparency = nullptr;
    QAction* m_magnifier = nullptr;
    QAction* m_help = nullptr;
    QAction* m_webLink = nullptr;
    QAction* m_sticky = nullptr;
    QAction* m_link = nullptr;
    QAction* m_open = nullptr;
};
