#include "app/TrayBehaviour.h"

#include "settings/DexelOptions.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Until the program folder's pictures are read, and when they cannot be:
// an icon the tray can show at all, so that the program stays reachable.
QIcon StandInIcon()
{
    const QIcon windowIcon = QApplication::windowIcon();
    if (!windowIcon.isNull()) return windowIcon;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 90, 200), 2));
    painter.drawArc(QRectF(2, 4, 12, 16), 0, 180 * 16);
    painter.drawLine(QPointF(2, 12), QPointF(14, 12));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

const QString& TTrayBehaviour::BalloonTitle()
{
    static const QString text = QCoreApplication::translate("TTrayBehaviour", "Gyrolan仍在运行");
    return text;
}

const QString& TTrayBehaviour::BalloonText()
{
    static const QString text = QCoreApplication::translate("TTrayBehaviour", "点击此图标显示Gyrolan");
    return text;
}

TTrayBehaviour::TTrayBehaviour(ITrayIcon& icon, TDexelOptions& options, const QString& programFolder, QMenu* menu)
    : m_icon(icon)
    , m_options(options)
    , m_programFolder(programFolder)
    , m_menu(menu)
{
    m_pendingMenu.setSingleShot(true);
    m_pendingMenu.setInterval(QApplication::doubleClickInterval());
    QObject::connect(&m_pendingMenu, &QTimer::timeout, [this] {
        if (m_menuOn) m_icon.PopupMenu(m_menu);
    });
    m_icon.SetClickHandler([this](ITrayIcon::Click click) { Clicked(click); });
    if (!ShowIcon(false)) m_icon.SetIcon(StandInIcon());
    SetToolTip(QStringLiteral("Gyrolan"));
    ApplyOptions();
    m_icon.SetVisible(true);
}

void TTrayBehaviour::ApplyOptions()
{
    m_responds = m_options.SystemTrayIcon;
    m_menuOn = m_responds && m_options.RightClickMenu && m_menu;
    m_icon.SetContextMenu(m_menuOn ? m_menu : nullptr);
}

void TTrayBehaviour::SetToolTip(const QString& text)
{
    if (text == m_toolTip) return;
    m_toolTip = text;
    m_icon.SetToolTip(text);
}

bool TTrayBehaviour::ShowGrey()
{
    return ShowIcon(true);
}

bool TTrayBehaviour::ShowColour()
{
    return ShowIcon(false);
}

void TTrayBehaviour::ShowBalloonOnce()
{
    if (!m_options.ShowMinimizeBalloon) return;
    m_icon.ShowBalloon(BalloonTitle(), BalloonText(), kBalloonMilliseconds);
    m_options.ShowMinimizeBalloon = false;
    m_options.Save();
}

void TTrayBehaviour::Clicked(ITrayIcon::Click click)
{
    switch (click) {
    case ITrayIcon::Click::Left:
        // The left button opens the menu as the right one does; the menu
        // holds "显示量角器" while the window is hidden. Without a menu, the
        // balloon's "click this icon" must still bring a hidden window back.
        if (m_menuOn)
            m_pendingMenu.start();
        else if (m_hidden && m_restore)
            m_restore();
        break;
    case ITrayIcon::Click::Right:
        // The tray opens its context menu by itself.
        break;
    case ITrayIcon::Click::Double:
        m_pendingMenu.stop();
        if ((m_responds || m_hidden) && m_restore) m_restore();
        break;
    }
}

void TTrayBehaviour::FlushPendingClick()
{
    if (!m_pendingMenu.isActive()) return;
    m_pendingMenu.stop();
    if (m_menuOn) m_icon.PopupMenu(m_menu);
}

QString TTrayBehaviour::IconPath(bool grey) const
{
    return QDir(m_programFolder).filePath(grey ? QStringLiteral("AppTrayGray.ico") : QStringLiteral("AppTray.ico"));
}

QIcon TTrayBehaviour::LoadIcon(const QString& path)
{
    QImageReader reader(path);
    QIcon icon;
    // Every size the file holds, so the tray can pick the one it needs.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

bool TTrayBehaviour::ShowIcon(bool grey)
{
    const QIcon icon = LoadIcon(IconPath(grey));
    if (icon.isNull()) return false;
    m_icon.SetIcon(icon);
    return true;
}
