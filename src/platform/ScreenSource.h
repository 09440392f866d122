#pragma once

#include "platform/DesktopBeneath.h"
#include "platform/XWaylandServer.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class IPresenter;
class TLayeredWindow;

// Where the picture of the desktop beneath the protractor comes from: the X
// server (X11 without XWayland), the compositor's copy (wlr screencopy, on
// the native path) or the desktop portal (GNOME and Plasma on Wayland,
// XWayland anywhere, where the X server holds the X windows alone).
class IScreenSource {
public:
    virtual ~IScreenSource() = default;

    // What it reads with, for messages.
    virtual QString Name() const = 0;

    // As ReadDesktopBeneath (DesktopBeneath.h); nothing, with the reason in
    // `whyNot`, where the screen cannot be read.
    virtual std::optional<TDesktopBeneath> ReadBeneath(TLayeredWindow& window, const QRect& area,
                                                       const QRect& covered, const QRect& probe,
                                                       const QImage& ownProbe, int waitMs, QString* whyNot) = 0;
    // Whether a reading takes no more than a frame or two, as the loupe
    // needs while it follows a drag; a whole screenshot each time does not.
    virtual bool ReadsQuickly(IPresenter& presenter)
    {
        (void)presenter;
        return true;
    }
    // Whether the last reading failed because the desktop has not yet
    // answered whether the program may read the screen.
    virtual bool AwaitingPermission() const { return false; }
    // Whether the last reading failed because the screen was not shown or
    // copied in time, not because it cannot be read here.
    virtual bool LastReadTooSlow() const { return false; }
};

enum class TScreenSourceKind { X11, CompositorCopy, Portal };

// The source for a desktop: the compositor's copy on the native path (the
// portal behind it where the compositor has no copy to give), the portal
// on XWayland, the X server on plain X11. `forced` ("portal", "x11",
// "compositor"; from GYROLAN_SCREEN_SOURCE) overrides the choice, for tests
// and for a desktop that guesses wrong; anything else is ignored.
TScreenSourceKind ChooseScreenSource(bool nativeDesktop, bool xwayland, const QByteArray& forced);


// The source of this run, chosen on first use for the desktop `presenter`
// shows the protractor on.
IScreenSource& CurrentScreenSource(const IPresenter& presenter);
