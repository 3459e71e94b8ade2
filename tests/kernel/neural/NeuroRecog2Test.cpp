#include "neural/NeuroRecog2.h"

#include "music/CTempoMap.h"
#include "neural/ClusterCtx.h"
#include "neural/RecogParams.h"
#include "neural/VoiceGroups.h"
#include "recog/OnsetValues2.h"

#include "../CancelAfterProt.h"
#include "../FatalTest.h"
#include "NeuroTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

// An ensemble voice that hears instruments 0 and 1.
static EnsRecogValues neuroRecog2Test_voice(int lo, int hi, int instrSet = 3, int instrGroup = 0)
{
    return neurotest::voice(lo, hi, instrSet, instrGroup);
}

using Lists = std::vector<std::vector<int>>;

// Onset segment data built by hand: four slots (instruments 0 .. 2 and all
// together), pitches 21 .. 108, segments of the given lengths in ticks; the
// alteration table says +1 everywhere but -1 for pitch class 1 in key 0.
struct NeuroRecog2Test_Segments
{
    OnsetSegmentData data;

    explicit NeuroRecog2Test_Segments(const std::vector<int>& lengths)
    {
        const int n = int(lengths.size());
        data.reset(4, 88);
        data.segCount = n;
        data.segStart.assign(1, 0);
        for (int len : lengths)
            data.segStart.push_back(data.segStart.back() + len);
        for (auto& slot : data.states)
            for (auto& row : slot)
                row.assign(size_t(n), OnsetSegEntry());
        for (auto& key : data.accidentals)
            for (auto& pc : key)
                pc.assign(size_t(n), 1);
        data.accidentals[6][1].assign(size_t(n), -1);
    }

    // A tone of the pitch that begins in segment first and sounds on to last.
    void tone(int pitch, int first, int last, float value = 1.0f, int slot = 1)
    {
        auto& row = data.states[size_t(slot)][size_t(pitch - 21)];
        for (int j = first; j <= last; ++j)
            row[size_t(j)] = {j == first ? 0 : 1, value};
    }
    // A pitch that sounds on (state 1) from first to last without beginning there.
    void soundsOn(int pitch, int first, int last, float value = 1.0f, int slot = 1)
    {
        auto& row = data.states[size_t(slot)][size_t(pitch - 21)];
        for (int j = first; j <= last; ++j)
            row[size_t(j)] = {1, value};
    }
};

// The tone recogniser, parameters and one chain context.
class NeuroRecog2Test : public ::testing::Test
{
protected:
    neurotest::ToneRecogScene scene;
    RecogParams params;
    NeuroRecog2 recog;
    std::vector<std::vector<ToneSeg>> result;

    void SetUp() override { recog.init(&scene.recog); }

    // Prepares the context of the first chain of the first group (pool 0).
    void prepare(ClusterCtx& ctx, const NeuroRecog2Test_Segments& seg, const QVector<EnsRecogValues>& voices)
    {
        VoiceGroups groups;
        groups.build(voices, QVector<int>(voices.size(), -1), 2);
        ASSERT_TRUE(ctx.prepare(scene.recog, 0, seg.data, params, voices, groups, 0, groups.chains(0).front(),
                                nullptr));
    }

    // The candidates of segment j as absolute pitch lists per chain position.
    std::vector<Lists> candidates(const ClusterCtx& ctx, int j)
    {
        ClusterSegment s;
        ctx.enumerate(j, s);
        std::vector<Lists> out;
        for (int i = 0; i < s.count; ++i) {
            Lists lists = ctx.stateOf(s, i).pitches;
            for (auto& l : lists)
                for (int& p : l)
                    p += ctx.basePitch;
            out.push_back(lists);
        }
        return out;
    }

    bool run(const NeuroRecog2Test_Segments& seg, const QVector<EnsRecogValues>& voices, QVector<int> links = {},
             int startTicks = -1, const CTempoMap& tempo = CTempoMap(), int key = 0, CBackgrWorkProt* prot = nullptr)
    {
        if (links.isEmpty())
            links = QVector<int>(voices.size(), -1);
        return recog.doRecog(0, seg.data, params, voices, links, startTicks, tempo, key, result, prot);
    }
};

TEST_F(NeuroRecog2Test, CandidateLists)
{
    struct Case
    {
        const char* name;
        QVector<EnsRecogValues> voices;
        std::vector<int> pitches; // begin in segment 0
        std::vector<int> later;   // begin in segment 1, sound on in segment 2
        std::vector<Lists> expected; // the candidates of segment 2 (segment 0 without `later`)
    };
    EnsRecogValues chordVoice = neuroRecog2Test_voice(48, 72);
    chordVoice.chords = true;
    const Case cases[] = {
        {"empty segment", {neuroRecog2Test_voice(48, 72)}, {}, {}, {{{}}}},
        {"one voice over 60 and 64", {neuroRecog2Test_voice(48, 72)}, {60, 64}, {}, {{{}}, {{60}}, {{64}}}},
        {"with chords", {chordVoice}, {60, 64}, {}, {{{}}, {{60}}, {{64}}, {{64, 60}}}},
        {"chords of different onsets", {chordVoice}, {60}, {64}, {{{}}, {{60}}, {{64}}}},
        {"two voices over one pitch", {neuroRecog2Test_voice(48, 66), neuroRecog2Test_voice(54, 72)}, {60}, {}, {{{}, {}}, {{}, {60}}, {{60}, {}}}},
        {"ranges limit the voices", {neuroRecog2Test_voice(48, 59), neuroRecog2Test_voice(60, 72)}, {55, 65}, {}, {{{}}, {{65}}}},
    };
    for (const Case& c : cases) {
        NeuroRecog2Test_Segments seg({10, 10, 10});
        for (int p : c.pitches)
            seg.tone(p, 0, 2);
        for (int p : c.later)
            seg.tone(p, 1, 2);
        ClusterCtx ctx;
        prepare(ctx, seg, c.voices);
        EXPECT_EQ(candidates(ctx, 2), c.expected) << c.name;
    }
}

TEST_F(NeuroRecog2Test, EmptySegmentAddsNothing)
{
    NeuroRecog2Test_Segments seg({10, 10, 10});
    seg.tone(60, 0, 1);
    ClusterCtx ctx;
    prepare(ctx, seg, {neuroRecog2Test_voice(48, 72)});
    ClusterSegment s[3];
    for (int t = 0; t < 3; ++t) {
        ctx.enumerate(t, s[t]);
        ctx.evaluate(t, s[t], t > 0 ? &s[t - 1] : nullptr, {}, true);
    }
    ASSERT_EQ(s[2].count, 1);
    const double best = *std::max_element(s[1].score.begin(), s[1].score.end());
    EXPECT_GT(best, 0.0);
    EXPECT_DOUBLE_EQ(s[2].score[0], best);
}

TEST_F(NeuroRecog2Test, NoEntryInTheMiddleOfATone)
{
    // 67 sounds on in segment 1 without a voice holding it in segment 0; 64
    // goes on from segment 0 and the one-segment tone 60 is extended.
    NeuroRecog2Test_Segments seg({10, 10});
    seg.tone(60, 0, 0);
    seg.tone(64, 0, 1);
    seg.soundsOn(67, 1, 1);
    ClusterCtx ctx;
    prepare(ctx, seg, {neuroRecog2Test_voice(48, 72)});
    ClusterSegment s0, s1;
    ctx.enumerate(0, s0);
    ctx.enumerate(1, s1);
    ctx.evaluate(0, s0, nullptr, {}, true);
    ctx.evaluate(1, s1, &s0, {}, true);
    int checked = 0;
    for (int i = 0; i < s1.count; ++i) {
        const VoiceState s = ctx.stateOf(s1, i);
        if (s.states[0] != 1)
            continue;
        const int pitch = s.pitches[0][0] + ctx.basePitch;
        if (pitch == 67) {
            EXPECT_LT(s1.score[size_t(i)], 0.0);
            EXPECT_EQ(s1.pred[size_t(i)], -1);
        } else {
            ASSERT_GE(s1.pred[size_t(i)], 0);
            EXPECT_EQ(ctx.stateOf(s0, s1.pred[size_t(i)]).pitches, s.pitches);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

TEST_F(NeuroRecog2Test, OnsetBonuses)
{
    // Two voices begin tones at 55 and 65 of equal value: each gets the rest
    // value, the bottom or top bonus and the nearest bonus, and the onset
    // bonuses 200 and 100 with a hard onset (piano), 10 and 5 without.
    struct Case
    {
        int slot;
        double first;
        double second;
    };
    for (const Case& c : {Case{0, 200.0, 100.0}, Case{1, 10.0, 5.0}}) {
        NeuroRecog2Test_Segments seg({10, 10});
        seg.tone(55, 0, 1, 1.0f, c.slot);
        seg.tone(65, 0, 1, 1.0f, c.slot);
        ClusterCtx ctx;
        prepare(ctx, seg, {neuroRecog2Test_voice(48, 66, 3), neuroRecog2Test_voice(54, 72, 3)});
        EXPECT_DOUBLE_EQ(ctx.onsetBonusHard, 200.0);
        EXPECT_DOUBLE_EQ(ctx.onsetBonusSoft, 10.0);
        VoiceState none{{{}, {}}, {2, 2}};
        VoiceState both{{{55 - ctx.basePitch}, {65 - ctx.basePitch}}, {0, 0}};
        VoiceState upper{{{}, {65 - ctx.basePitch}}, {2, 0}};
        const double base = ctx.restValue + ctx.nearestBonus;
        EXPECT_DOUBLE_EQ(ctx.scoreState(0, both, none),
                         2 * base + ctx.bottomBonus + ctx.topBonus + c.first + c.second)
            << c.slot;
        EXPECT_DOUBLE_EQ(ctx.scoreState(0, upper, none), base + ctx.topBonus + c.first) << c.slot;
    }
}

TEST_F(NeuroRecog2Test, ChordDurationVeto)
{
    // A chord 64 + 60 for `segments` segments of `ticks` ticks each, then a
    // rest segment. At 100 ticks per second and `secsPerWhole`, a chord nearest
    // to a sixteenth cannot be ended for chordsOnlyDurMin 8: the voice takes 64
    // alone. Chords longer than 20 segments are not tested.
    struct Case
    {
        const char* name;
        double secsPerWhole;
        int ticks;
        int segments;
        std::vector<int> pitches;
    };
    const Case cases[] = {
        {"a sixteenth", 2.0, 6, 2, {64}},
        {"an eighth", 2.0, 12, 2, {64, 60}},
        {"a sixteenth over 20 segments", 4.0, 1, 20, {64}},
        {"a sixteenth over 21 segments", 4.0, 1, 21, {64, 60}},
    };
    for (const Case& c : cases) {
        std::vector<int> lengths(size_t(c.segments), c.ticks);
        lengths.push_back(10);
        NeuroRecog2Test_Segments seg(lengths);
        seg.tone(60, 0, c.segments - 1);
        seg.tone(64, 0, c.segments - 1);
        EnsRecogValues v = neuroRecog2Test_voice(48, 72);
        v.chords = true;
        v.chordsOnlyLongDur = true;
        v.chordsOnlyDurMin = 8;
        ASSERT_TRUE(run(seg, {v}, {}, -1, CTempoMap(c.secsPerWhole)));
        EXPECT_EQ(neurotest::pitches(result[0]), c.pitches) << c.name;
        // Without the duration limit the chord is always taken.
        v.chordsOnlyLongDur = false;
        ASSERT_TRUE(run(seg, {v}, {}, -1, CTempoMap(c.secsPerWhole)));
        EXPECT_EQ(neurotest::pitches(result[0]), (std::vector<int>{64, 60})) << c.name;
    }
}

TEST_F(NeuroRecog2Test, StrongFundamentalWinsOverASilentTopPitch)
{
    // One voice without chords; a strong tone at 64 begins together with a
    // weak pitch 12 or 19 semitones above it.
    // With the default value scale the strength outweighs the top-pitch
    // bonus of the overtone; with a scale narrower than that bonus it would
    // not. A real top tone of equal strength still takes the bonus.
    struct Case
    {
        const char* name;
        int upper;
        float upperValue;
        double valueScaleMax;
        int expected;
    };
    // The weak upper pitches keep 0.3 of the lower one's value: too much for
    // an overtone that the recognition takes out before the search.
    const Case cases[] = {
        {"octave of little strength", 76, 1.5f, RecogParams().valueScaleMax, 64},
        {"twelfth of little strength", 83, 1.5f, RecogParams().valueScaleMax, 64},
        {"twelfth, narrow scale", 83, 1.5f, 15.0, 83},
        {"real top tone", 76, 5.0f, RecogParams().valueScaleMax, 76},
    };
    for (const Case& c : cases) {
        NeuroRecog2Test_Segments seg({40, 40});
        seg.tone(64, 0, 1, 5.0f, 0);
        seg.tone(c.upper, 0, 1, c.upperValue, 0);
        params.valueScaleMax = c.valueScaleMax;
        ASSERT_TRUE(run(seg, {neuroRecog2Test_voice(62, 90, 1)}));
        ASSERT_EQ(result[0].size(), 1u) << c.name;
        EXPECT_EQ(result[0][0].pitch, c.expected) << c.name;
    }
}

TEST_F(NeuroRecog2Test, OvertoneOnsetsAreTakenOut)
{
    // A chord voice over 48 .. 96 (four tones within two octaves) hearing
    // slots 0 and 1; a tone at 60 of value 5 (or `lowerValue`) begins in
    // segment 0 in `lowerSlot`; an upper pitch begins in `segment` with
    // `value`. An onset 12 or 19 semitones above a beginning tone with at
    // most a fifth of its value, or 24 above it with at most a tenth, is
    // that tone's overtone and no tone of its own.
    struct Case
    {
        const char* name;
        int upper;
        float value;
        int segment;
        int lowerSlot;
        float lowerValue;
        std::vector<int> expected; // pitches of segment 0, then of segment 1
    };
    const Case cases[] = {
        {"octave of no strength", 72, 0.0f, 0, 0, 5.0f, {60}},
        {"octave of a fifth", 72, 1.0f, 0, 0, 5.0f, {60}},
        {"twelfth", 79, 0.2f, 0, 0, 5.0f, {60}},
        {"two octaves", 84, 0.2f, 0, 0, 5.0f, {60}},
        {"two octaves of a seventh", 84, 0.7f, 0, 0, 5.0f, {84, 60}},
        {"twelfth of a seventh", 79, 0.7f, 0, 0, 5.0f, {60}},
        {"octave of a tone the voice does not hear", 72, 0.2f, 0, 2, 5.0f, {}},
        {"octave with strength of its own", 72, 1.1f, 0, 0, 5.0f, {72, 60}},
        {"tenth of no strength", 76, 0.0f, 0, 0, 5.0f, {76, 60}},
        {"octave beginning later", 72, 0.2f, 1, 0, 5.0f, {60, 72}},
        {"segments without strengths", 72, 0.0f, 0, 0, 0.0f, {72, 60}},
    };
    for (const Case& c : cases) {
        NeuroRecog2Test_Segments seg({40, 40, 40});
        seg.tone(60, 0, 2, c.lowerValue, c.lowerSlot);
        seg.tone(c.upper, c.segment, 2, c.value, 0);
        EnsRecogValues v = neuroRecog2Test_voice(48, 96, 3);
        v.chords = true;
        v.chordsMaxTones = 4;
        v.chordsMaxInterval = 24;
        v.chordsOnlyLongDur = false;
        ASSERT_TRUE(run(seg, {v})) << c.name;
        EXPECT_EQ(neurotest::pitches(result[0]), c.expected) << c.name;
    }
}

TEST_F(NeuroRecog2Test, OvertoneOfAToneBelowTheChain)
{
    // The upper voice's chain begins at 62; a tone at 55 (the lower voice's
    // own chain) explains the onset of no strength at 67 above it.
    NeuroRecog2Test_Segments seg({40, 40});
    seg.tone(55, 0, 1, 5.0f, 0);
    seg.tone(67, 0, 1, 0.2f, 0);
    ASSERT_TRUE(run(seg, {neuroRecog2Test_voice(40, 60, 1), neuroRecog2Test_voice(62, 90, 1)}));
    EXPECT_EQ(neurotest::pitches(result[0]), std::vector<int>{55});
    EXPECT_TRUE(result[1].empty());
}

TEST_F(NeuroRecog2Test, OvertoneLeavesNothingOfItsTone)
{
    // The overtone 72 of 60 is gone from the chain in its onset segment and
    // in the segments its tone sounds on; 60 itself and a later onset of 72
    // in segment 3 stay.
    NeuroRecog2Test_Segments seg({40, 40, 40, 40});
    seg.tone(60, 0, 3, 5.0f, 0);
    seg.tone(72, 0, 2, 0.2f, 0);
    seg.tone(72, 3, 3, 0.2f, 0);
    ClusterCtx ctx;
    prepare(ctx, seg, {neuroRecog2Test_voice(48, 96, 1)});
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(ctx.seg(72 - ctx.basePitch, j).state, 2) << j;
    EXPECT_EQ(ctx.seg(72 - ctx.basePitch, 3).state, 0);
    EXPECT_EQ(ctx.seg(60 - ctx.basePitch, 0).state, 0);
    EXPECT_EQ(ctx.seg(60 - ctx.basePitch, 1).state, 1);
}

TEST_F(NeuroRecog2Test, ToneDeliveredByAnEarlierChainIsNotBegunAgain)
{
    // Two voices of different instruments over the same range (two groups,
    // the one hearing slot 0 recognised first); both slots report 64
    // beginning in segment 0, and slot 1 also 67 in segment 1 and 69 in
    // segment 2, where slot 0 has 69 from segment 1 on.
    NeuroRecog2Test_Segments seg({40, 40, 40});
    seg.tone(64, 0, 0, 3.0f, 0);
    seg.tone(64, 0, 0, 5.0f, 1);
    seg.tone(67, 1, 1, 3.0f, 1);
    seg.tone(69, 1, 2, 3.0f, 0);
    seg.tone(69, 2, 2, 3.0f, 1);
    struct Case
    {
        const char* name;
        bool firstActive;
        std::vector<int> first;
        std::vector<int> second;
    };
    const Case cases[] = {
        {"the first voice delivers 64", true, {64, 69}, {67, 69}},
        {"an inactive first voice delivers nothing", false, {}, {64, 67, 69}},
    };
    for (const Case& c : cases) {
        EnsRecogValues first = neuroRecog2Test_voice(48, 84, 1);
        first.active = c.firstActive;
        ASSERT_TRUE(run(seg, {first, neuroRecog2Test_voice(48, 84, 2)})) << c.name;
        EXPECT_EQ(neurotest::pitches(result[0]), c.first) << c.name;
        EXPECT_EQ(neurotest::pitches(result[1]), c.second) << c.name;
    }
}

TEST_F(NeuroRecog2Test, DeliveredTones)
{
    // One voice; the tones, their ticks and alterations as delivered.
    struct Case
    {
        const char* name;
        int lo;
        int hi;
        int octNums; // -1: no octave transposition
        int startTicks;
        std::vector<ToneSeg> expected;
    };
    // 61 over segments 0 .. 1 (ticks 0 .. 20), 100 in segment 2 (20 .. 30, with
    // the extension of short tones it stays 20 .. 30), and 67 already sounding
    // in segment 0.
    const Case cases[] = {
        {"plain", 48, 108, -1, -1, {{61, -1, 0, 20}, {100, 1, 20, 30}}},
        {"oct 1 on 100 stays 100", 90, 108, 1, -1, {{100, 1, 20, 30}}},
        {"oct 1 on 61 gives 73", 48, 72, 1, -1, {{73, -1, 0, 20}}},
        {"middle at the start ticks", 48, 108, -1, 10, {{100, 1, 20, 30}}},
        {"middle after the start ticks", 48, 108, -1, 9, {{61, -1, 0, 20}, {100, 1, 20, 30}}},
    };
    for (const Case& c : cases) {
        NeuroRecog2Test_Segments seg({10, 10, 10, 10});
        seg.tone(61, 0, 1);
        seg.tone(100, 2, 2);
        seg.soundsOn(67, 0, 3, 5.0f);
        EnsRecogValues v = neuroRecog2Test_voice(c.lo, c.hi);
        v.oct = c.octNums >= 0;
        v.octNums = std::max(0, c.octNums);
        ASSERT_TRUE(run(seg, {v}, {}, c.startTicks));
        EXPECT_EQ(result[0], c.expected) << c.name;
    }
}

TEST_F(NeuroRecog2Test, InactiveTopVoiceBlocksItsPitch)
{
    // 65 lies nearest to the upper voice, which takes it even when inactive.
    NeuroRecog2Test_Segments seg({10, 10});
    seg.tone(65, 0, 1);
    for (bool active : {true, false}) {
        EnsRecogValues upper = neuroRecog2Test_voice(54, 72);
        upper.active = active;
        ASSERT_TRUE(run(seg, {neuroRecog2Test_voice(48, 66), upper}));
        EXPECT_TRUE(result[0].empty()) << active;
        EXPECT_EQ(neurotest::pitches(result[1]), active ? std::vector<int>{65} : std::vector<int>{}) << active;
    }
}

TEST_F(NeuroRecog2Test, MelodyBlocksTheChainBelowIt)
{
    // Voice 0 is the melody (its own instrument group, recognised first);
    // voice 1 its lower accompaniment with chords over 48 .. 72, playing 70.
    struct Case
    {
        const char* name;
        int melodyLo;
        int melodyHi;
        int melodyPitch;
        std::vector<int> accompaniment;
    };
    const Case cases[] = {
        {"melody above the chain", 74, 84, 76, {70}},
        {"melody below the chain", 30, 45, 40, {}},
    };
    for (const Case& c : cases) {
        NeuroRecog2Test_Segments seg({10, 10, 10});
        seg.tone(c.melodyPitch, 0, 2);
        seg.tone(70, 0, 2);
        EnsRecogValues acc = neuroRecog2Test_voice(48, 72);
        acc.chords = true;
        acc.accLowerVoice = true;
        ASSERT_TRUE(run(seg, {neuroRecog2Test_voice(c.melodyLo, c.melodyHi, 3, 1), acc}, {-1, 0}));
        EXPECT_EQ(neurotest::pitches(result[0]), std::vector<int>{c.melodyPitch}) << c.name;
        EXPECT_EQ(neurotest::pitches(result[1]), c.accompaniment) << c.name;
        // An inactive melody blocks nothing.
        EnsRecogValues melody = neuroRecog2Test_voice(c.melodyLo, c.melodyHi, 3, 1);
        melody.active = false;
        ASSERT_TRUE(run(seg, {melody, acc}, {-1, 0}));
        EXPECT_TRUE(result[0].empty()) << c.name;
        EXPECT_EQ(neurotest::pitches(result[1]), std::vector<int>{70}) << c.name;
    }
}

TEST_F(NeuroRecog2Test, SerialAndParallelPathsAgree)
{
    // Three voices with chords over a changing texture of up to seven pitches.
    const int S = 60;
    NeuroRecog2Test_Segments seg(std::vector<int>(S, 8));
    unsigned r = 12345u;
    auto next = [&r](int n) {
        r = r * 1664525u + 1013904223u;
        return int((r >> 8) % unsigned(n));
    };
    for (int j = 0; j < S;) {
        const int len = 1 + next(4);
        for (int k = 0; k < 7; ++k)
            if (next(3) > 0)
                seg.tone(48 + 4 * k + next(3), j, std::min(S - 1, j + len - 1), float(1 + next(9)), next(2));
        j += len;
    }
    EnsRecogValues low = neuroRecog2Test_voice(48, 64), mid = neuroRecog2Test_voice(55, 70), top = neuroRecog2Test_voice(62, 80);
    top.chords = true;
    mid.chords = true;
    mid.chordsOnlyLongDur = false;
    const QVector<EnsRecogValues> voices{low, mid, top};
    recog.setParallelThreshold(INT_MAX);
    ASSERT_TRUE(run(seg, voices));
    const std::vector<std::vector<ToneSeg>> serial = result;
    size_t tones = 0;
    for (const auto& v : serial)
        tones += v.size();
    EXPECT_GT(tones, 20u);
    recog.setParallelThreshold(0);
    ASSERT_TRUE(run(seg, voices));
    EXPECT_EQ(result, serial);
}

TEST_F(NeuroRecog2Test, CancellationAnswersFalse)
{
    NeuroRecog2Test_Segments seg({10, 10, 10, 10});
    seg.tone(60, 0, 1);
    seg.tone(64, 2, 3);
    for (int accepted : {0, 2, 5}) {
        CancelAfterProt prot(accepted);
        EXPECT_FALSE(run(seg, {neuroRecog2Test_voice(48, 72), neuroRecog2Test_voice(30, 40)}, {}, -1, CTempoMap(), 0, &prot)) << accepted;
    }
    CancelAfterProt prot(1000);
    EXPECT_TRUE(run(seg, {neuroRecog2Test_voice(48, 72)}, {}, -1, CTempoMap(), 0, &prot));
    // Keys beyond the table's range are clamped.
    EXPECT_TRUE(run(seg, {neuroRecog2Test_voice(48, 72)}, {}, -1, CTempoMap(), 7));
    EXPECT_TRUE(run(seg, {neuroRecog2Test_voice(48, 72)}, {}, -1, CTempoMap(), -9));
}

TEST(NeuroRecog2DeathTest, FatalReports)
{
    NeuroRecog2 recog;
    EXPECT_FATAL(recog.init(nullptr), "NeuroRecog2::init - No tone recog specified");
    OnsetSegmentData data;
    std::vector<std::vector<ToneSeg>> result;
    EXPECT_FATAL(recog.doRecog(0, data, RecogParams(), {neuroRecog2Test_voice(48, 72)}, {-1}, 0, CTempoMap(), 0, result, nullptr),
                 "NeuroRecog2::doRecog - Not init");
    neurotest::ToneRecogScene scene;
    recog.init(&scene.recog);
    EXPECT_FATAL(recog.doRecog(0, data, RecogParams(), {}, {}, 0, CTempoMap(), 0, result, nullptr),
                 "NeuroRecog2::doRecog - Invalid voice count");
    EXPECT_FATAL(recog.doRecog(0, data, RecogParams(), {neuroRecog2Test_voice(48, 72)}, {-1, -1}, 0, CTempoMap(), 0, result,
                               nullptr),
                 "NeuroRecog2::doRecog - Invalid melody link count");
}
