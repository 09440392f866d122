/*
 * Builds the start-up splash: a fixed-size black window holding a picture, an underlined link
 * label and a version label, centred on the primary screen's available area. Each showing starts a
 * single-shot timer that closes the window. A left-button release on the picture closes it at
 * once, and one on the link calls the web-site callback. With WA_DeleteOnClose, closing also frees
 * the window. Cursors for the window, the picture and the link go through a small-window cursor
 * helper.
 */
#include "app/FrmSplash.h"

#include <QCoreApplication>
#include "platform/MappedTransients.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

TfrmSplash::TfrmSplash(const QString& programFolder, std::function<void()> openWebSite, TScreenCursorFn setCursor,
                       QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_openWebSite(std::move(openWebSite))
{
    setWindowTitle(QStringLiteral("Gyrolan"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(498, 304);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // The picture sits 2 px inside each edge (2 + 494 + 2 = 498, 2 + 300 + 2 = 304), so the black
    // background shows as a frame around it.
    Image1 = new QLabel(this);
    Image1->setGeometry(2, 2, 494, 300);
    // A missing picture leaves the black window; it ships with the program,
    // so nothing is said about it.
    const QPixmap picture(QDir(programFolder).filePath(PictureFile()));
    if (!picture.isNull()) Image1->setPixmap(picture);
    // QLabel has no click signal, so clicks on the picture and the link reach this window through
    // eventFilter.
    Image1->installEventFilter(this);

    QFont small = font();
    small.setPixelSize(12);

    lblLink = new QLabel(QStringLiteral("Kelvaro"), this);
    QFont linkFont = small;
    linkFont.setUnderline(true);
    lblLink->setFont(linkFont);
    QPalette blue = lblLink->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblLink->setPalette(blue);
    lblLink->setAttribute(Qt::WA_TranslucentBackground);
    lblLink->setCursor(Qt::PointingHandCursor);
    // The size is fitted to the underlined text before the move, and move only sets the top-left
    // corner at (52, 278).
    lblLink->adjustSize();
    lblLink->move(52, 278);
    lblLink->installEventFilter(this);

    lblVersion = new QLabel(QCoreApplication::translate("TfrmSplash", "版本 4.0"), this);
    lblVersion->setFont(small);
    QPalette white = lblVersion->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblVersion->setPalette(white);
    lblVersion->setAttribute(Qt::WA_TranslucentBackground);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As tall as its font needs: some CJK fonts need a pixel more than 16.
    lblVersion->setGeometry(189, 278, 60, std::max(16, lblVersion->fontMetrics().height()));

    Timer1 = new QTimer(this);
    Timer1->setInterval(kShowMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);

    // The helper is parented to the splash and goes with it. The link gets the Control role and
    // everything else gets Normal.
    auto* cursors = new TSmallWindowCursor(std::move(setCursor), this);
    cursors->Watch(this, TSmallWindowCursor::Normal);
    cursors->Watch(Image1, TSmallWindowCursor::Normal);
    cursors->Watch(lblLink, TSmallWindowCursor::Control);

    // Subtracting the window's own centre from the screen's centre puts the two middles together.
    // With no primary screen, the window stays wherever Qt places it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplash::ShowAndPaint()
{
    show();
    raise();
    // processEvents lets the show and the first paint happen before the caller goes on with its
    // slower work.
    QCoreApplication::processEvents();
}

void TfrmSplash::KeepAbove(QWidget& window)
{
    // A protractor shown natively by a Wayland compositor has no mapped X
    // window to belong to; raising is all there is then.
    QWindow* handle = windowHandle();
    // The handle is null until the splash has been shown. The transient parent is set only when
    // the other window's handle counts as mapped; otherwise raising is all that applies.
    if (handle && TMappedTransients::Mapped(window.windowHandle())) handle->setTransientParent(window.windowHandle());
    raise();
}

void TfrmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer starts on each show rather than at construction, so kShowMs counts from when the
    // splash actually appears.
    Timer1->start();
}

void TfrmSplash::Timer1Timer()
{
    Timer1->stop();
    close();
}

void TfrmSplash::Image1Click()
{
    // Stopping the timer keeps it from calling close a second time, since deletion after close is
    // deferred.
    Timer1->stop();
    close();
}

void TfrmSplash::lblLinkClick()
{
    // An empty callback leaves link clicks doing nothing.
    if (m_openWebSite) m_openWebSite();
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Only left-button releases count. Presses, other buttons and other widgets go on to the
    // default handling.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Image1) {
            Image1Click();
            // Returning true consumes the release, so the label itself never sees it.
            return true;
        }
        if (watched == lblLink) {
            lblLinkClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
