/*
 * Steps through the staves of a selection in one of three ways, which Init settles: a free list of
 * positions read from its end, a list of stave layouts, or a plain run of staves across systems.
 * Init must come before the other calls, as it copies the selection and sets pos to the first
 * stave. Advance then moves pos until done is set, with pastEnd and seekListStave deciding where
 * the layout and plain walks stop.
 */
#include "model/TStavesIterator.h"

#include "model/Stave.h"
#include "model/System.h"
#include "model/TVoicesIterator.h"
#include "scoredoc/Score.h"

#include <utility>

namespace {

int stavesIterLayout(const Score* score, const TPos& p)
{
    const ::System* sys = score && p.system >= 0 ? score->System(p.system) : nullptr;
    return sys && p.stave >= 0 && p.stave < sys->NStaves() ? int(sys->GetStave(p.stave)->layoutIndex) : -1;
}

} // namespace

void TStavesIterator::Init(Score* s, const TSelection& sel)
{
    score = s;
    selection = sel;
    layouts.clear();
    layoutPos = 0;
    const int type = selection.Type(s ? s->zoreduvDoc : nullptr);
    TPos& start = selection.anchor;
    TPos& end = selection.cursor;
    startStave = start.stave;
    endStave = end.stave;
    const ::System* endSys = s && end.system >= 0 ? s->System(end.system) : nullptr;
    if (type == TSelection::TypeSystem || type == TSelection::TypeSystems) {
        // The whole of the end system belongs to the selection, whichever staves its two positions
        // name.
        startStave = 0;
        endStave = endSys ? endSys->NStaves() - 1 : 0;
    } else if (type == TSelection::TypeLayoutStaves || type == TSelection::TypeBlock) {
        const int a = stavesIterLayout(s, start);
        const int b = stavesIterLayout(s, end);
        layouts = TVoicesIterator::LayoutList(s, qMin(a, b), qMax(a, b));
        // With the corners upside down, the end position names the upper stave, and stopping there
        // would cut the end system short.
        if (b < a && endSys) {
            // The end stave becomes the end system's stave of the start layout, or of the nearest smaller one.
            int best = -1;
            int bestLayout = -1;
            for (int i = 0; i < endSys->NStaves(); ++i) {
                const int layout = endSys->GetStave(i)->layoutIndex;
                // For start layout 3 and an end system with layouts 1, 2 and 4, this settles on
                // the stave of layout 2, index 1.
                if (layout <= a && layout > bestLayout) {
                    best = i;
                    bestLayout = layout;
                }
            }
            if (best >= 0)
                endStave = best;
        }
    }
    start.object = 0;
    end.object = 0;
    done = false;
    if (selection.IsNotesMulti()) {
        entry = selection.notes.size() - 1;
        pos = selection.notes.at(entry);
        return;
    }
    pos = start;
    pos.stave = startStave;
    if (!layouts.isEmpty()) {
        // The search starts at the system's top stave because the list, not the start position,
        // decides which stave comes first.
        pos.stave = 0;
        seekListStave();
    }
}

bool TStavesIterator::pastEnd() const
{
    const int endSystem = selection.cursor.system;
    // endStave limits the end system alone; earlier systems are walked to their last stave.
    return pos.system > endSystem || (pos.system == endSystem && pos.stave > endStave);
}

void TStavesIterator::seekListStave()
{
    if (!layouts.isEmpty()
        && !TVoicesIterator::SeekLayoutStave(score, layouts, selection.cursor.system, pos, layoutPos, nullptr))
        done = true;
}

void TStavesIterator::Advance()
{
    if (done)
        return;
    if (selection.IsNotesMulti()) {
        const QVector<TPos>& list = selection.notes;
        // All neighbouring entries in the current stave are consumed together. Entries in staves
        // 0, 0, 1 of one system give stave 1, then stave 0, then the end.
        while (entry >= 0 && list.at(entry).system == pos.system && list.at(entry).stave == pos.stave)
            --entry;
        if (entry < 0)
            done = true;
        else
            pos = list.at(entry);
        return;
    }
    ++pos.stave;
    const ::System* sys = score && pos.system >= 0 ? score->System(pos.system) : nullptr;
    // A stave of a layout outside the list is passed by the seek below, which keeps looking in the
    // same system, so a hidden layout inside the range does not end the system early.
    if (!sys || pos.stave >= sys->NStaves()) {
        ++pos.system;
        pos.stave = 0;
    }
    if (pastEnd()) {
        done = true;
        return;
    }
    seekListStave();
    // The seek knows the end system but not the end stave, so it may have moved pos beyond
    // endStave.
    if (!done && pastEnd())
        done = true;
}

Stave* TStavesIterator::ItemStave() const
{
    const ::System* sys = score && !done && pos.system >= 0 ? score->System(pos.system) : nullptr;
    return sys && pos.stave >= 0 && pos.stave < sys->NStaves() ? sys->GetStave(pos.stave) : nullptr;
}

bool TStavesIterator::InLayoutList(int& listPos) const
{
    // listPos is written only when the layout is found in the list; with an empty list the
    // caller's value stays as it was.
    if (layouts.isEmpty())
        return true;
    const ::System* sys = score && pos.system >= 0 ? score->System(pos.system) : nullptr;
    if (!sys || pos.stave < 0 || pos.stave >= sys->NStaves())
        return false;
    const int i = layouts.indexOf(sys->GetStave(pos.stave)->layoutIndex);
    if (i < 0)
        return false;
    listPos = i;
    return true;
}
