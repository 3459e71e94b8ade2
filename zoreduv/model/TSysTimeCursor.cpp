/*
 * Keeps one object index per voice of a system and moves these forward as later times are sought.
 * The constructor turns the filters into a stave and voice that exist before Reset places each
 * voice taken on its first note. SeekTime then advances the active voices and picks one object
 * among them, which GetPos returns as a position. Since the indexes only move forward, going back
 * in time means starting again from Reset.
 */
#include "model/TSysTimeCursor.h"

#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

using ModelLayout::compareTimes;

TSysTimeCursor::TSysTimeCursor(Score* s, int index, int layout, int voiceIdx)
    : score(s), systemIndex(index), layoutFilter(layout), voiceFilter(voiceIdx)
{
    system = s && index >= 0 ? s->System(index) : nullptr;
    voiceCount = system ? system->NVoices() : 0;
    active.fill(false, voiceCount);
    objectIndex.fill(0, voiceCount);
    voiceTime.fill(TTime(), voiceCount);
    if (system && system->NStaves() > 0) {
        int stave = system->StaveNotSuppressedNext(0);
        if (stave >= system->NStaves())
            stave = 0;
        if (layoutFilter >= 0) {
            for (int i = 0; i < system->NStaves(); ++i) {
                if (system->GetStave(i)->layoutIndex == layoutFilter && !system->IsStaveSuppressed(i)) {
                    stave = i;
                    break;
                }
            }
            // The filter takes over the layout of the stave actually chosen, so after a fallback
            // Reset still finds voices to activate. The voice filter is replaced below for the
            // same reason.
            layoutFilter = system->GetStave(stave)->layoutIndex;
        }
        const Stave* st = system->GetStave(stave);
        int voice = st->VoiceNotSuppressedNext(0);
        if (voice >= st->NVoices())
            voice = 0;
        if (voiceFilter >= 0) {
            if (voiceFilter < st->NVoices() && !st->IsVoiceSuppressed(voiceFilter))
                voice = voiceFilter;
            voiceFilter = voice;
        }
        resultStave = stave;
        resultVoice = voice;
    }
    Reset();
}

// Counts through the staves in the order Reset uses for k. With two staves of two voices, k = 3
// leaves 1 after the first stave and gives stave 1, voice 1.
void TSysTimeCursor::voiceAt(int k, int& stave, int& voice) const
{
    stave = 0;
    voice = k;
    while (stave < system->NStaves() && voice >= system->GetStave(stave)->NVoices()) {
        voice -= system->GetStave(stave)->NVoices();
        ++stave;
    }
}

void TSysTimeCursor::Reset()
{
    time = TTime();
    activeCount = 0;
    resultObject = 0;
    if (!system)
        return;
    int k = 0;
    for (int s = 0; s < system->NStaves(); ++s) {
        const Stave* st = system->GetStave(s);
        for (int v = 0; v < st->NVoices(); ++v, ++k) {
            // The voice filter works only together with a layout filter; without one, the
            // unsuppressed voices of all staves are taken.
            bool on = (layoutFilter < 0 || st->layoutIndex == layoutFilter) && !st->IsVoiceSuppressed(v)
                      && (layoutFilter < 0 || voiceFilter < 0 || v == voiceFilter);
            const VozOvudo* voice = st->GetVoice(v);
            int first = 0;
            // Objects ahead of the first note are passed over, and a voice without any note is
            // never activated.
            while (first < voice->NNoteObjs() && !voice->GetNoteObj(first)->IsNote())
                ++first;
            if (first >= voice->NNoteObjs())
                on = false;
            active[k] = on;
            objectIndex[k] = first;
            voiceTime[k] = on ? voice->GetNoteObj(first)->time : TTime();
            if (on)
                ++activeCount;
        }
    }
}

bool TSysTimeCursor::SeekTime(const TTime& t)
{
    // A voice that has run out is inactive until Reset, so an earlier time cannot be reached from
    // the present state.
    if (compareTimes(t, time) < 0)
        Reset();
    time = t;
    if (activeCount == 0 || !system)
        return false;
    TTime best;
    for (int k = 0; k < voiceCount; ++k) {
        if (!active.at(k))
            continue;
        int s = 0;
        int v = 0;
        voiceAt(k, s, v);
        const VozOvudo* voice = system->GetStave(s)->GetVoice(v);
        const int n = voice->NNoteObjs();
        int& i = objectIndex[k];
        // Where several objects start at the same time, the index ends on the last of them.
        while (i + 1 < n && compareTimes(voice->GetNoteObj(i + 1)->time, t) <= 0)
            ++i;
        if (i == n - 1) {
            const NoteObj* last = voice->GetNoteObj(i);
            // The end of the last object is exclusive: starting at 3 and lasting 1, it still
            // counts at 3.5, but at 4 its voice has run out.
            if (compareTimes(t, last->time + last->Duration()) >= 0)
                ++i;
        }
        if (i < n) {
            voiceTime[k] = voice->GetNoteObj(i)->time;
            // On equal start times the later voice wins, because the comparison accepts equality.
            if (compareTimes(voiceTime.at(k), best) >= 0) {
                best = voiceTime.at(k);
                resultStave = s;
                resultVoice = v;
                resultObject = i;
            }
            continue;
        }
        active[k] = false;
        if (--activeCount == 0) {
            resultStave = s;
            resultVoice = v;
            // Once the last voice has run out, the result points one past that voice's final
            // object.
            resultObject = i;
            return false;
        }
    }
    return true;
}

TPos TSysTimeCursor::GetPos() const
{
    return TPos(systemIndex, resultStave, resultVoice, resultObject, 0, 0, 0);
}
