/*
 * Thickens a melody downwards with chord tones. The melody is walked in score order and gathered
 * into groups with a common start; for each group the harmony in force is looked up, and its tones
 * are followed down from the lowest melody tone. Groups without a valid chord or without a chord
 * tone inside the voice's range add nothing. The buffers are members and are refilled as needed.
 */
#include "export/AccompanimentForMelCreator.h"

#include "document/RecogHarmonies.h"
#include "document/RecogResult.h"
#include "export/AccompanimentCreator.h"
#include "export/VoiceChordModel.h"
#include "export/VoiceAccForMelParams.h"
#include "music/CChord.h"
#include "pitch/PitchBasics.h"
#include "recog/BeatTable.h"

#include <algorithm>

namespace {

// The highest pitch of pitch class pc that is at most limit.
int AccompanimentForMelCreator_highestAtMost(int pc, int limit)
{
    // Gives limit itself when it has the pitch class. For pc 0 and limit 64 the remainder is 4 and
    // the result 60.
    return limit - pitchClass(limit - pc);
}

// The chord tone whose pitch class lies closest below pc (tones at or above
// it count 12 lower; the first of equal ones wins).
int AccompanimentForMelCreator_closestBelow(const std::vector<int>& tones, int pc)
{
    int best = 0;
    int bestDist = 13;
    for (size_t k = 0; k < tones.size(); ++k) {
        int dist = pitchClass(pc - tones[k]);
        // The tone's own pitch class counts as a full octave down, so another chord tone is
        // preferred. With tones 0, 4, 7 and pc 4 the distances are 4, 12 and 9, and index 0 wins.
        if (dist == 0)
            dist = 12;
        if (dist < bestDist) {
            bestDist = dist;
            best = int(k);
        }
    }
    return best;
}

} // namespace

AccompanimentForMelCreator::~AccompanimentForMelCreator() = default;

void AccompanimentForMelCreator::create(int lowPitch, int highPitch, const VoiceAccForMelParams& params,
                                        const BeatTable* beats, const RecogHarmonies* harmonies,
                                        const RecogResult* result, int melodyVoice, QVector<RecogTone>* out)
{
    out->clear();
    // A group already holds at least one melody tone, so a limit below 2 leaves no room for an
    // added one.
    if (params.maxTones < 2 || !beats || !harmonies || !result || melodyVoice < 0 ||
        melodyVoice >= result->tones.size())
        return;
    const QVector<RecogTone>& melody = result->tones.at(melodyVoice);
    scoreOrderOfVoice(*result, melodyVoice, m_order);

    const TimeSlotTable& slotTable = harmonies->timeSlots;
    const int keyFifths = result->key.fifths;
    // An onlyDurMin of 0 or less names no length (1/0 has none): then no tone
    // is too short.
    const bool lengthTest = params.onlyLongDur && params.onlyDurMin > 0;
    const CFraction minLength(1, std::max(params.onlyDurMin, 1));
    // Names the harmony whose tones are in m_chordTones, so they are fetched again only when the
    // harmony changes; -1 forces the first fetch.
    int chordHarmony = -1;
    size_t i = 0;
    while (i < m_order.size()) {
        const RecogTone& first = melody.at(m_order[i]);
        const CFraction b = first.quantBegin;
        const CFraction e = first.quantEnd;
        // Only this one tone is passed over: a longer tone with the same start can still open a
        // group.
        if (lengthTest && e - b < minLength) {
            ++i;
            continue;
        }
        int lowest = first.pitch;
        int highest = first.pitch;
        size_t j = i + 1;
        // Relies on the score order, which brings tones of equal start next to each other. The
        // tones that join here are not tested for length.
        while (j < m_order.size() && melody.at(m_order[j]).quantBegin == b) {
            lowest = std::min(lowest, melody.at(m_order[j]).pitch);
            highest = std::max(highest, melody.at(m_order[j]).pitch);
            ++j;
        }
        int count = int(j - i);
        // Must come before the tests below, whose continue would otherwise meet the same group
        // again without end.
        i = j;

        // The last slot that starts at or before b. With slot times 0, 1, 2 and b = 1 the first
        // later slot is 2, so slot 1 is taken; -1 means that b lies before the first slot.
        const int slot = int(std::upper_bound(slotTable.times.begin(), slotTable.times.end(), b) - slotTable.times.begin()) - 1;
        if (slot < 0 || slotTable.lists.at(slot).isEmpty())
            continue;
        const int harmony = slotTable.lists.at(slot).first();
        const CChord& chord = harmonies->harmonies.at(harmony).chord;
        if (!chord.isValid())
            continue;
        if (harmony != chordHarmony) {
            m_chordTones.clear();
            chord.getTones(m_chordTones, nullptr);
            chordHarmony = harmony;
        }
        if (m_chordTones.empty())
            continue;
        const int n = int(m_chordTones.size());
        int k = AccompanimentForMelCreator_closestBelow(m_chordTones, pitchClass(lowest));
        // The limit lowest - 1 keeps the added tone strictly below the melody.
        int h = AccompanimentForMelCreator_highestAtMost(m_chordTones[size_t(k)], lowest - 1);
        if (h < lowPitch)
            continue;
        m_added.clear();
        // For a melody tone 64 over the tones 0, 4, 7 the walk gives 60, 55, 52; with maxTones 3
        // the melody tone counts as one, and 60 and 55 are added. A pitch above highPitch is
        // passed over without being counted.
        while (count < params.maxTones && highest - h <= params.maxInterval) {
            if (h <= highPitch) {
                m_added.push_back(h);
                ++count;
            }
            // One place back in the tone list, from the first to the last; adding n keeps the
            // remainder from going negative. The limit h - 1 makes the pitch fall even with a
            // single chord tone, then by an octave.
            k = (k + n - 1) % n;
            h = AccompanimentForMelCreator_highestAtMost(m_chordTones[size_t(k)], h - 1);
            if (h < lowPitch)
                break;
        }
        for (int pitch : m_added) {
            RecogTone tone;
            tone.pitch = pitch;
            tone.alter = AccompanimentCreator::spellingOf(chord, keyFifths, pitch);
            // Both kinds of position come from the score positions of the group's first tone, so
            // its end holds for the added tones even where other tones of the group end elsewhere.
            tone.rhythmBegin = b;
            tone.rhythmEnd = e;
            tone.quantBegin = b;
            tone.quantEnd = e;
            tone.updateSamples(*beats);
            out->append(tone);
        }
    }
}
