#include "neural/NeuroRecog.h"

#include "analysis/ToneAreaData.h"
#include "music/CTempoMap.h"
#include "neural/RecogParams.h"

#include "../CancelAfterProt.h"
#include "../FatalTest.h"
#include "NeuroTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using neurotest::voice;

static const int neuroRecogTest_level = 2;
static const int neuroRecogTest_segTicks = 10;

// Tone areas at the default level, built by hand: segments of 10 ticks, a
// reference level of 1.0 everywhere (a 10-tick segment is loud above an
// energy of 0.66 and quiet below 0.33 at the threshold factor 1.0).
struct NeuroRecogTest_Areas
{
    ToneAreaData data;
    int segCount = 0;

    explicit NeuroRecogTest_Areas(int segments)
    {
        segCount = segments;
        const int L = neuroRecogTest_level;
        data.init(21, 108, 440.0, segments * neuroRecogTest_segTicks);
        std::fill(data.m_amplBase.begin(), data.m_amplBase.end(), 1.0f);
        data.m_segCount[L] = segments;
        data.m_segBounds[L].resize(size_t(segments + 1));
        for (int i = 0; i <= segments; ++i)
            data.m_segBounds[L][size_t(i)] = i * neuroRecogTest_segTicks;
        data.m_areaStates[L].assign(88, std::vector<ToneAreaData::AreaEntry>(size_t(segments)));
        data.m_areaEnergy[L].assign(88, std::vector<float>(size_t(segments), 0.0f));
    }

    // An area of the pitch from segment first with one energy per segment,
    // closed in the segment after it.
    void area(int pitch, int first, const std::vector<float>& energies, int mask = 1)
    {
        auto& states = data.m_areaStates[neuroRecogTest_level][size_t(pitch - 21)];
        auto& energy = data.m_areaEnergy[neuroRecogTest_level][size_t(pitch - 21)];
        for (size_t i = 0; i < energies.size(); ++i) {
            states[size_t(first) + i] = {i == 0 ? 0 : 2, mask};
            energy[size_t(first) + i] = energies[i];
        }
        const size_t after = size_t(first) + energies.size();
        if (after < size_t(segCount))
            states[after] = {1, mask};
    }

    ToneAreaData* finish()
    {
        data.calcInstrEnergySums(neuroRecogTest_level);
        data.calcAlterations(neuroRecogTest_level);
        return &data;
    }
};

// One recognition with research records; the recogniser's scene lives as
// long as the fixture.
class NeuroRecogTest : public ::testing::Test
{
protected:
    neurotest::ToneRecogScene scene;
    NeuroRecog recog;
    RecogParams params;
    std::vector<std::vector<ToneSeg>> result;
    std::vector<NeuroResearchRecord> research;

    void SetUp() override { recog.init(&scene.recog); }

    // The scene's window (512 samples at 11025 Hz, 46 ms) centre: 2 ticks.
    int centre() const { return scene.recog.windowCentreTicks(); }

    bool run(NeuroRecogTest_Areas& areas, const QVector<EnsRecogValues>& voices, int startTicks = -1)
    {
        return recog.doRecog(areas.finish(), params, voices, startTicks, CTempoMap(), 0, result, nullptr,
                             &research);
    }

    // The owners (voice indices) of one pitch over the segments of record r.
    std::vector<int> owners(int r, int pitch, bool tone) const
    {
        const NeuroResearchRecord& rec = research[size_t(r)];
        return (tone ? rec.toneOwners : rec.splitOwners)[size_t(pitch - rec.lowPitch)];
    }
};

TEST_F(NeuroRecogTest, SingleVoiceOwnsEveryRow)
{
    NeuroRecogTest_Areas areas(3);
    areas.area(60, 0, {1.0f, 1.0f});
    areas.area(50, 1, {0.5f, 0.5f});
    areas.area(70, 2, {0.0f});
    ASSERT_TRUE(run(areas, {voice(48, 72)}));
    ASSERT_EQ(research.size(), 1u);
    const NeuroResearchRecord& rec = research[0];
    EXPECT_EQ(rec.lowPitch, 48);
    EXPECT_EQ(rec.highPitch, 72);
    EXPECT_EQ(rec.chain, std::vector<int>{0});
    EXPECT_EQ(rec.positions, (std::vector<int>{0, 1, 2, 3}));
    for (int p = 48; p <= 72; ++p) {
        EXPECT_EQ(owners(0, p, false), std::vector<int>(3, 0)) << p;
        EXPECT_EQ(owners(0, p, true), std::vector<int>(3, 0)) << p;
    }
}

TEST_F(NeuroRecogTest, CharacterVoiceKeepsItsShareOfTheEnergy)
{
    // Twelve rows of energy 1 in one segment: 70 % is reached after nine rows.
    struct Case
    {
        int perc;
        int firstOwned;
        int lastOwned;
    };
    const Case cases[] = {{-30, 48, 56}, {30, 51, 59}, {0, 48, 59}, {-100, 48, 48}, {100, 59, 59}};
    for (const Case& c : cases) {
        NeuroRecogTest_Areas areas(1);
        for (int p = 48; p <= 59; ++p)
            areas.area(p, 0, {1.0f});
        EnsRecogValues v = voice(48, 59);
        v.character = true;
        v.charactPerc = c.perc;
        ASSERT_TRUE(run(areas, {v}));
        ASSERT_EQ(research.size(), 1u);
        for (int p = 48; p <= 59; ++p) {
            const int expected = p >= c.firstOwned && p <= c.lastOwned ? 0 : -1;
            EXPECT_EQ(owners(0, p, false), std::vector<int>{expected}) << c.perc << " " << p;
        }
    }
}

TEST_F(NeuroRecogTest, SegmentWithoutEnergyHasNoOwners)
{
    // Segment 1 begins an area without energy: the two voices get empty ranges.
    NeuroRecogTest_Areas areas(2);
    areas.area(60, 0, {1.0f});
    areas.area(70, 1, {0.0f});
    ASSERT_TRUE(run(areas, {voice(48, 66), voice(54, 72)}));
    ASSERT_EQ(research.size(), 1u);
    EXPECT_EQ(research[0].chain, (std::vector<int>{0, 1}));
    for (int p = 48; p <= 72; ++p) {
        EXPECT_EQ(owners(0, p, false)[1], -1) << p;
        EXPECT_EQ(owners(0, p, true)[1], -1) << p;
    }
    EXPECT_NE(owners(0, 60, false)[0], -1);
}

TEST_F(NeuroRecogTest, AreaSplitHalfAndHalfGoesToTheLowerPosition)
{
    // The area at 60 has energy 1 in both segments; a strong area high up in
    // segment 0 and one low down in segment 1 move the split, so that its
    // segments fall to different voices.
    NeuroRecogTest_Areas areas(2);
    areas.area(60, 0, {1.0f, 1.0f});
    areas.area(71, 0, {10.0f});
    areas.area(49, 1, {10.0f});
    ASSERT_TRUE(run(areas, {voice(48, 66), voice(54, 72)}));
    ASSERT_EQ(research.size(), 1u);
    const std::vector<int> split = owners(0, 60, false);
    ASSERT_EQ(split.size(), 2u);
    ASSERT_NE(split[0], split[1]);
    EXPECT_EQ(owners(0, 60, true), (std::vector<int>{0, 0}));
}

TEST_F(NeuroRecogTest, LoudnessCutsTheStretch)
{
    // One area at 60 over six segments (10 ticks each); a zero-energy area at
    // 50 begins in every segment so that every segment is a position.
    struct Case
    {
        const char* name;
        std::vector<float> energies;
        double voiceThresh;
        double paramsThresh;
        int expectedBegin;
        int expectedEnd; // -1: no tone
    };
    const Case cases[] = {
        {"loud third, quiet fifth", {0.5f, 0.5f, 2.0f, 0.5f, 0.1f, 0.5f}, -1.0, 1.0, 0, 40},
        {"all in between", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, -1.0, 1.0, 0, -1},
        {"parameters' lower threshold", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, -1.0, 0.5, 0, 60},
        {"voice's own threshold first", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 1.0, 0.5, 0, -1},
        {"zero: every segment with energy", {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f}, 0.0, 1.0, 0, 60},
        {"quiet start", {0.1f, 2.0f, 2.0f, 0.1f, 2.0f, 2.0f}, -1.0, 1.0, 0, 30},
    };
    for (const Case& c : cases) {
        NeuroRecogTest_Areas areas(7);
        areas.area(60, 0, c.energies);
        for (int j = 0; j < 7; ++j)
            areas.area(50, j, {0.0f});
        params.volThreshF = c.paramsThresh;
        EnsRecogValues v = voice(48, 72);
        v.volThreshF = c.voiceThresh;
        ASSERT_TRUE(run(areas, {v}));
        ASSERT_EQ(result.size(), 1u);
        if (c.expectedEnd < 0) {
            EXPECT_TRUE(result[0].empty()) << c.name;
            continue;
        }
        ASSERT_EQ(result[0].size(), 1u) << c.name;
        EXPECT_EQ(result[0][0].pitch, 60) << c.name;
        // In document time: the segment bounds moved by the window centre.
        EXPECT_EQ(result[0][0].beginTick, c.expectedBegin + centre()) << c.name;
        EXPECT_EQ(result[0][0].endTick, c.expectedEnd + centre()) << c.name;
    }
}

TEST_F(NeuroRecogTest, ToneEndsAtItsReleaseInItsLastSegment)
{
    // One area at 60 over the segments 0 .. 2 (area ticks 0 .. 30); zero-energy
    // areas at 50 make every segment a position. The carpet peak of row 60
    // per tick decides where the tone is released within its last segment
    // (ticks 20 .. 30); the scene's window is 5 ticks long.
    struct Case
    {
        const char* name;
        std::function<float(int)> peak;
        int expectedEnd; // area ticks
    };
    const Case cases[] = {
        {"released inside", [](int x) { return x < 24 ? 1.0f : 0.1f; }, 24},
        {"released where the segment begins", [](int x) { return x < 20 ? 1.0f : 0.1f; }, 20},
        {"released on the last tick", [](int x) { return x < 29 ? 1.0f : 0.0f; }, 29},
        {"falls before the last segment", [](int x) { return x < 12 ? 1.0f : 0.1f; }, 30},
        {"slow decay", [](int x) { return 1.0f - 0.015f * float(x); }, 30},
        {"a dip that recovers", [](int x) { return x >= 23 && x <= 25 ? 0.1f : 1.0f; }, 30},
        {"sounds on", [](int) { return 1.0f; }, 30},
        {"no carpet peaks", [](int) { return 0.0f; }, 30},
    };
    for (const Case& c : cases) {
        NeuroRecogTest_Areas areas(4);
        areas.area(60, 0, {2.0f, 2.0f, 2.0f});
        for (int j = 0; j < 4; ++j)
            areas.area(50, j, {0.0f});
        for (int x = 0; x < 30; ++x)
            areas.data.m_peakAmpl[size_t(60 - 21)][size_t(x)] = c.peak(x);
        ASSERT_TRUE(run(areas, {voice(48, 72)}));
        ASSERT_EQ(result[0].size(), 1u) << c.name;
        EXPECT_EQ(result[0][0].beginTick, centre()) << c.name;
        EXPECT_EQ(result[0][0].endTick, c.expectedEnd + centre()) << c.name;
    }
}

TEST_F(NeuroRecogTest, ChordTonesEndAtTheirOwnRelease)
{
    // 67 and 64 begin together over three segments; 64 is released at area
    // tick 25, 67 sounds on to its segment's end.
    NeuroRecogTest_Areas areas(4);
    areas.area(67, 0, {3.0f, 3.0f, 3.0f});
    areas.area(64, 0, {2.0f, 2.0f, 2.0f});
    for (int j = 0; j < 4; ++j)
        areas.area(50, j, {0.0f});
    for (int x = 0; x < 30; ++x) {
        areas.data.m_peakAmpl[size_t(67 - 21)][size_t(x)] = 1.0f;
        areas.data.m_peakAmpl[size_t(64 - 21)][size_t(x)] = x < 25 ? 1.0f : 0.0f;
    }
    EnsRecogValues v = voice(48, 72);
    v.chords = true;
    v.chordsMaxTones = 3;
    v.chordsMaxInterval = 9;
    v.chordsOnlyLongDur = false;
    ASSERT_TRUE(run(areas, {v}));
    ASSERT_EQ(neurotest::pitches(result[0]), (std::vector<int>{64, 67}));
    EXPECT_EQ(result[0][0].beginTick, centre());
    EXPECT_EQ(result[0][0].endTick, 25 + centre());
    EXPECT_EQ(result[0][1].beginTick, centre());
    EXPECT_EQ(result[0][1].endTick, 30 + centre());
}

TEST_F(NeuroRecogTest, ToneTimesStayInsideTheRecording)
{
    // A tone to the last area tick (20 of 20): moved by the window centre,
    // its end stays the recording's end.
    NeuroRecogTest_Areas areas(2);
    areas.area(60, 0, {2.0f, 2.0f});
    ASSERT_TRUE(run(areas, {voice(48, 72)}));
    ASSERT_EQ(result[0].size(), 1u);
    EXPECT_EQ(result[0][0].beginTick, centre());
    EXPECT_EQ(result[0][0].endTick, 20);
}

TEST_F(NeuroRecogTest, StartTicksDropEarlyTones)
{
    // A tone over the area ticks 0 .. 20, in document time from the window
    // centre on (middle 10 + centre); the start ticks are document time.
    ASSERT_GT(centre(), 0);
    for (int start : {9, 10}) {
        NeuroRecogTest_Areas areas(3);
        areas.area(60, 0, {2.0f, 2.0f});
        ASSERT_TRUE(run(areas, {voice(48, 72)}, start + centre()));
        EXPECT_EQ(result[0].size(), start < 10 ? 1u : 0u) << start;
    }
}

TEST_F(NeuroRecogTest, ChordTonesUpToTheLimit)
{
    // 67, 64 and 60 begin together; the path takes the strongest, 67, and the
    // others join as chord tones, the stronger first, up to chordsMaxTones.
    struct Case
    {
        int maxTones;
        int maxInterval;
        std::vector<int> pitches;
    };
    const Case cases[] = {{3, 9, {60, 64, 67}}, {2, 9, {64, 67}}, {1, 9, {67}}, {3, 5, {64, 67}}};
    for (const Case& c : cases) {
        NeuroRecogTest_Areas areas(3);
        areas.area(67, 0, {3.0f, 3.0f});
        areas.area(64, 0, {2.0f, 2.0f});
        areas.area(60, 0, {1.0f, 1.0f});
        EnsRecogValues v = voice(48, 72);
        v.chords = true;
        v.chordsMaxTones = c.maxTones;
        v.chordsMaxInterval = c.maxInterval;
        v.chordsOnlyLongDur = false;
        ASSERT_TRUE(run(areas, {v}));
        EXPECT_EQ(neurotest::pitches(result[0]), c.pitches) << c.maxTones << " " << c.maxInterval;
        for (const ToneSeg& t : result[0]) {
            EXPECT_EQ(t.beginTick, 0 + centre());
            EXPECT_EQ(t.endTick, 20 + centre());
        }
    }
}

TEST_F(NeuroRecogTest, InactiveVoiceDeliversNothing)
{
    NeuroRecogTest_Areas areas(2);
    areas.area(60, 0, {2.0f, 2.0f});
    EnsRecogValues v = voice(48, 72);
    v.active = false;
    ASSERT_TRUE(run(areas, {v, voice(80, 90)}));
    EXPECT_EQ(result.size(), 2u);
    EXPECT_TRUE(result[0].empty());
    EXPECT_TRUE(result[1].empty());
}

TEST_F(NeuroRecogTest, CancellationAnswersFalse)
{
    for (int accepted : {0, 1, 3}) {
        NeuroRecogTest_Areas areas(4);
        areas.area(60, 0, {2.0f, 2.0f, 2.0f});
        areas.area(40, 1, {2.0f, 2.0f});
        CancelAfterProt prot(accepted);
        EXPECT_FALSE(recog.doRecog(areas.finish(), params, {voice(55, 72), voice(30, 50)}, -1, CTempoMap(), 0,
                                   result, &prot, nullptr))
            << accepted;
    }
    NeuroRecogTest_Areas areas(2);
    areas.area(60, 0, {2.0f});
    CancelAfterProt prot(1000);
    EXPECT_TRUE(recog.doRecog(areas.finish(), params, {voice(48, 72)}, -1, CTempoMap(), 0, result, &prot, nullptr));
    ASSERT_FALSE(prot.values.empty());
    EXPECT_DOUBLE_EQ(prot.values.back(), 1.0);
}

TEST(NeuroRecogDeathTest, FatalReports)
{
    NeuroRecog recog;
    EXPECT_FATAL(recog.init(nullptr), "NeuroRecog::init - No tone recog specified");
    ToneAreaData data;
    std::vector<std::vector<ToneSeg>> result;
    EXPECT_FATAL(recog.doRecog(&data, RecogParams(), {voice(48, 72)}, 0, CTempoMap(), 0, result, nullptr, nullptr),
                 "NeuroRecog::doRecog - Not init");
    neurotest::ToneRecogScene scene;
    recog.init(&scene.recog);
    EXPECT_FATAL(recog.doRecog(&data, RecogParams(), {}, 0, CTempoMap(), 0, result, nullptr, nullptr),
                 "NeuroRecog::doRecog - Invalid voice count");
}
