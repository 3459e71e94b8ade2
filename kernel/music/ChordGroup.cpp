/*
 * Turns quantised tones into written music: chords and rests with note values, dots, triplets,
 * ties and spelled notes. createChords walks the tones in order of begin, lets fillRests cover the
 * gap before each chord, spells the tones and hands the chord to splitChordDuration; then it fills
 * the last bar and marks the triplet brackets. Both splitters append to the same list, and the
 * bracket pass finds positions by summing the durations in it, so the groups must follow each
 * other without gaps. Positions count from time 0; adding the upbeat gives the place in the bar.
 */
#include "music/ChordGroup.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

#include "api/Zoreduv.h"
#include "model/ScoreChord.h"
#include "music/PitchSpelling.h"
#include "music/RhythmQuant.h"
#include "tools/Err.h"
#include "tools/Tools.h"

namespace {

// Semitones from each letter, C first, down to the letter below: C to B is 1, D to C is 2.
const int ChordGroup_fromBelow[7] = {1, 2, 2, 1, 2, 2, 2};
// The same distances up to the next letter: E to F and B to C are 1.
const int ChordGroup_toAbove[7] = {2, 2, 1, 2, 2, 2, 1};
const CFraction ChordGroup_zero(0, 1);
const CFraction ChordGroup_shortest(1, 32);

bool ChordGroup_isMultiple(CFraction a, CFraction b)
{
    // Needs the quotient in lowest terms: 3/4 by 1/8 gives 6/1 and passes, 1/8 by 1/4 gives 1/2
    // and fails.
    return (a / b).den() == 1;
}

// The length of the beat group of a bar: 3/den in compound metres (when
// compound is allowed), else the whole bar.
CFraction ChordGroup_groupLength(const CMusicTime& time, bool compoundAllowed)
{
    // 6/8 and 12/8 give 3/8, while 3/4 and 3/8 stay whole bars because num must exceed 3.
    if (compoundAllowed && time.num > 3 && time.num % 3 == 0)
        return CFraction(3, time.den);
    return CFraction(time.num, time.den);
}

// setDuration picks the nearest written value only, so the true length is stored and flagged here
// whatever it returns; duration(true) then stays exact.
ChordGroup ChordGroup_remainder(const std::vector<ChordNote>& notes, CFraction length)
{
    ChordGroup g;
    g.notes = notes;
    g.setDuration(length);
    g.flags |= ChordGroup::ExactDuration;
    g.exactDuration = length;
    return g;
}

} // namespace

// ---------------------------------------------------------------------------
// ChordNote
// ---------------------------------------------------------------------------

int ChordNote::pitch() const
{
    return naturalPitchOfStep(step) + alter;
}

// The tables are read for the letter being left, before the step moves. C with alteration -2 and
// lo = -1 becomes B with -1, still pitch 58. A move changes the alteration by 1 or 2, so hi must
// be at least lo + 1, or the second loop could push it below lo again.
void ChordNote::shiftAlterInto(int lo, int hi)
{
    int s = step;
    int a = alter;
    while (a < lo) {
        const int old = stepLetter(s);
        --s;
        a += ChordGroup_fromBelow[old];
    }
    while (a > hi) {
        const int old = stepLetter(s);
        ++s;
        a -= ChordGroup_toAbove[old];
    }
    step = std::int16_t(s);
    alter = std::int16_t(a);
}

void ChordNote::normalize()
{
    shiftAlterInto(-1, 1);
    // Folding keeps the letter but changes the octave, so a step outside the range loses its pitch
    // here.
    step = std::int16_t(foldStep(step));
}

// ---------------------------------------------------------------------------
// ChordGroup
// ---------------------------------------------------------------------------

CFraction ChordGroup::duration(bool exact) const
{
    if (exact && (flags & ExactDuration))
        return exactDuration;
    // A value of 0 or less counts as a whole note instead of dividing by zero.
    CFraction d(1, std::max<int>(value, 1));
    if (flags & Dotted)
        d *= CFraction(3, 2);
    if (flags & Triplet)
        d *= CFraction(2, 3);
    return d;
}

// Takes the nearest of 1/1 .. 1/32 and their dotted forms: 3/8 gives value 4 with a dot and is
// exact. 5/16 lies equally far from 1/4 and 3/8 and becomes 1/4, since only a strictly smaller
// distance replaces the best. Tie and bracket flags are left as they were.
bool ChordGroup::setDuration(CFraction d)
{
    flags &= ~(Dotted | Triplet | ExactDuration);
    CFraction scaled = d;
    const bool triplet = d.den() % 3 == 0;
    if (triplet) {
        // A triplet is matched through its plain form: 1/12 becomes 1/8, hence value 8. The dotted
        // pass is skipped for it.
        scaled = d * CFraction(3, 2);
        flags |= Triplet;
    }
    const double target = scaled.toDouble();
    CFraction best(1, 1);
    int bestValue = 1;
    bool bestDotted = false;
    double bestDist = -1.0;
    for (int pass = 0; pass < (triplet ? 1 : 2); ++pass) {
        for (int v = 1; v <= 32; v *= 2) {
            const CFraction cand = pass == 0 ? CFraction(1, v) : CFraction(3, 2 * v);
            const double dist = std::fabs(cand.toDouble() - target);
            if (bestDist < 0.0 || dist < bestDist) {
                bestDist = dist;
                best = cand;
                bestValue = v;
                bestDotted = pass == 1;
            }
        }
    }
    value = std::int16_t(bestValue);
    if (bestDotted)
        flags |= Dotted;
    if (best != scaled) {
        flags |= ExactDuration;
        exactDuration = d;
        return true;
    }
    return false;
}

int ChordGroup::noteIndexOfTone(int toneIndex) const
{
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].toneIndex == toneIndex)
            return int(i);
    return -1;
}

// The step alone decides, so C and C sharp on step 60 count as duplicates and the later one stays;
// the dropped note takes its tone index with it.
void ChordGroup::removeDuplicateSteps()
{
    std::vector<ChordNote> kept;
    kept.reserve(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        bool later = false;
        for (size_t j = i + 1; j < notes.size() && !later; ++j)
            later = notes[j].step == notes[i].step;
        if (!later)
            kept.push_back(notes[i]);
    }
    notes.swap(kept);
}

void ChordGroup::sortByPitch(bool descending)
{
    const size_t n = notes.size();
    // After round i the lowest (or highest) remaining pitch stands at position i. The order of
    // equal pitches is not guaranteed.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const bool swap = descending ? notes[j].pitch() > notes[i].pitch() : notes[j].pitch() < notes[i].pitch();
            if (swap)
                std::swap(notes[i], notes[j]);
        }
}

void ChordGroup::toScoreChord(ScoreChord& chord) const
{
    chord = ScoreChord();
    chord.duration = Zoreduv::intDurToStep(value);
    // The six low flag bits pass unchanged; ExactDuration moves from 0x40 to 0x100.
    chord.flags = (flags & 0x3f) | ((flags & ExactDuration) ? 0x100 : 0);
    // Steps are counted from 25, the lowest folded step, so folded steps start at 0 here.
    for (const ChordNote& n : notes)
        chord.notes.append(qMakePair(int(n.step) - 25, int(n.alter)));
}

// ---------------------------------------------------------------------------
// Splitting and rests
// ---------------------------------------------------------------------------

void splitChordDuration(const CMusicTime& time, CFraction upbeat, CFraction begin, CFraction end,
                        const ChordGroup& tmpl, bool grouping, std::vector<ChordGroup>& out)
{
    const CFraction d = end - begin;
    if (d <= ChordGroup_zero)
        return;
    // A triplet length becomes one untied group without regard to beat groups: 1/12 gives 1 / (1.5
    // / 12) = 8.
    if (d.den() % 3 == 0) {
        ChordGroup g;
        g.notes = tmpl.notes;
        g.value = std::int16_t(roundToInt(1.0 / (1.5 * d.toDouble())));
        g.flags = ChordGroup::Triplet;
        out.push_back(g);
        return;
    }
    const CFraction G = ChordGroup_groupLength(time, grouping);
    const CFraction beat(1, time.den);
    // The note values from the whole down to 1/32, plain and dotted.
    static const std::array<CFraction, 6> values = { CFraction(1, 1), CFraction(1, 2), CFraction(1, 4),
                                                     CFraction(1, 8), CFraction(1, 16), CFraction(1, 32) };
    static const std::array<CFraction, 6> dottedValues = { CFraction(3, 2), CFraction(3, 4), CFraction(3, 8),
                                                           CFraction(3, 16), CFraction(3, 32), CFraction(3, 64) };
    CFraction x = begin;
    bool first = true;
    while (x < end) {
        // Start of the beat group that holds x. The upbeat is the part of the bar already past at
        // time 0: with 3/4 in a 4/4 bar, x = 0 gives s = -3/4 and a group end at 1/4.
        const CFraction s = CFraction::floorToMultiple(x + upbeat, G) - upbeat;
        const CFraction groupEnd = s + G;
        const CFraction limit = std::min(end, groupEnd);
        // What is left up to the limit, and where x lies in its group.
        const CFraction room = limit - x;
        const CFraction offset = x - s;
        const bool onGroupBeat = grouping && ChordGroup_isMultiple(offset, beat);
        bool taken = false;
        CFraction length = ChordGroup_zero;
        CFraction t(1, 1);
        bool dotted = false;
        // Tries the longest value first, and the dotted form before the plain one. In 4/4 with
        // grouping, 1/8 .. 5/8 becomes an eighth tied to a dotted quarter: off the beat only 1/8
        // fits its own raster, then 3/8 fills the room exactly.
        for (size_t k = 0; k < values.size() && !taken; ++k) {
            t = values[k];
            for (int form = 0; form < 2 && !taken; ++form) {
                dotted = form == 0;
                if (dotted && !(t > ChordGroup_shortest))
                    continue;
                const CFraction l = dotted ? dottedValues[k] : t;
                if (l > room)
                    continue;
                // With grouping a value must start on a beat or on a multiple of its plain length,
                // and a dot is allowed only if it fills the room. Without grouping the longest
                // form that fits wins.
                if (grouping) {
                    const bool onBeat = onGroupBeat || ChordGroup_isMultiple(offset, t);
                    if (!onBeat || (dotted && l != room))
                        continue;
                }
                taken = true;
                length = l;
            }
        }
        ChordGroup g;
        if (taken) {
            g.notes = tmpl.notes;
            g.value = std::int16_t(roundToInt(1.0 / t.toDouble()));
            g.flags = dotted ? ChordGroup::Dotted : 0;
        } else {
            // Nothing down to 1/32 fits: the rest of the chord as one group.
            length = end - x;
            g = ChordGroup_remainder(tmpl.notes, length);
        }
        // Must come before the push, while out.back() is still the previous piece of this chord.
        if (!first) {
            g.flags |= ChordGroup::TieFromPrevious;
            out.back().flags |= ChordGroup::TieToNext;
        }
        out.push_back(g);
        first = false;
        x += length;
    }
}

void fillRests(const CMusicTime& time, CFraction upbeat, CFraction begin, CFraction end,
               std::vector<ChordGroup>& out)
{
    // Also covers a chord that begins before the previous one has ended: no rest is added.
    if (begin >= end)
        return;
    const CFraction G = ChordGroup_groupLength(time, true);
    CFraction b = begin;
    while (b < end) {
        const CFraction s = CFraction::floorToMultiple(b + upbeat, G) - upbeat;
        const CFraction groupEnd = s + G;
        const CFraction room = std::min(end, groupEnd) - b;
        const CFraction offset = b - s;
        bool taken = false;
        CFraction t(1, 1);
        // A rest must start on a multiple of its own length within the group. In 4/4, 1/8 .. 1
        // becomes 1/8, 1/4 and 1/2.
        for (; t >= ChordGroup_shortest; t *= CFraction(1, 2)) {
            if (t <= room && ChordGroup_isMultiple(offset, t)) {
                taken = true;
                break;
            }
        }
        // Reached for instance from a triplet position such as 1/12, which is a multiple of none
        // of these values; one rest then takes all that is left.
        if (!taken) {
            out.push_back(ChordGroup_remainder({}, end - b));
            return;
        }
        ChordGroup rest;
        rest.value = std::int16_t(roundToInt(1.0 / t.toDouble()));
        rest.flags = 0;
        out.push_back(rest);
        b += t;
    }
}

// ---------------------------------------------------------------------------
// createChords
// ---------------------------------------------------------------------------

void createChords(const std::vector<CFraction>& begins, const std::vector<CFraction>& ends,
                  const std::vector<int>& pitches, const std::vector<ToneNotation>* perTone,
                  const std::vector<int>* toneIndices, const CMusicTime& time, CFraction upbeat,
                  const CMusicKey& key, const SpellingPrefs& prefs, bool grouping, std::vector<ChordGroup>& out)
{
    const size_t n = begins.size();
    if (ends.size() != n || pitches.size() != n || (perTone && perTone->size() != n) ||
        (toneIndices && toneIndices->size() != n))
        ERR(QStringLiteral("createChords - Invalid vector sizes"));
    const CFraction L = time.toFraction();
    if (upbeat < ChordGroup_zero || upbeat >= L)
        ERR(QStringLiteral("createChords - Invalid time upbeat"));

    const std::array<int, 7> keyAlters = CMusicKey::alterations(key.fifths);
    std::array<int, 12> steps[3];
    std::array<int, 12> alters[3];
    // Table 0 spells all black keys flat, 1 follows the preferences, 2 spells all sharp;
    // alterChoice -1, 0 or 1 selects them below.
    spellingTables(SpellingPrefs(false), steps[0], alters[0]);
    spellingTables(prefs, steps[1], alters[1]);
    spellingTables(SpellingPrefs(true), steps[2], alters[2]);

    out.clear();
    CFraction prevEnd = ChordGroup_zero;
    size_t i = 0;
    while (i < n) {
        size_t j = i;
        // Finds equal begins only when they are adjacent, hence the ordered input.
        while (j + 1 < n && begins[j + 1] == begins[i])
            ++j;
        const CFraction b = begins[i];
        fillRests(time, upbeat, prevEnd, b, out);
        ChordGroup group;
        for (size_t t = i; t <= j; ++t) {
            int set = 1;
            if (perTone)
                set = std::clamp((*perTone)[t].alterChoice + 1, 0, 2);
            ChordNote note;
            spellPitch(note, key, keyAlters, steps[set], alters[set], pitches[t], nullptr);
            note.toneIndex = toneIndices ? (*toneIndices)[t] : int(t);
            group.notes.push_back(note);
        }
        // Two pitches spelled on one step would collide in the chord; the later tone wins.
        group.removeDuplicateSteps();
        // The first tone's end counts for the whole chord, so tones with equal begins should share
        // their end.
        splitChordDuration(time, upbeat, b, ends[i], group, grouping, out);
        prevEnd = ends[i];
        i = j + 1;
    }
    // Rounds up to the next bar line: in 4/4 with upbeat 1/4 and prevEnd 1, ceil(1.25) = 2 bars,
    // so rests run to 7/4. Without tones this fills just the started upbeat bar, if there is one.
    const double bars = std::ceil((upbeat + prevEnd).toDouble() / L.toDouble());
    fillRests(time, upbeat, prevEnd, CFraction(int(bars), 1) * L - upbeat, out);

    CFraction pos = ChordGroup_zero;
    for (ChordGroup& g : out) {
        const bool triplet = (g.flags & ChordGroup::Triplet) != 0;
        // A bracket opens where a triplet leaves a position whose denominator has no factor 3 and
        // closes where one returns to such a position. Eighth triplets from 0 pass 0, 1/12, 1/6
        // and 1/4: the first opens, the third closes.
        if (triplet && (upbeat + pos).den() % 3 != 0)
            g.flags |= ChordGroup::BracketBegins;
        // The exact duration is needed, or one rounded remainder would shift every later position.
        pos += g.duration(true);
        if (triplet && (upbeat + pos).den() % 3 != 0)
            g.flags |= ChordGroup::BracketEnds;
    }
}
