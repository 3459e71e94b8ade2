// Sounding a chord with the sound settings of its voice.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "base/ScoreSoundChord.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "scoreedit/ZoreduvQObjSite.h"

// Gathers the pitches of a chord's heads, takes the sound settings from the layout of the stave
// its voice stands in, and emits both as one signal of the site. Only pitches goes through the
// layout's output map; scorePitches keeps the unmapped values. An object that is not a chord still
// sends the signal, with both lists empty.
void Score::PlayChord(DurationalObj* chord, int durationMs, int value)
{
    LibraryContext* impl = LibraryContext::instance();
    if (!chord || !impl || !impl->site())
        return;
    ScoreSoundChord sound;
    if (chord->Type() == NoteObj::TypeChord) {
        const auto* c = static_cast<const NChord*>(chord);
        for (int i = 0; i < c->NHeads(); ++i)
            sound.scorePitches << c->ChromaticPitch(i, true);
    }
    sound.pitches = sound.scorePitches;

    const VozOvudo* voice = chord->voice;
    const Stave* stave = voice ? voice->stave : nullptr;
    if (const CStaveLayout* layout = stave ? stave->Layout() : nullptr) {
        if (!layout->sounds.isEmpty()) {
            // Voices beyond the last entry share it: with two entries, voice 3 uses entry 1. An
            // index of -1 becomes 0.
            const int c = qBound(0, stave->voices.indexOf(const_cast<VozOvudo*>(voice)), layout->sounds.size() - 1);
            const StaveSound& entry = layout->sounds.at(c);
            sound.sound.instr = entry.instr;
            sound.sound.volume = entry.volume;
            sound.sound.panorama = entry.panorama;
            sound.sound.device = QString::fromStdWString(entry.device);
            sound.sound.sample = QString::fromStdWString(entry.sample);
            sound.sound.genericSound = QString::fromStdWString(entry.genericSound);
            sound.sound.preferredChannel = entry.preferredChannel;
        }
        sound.sound.percussion = layout->percussion;
        if (layout->outputMapUsed) {
            // The pitch is held to 0 to 127 before it serves as an index into the map.
            for (int& p : sound.pitches)
                p = layout->outputMap[qBound(0, p, 127)];
        }
    }
    // Only a negative duration is replaced by 350; zero is passed on.
    emit impl->site()->si_playChord(sound, durationMs < 0 ? 350 : durationMs, Zoreduv::PlayChordReason(value));
}
