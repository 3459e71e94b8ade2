/*
 * Walks the objects of a range of staves in one system, voice by voice and stave by stave, passing
 * over voices without objects. Reset and Advance both leave the search for the next filled voice
 * to enterVoice, and the walk is over once staveIndex has passed lastStave.
 */
#include "model/TSelNotesIteratorStv.h"

#include "model/ModelLayoutAccess.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

TSelNotesIteratorStv::TSelNotesIteratorStv(System* sys, int first, int last)
    : system(sys), firstStave(first), lastStave(last)
{
    TSelNotesIteratorStv::Reset();
}

void TSelNotesIteratorStv::Reset()
{
    staveIndex = firstStave;
    voiceIndex = 0;
    enterVoice();
}

void TSelNotesIteratorStv::enterVoice()
{
    objectIndex = 0;
    voice = nullptr;
    stave = nullptr;
    const int n = system ? system->NStaves() : 0;
    while (staveIndex <= lastStave) {
        if (staveIndex >= n) {
            // A range reaching past the system's staves ends here: with staves 0 to 7 asked for
            // and 3 present, staveIndex jumps from 3 to 8, which IsDone reads as the end.
            staveIndex = lastStave + 1;
            return;
        }
        if (staveIndex >= 0) {
            Stave* s = system->GetStave(staveIndex);
            for (; voiceIndex < s->NVoices(); ++voiceIndex) {
                if (s->GetVoice(voiceIndex)->NNoteObjs() > 0) {
                    stave = s;
                    voice = s->GetVoice(voiceIndex);
                    return;
                }
            }
        }
        ++staveIndex;
        // Without this the next stave would start at the voice index where the previous one ran
        // out.
        voiceIndex = 0;
    }
}

void TSelNotesIteratorStv::Advance()
{
    if (IsDone())
        return;
    ++objectIndex;
    if (voice && objectIndex < voice->NNoteObjs())
        return;
    ++voiceIndex;
    enterVoice();
}

void TSelNotesIteratorStv::SelectSystems(int first, int last)
{
    windowFirst = first;
    windowLast = last;
    Reset();
}

TTime TSelNotesIteratorStv::MaxTime() const
{
    TTime latest;
    if (!system)
        return latest;
    for (const Stave* s : qAsConst(system->staves)) {
        for (const VozOvudo* v : s->voices) {
            if (ModelLayout::compareTimes(v->endTime, latest) >= 0)
                latest = v->endTime;
        }
    }
    return latest;
}
