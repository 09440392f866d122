/*
 * Paces title updates during drags. Show either passes the title straight to the callback or holds
 * it and arms a single-shot timer whose timeout calls Flush; ShowNow clears the held title, stops
 * the timer and restarts the clock.
 */
#include "app/TitlePacer.h"

#include <algorithm>

TTitlePacer::TTitlePacer(TShow show, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_show(std::move(show))
    , m_interval(interval)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TTitlePacer::Flush);
}

void TTitlePacer::Show(const QString& title, bool dragging)
{
    // Before any show the clock is invalid, so a full interval counts as passed. With 100 ms and
    // 30 ms since the last show, a drag title waits 70 ms.
    const std::chrono::milliseconds since(m_sinceShown.isValid() ? m_sinceShown.elapsed() : m_interval.count());
    const bool due = since >= m_interval;
    if (!dragging || (due && !m_timer.isActive())) {
        ShowNow(title);
        return;
    }
    m_held = title;
    if (!m_timer.isActive())
        m_timer.start(std::max(std::chrono::milliseconds(0), m_interval - since));
}

void TTitlePacer::Flush()
{
    if (m_held) ShowNow(*m_held);
}

void TTitlePacer::ShowNow(QString title)
{
    m_timer.stop();
    m_held.reset();
    m_sinceShown.start();
    m_show(title);
}
