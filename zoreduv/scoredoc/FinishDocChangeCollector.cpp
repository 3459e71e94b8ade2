/*
 * Folds successive change notifications into one pending range, flag set and undo mark, and hands
 * them on after a quiet period. collect() merges and restarts the period, the timer polls for its
 * end, and flush() skips the wait; both ways end in deliver().
 */
#include "scoredoc/FinishDocChangeCollector.h"

#include "base/ZoreduvTools.h"

#include <algorithm>

FinishDocChangeCollector::FinishDocChangeCollector(Score* score, Delivery delivery)
    : m_score(score), m_delivery(std::move(delivery)), m_clock(&FinishDocChangeCollector::steadySeconds)
{
    m_timer.setInterval(5);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &FinishDocChangeCollector::on_timer);
}

double FinishDocChangeCollector::steadySeconds()
{
    return elapsedSecs();
}

void FinishDocChangeCollector::setClock(Clock clock)
{
    // An empty clock brings back the default, since collect() calls m_clock without testing it.
    m_clock = clock ? std::move(clock) : Clock(&FinishDocChangeCollector::steadySeconds);
}

void FinishDocChangeCollector::collect(int first, int last, int flags, bool undoRedo)
{
    if (!m_pending) {
        m_first = first;
        m_last = last;
        m_flags = flags;
        m_undoRedo = undoRedo;
    } else {
        // The merged range covers gaps: 2 to 4 and 7 to 8 become 2 to 8. An empty range adds its
        // flags but leaves the systems alone.
        if (last >= first) {
            if (m_last < m_first) {
                m_first = first;
                m_last = last;
            } else {
                m_first = std::min(m_first, first);
                m_last = std::max(m_last, last);
            }
        }
        m_flags |= flags;
        m_undoRedo = m_undoRedo || undoRedo;
    }
    m_lastCollect = m_clock();
    if (!m_pending)
        m_timer.start();
    m_pending = true;
}

void FinishDocChangeCollector::flush()
{
    if (m_pending)
        deliver();
}

void FinishDocChangeCollector::on_timer()
{
    if (m_pending && m_clock() >= m_lastCollect + m_delay)
        deliver();
}

void FinishDocChangeCollector::deliver()
{
    // The pending state ends before the callback runs, so a collect() made from inside it starts a
    // fresh burst.
    m_timer.stop();
    m_pending = false;
    if (m_delivery)
        m_delivery(m_first, m_last, m_flags, m_undoRedo);
}
