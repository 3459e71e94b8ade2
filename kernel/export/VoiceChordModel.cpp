/*
 * Turns recognised tones into written chords and rests per voice and keeps a running time list
 * beside them. A rebuild has three stages that must run in this order: build each voice up to its
 * own end, derive the common score end from those ends, then fill the voices with rests up to it.
 * The partial rebuild repeats the first stage for changed voices only and relies on voiceEnds to
 * strip and renew the closing rests of the others. The lookups and the text form read the finished
 * lists.
 */
#include "export/VoiceChordModel.h"

#include "analysis/ParallelFor.h"
#include "document/RecogHarmonies.h"
#include "document/RecogResult.h"
#include "document/VoiceTable.h"
#include "model/ScoreChord.h"
#include "music/CMusicKey.h"
#include "music/PitchSpelling.h"
#include "music/RhythmQuant.h"
#include "recog/BeatTable.h"

#include <algorithm>
#include <numeric>

namespace {

const CFraction VoiceChordModel_zero(0, 1);

// Appends the end time of each chord from index `from` on. The last entry already in the list must
// be the start of chords[from]; an empty list is seeded with 0. Durations 1/4 and 1/8 from an
// empty list give 0, 1/4, 3/8, one entry more than there are chords.
void VoiceChordModel_appendTimes(const std::vector<ChordGroup>& chords, size_t from, QVector<CFraction>& times)
{
    CFraction t = times.isEmpty() ? VoiceChordModel_zero : times.last();
    if (times.isEmpty())
        times.append(t);
    for (size_t i = from; i < chords.size(); ++i) {
        t += chords[i].duration(true);
        times.append(t);
    }
}

QString VoiceChordModel_noteText(const ChordNote& note)
{
    static const char letters[] = "CDEFGAB";
    const int rel = note.step - 60;
    // Integer division truncates towards zero, so negative distances are rounded down by hand:
    // step 59 has rel = -1 and gives -((1 + 6) / 7) = -1, octave 3, and step 53 (rel = -7) is
    // still octave 3.
    const int octave = 4 + (rel >= 0 ? rel / 7 : -((-rel + 6) / 7));
    QString text = QString(QLatin1Char(letters[stepLetter(note.step)]));
    for (int a = 0; a < note.alter; ++a)
        text += QLatin1Char('#');
    for (int a = 0; a > note.alter; --a)
        text += QLatin1Char('b');
    return text + QString::number(octave);
}

} // namespace

VoiceChordModel::VoiceChordModel()
{
    reset(1);
}

void VoiceChordModel::reset(int n)
{
    n = std::max(n, 0);
    voiceChords = QVector<std::vector<ChordGroup>>(n);
    voiceTimes = QVector<QVector<CFraction>>(n, QVector<CFraction>{VoiceChordModel_zero});
    voiceEnds = QVector<CFraction>(n, VoiceChordModel_zero);
    endTime = VoiceChordModel_zero;
    scoreEnd = VoiceChordModel_zero;
}

CFraction VoiceChordModel::latestChordStart(int v, CFraction t, int* voiceOut, int* indexOut) const
{
    int first = v;
    int last = v + 1;
    if (v < 0) {
        first = 0;
        last = voiceTimes.size();
    } else if (v >= voiceTimes.size()) {
        // An index past the last voice makes the range empty, so the result is -1 and the output
        // pointers are not written.
        last = first;
    }
    // Lies below the first entry 0 of a voice's time list, so the first voice examined replaces
    // it.
    CFraction best(-1, 1);
    for (int voice = first; voice < last; ++voice) {
        const QVector<CFraction>& times = voiceTimes.at(voice);
        if (times.isEmpty())
            continue;
        // upper_bound finds the first time after t, and the entry before it is the wanted one:
        // with times 0, 1/4, 1/2 and t = 3/8 it gives 2, so index 1. A t before the first time
        // falls back to index 0. The list closes with the voice's end, so a t at or past that end
        // gives an index equal to the chord count.
        const int after = int(std::upper_bound(times.begin(), times.end(), t) - times.begin());
        const int index = std::max(after - 1, 0);
        if (times.at(index) > best) {
            best = times.at(index);
            if (voiceOut)
                *voiceOut = voice;
            if (indexOut)
                *indexOut = index;
        }
    }
    return best;
}

int VoiceChordModel::tiedRunFirst(int v, int i) const
{
    if (v < 0 || v >= voiceChords.size())
        return i;
    const std::vector<ChordGroup>& chords = voiceChords.at(v);
    if (i <= 0 || i >= int(chords.size()))
        return i;
    // Only the flag of the later chord of each pair is read here, whereas tiedRunLast reads the
    // flag of the earlier one; both flags must be set for the two walks to agree on a run.
    while (i > 0 && (chords[size_t(i)].flags & ChordGroup::TieFromPrevious))
        --i;
    return i;
}

int VoiceChordModel::tiedRunLast(int v, int i) const
{
    if (v < 0 || v >= voiceChords.size())
        return i;
    const std::vector<ChordGroup>& chords = voiceChords.at(v);
    if (i < 0 || i >= int(chords.size()))
        return i;
    while (i + 1 < int(chords.size()) && (chords[size_t(i)].flags & ChordGroup::TieToNext))
        ++i;
    return i;
}

void VoiceChordModel::chordToScoreChord(const std::vector<ChordGroup>& chords, const QVector<CFraction>& times,
                                        int i, const BeatTable& beats, ScoreChord& out)
{
    const ChordGroup& chord = chords.at(size_t(i));
    chord.toScoreChord(out);
    if (chord.isRest() || i + 1 >= int(chords.size()) || chords[size_t(i) + 1].isRest())
        return;
    if (i + 1 >= times.size())
        return;
    // Note values are denominators, so the larger number is the shorter note.
    const int d = std::max<int>(chord.value, chords[size_t(i) + 1].value);
    const int den = beats.musicTime.den;
    // Values below 8 carry no beam, and the check on den keeps the division from failing. In 4/4 a
    // pair with a sixteenth passes (16 / 4 = 4), while two eighths do not (8 / 4 = 2).
    if (d < 8 || den <= 0 || d / den < 4)
        return;
    const CFraction bar = beats.musicTime.toFraction();
    const CFraction beat(1, den);
    const int beatOf = CFraction::floorDiv(CFraction::modulo(times.at(i) + beats.upbeat, bar), beat);
    const int beatOfNext = CFraction::floorDiv(CFraction::modulo(times.at(i + 1) + beats.upbeat, bar), beat);
    // Beats count from the start of the bar. In 4/4 without upbeat, sixteenths at 3/16 and 1/4 lie
    // in beats 0 and 1 and get the split; at 15/16 and 1 the beats are 3 and 0, so a pair across
    // the bar line gets no flag.
    if (beatOf < beatOfNext)
        out.flags |= ScoreChord::BeamSplit;
}

QString VoiceChordModel::voiceText(int v, const BeatTable& beats) const
{
    return voiceChordsText(voiceChords.at(v), beats.musicTime, beats.upbeat);
}

namespace {

// Scratch arrays of the chord building, kept across the voices of one call.
struct VoiceChordModel_Scratch {
    // Entry k of the other arrays describes the tone order[k], so all five must be filled in the
    // same order.
    std::vector<int> order;
    std::vector<CFraction> begins;
    std::vector<CFraction> ends;
    std::vector<int> pitches;
    std::vector<ToneNotation> notation;
};

// The chords of voice v up to the end of its last bar, not yet filled up to
// the score end; the time list and the voice's own end follow them.
void VoiceChordModel_buildVoice(VoiceChordModel& model, int v, const BeatTable& beats, const VoiceTable& voices,
                                const RecogResult& result, VoiceChordModel_Scratch& s)
{
    const SpellingPrefs prefs;
    const QVector<RecogTone>& tones = result.tones.at(v);
    scoreOrderOfVoice(result, v, s.order);
    s.begins.clear();
    s.ends.clear();
    s.pitches.clear();
    // assign, not resize, so that no notation of the previous voice survives in the reused
    // scratch.
    s.notation.assign(s.order.size(), ToneNotation());
    for (size_t k = 0; k < s.order.size(); ++k) {
        const RecogTone& tone = tones.at(s.order[k]);
        s.begins.push_back(tone.quantBegin);
        s.ends.push_back(tone.quantEnd);
        s.pitches.push_back(tone.pitch);
        s.notation[k].alterChoice = std::int16_t(tone.alter);
    }
    std::vector<ChordGroup>& chords = model.voiceChords[v];
    createChords(s.begins, s.ends, s.pitches, &s.notation, &s.order, beats.musicTime, beats.upbeat, result.key, prefs,
                 true, chords);

    int staff = 0;
    int inStaff = 0;
    voices.staffOfVoice(v, staff, inStaff);
    // A staff without an entry in the list counts as not transposed.
    const int transposition = staff < voices.staffTransposes().size() ? voices.staffTransposes().at(staff) : 0;
    if (transposition != 0) {
        CMusicKey written;
        // The sign is reversed because the tones hold sounding pitch: an entry of 2 passes -2. The
        // transposed key is only a required output and is dropped.
        transposeKeyAndChords(result.key, -transposition, written, &chords, 0);
    }
    for (ChordGroup& chord : chords)
        chord.sortByPitch(false);

    QVector<CFraction>& times = model.voiceTimes[v];
    times.clear();
    times.reserve(int(chords.size()) + 1);
    VoiceChordModel_appendTimes(chords, 0, times);
    // Must be taken before any filling, because this is the end to which cutToOwnEnd later
    // returns. A voice without chords ends at 0.
    model.voiceEnds[v] = times.last();
}

// endTime from the voices' own ends, and scoreEnd grown from it in whole
// bars until it covers the audio and the last harmony.
void VoiceChordModel_calcEnds(VoiceChordModel& model, const BeatTable& beats, const RecogHarmonies& harmonies)
{
    model.endTime = VoiceChordModel_zero;
    for (const CFraction& end : qAsConst(model.voiceEnds))
        model.endTime = std::max(model.endTime, end);

    const double audioEnd = beats.timeToRhythmT(beats.sampleCount * beats.tickLength);
    const CFraction harmonyEnd = harmonies.lastEnd();
    const CFraction bar = beats.musicTime.toFraction();
    model.scoreEnd = model.endTime;
    // A bar of length zero would keep the loop from ending. With 3/4 bars, endTime 3/2, audio end
    // 2.0 and harmony end 5/2, the score end grows to 9/4, which covers the audio only, and then
    // to 3.
    if (bar > VoiceChordModel_zero) {
        while (audioEnd > model.scoreEnd.toDouble() || model.scoreEnd < harmonyEnd)
            model.scoreEnd += bar;
    }
}

// Fills voice v with rests from its current end up to scoreEnd.
void VoiceChordModel_fillVoice(VoiceChordModel& model, int v, const BeatTable& beats)
{
    std::vector<ChordGroup>& chords = model.voiceChords[v];
    // Taken before fillRests appends, so that only the new rests add times.
    const size_t from = chords.size();
    fillRests(beats.musicTime, beats.upbeat, model.voiceTimes.at(v).last(), model.scoreEnd, chords);
    VoiceChordModel_appendTimes(chords, from, model.voiceTimes[v]);
}

// Takes the closing rests off voice v again: back to its own end.
void VoiceChordModel_cutToOwnEnd(VoiceChordModel& model, int v)
{
    QVector<CFraction>& times = model.voiceTimes[v];
    // The own end is found exactly, as the filling appended its times after that entry. With own
    // end 1 and times 0, 1/2, 1, 3/2, 2, k is 2: three times and two chords remain, which keeps
    // the list one entry longer than the chords.
    const auto at = std::lower_bound(times.cbegin(), times.cend(), model.voiceEnds.at(v));
    const int k = int(at - times.cbegin());
    if (k >= times.size())
        return;
    times.erase(times.begin() + k + 1, times.end());
    model.voiceChords[v].resize(size_t(k));
}

} // namespace

void recalcVoiceChords(VoiceChordModel& model, const BeatTable& beats, const VoiceTable& voices,
                       const RecogResult& result, const RecogHarmonies& harmonies)
{
    const int n = result.tones.size();
    model.voiceChords.resize(n);
    model.voiceTimes.resize(n);
    model.voiceEnds = QVector<CFraction>(n, VoiceChordModel_zero);

    VoiceChordModel_Scratch scratch;
    for (int v = 0; v < n; ++v)
        VoiceChordModel_buildVoice(model, v, beats, voices, result, scratch);
    // Needs the ends of all voices, so it cannot move into the loop above, and the filling needs
    // its result.
    VoiceChordModel_calcEnds(model, beats, harmonies);
    for (int v = 0; v < n; ++v)
        VoiceChordModel_fillVoice(model, v, beats);
}

void recalcVoiceChords(VoiceChordModel& model, const BeatTable& beats, const VoiceTable& voices,
                       const RecogResult& result, const RecogHarmonies& harmonies, const QVector<int>& changed)
{
    const int n = result.tones.size();
    if (model.voiceChords.size() != n || model.voiceTimes.size() != n || model.voiceEnds.size() != n) {
        recalcVoiceChords(model, beats, voices, result, harmonies);
        return;
    }
    QVector<bool> rebuilt(n, false);
    QVector<int> build;
    for (int v : changed) {
        // Dropping duplicates also keeps two threads from building the same voice at once.
        if (v < 0 || v >= n || rebuilt[v])
            continue;
        rebuilt[v] = true;
        build.append(v);
    }
    // Each voice builds into its own lists; with several voices on the
    // thread pool, once the outer lists are unshared.
    model.voiceChords.detach();
    // Writing through operator[] on a shared QVector copies it first; doing that here keeps the
    // threads from each triggering the copy.
    model.voiceTimes.detach();
    model.voiceEnds.detach();
    parallelFor(
        0, build.size() - 1,
        [&](int k) {
            // One scratch per call, since voices built at the same time cannot share the arrays.
            VoiceChordModel_Scratch scratch;
            VoiceChordModel_buildVoice(model, build[k], beats, voices, result, scratch);
        },
        build.size() < 2);
    const CFraction oldScoreEnd = model.scoreEnd;
    VoiceChordModel_calcEnds(model, beats, harmonies);
    const bool endMoved = model.scoreEnd != oldScoreEnd;
    for (int v = 0; v < n; ++v) {
        // A rebuilt voice has lost its closing rests and needs filling even when the score end
        // stayed; another voice is touched only when it moved, and must be cut first so that the
        // old rests are not kept in front of new ones.
        if (!rebuilt[v] && !endMoved)
            continue;
        if (!rebuilt[v])
            VoiceChordModel_cutToOwnEnd(model, v);
        VoiceChordModel_fillVoice(model, v, beats);
    }
}

QString voiceChordsText(const std::vector<ChordGroup>& chords, const CMusicTime& time, CFraction upbeat)
{
    const CFraction bar = time.toFraction();
    QString text;
    CFraction t = VoiceChordModel_zero;
    for (size_t i = 0; i < chords.size(); ++i) {
        const ChordGroup& chord = chords[i];
        if (i > 0)
            text += QLatin1Char(' ');
        if (chord.isRest()) {
            text += QLatin1Char('r');
        } else {
            for (size_t k = 0; k < chord.notes.size(); ++k) {
                if (k > 0)
                    text += QLatin1Char('+');
                text += VoiceChordModel_noteText(chord.notes[k]);
            }
        }
        text += QLatin1Char('/') + QString::number(chord.value);
        if (chord.flags & ChordGroup::Dotted)
            text += QLatin1Char('.');
        if (chord.flags & ChordGroup::Triplet)
            text += QLatin1Char('t');
        if (chord.flags & ChordGroup::ExactDuration)
            text += QLatin1Char('=') + chord.exactDuration.toString(false);
        if (chord.flags & ChordGroup::TieToNext)
            text += QLatin1Char('~');
        t += chord.duration(true);
        // The time sum starts at 0, so the chords must begin at the voice's start for the bar
        // lines to fit. In 4/4 with upbeat 3/4, a first quarter ends at 1/4 + 3/4 = 1, a multiple
        // of the bar, and is followed by a bar line.
        if (i + 1 < chords.size() && bar > VoiceChordModel_zero &&
            CFraction::modulo(t + upbeat, bar) == VoiceChordModel_zero)
            text += QStringLiteral(" |");
    }
    return text;
}

void scoreOrderOfVoice(const RecogResult& result, int voice, std::vector<int>& order)
{
    const QVector<RecogTone>& tones = result.tones.at(voice);
    order.resize(size_t(tones.size()));
    const QVector<int>* byRhythm = voice < result.orderByRhythm.size() ? &result.orderByRhythm.at(voice) : nullptr;
    // An index of another length does not match the present tones and is passed over for storage
    // order.
    if (byRhythm && byRhythm->size() == tones.size())
        std::copy(byRhythm->begin(), byRhythm->end(), order.begin());
    else
        std::iota(order.begin(), order.end(), 0);
    // Stability preserves the order prepared above among equal begins: begins 1/4, 0, 1/4 with
    // rhythm order 2, 0, 1 become 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&tones](int a, int b) { return tones.at(a).quantBegin < tones.at(b).quantBegin; });
}
