/*
 * Tests the background finishing run of RecogEditor: what starts, restarts or cancels it and what
 * it files in the document. A step hook set by the fixture delivers fixed results, so the pitch of
 * a filed tone tells where it came from. With hold set before the start, a run parks in step 0;
 * the test then acts on the document, clears hold and waits for the end. Signals feed counters
 * that show how many runs began and ended and whether anything was filed.
 */
#include "backgrwork/CBackgrWorkProt.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpFinish.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogOpTonesDrag.h"
#include "edit/RecogOpVoiceTab.h"

#include "../FatalTest.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>

namespace {

// A transcription of four voices: 0 ensemble, 1 ensemble edited by hand
// (recognition off), 2 singing, 3 ensemble. The step hook stands in for the
// recognisers: ensemble voice k gets one tone of pitch 60 + k, a singing
// voice one tone of pitch 70, the harmonies one C chord; with hold set the
// run waits after its first step until released or cancelled.
class RecogEditorFinishingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc = std::make_unique<RecogDoc>();
        VoiceTable& voices = doc->voiceTable();
        voices.setDefaultLayout(0, 4);
        ASSERT_EQ(voices.voiceCount(), 4);
        voices.voiceValues()[1].active = false;
        voices.voiceValues()[1].syncEnsRecog();
        voices.voiceValues()[2].type = VoiceValues::Singing;
        doc->result().reset(4);
        RecogTone hand;
        hand.pitch = 40;
        hand.beginSample = 1;
        hand.endSample = 3;
        doc->result().tones[1] = {hand};
        doc->result().updateIndices(-1, true, true);
        editor = doc->editor();
        QObject::connect(editor, &RecogEditor::si_finishingChanged, [this](bool on) {
            (on ? starts : ends)++;
        });
        QObject::connect(editor, &RecogEditor::si_finishingProgressChanged,
                         [this](double p) { progress.append(p); });
        QObject::connect(doc.get(), &AbstractDoc::si_changed, [this](int mask) { masks.append(mask); });
        // The hook of a started run works on another thread than the test, hence the atomics for
        // the flags that both touch.
        editor->setFinishingStepHook([this](int step, CBackgrWorkProt* prot, RecogEditor::FinishingResult& r) {
            // One bit per step, gathered over the runs of a test: steps 0 to 3 give 1 + 2 + 4 + 8
            // = 15.
            stepsSeen |= 1 << step;
            if (step == 0 && hold) {
                held = true;
                // poll turns false on cancellation. Without asking it here, a cancelled run would
                // stay parked until the test cleared hold.
                while (hold && prot->poll())
                    QThread::msleep(2);
                held = false;
            }
            if (step == 1) {
                // Slot k counts the ensemble voices, not the voice numbers: for voices 0, 1 and 3
                // the slots 0, 1 and 2 give pitches 60, 61 and 62.
                for (size_t k = 0; k < r.ensemble.size(); ++k)
                    r.ensemble[k] = {ToneSeg{60 + int(k), -1, 2, 5}};
                r.research = research;
            }
            if (step == 2)
                for (int v = 0; v < r.singing.size(); ++v)
                    if (!r.singing[v].empty() || v == 2) {
                        MelTone t;
                        t.pitch = 70;
                        t.begin = 4;
                        t.end = 8;
                        r.singing[v] = {t};
                    }
            if (step == 3) {
                RecogHarmony h;
                h.chord = CChord(0, 0, 0);
                r.harmonies = {h};
            }
        });
    }

    // The document has to go before the other members. As the first one declared it would
    // otherwise be destroyed last, and a run stopped by its destructor would signal into lists
    // that no longer exist. Clearing hold lets a run still parked in step 0 move on.
    void TearDown() override
    {
        hold = false;
        doc.reset();
    }

    bool waitEnded() { return testsupport::waitUntil([this] { return !editor->isFinishing(); }); }
    // held is true only inside the wait loop of step 0, so success means that the run is parked
    // and has delivered no result yet.
    bool waitHeld() { return testsupport::waitUntil([this] { return held.load(); }); }
    // Checks count and pitch in one number: the pitch if the voice has exactly one tone, otherwise
    // minus the tone count, so 0 for an empty voice and -2 for two tones.
    int pitchOf(int voice) const
    {
        const auto& tones = doc->result().tones[voice];
        return tones.size() == 1 ? tones[0].pitch : -tones.size();
    }

    std::unique_ptr<RecogDoc> doc;
    RecogEditor* editor = nullptr;
    RecogSel sel;
    // Set before a run starts and cleared to let it go on. It must be false for finishNow, which
    // returns only after the run, so the test could not clear it in time.
    std::atomic<bool> hold{false};
    std::atomic<bool> held{false};
    std::atomic<int> stepsSeen{0};
    // The research records the ensemble step hands over.
    std::vector<NeuroResearchRecord> research;
    int starts = 0;
    int ends = 0;
    QVector<double> progress;
    QVector<int> masks;
};

} // namespace

TEST_F(RecogEditorFinishingFixture, FilesIntoTheActiveVoicesOnly)
{
    editor->finishNow();
    EXPECT_FALSE(editor->isFinishing());
    EXPECT_EQ(stepsSeen, 15);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    // Ensemble voices 0, 1, 3 get results 0, 1, 2; voice 1 is kept.
    EXPECT_EQ(pitchOf(0), 60);
    EXPECT_EQ(pitchOf(1), 40);
    EXPECT_EQ(pitchOf(3), 62);
    EXPECT_EQ(doc->result().tones[0][0].alter, -1); // from the recogniser's alteration
    EXPECT_EQ(doc->result().tones[0][0].beginSample, 2);
    EXPECT_EQ(doc->result().tones[0][0].endSample, 5);
    EXPECT_EQ(pitchOf(2), 70);
    EXPECT_EQ(doc->result().tones[2][0].beginSample, 4);
    EXPECT_EQ(doc->harmonies().harmonies.size(), 1);
    ASSERT_FALSE(masks.isEmpty());
    EXPECT_EQ(masks.last() & 0xE0, 0xE0); // tones, voice chords, harmonies
    // Progress rises through the run and is reset when the next one starts.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_GT(progress.last(), 0.0);
    EXPECT_GT(editor->finishingProgress(), 0.0);
    // Parked in step 0, the second run cannot move its progress off 0 before the checks below.
    hold = true;
    editor->startFinishing();
    EXPECT_EQ(progress.last(), 0.0);
    EXPECT_EQ(editor->finishingProgress(), 0.0);
    hold = false;
    EXPECT_TRUE(waitEnded());
}

TEST_F(RecogEditorFinishingFixture, HarmoniesFiledOnlyWhileTheirRecognitionIsOn)
{
    doc->harmonies().params.active = false;
    editor->finishNow();
    EXPECT_TRUE(doc->harmonies().harmonies.isEmpty());
    // 0x80 is the harmonies' part of the 0xE0 expected from a full filing; it has to be missing
    // when no harmonies are filed.
    EXPECT_EQ(masks.last() & 0x80, 0);
}

TEST_F(RecogEditorFinishingFixture, CancelledRunFilesNothing)
{
    hold = true;
    editor->startFinishing();
    ASSERT_TRUE(waitHeld());
    EXPECT_TRUE(editor->isFinishing());
    EXPECT_FALSE(doc->isNotFinishing());
    editor->stopFinishing();
    EXPECT_FALSE(editor->isFinishing());
    EXPECT_TRUE(doc->isNotFinishing());
    // The end is signalled before stopFinishing returns, so no wait is needed here.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(doc->result().tones[0].isEmpty());
    EXPECT_EQ(pitchOf(1), 40);
    EXPECT_TRUE(masks.isEmpty());
    EXPECT_EQ(stepsSeen, 1);
}

TEST_F(RecogEditorFinishingFixture, ResearchRecordsAreFiledOnlyInResearchMode)
{
    NeuroResearchRecord record;
    record.lowPitch = 40;
    record.highPitch = 52;
    record.chain = {3, 1, 4};
    record.paths = {{1, 2}, {3}};
    // Changed only while no run is busy, since the hook reads it in step 1 without a lock.
    research = {record, NeuroResearchRecord()};

    // Outside research mode the document keeps no records.
    ASSERT_EQ(doc->researchData(), nullptr);
    editor->finishNow();
    EXPECT_EQ(doc->researchData(), nullptr);
    EXPECT_FALSE(doc->isResearchDataValid());

    doc->setKeepResearchData(true);
    ASSERT_NE(doc->researchData(), nullptr);
    EXPECT_TRUE(doc->researchData()->empty());
    // Empty is not the same as valid: the records become valid only once a run has filed them.
    EXPECT_FALSE(doc->isResearchDataValid());

    // A cancelled run files nothing and leaves the records invalid.
    hold = true;
    editor->startFinishing();
    ASSERT_TRUE(waitHeld());
    editor->stopFinishing();
    hold = false;
    EXPECT_TRUE(doc->researchData()->empty());
    EXPECT_FALSE(doc->isResearchDataValid());

    editor->finishNow();
    ASSERT_EQ(doc->researchData()->size(), 2u);
    const NeuroResearchRecord& filed = doc->researchData()->front();
    EXPECT_EQ(filed.lowPitch, 40);
    EXPECT_EQ(filed.highPitch, 52);
    EXPECT_EQ(filed.chain, std::vector<int>({3, 1, 4}));
    EXPECT_EQ(filed.paths, std::vector<std::vector<int>>({{1, 2}, {3}}));
    EXPECT_TRUE(doc->isResearchDataValid());

    // The next run makes them invalid until it files its own.
    research = {record};
    hold = true;
    editor->startFinishing();
    // Validity is lost with the start itself, before a step has delivered anything; hold keeps the
    // run from filing its own records before this check.
    EXPECT_FALSE(doc->isResearchDataValid());
    hold = false;
    ASSERT_TRUE(waitEnded());
    // One record instead of two: a filing replaces the old records and does not append to them.
    EXPECT_EQ(doc->researchData()->size(), 1u);
    EXPECT_TRUE(doc->isResearchDataValid());

    doc->setKeepResearchData(false);
    EXPECT_EQ(doc->researchData(), nullptr);
    EXPECT_FALSE(doc->isResearchDataValid());
}

TEST_F(RecogEditorFinishingFixture, StartWhileBusyAndSettingsLeaveTheRunAlone)
{
    hold = true;
    editor->startFinishing();
    ASSERT_TRUE(waitHeld());
    editor->startFinishing();
    MidiExportSettings midi = doc->midiExportSettings();
    midi.fileName = QStringLiteral("Neu");
    editor->execOpChanged(new RecogOpMidiExportSett(doc.get(), sel, midi), QStringLiteral("MIDI"), &sel);
    EXPECT_TRUE(editor->isFinishing());
    EXPECT_EQ(starts, 1);
    hold = false;
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(pitchOf(0), 60);
}

TEST_F(RecogEditorFinishingFixture, InputChangeCancelsAndRestarts)
{
    hold = true;
    editor->startFinishing();
    ASSERT_TRUE(waitHeld());
    auto* op = new RecogOpParamsDrag(doc.get(), sel);
    RecogParams p = doc->result().params;
    p.stepBonus = 12.0;
    // setNew stores the new parameters and tells execOp whether they differ. With an equal value
    // no step would be filed, so 12.0 must differ from the initial bonus.
    editor->execOp(op, QStringLiteral("Parameter"), op->setNew(p), &sel);
    // The held run was cancelled (nothing filed) and a new one started.
    EXPECT_EQ(starts, 2);
    // hold is still set, so the second run is parked as well: only the cancelled one has ended,
    // and voice 0 is still empty.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(doc->result().tones[0].isEmpty());
    hold = false;
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(pitchOf(0), 60);
}

TEST_F(RecogEditorFinishingFixture, EditOfTheResultDuringARunIsFatal)
{
    EXPECT_FATAL(
        {
            hold = true;
            editor->startFinishing();
            waitHeld();
            auto* op = new RecogOpTonesDrag(doc.get(), sel);
            auto tones = doc->result().tones;
            tones[1][0].pitch = 41;
            editor->execOp(op, QStringLiteral("Töne"), op->setNew(tones), &sel);
        },
        "No F-operation allowed during finishing process");
}

TEST_F(RecogEditorFinishingFixture, RenamedStaffKeepsTheResult)
{
    hold = true;
    editor->startFinishing();
    ASSERT_TRUE(waitHeld());
    // Works on a copy, so that the document's table changes only through the operation. The voice
    // count stays at four, so the results of the held run still fit.
    VoiceTable renamed = doc->voiceTable();
    QStringList names = renamed.staffDescrs();
    names[0] = QStringLiteral("Flöte");
    renamed.setStaffDescriptions(names);
    editor->execOpChanged(new RecogOpVoiceTabXml(doc.get(), sel, renamed.layoutXml()), QStringLiteral("Name"),
                          &sel);
    EXPECT_EQ(doc->voiceTable().staffDescrs()[0], QStringLiteral("Flöte"));
    hold = false;
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(pitchOf(0), 60);
    EXPECT_EQ(pitchOf(3), 62);
}

TEST_F(RecogEditorFinishingFixture, ChangedVoiceCountDiscardsTheResult)
{
    hold = true;
    editor->startFinishing();
    ASSERT_TRUE(waitHeld());
    VoiceTable five;
    five.setDefaultLayout(0, 5);
    editor->execOpChanged(new RecogOpVoiceTabXml(doc.get(), sel, five.layoutXml()), QStringLiteral("Stimmen"),
                          &sel);
    // The caller of such a change installs matching voice values.
    QVector<VoiceValues> values = doc->voiceTable().voiceValues();
    // Done while hold keeps the first run parked, so that the second one finds values and tone
    // lists for five voices.
    values.append(VoiceValues(0));
    doc->voiceTable().setVoiceValues(values);
    doc->result().tones.resize(5);
    doc->result().updateIndices(-1, true, true);
    hold = false;
    // The first result is dropped unfiled and a second run, started at
    // once, files for five voices.
    ASSERT_TRUE(testsupport::waitUntil([this] { return ends >= 1; }));
    EXPECT_EQ(starts, 2);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(masks.count(masks.last()), 1); // one filing
    // The ensemble voices are now 0, 1, 3 and 4, so voice 4 gets slot 3 and with it pitch 60 + 3 =
    // 63.
    EXPECT_EQ(pitchOf(4), 63);
}

TEST_F(RecogEditorFinishingFixture, DestructorStopsABusyRun)
{
    hold = true;
    editor->startFinishing();
    ASSERT_TRUE(waitHeld());
    doc.reset();
    // hold was never cleared, so only the cancellation by the destructor can have let the run
    // leave step 0. After the reset the test reads nothing but the fixture's own counters.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(stepsSeen, 1);
}

TEST_F(RecogEditorFinishingFixture, RecognitionSwitchesAskForAnIdleRun)
{
    EXPECT_TRUE(doc->canSetVoiceActive(sel, 0, false));
    EXPECT_TRUE(doc->canSetHarmoniesActive(sel, false));
    EXPECT_FALSE(doc->canSetVoiceActive(sel, 4, true));
    hold = true;
    editor->startFinishing();
    ASSERT_TRUE(waitHeld());
    // Voice 0 and the harmonies are on already, so asking for on changes nothing and is allowed;
    // switching them off is refused while the run is busy.
    EXPECT_TRUE(doc->canSetVoiceActive(sel, 0, true));
    EXPECT_FALSE(doc->canSetVoiceActive(sel, 0, false));
    EXPECT_TRUE(doc->canSetHarmoniesActive(sel, true));
    EXPECT_FALSE(doc->canSetHarmoniesActive(sel, false));
    editor->stopFinishing();
}

// Parameter change, tone edit, undo, undo (one run), redo (no run: the
// snapshot restores the finished result).
TEST_F(RecogEditorFinishingFixture, SnapshotsSpareRuns)
{
    auto* params = new RecogOpParamsDrag(doc.get(), sel);
    RecogParams p = doc->result().params;
    p.stepBonus = 7.0;
    editor->execOp(params, QStringLiteral("Parameter"), params->setNew(p), &sel);
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(pitchOf(0), 60);

    auto* edit = new RecogOpTonesDrag(doc.get(), sel);
    auto tones = doc->result().tones;
    tones[0][0].pitch = 64;
    editor->execOp(edit, QStringLiteral("Töne"), edit->setNew(tones), &sel);
    EXPECT_EQ(starts, 1);

    editor->setIndex(1, &sel); // undo the edit: the tones before it
    EXPECT_EQ(pitchOf(0), 60);
    EXPECT_EQ(starts, 1);
    // No run had finished before the parameter step, so there is no snapshot to return to.
    editor->setIndex(0, &sel); // undo the parameters: a new run
    EXPECT_EQ(starts, 2);
    ASSERT_TRUE(waitEnded());
    // The snapshot was filed with the parameter step when the tone edit followed it, so index 1
    // brings back parameters and tones together.
    editor->setIndex(1, &sel); // redo: the snapshot, no run
    EXPECT_EQ(starts, 2);
    EXPECT_FALSE(editor->isFinishing());
    EXPECT_EQ(doc->result().params.stepBonus, 7.0);
    EXPECT_EQ(pitchOf(0), 60);
    editor->setIndex(2, &sel);
    EXPECT_EQ(pitchOf(0), 64);
    EXPECT_EQ(starts, 2);
}
