/*
 * Converts between pitches and written notes: step arithmetic, spelling within a key, and
 * transposing a key with its chords. A fifth up moves a note by 7 semitones and 4 steps, an octave
 * by 12 and 7; spelling and transposing rest on these pairs.
 */
#include "music/PitchSpelling.h"

#include "music/CMusicKey.h"
#include "music/ChordGroup.h"
#include "tools/Tools.h"

namespace {

const int PitchSpelling_semitone[7] = {0, 2, 4, 5, 7, 9, 11};

} // namespace

int stepLetter(int step)
{
    return modPos(step - 60, 7);
}

int foldStep(int step)
{
    if (step < 25)
        return 31 - modPos(24 - step, 7);
    if (step > 94)
        return 88 + modPos(step - 95, 7);
    return step;
}

int naturalPitchOfStep(int step)
{
    const int letter = stepLetter(step);
    // A multiple of 7 below 60 too, so the division is exact: step 59 has letter 6 and base -7,
    // giving 60 - 12 + 11 = 59.
    const int base = step - 60 - letter;
    return 60 + base / 7 * 12 + PitchSpelling_semitone[letter];
}

void spellingTables(const SpellingPrefs& prefs, std::array<int, 12>& steps, std::array<int, 12>& alters)
{
    steps = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    alters = {0, -1, 0, -1, 0, 0, -1, 0, -1, 0, -1, 0};
    const bool sharp[5] = {prefs.cSharp, prefs.dSharp, prefs.fSharp, prefs.gSharp, prefs.aSharp};
    const int cls[5] = {1, 3, 6, 8, 10};
    for (int i = 0; i < 5; ++i) {
        if (!sharp[i])
            continue;
        // The black key moves from the lowered upper letter to the raised lower one.
        steps[size_t(cls[i])] -= 1;
        alters[size_t(cls[i])] = 1;
    }
}

void spellPitch(ChordNote& note, const CMusicKey& key, const std::array<int, 7>& keyAlters,
                const std::array<int, 12>& steps, const std::array<int, 12>& alters, int pitch, int* rawStep)
{
    const int f = key.fifths;
    // Semitones above the tonic, split into octaves and a class r. In G major, pitch 66 gives y =
    // -1, c = -12, r = 11 and step -7 + 6 + 4 + 60 = 63, the F that the key raises.
    const int y = pitch - 7 * f - 60;
    const int c = floorToMultiple(y, 12);
    const int r = y - c;
    const int e = c / 12 * 7 + steps[size_t(r)] + 4 * f + 60;
    if (rawStep)
        *rawStep = e;
    note.step = std::int16_t(foldStep(e));
    note.alter = std::int16_t(keyAlters[size_t(stepLetter(note.step))] + alters[size_t(r)]);
}

void transposeKeyAndChords(const CMusicKey& key, int n, CMusicKey& outKey, std::vector<ChordGroup>* groups, int p)
{
    const int e = key.fifths;
    CMusicKey moved = key;
    moved.transpose(n, p);
    outKey = moved;
    const int d = moved.fifths;
    if (!groups || (n == 0 && d == e && moved.minor == key.minor))
        return;
    // Whole octaves by which the fifths overshoot n: C to D has 2 fifths and n = 2, so (14 - 2) /
    // 12 = 1 and a note moves 8 - 7 = 1 step.
    const int o = roundToInt(((d - e) * 7 - n) / 12.0);
    for (ChordGroup& group : *groups) {
        for (ChordNote& note : group.notes) {
            const int oldPitch = note.pitch();
            int step = note.step + 4 * (d - e) - 7 * o;
            // Taken from the sounding pitch, so the new note sounds exactly n semitones higher
            // before folding.
            int alter = oldPitch + n - naturalPitchOfStep(step);
            ChordNote moved2(step, alter);
            moved2.shiftAlterInto(-2, 2);
            note.step = std::int16_t(foldStep(moved2.step));
            note.alter = moved2.alter;
        }
        group.removeDuplicateSteps();
    }
}
