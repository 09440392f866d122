#pragma once

#include "services/TickCounter.h"

#include <QElapsedTimer>

// Milliseconds of the monotonic clock, cut to 32 bits like a system tick
// count: it wraps about every 49.7 days, which the users of differences
// expect.
class TQtTickCounter final : public ITickCounter {
public:
    TQtTickCounter() { m_clock.start(); }

    quint32 Now() const override
    {
        // The reference plus the elapsed time reads the clock itself, not
        // the time since this object was made, so two counters agree.
        return static_cast<quint32>(m_clock.msecsSinceReference() + m_clock.elapsed());
    }

private:
    QElapsedTimer m_clock;
};
