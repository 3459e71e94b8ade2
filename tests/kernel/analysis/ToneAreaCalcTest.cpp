#include "analysis/ToneAreaCalc.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneAreaData.h"
#include "analysis/ToneRecog.h"
#include "audio/CWavePool.h"
#include "recog/BeatTable.h"
#include "recog/RecogInstrSet.h"

#include "../CancelAfterProt.h"
#include "ToneTestAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A synthesised recording with its spectrum, carpet and recogniser.
struct ToneAreaCalcTest_Scene
{
    std::unique_ptr<CWavePool> wave;
    std::unique_ptr<CWaveSpectrum> spectrum;
    CToneCarpet carpet;
    ToneRecog recog;

    void build(const std::vector<ToneTestNote>& notes, double seconds, double noise)
    {
        wave = toneTestRender(notes, seconds, 22050, 440.0, noise, 7);
        spectrum = toneTestSpectrum(wave.get());
        carpet.setNumChan(1);
        carpet.setNumSamples(spectrum->numSamples());
        ASSERT_TRUE(recog.init(spectrum.get(), nullptr, &carpet, 21, 108, 440.0));
        ASSERT_TRUE(recog.calcCarpet(0, spectrum->numSamples() - 1, nullptr));
    }
};

// The distance from sample s to the nearest of the bounds (without the final one).
int toneAreaCalcTest_nearest(const std::vector<std::int32_t>& bounds, int s)
{
    int best = 1 << 30;
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        best = std::min(best, std::abs(int(bounds[i]) - s));
    return best;
}

} // namespace

TEST(ToneAreaCalc, SilenceGivesNoAreas)
{
    ToneAreaCalcTest_Scene scene;
    scene.build({}, 2.0, 0.0);
    ToneAreaData data;
    ToneAreaCalc calc;
    ASSERT_TRUE(calc.calc(&scene.recog, &data, true, nullptr));
    EXPECT_EQ(data.numSamples(), scene.recog.numSamples());
    EXPECT_EQ(data.numPitches(), 88);
    EXPECT_DOUBLE_EQ(data.fullAmpl(), 0.0);
    for (int level = 0; level < ToneAreaData::levelCount; ++level) {
        EXPECT_EQ(data.summaryValue(level), 0) << level;
        EXPECT_EQ(data.rowVector(level), std::vector<std::int32_t>{data.numSamples()}) << level;
    }
    for (int i = 0; i < data.numSamples(); ++i)
        ASSERT_EQ(data.sampleValue(i), 0.0f);
    EXPECT_EQ(data.areaAmplMax(), 0.0f);
    // amplBase never falls below its floor.
    EXPECT_FLOAT_EQ(data.amplBase(0), 0.0001f);
}

TEST(ToneAreaCalc, NotesStartAreasAtTheirOnsets)
{
    // A melody over a held bass: every note start must cut a segment in which
    // an area of that pitch begins.
    std::vector<ToneTestNote> notes;
    toneTestMelody(notes, {60, 64, 67, 72, 69, 65}, 0.3, 0.5);
    notes.push_back({48, 0.3, 3.0, 0.12});
    ToneAreaCalcTest_Scene scene;
    scene.build(notes, 3.6, 0.002);
    ToneAreaData data;
    ToneAreaCalc calc;
    ASSERT_TRUE(calc.calc(&scene.recog, &data, true, nullptr));
    ASSERT_GT(data.fullAmpl(), 0.0);

    const int melody[] = {60, 64, 67, 72, 69, 65};
    // The analysis window (about 0.1 s) sees a note from half its length
    // before the note starts: onsets show about 5 samples early, by the
    // record's window centre.
    EXPECT_EQ(data.windowCentre(), 5);
    for (int level = 0; level < ToneAreaData::levelCount; ++level) {
        const std::vector<std::int32_t>& bounds = data.rowVector(level);
        ASSERT_EQ(int(bounds.size()), data.summaryValue(level) + 1);
        EXPECT_EQ(bounds.back(), data.numSamples());
        for (int i = 0; i < 6; ++i) {
            const int onset = 30 + 50 * i - 5;
            EXPECT_LE(toneAreaCalcTest_nearest(bounds, onset), 3) << "level " << level << " note " << i;
            // An area of the note's pitch begins within the segments near the onset.
            bool found = false;
            for (int s = 0; s < data.summaryValue(level) && !found; ++s) {
                if (std::abs(bounds[size_t(s)] - onset) <= 3
                    && data.entryAt(level, melody[i] - 21, s, 440.0).state == 0)
                    found = true;
            }
            EXPECT_TRUE(found) << "level " << level << " note " << i;
        }
    }
    // Higher levels run more detectors and never cut coarser.
    EXPECT_GE(data.summaryValue(4), data.summaryValue(0));
    // The area amplitude curve peaks near the onsets.
    EXPECT_GT(data.areaAmplMax(), 0.0f);
}

TEST(ToneAreaCalc, CarpetMatricesAloneAndCancellation)
{
    std::vector<ToneTestNote> notes;
    toneTestChord(notes, {57, 60, 64}, 0.2, 0.8);
    ToneAreaCalcTest_Scene scene;
    scene.build(notes, 1.2, 0.002);

    ToneAreaData full;
    ToneAreaCalc calc;
    ASSERT_TRUE(calc.calc(&scene.recog, &full, false, nullptr));
    // Without levels, every level is empty and the area curve is 0.
    for (int level = 0; level < ToneAreaData::levelCount; ++level)
        EXPECT_EQ(full.summaryValue(level), 0);
    EXPECT_EQ(full.areaAmplMax(), 0.0f);
    // The background of a sounding pitch grows, a silent one's does not.
    EXPECT_GT(full.backgrSum(60 - 21, 30, 90, 440.0), 0.0f);
    EXPECT_GT(full.peakAmplAt(64 - 21, 50, 440.0), full.peakAmplAt(62 - 21, 50, 440.0));

    ToneAreaData alone;
    alone.init(21, 108, 440.0, scene.recog.numSamples());
    ToneAreaCalc fresh;
    ASSERT_TRUE(fresh.calcCarpetMatrices(&scene.recog, &alone, nullptr));
    EXPECT_GT(full.windowCentre(), 0);
    EXPECT_EQ(alone.windowCentre(), full.windowCentre());
    for (int p : {39, 43, 60}) {
        EXPECT_EQ(alone.backgrSum(p, 0, alone.numSamples(), 440.0), full.backgrSum(p, 0, full.numSamples(), 440.0));
        EXPECT_EQ(alone.peakPosAt(p, 50, 440.0), full.peakPosAt(p, 50, 440.0));
    }

    for (int accepted : {0, 5, 122}) {
        CancelAfterProt prot(accepted);
        ToneAreaData data;
        ToneAreaCalc cancelled;
        EXPECT_FALSE(cancelled.calc(&scene.recog, &data, true, &prot)) << accepted;
        // The protocol's range is restored.
        double from = -1.0, to = -1.0;
        prot.getRange(from, to);
        EXPECT_DOUBLE_EQ(from, 0.0);
        EXPECT_DOUBLE_EQ(to, 1.0);
    }
}

TEST(ToneAreaCalc, ClickTrackGivesBeatsHalfASecondApart)
{
    // 120 bpm clicks: short bright chords every 0.5 s.
    std::vector<ToneTestNote> notes;
    for (int i = 0; i < 24; ++i)
        toneTestChord(notes, {72, 79, 84}, 0.25 + 0.5 * i, 0.06, 0.25);
    ToneAreaCalcTest_Scene scene;
    scene.build(notes, 12.5, 0.001);
    ToneAreaData data;
    ToneAreaCalc calc;
    ASSERT_TRUE(calc.calc(&scene.recog, &data, true, nullptr));

    // With the pop settings of the tracker the beats follow every click.
    const RecogInstrSet pop(RecogInstrSet::Pop, false, 1);
    BeatTable table;
    table.init(data.numSamples(), 0.01, 3, pop);
    table.recogBeats(&data, nullptr, 3, pop);
    ASSERT_GE(table.beats.size(), 20);
    for (int i = 1; i < table.beats.size(); ++i) {
        const int d = table.beats[i].position - table.beats[i - 1].position;
        EXPECT_LE(std::abs(d - 50), 1) << "beat " << i << " at " << table.beats[i].position;
    }
    // The classical settings (coarser tracking grid, stronger half-way weight)
    // may settle on every second click; their beats still lie on clicks,
    // within the coarse grid's 2 ticks.
    const RecogInstrSet classical(RecogInstrSet::Classical, false, 1);
    table.init(data.numSamples(), 0.01, 3, classical);
    table.recogBeats(&data, nullptr, 3, classical);
    ASSERT_GE(table.beats.size(), 10);
    // Clicks start at 25 + 50 i; the tracker reads the area curve in
    // document time, so the beats lie on them.
    const int phase = 25;
    for (const BeatInfo& beat : table.beats) {
        const int off = std::abs((beat.position - phase + 25) % 50 - 25);
        EXPECT_LE(off, 2) << beat.position;
    }
}
