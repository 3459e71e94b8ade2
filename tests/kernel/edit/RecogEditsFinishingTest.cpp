/*
 * Checks how edits behave while the editor's finishing run is busy. The fixture's step hook parks
 * a run in its first step, so a test can act at a known moment instead of racing the run. Tone and
 * harmony edits must then be refused without a trace, while beat marker and voice table edits must
 * stop the run and start another. The hook and the test talk through the atomics hold and held,
 * and starts counts the runs.
 */
#include "RecogEditsTestDoc.h"

#include "app/Kernel.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "edit/Clipboard.h"
#include "music/RhythmRaster.h"

#include "TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using editstest::selTones;

namespace {

// A transcription whose finishing run is held after its first step until
// released or cancelled.
class RecogEditsFinishingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc = editstest::doc("staves treble bass\nvoice 0: 60@0-1/4 60@1/4-1/2 64@1/2-1\nvoice 1: 36@0-1\n"
                             "harm C@0-1");
        editor = doc->editor();
        QObject::connect(editor, &RecogEditor::si_finishingChanged, [this](bool on) {
            if (on)
                ++starts;
        });
        editor->setFinishingStepHook([this](int step, CBackgrWorkProt* prot, RecogEditor::FinishingResult&) {
            // hold is read when the step is reached, so a run started before holdARun passes
            // straight through. As hold stays set after a cancel, the next run is parked as well.
            if (step == 0 && hold) {
                held = true;
                // Ends when the test clears hold or when poll reports that the run was cancelled.
                // Without the poll a stopped run would wait here for as long as hold is set.
                while (hold && prot->poll())
                    QThread::msleep(2);
                // Cleared on the way out, so that a later wait for held means the new run and not
                // the old one.
                held = false;
            }
        });
    }

    void TearDown() override
    {
        // Releases a parked step before stopping the run. This belongs here and not in a
        // destructor: the hook captures this and uses hold and held, which are destroyed after
        // TearDown.
        hold = false;
        editor->stopFinishing();
    }

    void holdARun()
    {
        hold = true;
        editor->startFinishing();
        // isFinishing alone would not do: only held shows that the run has reached the parked
        // step.
        ASSERT_TRUE(testsupport::waitUntil([this] { return held.load(); }));
        ASSERT_TRUE(editor->isFinishing());
    }

    Kernel kernel;
    std::unique_ptr<RecogDoc> doc;
    RecogEditor* editor = nullptr;
    std::atomic<bool> hold{false};
    std::atomic<bool> held{false};
    int starts = 0;
};

} // namespace

TEST_F(RecogEditsFinishingFixture, ToneAndHarmonyEditsChangeNothingWhileARunIsBusy)
{
    // Filled before the run starts, so that the refused paste below is due to the run and not to
    // an empty clipboard.
    kernel.clipboard()->copyTones(*doc, selTones({RecogSelTone(0, 2)}));
    holdARun();
    RecogEdits* edits = doc->edits();
    const auto tones = doc->result().tones;
    const auto harmonies = doc->harmonies().harmonies;
    // Two adjoining tones of pitch 60, which could be joined if no run were busy. The cursor at
    // 1/4 likewise has a tone ending there to delete.
    const RecogSel toneSel = selTones({RecogSelTone(0, 0), RecogSelTone(0, 1)});
    RecogSel harmonySel;
    harmonySel.setHarmonies({0});
    RecogSel cursor;
    cursor.position = CFraction(1, 4);

    EXPECT_FALSE(edits->canEditTones(toneSel));
    EXPECT_FALSE(edits->canEditHarmonies(harmonySel));
    EXPECT_FALSE(edits->canDeleteToneAtCursor(cursor, true));
    EXPECT_FALSE(edits->canJoinTones(toneSel));
    EXPECT_FALSE(edits->canTransposeTones(toneSel, 1));
    EXPECT_FALSE(edits->canPasteTones());
    RecogSel sel = toneSel;
    edits->deleteTones(sel);
    edits->joinTones(sel);
    edits->moveTonesToVoice(sel, 1);
    edits->transposeTones(sel, 1);
    edits->quantTones(sel);
    edits->scaleToneDurations(sel, CFraction(2, 1), true, true);
    EXPECT_FALSE(edits->setToneDurationExpr(sel, "x*2", false));
    EXPECT_FALSE(edits->setToneVelocityExpr(sel, "x/2"));
    EXPECT_FALSE(edits->setToneTimesExpr(sel, "x", "x", true, RhythmRaster(16, false)));
    QString message;
    EXPECT_FALSE(edits->pasteTones(sel, message));
    EXPECT_EQ(message, "Einfügen von Tönen aus der Zwischenablage ist derzeit nicht möglich.");
    EXPECT_EQ(sel, toneSel);
    RecogSel c = cursor;
    edits->deleteToneAtCursor(c, true);
    RecogSel h = harmonySel;
    edits->deleteHarmonies(h);
    edits->setHarmonyChord(h, CChord(3, 9, 9));
    edits->recogSelHarmonies(h);
    EXPECT_EQ(h, harmonySel);
    EXPECT_EQ(doc->result().tones, tones);
    EXPECT_EQ(doc->harmonies().harmonies, harmonies);
    EXPECT_EQ(editor->stepCount(), 0);
    // The refused edits must not have stopped the run either.
    EXPECT_TRUE(editor->isFinishing());
}

TEST_F(RecogEditsFinishingFixture, BeatMarkerAndVoiceTableEditsStartANewRun)
{
    holdARun();
    const int before = starts;
    RecogSel sel;
    // The selection is empty, so the markers do not change and no step is filed, yet the run must
    // start again.
    doc->edits()->setBeatMarkerType(sel, 1);
    EXPECT_GT(starts, before) << "the held run was stopped and a new one started";
    EXPECT_TRUE(editor->isFinishing());

    // Waits until the second run is parked too, so that the voice table edit also meets a busy
    // run.
    ASSERT_TRUE(testsupport::waitUntil([this] { return held.load(); }));
    const int second = starts;
    VoiceTable one;
    one.setDefaultLayout(0, 1);
    doc->edits()->setVoiceTable(sel, one, "Vorlage", -1);
    EXPECT_GT(starts, second);
    EXPECT_EQ(doc->voiceTable().voiceCount(), 1);
    EXPECT_EQ(editor->stepTexts(), QStringList{"Vorlage"}) << "unchanged markers file no step";
}
