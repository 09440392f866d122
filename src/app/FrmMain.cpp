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

TfrmMain::TfrmMain(const TProgramPaths& paths, std::unique_ptr<IPresenter> presenter, TDeferredMessages& messages,
                   QWidget* parent)
    : TLayeredWindow(std::move(presenter), parent)
    , m_messages(messages)
    , m_programFolder(paths.DataFolder())
    , m_keys(Presenter())
{
    setWindowTitle(QStringLiteral("Gyrolan"));
    // A second copy leaves the shared files to the first one.
    m_copyLock = std::make_unique<TFirstCopyLock>(paths.OptionsFile());
    IProtractorWindow& window = *this;
    const TProtractorController::TStart start{Presenter().DesktopRect(), PixelSize(), m_copyLock->IsFirstCopy(),
                                              FirstStartPlace()};
    m_controller = std::make_unique<TProtractorController>(
        paths, TProtractorServices{window, m_keys, m_cursorPosition, m_ticks, m_repeat, m_messages}, start);

    SetStayOnTop(Options().StayOnTop);
    SetRenderer([this](QImage& target, const QRect& rect, QPoint origin, double scale) {
        m_controller->Scene().Render(target, rect, origin, scale);
    });
    SetPictureSource([this]() -> std::optional<IPresenter::TPicture> {
        const std::optional<TScenePicture> picture = m_controller->Scene().Picture();
        if (!picture) return std::nullopt;
        return IPresenter::TPicture{picture->Pixels, picture->Place, picture->Version};
    });
    m_repeat.ConnectTick(this, [this] { m_controller->Motion().timMoverTimer(); });
    ILoupeHost& loupeHost = *this;
    m_loupeFade.Timer().setTimerType(Qt::CoarseTimer); // a fade's step needs no precision
    m_loupe = std::make_unique<TLoupeController>(*m_controller, loupeHost, m_ticks, m_loupeFade);
    m_menu = std::make_unique<TContextMenu>(Commands());
    m_tray = std::make_unique<TTrayBehaviour>(m_trayIcon, Options(), m_programFolder, m_menu.get());
    IWindowBehaviourHost& behaviourHost = *this;
    m_behaviours = std::make_unique<TWindowBehaviours>(behaviourHost, Options(), *m_tray, m_registry, m_shell,
                                                       m_questions, m_messages);
    // A double click on the icon does what the menu's "显示量角器" does.
    m_tray->SetRestoreHandler([this] { Commands().RestoreFromTray(); });
    // The tray's tooltip is the measurement line the title carries.
    connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) { m_tray->SetToolTip(title); });
    m_automation = std::make_unique<TProtractorAutomation>(*m_controller, m_messages, [this] { ActivateFromDesktop(); });
    m_automation->Publish(QDBusConnection::sessionBus());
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

QPoint TfrmMain::FirstStartPlace() const
{
    const QRect desktop = Presenter().DesktopRect();
    const QRect first = PrimaryMonitorRect(Presenter());
    return {first.left() - desktop.left() + 200, first.top() - desktop.top() + 150};
}

QRect TfrmMain::PrimaryScreenRect() const
{
    return PrimaryMonitorRect(Presenter()).translated(-Presenter().DesktopRect().topLeft());
}

void TfrmMain::IdleUpdate()
{
    if (m_inIdle || !m_controller->ReadyToDraw()) return;
    m_inIdle = true;
    m_loupe->Update();
    if (State().SceneDirty) FollowDesktop();
    IFrameOutput& output = *this;
    const TFrameScheduler::TTurn turn = m_controller->AtRest(output, isActiveWindow(), PrimaryScreenRect());
    if (turn.Updated) emit SceneUpdated();
    m_inIdle = false;
}

void TfrmMain::Present(const QRegion& damage)
{
    TLayeredWindow::Present(damage);
}

void TfrmMain::ShowTitle(const QString& title)
{
    m_title.Show(title, State().Dragging);
}

void TfrmMain::SaveOnClose()
{
    m_automation->SaveOnClose();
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
        Mouse().SrcMouseDown(event->position().toPoint(), ShiftOf(event->modifiers()));
    else if (event->button() == Qt::RightButton && Options().RightClickMenu)
        m_menu->popup(event->globalPosition().toPoint());
}

void TfrmMain::mouseMoveEvent(QMouseEvent* event)
{
    Mouse().SrcMouseMove(event->position().toPoint(), ShiftOf(event->modifiers()));
}

void TfrmMain::enterEvent(QEnterEvent* event)
{
    // The pointer can arrive without a move inside the window (it left over
    // a transparent pixel, or the drawn pixels came to it): what lies under
    // it now must show its look before the next press, as after a move.
    Mouse().SrcMouseMove(event->position().toPoint(), ShiftOf(Presenter().HeldModifiers()));
    TLayeredWindow::enterEvent(event);
}

void TfrmMain::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Mouse().SrcMouseUp(event->position().toPoint(), ShiftOf(event->modifiers()));
}

void TfrmMain::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives as this event alone.
    if (event->button() != Qt::LeftButton) return;
    Mouse().SrcMouseDown(event->position().toPoint(), ShiftOf(event->modifiers()));
    Mouse().SrcDblClick();
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    const TPartsPlace before = TPartsPlace::Of(State());
    m_controller->Keyboard().FormKeyDown(event->key(), ShiftOf(event->modifiers()));
    m_loupe->KeyDown(before, event->isAutoRepeat());
    // Characters come from the text, so the number pad types like the main keys.
    for (const QChar ch : event->text())
        m_controller->Keyboard().FormKeyPress(ch);
}

void TfrmMain::keyReleaseEvent(QKeyEvent* event)
{
    m_loupe->KeyUp(event->isAutoRepeat());
    // The release event may still count the key being released.
    m_controller->Keyboard().FormKeyUp(ShiftOf(Presenter().HeldModifiers()));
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
    // The controller has rebuilt its scene; the window shows it at the next rest.
}

void TfrmMain::ApplyStayOnTop()
{
    SetStayOnTop(Options().StayOnTop);
}

void TfrmMain::ApplyRunAtStart()
{
    autostart::SetEnabled(Options().RunAtStart, m_controller->Paths().ProgramFile());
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
    TAboutBox::ShowOne(m_help, m_programFolder, [this](int id) { ShowScreenWideCursor(id); });
}

void TfrmMain::ShowError(const QString& text)
{
    m_messages.ShowMessage(text, IMessageService::Severity::Error);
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
    TfrmCustomUnits::Execute(m_customUnits, Units(), &Commands(), &m_cursors, this);
}

void TfrmMain::EndWhenClientsLeave()
{
    m_automation->EndWhenClientsLeave(QDBusConnection::sessionBus());
}

void TfrmMain::ActivateFromDesktop()
{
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
    if (!Skins().CurrentSkin) return;
    auto* dialog = new TfrmAboutThisSkin(
        TSkinAbout::FromSkin(*Skins().CurrentSkin), m_programFolder, OpenSkinLink,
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
            Options(), [this](int percent) { Commands().SetOpacityPercent(percent); },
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
    Mouse().ResetControl(TSkinControl::CloseRect);
}

void TfrmMain::MarkSceneDirty()
{
    State().SceneDirty = true;
}

void TfrmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && isMinimized()) m_behaviours->WindowMinimised();
    TLayeredWindow::changeEvent(event);
}
