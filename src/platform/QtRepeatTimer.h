#pragma once

#include "services/RepeatTimer.h"

#include <QTimer>

#include <utility>

// The repeat timer on a QTimer. Connect the tick once, for example
//   repeat.ConnectTick(this, [this] { motion.timMoverTimer(); });
class TQtRepeatTimer final : public IRepeatTimer {
public:
    explicit TQtRepeatTimer(QObject* parent = nullptr)
        : m_timer(parent)
    {
        // Steps come 1 ms apart at best; a coarse timer would make the
        // repeat rate depend on the system's slack.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
    }

    template <class Functor> void ConnectTick(const QObject* context, Functor&& onTick)
    {
        QObject::connect(&m_timer, &QTimer::timeout, context, std::forward<Functor>(onTick));
    }

    void Start(int intervalMs, int thresholdMs) override
    {
        m_threshold = thresholdMs;
        m_timer.start(intervalMs);
    }
    void Stop() override { m_timer.stop(); }
    void SetInterval(int intervalMs) override { m_timer.setInterval(intervalMs); }
    int Threshold() const override { return m_threshold; }
    bool IsActive() const override { return m_timer.isActive(); }

    QTimer& Timer() { return m_timer; }

private:
    QTimer m_timer;
    int m_threshold = 0;
};
