#pragma once

#include "app/ContextMenu.h"
#include "app/FirstCopyLock.h"
#include "app/TitlePacer.h"
#include "app/TrayBehaviour.h"
#include "app/WindowBehaviours.h"
#include "platform/QtKelvaroRegistry.h"
#include "platform/QtQuestionService.h"
#include "platform/QtShellService.h"
#include "platform/QtTrayIcon.h"
#include "automation/DeferredMessages.h"
#include "automation/ProtractorAutomation.h"
#include "platform/CursorTable.h"
#include "platform/LayeredWindow.h"
#include "platform/QtCursorPosition.h"
#include "platform/QtKeyState.h"
#include "platform/QtRepeatTimer.h"
#include "platform/QtTickCounter.h"
#include "protractor/ProtractorController.h"
#include "protractor/ProtractorWindow.h"

#include "platform/DesktopBeneath.h"
#include "protractor/LoupeController.h"
#include "protractor/LoupeHost.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

// The protractor window: a desktop-sized layered window that turns the
// window system's events into calls of the protractor's controller, passes
// the controller's frames to its presenter, and does what only a window can
// (dialogs, tray, cursors, clipboard, and reading the desktop beneath for
// the fits and the loupe).
// State changes only mark the scene dirty; the scene is brought up to date
// once the event loop has nothing else to do, so a burst of changes costs
// one redraw.
class TfrmMain : public TLayeredWindow,
                 private IProtractorWindow,
                 private IWindowBehaviourHost,
                 private IFrameOutput,
                 private ILoupeHost {
    Q_OBJECT

public:
    // `presenter` shows the window on the desktop the program runs on;
    // `messages` puts what the protractor has to tell in front of the user
    // (after the reply while a bus call runs) and outlives the window.
    TfrmMain(const TProgramPaths& paths, std::unique_ptr<IPresenter> presenter, TDeferredMessages& messages,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // False when not even the default skin could be shown; the window is
    // then unusable and the program should end.
    bool HasSkin() const { return m_controller && m_controller->HasSkin(); }

    // Runs when the event loop is about to wait: redraws what changed.
    void IdleUpdate();
    // Saves the options and the unit catalogue, once, as a real close does.
    void SaveOnClose();
    // The end of a hidden start ("/m"): the window goes to the tray once the
    // event loop runs.
    void FinishHiddenStart();
    // The bus started the program for a client: it ends, saving as on quit,
    // once every client that called it has left, unless the user took over.
    void EndWhenClientsLeave();
    // The desktop's launcher asked for the program (org.freedesktop.Application):
    // it shows, in front, and stays like a copy the user started.
    void ActivateFromDesktop();

    TProtractorController& Controller() { return *m_controller; }
    TProtractorState& State() { return m_controller->State(); }
    TDexelOptions& Options() { return m_controller->Options(); }
    TMeasurements& Units() { return m_controller->Units(); }
    TSkinList& Skins() { return m_controller->Skins(); }
    TScene& Scene() { return m_controller->Scene(); }
    TMouseInteraction& Mouse() { return m_controller->Mouse(); }
    TMotionCommands& Motion() { return m_controller->Motion(); }
    TProtractorCommands& Commands() { return m_controller->Commands(); }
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
    // What only the window can do, for the commands, the mouse and the keys.
    bool Supports(TWindowCommand command) const override;
    void ShowHelp() override;
    void ShowCustomUnitsDialog() override;
    void ShowAboutThisSkin() override;
    void ShowTransparency() override;
    void LaunchMagnifier() override;
    void OpenWebLink(const QString& action) override;
    void ShowError(const QString& text) override;
    void CloseForGood() override;
    void HideOrClose() override;
    void HideToTray() override;
    void RestoreFromTray() override;
    bool HiddenInTray() const override;
    void StartSecondCopy() override;
    QRect PrimaryScreenRect() const override;
    void ApplyStayOnTop() override;
    void ApplyRunAtStart() override;
    void ApplyLoupe() override;
    void RebuildLayers() override;
    void SetBusy(bool busy) override;
    void SetCursorId(int id) override;
    void ShowTooltipNow(const QString& text, const QPoint& at) override;
    void ShowContextMenu(const QPoint& at) override;
    QString ClipboardText() const override;
    void SetClipboardText(const QString& text) override;
    TBeneathFit<double> EdgeBeneathArm(TArm arm) override;
    TBeneathFit<TCornerBeneath> CornerBeneathCentre() override;
    void ShowFittedCorner(const TCornerBeneath& corner) override;

    // The desktop beneath the window over area, without the window's pixels.
    // The desktop beneath the protractor over area; when the compositor
    // does not repaint in time, the protractor's translucent pixels are
    // taken back out of the screen and its nearly opaque ones stay.
    // waitMs bounds the wait for the compositor's repaint (X11).
    std::optional<TDesktopBeneath> ReadBeneath(const QRect& area, int waitMs = 250);
    // Where a first start puts the centre: 200 px right of and 150 px below
    // the primary monitor's corner, whatever the monitor layout.
    QPoint FirstStartPlace() const;

    // What the window behaviours ask of the window.
    void HideWindow() override;
    void ShowWindow() override;
    void CloseWindow() override;
    void ResetCloseControl() override;
    void MarkSceneDirty() override;

    // What the loupe reads of the screen and tells the user.
    bool ScreenReadsQuickly() override;
    std::optional<TDesktopRead> ReadUnder(const QRect& area) override;
    std::optional<TDesktopRead> ReadAhead(const QRect& area) override;
    void TellLater(const QString& text) override;

    // Where the controller's frames go.
    void Present(const QRegion& damage) override;
    void ShowTitle(const QString& title) override;

    // The small windows show the program's pointer cursors screen-wide.
    void ShowScreenWideCursor(int id);

    TDeferredMessages& m_messages;
    QString m_programFolder; // where the read-only files are
    std::unique_ptr<TFirstCopyLock> m_copyLock;
    TQtKeyState m_keys;
    TQtCursorPosition m_cursorPosition;
    TQtTickCounter m_ticks;
    TQtRepeatTimer m_repeat;
    std::unique_ptr<TProtractorController> m_controller;
    TQtRepeatTimer m_loupeFade; // its ticks only wake the event loop
    std::unique_ptr<TLoupeController> m_loupe; // draws into the controller's scene
    TCursorTable m_cursors;
    // Last, so that they go first: they refer to everything above.
    std::unique_ptr<TContextMenu> m_menu;
    std::unique_ptr<TProtractorAutomation> m_automation;
    std::unique_ptr<class TfrmTransparency> m_transparency;
    // The one open help window and units dialog, each brought to the front
    // when asked for again.
    QPointer<class TAboutBox> m_help;
    QPointer<class TfrmCustomUnits> m_customUnits;
    TQtTrayIcon m_trayIcon;
    TQtShellService m_shell;
    TQtQuestionService m_questions;
    TQtKelvaroRegistry m_registry;
    std::unique_ptr<TTrayBehaviour> m_tray;
    std::unique_ptr<TWindowBehaviours> m_behaviours;
    QMetaObject::Connection m_idleConnection;
    TTitlePacer m_title{[this](const QString& title) { setWindowTitle(title); }};
    std::unique_ptr<class TWaitCursor> m_busy; // the hourglass of a slow command
    bool m_inIdle = false;
};
