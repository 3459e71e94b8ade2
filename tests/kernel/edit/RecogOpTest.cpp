/*
 * Drives the undoable operations directly, without the editor's step list. An operation is built
 * from the document and a selection. The drag kinds then take their new value through setNew,
 * which reports whether it differs from the starting one, while others get it in the constructor.
 * apply(true) writes the new state and apply(false) the old one, and the change mask says which
 * parts were touched. The tests alter the fixture's document between these calls to show what an
 * operation stores itself.
 */
#include "analysis/ToneRecog.h"
#include "document/RecogDoc.h"
#include "edit/RecogOpActive.h"
#include "edit/RecogOpBeatTabDrag.h"
#include "edit/RecogOpFinish.h"
#include "edit/RecogOpHarmoniesDrag.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogOpStdPitchFrq.h"
#include "edit/RecogOpTonesDrag.h"
#include "edit/RecogOpVoiceTab.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Sets pitch and sample range only; rhythm and quantised positions keep their defaults, so tests
// that depend on them must fill them in.
RecogTone recogOpTestTone(int pitch, int beginSample, int endSample)
{
    RecogTone t;
    t.pitch = pitch;
    t.beginSample = beginSample;
    t.endSample = endSample;
    return t;
}

// Three voices with a few tones each and two harmonies.
class RecogOpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.voiceTable().setDefaultLayout(1, 3);
        ASSERT_EQ(doc.voiceTable().voiceCount(), 3);
        // The result needs one tone list per voice, so the count matches the layout above.
        doc.result().reset(3);
        auto& tones = doc.result().tones;
        // Pitch 21 is there for the tuning test, where it is the lowest pitch and cannot be
        // lowered.
        tones[0] = { recogOpTestTone(60, 0, 3), recogOpTestTone(21, 3, 6) };
        tones[1] = { recogOpTestTone(48, 0, 5) };
        tones[2] = { recogOpTestTone(72, 1, 4), recogOpTestTone(74, 4, 8) };
        // The lists were assigned directly, so the indices have to be brought up to date by hand.
        doc.result().updateIndices(-1, true, true);
        RecogHarmony c;
        c.chord = CChord(2, 0, 0);
        RecogHarmony a;
        a.chord = CChord(3, 9, 4);
        a.begin = CFraction(1, 4);
        a.end = CFraction(1, 2);
        doc.harmonies().harmonies = { c, a };
        doc.harmonies().resort();
        // Every voice starts as recognised, with the ensemble flag synchronised, so a test can see
        // an operation switch one of them off.
        for (VoiceValues& v : doc.voiceTable().voiceValues()) {
            v.active = true;
            v.syncEnsRecog();
        }
    }

    RecogDoc doc;
    RecogSel sel;
};

} // namespace

TEST_F(RecogOpFixture, MaskSoundAndFinishKind)
{
    struct Case {
        const char* name;
        // A factory rather than an object: each operation is built inside the loop and freed at
        // the end of its round.
        std::function<RecogOp*()> make;
        // Masks are sums of bits, read before any apply. For example, 96 is 64 + 32, and 112 adds
        // 16 to that.
        int mask;
        bool sound;
        // Can depend on the direction of a switch: turning recognition on gives 0 and turning it
        // off gives 1, with the same mask.
        int finishKind;
    };
    RecogDoc* d = &doc;
    const Case cases[] = {
        { "BeatTabDrag", [&] { return new RecogOpBeatTabDrag(d, sel); }, 232, false, 0 },
        // The snapshot's mask is set by its first apply.
        { "Finish", [&] { return new RecogOpFinish(d, sel); }, 0, false, 1 },
        { "HarmoniesActive on", [&] { return new RecogOpHarmoniesActive(d, sel, true); }, 192, false, 0 },
        { "HarmoniesActive off", [&] { return new RecogOpHarmoniesActive(d, sel, false); }, 192, false, 1 },
        { "HarmoniesDisplaySett",
          [&] { return new RecogOpHarmoniesDisplaySett(d, sel, RecogHarmoniesDisplaySett()); }, 128, false, 2 },
        { "HarmoniesDrag", [&] { return new RecogOpHarmoniesDrag(d, sel); }, 224, false, 1 },
        { "HarmoniesParamsDrag", [&] { return new RecogOpHarmoniesParamsDrag(d, sel); }, 128, false, 0 },
        { "MidiExportSett", [&] { return new RecogOpMidiExportSett(d, sel, MidiExportSettings()); }, 512, false, 2 },
        { "MusicKey", [&] { return new RecogOpMusicKey(d, sel, CMusicKey()); }, 224, false, 0 },
        { "ParamsDrag", [&] { return new RecogOpParamsDrag(d, sel); }, 32, false, 0 },
        { "QuantDrag", [&] { return new RecogOpQuantDrag(d, sel); }, 32, false, 0 },
        { "RecogExportSett", [&] { return new RecogOpRecogExportSett(d, sel, RecogExportSettings()); }, 256, false,
          2 },
        { "StdPitchFrq", [&] { return new RecogOpStdPitchFrq(d, sel, 442.0); }, 226, true, 0 },
        { "TonesDrag", [&] { return new RecogOpTonesDrag(d, sel); }, 96, false, 1 },
        { "VoiceTabActive on", [&] { return new RecogOpVoiceTabActive(d, sel, 1, true); }, 112, true, 0 },
        { "VoiceTabActive off", [&] { return new RecogOpVoiceTabActive(d, sel, 1, false); }, 112, true, 1 },
        { "VoiceTabValuesDrag", [&] { return new RecogOpVoiceTabValuesDrag(d, sel); }, 16, false, 0 },
        { "VoiceTabXml", [&] { return new RecogOpVoiceTabXml(d, sel, QString()); }, 16, true, 2 },
        { "VoiceTabXmlDrag", [&] { return new RecogOpVoiceTabXmlDrag(d, sel, QString()); }, 16, false, 2 },
    };
    for (const Case& c : cases) {
        std::unique_ptr<RecogOp> op(c.make());
        EXPECT_EQ(op->changeMask(), c.mask) << c.name;
        EXPECT_EQ(op->affectsSound(), c.sound) << c.name;
        EXPECT_EQ(op->finishKind(), c.finishKind) << c.name;
        EXPECT_FALSE(op->isDragging()) << c.name;
        EXPECT_TRUE(op->selAfter().isEmpty()) << c.name;
    }
    RecogSel after;
    after.anchorVoice = 1;
    // Built just to read its properties. It is not applied, so the empty layout and lists never
    // reach the document.
    RecogOpVoiceTab tab(d, sel, after, QString(), {}, {}, -1);
    // 113 is 112 + 1; the operations in the table above all have even masks.
    EXPECT_EQ(tab.changeMask(), 113);
    EXPECT_TRUE(tab.affectsSound());
    EXPECT_EQ(tab.finishKind(), 0);
    EXPECT_EQ(tab.selAfter().anchorVoice, 1); // given at once
}

TEST_F(RecogOpFixture, VoiceTableOperations)
{
    // Copies, because the operations below replace the document's own table and tones.
    const QString xml3 = doc.voiceTable().layoutXml();
    const auto values3 = doc.voiceTable().voiceValues();
    const auto tones3 = doc.result().tones;
    VoiceTable two;
    two.setDefaultLayout(1, 2);
    RecogSel after;
    // The second reference points to voice 2, which the two-voice table lacks. Applying must drop
    // it and keep (0, 0).
    after.setTones({ RecogSelTone(0, 0), RecogSelTone(2, 0) });
    RecogOpVoiceTab tab(&doc, after, after, two.layoutXml(), two.voiceValues(),
                        { tones3[0], tones3[1] }, 2);
    tab.apply(true);
    EXPECT_EQ(doc.voiceTable().voiceCount(), 2);
    EXPECT_EQ(doc.result().tones.size(), 2);
    EXPECT_EQ(tab.selAfter().selTones, QVector<RecogSelTone>({ RecogSelTone(0, 0) }));
    EXPECT_EQ(doc.contentInfo().file.instrSet.mask, 1); // content info not valid: kept
    tab.apply(false);
    EXPECT_EQ(doc.voiceTable().voiceCount(), 3);
    EXPECT_EQ(doc.voiceTable().layoutXml(), xml3);
    EXPECT_EQ(doc.voiceTable().voiceValues(), values3);
    EXPECT_EQ(doc.result().tones, tones3);

    // The drag compares with its start text, not with the document's text.
    RecogOpVoiceTabXmlDrag drag(&doc, sel, two.layoutXml());
    // The start text is the two-voice layout although the document has three voices again. That is
    // why the two-voice text counts as unchanged and the document's present text as new.
    EXPECT_FALSE(drag.setNew(two.layoutXml()));
    EXPECT_TRUE(drag.setNew(xml3));
    drag.apply(true);
    EXPECT_EQ(doc.voiceTable().layoutXml(), xml3);
    // The document held the three-voice layout all along, so undo must end there too and not at
    // the start text.
    drag.apply(false);
    EXPECT_EQ(doc.voiceTable().layoutXml(), xml3);

    RecogOpVoiceTabXml plain(&doc, sel, two.layoutXml());
    plain.apply(true);
    // Writing a layout text changes the voice count along with it, and undo has to bring both
    // back.
    EXPECT_EQ(doc.voiceTable().voiceCount(), 2);
    plain.apply(false);
    EXPECT_EQ(doc.voiceTable().layoutXml(), xml3);
    EXPECT_EQ(doc.voiceTable().voiceCount(), 3);
}

TEST_F(RecogOpFixture, StdPitchOneSemitoneUpLowersTonesAndChords)
{
    const auto before = doc.result().tones;
    // 466.16 / 440 is one equal-tempered semitone. With a higher reference the same sound gets a
    // lower name, so 60 becomes 59 and 74 becomes 73.
    RecogOpStdPitchFrq op(&doc, sel, 466.16);
    op.apply(true);
    EXPECT_EQ(doc.stdPitch(), 466.16);
    // The tone recogniser follows the tuning.
    EXPECT_EQ(doc.toneRecog()->stdPitchFrq(), 466.16);
    EXPECT_EQ(doc.result().tones[0][0].pitch, 59);
    EXPECT_EQ(doc.result().tones[0][1].pitch, 21); // the lowest pitch stays
    EXPECT_EQ(doc.result().tones[2][1].pitch, 73);
    // Roots and basses wrap within the octave: 0 goes to 11, while 9 goes to 8 and bass 4 to 3.
    EXPECT_EQ(doc.harmonies().harmonies[0].chord.root, 11);
    EXPECT_EQ(doc.harmonies().harmonies[0].chord.bass, 11);
    EXPECT_EQ(doc.harmonies().harmonies[1].chord.root, 8);
    EXPECT_EQ(doc.harmonies().harmonies[1].chord.bass, 3);
    // The key moves along with the tones and chords, and undo resets it to the default.
    EXPECT_NE(doc.result().key, CMusicKey());
    op.apply(false);
    EXPECT_EQ(doc.stdPitch(), 440.0);
    EXPECT_EQ(doc.toneRecog()->stdPitchFrq(), 440.0);
    EXPECT_EQ(doc.result().tones, before);
    EXPECT_EQ(doc.harmonies().harmonies[0].chord.root, 0);
    EXPECT_EQ(doc.result().key, CMusicKey());

    // 0.47 semitones change only the standard pitch.
    RecogOpStdPitchFrq small(&doc, sel, 452.0);
    // Starts from 440 again after the undo. The shift is less than a whole semitone, so tones and
    // chords keep their names.
    small.apply(true);
    EXPECT_EQ(doc.stdPitch(), 452.0);
    EXPECT_EQ(doc.toneRecog()->stdPitchFrq(), 452.0);
    EXPECT_EQ(doc.result().tones, before);
    EXPECT_EQ(doc.harmonies().harmonies[1].chord.root, 9);
}

TEST_F(RecogOpFixture, TonesDrag)
{
    RecogOpTonesDrag op(&doc, sel);
    // Setting the tones the document already has reports no change, and applying then leaves every
    // voice flag on.
    EXPECT_FALSE(op.setNew(doc.result().tones));
    op.apply(true);
    EXPECT_EQ(op.changeMask(), 96);
    for (const VoiceValues& v : doc.voiceTable().voiceValues())
        EXPECT_TRUE(v.active);

    // Editing one tone of voice 2 switches off voice 2 only.
    const auto before = doc.result().tones;
    auto edited = before;
    edited[2][0].pitch = 71;
    RecogSel after;
    // Voice 2 has two tones, so index 9 refers to nothing.
    after.setTones({ RecogSelTone(2, 0), RecogSelTone(2, 9) });
    RecogOpTonesDrag edit(&doc, sel);
    EXPECT_TRUE(edit.setNew(edited, &after));
    edit.apply(true);
    // 112 is 96 + 16: the extra bit appears because a voice flag was switched in this apply.
    EXPECT_EQ(edit.changeMask(), 112);
    EXPECT_TRUE(doc.voiceTable().voiceValues()[0].active);
    EXPECT_TRUE(doc.voiceTable().voiceValues()[1].active);
    EXPECT_FALSE(doc.voiceTable().voiceValues()[2].active);
    EXPECT_FALSE(doc.voiceTable().voiceValues()[2].ensRecog.active);
    EXPECT_EQ(doc.result().tones[2][0].pitch, 71);
    // The stale reference of the selection after is dropped.
    EXPECT_EQ(edit.selAfter().selTones, QVector<RecogSelTone>({ RecogSelTone(2, 0) }));
    // Applying the same state again flips no flag.
    edit.apply(true);
    EXPECT_EQ(edit.changeMask(), 96);
    edit.apply(false);
    // The mask is worked out anew in each apply. Undo switches the flag back, so the extra bit
    // returns.
    EXPECT_EQ(edit.changeMask(), 112);
    EXPECT_TRUE(doc.voiceTable().voiceValues()[2].active);
    EXPECT_EQ(doc.result().tones, before);

    // A list returning to its former content gets its flag back.
    EXPECT_FALSE(edit.setNew(before));
}

TEST_F(RecogOpFixture, ActiveOperationsUndo)
{
    RecogOpHarmoniesActive off(&doc, sel, false);
    off.apply(true);
    EXPECT_FALSE(doc.harmonies().params.active);
    // Empties the list outside the operation. Undo can pass only if the operation holds the
    // harmonies themselves as well as the flag.
    doc.harmonies().harmonies.clear();
    off.apply(false);
    EXPECT_TRUE(doc.harmonies().params.active);
    EXPECT_EQ(doc.harmonies().harmonies.size(), 2);

    RecogOpVoiceTabActive voiceOff(&doc, sel, 1, false);
    voiceOff.apply(true);
    EXPECT_FALSE(doc.voiceTable().voiceValues()[1].active);
    // The same check for one voice: its tones must come back from the operation's own copy.
    doc.result().tones[1].clear();
    voiceOff.apply(false);
    EXPECT_TRUE(doc.voiceTable().voiceValues()[1].active);
    ASSERT_EQ(doc.result().tones[1].size(), 1);
    EXPECT_EQ(doc.result().tones[1][0].pitch, 48);
}

TEST_F(RecogOpFixture, SettingsWriteTheirValue)
{
    RecogOpParamsDrag params(&doc, sel);
    RecogParams p = doc.result().params;
    // An equal value is reported as no change; adding 1.0 to one field is enough to make it
    // differ.
    EXPECT_FALSE(params.setNew(p));
    p.stepBonus += 1.0;
    EXPECT_TRUE(params.setNew(p));
    params.apply(true);
    EXPECT_EQ(doc.result().params, p);
    params.apply(false);
    EXPECT_EQ(doc.result().params, params.before());

    RecogOpQuantDrag quant(&doc, sel);
    CQuantSettings q = doc.result().quant;
    q.triplet = !q.triplet;
    // Set by hand so that the false below must come from the apply: a new quantisation makes the
    // segment rhythm out of date.
    doc.result().segmentRhythmValid = true;
    EXPECT_TRUE(quant.setNew(q));
    quant.apply(true);
    EXPECT_EQ(doc.result().quant, q);
    EXPECT_FALSE(doc.result().segmentRhythmValid);

    CMusicKey key;
    key.fifths = 2;
    RecogOpMusicKey keyOp(&doc, sel, key);
    keyOp.apply(true);
    EXPECT_EQ(doc.result().key, key);
    // The document had the default key before, so undo returns to that.
    keyOp.apply(false);
    EXPECT_EQ(doc.result().key, CMusicKey());
}

TEST_F(RecogOpFixture, HarmoniesDragSwitchesRecognitionOffAndRebuildsAccompaniment)
{
    QVector<VoiceValues>& values = doc.voiceTable().voiceValues();
    // Turns voice 1 into an accompaniment. Its active flag is still on from the fixture, and its
    // pitch range is limited to 36 to 72.
    values[1].type = VoiceValues::Acc;
    values[1].minPitch = 36;
    values[1].maxPitch = 72;
    // Taken before the edit: the accompaniment list holds the fixture's single tone 48, which no
    // harmony produced.
    const auto accBefore = doc.result().tones[1];
    const auto before = doc.harmonies().harmonies;

    RecogOpHarmoniesDrag same(&doc, sel);
    EXPECT_FALSE(same.setNew(before));

    RecogOpHarmoniesDrag op(&doc, sel);
    auto edited = before;
    edited[1].chord = CChord(2, 7, 7);
    EXPECT_TRUE(op.setNew(edited));
    op.apply(true);
    // Editing harmonies by hand switches their recognition off, and undo must switch it on again.
    EXPECT_FALSE(doc.harmonies().params.active);
    EXPECT_EQ(doc.harmonies().harmonies[1].chord.root, 7);
    EXPECT_NE(doc.result().tones[1], accBefore); // rebuilt from the harmonies
    EXPECT_FALSE(doc.result().tones[1].isEmpty());
    EXPECT_EQ(doc.result().tones[0].size(), 2); // not an accompaniment: untouched
    op.apply(false);
    EXPECT_TRUE(doc.harmonies().params.active);
    EXPECT_EQ(doc.harmonies().harmonies, before);
    // Undo brings back the stored tone 48 rather than building the accompaniment again from the
    // old harmonies.
    EXPECT_EQ(doc.result().tones[1], accBefore);
}

TEST_F(RecogOpFixture, MelodyAccompanimentFollowsTheMelody)
{
    // One staff with a melody and its accompaniment.
    const char* const layout = "<layout><staves><staffLayout description=\"Lied\"><sound instr=\"0\"/>"
                               "<sound instr=\"0\"/></staffLayout></staves></layout>";
    // Two sounds in one staff give two voices, replacing the fixture's three; the voice values and
    // the result are therefore sized to 2 as well.
    doc.voiceTable().setLayoutXml(QLatin1String(layout));
    doc.voiceTable().setVoiceValues(QVector<VoiceValues>(2, VoiceValues(0)));
    ASSERT_EQ(doc.voiceTable().voiceCount(), 2);
    doc.voiceTable().voiceValues()[1].type = VoiceValues::AccForMel;
    // Precondition of the test: the staff must count as melody with accompaniment once voice 1 has
    // its type.
    ASSERT_TRUE(doc.voiceTable().isMelodyWithAccStaff(0));
    doc.result().reset(2);
    RecogTone melody;
    melody.pitch = 67;
    // Rhythm and quantised positions are set alike, from 0 to 1/2, since this tone is not made by
    // the helper above.
    melody.rhythmBegin = melody.quantBegin = CFraction(0, 1);
    melody.rhythmEnd = melody.quantEnd = CFraction(1, 2);
    // Voice 1 is left empty, so any tone found there after the apply was generated by it.
    doc.result().tones[0] = { melody };
    doc.result().updateIndices(-1, true, true);

    RecogOpTonesDrag op(&doc, sel);
    auto tones = doc.result().tones;
    tones[0][0].pitch = 69;
    EXPECT_TRUE(op.setNew(tones));
    op.apply(true);
    // The melody voice is switched off; its accompaniment stays recognised
    // and was built again for the changed melody.
    EXPECT_FALSE(doc.voiceTable().voiceValues()[0].active);
    EXPECT_TRUE(doc.voiceTable().voiceValues()[1].active);
    EXPECT_FALSE(doc.result().tones[1].isEmpty());
    op.apply(false);
    // The accompaniment was empty before the edit, so undo must remove the generated tones again.
    EXPECT_TRUE(doc.result().tones[1].isEmpty());
}

// The snapshot writes the finished result in both directions, with the
// neural methods also the onset segments when they differ.
TEST_F(RecogOpFixture, FinishSnapshotRestoresTheResult)
{
    // Guards the mask check below, which expects the onset segments to take part.
    ASSERT_GT(doc.recogMethod(), 3);
    const OnsetSegmentParams segParams = doc.onsetValues().segParams;
    const auto tones = doc.result().tones;
    RecogOpFinish snapshot(&doc, sel);
    snapshot.apply(true);
    // Nothing differs yet, so the segment bit is missing: 224 here against 228, which is 224 + 4,
    // after the parameters change.
    EXPECT_EQ(snapshot.changeMask(), 224);

    OnsetSegmentParams other = segParams;
    other.sensitivity = 0.25;
    // Changes one parameter and hands the existing segment data back, so a difference in the
    // parameters alone must be noticed.
    doc.onsetValues().setSegmentData(other, doc.onsetValues().segData);
    // Damages the result outside the operation; the tones and both harmonies must then come from
    // the snapshot.
    doc.result().tones[1].clear();
    doc.harmonies().harmonies.clear();
    snapshot.apply(false);
    EXPECT_EQ(snapshot.changeMask(), 228);
    EXPECT_TRUE(doc.onsetValues().segParams == segParams);
    EXPECT_EQ(doc.result().tones, tones);
    EXPECT_EQ(doc.harmonies().harmonies.size(), 2);
}
