#pragma once

#include <QPointF>
#include <Qt>

#include <cstdint>

// What the pointer does over the presenter's surfaces, in desktop
// coordinates (the compositor's layout, in logical units, where outputs may
// lie at negative offsets). While a button is held the compositor keeps
// sending motion to the surface the press began on, so a drag goes on across
// outputs and outside the drawn pixels.
class TWaylandPointerListener {
public:
    virtual ~TWaylandPointerListener() = default;

    virtual void PointerEntered(QPointF desktop) = 0;
    virtual void PointerLeft() = 0;
    virtual void PointerMoved(QPointF desktop) = 0;
    // `button` is the kernel's input code (BTN_LEFT = 0x110, BTN_RIGHT, BTN_MIDDLE).
    virtual void PointerButton(QPointF desktop, std::uint32_t button, bool pressed) = 0;
    // Scrolling along one axis in surface units (vertical: positive is down).
    virtual void PointerAxis(QPointF desktop, Qt::Orientation orientation, double value) = 0;
};
