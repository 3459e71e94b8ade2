// The read-only queries of a score document: counts, system times and
// geometry, the notes and pitches at a cursor or a time, and the signatures in
// effect. None of them changes the score or emits anything.
#include "scoreedit/ZoreduvDoc.h"

#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <climits>

namespace {

// A score time in ticks (1536 per whole note), truncated toward zero.
int docQueriesTicks(const TTime& t)
{
    // Both products are taken in 64 bits, so a large value times the tick count does not overflow
    // before the division. An eighth of a whole note gives 192 ticks; a seventh gives 219, the
    // fraction being dropped.
    return int(qint64(t.Value()) * TTime::TICKS_PER_WHOLE / (qint64(t.Divisor()) * TTime::WHOLE));
}

// The voice a position addresses; null for the background or an index outside the score.
VozOvudo* docQueriesVoice(const Score* score, const TPos& pos)
{
    return pos.system < 0 ? nullptr : score->VoiceAt(pos);
}

// Whether a system shows at most one voice (staves and voices suppressed in single-part mode
// not counted).
bool docQueriesSingleVoice(const System* sys)
{
    // The count ends at the second voice that is shown, and a system that shows none also passes.
    // Two staves with one shown voice each reach 2 and give false.
    int shown = 0;
    for (int s = 0; s < sys->NStaves(); ++s) {
        if (sys->IsStaveSuppressed(s))
            continue;
        const Stave* stave = sys->GetStave(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            if (!stave->IsVoiceSuppressed(v) && ++shown > 1)
                return false;
        }
    }
    return true;
}

} // namespace

int ZoreduvDoc::numSystems() const
{
    return m_score->NSystems();
}

int ZoreduvDoc::numBars() const
{
    int bars = 0;
    for (const System* sys : qAsConst(m_score->systems))
        bars += sys->NBars();
    return bars;
}

// Gives 0 both for an empty voice and for a position that addresses none, so callers cannot tell
// the two apart.
int ZoreduvDoc::numNoteObjs(const TPos& pos) const
{
    const VozOvudo* voice = docQueriesVoice(m_score, pos);
    return voice ? voice->objects.size() : 0;
}

// An explicit duration wins as soon as it is not negative, so an explicit 0 counts as a real
// length. Otherwise the end time of the longest voice is converted to ticks. An unknown system has
// length 0.
int ZoreduvDoc::systemDuration(int system) const
{
    const System* sys = system >= 0 ? m_score->System(system) : nullptr;
    if (!sys)
        return 0;
    if (sys->explDuration >= 0)
        return sys->explDuration;
    const VozOvudo* longest = sys->LongestVoice(nullptr, nullptr, false, false);
    return longest ? docQueriesTicks(longest->endTime) : 0;
}

// Adds up the lengths of the systems before this one. An index past the end is cut to the system
// count and so gives the length of the whole score; a negative one gives 0. With lengths 1536, 768
// and 1536, system 2 starts at 2304.
int ZoreduvDoc::systemAbsTime0(int system) const
{
    const int end = qMin(system, m_score->NSystems());
    int sum = 0;
    for (int s = 0; s < end; ++s)
        sum += systemDuration(s);
    return sum;
}

// Turns a time counted from the start of the score into a system and a time within it.
// endInclusive decides who owns a boundary: with lengths 1536 and 768, time 1536 is system 1 at 0
// without it and system 0 at 1536 with it.
void ZoreduvDoc::absTimeToSysTime(int time, int& system, int& timeInSystem, bool endInclusive) const
{
    const int count = m_score->NSystems();
    system = 0;
    timeInSystem = 0;
    // Without systems there is nothing to read: system 0, time 0.
    if (count == 0)
        return;
    // The lengths are needed twice, for the total and for the walk below, and finding one may mean
    // searching a system's voices, so they are kept.
    QVector<int> durations(count);
    int total = 0;
    for (int s = 0; s < count; ++s) {
        durations[s] = systemDuration(s);
        total += durations.at(s);
    }
    // A negative time becomes the start of the score and one past the end becomes the end of the
    // last system.
    const int t = qBound(0, time, total);
    int sum = 0;
    int s = 0;
    // The walk stops short of the last system, which takes whatever remains. Without that, a time
    // equal to the total would find no system under the exclusive comparison.
    for (; s < count - 1; ++s) {
        const int end = sum + durations.at(s);
        if (endInclusive ? t <= end : t < end)
            break;
        sum = end;
    }
    system = s;
    timeInSystem = t - sum;
}

// Bars are counted from 1 through the whole score, without regard to the systems' own reset and
// nAdd values. With 4 and 5 bars in the first two systems, bar 6 is bar 2 of system 1. A number of
// 0 or less gives the first system at time 0; one past the last bar gives -1, also with time 0.
int ZoreduvDoc::sysWithBarNo(int barNo, int iLayout, int& time) const
{
    time = 0;
    int before = 0;
    for (int s = 0; s < m_score->NSystems(); ++s) {
        const System* sys = m_score->systems.at(s);
        const int bars = sys->NBars();
        if (before + bars >= barNo) {
            const int bar = barNo - before;
            // The start of a bar is the end of the one before it; the first starts at 0.
            time = bar > 1 ? docQueriesTicks(sys->BarTime(bar - 1, iLayout)) : 0;
            return s;
        }
        before += bars;
    }
    return -1;
}

QVector<int> ZoreduvDoc::systemILayouts(int system) const
{
    QVector<int> layouts;
    const System* sys = system >= 0 ? m_score->System(system) : nullptr;
    if (!sys)
        return layouts;
    layouts.reserve(sys->NStaves());
    for (const Stave* stave : sys->staves)
        layouts.append(stave->layoutIndex);
    return layouts;
}

QRect ZoreduvDoc::systemRect(int system, systemRectType type) const
{
    const System* sys = system >= 0 ? m_score->System(system) : nullptr;
    if (!sys)
        return QRect();
    int width = 0;
    switch (type) {
    case SystemRectNatural:
        width = sys->naturalWidth;
        break;
    case SystemRectChosen:
        width = sys->usedWidth;
        break;
    case SystemRectDrawn:
        width = sys->IsJustified() ? m_score->SystemAvailableWidth(system) : sys->usedWidth;
        break;
    default:
        width = m_score->SystemAvailableWidth(system);
        break;
    }
    int top = 0;
    int bottom = 0;
    sys->GetVertExtent(top, bottom, false);
    return QRect(sys->x, top, width, bottom - top);
}

// INT_MIN marks a missing or suppressed stave, because 0 and negative values can be real
// positions.
int ZoreduvDoc::staffY(const TPos& pos) const
{
    const System* sys = pos.system >= 0 ? m_score->System(pos.system) : nullptr;
    if (!sys || pos.stave < 0 || pos.stave >= sys->NStaves() || sys->IsStaveSuppressed(pos.stave))
        return INT_MIN;
    return sys->GetStave(pos.stave)->Pos().y();
}

// Unlike staffY, this also answers for a suppressed stave; 0 means that the position names no
// stave.
int ZoreduvDoc::staffLineDist(const TPos& pos) const
{
    const System* sys = pos.system >= 0 ? m_score->System(pos.system) : nullptr;
    if (!sys || pos.stave < 0 || pos.stave >= sys->NStaves())
        return 0;
    return sys->GetStave(pos.stave)->LineDist();
}

namespace {

// The chord at a one-object cursor selection and the heads asked for (all heads, or the
// selected one); null when the selection does not name one chord. pos, when given, is set as
// chordNotes describes.
const NChord* docQueriesChordAt(const Score* score, const TSelection& sel, bool excludePercussion, TPos* pos,
                                int& firstHead, int& endHead)
{
    // Marked as unresolved first, so that the early returns below leave the caller a position that
    // addresses no system.
    if (pos)
        pos->system = -1;
    if (sel.IsBackgr() || sel.IsDrawObj())
        return nullptr;
    const TPos& a = sel.anchor;
    const TPos& c = sel.cursor;
    // Anchor and cursor have to lie in one voice and enclose at most one object.
    if (a.system != c.system || a.stave != c.stave || a.voice != c.voice || qAbs(a.object - c.object) > 1)
        return nullptr;
    const VozOvudo* voice = docQueriesVoice(score, c);
    if (!voice)
        return nullptr;
    const System* sys = score->System(c.system);
    // A selection across all staves names one chord only if the system shows no second voice.
    if (sel.allStaves && !docQueriesSingleVoice(sys))
        return nullptr;
    // The lower index is the enclosed object: anchor 3 and cursor 4, in either order, give 3. With
    // both at 3 it is the object that follows the cursor.
    const int i = qMin(a.object, c.object);
    // Set before the object is examined, so the caller learns the position even when no chord
    // stands there.
    if (pos) {
        *pos = c;
        pos->object = i;
    }
    if (i < 0 || i >= voice->objects.size())
        return nullptr;
    if (excludePercussion) {
        const CStaveLayout* layout = sys->GetStave(c.stave)->Layout();
        if (layout && layout->percussion)
            return nullptr;
    }
    const NoteObj* obj = voice->objects.at(i);
    if (obj->Type() != NoteObj::TypeChord)
        return nullptr;
    const auto* chord = static_cast<const NChord*>(obj);
    if (sel.head < 0) {
        firstHead = 0;
        endHead = chord->NHeads();
    } else {
        // Both ends are cut to the number of heads. Head 5 of a three-head chord gives the empty
        // range 3 to 3: the chord is returned, but the callers read no head from it.
        firstHead = qMin(int(sel.head), chord->NHeads());
        endHead = qMin(firstHead + 1, chord->NHeads());
    }
    return chord;
}

} // namespace

// Each head is expressed as line and alteration against the clef and key stored in the chord
// itself, so no search back through the voice is needed. The result is empty when the selection
// does not name one chord.
QVector<ScoreNote> ZoreduvDoc::chordNotes(const TSelection& sel, bool excludePercussion, TPos* pos) const
{
    QVector<ScoreNote> notes;
    int first = 0;
    int end = 0;
    const NChord* chord = docQueriesChordAt(m_score, sel, excludePercussion, pos, first, end);
    if (!chord)
        return notes;
    for (int h = first; h < end; ++h) {
        int line = 0;
        int alter = 0;
        chord->heads[h].GetPitchInfo(chord->clef, chord->key, line, alter);
        notes.append(ScoreNote(line, alter));
    }
    return notes;
}

// Uses the same lookup as chordNotes, so both return the same heads in the same order for a
// selection.
QVector<int> ZoreduvDoc::chordPitches(const TSelection& sel, bool sounding, bool excludePercussion,
                                      TPos* pos) const
{
    QVector<int> pitches;
    int first = 0;
    int end = 0;
    const NChord* chord = docQueriesChordAt(m_score, sel, excludePercussion, pos, first, end);
    if (!chord)
        return pitches;
    for (int h = first; h < end; ++h)
        pitches.append(chord->ChromaticPitch(h, sounding));
    return pitches;
}

namespace {

// Calls visit(selection) for every voice of a system that systemNotes reads at a time.
template <typename Visit>
void docQueriesSystemVoices(const ZoreduvDoc* doc, const Score* score, int system, int ticks, int iLayout,
                            int voice, Visit visit)
{
    const System* sys = system >= 0 ? score->System(system) : nullptr;
    if (!sys)
        return;
    for (int s = 0; s < sys->NStaves(); ++s) {
        const Stave* stave = sys->GetStave(s);
        const CStaveLayout* layout = stave->Layout();
        if ((layout && layout->suppressSingle) || stave->NVoices() == 0)
            continue;
        // A negative iLayout or voice means no restriction. Voices are matched by their index
        // within the stave.
        if (iLayout >= 0 && stave->layoutIndex != iLayout)
            continue;
        for (int j = 0; j < stave->NVoices(); ++j) {
            if (stave->IsVoiceSuppressed(j) || (voice >= 0 && j != voice))
                continue;
            TSelection sel;
            // The time is turned into an object position in this voice. Anchor and cursor are then
            // made equal, which docQueriesChordAt reads as the object at the cursor.
            sel.cursor.SetFromSysTime(doc, system, ticks, stave->layoutIndex, j);
            sel.anchor = sel.cursor;
            visit(sel);
        }
    }
}

} // namespace

// Notes follow in the order of staves, voices and heads. Voices without a chord at that time add
// nothing and equal notes are kept, so an entry cannot be traced back to its voice.
QVector<ScoreNote> ZoreduvDoc::systemNotes(int system, int ticks, bool excludePercussion, int iLayout,
                                           int voice) const
{
    QVector<ScoreNote> notes;
    docQueriesSystemVoices(this, m_score, system, ticks, iLayout, voice,
                           [&](const TSelection& sel) { notes += chordNotes(sel, excludePercussion, nullptr); });
    return notes;
}

QVector<int> ZoreduvDoc::systemPitches(int system, int ticks, bool sounding, bool excludePercussion, int iLayout,
                                       int voice) const
{
    QVector<int> pitches;
    docQueriesSystemVoices(this, m_score, system, ticks, iLayout, voice, [&](const TSelection& sel) {
        pitches += chordPitches(sel, sounding, excludePercussion, nullptr);
    });
    return pitches;
}

// The position is validated before the voice is looked up; if either step fails, a default Clef is
// returned.
Clef ZoreduvDoc::curClef(const TPos& pos) const
{
    const VozOvudo* voice = pos.IsValid(this) ? docQueriesVoice(m_score, pos) : nullptr;
    return voice ? voice->CurrentClef(pos.object) : Clef();
}

Key ZoreduvDoc::curKey(const TPos& pos) const
{
    const VozOvudo* voice = pos.IsValid(this) ? docQueriesVoice(m_score, pos) : nullptr;
    return voice ? voice->CurrentKey(pos.object) : Key();
}

// The returned meter alone does not show whether the voice contains one before the position, so
// found reports that separately. An invalid position gives the fallback meter with found false.
Meter ZoreduvDoc::curMeter(const TPos& pos, bool* found) const
{
    if (found)
        *found = false;
    const VozOvudo* voice = pos.IsValid(this) ? docQueriesVoice(m_score, pos) : nullptr;
    if (!voice)
        return Meter(4, 2);
    if (found) {
        // Only objects before the position count: at object 3, indexes 0 to 2 are examined. The
        // limit also covers a position beyond the last object.
        const int end = qMin(pos.object, voice->objects.size());
        for (int i = 0; i < end && !*found; ++i)
            *found = voice->objects.at(i)->Type() == NoteObj::TypeMeter;
    }
    return voice->MeterAtIndex(pos.object);
}
