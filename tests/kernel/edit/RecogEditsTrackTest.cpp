/*
 * Runs hand edits through a document's edit interface and compares the resulting content,
 * selection and undo step texts. A test fills a document, describes the target in a selection and
 * calls an edit. The edit takes that selection by reference and rewrites it, so later calls work
 * with what the earlier one left. Undo goes through the editor by setting its index back to 0,
 * with a fresh selection to receive the restored one. The beat tests share a fixture that
 * recognises beats from synthetic clicks before the markers are edited.
 */
#include "RecogEditsTestDoc.h"

#include "analysis/ToneAreaData.h"
#include "music/CTempoMap.h"
#include "recog/RecogInstrSet.h"

#include "../FatalTest.h"
#include "../export/QStringPrint.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RecogEditsHarmonies, DeleteSetAndRecognise)
{
    auto doc = editstest::doc("voice 0: 60@0-3\nharm C@0-1 G@1-2 F@2-3");
    RecogEdits* edits = doc->edits();
    RecogSel sel;
    sel.setHarmonies({1, 2});
    sel.position = CFraction(3, 1);
    ASSERT_TRUE(edits->canEditHarmonies(sel));
    EXPECT_FALSE(edits->canEditTones(sel));
    // Removing G and F leaves C at 0-1. The cursor goes from 3 to 1, where the first deleted
    // harmony began, and the selection becomes empty.
    edits->deleteHarmonies(sel);
    EXPECT_EQ(editstest::harmonies(*doc), "0/2@0-1");
    EXPECT_EQ(editstest::selection(sel), "none @1 a0");
    EXPECT_FALSE(doc->harmonies().params.active) << "hand-edited harmonies are no longer recognised";

    sel.setHarmonies({0});
    // The chord arguments are type, root and bass, while the text form puts the root first:
    // CChord(3, 9, 9) reads back as "9/3".
    edits->setHarmonyChord(sel, CChord(3, 9, 9));
    EXPECT_EQ(editstest::harmonies(*doc), "9/3@0-1");
    EXPECT_EQ(editstest::selection(sel), "harmonies 0 @1 a0");
    EXPECT_EQ(doc->editor()->stepTexts(), (QStringList{"Harmonien löschen", "Harmonie(n) bearbeiten"}));

    // A tone selection or none: refused.
    RecogSel none;
    edits->deleteHarmonies(none);
    edits->setHarmonyChord(none, CChord());
    // The count is still 2 because a refused edit must not leave an empty step on the undo stack.
    EXPECT_EQ(doc->editor()->stepCount(), 2);
}

TEST(RecogEditsHarmonies, RecogniseFromTheCarpet)
{
    // The tone areas of a C major chord (C3 loudest, C4, E4, G4) over the
    // placeholder's ten samples; 0.04 s per whole note.
    RecogDoc doc;
    BeatTable& beats = doc.beatTable();
    beats.startTick = 0;
    beats.tempoMap = CTempoMap(0.04);
    ToneAreaData& areas = doc.toneAreaData();
    for (int pitch : {48, 60, 64, 67}) {
        std::vector<float>& cum = areas.m_cumBackgr[size_t(pitch - areas.minPitch())];
        // A straight ramp in a running sum means a constant level: any span of k samples adds 4k
        // for pitch 48 and 2k for the other three.
        for (size_t i = 0; i < cum.size(); ++i)
            cum[i] = float(i) * (pitch == 48 ? 4.0f : 2.0f);
    }
    RecogHarmony g;
    // Starts from a wrong chord with root 7, so that root 0 below can come only from recognition.
    g.chord = CChord(2, 7, 7);
    g.begin = CFraction(0, 1);
    g.end = CFraction(1, 2);
    doc.harmonies().harmonies = {g};
    doc.harmonies().resort();
    doc.recalcVoiceChords();
    RecogSel sel;
    sel.setHarmonies({0});
    doc.edits()->recogSelHarmonies(sel);
    // value(0) yields a default chord if the list is empty, so a failure is reported instead of
    // reading out of range.
    EXPECT_EQ(doc.harmonies().harmonies.value(0).chord, CChord(2, 0, 0));
    EXPECT_EQ(doc.editor()->stepTexts(), QStringList{"Harmonien aus Tonteppich erkennen"});
    EXPECT_EQ(editstest::selection(sel), "harmonies 0 @0 a0");
}

namespace {

// 30 s with an onset click every 0.5 s (120 bpm) from tick 23 on: bars of
// four beats start at ticks 23, 223, 423 ...
class RecogEditsBeatsFixture : public ::testing::Test
{
protected:
    static constexpr int n = 3000;

    // The order matters: beat recognition reads the onset and tone area data through pointers, so
    // both are filled first. The result is then reset to one voice to match the voice table.
    void SetUp() override
    {
        doc.setAnalysisFormat(5, 2, n, n * 0.01);
        OnsetValues2& onsets = doc.onsetValues();
        onsets.init(RecogInstrSet(), 21, 108, 440.0, n);
        std::fill(onsets.intensity.begin(), onsets.intensity.end(), 0.0f);
        // Clicks fall on ticks 23, 73, 123 up to 2973; every other tick stays at zero.
        for (int t = 23; t < n; t += 50)
            onsets.intensity[size_t(t)] = 1.0f;
        ToneAreaData& areas = doc.toneAreaData();
        areas.init(21, 108, 440.0, n);
        // A flat level carries no timing, which leaves the onset clicks as the cue for the beats.
        std::fill(areas.m_amplBase.begin(), areas.m_amplBase.end(), 0.01f);
        BeatTable& beats = doc.beatTable();
        beats.init(n, 0.01, doc.recogMethod(), RecogInstrSet());
        beats.recogBeats(&areas, &onsets, doc.recogMethod(), RecogInstrSet());
        doc.voiceTable().setDefaultLayout(0, 1);
        doc.result().reset(1);
        doc.recalcVoiceChords();
    }

    // Runs before the document member is destroyed, so a finishing run started by an edit is ended
    // while its document still exists.
    void TearDown() override { doc.editor()->stopFinishing(); }

    QVector<int> positions() const
    {
        QVector<int> p;
        for (const BeatMarker& m : doc.beatTable().markers)
            p.append(m.position);
        return p;
    }

    RecogDoc doc;
};

} // namespace

TEST_F(RecogEditsBeatsFixture, MarkerTypeKeepsTheSelectionDeleteEmptiesIt)
{
    doc.beatTable().markers = {BeatMarker{23, 0}, BeatMarker{73, 1}, BeatMarker{223, 0}};
    RecogSel sel;
    sel.setBeats({0, 2});
    doc.edits()->setBeatMarkerType(sel, 1);
    EXPECT_EQ(doc.beatTable().markers, (QVector<BeatMarker>{{23, 1}, {73, 1}, {223, 1}}));
    EXPECT_EQ(editstest::selection(sel), "beats 0 2 @0 a0");
    // Reuses the selection kept by the type change. Indices 0 and 2 go, which leaves the marker at
    // 73.
    doc.edits()->deleteBeatMarkers(sel);
    EXPECT_EQ(positions(), QVector<int>{73});
    EXPECT_EQ(editstest::selection(sel), "none @0 a0");
    EXPECT_EQ(doc.editor()->stepTexts(), (QStringList{"Schlagmarke (Eigenschaften)", "Schlagmarke(n) löschen"}));
    RecogSel undone;
    // Index 0 undoes both steps at once, so the markers come back with their first types too.
    doc.editor()->setIndex(0, &undone);
    EXPECT_EQ(doc.beatTable().markers, (QVector<BeatMarker>{{23, 0}, {73, 1}, {223, 0}}));
}

TEST_F(RecogEditsBeatsFixture, OneTapClearsItsMarginAndAddsAtMostOneBarLine)
{
    struct Case {
        double tap;
        double scale;
        // Largest distance in ticks allowed between the tap and the new bar line; it shrinks with
        // the scale, 10 at 1.0 and 5 at 0.5.
        int window;
    };
    // Ticks of 0.01 s, 4/4: margin max(w, 60).
    const Case cases[] = {{1.0, 1.0, 10}, {1.3, 1.0, 10}, {1.3, 0.5, 5}, {1.26, 0.5, 5}};
    for (const Case& c : cases) {
        // Rounded, because truncation would lose a tick if the product fell just below a whole
        // number.
        const int p = int(std::lround(c.tap * 100));
        // Probes both edges of the margin. For a tap at 1.3 s, p is 130: the markers at 70, 130
        // and 190 must go, those at 69 and 191 must stay.
        doc.beatTable().markers = {BeatMarker{p - 61, 1}, BeatMarker{p - 60, 0}, BeatMarker{p, 1},
                                   BeatMarker{p + 60, 1}, BeatMarker{p + 61, 0}};
        RecogSel sel;
        doc.edits()->setRecordedBeats(sel, {c.tap}, c.scale);
        const QVector<BeatMarker>& markers = doc.beatTable().markers;
        ASSERT_GE(markers.size(), 2) << c.tap;
        ASSERT_LE(markers.size(), 3) << c.tap;
        EXPECT_EQ(markers.first(), (BeatMarker{p - 61, 1})) << c.tap;
        EXPECT_EQ(markers.last(), (BeatMarker{p + 61, 0})) << c.tap;
        // Both outcomes are accepted: a bar line near the tap, which is then selected, or no new
        // marker and an empty selection.
        if (markers.size() == 3) {
            EXPECT_EQ(markers[1].type, 0);
            EXPECT_LE(std::abs(markers[1].position - p), c.window) << c.tap << " scale " << c.scale;
            EXPECT_EQ(editstest::selection(sel), "beats 1 @0 a0");
        } else {
            EXPECT_EQ(editstest::selection(sel), "none @0 a0");
        }
        EXPECT_EQ(doc.editor()->stepTexts().last(), "Taktschläge klopfen");
    }
}

TEST_F(RecogEditsBeatsFixture, TappedBarsBecomeBarLinesOnTheClicks)
{
    // Taps a little early or late on the first beat of bars 2 to 12.
    QVector<double> taps;
    for (int bar = 1; bar <= 11; ++bar)
        taps.append((23 + 200 * bar) * 0.01 + (bar % 3 - 1) * 0.03);
    // These two markers lie 200 ticks or more from the exact bar positions tapped, so they survive
    // and frame the new ones.
    doc.beatTable().markers = {BeatMarker{23, 0}, BeatMarker{2823, 1}};
    RecogSel sel;
    EXPECT_TRUE(doc.edits()->setRecordedBeats(sel, taps, 1.0));
    const QVector<int> p = positions();
    // Stops here on a wrong count, since the loop below indexes by the number of taps.
    ASSERT_EQ(p.size(), taps.size() + 2);
    EXPECT_EQ(p.first(), 23);
    EXPECT_EQ(p.last(), 2823);
    for (int i = 0; i < taps.size(); ++i) {
        EXPECT_EQ(p[i + 1], 23 + 200 * (i + 1)) << "bar " << i + 2;
        EXPECT_EQ(doc.beatTable().markers[i + 1].type, 0);
    }
    ASSERT_TRUE(sel.isBeats());
    EXPECT_EQ(sel.beats.size(), taps.size());
    // The selection holds just the new bar lines, indices 1 to 11 of 13 markers.
    EXPECT_EQ(sel.beats.first(), 1);
    EXPECT_EQ(sel.beats.last(), taps.size());
    // One undo step puts the markers back.
    EXPECT_EQ(doc.editor()->stepCount(), 1);
    RecogSel undone;
    doc.editor()->setIndex(0, &undone);
    EXPECT_EQ(positions(), (QVector<int>{23, 2823}));
}

TEST_F(RecogEditsBeatsFixture, NoTapsIsFatal)
{
    RecogSel sel;
    EXPECT_FATAL(doc.edits()->setRecordedBeats(sel, {}, 1.0), "Invalid beat-times vector length");
}

TEST(RecogEditsVoiceTable, FewerVoicesKeepTheFirstUserDataAndDropAllTones)
{
    auto doc = editstest::doc("staves treble:2 bass\nvoice 0: 60@0-1\nvoice 1: 64@0-1\nvoice 2: 36@0-1");
    // Tags the voices 100, 101 and 102 to show which entries are carried over.
    for (int v = 0; v < 3; ++v)
        doc->voiceTable().voiceValues()[v].userData = QVariant(100 + v);
    VoiceTable two;
    two.setDefaultLayout(0, 2);
    // Pitch limits of 0 and 127 are put in to be replaced: the edit must set them to the
    // document's own lowest and highest pitch.
    two.voiceValues()[0].minPitch = 0;
    two.voiceValues()[1].maxPitch = 127;
    // Cursor 1/2 and anchor voice 2 both become invalid, as the new table has voices 0 and 1 and
    // no tones.
    RecogSel sel = editstest::selTones({RecogSelTone(1, 0)}, 2, CFraction(1, 2));
    doc->edits()->setVoiceTable(sel, two, "Vorlage", -1);
    doc->editor()->stopFinishing();
    ASSERT_EQ(doc->voiceTable().voiceCount(), 2);
    EXPECT_EQ(doc->voiceTable().voiceValues()[0].userData, QVariant(100));
    EXPECT_EQ(doc->voiceTable().voiceValues()[1].userData, QVariant(101));
    EXPECT_EQ(doc->voiceTable().voiceValues()[0].minPitch, doc->minPitch());
    EXPECT_EQ(doc->voiceTable().voiceValues()[1].maxPitch, doc->maxPitch());
    EXPECT_EQ(doc->result().tones, (QVector<QVector<RecogTone>>(2)));
    // The cursor is kept inside the new (empty) piece and the anchor inside
    // the new table.
    EXPECT_EQ(editstest::selection(sel), "none @0 a1");
    EXPECT_EQ(doc->editor()->stepTexts(), QStringList{"Vorlage"});

    RecogSel undone;
    doc->editor()->setIndex(0, &undone);
    doc->editor()->stopFinishing();
    EXPECT_EQ(doc->voiceTable().voiceCount(), 3);
    // The dropped third voice returns with its tone and its tag, so the undo step has to keep more
    // than the layout.
    EXPECT_EQ(editstest::tones(*doc, 2), "36@0-1");
    EXPECT_EQ(doc->voiceTable().voiceValues()[2].userData, QVariant(102));
}
