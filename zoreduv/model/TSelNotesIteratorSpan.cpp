/*
 * Walks a selection as nested loops over systems, shown staves, shown voices and objects,
 * flattened into a search that can be resumed. Reset and Advance move the place, and seek goes on
 * from there to the next voice with an object in range, or sets done. enterVoice turns the time
 * bounds into object indices for each voice. The score, systems, window and bounds must be set
 * before Reset runs.
 */
#include "model/TSelNotesIteratorSpan.h"

#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

void TSelNotesIteratorSpan::SetBounds(const TPos& start, const TPos& end)
{
    BoundOf(score, start, false, startTime, startOrder);
    BoundOf(score, end, true, endTime, endOrder);
}

int TSelNotesIteratorSpan::ShownStaveFrom(const System& sys, int n)
{
    const int i = sys.StaveNotSuppressedNext(qMax(n, 0));
    return i < sys.NStaves() ? i : -1;
}

int TSelNotesIteratorSpan::ShownVoiceFrom(const Stave& stave, int n)
{
    const int i = stave.VoiceNotSuppressedNext(qMax(n, 0));
    return i < stave.NVoices() ? i : -1;
}

int TSelNotesIteratorSpan::FirstStave(const System& sys)
{
    return ShownStaveFrom(sys, 0);
}

int TSelNotesIteratorSpan::NextStave(const System& sys, int stave)
{
    return ShownStaveFrom(sys, stave + 1);
}

int TSelNotesIteratorSpan::FirstVoice(const Stave& stave)
{
    // With no voice shown, voice 0 is still walked; a stave without voices is caught by the range
    // check in seek.
    const int v = ShownVoiceFrom(stave, 0);
    return v < 0 ? 0 : v;
}

int TSelNotesIteratorSpan::NextVoice(const Stave& stave, int voice)
{
    return ShownVoiceFrom(stave, voice + 1);
}

int TSelNotesIteratorSpan::lastWalkedSystem() const
{
    return UsesWindow() ? qMin(endSystem, windowLast) : endSystem;
}

void TSelNotesIteratorSpan::Reset()
{
    done = false;
    // The window can only narrow the walk: systems 1..4 with window 3..6 give 3..4.
    systemIndex = UsesWindow() ? qMax(startSystem, windowFirst) : startSystem;
    seek(FromSystem);
}

void TSelNotesIteratorSpan::enterVoice()
{
    voice = stave->GetVoice(voiceIndex);
    const int n = voice->NNoteObjs();
    // Each bound applies only in its own system: for systems 2..4, system 3 runs over the whole
    // voice, 0 to n, while a selection within one system uses both.
    objectIndex = systemIndex == startSystem ? voice->INoteObjAt(startTime, startOrder) : 0;
    endIndex = systemIndex == endSystem ? voice->INoteObjAt(endTime, endOrder) : n;
}

void TSelNotesIteratorSpan::seek(Stage stage)
{
    const int last = lastWalkedSystem();
    for (;;) {
        if (stage == FromSystem) {
            system = score && systemIndex >= 0 && systemIndex <= last ? score->System(systemIndex) : nullptr;
            if (!system) {
                // Passed the last system of the walk.
                done = true;
                stave = nullptr;
                voice = nullptr;
                // Leaves the index behind both the walk and the window: last 2 and windowLast 5
                // give 6.
                systemIndex = qMax(systemIndex, qMax(last, windowLast) + 1);
                return;
            }
            staveIndex = FirstStave(*system);
            stage = FromStave;
        } else if (stage == FromVoice) {
            voiceIndex = NextVoice(*stave, voiceIndex);
            if (voiceIndex < 0 || voiceIndex >= stave->NVoices()) {
                staveIndex = NextStave(*system, staveIndex);
                stage = FromStave;
                continue;
            }
            stage = AtVoice;
        }
        if (stage == FromStave) {
            if (staveIndex < 0 || staveIndex >= system->NStaves()) {
                ++systemIndex;
                stage = FromSystem;
                continue;
            }
            stave = system->GetStave(staveIndex);
            voiceIndex = FirstVoice(*stave);
            if (voiceIndex < 0 || voiceIndex >= stave->NVoices()) {
                staveIndex = NextStave(*system, staveIndex);
                continue;
            }
            stage = AtVoice;
        }
        enterVoice();
        // An empty range, such as start and end both 3, moves on to the next voice.
        if (objectIndex < qMin(voice->NNoteObjs(), endIndex))
            return;
        stage = FromVoice;
    }
}

void TSelNotesIteratorSpan::Advance()
{
    if (done)
        return;
    ++objectIndex;
    if (objectIndex < qMin(voice->NNoteObjs(), endIndex))
        return;
    seek(FromVoice);
}

bool TSelNotesIteratorSpan::HasNext() const
{
    // Before endSystem the answer is true without looking at the voice; in the last system the
    // index range decides.
    return !done && (systemIndex < endSystem || objectIndex + 1 < endIndex);
}

void TSelNotesIteratorSpan::SelectSystems(int first, int last)
{
    windowFirst = first;
    windowLast = last;
    Reset();
}
