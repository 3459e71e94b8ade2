/*
 * Checks how COnsetAlignment lays onsets of a reference (layer 0) and of the recognised notes
 * (layer 1) on a grid of samples and pitch rows, and how the shift between the two layers is found
 * by correlating them. Small grids are filled by hand first, then the constructor that reads a
 * RecogDoc fills both layers, taking the reference from a note list or from the document's tones.
 * The last two tests cover note lists: shifting them in time, and building them from a document's
 * voices. Times in seconds and samples are related by 100 samples per second in the document
 * tests.
 */
#include "document/research/COnsetAlignment.h"
#include "document/research/ResearchNotes.h"

#include "document/RecogDoc.h"
#include "document/RecogResult.h"
#include "document/VoiceTable.h"
#include "recog/OnsetValues2.h"
#include "recog/RecogInstrPool.h"
#include "tools/Tools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The correlation as its definition reads: every shift, every sample, every
// row, nothing skipped.
QVector<double> plainCorrelation(const COnsetAlignment& a, int first, int last)
{
    // Entry k of the result belongs to shift first + k, the same indexing as correlate() uses, so
    // the two vectors can be compared entry by entry.
    QVector<double> values;
    for (int d = first; d <= last; ++d) {
        double sum = 0.0;
        for (int j = 0; j < a.sampleCount(); ++j) {
            // Shift d pairs recognised sample j with reference sample j - d, so a positive d means
            // the recognised onsets are late. With d = 37, sample 137 meets 100. Pairs that fall
            // outside the grid add nothing.
            if (j - d < 0 || j - d >= a.sampleCount())
                continue;
            for (int r = 0; r < a.rowCount(); ++r)
                sum += a.cell(1, j, r) * a.cell(0, j - d, r);
        }
        values.append(sum);
    }
    return values;
}

// Each case puts one onset into layer 1 and then checks every cell of both layers, so a stray
// write to a wrong row, sample or layer is noticed.
TEST(COnsetAlignment, AnOnsetIsSmoothedOverTenSamplesEachSide)
{
    struct Case
    {
        bool pitchClass;
        int position;
        int pitch;
        // With pitch classes the row is pitch % 12, so 61 gives 1 and 59 gives 11; otherwise it is
        // pitch - 21, so 108 gives 87.
        int row;      // -1: no row, nothing touched
        // Both ends are inclusive: position - 10 to position + 10, cut to 0..99. Position 3 would
        // give -7..13 and keeps 0..13; position 95 would give 85..105 and keeps 85..99.
        int firstSample;
        int lastSample;
    };
    const Case cases[] = {
        {true, 3, 61, 1, 0, 13},      // clipped at the start
        {true, 50, 72, 0, 40, 60},
        {true, 95, 59, 11, 85, 99},   // clipped at the end
        {false, 3, 21, 0, 0, 13},
        {false, 50, 108, 87, 40, 60},
        {false, 50, 20, -1, 0, -1},   // below the range
        {false, 50, 109, -1, 0, -1},  // above it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " at " << c.position);
        // 100 samples and 88 pitches from 21 upwards, so 21..108 is accepted, and 20 and 109 are
        // the nearest pitches outside.
        COnsetAlignment a(100, 21, 88, c.pitchClass);
        EXPECT_EQ(a.rowCount(), c.pitchClass ? 12 : 88);
        a.addOnset(1, c.position, c.pitch);
        for (int s = 0; s < a.sampleCount(); ++s) {
            for (int r = 0; r < a.rowCount(); ++r) {
                // Row -1 matches no r, so for a pitch out of range every cell has to stay 0.
                const bool touched = r == c.row && s >= c.firstSample && s <= c.lastSample;
                // An exact comparison works here because a single onset was added, so the cell
                // holds one unsummed gaussian() value.
                EXPECT_EQ(a.cell(1, s, r), touched ? gaussian(c.position, 5.0, s) : 0.0) << s << " " << r;
                EXPECT_EQ(a.cell(0, s, r), 0.0);
            }
        }
    }
}

TEST(COnsetAlignment, AKnownShiftIsFoundAndEqualsThePlainSums)
{
    // Irregular onsets over the pitch classes; the recognised ones come 37
    // samples later than the reference, a few are missing, one is extra.
    COnsetAlignment a(2000, 21, 88, true);
    const int positions[] = {40, 130, 170, 400, 455, 610, 800, 1010, 1090, 1400, 1650, 1800};
    for (int i = 0; i < 12; ++i) {
        // The pitches run 48, 55, 62, 69, 52 and so on. Steps of 7 reach each of the twelve pitch
        // classes once, so two different reference onsets never share a row.
        const int pitch = 48 + (i * 7) % 24;
        a.addOnset(0, positions[i], pitch);
        // Leaves out i = 3 and i = 8, the reference onsets at 400 and 1090. Ten of the twelve
        // still agree on shift 37.
        if (i % 5 != 3)
            a.addOnset(1, positions[i] + 37, pitch);
    }
    // Pitch 50 shares its row only with the reference onset at 170. That pair is 730 samples
    // apart, so even with the smoothing it adds nothing within -300..300.
    a.addOnset(1, 900, 50);

    int best = 0;
    const QVector<double> values = a.correlate(-300, 300, &best);
    // Both limits count, so there are 300 + 1 + 300 shifts, and shift 37 stands at index 337.
    ASSERT_EQ(values.size(), 601);
    EXPECT_EQ(best, 37);
    const QVector<double> plain = plainCorrelation(a, -300, 300);
    // The tolerance is relative for sums above 1 and absolute below, because the two ways of
    // summing may round differently.
    for (int k = 0; k < values.size(); ++k)
        EXPECT_NEAR(values[k], plain[k], 1e-9 * std::max(1.0, std::abs(plain[k]))) << k;
}

TEST(COnsetAlignment, EmptyLayersAndTiesGiveTheSmallestShift)
{
    // With nothing in either layer all 3001 sums are 0, a tie over the whole range, and the first
    // shift -1500 must be reported.
    const COnsetAlignment empty(3000, 21, 88, true);
    int best = 0;
    const QVector<double> values = empty.correlate(-1500, 1500, &best);
    ASSERT_EQ(values.size(), 3001);
    // The ASSERT ends the test at the first wrong value instead of reporting thousands of them.
    for (double v : values)
        ASSERT_EQ(v, 0.0);
    EXPECT_EQ(best, -1500);

    // Two recognised onsets 40 samples before and after the reference one
    // fit equally well: the earlier shift wins.
    COnsetAlignment tie(300, 21, 88, false);
    tie.addOnset(0, 100, 60);
    tie.addOnset(1, 60, 60);
    tie.addOnset(1, 140, 60);
    // Index k is shift k - 50 here, so index 10 is -40 (onset 60 against 100) and index 90 is +40
    // (140 against 100).
    const QVector<double> tied = tie.correlate(-50, 50, &best);
    EXPECT_GT(tied[10], 0.0);
    EXPECT_EQ(tied[10], tied[90]);
    EXPECT_EQ(best, -40);
}

TEST(COnsetAlignment, TheDocumentFillsBothLayers)
{
    RecogDoc doc;
    doc.setAnalysisFormat(5, 1, 1000, 10.0); // 100 samples per second

    // Recognised: onset segments starting at sample 137 (pitch 60) and 537
    // (pitch 67) in the first instrument slot of the document's group.
    OnsetSegmentData& seg = doc.onsetValues().segData;
    seg.reset(4, doc.pitchCount());
    seg.segCount = 3;
    // Four bounds enclose three segments. An entry of segment 1 therefore begins at sample 137 and
    // one of segment 2 at 537.
    seg.segStart = {0, 137, 537, 1000};
    for (auto& slot : seg.states)
        for (auto& pitch : slot)
            pitch.assign(3, OnsetSegEntry());
    const int slot = instrIndicesOfGroup(doc.instrPool()).front();
    // The indices are instrument slot, pitch counted from the document's lowest, and segment.
    // State 0 marks an onset at the start of that segment.
    seg.states[std::size_t(slot)][std::size_t(60 - doc.minPitch())][1].state = 0;
    seg.states[std::size_t(slot)][std::size_t(67 - doc.minPitch())][2].state = 0;
    seg.states[std::size_t(slot)][std::size_t(64 - doc.minPitch())][2].state = 1; // continues: no onset

    // Reference: 1.0 s and 4.0 s, the same pitches.
    const QVector<MusicDatasetNote> notes = {{1.0, 1.5, 60, 80, 0}, {4.0, 4.2, 67, 80, 0}};
    const COnsetAlignment fromNotes(&doc, true, &notes);
    const QVector<double> sums0 = fromNotes.rowSums(0);
    const QVector<double> sums1 = fromNotes.rowSums(1);
    // The row sum at an onset's own sample equals the peak of a single curve, since the other
    // onset lies far beyond the reach of 10 samples.
    EXPECT_DOUBLE_EQ(sums0[100], gaussian(0, 5, 0));
    EXPECT_DOUBLE_EQ(sums0[400], gaussian(0, 5, 0));
    EXPECT_DOUBLE_EQ(sums1[137], gaussian(0, 5, 0));
    EXPECT_DOUBLE_EQ(sums1[537], gaussian(0, 5, 0));
    // Row 4 would be filled if the continuing entry of pitch 64 were taken for an onset; the real
    // onset there, pitch 67, lies in row 7.
    EXPECT_EQ(fromNotes.cell(1, 537, 64 % 12), 0.0);
    int best = 0;
    fromNotes.correlate(-100, 100, &best);
    EXPECT_EQ(best, 37);

    // Without notes the document's own tones are the reference.
    doc.result().tones[0] = {RecogTone(), RecogTone()};
    doc.result().tones[0][0].pitch = 60;
    doc.result().tones[0][0].beginSample = 110;
    doc.result().tones[0][1].pitch = 67;
    doc.result().tones[0][1].beginSample = 510;
    // A null note list selects the tones as reference, and false gives one row per pitch, so pitch
    // 60 lies in row 39. The tones begin at 110 and 510, which makes the expected shift 137 - 110
    // = 27.
    const COnsetAlignment fromTones(&doc, false, nullptr);
    EXPECT_EQ(fromTones.rowCount(), 88);
    EXPECT_DOUBLE_EQ(fromTones.cell(0, 110, 60 - 21), gaussian(0, 5, 0));
    fromTones.correlate(-100, 100, &best);
    EXPECT_EQ(best, 27);
}

TEST(ResearchNotes, ShiftNotesKeepsTheMinimumLength)
{
    struct Case
    {
        double begin, end, offset, minLength, newBegin, newEnd;
    };
    const Case cases[] = {
        {1.0, 1.5, -2.0, 0.001, 0.0, 0.001},
        {1.0, 1.5, -1.2, 0.001, 0.0, 0.3},
        {3.0, 3.5, -2.0, 0.001, 1.0, 1.5},
        {0.0, 0.0, 0.5, 0.001, 0.5, 0.501},
        {2.0, 2.25, 0.75, 0.5, 2.75, 3.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << " " << c.offset);
        QVector<MusicDatasetNote> notes = {{c.begin, c.end, 60, 70, 3}};
        shiftNotes(notes, c.offset, c.minLength);
        EXPECT_DOUBLE_EQ(notes[0].begin, c.newBegin);
        EXPECT_DOUBLE_EQ(notes[0].end, c.newEnd);
        // Only the times may change; pitch, velocity and instrument have to come through as they
        // were.
        EXPECT_EQ(notes[0].pitch, 60);
        EXPECT_EQ(notes[0].velocity, 70);
        EXPECT_EQ(notes[0].instrument, 3);
    }
}

TEST(ResearchNotes, NotesFromTheDocumentCarryTheirVoicesPrograms)
{
    RecogDoc doc;
    doc.setAnalysisFormat(5, 1, 1000, 10.0);
    doc.voiceTable().setDefaultLayout(0, 2);
    doc.result().reset(doc.voiceTable().voiceCount());
    // Stops the test before tones[1] is used below if the layout gave fewer than two voices.
    ASSERT_GE(doc.result().tones.size(), 2);
    ScoreSoundSound sound;
    sound.instr = 40;
    doc.voiceTable().setSound(0, sound);
    // The same object is changed and set again. The expected programs 40 and 5 need each voice to
    // have kept its own value.
    sound.instr = 5;
    doc.voiceTable().setSound(1, sound);

    RecogTone tone;
    tone.pitch = 72;
    tone.velocity = 64;
    tone.beginSample = 150;
    tone.endSample = 175;
    // Voice 1 is filled before voice 0, so the expected order of the notes cannot come from the
    // order of appending.
    doc.result().tones[1].append(tone);
    tone.pitch = 48;
    tone.beginSample = 20;
    tone.endSample = 300;
    doc.result().tones[0].append(tone);

    const QVector<MusicDatasetNote> notes = forsch_notesFromDoc(doc);
    ASSERT_EQ(notes.size(), 2);
    // Voice by voice, not by time.
    EXPECT_EQ(notes[0].pitch, 48);
    EXPECT_EQ(notes[0].instrument, 40);
    // Samples become seconds through the format set above, 1000 samples over 10.0 s: 20 gives 0.2
    // and 300 gives 3.0.
    EXPECT_DOUBLE_EQ(notes[0].begin, 0.2);
    EXPECT_DOUBLE_EQ(notes[0].end, 3.0);
    EXPECT_EQ(notes[1].pitch, 72);
    EXPECT_EQ(notes[1].velocity, 64);
    EXPECT_EQ(notes[1].instrument, 5);
    EXPECT_DOUBLE_EQ(notes[1].begin, 1.5);
    EXPECT_DOUBLE_EQ(notes[1].end, 1.75);
}

} // namespace
