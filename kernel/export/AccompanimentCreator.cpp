/*
 * Turns a voice's rhythm pattern and the harmony track into accompaniment tones. The pattern is
 * laid over the bars as events, each of which points at a pattern step, and these events are
 * merged with the harmony time slots. At every merged time point the step's digits are looked up
 * in pitch tables worked out beforehand per numbering, tone number and harmony. The stages share
 * the member buffers and depend on their order: the tables and bass changes must stand before
 * events are laid out, and the events before tones are made.
 */
#include "export/AccompanimentCreator.h"

#include "analysis/PitchHelpers.h"
#include "document/RecogHarmonies.h"
#include "music/CChord.h"
#include "recog/BeatTable.h"

#include <algorithm>

namespace {

const CFraction AccompanimentCreator_zero(0, 1);

// The index of the chord tone that comes first at or above pitch class pc
// (tones below it count 12 higher; the first of equal ones wins).
int AccompanimentCreator_firstAtOrAbove(const std::vector<int>& tones, int pc)
{
    // An empty list also gives 0, so a caller must rule that out before it indexes the tones.
    int best = 0;
    // 13 is above any pitch class distance (0 .. 11), so the first tone always replaces it.
    int bestDist = 13;
    for (size_t k = 0; k < tones.size(); ++k) {
        const int dist = pitchClass(tones[k] - pc);
        if (dist < bestDist) {
            bestDist = dist;
            best = int(k);
        }
    }
    return best;
}

} // namespace

AccompanimentCreator::~AccompanimentCreator() = default;

// Walks round the chord's tone list and takes the next pitch above the last one taken. Tones 0, 4,
// 7 from lowPitch 36 with BASE and niceBass: 36 is taken, 40 is left out (below 48 and 4 above
// 36), 43 is taken, and from 48 on nothing is left out, which gives 36, 43, 48, 52, 55, 60, 64,
// 67, 72.
void AccompanimentCreator::chordPitches(const CChord& chord, int numbering, int lowPitch, bool niceBass,
                                        std::array<int, 9>& pitches)
{
    std::vector<int> tones;
    chord.getTones(tones, nullptr);
    // Without tones the walk below would index an empty list and divide by zero; the filler keeps
    // the nine entries defined.
    if (tones.empty()) {
        pitches.fill(lowPitch);
        return;
    }
    const int n = int(tones.size());
    int count = 0;
    int previous = lowPitch;
    int k = 0;
    if (numbering == AccompPattern::Bass) {
        // Tone 1 is the chord's bass itself, even where the bass is not among the chord's tones.
        previous = wrapPitchToRange(pitchClass(chord.bass), lowPitch, 127);
        pitches[0] = previous;
        count = 1;
        // The search starts one semitone above the bass, so a chord tone equal to the bass comes
        // last. With tones 0, 4, 7 and bass 4 the distances from 5 are 7, 11 and 2, and the walk
        // goes on with 7.
        k = AccompanimentCreator_firstAtOrAbove(tones, chord.bass + 1);
    } else if (numbering == AccompPattern::Min) {
        k = AccompanimentCreator_firstAtOrAbove(tones, lowPitch);
    }
    int bound = count > 0 ? previous + 1 : lowPitch;
    int skipped = 0;
    while (count < 9) {
        const int candidate = wrapPitchToRange(pitchClass(tones[size_t(k)]), bound, 127);
        // Skipping every tone of the chord in a row would never end: the last
        // one is then taken.
        if (niceBass && count > 0 && candidate < 48 && candidate - previous <= 4 && skipped + 1 < n) {
            // previous and bound stay as they are, so the next candidate is again measured from
            // the last pitch taken.
            ++skipped;
        } else {
            pitches[size_t(count++)] = candidate;
            previous = candidate;
            bound = candidate + 1;
            skipped = 0;
        }
        k = (k + 1) % n;
    }
}

int AccompanimentCreator::spellingOf(const CChord& chord, int keyFifths, int pitch)
{
    // A direction of 0 counts as +1.
    return chord.toneDirection(keyFifths, pitch) < 0 ? -1 : 1;
}

void AccompanimentCreator::create(int lowPitch, int highPitch, const QString* pattern, const BeatTable* beats,
                                  const RecogHarmonies* harmonies, int keyFifths, QVector<RecogTone>* out)
{
    out->clear();
    m_lowPitch = lowPitch;
    m_highPitch = highPitch;
    m_beats = beats;
    m_harmonies = harmonies;
    m_keyFifths = keyFifths;
    m_out = out;
    // A null pattern is read as empty text, which yields no steps and ends the call at the next
    // test.
    m_pattern.parse(pattern ? *pattern : QString());
    if (!beats || !harmonies || harmonies->harmonies.isEmpty() || m_pattern.isEmpty())
        return;
    // createPatternEvents steps forward by the bar length and would not end with a length of zero
    // or less.
    if (beats->musicTime.toFraction() <= AccompanimentCreator_zero)
        return;
    buildPitchTables();
    collectBassChanges();
    createPatternEvents();
    createTones();
    m_out = nullptr;
}

void AccompanimentCreator::buildPitchTables()
{
    // tableIndex multiplies by this count, so it must be set before the first index is formed.
    // With 10 harmonies, numbering 1, tone 3 and harmony 4 give (9 + 3 - 1) * 10 + 4 = 114.
    m_harmonyCount = m_harmonies->harmonies.size();
    m_pitchTable.assign(size_t(3 * 9 * m_harmonyCount), 0);
    m_spellingTable.assign(size_t(3 * 9 * m_harmonyCount), 1);
    std::array<int, 9> pitches;
    for (int h = 0; h < m_harmonyCount; ++h) {
        const CChord& chord = m_harmonies->harmonies.at(h).chord;
        // The entries of an invalid chord keep their initial values; createTones turns such a
        // harmony into -1, so they are not looked up.
        if (!chord.isValid())
            continue;
        for (int numbering = 0; numbering < 3; ++numbering) {
            // The voice's upper limit plays no part here; pitchSet brings the pitches under it
            // later.
            chordPitches(chord, numbering, m_lowPitch, m_pattern.niceBass, pitches);
            for (int d = 1; d <= 9; ++d) {
                const int i = tableIndex(numbering, d, h);
                m_pitchTable[size_t(i)] = pitches[size_t(d - 1)];
                m_spellingTable[size_t(i)] = spellingOf(chord, m_keyFifths, pitches[size_t(d - 1)]);
            }
        }
    }
}

// Records the slot times at which the bass of the first listed harmony differs from that of the
// slot before. A slot without a valid chord counts as bass -1, so the loss of a chord is a change
// too, while a new chord over the same bass is not.
void AccompanimentCreator::collectBassChanges()
{
    m_bassChanges.clear();
    const TimeSlotTable& slotTable = m_harmonies->timeSlots;
    int previous = -1;
    for (int s = 0; s < slotTable.size(); ++s) {
        const QVector<int>& list = slotTable.lists.at(s);
        int value = -1;
        if (!list.isEmpty()) {
            const CChord& chord = m_harmonies->harmonies.at(list.first()).chord;
            if (chord.isValid())
                value = chord.bass;
        }
        if (value != previous)
            m_bassChanges.push_back(slotTable.times.at(s));
        previous = value;
    }
}

// Lays the steps over the bars, starting the pattern anew in each bar. A BASS step is also cut at
// the next bass change, where the pattern restarts. With two BASS steps of 1/2 in a 4/4 bar and a
// change at 3/4, the steps run 0 .. 1/2, 1/2 .. 3/4, and then the first again from 3/4 to the
// bar's end.
void AccompanimentCreator::createPatternEvents()
{
    m_events.clear();
    m_eventSlots.clear();
    const CFraction bar = m_beats->musicTime.toFraction();
    const double recordingEnd = m_beats->timeToRhythmT(m_beats->sampleCount * m_beats->tickLength);
    const int stepCount = m_pattern.steps.size();
    const size_t changeCount = m_bassChanges.size();
    // Moves forward only and is kept across bars, because start grows from step to step and the
    // changes are in slot order.
    size_t cursor = 0;
    for (CFraction barStart = m_beats->floorToBar(AccompanimentCreator_zero); barStart.toDouble() < recordingEnd;
         barStart += bar) {
        CFraction position = AccompanimentCreator_zero;
        int t = 0;
        while (position < bar) {
            const CFraction start = barStart + position;
            while (cursor < changeCount && m_bassChanges[cursor] < start)
                ++cursor;
            // Tested on the step that is due: a step with another numbering lets the bass change
            // pass without a restart.
            if (m_pattern.stepRecords.at(t).numbering == AccompPattern::Bass && cursor < changeCount &&
                m_bassChanges[cursor] == start)
                t = 0;
            const AccompPattern::Step& step = m_pattern.stepRecords.at(t);
            const CFraction full = position + step.duration;
            CFraction end = std::min(full, bar);
            if (step.numbering == AccompPattern::Bass && cursor < changeCount) {
                size_t c = cursor;
                // A change at the start itself must not cut the step, or it would have no length
                // and position would stand still.
                if (m_bassChanges[c] == start)
                    ++c;
                if (c < changeCount)
                    end = std::min(end, m_bassChanges[c] - barStart);
            }
            // A rest takes up its time but makes no event, so its slots stay without one and
            // createTones ends the sounding tones there.
            if (!m_pattern.steps.at(t).isEmpty()) {
                const CFraction eventEnd = barStart + end;
                const int index = int(m_events.size());
                m_events.push_back({start, eventEnd, t});
                const int first = m_eventSlots.slotAt(start);
                const int last = m_eventSlots.slotAt(eventEnd);
                for (int s = first; s < last; ++s)
                    m_eventSlots.lists[s].append(index);
            }
            // A step that was cut short does not move the pattern on: the bar line or the bass
            // change that cut it sets t back to 0.
            if (end >= full)
                t = (t + 1) % stepCount;
            position = end;
        }
    }
}

// Fills m_setPitches and m_setSpellings, two parallel lists, with what the event's step sounds on
// the harmony. Both stay empty when the event or the harmony is -1.
void AccompanimentCreator::pitchSet(int event, int harmony)
{
    m_setPitches.clear();
    m_setSpellings.clear();
    if (event < 0 || harmony < 0)
        return;
    const int step = m_events[size_t(event)].step;
    const int numbering = m_pattern.stepRecords.at(step).numbering;
    for (QChar digit : m_pattern.steps.at(step)) {
        const int i = tableIndex(numbering, digit.unicode() - '0', harmony);
        const int pitch = wrapPitchToRange(m_pitchTable[size_t(i)], m_lowPitch, m_highPitch);
        // A range narrower than an octave may hold no pitch of this pitch class; the tone is then
        // dropped.
        if (pitch < m_lowPitch || pitch > m_highPitch)
            continue;
        // Different tone numbers can fold onto one pitch: in the range 48 .. 59 the table pitches
        // 48 and 60 both become 48, which is to sound once.
        if (std::find(m_setPitches.begin(), m_setPitches.end(), pitch) != m_setPitches.end())
            continue;
        m_setPitches.push_back(pitch);
        m_setSpellings.push_back(m_spellingTable[size_t(i)]);
    }
}

void AccompanimentCreator::endGroup(CFraction time)
{
    for (RecogTone& tone : m_group) {
        tone.rhythmEnd = time;
        tone.quantEnd = time;
        // The samples are derived from the positions, so both ends must be set first.
        tone.updateSamples(*m_beats);
        m_out->append(tone);
    }
    m_group.clear();
    m_groupEvent = -1;
}

// Walks the time points of the event slots and the harmony slots together. m_group holds the
// sounding tones, which reach the output only when endGroup gives them their end.
void AccompanimentCreator::createTones()
{
    m_group.clear();
    m_groupEvent = -1;
    const QVector<const TimeSlotTable*> tables{&m_eventSlots, &m_harmonies->timeSlots};
    TimeMergeIterator it(tables);
    while (!it.ended()) {
        const CFraction now = it.current();
        const QVector<int>& events = it.list(0);
        const QVector<int>& chords = it.list(1);
        const int event = events.isEmpty() ? -1 : events.first();
        int harmony = chords.isEmpty() ? -1 : chords.first();
        if (harmony >= 0 && !m_harmonies->harmonies.at(harmony).chord.isValid())
            harmony = -1;
        pitchSet(event, harmony);
        // The event index is part of the test, so a new step strikes its tones again even with
        // equal pitches. Spellings are not compared: held tones keep the one they were struck
        // with.
        const bool keep = !m_group.isEmpty() && m_groupEvent == event && m_groupPitches == m_setPitches;
        if (!keep && !m_group.isEmpty())
            endGroup(now);
        if (!keep && event >= 0 && !m_setPitches.empty()) {
            m_groupEvent = event;
            m_groupPitches = m_setPitches;
            for (size_t k = 0; k < m_setPitches.size(); ++k) {
                RecogTone tone;
                tone.pitch = m_setPitches[k];
                tone.velocity = 100;
                tone.alter = m_setSpellings[k];
                tone.rhythmBegin = now;
                tone.quantBegin = now;
                m_group.append(tone);
            }
        }
        it.advance();
    }
    // The last time point of both tables closes every slot, so nothing
    // sounds here; a group that still does would have no length.
    m_group.clear();
}
