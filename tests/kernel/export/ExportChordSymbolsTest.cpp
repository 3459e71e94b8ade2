/*
 * Tests how chord symbols get from recognised harmonies into an exported voice. Selection picks
 * harmonies and quantises their times, rewriting splits chords and rests so that a symbol has an
 * entry to stand on, and apply runs the whole step and returns one object slot per written chord.
 * The later tests check the names and placement values requested for a symbol, and the choice of
 * the voice that carries symbols. Voices are written as short texts and turned into chord lists
 * and times by shared helpers, so the expected results can be read as notation.
 */
#include "document/RecogDoc.h"
#include "document/RecogHarmonies.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "export/ExportChordSymbolObjects.h"
#include "export/ExportChordSymbols.h"
#include "export/RecogExportSettings.h"
#include "export/VoiceChordModel.h"
#include "music/CMusicKey.h"
#include "music/CMusicTime.h"

#include "ExportVoiceText.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

CFraction chordSymF(int n, int d)
{
    return CFraction(n, d);
}

struct ChordSymHarmony
{
    CChord chord;
    CFraction begin;
};

RecogHarmonies chordSymHarmonies(const QVector<ChordSymHarmony>& list)
{
    RecogHarmonies h;
    for (const ChordSymHarmony& entry : list) {
        RecogHarmony r;
        r.chord = entry.chord;
        r.begin = entry.begin;
        // Every harmony gets the same length of a quarter, whatever follows it, so the cases only
        // need to describe where harmonies start.
        r.end = entry.begin + CFraction(1, 4);
        h.harmonies.append(r);
    }
    // The time order is built after the last append. Entries keep their places in the list: the
    // first selection case expects index 1 for the harmony at 13/100 that was given second.
    h.resort();
    return h;
}

// The first argument is the kind of chord (2 is major, 3 minor), the second the root and the third
// the bass, both in semitones above C. G is therefore 7 and A is 9, and a bass equal to the root
// means no slash chord. The values of -1 make a chord that selection skips.
const CChord chordSymC(2, 0, 0);
const CChord chordSymG(2, 7, 7);
const CChord chordSymAm(3, 9, 9);
const CChord chordSymNone(-1, -1, -1);

// The made objects are the caller's until a score takes them.
std::vector<std::unique_ptr<DrawObj>> chordSymOwned(const QVector<ZoreduvDrawObj*>& objects)
{
    // The list has an entry for every written chord and may hold null, so null is skipped before
    // drawObj() is called.
    std::vector<std::unique_ptr<DrawObj>> owned;
    for (ZoreduvDrawObj* object : objects) {
        if (object)
            owned.emplace_back(object->drawObj());
    }
    return owned;
}

} // namespace

// --- selection ---------------------------------------------------------------

TEST(ExportChordSymbols, Selection)
{
    struct Case
    {
        const char* name;
        QVector<ChordSymHarmony> harmonies;
        bool onlyChanges;
        CFraction endTime;
        QVector<int> selected; // indices into the list as given
        QVector<CFraction> times;
    };
    // Voice: quarters on the beats and a triplet of eighths on the last beat
    // (chord starts 0, 1/4, 1/2, 3/4, 5/6, 11/12).
    const std::vector<ChordGroup> chords = exportVoiceChords("C4/4 C4/4 C4/4 C4/8t C4/8t C4/8t | C4/1");
    const QVector<CFraction> times = exportVoiceTimes(chords);
    // Two whole notes is the end of both bars, later than any harmony in the table, so only the
    // cases that pass their own endTime exercise the cut-off.
    const CFraction end(2, 1);
    // A time that is not a chord start is rounded to 32nds: 13/100 is 4.16 and 14/100 is 4.48 of
    // them, so both land on 4/32 = 1/8 and compete for one place. 1/64 is exactly half a step and
    // goes up to 1/32. 99/100 is 31.68 steps and becomes 32/32, which is the endTime of its case.
    const Case cases[] = {
        {"two harmonies at one quantised time: the first in sort order",
         {{chordSymG, chordSymF(14, 100)}, {chordSymAm, chordSymF(13, 100)}},
         false,
         end,
         {1},
         {chordSymF(1, 8)}},
        {"only changes: C, C, G", {{chordSymC, chordSymF(0, 1)}, {chordSymC, chordSymF(1, 4)}, {chordSymG, chordSymF(1, 2)}},
         true, end, {0, 2}, {chordSymF(0, 1), chordSymF(1, 2)}},
        {"every chord: C, C, G", {{chordSymC, chordSymF(0, 1)}, {chordSymC, chordSymF(1, 4)}, {chordSymG, chordSymF(1, 2)}},
         false, end, {0, 1, 2}, {chordSymF(0, 1), chordSymF(1, 4), chordSymF(1, 2)}},
        {"only changes compares with the last shown chord, across a gap",
         {{chordSymC, chordSymF(0, 1)}, {chordSymNone, chordSymF(1, 4)}, {chordSymC, chordSymF(1, 2)}},
         true, end, {0}, {chordSymF(0, 1)}},
        {"a chord start off the grid is kept exactly", {{chordSymC, chordSymF(5, 6)}}, false, end, {0},
         {chordSymF(5, 6)}},
        {"else rounded to 1/32, halves up", {{chordSymC, chordSymF(1, 64)}, {chordSymG, chordSymF(47, 100)}}, false,
         end, {0, 1}, {chordSymF(1, 32), chordSymF(15, 32)}},
        {"at or after endTime: it and all later are dropped",
         {{chordSymC, chordSymF(0, 1)}, {chordSymG, chordSymF(1, 1)}, {chordSymAm, chordSymF(3, 2)}}, false,
         chordSymF(1, 1), {0}, {chordSymF(0, 1)}},
        {"rounding onto endTime ends the selection too",
         {{chordSymC, chordSymF(0, 1)}, {chordSymG, chordSymF(99, 100)}}, false, chordSymF(1, 1), {0},
         {chordSymF(0, 1)}},
        {"invalid chords are skipped", {{chordSymNone, chordSymF(0, 1)}, {chordSymG, chordSymF(1, 4)}}, false, end,
         {1}, {chordSymF(1, 4)}},
    };
    for (const Case& c : cases) {
        const RecogHarmonies harmonies = chordSymHarmonies(c.harmonies);
        QVector<int> selected;
        QVector<CFraction> selTimes;
        // The two results run in parallel: selTimes holds the quantised time of the harmony whose
        // index stands at the same place in selected.
        ExportChordSymbols::select(harmonies, times, c.endTime, c.onlyChanges, selected, selTimes);
        EXPECT_EQ(selected, c.selected) << c.name;
        EXPECT_EQ(selTimes, c.times) << c.name;
    }
}

// --- rewriting ---------------------------------------------------------------

TEST(ExportChordSymbols, Rewriting)
{
    struct Case
    {
        const char* name;
        CMusicTime time;
        // The part of the first bar that is missing before the voice starts: 3/4 in a 4/4 bar
        // leaves a pickup of one quarter.
        CFraction pickupOffset;
        QString voice;
        QVector<CFraction> times; // selected harmony times
        QString expected;         // voiceChordsText of the result
        // One entry per written chord: the index into times of the harmony whose symbol stands
        // there, or -1 for none.
        QVector<int> slotList;
    };
    const CMusicTime fourFour(4, 4);
    const CFraction zero(0, 1);
    // A whole-bar rest is halved only when a harmony falls on it; in the pickup case the r/1 of
    // the next bar has none and stays whole. Cuts elsewhere follow the harmony times, and pieces
    // are cut again until each is a notatable value: 3/16 into a whole note leaves a dotted
    // eighth, then 13/16 as a sixteenth up to the next beat and a dotted half. Triplets are never
    // cut: 3/32 lies between the triplet starts 1/12 and 1/6, so that harmony gets no symbol.
    const Case cases[] = {
        {"no harmonies: unchanged", fourFour, zero, "C4/4 r/4 r/2", {}, "C4/4 r/4 r/2", {-1, -1, -1}},
        {"at a note: unchanged with the symbol", fourFour, zero, "C4/4 D4/4 r/2", {chordSymF(1, 4)},
         "C4/4 D4/4 r/2", {-1, 0, -1}},
        {"1/8 into a quarter: two tied eighths, the symbol on the second", fourFour, zero, "C4/4 r/4 r/2",
         {chordSymF(1, 8)}, "C4/8~ C4/8 r/4 r/2", {-1, 0, -1, -1}},
        {"a whole-bar rest is halved, the symbol on the first half", fourFour, zero, "C4/1 | r/1",
         {chordSymF(1, 1)}, "C4/1 | r/2 r/2", {-1, 0, -1}},
        {"a whole-bar rest of 3/4 becomes two dotted quarters", CMusicTime(3, 4), zero, "r/2.", {zero},
         "r/4. r/4.", {0, -1}},
        // Half of the bar is on the grid though no single note value: halved all the same.
        {"a whole-bar rest of 5/8 becomes two halves of 5/16", CMusicTime(5, 8), zero, "r/2=5/8", {zero},
         "r/4=5/16 r/4=5/16", {0, -1}},
        {"a whole-bar rest of 7/8 becomes two halves of 7/16", CMusicTime(7, 8), zero, "C4/2=7/8 | r/2=7/8",
         {chordSymF(7, 8)}, "C4/2=7/8 | r/2=7/16 r/2=7/16", {-1, 0, -1}},
        {"a rest shorter than the bar keeps its length", fourFour, zero, "C4/2 r/2", {chordSymF(1, 2)},
         "C4/2 r/2", {-1, 0}},
        {"the pickup's rest as the first chord is halved", fourFour, chordSymF(3, 4), "r/4 | r/1", {zero},
         "r/8 r/8 | r/1", {0, -1, -1}},
        {"a rest of the pickup's length later in the voice is not", fourFour, chordSymF(3, 4),
         "C4/4 | r/4 C4/2.", {chordSymF(1, 4)}, "C4/4 | r/4 C4/2.", {-1, 0, -1}},
        {"a rest split inside", fourFour, zero, "r/2 r/2", {chordSymF(1, 4)}, "r/4 r/4 r/2", {-1, 0, -1}},
        {"two harmonies in a half note", fourFour, zero, "C4/2 r/2", {zero, chordSymF(1, 4)},
         "C4/4~ C4/4 r/2", {0, 1, -1}},
        {"a split piece of notatable values", fourFour, zero, "C4/1", {chordSymF(3, 16)},
         "C4/8.~ C4/16~ C4/2.", {-1, 0, -1}},
        {"inside a triplet and not at its start: no symbol", fourFour, zero, "C4/8t D4/8t E4/8t r/4 r/2",
         {chordSymF(3, 32)}, "C4/8t D4/8t E4/8t r/4 r/2", {-1, -1, -1, -1, -1}},
        {"at a triplet's start: the symbol on it", fourFour, zero, "C4/8t D4/8t E4/8t r/4 r/2",
         {chordSymF(1, 12)}, "C4/8t D4/8t E4/8t r/4 r/2", {-1, 0, -1, -1, -1}},
        {"several at a triplet's start and inside: only the first", fourFour, zero, "C4/4t D4/4t E4/4t r/2",
         {zero, chordSymF(3, 32)}, "C4/4t D4/4t E4/4t r/2", {0, -1, -1, -1}},
        {"a harmony beyond the voice ends the rewriting", fourFour, zero, "C4/4 r/4", {chordSymF(1, 4),
         chordSymF(3, 4)}, "C4/4 r/4", {-1, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<ChordGroup> chords = exportVoiceChords(c.voice);
        const QVector<CFraction> chordTimes = exportVoiceTimes(chords);
        std::vector<ChordGroup> out;
        QVector<CFraction> outTimes;
        QVector<int> slotList;
        ExportChordSymbols::rewrite(chords, chordTimes, c.times, c.time, c.pickupOffset, out, outTimes, slotList);
        EXPECT_EQ(voiceChordsText(out, c.time, c.pickupOffset), c.expected) << c.name;
        EXPECT_EQ(slotList, c.slotList) << c.name;
        // The times returned must match those recomputed from the new durations, or later steps
        // would place symbols and notes at different positions.
        EXPECT_EQ(outTimes, exportVoiceTimes(out)) << c.name;
        // The last time is the end of the voice, not the start of its last chord, so this checks
        // that splitting keeps the total length. With starts it would fail for r/2. in 3/4, whose
        // last start moves from 0 to 3/8 once it is halved.
        EXPECT_EQ(outTimes.last(), chordTimes.last()) << c.name;
    }
}

// The tie bits of a split note: "tied from" on every piece but the first,
// "tied to" on every piece but the last; the split chord's own ties stay at
// the run's ends.
TEST(ExportChordSymbols, SplitNotesKeepTheirTies)
{
    const CMusicTime time(4, 4);
    const CFraction zero(0, 1);
    std::vector<ChordGroup> chords = exportVoiceChords("C4/2~ C4/2");
    QVector<CFraction> chordTimes = exportVoiceTimes(chords);
    std::vector<ChordGroup> out;
    QVector<CFraction> outTimes;
    QVector<int> slotList;
    // The harmonies fall in the middle of each half note, so both halves are cut and the voice
    // becomes four tied quarters.
    ExportChordSymbols::rewrite(chords, chordTimes, {chordSymF(1, 4), chordSymF(3, 4)}, time, zero, out, outTimes,
                                slotList);
    // The checks below index out[0] to out[3], so a wrong size has to stop the test here.
    ASSERT_EQ(out.size(), 4u);
    const int tie = ChordGroup::TieToNext;
    const int from = ChordGroup::TieFromPrevious;
    // The first half had only a tie to the next chord. That tie moves to its last piece, out[1],
    // which also gets the inner tie from out[0] and so carries both bits. out[2] mirrors this with
    // the second half's own incoming tie.
    EXPECT_EQ(out[0].flags, tie);
    EXPECT_EQ(out[1].flags, tie | from);
    EXPECT_EQ(out[2].flags, tie | from);
    EXPECT_EQ(out[3].flags, from);
    // The values index the two harmony times passed in: 0 is the one at 1/4 and 1 the one at 3/4,
    // each on the second piece of its half note.
    EXPECT_EQ(slotList, QVector<int>({-1, 0, -1, 1}));
    // The tones stay with every piece.
    for (const ChordGroup& g : out)
        EXPECT_EQ(g.notes, chords[0].notes);
}

// The whole step: the builder's copies are replaced, the transcription's
// lists are read only, one object entry per written chord.
TEST(ExportChordSymbols, ApplyRewritesTheCopiesOnly)
{
    const std::vector<ChordGroup> source = exportVoiceChords("C4/4 r/4 r/2 | r/1");
    const QVector<CFraction> sourceTimes = exportVoiceTimes(source);
    std::vector<ChordGroup> target = source;
    QVector<CFraction> targetTimes = sourceTimes;
    // Each harmony meets a different situation: 1/8 lies inside the first quarter and cuts it, 1/2
    // is already the start of a rest shorter than the bar, and 1/1 falls on a whole-bar rest and
    // halves it. The four source chords thus become six.
    const RecogHarmonies harmonies =
        chordSymHarmonies({{chordSymC, chordSymF(1, 8)}, {chordSymC, chordSymF(1, 2)}, {chordSymG, chordSymF(1, 1)}});
    RecogExportSettings settings;
    const QVector<ZoreduvDrawObj*> objects =
        ExportChordSymbols::apply(source, sourceTimes, target, targetTimes, harmonies, CMusicKey(0, false),
                                  CMusicTime(4, 4), CFraction(0, 1), CFraction(2, 1), settings, true);
    const auto owned = chordSymOwned(objects);
    EXPECT_EQ(voiceChordsText(target, CMusicTime(4, 4), CFraction(0, 1)), "C4/8~ C4/8 r/4 r/2 | r/2 r/2");
    EXPECT_EQ(targetTimes, exportVoiceTimes(target));
    // Entries are matched to chords by position, so the object list must grow along with the split
    // voice.
    EXPECT_EQ(objects.size(), int(target.size()));
    EXPECT_EQ(source.size(), 4u);
    // Rewriting the lists in place gives the same.
    std::vector<ChordGroup> inPlace = source;
    // Source and target are the same lists here, so apply must not depend on source entries after
    // it has started to write the target.
    QVector<CFraction> inPlaceTimes = sourceTimes;
    const auto ownedInPlace = chordSymOwned(
        ExportChordSymbols::apply(inPlace, inPlaceTimes, inPlace, inPlaceTimes, harmonies, CMusicKey(0, false),
                                  CMusicTime(4, 4), CFraction(0, 1), CFraction(2, 1), settings, true));
    EXPECT_EQ(voiceChordsText(inPlace, CMusicTime(4, 4), CFraction(0, 1)), "C4/8~ C4/8 r/4 r/2 | r/2 r/2");
}

// --- chord-symbol names ------------------------------------------------------

TEST(ExportChordSymbolObjects, Names)
{
    struct Case
    {
        const char* name;
        CChord chord;
        bool english;
        bool keyDependent;
        int fifths;
        QString root, type, bass;
    };
    // The key flag decides between enharmonic names: pitch 6 in D flat major (-5 fifths) is F#
    // without it and Gb with it. In the German cases pitch 10 is B and pitch 11 is H. The minor
    // sign belongs to the root text, so A minor seventh over G splits into Am, 7 and G.
    const Case cases[] = {
        {"C major", chordSymC, true, false, 0, "C", "", ""},
        {"A minor seventh over G", CChord(9, 9, 7), true, false, 0, "Am", "7", "G"},
        {"German B flat", CChord(2, 10, 10), false, false, 0, "B", "", ""},
        {"German B", CChord(2, 11, 11), false, false, 0, "H", "", ""},
        {"F sharp in D flat ignored without the key flag", CChord(2, 6, 6), true, false, -5, "F#", "", ""},
        {"G flat in D flat with the key flag", CChord(2, 6, 6), true, true, -5, "Gb", "", ""},
        {"C over E", CChord(2, 0, 4), true, false, 0, "C", "", "E"},
    };
    for (const Case& c : cases) {
        const ExportChordSymbolRequest r =
            ExportChordSymbolObjects::request(c.chord, false, c.english, c.keyDependent, CMusicKey(c.fifths, false), 1,
                                              10);
        // The second argument of request is false in this test, so the lists of transposed names
        // stay empty and only the chord's own root, type and bass are filled.
        EXPECT_FALSE(r.transposable) << c.name;
        EXPECT_EQ(r.root, c.root) << c.name;
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_EQ(r.bass, c.bass) << c.name;
        EXPECT_TRUE(r.roots.isEmpty()) << c.name;
    }
}

TEST(ExportChordSymbolObjects, TransposedNamesAndPlacement)
{
    // Each entry lies a fifth above the one before, so a chord's index is its distance in fifths
    // from A flat. C is 4, D is 6 and F sharp or G flat is 10.
    const QStringList fifthsOrder = {"Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#"};

    // D minor over F: the roots in the order of fifths, the bass a minor
    // third above each, the own chord at D.
    ExportChordSymbolRequest r =
        ExportChordSymbolObjects::request(CChord(3, 2, 5), true, true, false, CMusicKey(0, false), -1, 12);
    EXPECT_TRUE(r.transposable);
    // The lists are read by fixed index below, so a wrong length must end the test before that.
    ASSERT_EQ(r.roots.size(), 12);
    ASSERT_EQ(r.types.size(), 12);
    ASSERT_EQ(r.basses.size(), 12);
    EXPECT_EQ(r.index, 6);
    // Each named as in C major (the chord's own spelling of a minor root
    // there: G sharp minor, not A flat minor).
    EXPECT_EQ(r.roots.join(QLatin1Char(',')).toStdString(), "G#m,D#m,Bbm,Fm,Cm,Gm,Dm,Am,Em,Bm,F#m,C#m");
    // The bass keeps its distance from the root, here three semitones: Dm over F becomes G#m over
    // B and Cm over Eb.
    EXPECT_EQ(r.basses.join(QLatin1Char(',')).toStdString(), "B,F#,Db,Ab,Eb,Bb,F,C,G,D,A,E");
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(r.types.at(k), QString()) << k;
    EXPECT_EQ(r.root, "Dm");
    EXPECT_EQ(r.bass, "F");
    // The last two arguments of request set the placement: -1 turns the distance of 3.5 negative,
    // and the size 12 is divided by 10 to give the factor 1.2. The request further down with 1 and
    // 10 gives 3.5 and 1.0.
    EXPECT_DOUBLE_EQ(r.verticalDist, -3.5);
    EXPECT_DOUBLE_EQ(r.sizeFactor, 1.2);
    EXPECT_EQ(r.anchorKind, 2);
    EXPECT_FALSE(r.libraryFlag);
    EXPECT_EQ(r.libraryValue, 70);

    // In G flat major with the key flag: the own chord is spelled in the key
    // (G flat), each transposition in the key moved with it, so the other
    // roots keep their usual names.
    r = ExportChordSymbolObjects::request(CChord(2, 6, 6), true, true, true, CMusicKey(-6, false), 1, 10);
    EXPECT_EQ(r.index, 10);
    EXPECT_EQ(r.root, "Gb");
    EXPECT_EQ(r.roots.at(10), "Gb");
    // Only the first ten names can be compared with the plain list, since the last two are flats
    // here: Gb for F# and Db for C#.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(r.roots.at(k), fifthsOrder.at(k)) << k;
    EXPECT_EQ(r.roots.at(11), "Db");
    EXPECT_DOUBLE_EQ(r.verticalDist, 3.5);
    EXPECT_DOUBLE_EQ(r.sizeFactor, 1.0);

    // C major: the roots in the order of fifths from A flat, C at 4, each
    // spelled as in C major (C sharp major as D flat).
    r = ExportChordSymbolObjects::request(chordSymC, true, true, false, CMusicKey(0, false), 1, 10);
    EXPECT_EQ(r.roots.join(QLatin1Char(',')).toStdString(), "Ab,Eb,Bb,F,C,G,D,A,E,B,F#,Db");
    EXPECT_EQ(r.index, 4);

    // The German notation: B flat is "B", B is "H".
    r = ExportChordSymbolObjects::request(chordSymC, true, false, false, CMusicKey(0, false), 1, 10);
    // The notation changes the names but not the order, so C stays at 4 while B flat at index 2
    // and B at index 9 are renamed.
    EXPECT_EQ(r.index, 4);
    EXPECT_EQ(r.roots.at(2), "B");
    EXPECT_EQ(r.roots.at(9), "H");
}

// --- the chord-symbol voice --------------------------------------------------

TEST(RecogExportSettings, ClampedHarmVoice)
{
    RecogDoc doc;
    doc.voiceTable().setDefaultLayout(0, 3);
    // The expected values below assume voices 0 to 2, so the test stops if the layout has another
    // number of voices.
    ASSERT_EQ(doc.voiceTable().voiceCount(), 3);
    RecogExportSettings s;
    // Each pair is the requested voice and the one used. Values above the last voice fall back to
    // 2, as 3 and 7 do, and -1 is raised to 0, so the result can index the voice table directly.
    const int cases[][2] = {{7, 2}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}};
    for (const auto& c : cases) {
        s.harmVoice = c[0];
        EXPECT_EQ(s.clampedHarmVoice(doc), c[1]) << "harmVoice " << c[0];
    }
}
