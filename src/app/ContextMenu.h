#pragma once

#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorWindow.h"

#include <QMenu>
#include <QString>

#include <utility>
#include <vector>

class QAction;
class QActionGroup;

// The protractor's popup menu "PopupMenu1": the units and skins to choose
// from, the options, the angle commands and the way out. It builds itself
// and keeps its check marks and greyed items in step with the options, the
// state, the catalogue and the window; every item runs a command of the
// commands object.
//
// Items carry their program names as object names ("mnuStayOnTop", ...);
// unit and skin items carry their tag (unit index, skin index) as data.
class TContextMenu : public QMenu {
    Q_OBJECT

public:
    explicit TContextMenu(TProtractorCommands& commands, QWidget* parent = nullptr);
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
    // options, the state, the catalogue and the window, without any side effect.
    void RefreshItems();

private:
    QAction* AddNamed(QMenu* menu, const QString& name, const QString& caption, bool checkable = false);
    QAction* AddOption(QMenu* menu, const QString& name, const QString& caption, TOption option);
    QMenu* AddSubmenu(QMenu* menu, const QString& name, const QString& caption);
    void SyncUnitChecks();
    void SyncSkinChecks();
    void EnableFor(QAction* item, TWindowCommand command);

    TProtractorCommands& m_commands;
    IProtractorWindow& m_window;

    QMenu* m_unitsMenu = nullptr;
    QMenu* m_skinsMenu = nullptr;
    QActionGroup* m_unitGroup = nullptr;
    QActionGroup* m_skinGroup = nullptr;
    std::vector<std::pair<QAction*, TOption>> m_optionItems;
    QAction* m_customUnits = nullptr;
    QAction* m_zeroAngle = nullptr;
    QAction* m_low = nullptr;
    QAction* m_high = nullptr;
    QAction* m_defaultSkin = nullptr;
    QAction* m_separator3 = nullptr;
    QAction* m_aboutThisSkin = nullptr;
    QAction* m_moreSkins = nullptr;
    QAction* m_runAtStart = nullptr;
    QAction* m_transparency = nullptr;
    QAction* m_magnifier = nullptr;
    QAction* m_help = nullptr;
    QAction* m_webLink = nullptr;
    QAction* m_open = nullptr;
};
