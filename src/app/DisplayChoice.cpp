/*
 * Decides how the protractor reaches the screen: whether to try the native Wayland desktop, which
 * Qt platform the ordinary windows use, which line to print on falling back, and which presenter
 * to build. StartNativeDesktop tries the Wayland desktop only when the path and WAYLAND_DISPLAY
 * call for it, and on failure fills the error or the notice. PresenterFor then chooses the native
 * presenter when a desktop was had, and the X11 one otherwise.
 */
#include "app/DisplayChoice.h"

#include "platform/NativeDesktopPresenter.h"
#include "platform/X11Presenter.h"

#ifdef GYROLAN_WITH_WAYLAND
#include "platform/wayland/WaylandDesktop.h"
#endif

bool TriesNativeDesktop(TDisplayPath path, const QByteArray& waylandDisplay)
{
    switch (path) {
    case TDisplayPath::Wayland: return true;
    case TDisplayPath::X11: return false;
    case TDisplayPath::Automatic: break;
    }
    // On the automatic path, any non-empty WAYLAND_DISPLAY counts as a Wayland session.
    return !waylandDisplay.isEmpty();
}

QByteArray SmallWindowPlatform(const QByteArray& asked)
{
    // Examples: "" and "wayland-egl" give "xcb", "a;b" gives "xcb", and "offscreen" stays
    // "offscreen".
    if (asked.isEmpty() || asked.toLower().contains("wayland")) return "xcb";
    // "xcb;wayland" and the like: the first that loads would be taken.
    if (asked.contains(';')) return "xcb";
    return asked;
}

QString FallbackNotice(TDisplayPath path, const QByteArray& waylandDisplay, const QString& reason)
{
    // "--wayland" and "--x11" never get a notice: the first reports an error instead, and the
    // second never tries the native path.
    if (path != TDisplayPath::Automatic || waylandDisplay.isEmpty()) return {};
    return QStringLiteral("Gyrolan: shown as an X11 window through XWayland, not natively: %1")
        .arg(reason.isEmpty() ? QStringLiteral("no reason given") : reason);
}

std::unique_ptr<INativeDesktop> StartNativeDesktop(TDisplayPath path, QString* error, QString* fallback)
{
    // When nothing is to be tried, null comes back with error and fallback left untouched.
    if (!TriesNativeDesktop(path, qgetenv("WAYLAND_DISPLAY"))) return nullptr;
    QString reason;
#ifdef GYROLAN_WITH_WAYLAND
    // On success, neither error nor fallback is written.
    if (auto desktop = TWaylandDesktop::Start(&reason)) return desktop;
#else
    reason = QStringLiteral("this copy was built without the Wayland client library");
#endif
    // Without the layer shell (GNOME, for one) the X11 window through
    // XWayland is the way, unless the user insisted.
    if (path == TDisplayPath::Wayland && error) *error = reason;
    if (fallback) *fallback = FallbackNotice(path, qgetenv("WAYLAND_DISPLAY"), reason);
    return nullptr;
}

std::unique_ptr<IPresenter> PresenterFor(INativeDesktop* desktop)
{
    // The presenter takes the desktop by reference, which is why the desktop must outlive it.
    if (desktop) return std::make_unique<TNativeDesktopPresenter>(*desktop);
    return std::make_unique<TX11Presenter>();
}
