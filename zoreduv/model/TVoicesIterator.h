#pragma once

#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "zoreduv_global.h"

#include <QVector>

class Score;
class VozOvudo;

// Walks the voices (system, stave, voice) that a selection covers: all staves
// and voices between its two ends, or, for selections by stave layout, only
// the staves of the listed layouts. Hidden staves and flagged voices are
// yielded; the users test the suppression flags where it matters.
class ZOREDUV_EXPORT TVoicesIterator
{
public:
    // A new walker for the selection, owned by the caller: the free-list walker for a selection of
    // single note positions, else the plain one; already initialised.
    static TVoicesIterator* Create(Score* score, const TSelection& selection);

    TVoicesIterator() = default;
    TVoicesIterator(const TVoicesIterator&) = delete;
    TVoicesIterator& operator=(const TVoicesIterator&) = delete;

    // Virtual operations, in slot order.
    virtual void Init(Score* score, const TSelection& selection);
    virtual ~TVoicesIterator() = default;
    virtual void Restart();
    virtual void Advance();

    bool IsDone() const { return done; }
    VozOvudo* ItemVoice() const;
    // Whether the current voice lies in the selection's first (last) system.
    bool AtStartSystem() const { return pos.system == selection.anchor.system; }
    bool AtEndSystem() const { return pos.system == selection.cursor.system; }
    bool IsLastVoice() const;
    // The block of the selection inside a system; see the source.
    bool StaveRange(int system, int& firstStave, int& firstVoice, int& lastStave, int& lastVoice) const;
    bool CurrentStaveRange(int& firstStave, int& firstVoice, int& lastStave, int& lastVoice) const
    {
        return StaveRange(pos.system, firstStave, firstVoice, lastStave, lastVoice);
    }

    // The ascending stave layout indexes from lo to hi that a walk visits: without the layouts
    // hidden while the score is in single-part mode.
    static QVector<int> LayoutList(const Score* score, int lo, int hi);
    // Moves pos on (through the staves, into later systems) to the first stave whose layout is listed;
    // layoutPos receives its entry and *moved is set when pos left its stave. False when endSystem is
    // passed first.
    static bool SeekLayoutStave(const Score* score, const QVector<int>& layouts, int endSystem, TPos& pos,
                                int& layoutPos, bool* moved);

    // Fields, in this order.
    Score* score = nullptr;     // not owned
    TSelection selection;       // the ends adjusted by Init
    QVector<int> layouts;       // stave layouts to visit; empty: no filter
    int layoutPos = 0;
    int startStave = 0;
    int endStave = 0;
    int startVoice = 0;
    int endVoice = 0;
    TPos pos;                   // current system, stave and voice
    bool done = true;

protected:
    // Moves pos onto a stave of a listed layout (see the source).
    void seekListStave(bool newStave);
};
