/*
 * Places chord symbols over a voice by cutting its chords where harmonies begin. First the
 * harmonies to show are selected and given times, then the voice is rewritten so that, where the
 * grid allows, a chord or rest starts at each of those times, and last a symbol object is made for
 * each chord that received a slot. A slot is an index into the selected harmonies, with -1 for
 * none; the slot list and the returned objects run parallel to the rewritten chords.
 */
#include "export/ExportChordSymbols.h"

#include "document/RecogHarmonies.h"
#include "export/ExportChordSymbolObjects.h"
#include "export/RecogExportSettings.h"
#include "music/CMusicKey.h"
#include "music/CMusicTime.h"

#include <algorithm>

namespace {

// Harmonies are placed on a grid of thirty-second notes.
const CFraction ExportChordSymbols_grid(1, 32);

bool ExportChordSymbols_onGrid(CFraction t)
{
    // A multiple of 1/32 divides to a whole number: 3/8 gives 12, while 1/12 gives 8/3 and is off
    // the grid.
    return (t / ExportChordSymbols_grid).den() == 1;
}

// Writes one piece [from, to) of the split chord: notes as tied notatable
// values keeping the chord's tones, rests as rests; the first chord written
// gets the piece's slot.
void ExportChordSymbols_writePiece(const ChordGroup& chord, CFraction chordBegin, bool lastPiece, CFraction from,
                                   CFraction to, int slot, const CMusicTime& time, CFraction pickupOffset,
                                   std::vector<ChordGroup>& out, QVector<int>& chordSlots)
{
    // out already holds earlier chords, so this marks where the piece's own chords begin.
    const size_t before = out.size();
    if (chord.isRest()) {
        fillRests(time, pickupOffset, from, to, out);
    } else {
        splitChordDuration(time, pickupOffset, from, to, chord, true, out);
        // The split may add nothing, and then there is no chord to carry the ties.
        if (out.size() > before) {
            // The outer ends of the source chord keep the ties it had; the cuts inside it get new
            // ones, so that the pieces sound as one chord.
            if (from != chordBegin || (chord.flags & ChordGroup::TieFromPrevious))
                out[before].flags |= ChordGroup::TieFromPrevious;
            if (!lastPiece || (chord.flags & ChordGroup::TieToNext))
                out.back().flags |= ChordGroup::TieToNext;
        }
    }
    // One entry per chord written keeps the slot list in step with out. The symbol belongs to the
    // first of them.
    for (size_t q = before; q < out.size(); ++q)
        chordSlots.append(q == before ? slot : -1);
}

} // namespace

QVector<ZoreduvDrawObj*> ExportChordSymbols::apply(const std::vector<ChordGroup>& sourceChords,
                                                   const QVector<CFraction>& sourceTimes,
                                                   std::vector<ChordGroup>& targetChords,
                                                   QVector<CFraction>& targetTimes, const RecogHarmonies& harmonies,
                                                   const CMusicKey& key, const CMusicTime& time,
                                                   CFraction pickupOffset, CFraction endTime,
                                                   const RecogExportSettings& settings, bool previewMode)
{
    QVector<int> selected;
    QVector<CFraction> times;
    select(harmonies, sourceTimes, endTime, settings.harmOnlyChanges, selected, times);
    QVector<int> chordSlots;
    rewrite(sourceChords, sourceTimes, times, time, pickupOffset, targetChords, targetTimes, chordSlots);

    // A preview shows the plain symbol even when transposable ones are set.
    const bool transposable = settings.harmTransposed && !previewMode;
    // Chords without a slot keep a null entry.
    QVector<ZoreduvDrawObj*> objects(chordSlots.size(), nullptr);
    for (int q = 0; q < chordSlots.size(); ++q) {
        const int slot = chordSlots.at(q);
        if (slot < 0)
            continue;
        const CChord& chord = harmonies.harmonies.at(selected.at(slot)).chord;
        objects[q] = ExportChordSymbolObjects::create(ExportChordSymbolObjects::request(
            chord, transposable, harmonies.displaySett.international, harmonies.displaySett.correct, key,
            settings.harmDir, settings.harmSize));
    }
    return objects;
}

// Yields strictly ascending times, on which rewrite relies. It reads harmonies.sorted as ordered
// by begin time, since the first harmony at or after endTime ends the loop.
void ExportChordSymbols::select(const RecogHarmonies& harmonies, const QVector<CFraction>& voiceTimes,
                                CFraction endTime, bool onlyChanges, QVector<int>& selected,
                                QVector<CFraction>& times)
{
    selected.clear();
    times.clear();
    const CFraction* starts = voiceTimes.constData();
    // The last voice time is the end of the last chord, not a start, and is left out of the
    // search.
    const CFraction* startsEnd = starts + std::max(0, voiceTimes.size() - 1);
    // Lies before time 0, so a harmony at the very beginning passes the test against last.
    CFraction last(-1, 1);
    CChord previous;
    // An invalid chord equals no valid one, so the first harmony counts as a change.
    previous.invalidate();
    for (int index : harmonies.sorted) {
        if (index < 0 || index >= harmonies.harmonies.size())
            continue;
        const RecogHarmony& harmony = harmonies.harmonies.at(index);
        if (!harmony.chord.isValid())
            continue;
        if (onlyChanges && harmony.chord == previous)
            continue;
        // A harmony exactly on a chord start keeps its time even off the grid, for example at 1/12
        // in a triplet; rounding would move it off that chord.
        const CFraction t = std::binary_search(starts, startsEnd, harmony.begin)
                                ? harmony.begin
                                : CFraction::fromDouble32(harmony.begin.toDouble());
        if (t >= endTime)
            break;
        // Of several harmonies that land on one time the first stays.
        if (t <= last)
            continue;
        selected.append(index);
        times.append(t);
        // Set only for harmonies taken, so a dropped one does not hide a later equal chord.
        previous = harmony.chord;
        last = t;
    }
}

// Copies the voice and splits the chords in which harmonies fall. The outer loop handles one
// source chord at a time together with the harmonies inside it; e and i move past both at its end.
void ExportChordSymbols::rewrite(const std::vector<ChordGroup>& chords, const QVector<CFraction>& chordTimes,
                                 const QVector<CFraction>& times, const CMusicTime& time, CFraction pickupOffset,
                                 std::vector<ChordGroup>& outChords, QVector<CFraction>& outTimes,
                                 QVector<int>& chordSlots)
{
    // Built aside, so the output may be the input itself.
    std::vector<ChordGroup> written;
    QVector<int> slotOf;
    // Each chord needs the next time as its end, so a chord without one is left out.
    const int n = std::max(0, std::min(int(chords.size()), chordTimes.size() - 1));
    written.reserve(size_t(n) + size_t(times.size()) * 2);
    const CFraction bar = time.toFraction();
    const CFraction pickupLength = bar - pickupOffset;
    auto write = [&written, &slotOf](const ChordGroup& chord, int slot) {
        written.push_back(chord);
        slotOf.append(slot);
    };

    int e = 0; // the next source chord not yet written
    int i = 0; // the next selected harmony not yet handled
    while (i < times.size()) {
        const CFraction o = times.at(i);
        int j = e;
        // Finds the source chord with start <= o < end; a harmony on a boundary belongs to the
        // chord that begins there.
        while (j < n && chordTimes.at(j + 1) <= o)
            ++j;
        // No source chord contains this time. The loop ends, and the chords left over are copied
        // without symbols below.
        if (j >= n || o < chordTimes.at(j))
            break;
        const CFraction L = chordTimes.at(j);
        const CFraction M = chordTimes.at(j + 1);
        for (int k = e; k < j; ++k)
            write(chords[size_t(k)], -1);
        // Counts the harmonies that start inside this chord, including the one at o.
        int c = 1;
        while (i + c < times.size() && times.at(i + c) < M)
            ++c;
        const ChordGroup& chord = chords[size_t(j)];
        if (c == 1 && o == L) {
            const CFraction d = M - L;
            const CFraction half = d / CFraction(2, 1);
            // A whole-bar rest (or the pickup's, at the voice's start) is
            // halved so its symbol sits over the first half, wherever half of
            // it lies on the grid; a half that is no single note value (5/16
            // of a 5/8 bar) keeps its exact length.
            if (chord.isRest() && (d == bar || (j == 0 && d == pickupLength)) && ExportChordSymbols_onGrid(half)) {
                ChordGroup halved = chord;
                halved.setDuration(half);
                // The first half carries the symbol and the second none: a 4/4 bar's rest becomes
                // two rests of 1/2.
                write(halved, i);
                write(halved, -1);
            } else {
                write(chord, i);
            }
        } else if (ExportChordSymbols_onGrid(L) && ExportChordSymbols_onGrid(M)) {
            // The part before the first harmony has no symbol. For a chord 0 .. 1 with harmonies
            // at 1/4 and 3/4 the pieces are 0 .. 1/4 without a symbol, then 1/4 .. 3/4 and 3/4 ..
            // 1 with one each.
            if (L < o)
                ExportChordSymbols_writePiece(chord, L, false, L, o, -1, time, pickupOffset, written, slotOf);
            for (int k = 0; k < c; ++k) {
                const bool lastPiece = k == c - 1;
                const CFraction to = lastPiece ? M : times.at(i + k + 1);
                ExportChordSymbols_writePiece(chord, L, lastPiece, times.at(i + k), to, i + k, time, pickupOffset,
                                              written, slotOf);
            }
        } else if (o != L) {
            // A chord with an end off the grid is not cut, so a harmony that begins inside it gets
            // no symbol.
            write(chord, -1);
        } else {
            // Several harmonies fall in an uncut chord; the one at its start is shown and the
            // later ones are dropped.
            write(chord, i);
        }
        // Steps past the chord and the harmonies counted in c, shown or not, so the loop moves on
        // in every case.
        e = j + 1;
        i += c;
    }
    for (int k = e; k < n; ++k)
        write(chords[size_t(k)], -1);

    QVector<CFraction> starts;
    starts.reserve(int(written.size()) + 1);
    // The times are built up again from 0 by adding durations, with one entry more than there are
    // chords for the end of the last one.
    CFraction t(0, 1);
    starts.append(t);
    for (const ChordGroup& chord : written) {
        t += chord.duration(true);
        starts.append(t);
    }
    // From here on chords and chordTimes may refer to the new content, so the inputs must not be
    // read after the swaps.
    outChords.swap(written);
    outTimes.swap(starts);
    chordSlots.swap(slotOf);
}
