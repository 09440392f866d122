/*
 * Picks one screen source per run and routes reads of the desktop beneath through it.
 * ChooseScreenSource turns the desktop's kind and an override string into a kind, and MakeSource
 * builds it. CurrentScreenSource keeps the result in a function-local static, so the presenter
 * asked first decides for the whole run. The compositor-copy source reads directly when a
 * one-pixel probe shows the compositor gives copies; otherwise it passes the read to a portal
 * source it owns.
 */
#include "platform/ScreenSource.h"

#include "platform/LayeredWindow.h"
#include "platform/Presenter.h"
#include "platform/PortalScreenSource.h"
#include "platform/XWaylandServer.h"

#include <QGuiApplication>

#include <memory>

namespace {

// The X server's own pixels: the whole desktop on X11.
class TX11ScreenSource final : public IScreenSource {
public:
    QString Name() const override { return QStringLiteral("the X server"); }
    std::optional<TDesktopBeneath> ReadBeneath(TLayeredWindow& window, const QRect& area, const QRect& covered,
                                               const QRect& probe, const QImage& ownProbe, int waitMs,
                                               QString* whyNot) override
    {
        // whyNot is written only on failure, and only when the caller gave one.
        auto read = ReadDesktopBeneathDirectly(window, area, covered, probe, ownProbe, waitMs);
        if (!read && whyNot) *whyNot = QStringLiteral("the X server gave no picture of the screen");
        return read;
    }
};

// The compositor's copy of its outputs; where it has none to give (kwin,
// for one), the desktop portal.
class TCompositorCopySource final : public IScreenSource {
public:
    QString Name() const override { return QStringLiteral("the compositor's copy"); }
    std::optional<TDesktopBeneath> ReadBeneath(TLayeredWindow& window, const QRect& area, const QRect& covered,
                                               const QRect& probe, const QImage& ownProbe, int waitMs,
                                               QString* whyNot) override
    {
        // Reset on every read, so a failure through the portal never counts as too slow.
        m_tooSlow = false;
        if (HasCopy(window.Presenter())) {
            auto read = ReadDesktopBeneathDirectly(window, area, covered, probe, ownProbe, waitMs);
            // Too slow only when the presenter says its read ran out of time; a refusal stays a
            // plain failure.
            m_tooSlow = !read && window.Presenter().LastReadTimedOut();
            if (!read && whyNot) *whyNot = QStringLiteral("the compositor gave no copy of the screen in time");
            return read;
        }
        QString portalWhyNot;
        // The portal's own reason is kept separately and then appended to this source's reason.
        auto read = m_portal.ReadBeneath(window, area, covered, probe, ownProbe, waitMs, &portalWhyNot);
        if (!read && whyNot)
            *whyNot = QStringLiteral("the compositor offers no copy of the screen, and %1").arg(portalWhyNot);
        return read;
    }
    bool ReadsQuickly(IPresenter& presenter) override { return HasCopy(presenter); }
    bool AwaitingPermission() const override { return m_portal.AwaitingPermission(); }
    bool LastReadTooSlow() const override { return m_tooSlow; }

private:
    // Asked once with one pixel: a compositor without copies says so at once.
    bool HasCopy(IPresenter& presenter)
    {
        // Decided on the first call and kept for the run, whether yes or no. A presenter that
        // steps aside to read never counts as having a copy, and is then not asked at all. The
        // probe waits 0 ms.
        if (!m_hasCopy) {
            m_hasCopy = !presenter.StepsAsideToRead()
                && presenter.ReadBeneath(QRect(presenter.DesktopRect().topLeft(), QSize(1, 1)), QRect(), 0);
        }
        return *m_hasCopy;
    }

    TPortalScreenSource m_portal;
    std::optional<bool> m_hasCopy;
    bool m_tooSlow = false;
};

std::unique_ptr<IScreenSource> MakeSource(TScreenSourceKind kind)
{
    switch (kind) {
    case TScreenSourceKind::X11: return std::make_unique<TX11ScreenSource>();
    case TScreenSourceKind::CompositorCopy: return std::make_unique<TCompositorCopySource>();
    // Portal falls through to the portal source below, as does any value not listed.
    case TScreenSourceKind::Portal: break;
    }
    return std::make_unique<TPortalScreenSource>();
}

} // namespace

TScreenSourceKind ChooseScreenSource(bool nativeDesktop, bool xwayland, const QByteArray& forced)
{
    // Case and surrounding spaces are ignored, so " X11 " selects the X server.
    const QByteArray asked = forced.trimmed().toLower();
    if (asked == "portal") return TScreenSourceKind::Portal;
    if (asked == "x11") return TScreenSourceKind::X11;
    if (asked == "compositor") return TScreenSourceKind::CompositorCopy;
    // With no recognised override: the native path gets the compositor's copy, XWayland gets the
    // portal, and plain X11 gets the X server.
    if (nativeDesktop) return TScreenSourceKind::CompositorCopy;
    return xwayland ? TScreenSourceKind::Portal : TScreenSourceKind::X11;
}

IScreenSource& CurrentScreenSource(const IPresenter& presenter)
{
    // Built once, on the first call. Later calls ignore their presenter, and the environment
    // variable is read only then.
    static const std::unique_ptr<IScreenSource> source = MakeSource(
        ChooseScreenSource(!presenter.StepsAsideToRead(), XWaylandServer(), qgetenv("GYROLAN_SCREEN_SOURCE")));
    return *source;
}

std::optional<TDesktopBeneath> ReadDesktopBeneath(TLayeredWindow& window, const QRect& area, const QRect& covered,
                                                  const QRect& probe, const QImage& ownProbe, int waitMs,
                                                  QString* whyNot)
{
    // Every read goes through the single source chosen for this run.
    return CurrentScreenSource(window.Presenter()).ReadBeneath(window, area, covered, probe, ownProbe, waitMs, whyNot);
}
