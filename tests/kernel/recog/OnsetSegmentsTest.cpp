#include "recog/CalcOnsetValues.h"

#include "analysis/ToneAreaData.h"
#include "neural/TFW_Onsets.h"
#include "recog/OnsetValues2.h"

#include <gtest/gtest.h>

#include "../CancelAfterProt.h"
#include "../FatalTest.h"

#include <thread>

namespace {

// A hand-made network result: for every note, a 3-sample onset pulse of 0.9
// and an on activation of 0.9 while it sounds, in the all-instruments slot
// and in the note's instrument slot.
struct OnsetSegmentsTest_Note {
    int pitch;
    int start;
    int end;
    int slot;
};

const int onsetSegmentsTest_minPitch = 48;
const int onsetSegmentsTest_maxPitch = 84;

void onsetSegmentsTest_fill(TFW_Onsets& runner, const std::vector<OnsetSegmentsTest_Note>& notes, int n)
{
    for (int e = 0; e <= TFW_Onsets::instrCount; ++e) {
        runner.onsetMatrices[size_t(e)].reset(
            new FeatureMatrix("onset", n, onsetSegmentsTest_minPitch, onsetSegmentsTest_maxPitch));
        runner.onMatrices[size_t(e)].reset(
            new FeatureMatrix("on", n, onsetSegmentsTest_minPitch, onsetSegmentsTest_maxPitch));
    }
    for (const OnsetSegmentsTest_Note& note : notes) {
        const int row = note.pitch - onsetSegmentsTest_minPitch;
        for (int e : {note.slot, TFW_Onsets::instrCount}) {
            for (int t = note.start; t < note.start + 3; ++t)
                runner.onsetMatrices[size_t(e)]->setValue(row, t, 0.9f);
            for (int t = note.start; t < note.end; ++t)
                runner.onMatrices[size_t(e)]->setValue(row, t, 0.9f);
        }
    }
}

// Tone-area data whose background rises by 1 per sample on the notes' pitches.
void onsetSegmentsTest_background(ToneAreaData& data, const std::vector<OnsetSegmentsTest_Note>& notes, int n)
{
    data.init(onsetSegmentsTest_minPitch, onsetSegmentsTest_maxPitch, 440.0, n);
    for (const OnsetSegmentsTest_Note& note : notes) {
        std::vector<float>& cum = data.m_cumBackgr[size_t(note.pitch - onsetSegmentsTest_minPitch)];
        for (int t = 0; t <= n; ++t)
            cum[size_t(t)] = float(t);
    }
}

// The segment in which an onset of the slot and pitch lies; -1 when none.
int onsetSegmentsTest_onsetSegment(const OnsetSegmentData& seg, int slot, int pitch)
{
    for (int s = 0; s < seg.segCount; ++s) {
        if (seg.states[size_t(slot)][size_t(pitch - onsetSegmentsTest_minPitch)][size_t(s)].state == 0)
            return s;
    }
    return -1;
}

struct OnsetSegmentsTest_Scene {
    TFW_Onsets runner{TFModelLocation()};
    ToneAreaData help;
    OnsetValues2 values;

    void build(const std::vector<OnsetSegmentsTest_Note>& notes, int n, const RecogInstrSet& set)
    {
        onsetSegmentsTest_fill(runner, notes, n);
        run(notes, n, set);
    }
    // The onset values of what the runner holds.
    void run(const std::vector<OnsetSegmentsTest_Note>& notes, int n, const RecogInstrSet& set)
    {
        onsetSegmentsTest_background(help, notes, n);
        values.init(set, onsetSegmentsTest_minPitch, onsetSegmentsTest_maxPitch, 440.0, n);
        calcOnsetValuesFromNet(runner, 100.0, set, values, &help);
    }
};

} // namespace

TEST(OnsetSegments, StepActivationsStartSegmentsExactlyAtTheSteps)
{
    const std::vector<OnsetSegmentsTest_Note> notes = {
        {60, 40, 200, 0}, {64, 140, 240, 0}, {67, 260, 330, 1}};
    OnsetSegmentsTest_Scene scene;
    scene.build(notes, 400, RecogInstrSet(RecogInstrSet::Classical, false, 3));
    const OnsetSegmentData& seg = scene.values.segData;

    // Onsets at 40, 140 and 260; the gaps are cut into pieces of about 50
    // samples and merged again where nothing changes.
    EXPECT_EQ(seg.segStart, (std::vector<std::int32_t>{40, 140, 200, 260, 353, 400}));
    ASSERT_EQ(seg.segCount, 5);
    for (const OnsetSegmentsTest_Note& note : notes) {
        const int s = onsetSegmentsTest_onsetSegment(seg, note.slot, note.pitch);
        ASSERT_GE(s, 0) << note.pitch;
        EXPECT_EQ(seg.segStart[size_t(s)], note.start) << note.pitch;
        // The other instrument slots have no onset there.
        EXPECT_EQ(onsetSegmentsTest_onsetSegment(seg, 2, note.pitch), -1);
    }
    // Continuations while the note sounds, nothing after it.
    const auto& c4 = seg.states[0][size_t(60 - onsetSegmentsTest_minPitch)];
    EXPECT_EQ(c4[1].state, 1);
    EXPECT_EQ(c4[2].state, 2);
    EXPECT_GT(c4[0].value, 0.0f);
    // The continuation of 67 was merged into its onset segment.
    EXPECT_EQ(seg.states[1][size_t(67 - onsetSegmentsTest_minPitch)][3].state, 0);
    EXPECT_EQ(seg.states[1][size_t(67 - onsetSegmentsTest_minPitch)][4].state, 2);

    // The intensity curve peaks at the onsets.
    const std::vector<float>& in = scene.values.intensity;
    ASSERT_EQ(in.size(), 400u);
    EXPECT_GT(scene.values.intensityMax, 0.0f);
    EXPECT_GT(in[40], in[20]);
    EXPECT_GT(in[140], in[100]);
    EXPECT_EQ(scene.values.segParams.m_bCalcIntens, true);
}

TEST(OnsetSegments, NoOnsetGivesNoSegments)
{
    OnsetSegmentsTest_Scene scene;
    scene.build({}, 120, RecogInstrSet(RecogInstrSet::Classical, false, 1));
    EXPECT_EQ(scene.values.segData.segCount, 0);
    EXPECT_EQ(scene.values.segData.segStart, std::vector<std::int32_t>{120});
    EXPECT_EQ(scene.values.intensityMax, 0.0f);
}

TEST(OnsetSegments, PopActivationsAreStretched)
{
    OnsetSegmentsTest_Scene scene;
    onsetSegmentsTest_fill(scene.runner, {}, 10);
    scene.runner.onsetMatrices[0]->setValue(12, 0, 0.4f);
    scene.runner.onsetMatrices[0]->setValue(12, 1, 0.5f);
    scene.runner.onsetMatrices[1]->setValue(12, 1, 0.5f);
    scene.runner.onMatrices[2]->setValue(12, 2, 0.5f);
    scene.run({}, 10, RecogInstrSet(RecogInstrSet::Pop, true, 7));
    OnsetValues2& values = scene.values;
    EXPECT_EQ(values.onsetRow(0, 0, 12)[0], 216);
    EXPECT_EQ(values.onsetRow(0, 0, 12)[1], 216);
    EXPECT_EQ(values.onsetRow(0, 1, 12)[1], 89);
    // on: (0.5 - 0.1) x 2 + 0.1 = 0.9.
    EXPECT_EQ(values.onRow(0, 2, 12)[2], OnsetValues2::encodeActivation(0.9));
    // Layer 1 of a pop set is a copy of layer 0.
    EXPECT_EQ(values.onsetRow(1, 0, 12), values.onsetRow(0, 0, 12));
}

TEST(OnsetSegments, CombinedOutputRaisesInstrumentLayer)
{
    // The all-instruments onset (0.75) is stronger than instrument 0's (0.375)
    // within 0.1 s: layer 1 of instrument 0 is raised by 2.
    OnsetSegmentsTest_Scene scene;
    onsetSegmentsTest_fill(scene.runner, {}, 60);
    scene.runner.onsetMatrices[0]->setValue(5, 30, 0.375f);
    scene.runner.onsetMatrices[3]->setValue(5, 30, 0.75f);
    scene.run({}, 60, RecogInstrSet(RecogInstrSet::Classical, false, 1));
    OnsetValues2& values = scene.values;
    EXPECT_EQ(values.onsetRow(0, 0, 5)[30], OnsetValues2::encodeActivation(0.375));
    EXPECT_EQ(values.onsetRow(1, 0, 5)[30], OnsetValues2::encodeActivation(0.75));
    EXPECT_EQ(values.onsetRow(1, 3, 5), values.onsetRow(0, 3, 5));
}

TEST(OnsetSegments, AccidentalsFollowTheKey)
{
    // C#/Db with D and A sounds sharp in C major; with F it sounds flat.
    for (int flat = 0; flat < 2; ++flat) {
        std::vector<OnsetSegmentsTest_Note> notes = {{61, 50, 150, 0}};
        if (flat)
            notes.push_back({65, 50, 150, 0});
        else
            notes.insert(notes.end(), {{62, 50, 150, 0}, {69, 50, 150, 0}});
        OnsetSegmentsTest_Scene scene;
        scene.build(notes, 200, RecogInstrSet(RecogInstrSet::PianoOnly, false, 1));
        const OnsetSegmentData& seg = scene.values.segData;
        ASSERT_GE(seg.segCount, 1);
        EXPECT_EQ(seg.segStart[0], 50);
        EXPECT_EQ(seg.accidental(6, 1, 0), flat ? -1 : 1) << flat;
        // In D major (2 fifths) C# belongs to the key: the table keeps 1.
        EXPECT_EQ(seg.accidental(8, 1, 0), 1);
    }
}

TEST(OnsetSegments, CancellationLeavesTheInstalledSegments)
{
    const std::vector<OnsetSegmentsTest_Note> notes = {{60, 40, 200, 0}, {64, 140, 240, 0}};
    OnsetSegmentsTest_Scene scene;
    scene.build(notes, 300, RecogInstrSet(RecogInstrSet::Classical, false, 1));
    const std::vector<std::int32_t> before = scene.values.segData.segStart;
    ASSERT_FALSE(before.empty());

    OnsetSegmentParams params = scene.values.segParams;
    params.sensitivity = 0.8;
    for (int accepted : {0, 3, 60}) {
        CancelAfterProt prot(accepted);
        OnsetSegmentData out;
        EXPECT_FALSE(scene.values.calcSegmentData(params, out, &scene.help, &prot)) << accepted;
        EXPECT_EQ(scene.values.segData.segStart, before);
        double from = -1.0, to = -1.0;
        prot.getRange(from, to);
        EXPECT_DOUBLE_EQ(from, 0.0);
        EXPECT_DOUBLE_EQ(to, 1.0);
    }
    // The record's mutex is free again: another thread can take it.
    bool locked = false;
    std::thread other([&] { locked = scene.values.onSum(0, 0, 12, 0, 440.0, 10) >= 0.0f; });
    other.join();
    EXPECT_TRUE(locked);
}

TEST(OnsetSegmentsDeath, InconsistentInput)
{
    OnsetSegmentsTest_Scene scene;
    scene.build({}, 20, RecogInstrSet(RecogInstrSet::Classical, false, 1));
    OnsetSegmentParams params = scene.values.segParams;
    OnsetSegmentData out;
    EXPECT_FATAL(scene.values.calcSegmentData(params, out, nullptr, nullptr),
                 "OnsetValues2::calcSegmentData - m_bCalcIntens = true, but pHelpValues = NULL");
}
