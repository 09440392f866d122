#pragma once

#include "platform/DesktopLayout.h"
#include "platform/Presenter.h"
#include "platform/ShapeMask.h"
#include "platform/X11PixelPush.h"
#include "platform/X11PointerInput.h"
#include "platform/XWaylandShapeRefresh.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

// The layered window as an X window of its own: a 32-bit visual that a
// compositing manager blends, its pixels pushed to the server a band at a
// time inside the requests (no desktop-sized image in the process, as Qt's
// backing store would be one, and no wait for the server between frames),
// an input shape so that pixels of alpha 0 let the mouse through to the
// windows below, and without a compositing manager a bounding shape cut to
// the non-transparent pixels so the desktop still shows around them. Only
// the rectangles that changed are pushed and rescanned for the shapes. While
// a mouse button is held the input shape follows at the release. The
// window's pointer is read on a connection of its own (X11PointerInput.h).
//
// On another Qt platform (the offscreen one of the tests) Qt paints the
// window and nothing is shaped.
class TX11Presenter final : public QObject, public IPresenter {
    Q_OBJECT

public:
    TX11Presenter();
    ~TX11Presenter() override;

    QRect DesktopRect() const override;
    std::vector<QRect> MonitorRects() const override;
    void Attach(QWidget& window, QSize size, TSource source) override;
    void SetPictureSource(TPictureSource source) override { m_pictureSource = std::move(source); }
    bool Prepare() override;
    bool Blends() const override { return m_blends; }
    bool UsesBoundingShape() const override { return m_boundingShape; }
    void Present(const QRegion& damage) override;
    void SeeThrough(const QRegion& area) override;
    void Paint(QPaintEvent& event) override;
    void Shown() override { }
    void Hiding() override { }
    void PointerPressed() override;
    void PointerReleased() override;
    void CursorChanged(const QCursor& cursor) override { (void)cursor; }
    void NativeWindowChanged() override;
    Qt::KeyboardModifiers InputModifiers() const override;
    Qt::KeyboardModifiers HeldModifiers() const override;
    bool StepsAsideToRead() const override { return true; }
    std::optional<QImage> ReadBeneath(const QRect& area, const QRect& covered, int waitMs) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect WindowRect() const { return {QPoint(0, 0), m_size}; }
    // The X window's own pixels: the window's at the desktop's scale.
    QRect DeviceRect() const { return {QPoint(0, 0), m_deviceSize}; }
    bool ShapesReady() const;
    // Renders `area` a band at a time into the mask: for shapes that must
    // follow while nothing is pushed (hidden, or painted by Qt).
    bool UpdateMask(TShapeMask& mask, const QRegion& area);
    void UpdateInputShape();
    void ApplyWholeShape();
    void PushPixels(const QRegion& area);
    // Pushes `area` and brings the shapes in line with the very pixels
    // pushed, sending them just before the pixels.
    void PushWithShapes(const QRegion& area);
    // Sends `area` from the source's picture as it is, when it has one and
    // no shape needs the pixels now (a drag with a compositor).
    bool PushPicture(const QRegion& area);
    // Sends the input shape as the mask holds it.
    void SendInputShape();
    // The window was drawn (no button held): on XWayland its shape must be
    // refreshed once the frames settle.
    void AfterDrawing();
    // The buttons held on the window as the latest pointer event had them.
    Qt::MouseButtons HeldButtons() const;
    void DropPointerInput();

    TDesktopLayout m_layout;
    QPointer<QWidget> m_window;
    TSource m_source;
    TPictureSource m_pictureSource;
    QSize m_size;
    double m_scale = 1;
    QSize m_deviceSize;
    QImage m_band; // a band of rendered pixels, for the shapes
    QRegion m_seeThrough; // painted transparent whatever the pixels (window's units)
    // What the window's shapes hold, once it has them, in device pixels. The
    // input shape lags behind over m_inputPending while a mouse button is held.
    TShapeMask m_inputMask;
    TShapeMask m_boundingMask;
    QRegion m_inputPending;
    bool m_pointerHeld = false;
    bool m_onX11 = false;
    bool m_blends = false;
    bool m_boundingShape = false;
    WId m_preparedWinId = 0;
    // The window's pixels go to the server without Qt's backing store.
    std::unique_ptr<TX11PixelPush> m_push;
    std::unique_ptr<TXWaylandShapeRefresh> m_shapeRefresh; // on XWayland only
    // The window's pointer, read past Qt where the server allows.
    std::unique_ptr<TX11PointerInput> m_pointer;
    std::uint64_t m_pointerCountAtKey = 0; // whether a key came after the pointer's latest event
};
