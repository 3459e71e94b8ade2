#pragma once

#include "zoreduv_global.h"

#include <QObject>
#include <QTimer>

#include <functional>

class Score;

// Merges the change notifications of a burst of edits on a score into one
// and delivers it once the burst has been quiet for `delay` seconds, or at
// once on flush(). One collector is a member of its score.
//
// The delivery goes to the score's finishDocChangeNow(first, last, flags,
// undoRedo); the score hands that call in as `delivery` when it constructs
// its collector. GUI thread only: the polling timer ticks through the
// thread's event loop, so a delivery never falls into an edit.
class ZOREDUV_EXPORT FinishDocChangeCollector : public QObject
{
    Q_OBJECT

public:
    using Delivery = std::function<void(int first, int last, int flags, bool undoRedo)>;
    using Clock = std::function<double()>;

    FinishDocChangeCollector(Score* score, Delivery delivery);

    // Merges one notification over systems first to last (empty when
    // last < first) with change flags and the undo/redo mark.
    void collect(int first, int last, int flags, bool undoRedo);
    // Delivers a pending change at once; nothing when none is pending.
    void flush();
    bool isPending() const { return m_pending; }

    Score* score() const { return m_score; }
    double delay() const { return m_delay; }
    const QTimer& timer() const { return m_timer; }

    // The clock of the quiet period, in seconds; a steady process clock
    // unless replaced (for tests).
    void setClock(Clock clock);

public slots:
    void on_timer();

private:
    void deliver();
    static double steadySeconds();

    double m_delay = 0.02;
    Score* m_score = nullptr;   // not owned
    Delivery m_delivery;
    Clock m_clock;
    bool m_pending = false;
    int m_first = 0;
    int m_last = -1;
    int m_flags = 0;
    bool m_undoRedo = false;
    double m_lastCollect = 0.0;
    QTimer m_timer;
};
