#pragma once

#include "platform/DesktopLayout.h"
#include "platform/NativeDesktop.h"
#include "platform/Presenter.h"

#include <QPointer>

// The layered window on a native desktop (NativeDesktop.h): its own X window
// exists for Qt alone and is never mapped; what it presents is drawn there,
// at each output's scale, and its mouse and keys come from there.
class TNativeDesktopPresenter final : public IPresenter {
public:
    explicit TNativeDesktopPresenter(INativeDesktop& desktop);
    ~TNativeDesktopPresenter() override;

    QRect DesktopRect() const override { return m_desktop.DesktopRect(); }
    std::vector<QRect> MonitorRects() const override;
    void Attach(QWidget& window, QSize size, TSource source) override;
    // The compositor blends and the surfaces catch only drawn pixels.
    bool Prepare() override { return false; }
    bool Blends() const override { return true; }
    bool UsesBoundingShape() const override { return false; }
    void Present(const QRegion& damage) override;
    void SeeThrough(const QRegion& area) override { (void)area; }
    void Paint(QPaintEvent& event) override { (void)event; }
    void Shown() override;
    void Hiding() override { m_desktop.SetVisible(false); }
    void PointerPressed() override { }
    void PointerReleased() override { }
    void CursorChanged(const QCursor& cursor) override;
    void NativeWindowChanged() override { }
    Qt::KeyboardModifiers InputModifiers() const override { return m_desktop.KeyboardModifiers(); }
    Qt::KeyboardModifiers HeldModifiers() const override { return m_desktop.KeyboardModifiers(); }
    bool StepsAsideToRead() const override { return false; }
    bool LastReadTimedOut() const override { return m_desktop.LastReadTimedOut(); }
    std::optional<QImage> ReadBeneath(const QRect& area, const QRect& covered, int waitMs) override
    {
        return m_desktop.ReadBeneath(area, covered, waitMs);
    }

private:
    // Draws `area` (window coordinates) on the desktop.
    void Draw(const QRegion& area);

    INativeDesktop& m_desktop;
    // What XWayland tells of the monitors, where the compositor tells nothing.
    TDesktopLayout m_layout;
    QPointer<QWidget> m_window;
    QSize m_size;
    TSource m_source;
};
