/*
 * Steps through the voices of a selection, stave by stave and system by system. Create picks the
 * class that suits the selection and initialises it. Init works on its own copy of the selection,
 * derives the stave and voice limits and, for selections made by layout, a list of layouts;
 * Restart then puts pos on the first voice. Advance moves pos in plain order and, when there is a
 * list, lets seekListStave carry it on to the next listed stave, until done is set.
 */
#include "model/TVoicesIterator.h"

#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TVoicesIteratorNotesMulti.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QDebug>

#include <utility>

namespace {

const Stave* voicesIterStave(const Score* score, int system, int stave)
{
    const ::System* sys = score && system >= 0 ? score->System(system) : nullptr;
    return sys && stave >= 0 && stave < sys->NStaves() ? sys->GetStave(stave) : nullptr;
}

int voicesIterVoiceCount(const Score* score, int system, int stave)
{
    const Stave* s = voicesIterStave(score, system, stave);
    return s ? s->NVoices() : 0;
}

int voicesIterLayout(const Score* score, int system, int stave)
{
    const Stave* s = voicesIterStave(score, system, stave);
    return s ? int(s->layoutIndex) : -1;
}

} // namespace

// The iterator is allocated here and ownership passes to the caller. Init has already run, so it
// stands on its first voice.
TVoicesIterator* TVoicesIterator::Create(Score* score, const TSelection& selection)
{
    TVoicesIterator* it = nullptr;
    if (selection.IsNotesMulti()) {
        qDebug() << "TVoicesIteratorNotesMulti::C'tor";
        it = new TVoicesIteratorNotesMulti;
    } else {
        it = new TVoicesIterator;
    }
    it->Init(score, selection);
    return it;
}

// The list is ascending, which StaveRange relies on when it takes the first and last entry as
// limits. In a single part, layouts marked suppressSingle are left out: 1 to 3 with 2 marked gives
// 1 and 3.
QVector<int> TVoicesIterator::LayoutList(const Score* score, int lo, int hi)
{
    QVector<int> list;
    const bool singlePart = score && score->layout.singlePart;
    for (int k = lo; k <= hi; ++k) {
        const CStaveLayout* layout =
            score && k >= 0 && k < score->layout.NStaveLayouts() ? score->layout.StaveLayout(k) : nullptr;
        if (singlePart && layout && layout->suppressSingle)
            continue;
        list.append(k);
    }
    return list;
}

void TVoicesIterator::Init(Score* s, const TSelection& sel)
{
    score = s;
    selection = sel;
    // The type is taken before the positions are changed below.
    const int type = selection.Type(s ? s->zoreduvDoc : nullptr);
    TPos& start = selection.anchor;
    TPos& end = selection.cursor;
    startStave = start.stave;
    endStave = end.stave;
    startVoice = start.voice;
    endVoice = end.voice;
    layouts.clear();
    layoutPos = 0;
    if (type == TSelection::TypeLayoutStaves || type == TSelection::TypeBlock) {
        const int a = voicesIterLayout(s, start.system, start.stave);
        const int b = voicesIterLayout(s, end.system, end.stave);
        const int lo = qMin(a, b);
        const int hi = qMax(a, b);
        if (lo == hi && endVoice < startVoice)
            std::swap(startVoice, endVoice);
        // Selections of whole layout staves ignore the voices of their two positions.
        if (type == TSelection::TypeLayoutStaves) {
            startVoice = 0;
            endVoice = 5;
        }
        // An end voice at or beyond the last voice of both corner staves is no limit: if both have
        // two voices and endVoice is 1, a stave with three voices elsewhere is taken whole.
        if (endVoice >= voicesIterVoiceCount(s, start.system, start.stave) - 1
            && endVoice >= voicesIterVoiceCount(s, end.system, end.stave) - 1)
            endVoice = 5;   // all following voices
        layouts = LayoutList(s, lo, hi);
    }
    start.object = 0;
    end.object = 0;
    if (type == TSelection::TypeSystem || type == TSelection::TypeSystems || type == 5) {
        startStave = startVoice = 0;
        // The copied selection is changed along with the limits, as Restart builds pos from its
        // anchor.
        start.stave = start.voice = 0;
        const ::System* endSys = s ? s->System(end.system) : nullptr;
        endStave = endSys ? endSys->NStaves() - 1 : 0;
        // The last voice comes from the end system's last stave, since Advance compares endVoice
        // on that stave only.
        endVoice = qMax(0, voicesIterVoiceCount(s, end.system, endStave) - 1);
        end.stave = endStave;
        end.voice = endVoice;
    }
    Restart();
}

void TVoicesIterator::Restart()
{
    done = false;
    pos = selection.anchor;
    pos.stave = startStave;
    pos.voice = startVoice;
    // Passing false keeps startVoice when the start stave is itself listed. If the seek has to
    // move on, it reports a new stave and the voice is chosen afresh.
    seekListStave(false);
}

// Moves pos forward to the nearest stave with a listed layout, possibly pos itself, and stores its
// entry in layoutPos. For the list 1, 3 and staves of layouts 0 to 3, a start at stave 2 ends at
// stave 3 with layoutPos 1. It fails when a system is missing or endSystem is passed, and pos may
// have moved by then. The end stave is not looked at.
bool TVoicesIterator::SeekLayoutStave(const Score* score, const QVector<int>& layouts, int endSystem, TPos& pos,
                                      int& layoutPos, bool* moved)
{
    for (;;) {
        const ::System* sys = score && pos.system >= 0 ? score->System(pos.system) : nullptr;
        if (!sys || pos.system > endSystem)
            return false;
        if (pos.stave < sys->NStaves()) {
            const int i = layouts.indexOf(sys->GetStave(pos.stave)->layoutIndex);
            if (i >= 0) {
                layoutPos = i;
                return true;
            }
            ++pos.stave;
        } else {
            ++pos.system;
            pos.stave = 0;
        }
        // The flag is set but never cleared, so a caller's true survives a seek that finds its
        // stave at once.
        if (moved)
            *moved = true;
    }
}

// Nothing without a list. On a stave newly entered the voice is 0, or startVoice (limited to the
// stave's last voice) on the stave of the list's first entry.
void TVoicesIterator::seekListStave(bool newStave)
{
    if (layouts.isEmpty())
        return;
    if (!SeekLayoutStave(score, layouts, selection.cursor.system, pos, layoutPos, &newStave)) {
        done = true;
        return;
    }
    if (newStave) {
        // A successful seek guarantees that the system and the stave exist, so neither is tested
        // again here.
        const int last = qMax(0, score->System(pos.system)->GetStave(pos.stave)->NVoices() - 1);
        pos.voice = layoutPos == 0 ? qMin(startVoice, last) : 0;
    }
}

void TVoicesIterator::Advance()
{
    if (done)
        return;
    const int endSystem = selection.cursor.system;
    ++pos.voice;
    // endVoice cuts a stave short only on the list's last entry; staves of earlier entries are
    // walked to their last voice.
    const bool lastEntry = !layouts.isEmpty() && layoutPos == layouts.size() - 1;
    bool newStave = false;
    // A stave that cannot be found counts as having no voices, so the walk leaves it here too.
    if (pos.voice >= voicesIterVoiceCount(score, pos.system, pos.stave) || (lastEntry && pos.voice > endVoice)) {
        ++pos.stave;
        pos.voice = 0;
        newStave = true;
    }
    const ::System* sys = score ? score->System(pos.system) : nullptr;
    if (!sys || pos.stave >= sys->NStaves()) {
        ++pos.system;
        pos.stave = 0;
        pos.voice = 0;
    }
    // The position is compared by system, then stave, then voice. With the end at stave 2, voice
    // 1, voice 2 of that stave ends the walk in the end system, while in earlier systems it is
    // still taken.
    if (pos.system > endSystem
        || (pos.system == endSystem && (pos.stave > endStave || (pos.stave == endStave && pos.voice > endVoice)))) {
        done = true;
        return;
    }
    // This comes after the move to another system, so that the search begins at a stave index that
    // can exist there.
    seekListStave(newStave);
}

VozOvudo* TVoicesIterator::ItemVoice() const
{
    return score && !done ? score->VoiceAt(pos) : nullptr;
}

bool TVoicesIterator::IsLastVoice() const
{
    if (pos.voice == voicesIterVoiceCount(score, pos.system, pos.stave) - 1)
        return true;
    // On the stave of the last entry the walk may stop at endVoice, above the stave's own last
    // voice.
    return !layouts.isEmpty() && layoutPos == layouts.size() - 1 && pos.voice == endVoice;
}

// Without a layout list: every stave, no voice limit (lastVoice -1), false. With one: the first
// stave whose layout is at least the list's first entry (from startVoice) to the last stave whose
// layout is at most the list's last entry (up to endVoice), -1 when there is none; true when a
// first stave was found.
bool TVoicesIterator::StaveRange(int system, int& firstStave, int& firstVoice, int& lastStave,
                                 int& lastVoice) const
{
    const ::System* sys = score && system >= 0 ? score->System(system) : nullptr;
    const int n = sys ? sys->NStaves() : 0;
    if (layouts.isEmpty()) {
        firstStave = 0;
        lastStave = n - 1;
        firstVoice = 0;
        lastVoice = -1;
        return false;
    }
    firstStave = lastStave = -1;
    firstVoice = startVoice;
    lastVoice = endVoice;
    // The range is one unbroken block, so staves of unlisted layouts between its ends are
    // included: the list 1, 3 on staves of layouts 0 to 3 gives staves 1 to 3.
    for (int i = 0; i < n; ++i) {
        const int layout = sys->GetStave(i)->layoutIndex;
        if (firstStave < 0 && layout >= layouts.first())
            firstStave = i;
        if (layout <= layouts.last())
            lastStave = i;
    }
    return firstStave >= 0;
}
