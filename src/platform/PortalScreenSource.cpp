/*
 * Reads the desktop beneath the protractor from a portal screenshot of the whole desktop.
 * ReadBeneath moves the window-coordinate area into desktop coordinates. A scoped TOffTheScreen
 * takes the protractor's pixels off the covered part for as long as the shot takes. Cut then crops
 * the picture back to the area at one pixel per desktop unit. A refusal the portal reports is
 * kept, and later calls return it without asking again.
 */
#include "platform/PortalScreenSource.h"

#include "platform/LayeredWindow.h"
#include "platform/Presenter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <cmath>

namespace {

// Long enough for a compositor to show a frame without the protractor's
// pixels before the portal asks it for the picture.
constexpr int kFrameMs = 50;

QRect WholeDesktop(const TLayeredWindow& window)
{
    // When the presenter does not step aside, its own DesktopRect is the desktop; otherwise Qt's
    // virtual screen geometry is. With no primary screen the rect is empty, and ReadBeneath
    // reports the area off the desktop.
    if (!window.Presenter().StepsAsideToRead()) return window.Presenter().DesktopRect();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

// Takes the protractor's pixels off the screen until destroyed.
class TOffTheScreen {
public:
    TOffTheScreen(TLayeredWindow& window, const QRect& covered)
        : m_window(window)
        , m_stepsAside(window.Presenter().StepsAsideToRead())
    {
        // With the window hidden or nothing covered, m_off stays false and the destructor restores
        // nothing.
        if (!window.isVisible() || covered.isEmpty()) return;
        m_off = true;
        // A compositor's own surfaces cannot be cut: they go for the while.
        if (m_stepsAside)
            window.SeeThrough(QRegion(covered));
        else
            window.Presenter().Hiding();
        // Blocks the calling thread for the frame; it runs only when pixels were actually taken
        // off.
        QThread::msleep(kFrameMs);
    }
    ~TOffTheScreen()
    {
        if (!m_off) return;
        if (m_stepsAside)
            m_window.SeeThrough({});
        else
            m_window.Presenter().Shown();
    }
    TOffTheScreen(const TOffTheScreen&) = delete;
    TOffTheScreen& operator=(const TOffTheScreen&) = delete;

private:
    TLayeredWindow& m_window;
    bool m_stepsAside;
    bool m_off = false;
};

} // namespace

TPortalScreenSource::TPortalScreenSource(const QDBusConnection& bus)
    : m_portal(bus)
{
}

QImage TPortalScreenSource::Cut(const QImage& picture, const QRect& desktop, const QRect& wanted)
{
    if (picture.isNull() || desktop.isEmpty()) return {};
    const QRect part = wanted & desktop;
    if (part.isEmpty()) return {};
    const double scale = double(picture.width()) / desktop.width();
    // The scale comes from the widths, and the height must agree within one scale step: a
    // 3840×2160 picture of a 1920×1080 desktop gives scale 2, while a 3840×2000 one is rejected.
    if (scale <= 0 || std::abs(picture.height() - desktop.height() * scale) > scale) return {};
    // E.g. at scale 2, a part at (100,50) sized 30×20 in a desktop starting at (0,0) reads picture
    // pixels from (200,100) sized 60×40. Floor and ceil keep fractional scales covering the whole
    // part.
    const QRect inPicture(int(std::floor((part.x() - desktop.x()) * scale)),
                          int(std::floor((part.y() - desktop.y()) * scale)), int(std::ceil(part.width() * scale)),
                          int(std::ceil(part.height() * scale)));
    QImage cut = picture.copy(inPicture & picture.rect()).convertToFormat(QImage::Format_RGB32);
    // Brings scaled pictures back to desktop pixels, and stretches a piece that the picture's edge
    // clipped.
    if (cut.size() != part.size()) cut = cut.scaled(part.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return cut;
}

std::optional<TDesktopBeneath> TPortalScreenSource::ReadBeneath(TLayeredWindow& window, const QRect& area,
                                                                const QRect& covered, const QRect& probe,
                                                                const QImage& ownProbe, QString* whyNot)
{
    (void)probe;
    (void)ownProbe;
    if (m_refused) {
        if (whyNot) *whyNot = m_refusal;
        return std::nullopt;
    }
    QElapsedTimer reading;
    reading.start();
    const QPoint windowOrigin = window.geometry().topLeft();
    const QRect desktop = WholeDesktop(window);
    // Clipped to the desktop, so the result may be smaller than the area; Origin tells where it
    // starts.
    const QRect wanted = area.translated(windowOrigin) & desktop;
    if (wanted.isEmpty()) {
        if (whyNot) *whyNot = QStringLiteral("the area lies off the desktop");
        return std::nullopt;
    }
    // Only the protractor's pixels that fall inside the read part are taken off the screen.
    const QRect mine = covered.translated(windowOrigin) & wanted;
    QString reason;
    std::optional<QImage> picture;
    double hiddenMs = 0;
    {
        QElapsedTimer hidden;
        hidden.start();
        // Scoped so the pixels come back at the closing brace, right after the portal answers,
        // whether or not it gave a picture.
        const TOffTheScreen off(window, mine);
        picture = m_portal.Take(kTimeoutMs, &reason);
        // Stays 0 when nothing was hidden.
        if (!mine.isEmpty()) hiddenMs = double(hidden.nsecsElapsed()) / 1e6;
    }
    if (!picture) {
        // Asked once; the answer holds for this run.
        if (m_portal.Refused()) {
            m_refused = true;
            m_refusal = reason;
        }
        if (whyNot) *whyNot = reason;
        return std::nullopt;
    }
    TDesktopBeneath result;
    result.Image = Cut(*picture, desktop, wanted);
    if (result.Image.isNull()) {
        if (whyNot)
            *whyNot = QStringLiteral("the desktop portal's picture (%1×%2) does not match the desktop (%3×%4)")
                          .arg(picture->width())
                          .arg(picture->height())
                          .arg(desktop.width())
                          .arg(desktop.height());
        return std::nullopt;
    }
    // Back to window coordinates, as the caller gave the area.
    result.Origin = wanted.topLeft() - windowOrigin;
    result.Complete = true;
    result.HiddenMs = hiddenMs;
    result.ReadMs = double(reading.nsecsElapsed()) / 1e6;
    return result;
}
