#include "app/FrmMain.h"

#include "app/FrmAboutThisSkin.h"
#include "app/FrmCustomUnits.h"
#include "app/FrmHelp.h"
#include "app/FrmTransparency.h"
#include "app/WaitCursor.h"
#include "automation/ClientLifetime.h"
#include "automation/DesktopActivation.h"
#include "platform/Autostart.h"
#include "skins/SkinMessages.h"
#include "platform/DesktopGeometry.h"
#include "services/MessageService.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QToolTip>
#include <QClipboard>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>

TfrmMain::TfrmMain(const TProgramPaths& paths, std::unique_ptr<IPresenter> presenter, QWidget* parent)
    : TLayeredWindow(std::move(presenter), parent)
    , m_paths(paths)
    , m_programFolder(paths.DataFolder())
    , m_keys(Presenter())
{
    setWindowTitle(QStringLiteral("Gyrolan"));
    m_options = std::make_unique<TDexelOptions>(paths.OptionsFile(), paths.DefaultSkinFile());
    m_units = paths.IsInstalled() ? std::make_unique<TMeasurements>(
                  TMeasurements::TInstalledStores{paths.ShippedUnitsFile(), paths.UserUnitsFile()})
                                  : std::make_unique<TMeasurements>(paths.DataFolder(), paths.UserUnitsFile());
    // A second copy leaves the shared files to the first one.
    m_copyLock = std::make_unique<TFirstCopyLock>(m_options->IniPath);
    m_options->SavesToFile = m_copyLock->IsFirstCopy();
    if (m_options->FirstTime) PlaceOnFirstStart();

    m_state.Options = m_options.get();
    m_state.Keys = &m_keys;
    m_state.LoadFrom(*m_options);

    m_skins = std::make_unique<TSkinList>(paths.SkinFolders(), m_options->skinPath, paths.DefaultSkinFile());
    const QRect desktop = Presenter().DesktopRect();
    m_state.MaxArmLength = TProtractorState::ComputeMaxArmLength(m_options->MaxLength, desktop.width(),
                                                                 desktop.height());

    SetStayOnTop(m_options->StayOnTop);
    // The scene composes straight into what the window pushes to the server.
    m_scene = std::make_unique<TScene>(PixelSize(), TScene::TPresentation::OnDemand);
    SetRenderer([this](QImage& target, const QRect& rect, QPoint origin, double scale) {
        m_scene->Render(target, rect, origin, scale);
    });
    if (HasSkin()) m_scene->RebuildLayers(*m_skins->CurrentSkin, *m_options, m_state);
    m_frames = std::make_unique<TFrameScheduler>(m_state, *m_scene, *m_options, *m_units);

    m_motion = std::make_unique<TMotionCommands>(m_state, m_cursorPosition, m_ticks, m_repeat);
    m_motion->SetSkin(m_skins->CurrentSkin.get());
    m_repeat.ConnectTick(this, [this] { m_motion->timMoverTimer(); });
    IProtractorWindow& window = *this;
    m_commands = std::make_unique<TProtractorCommands>(m_state, *m_options, *m_units, m_skins, m_paths, window);
    m_mouse = std::make_unique<TMouseInteraction>(m_state, *m_scene, *m_options, *m_motion, *m_commands, window);
    m_keyboard = std::make_unique<TKeyboardCommands>(m_state, *m_motion, *m_mouse, *m_units, *m_options, *m_commands,
                                                     window);
    m_menu = std::make_unique<TContextMenu>(*m_commands);
    m_tray = std::make_unique<TTrayBehaviour>(m_trayIcon, *m_options, m_programFolder, m_menu.get());
    IWindowBehaviourHost& behaviourHost = *this;
    m_behaviours = std::make_unique<TWindowBehaviours>(behaviourHost, *m_options, *m_tray, m_registry, m_shell,
                                                       m_questions);
    // A double click on the icon does what the menu's "显示量角器" does.
    m_tray->SetRestoreHandler([this] { m_commands->RestoreFromTray(); });
    // The tray's tooltip is the measurement line the title carries.
    connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) { m_tray->SetToolTip(title); });
    m_automation = std::make_unique<TKelvaroGyrolan>(*m_commands);
    // No session bus, or another copy already answering: the program simply
    // is not scriptable this time.
    m_desktopActivation = new TDesktopActivation([this] { ActivateFromDesktop(); }, this);
    m_desktopActivation->Register(QDBusConnection::sessionBus());
    m_automation->Publish(QDBusConnection::sessionBus());
    connect(this, &TfrmMain::SceneUpdated, m_automation.get(), &TKelvaroGyrolan::FireOnUpdate);
    // What a call changes on the protractor reaches the bus with the frame
    // that draws it, in one announcement.
    m_automation->SetFrameWatch([this] { return HasSkin() && m_frames->FrameComing(); });
    setMouseTracking(true); // hover looks, cursors and tooltips follow every move
    setFocusPolicy(Qt::StrongFocus);
    m_cursors.Load(m_programFolder);

    // The event loop's idle point: everything queued so far has been handled.
    m_idleConnection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                               &TfrmMain::IdleUpdate);
}

TfrmMain::~TfrmMain()
{
    disconnect(m_idleConnection);
}

void TfrmMain::PlaceOnFirstStart()
{
    // 200 px right of and 150 px below the primary monitor's corner (the
    // first one Xinerama lists), whatever the monitor layout.
    const QRect desktop = Presenter().DesktopRect();
    const QRect first = PrimaryMonitorRect(Presenter());
    m_options->FirstTime = false;
    m_options->X = first.left() - desktop.left() + 200;
    m_options->Y = first.top() - desktop.top() + 150;
    m_options->Save();
}

QRect TfrmMain::PrimaryScreenRect() const
{
    return PrimaryMonitorRect(Presenter()).translated(-Presenter().DesktopRect().topLeft());
}

void TfrmMain::IdleUpdate()
{
    if (m_inIdle || !m_scene || !m_scene->HasLayers() || !HasSkin()) return;
    m_inIdle = true;
    UpdateLoupe();
    if (m_state.SceneDirty) FollowDesktop();
    const TFrameScheduler::TTurn turn = m_frames->AtRest(*m_skins->CurrentSkin, isActiveWindow(),
                                                         m_mouse->PresentPending, PrimaryScreenRect());
    if (turn.Present) {
        Present(turn.Damage);
        m_mouse->PresentPending = false;
    }
    if (!turn.TitleLine.isEmpty()) setWindowTitle(turn.TitleLine);
    if (turn.Updated) emit SceneUpdated();
    m_inIdle = false;
}

void TfrmMain::SaveOnClose()
{
    if (m_saved) return;
    m_saved = true;
    // The name first: a client's next call starts a new copy rather than
    // reaching this one while it goes.
    if (m_automation) m_automation->Withdraw();
    // A change not drawn yet (a key or a release just before the quit) is
    // kept as well: the frames mirror the state into the options only when
    // the event loop comes to rest. A quit in the middle of a drag keeps the
    // angle the arm shows, as a release would.
    m_state.EndDrag();
    m_state.StoreInto(*m_options);
    m_options->Save();
    if (m_copyLock->IsFirstCopy()) m_units->SaveCatalogue();
    if (m_automation) m_automation->FireOnQuit();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Closing may only hide the window to the tray.
    if (!m_behaviours->FormClose()) {
        event->ignore();
        return;
    }
    SaveOnClose();
    event->accept();
    QCoreApplication::quit();
}

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers)
{
    return TShiftState{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
                       modifiers.testFlag(Qt::ControlModifier)};
}

} // namespace

void TfrmMain::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_mouse->SrcMouseDown(event->position().toPoint(), ShiftOf(event->modifiers()));
    else if (event->button() == Qt::RightButton && m_options->RightClickMenu)
        m_menu->popup(event->globalPosition().toPoint());
}

void TfrmMain::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse->SrcMouseMove(event->position().toPoint(), ShiftOf(event->modifiers()));
}

void TfrmMain::enterEvent(QEnterEvent* event)
{
    // The pointer can arrive without a move inside the window (it left over
    // a transparent pixel, or the drawn pixels came to it): what lies under
    // it now must show its look before the next press, as after a move.
    m_mouse->SrcMouseMove(event->position().toPoint(), ShiftOf(Presenter().HeldModifiers()));
    TLayeredWindow::enterEvent(event);
}

void TfrmMain::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_mouse->SrcMouseUp(event->position().toPoint(), ShiftOf(event->modifiers()));
}

void TfrmMain::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives as this event alone.
    if (event->button() != Qt::LeftButton) return;
    m_mouse->SrcMouseDown(event->position().toPoint(), ShiftOf(event->modifiers()));
    m_mouse->SrcDblClick();
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    const TPartsPlace before = TPartsPlace::Of(m_state);
    m_keyboard->FormKeyDown(event->key(), ShiftOf(event->modifiers()));
    NoteKeyRepeat(before, event->isAutoRepeat());
    // Characters come from the text, so the number pad types like the main keys.
    for (const QChar ch : event->text())
        m_keyboard->FormKeyPress(ch);
}

void TfrmMain::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat()) m_keyRepeatSubject.reset();
    // The release event may still count the key being released.
    m_keyboard->FormKeyUp(ShiftOf(Presenter().HeldModifiers()));
}

void TfrmMain::SetCursorId(int id)
{
    m_cursors.Show(this, id);
}

void TfrmMain::ShowTooltipNow(const QString& text, const QPoint& at)
{
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(at), text, this, QRect(), 6000);
}

void TfrmMain::ShowContextMenu(const QPoint& at)
{
    // The menu control opens the menu whatever the right-click option says.
    m_menu->popup(mapToGlobal(at));
}

void TfrmMain::RebuildLayers()
{
    // The current skin object may have been replaced (a reload, another
    // skin, a new skin list): everyone who holds it takes the new one.
    if (m_motion) m_motion->SetSkin(m_skins->CurrentSkin.get());
    if (HasSkin()) m_scene->RebuildLayers(*m_skins->CurrentSkin, *m_options, m_state);
    m_frames = std::make_unique<TFrameScheduler>(m_state, *m_scene, *m_options, *m_units);
}

void TfrmMain::ApplyStayOnTop()
{
    SetStayOnTop(m_options->StayOnTop);
}

void TfrmMain::ApplyRunAtStart()
{
    autostart::SetEnabled(m_options->RunAtStart, m_paths.ProgramFile());
}

void TfrmMain::SetBusy(bool busy)
{
    if (busy)
        m_busy = std::make_unique<TWaitCursor>();
    else
        m_busy.reset();
}

QString TfrmMain::ClipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void TfrmMain::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void TfrmMain::CloseWindow()
{
    close();
}

void TfrmMain::HideToTray()
{
    m_behaviours->HideToTray();
}

void TfrmMain::HideOrClose()
{
    m_behaviours->HideOrClose();
}

void TfrmMain::StartSecondCopy()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

void TfrmMain::ShowHelp()
{
    TAboutBox::ShowOne(m_programFolder, [this](int id) { ShowScreenWideCursor(id); });
}

void TfrmMain::ShowError(const QString& text)
{
    ShowMessage(text, IMessageService::Severity::Error);
}

bool TfrmMain::Supports(TWindowCommand command) const
{
    // The other commands' windows are not part of the program yet; their
    // items stay in the menu, greyed.
    switch (command) {
    case TWindowCommand::RunAtStart:
    case TWindowCommand::CustomUnits:
    case TWindowCommand::Help:
    case TWindowCommand::Transparency:
    case TWindowCommand::AboutThisSkin:
    case TWindowCommand::MoreSkins:
    case TWindowCommand::WebSite:
    case TWindowCommand::Magnifier: return true;
    default: return false;
    }
}

void TfrmMain::ShowCustomUnitsDialog()
{
    TfrmCustomUnits::Execute(*m_units, m_commands.get(), &m_cursors, this);
}

void TfrmMain::EndWhenClientsLeave()
{
    if (m_clientLifetime) return;
    m_clientLifetime = new TClientLifetime(QDBusConnection::sessionBus(), this);
    m_clientLifetime->WatchUserInput();
    m_automation->SetClientCallWatcher(
        [lifetime = m_clientLifetime](const QString& client) { lifetime->ClientCalled(client); });
    connect(m_clientLifetime, &TClientLifetime::LastClientLeft, this, [this] {
        m_automation->Withdraw();
        CloseForGood();
    });
}

void TfrmMain::ActivateFromDesktop()
{
    if (m_clientLifetime) m_clientLifetime->UserInteracted();
    if (HiddenInTray())
        RestoreFromTray();
    else
        ShowWindow();
}

void TfrmMain::ShowScreenWideCursor(int id)
{
    m_cursors.ShowScreenWide(id);
}

void TfrmMain::ShowAboutThisSkin()
{
    if (!m_skins->CurrentSkin) return;
    auto* dialog = new TfrmAboutThisSkin(
        TSkinAbout::FromSkin(*m_skins->CurrentSkin), m_programFolder, OpenSkinLink,
        [this](int id) { ShowScreenWideCursor(id); }, this);
    dialog->exec(); // frees itself when closed
}

void TfrmMain::OpenWebLink(const QString& action)
{
    m_behaviours->OpenWebLink(action);
}

void TfrmMain::ShowTransparency()
{
    if (!m_transparency)
        m_transparency = std::make_unique<TfrmTransparency>(
            *m_options, [this](int percent) { m_commands->SetOpacityPercent(percent); },
            [this](int id) { ShowScreenWideCursor(id); }, this);
    m_transparency->Execute();
}

void TfrmMain::LaunchMagnifier()
{
    m_behaviours->LaunchMagnifier();
}

void TfrmMain::CloseForGood()
{
    m_behaviours->CloseForGood();
}

void TfrmMain::RestoreFromTray()
{
    m_behaviours->RestoreFromTray();
}

bool TfrmMain::HiddenInTray() const
{
    // The menu asks while it is being built, before the behaviours exist.
    return m_behaviours && m_behaviours->HiddenInTray();
}

void TfrmMain::FinishHiddenStart()
{
    m_behaviours->HideAtStart();
}

void TfrmMain::HideWindow()
{
    hide();
}

void TfrmMain::ShowWindow()
{
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TfrmMain::ResetCloseControl()
{
    m_mouse->ResetControl(TSkinControl::CloseRect);
}

void TfrmMain::MarkSceneDirty()
{
    m_state.SceneDirty = true;
}

void TfrmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && isMinimized()) m_behaviours->WindowMinimised();
    TLayeredWindow::changeEvent(event);
}
