// Whether the lyrics of a voice run on into the next system: the extender of
// the voice's last chord, and melisma hyphens that reach the system's end.
// Computed from the chords alone, so that a system can be built before the
// one in front of it.
#include "model/VozOvudo.h"

#include "model/ExplicitBarline.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"

namespace lyriccontinuation {

bool hasSyllable(const NChord* chord, int verse)
{
    LyricSyllable rec;
    return chord->GetVerse(verse, rec) && !rec.IsEmpty();
}

// The last durational object of the voice, null when it has none.
const NoteObj* lastDurational(const VozOvudo* voice)
{
    for (int i = voice->objects.size() - 1; i >= 0; --i) {
        if (voice->objects.at(i)->IsDurational())
            return voice->objects.at(i);
    }
    return nullptr;
}

// Hyphens that start at chord run to the end of the system: no later chord of
// the run holds a syllable of the verse, and the run ends with the voice (or
// a single barline that ends it).
bool runReachesEnd(const VozOvudo* voice, const NChord* chord, int verse)
{
    const NChord* next = chord->NextChord();
    if (!next)
        return lastDurational(voice) == chord;
    for (const NChord* c = next; c;) {
        if (hasSyllable(c, verse))
            return false;
        const NChord* following = c->NextChord();
        if (following) {
            c = following;
            continue;
        }
        const int i = voice->objects.indexOf(const_cast<NChord*>(c));
        if (i < 0 || i + 1 >= voice->objects.size())
            return true;
        const NoteObj* after = voice->objects.at(i + 1);
        if (after->Type() != NoteObj::TypeExplicitBarline
            || static_cast<const ExplicitBarline*>(after)->type != ExplicitBarline::Single)
            return false;
        return i + 2 >= voice->objects.size();
    }
    return false;
}

} // namespace lyriccontinuation

const VozOvudo* VozOvudo::PreviousSystemVoice() const
{
    const System* system = stave ? stave->system : nullptr;
    const Score* score = system ? system->score : nullptr;
    if (!score)
        return nullptr;
    const int index = system->FindIndex();
    if (index <= 0)
        return nullptr;
    const System* previous = score->System(index - 1);
    const Stave* other = previous ? previous->StaveByLayout(stave->layoutIndex) : nullptr;
    const int v = stave->voices.indexOf(const_cast<VozOvudo*>(this));
    if (!other || v < 0 || v >= other->NVoices())
        return nullptr;
    return other->GetVoice(v);
}

bool VozOvudo::LastChordHasExtender(int verse) const
{
    for (int i = objects.size() - 1; i >= 0; --i) {
        if (!objects.at(i)->IsChord())
            continue;
        LyricSyllable rec;
        return static_cast<const NChord*>(objects.at(i))->GetVerse(verse, rec) && rec.extender;
    }
    return false;
}

bool VozOvudo::MelismaReachesEnd(int verse) const
{
    // The run of hyphens that ends the system starts at the last chord with a
    // syllable in the verse; without one, at the first chord when the previous
    // system's hyphens run on.
    const NChord* first = nullptr;
    for (int i = objects.size() - 1; i >= 0; --i) {
        if (!objects.at(i)->IsChord())
            continue;
        const auto* chord = static_cast<const NChord*>(objects.at(i));
        first = chord;
        LyricSyllable rec;
        if (chord->GetVerse(verse, rec) && !rec.IsEmpty())
            return rec.melisms && lyriccontinuation::runReachesEnd(this, chord, verse);
    }
    return first && MelismaFromPrevious(verse) && lyriccontinuation::runReachesEnd(this, first, verse);
}

bool VozOvudo::MelismaFromPrevious(int verse) const
{
    const Score* score = stave && stave->system ? stave->system->score : nullptr;
    if (score && score->layout.lyricsExtenderNoWrap)
        return false;
    const VozOvudo* previous = PreviousSystemVoice();
    return previous && previous->MelismaReachesEnd(verse);
}
