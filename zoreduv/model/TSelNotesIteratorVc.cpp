/*
 * Walks the objects of a range of voices in one stave, passing over voices that are missing or
 * empty. Advance uses up the current voice before enterVoice looks for the next; the walk is over
 * once voiceIndex has passed lastVoice.
 */
#include "model/TSelNotesIteratorVc.h"

#include "model/Stave.h"
#include "model/VozOvudo.h"

TSelNotesIteratorVc::TSelNotesIteratorVc(Stave* s, int first, int last) : stave(s), firstVoice(first), lastVoice(last)
{
    TSelNotesIteratorVc::Reset();
}

void TSelNotesIteratorVc::Reset()
{
    voiceIndex = firstVoice;
    enterVoice();
}

void TSelNotesIteratorVc::enterVoice()
{
    objectIndex = 0;
    voice = nullptr;
    const int n = stave ? stave->NVoices() : 0;
    while (voiceIndex <= lastVoice) {
        if (voiceIndex >= 0 && voiceIndex < n && stave->GetVoice(voiceIndex)->NNoteObjs() > 0) {
            voice = stave->GetVoice(voiceIndex);
            return;
        }
        if (voiceIndex >= n) {
            // No voice is left: the walk ends.
            voiceIndex = lastVoice + 1;
            return;
        }
        ++voiceIndex;
    }
}

void TSelNotesIteratorVc::Advance()
{
    if (IsDone())
        return;
    ++objectIndex;
    if (voice && objectIndex < voice->NNoteObjs())
        return;
    ++voiceIndex;
    enterVoice();
}

void TSelNotesIteratorVc::SelectSystems(int first, int last)
{
    windowFirst = first;
    windowLast = last;
    Reset();
}

TTime TSelNotesIteratorVc::MaxTime() const
{
    // This is the end of the current voice alone, so the value changes as the walk moves on and is
    // a default time once it is over.
    return voice ? voice->endTime : TTime();
}
