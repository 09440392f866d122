#include "platform/XWaylandShapeRefresh.h"

#include <utility>

namespace {

// Long enough for a drag's motions or a burst of frames to be over; short
// enough that a click right after the frames is not lost.
constexpr int kSettleMs = 100;
// Time for the compositor to read the shape change before the redraw.
constexpr int kStepMs = 40;

} // namespace

TXWaylandShapeRefresh::TXWaylandShapeRefresh(std::function<void(bool)> sendShape, std::function<void()> redraw)
    : m_sendShape(std::move(sendShape))
    , m_redraw(std::move(redraw))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
}

void TXWaylandShapeRefresh::Drawn()
{
    m_step = 0;
    m_timer.start(kSettleMs);
}

void TXWaylandShapeRefresh::ExactShapeSent()
{
    m_serverTrimmed = false;
    Drawn();
}

void TXWaylandShapeRefresh::Hold()
{
    m_timer.stop();
}

void TXWaylandShapeRefresh::Step()
{
    switch (m_step++) {
    case 0:
        // A form other than the one the server holds, or it is no change.
        m_serverTrimmed = !m_serverTrimmed;
        m_sendShape(m_serverTrimmed);
        m_timer.start(kStepMs);
        break;
    case 1:
        m_redraw();
        m_timer.start(kStepMs);
        break;
    default:
        m_serverTrimmed = !m_serverTrimmed;
        m_sendShape(m_serverTrimmed);
        break;
    }
}

std::vector<QRect> WithoutOnePixel(std::vector<QRect> rects)
{
    if (rects.empty()) return rects;
    QRect& first = rects.front();
    if (first.width() > 1)
        first.setLeft(first.left() + 1);
    else if (first.height() > 1)
        first.setTop(first.top() + 1);
    else
        rects.erase(rects.begin());
    return rects;
}
