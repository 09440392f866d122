#pragma once

#include <QPointF>
#include <Qt>

#include <cstdint>

// Tells a press that completes a double click from a first one, as Qt does
// for the pointers it reads itself: the same button again within the
// desktop's double-click time, the pointer not gone further than the
// double-click distance from the first press in between. For pointers read
// outside Qt. Times are milliseconds of a clock that wraps at 32 bits (the X
// server's time).
class TSecondClick {
public:
    bool Press(Qt::MouseButton button, QPointF at, std::uint32_t timeMs);
    // The pointer moved: a drag is no first click.
    void Moved(QPointF at);
    // The next press starts counting afresh.
    void Forget() { m_button = Qt::NoButton; }

private:
    bool Near(QPointF at) const;

    Qt::MouseButton m_button = Qt::NoButton;
    QPointF m_at;
    std::uint32_t m_time = 0;
};
