#include "document/RecogDoc.h"
#include "edit/RecogOpBeatTabDrag.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 15 s with an onset click every 0.5 s (120 bpm) from tick 23 on, beats
// recognised from it. Voice 0 was edited by hand (recognition off) and holds
// two tones on beats; voice 1 is recognised; voice 2 is an active
// accompaniment. The harmony recognition is on with one harmony.
class RecogOpBeatTabDragFixture : public ::testing::Test
{
protected:
    static constexpr int n = 1500;

    void SetUp() override
    {
        OnsetValues2& onsets = doc.onsetValues();
        onsets.init(RecogInstrSet(), 21, 108, 440.0, n);
        std::fill(onsets.intensity.begin(), onsets.intensity.end(), 0.0f);
        for (int t = 23; t < n; t += 50)
            onsets.intensity[size_t(t)] = 1.0f;
        ToneAreaData& areas = doc.toneAreaData();
        areas.init(21, 108, 440.0, n);
        std::fill(areas.m_amplBase.begin(), areas.m_amplBase.end(), 0.01f);
        BeatTable& beats = doc.beatTable();
        beats.init(n, 0.01, doc.recogMethod(), RecogInstrSet());
        beats.recogBeats(&areas, &onsets, doc.recogMethod(), RecogInstrSet());
        ASSERT_GE(beats.beats.size(), 25);

        VoiceTable& voices = doc.voiceTable();
        voices.setDefaultLayout(0, 3);
        voices.voiceValues()[0].active = false;
        voices.voiceValues()[2].type = VoiceValues::Acc;
        RecogResult& result = doc.result();
        result.reset(3);
        result.tones[0] = {tone(62, CFraction(2, 1), CFraction(9, 4)), tone(64, CFraction(9, 4), CFraction(5, 2))};
        result.tones[1] = {tone(60, CFraction(3, 1), CFraction(13, 4))};
        result.tones[2] = {tone(48, CFraction(1, 1), CFraction(2, 1))};
        for (RecogTone& t : result.tones[1]) {
            t.beginSample = 1023;
            t.endSample = 1073;
        }
        result.updateIndices(-1, true, true);
        result.calcScorePositions(-1, beats);
        RecogHarmony h;
        h.chord = CChord(0, 0, 0);
        h.begin = CFraction(1, 1);
        h.end = CFraction(2, 1);
        doc.harmonies().harmonies = {h};
        doc.harmonies().resort();
        sel.position = CFraction(2, 1);
    }

    static RecogTone tone(int pitch, CFraction begin, CFraction end)
    {
        RecogTone t;
        t.pitch = pitch;
        t.rhythmBegin = begin;
        t.rhythmEnd = end;
        return t;
    }

    RecogDoc doc;
    RecogSel sel;
};

} // namespace

TEST_F(RecogOpBeatTabDragFixture, DragWritesOnlyTheMarksThenRecognises)
{
    const QVector<BeatInfo> beatsBefore = doc.beatTable().beats;
    const auto tonesBefore = doc.result().tones;
    RecogOpBeatTabDrag op(&doc, sel);
    EXPECT_EQ(op.finishKind(), 0);
    EXPECT_FALSE(op.affectsSound());
    EXPECT_TRUE(op.beatMarksBefore().isEmpty());
    EXPECT_FALSE(op.setNew(nullptr, -1, -1, nullptr));
    const QVector<BeatMarker> marks = {BeatMarker{1023, 0}};
    op.setDragging(true);
    ASSERT_TRUE(op.setNew(nullptr, -1, -1, &marks));
    op.apply(true);
    EXPECT_EQ(op.changeMask(), 8);
    EXPECT_EQ(doc.beatTable().markers, marks);
    EXPECT_EQ(doc.beatTable().beats, beatsBefore); // nothing recognised yet
    EXPECT_EQ(doc.result().tones, tonesBefore);
    op.setDragging(false);
    op.apply(true);
    EXPECT_EQ(op.changeMask(), 232);
    EXPECT_TRUE(op.beatMarksBefore().isEmpty());
    // The marks take part in the change test.
    const QVector<BeatMarker> none = op.beatMarksBefore();
    EXPECT_FALSE(op.setNew(nullptr, -1, -1, &none));
}

TEST_F(RecogOpBeatTabDragFixture, RedoCarriesHandEditsUndoRestoresThem)
{
    const BeatTable oldBeats = doc.beatTable();
    const auto tonesBefore = doc.result().tones;
    const auto harmoniesBefore = doc.harmonies().harmonies;
    RecogOpBeatTabDrag op(&doc, sel);
    // At least 150 bpm: the clicks are tracked at a faster beat.
    ASSERT_TRUE(op.setNew(nullptr, 150, 300, nullptr));
    op.apply(true);
    const BeatTable& beats = doc.beatTable();
    EXPECT_EQ(beats.minTempo, 150);
    ASSERT_NE(beats.beats, oldBeats.beats);

    // Hand-edited tones keep their moments, now in the new beats; the
    // samples stay.
    // A copy: undo below replaces the document's tones, a reference would dangle.
    const QVector<RecogTone> hand = doc.result().tones[0];
    ASSERT_EQ(hand.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const RecogTone& before = tonesBefore[0][i];
        EXPECT_NE(hand[i].rhythmBegin, before.rhythmBegin);
        EXPECT_NEAR(beats.rhythmTToTime(hand[i].rhythmBegin.toDouble()),
                    oldBeats.rhythmTToTime(before.rhythmBegin.toDouble()), 0.06);
        EXPECT_NEAR(beats.rhythmTToTime(hand[i].rhythmEnd.toDouble()),
                    oldBeats.rhythmTToTime(before.rhythmEnd.toDouble()), 0.06);
        EXPECT_EQ(hand[i].beginSample, before.beginSample);
    }
    // Equal positions stay equal: the first tone's end is the second's begin.
    EXPECT_EQ(hand[0].rhythmEnd, hand[1].rhythmBegin);
    // The recognised voice gets its rhythm from its samples, the active
    // accompaniment is emptied for the finishing run, and so are the
    // recognised harmonies.
    ASSERT_EQ(doc.result().tones[1].size(), 1);
    EXPECT_NEAR(beats.rhythmTToTime(doc.result().tones[1][0].rhythmBegin.toDouble()), 10.23, 0.06);
    EXPECT_TRUE(doc.result().tones[2].isEmpty());
    EXPECT_TRUE(doc.harmonies().harmonies.isEmpty());
    // The selection's position moves with its moment.
    EXPECT_NEAR(beats.rhythmTToTime(op.selAfter().position.toDouble()), oldBeats.rhythmTToTime(2.0), 0.06);

    op.apply(false);
    EXPECT_EQ(doc.beatTable().minTempo, oldBeats.minTempo);
    EXPECT_EQ(doc.beatTable().beats, oldBeats.beats);
    EXPECT_EQ(doc.result().tones, tonesBefore);
    EXPECT_EQ(doc.harmonies().harmonies, harmoniesBefore);

    // Redo again gives the same result: the selection is not carried twice.
    op.apply(true);
    EXPECT_NEAR(doc.beatTable().rhythmTToTime(op.selAfter().position.toDouble()), oldBeats.rhythmTToTime(2.0),
                0.06);
    EXPECT_EQ(doc.result().tones[0], hand);
}

TEST_F(RecogOpBeatTabDragFixture, HandEditedHarmoniesAreCarried)
{
    doc.harmonies().params.active = false;
    const BeatTable oldBeats = doc.beatTable();
    RecogOpBeatTabDrag op(&doc, sel);
    ASSERT_TRUE(op.setNew(nullptr, 150, 300, nullptr));
    op.apply(true);
    ASSERT_EQ(doc.harmonies().harmonies.size(), 1);
    const RecogHarmony& h = doc.harmonies().harmonies[0];
    EXPECT_NEAR(doc.beatTable().rhythmTToTime(h.begin.toDouble()), oldBeats.rhythmTToTime(1.0), 0.06);
    EXPECT_NEAR(doc.beatTable().rhythmTToTime(h.end.toDouble()), oldBeats.rhythmTToTime(2.0), 0.06);
}
