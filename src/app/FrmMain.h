#pragma once

#include "app/ContextMenu.h"
#include "app/FirstCopyLock.h"
#include "app/CustomUnitsHost.h"
#include "app/TrayBehaviour.h"
#include "app/WindowBehaviours.h"
#include "platform/QtKelvaroRegistry.h"
#include "platform/QtQuestionService.h"
#include "platform/QtShellService.h"
#include "platform/QtTrayIcon.h"
#include "automation/AutomationHost.h"
#include "automation/AutomationObjects.h"
#include "app/ContextMenuHost.h"
#include "platform/CursorTable.h"
#include "platform/LayeredWindow.h"
#include "platform/QtCursorPosition.h"
#include "platform/QtKeyState.h"
#include "platform/QtRepeatTimer.h"
#include "platform/QtTickCounter.h"
#include "protractor/KeyboardCommands.h"
#include "protractor/MotionCommands.h"
#include "protractor/MouseInteraction.h"
#include "protractor/ProtractorState.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"
#include "skins/SkinList.h"
#include "units/Measurements.h"
#include "settings/ProgramPaths.h"

#include "platform/DesktopBeneath.h"
#include "protractor/LoupePicture.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

#include <memory>

// The protractor window: a desktop-sized layered window that owns the
// options, the unit catalogue, the skins, the protractor state and its scene,
// and forwards the window system's events to them. State changes only mark
// the scene dirty; the scene is brought up to date once the event loop has
// nothing else to do, so a burst of changes costs one redraw.
class TfrmMain : public TLayeredWindow,
                 private IMouseHost,
                 private IKeyboardHost,
                 private IContextMenuHost,
                 private IAutomationHost,
                 private ICustomUnitsHost,
                 private IWindowBehaviourHost {
    Q_OBJECT

public:
    explicit TfrmMain(const TProgramPaths& paths, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // False when not even the default skin could be shown; the window is
    // then unusable and the program should end.
    bool HasSkin() const { return m_skins && m_skins->CurrentSkin && !m_skins->CurrentSkin->ImageFailed; }

    // Runs when the event loop is about to wait: redraws what changed.
    void IdleUpdate();
    // Saves the options and the unit catalogue, once, as a real close does.
    void SaveOnClose();
    // The end of a hidden start ("/m"): the window goes to the tray once the
    // event loop runs.
    void FinishHiddenStart();
    // The maker's link page; an empty action is the home page.
    void OpenWebLink(const QString& action) override;
    // The bus started the program for a client: it ends, saving as on quit,
    // once every client that called it has left, unless the user took over.
    void EndWhenClientsLeave();

    TProtractorState& State() override { return m_state; }
    TDexelOptions& Options() override { return *m_options; }
    TMeasurements& Units() override { return *m_units; }
    TSkinList& Skins() { return *m_skins; }
    TScene& Scene() { return *m_scene; }
    TMouseInteraction& Mouse() { return *m_mouse; }
    TMotionCommands& Motion() { return *m_motion; }
    TContextMenu& Menu() { return *m_menu; }

signals:
    // After every completed scene update.
    void SceneUpdated();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the mouse logic asks of the window.
    void SetCursorId(int id) override;
    void ShowTooltipNow(const QString& text, const QPoint& at) override;
    void StartControlMotion(TSkinControl control, int step) override;
    void StopMotion() override;
    void HideOrClose() override;
    void ShowContextMenu(const QPoint& at) override;
    void RebuildLayers() override;
    void ApplyStayOnTop() override;

    // What the keyboard commands ask of the window.
    QString ClipboardText() const override;
    void SetClipboardText(const QString& text) override;
    void NextArmColour(TArm arm) override;
    void ReloadSkin() override;
    void SetStickyAngle(bool on) override;
    void SetLinkAngles(bool on) override;
    void CloseWindow() override;
    void HideToTray() override;
    void StartSecondCopy() override;
    void ShowHelp() override;
    // Both the key and the bus: the arm turned onto the edge beneath it, or
    // a hint beside the arm and nothing.
    std::optional<double> FitArmToEdge(TArm arm) override;
    void SetLoupe(bool on) override;
    // The desktop beneath the window over area, without the window's pixels.
    std::optional<TDesktopBeneath> ReadBeneath(const QRect& area);
    // Shows, moves, fades or hides the loupe for the part being moved.
    void UpdateLoupe();
    void ShowEntryError(const QString& text) override;


    void PlaceOnFirstStart();
    // What the context menu asks of the window.
    bool Supports(TMenuCommand command) const override;
    void ShowCustomUnitsDialog() override;
    void ShowAboutThisSkin() override;
    void ShowTransparency() override;
    void LaunchMagnifier() override;
    void SetRunAtStart(bool on) override;
    void CloseForGood() override;
    QRect PrimaryScreenRect() const override;
    void RestoreFromTray() override;
    bool HiddenInTray() const override;

    // What the automation objects ask of the window.
    void SetStayOnTop(bool on) override;
    int OpacityPercent() const override;
    void SetOpacityPercent(int percent) override;
    void SwapAngles() override;
    int SkinsCount() const override;
    int SelectedSkin() const override;
    QString SkinFolder() const override;
    QString SkinName(int index) const override;
    QString SkinPath(int index) const override;
    QString SelectSkin(int index) override;

    // The custom units dialog changed the catalogue.
    void UnitsChanged() override;

    // What the window behaviours ask of the window.
    void HideWindow() override;
    void ShowWindow() override;
    void ResetCloseControl() override;
    void MarkSceneDirty() override;

    // The small windows show the program's pointer cursors screen-wide.
    void ShowScreenWideCursor(int id);

    TProgramPaths m_paths;
    QString m_programFolder;   // where the read-only files are
    std::unique_ptr<TFirstCopyLock> m_copyLock;
    std::unique_ptr<TDexelOptions> m_options;
    std::unique_ptr<TMeasurements> m_units;
    std::unique_ptr<TSkinList> m_skins;
    std::unique_ptr<TScene> m_scene;
    // The loupe: the desktop beneath, read once when a drag starts; the
    // last view drawn; the fade after the drag.
    std::optional<TDesktopBeneath> m_loupeDesktop;
    TLoupeView m_loupeView;
    QPoint m_loupeAt;
    std::optional<QPoint> m_loupePress;   // where the drag started
    QTimer m_loupeFade;
    QElapsedTimer m_loupeFadeClock;
    TProtractorState m_state;
    TQtKeyState m_keys;
    TQtCursorPosition m_cursorPosition;
    TQtTickCounter m_ticks;
    TQtRepeatTimer m_repeat;
    TCursorTable m_cursors;
    std::unique_ptr<TMotionCommands> m_motion;
    std::unique_ptr<TMouseInteraction> m_mouse;
    std::unique_ptr<TKeyboardCommands> m_keyboard;
    // Last, so that they go first: they refer to everything above.
    std::unique_ptr<TContextMenu> m_menu;
    std::unique_ptr<TKelvaroGyrolan> m_automation;
    class TClientLifetime* m_clientLifetime = nullptr;
    std::unique_ptr<class TfrmTransparency> m_transparency;
    TQtTrayIcon m_trayIcon;
    TQtShellService m_shell;
    TQtQuestionService m_questions;
    TQtKelvaroRegistry m_registry;
    std::unique_ptr<TTrayBehaviour> m_tray;
    std::unique_ptr<TWindowBehaviours> m_behaviours;
    QMetaObject::Connection m_idleConnection;
    bool m_saved = false;
    bool m_inIdle = false;
};
