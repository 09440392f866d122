/*
 * Keeps the first press's button, point and time, and checks each new press against them using
 * Qt's style hints for the double-click distance and interval.
 */
#include "platform/SecondClick.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

bool TSecondClick::Near(QPointF at) const
{
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // Each axis is compared on its own, so the allowed area is a square including its edge, not a
    // circle.
    return std::abs(at.x() - m_at.x()) <= distance && std::abs(at.y() - m_at.y()) <= distance;
}

bool TSecondClick::Press(Qt::MouseButton button, QPointF at, std::uint32_t timeMs)
{
    // Unsigned subtraction survives the wrap: a first press at 4294967290 and a second at 10 give
    // 16.
    const std::uint32_t elapsed = timeMs - m_time; // the clock may have wrapped in between
    const bool second = button != Qt::NoButton && button == m_button
        && elapsed < std::uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval()) && Near(at);
    // A third press starts counting again.
    m_button = second ? Qt::NoButton : button;
    m_at = at;
    m_time = timeMs;
    return second;
}

void TSecondClick::Moved(QPointF at)
{
    // Only checked while a first press is remembered.
    if (m_button != Qt::NoButton && !Near(at)) Forget();
}
