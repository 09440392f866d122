#pragma once

#include "platform/PortalScreenshot.h"
#include "platform/ScreenSource.h"

#include <QSize>

// The desktop beneath the protractor from the desktop portal's screenshot.
// The protractor's own pixels are taken off the screen for the while (its
// window shows nothing over `covered`) and come back after the picture.
class TPortalScreenSource final : public IScreenSource {
public:
    explicit TPortalScreenSource(const QDBusConnection& bus = QDBusConnection::sessionBus());

    QString Name() const override { return QStringLiteral("the desktop portal"); }
    std::optional<TDesktopBeneath> ReadBeneath(TLayeredWindow& window, const QRect& area, const QRect& covered,
                                               const QRect& probe, const QImage& ownProbe, int waitMs, QString* whyNot) override;
    bool ReadsQuickly(IPresenter& presenter) override
    {
        (void)presenter;
        return false;
    }
    bool AwaitingPermission() const override { return m_portal.AwaitingAnswer(); }

    // The part `wanted` (desktop coordinates, within `desktop`) of a picture
    // of the whole `desktop`, at one picture pixel per desktop pixel; the
    // picture may be at a multiple of the desktop's size (scaled outputs).
    // Null when the picture's proportions are not the desktop's.
    static QImage Cut(const QImage& picture, const QRect& desktop, const QRect& wanted);

    // How long the portal may take to answer, the user's first answer included.
    static constexpr int kTimeoutMs = 10000;

private:
    TPortalScreenshot m_portal;
    bool m_refused = false; // the user said no: not asked again in this run
    QString m_refusal;
};
