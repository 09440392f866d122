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
    return !waylandDisplay.isEmpty();
}

std::unique_ptr<INativeDesktop> StartNativeDesktop(TDisplayPath path, QString* error)
{
    if (!TriesNativeDesktop(path, qgetenv("WAYLAND_DISPLAY"))) return nullptr;
    QString reason;
#ifdef GYROLAN_WITH_WAYLAND
    if (auto desktop = TWaylandDesktop::Start(&reason)) return desktop;
#else
    reason = QStringLiteral("this copy was built without the Wayland client library");
#endif
    // Without the layer shell (GNOME, for one) the X11 window through
    // XWayland is the way, unless the user insisted.
    if (path == TDisplayPath::Wayland && error) *error = reason;
    return nullptr;
}

std::unique_ptr<IPresenter> PresenterFor(INativeDesktop* desktop)
{
    if (desktop) return std::make_unique<TNativeDesktopPresenter>(*desktop);
    return std::make_unique<TX11Presenter>();
}
