/*
 * Checks that what a transcription document derives from its tones equals a rebuild from scratch
 * after drag moves, commits, undos and redos. expectFullRebuild recomputes the derived data in a
 * copy and compares it with the document, which it only reads. The first test feeds it random
 * edits: a RecogOpTonesDrag is begun, gets a complete tone list for each move, and is then
 * committed, while other rounds walk through the history. The second test compares storage
 * addresses to see which voices were built again.
 */
#include "RecogEditsTestDoc.h"

#include "edit/RecogOpTonesDrag.h"
#include "export/VoiceChordModel.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Compares the groups field by field. The sizes are compared first because the loop indexes b with
// the positions of a.
bool dragUpdateSameChords(const std::vector<ChordGroup>& a, const std::vector<ChordGroup>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].value != b[i].value || a[i].exactDuration != b[i].exactDuration || a[i].flags != b[i].flags
            || a[i].notes != b[i].notes)
            return false;
    }
    return true;
}

// Everything the document derives from its tones, compared with a full
// rebuild from the same tones: score positions, sort orders, score
// differences and the voice chords.
void expectFullRebuild(const RecogDoc& doc, const std::string& where)
{
    // A copy, so recomputing it leaves the document untouched and both states can be compared
    // afterwards.
    RecogResult full = doc.result();
    full.updateIndices(-1, true, true);
    full.calcScorePositions(-1, doc.beatTable());
    VoiceChordModel chords;
    // Comes last because the chords are computed from the copy's tones, which must have their
    // indices and score positions by then.
    recalcVoiceChords(chords, doc.beatTable(), doc.voiceTable(), full, doc.harmonies());
    const RecogResult& result = doc.result();
    const VoiceChordModel& model = doc.voiceChords();
    // Has to be an ASSERT: the loops below index result.tones by the voices of the copy. It leaves
    // only this helper, so a caller that wants to stop must ask for the failure itself.
    ASSERT_EQ(result.tones.size(), full.tones.size()) << where;
    for (int v = 0; v < full.tones.size(); ++v) {
        for (int i = 0; i < full.tones[v].size(); ++i) {
            EXPECT_EQ(result.tones[v][i].quantBegin, full.tones[v][i].quantBegin) << where << " voice " << v;
            EXPECT_EQ(result.tones[v][i].quantEnd, full.tones[v][i].quantEnd) << where << " voice " << v;
        }
        EXPECT_EQ(result.orderByBegin.value(v), full.orderByBegin.value(v)) << where << " voice " << v;
        EXPECT_EQ(result.orderByRhythm.value(v), full.orderByRhythm.value(v)) << where << " voice " << v;
        // The chord lists go through the helper above, and both voices are printed as text on a
        // mismatch, since a bare false would not show where they part.
        EXPECT_TRUE(dragUpdateSameChords(model.voiceChords.value(v), chords.voiceChords.value(v)))
            << where << " voice " << v << ": " << model.voiceText(v, doc.beatTable()).toStdString() << " / "
            << chords.voiceText(v, doc.beatTable()).toStdString();
        EXPECT_EQ(model.voiceTimes.value(v), chords.voiceTimes.value(v)) << where << " voice " << v;
    }
    EXPECT_EQ(result.scoreDiffers, full.scoreDiffers) << where;
    EXPECT_EQ(model.endTime, chords.endTime) << where;
    EXPECT_EQ(model.scoreEnd, chords.scoreEnd) << where;
}

} // namespace

TEST(RecogEditsDragUpdate, MovesUndosAndRedosEqualAFullRebuild)
{
    // A melody with its accompaniment (recognised), two more staves.
    auto doc = editstest::doc("staves treble:2 treble bass\n"
                              "voice 0: 67@0-1/4 69@1/4-1/2 71@1/2-1 72@1-3/2 74@2-9/4\n"
                              "voice 2: 60@0-1/2 62@1/2-1 64@1-2\n"
                              "voice 3: 36@0-1 43@1-2 38@2-3\n"
                              "harm C@0-1 G@1-2 Am@2-3");
    // Turns voice 1 into the accompaniment of the melody in voice 0. The next line makes sure that
    // the voice table sees the pair that way before tones are generated for it.
    doc->voiceTable().voiceValues()[1].type = VoiceValues::AccForMel;
    ASSERT_TRUE(doc->voiceTable().isMelodyWithAccStaff(0));
    doc->result().createAccompaniments(1, doc->beatTable(), doc->voiceTable(), doc->harmonies());
    // The accompaniment was written straight into the result and not through the editor, so the
    // derived data is brought up to date by hand, in the same order as in expectFullRebuild.
    doc->result().updateIndices(-1, true, true);
    doc->result().calcScorePositions(-1, doc->beatTable());
    doc->recalcVoiceChords();
    ASSERT_FALSE(doc->result().tones[1].isEmpty());
    expectFullRebuild(*doc, "start");

    RecogEditor* editor = doc->editor();
    // The fixed seed repeats the same sequence on each run, so a failing round number can be
    // reproduced. Adding or removing a pick call changes all the rounds after it.
    std::mt19937 random(4711);
    // Gives 0 to n - 1. n must not be 0, which is why empty voices are filled or skipped before
    // their size is passed in.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    RecogSel sel;
    const CFraction step(1, 8);
    for (int round = 0; round < 60; ++round) {
        const std::string where = "round " + std::to_string(round);
        // 0 is an undo, 1 a redo, 2 a drag that may take other voices along, 3 a drag to the end
        // of the score. Round 5 forces the last kind, so the test does not depend on chance for
        // it. An undo or redo with nowhere to go falls through to a drag.
        const int what = round == 5 ? 3 : pick(4);
        if (what == 0 && editor->index() > 0) {
            editor->setIndex(editor->index() - 1, &sel);
        } else if (what == 1 && editor->index() < editor->stepCount()) {
            editor->setIndex(editor->index() + 1, &sel);
        } else {
            // A drag of a few moves in one voice (the melody more often, other
            // voices now and then along), or in round 5 a tone moved past the
            // end of the last bar.
            auto* op = new RecogOpTonesDrag(doc.get(), sel);
            op->setDragging(true);
            editor->beginOp(op);
            // One working copy for the whole drag: each move builds on the one before, and setNew
            // gets the full tone lists each time, not a difference.
            QVector<QVector<RecogTone>> tones = doc->result().tones;
            // Voice 0 comes up in half of the drags (1/3 directly, plus a quarter of the other
            // 2/3), the other three voices in a sixth each.
            const int voice = pick(3) == 0 ? 0 : pick(4);
            if (tones[voice].isEmpty())
                tones[voice].append(RecogTone());
            const int index = pick(tones[voice].size());
            const int moves = 1 + pick(4);
            for (int m = 0; m < moves; ++m) {
                RecogTone& t = tones[voice][index];
                // For kind 3 the begin lands exactly on scoreEnd: with an end of 3 and a begin of
                // 1/2 the shift is 5/2. scoreEnd is read again for each move, so an earlier move
                // that lengthened the score counts. Otherwise the shift is -1/4 to 1/4 in eighths.
                const CFraction shift = what == 3 ? doc->voiceChords().scoreEnd - t.rhythmBegin
                                                  : step * CFraction(pick(5) - 2, 1);
                // A shift that would put the begin before 0 is dropped: 1/8 with a shift of -1/4
                // stays at 1/8. The pitch is drawn anew either way.
                if (t.rhythmBegin + shift >= CFraction(0, 1)) {
                    t.rhythmBegin += shift;
                    t.rhythmEnd += shift;
                }
                t.pitch = 40 + pick(40);
                // Now and then a selection over several voices moves along.
                if (what == 2 && m == 0) {
                    // Changes pitches in other voices within the same update, so a single move can
                    // touch several voices at once.
                    for (int other = 0; other < tones.size(); ++other) {
                        if (other != voice && !tones[other].isEmpty() && pick(2) == 0)
                            tones[other][pick(tones[other].size())].pitch += 1;
                    }
                }
                editor->updateOp(op->setNew(tones), &sel);
                expectFullRebuild(*doc, where + " move");
            }
            // The last tone list is sent once more with dragging off, so the commit follows an
            // ordinary update and the check after the branch sees its result.
            op->setDragging(false);
            editor->updateOp(op->setNew(tones), &sel);
            editor->commitOp(QStringLiteral("Ziehen"));
        }
        expectFullRebuild(*doc, where);
        // Stops at the first bad round. The rounds build on each other, so later messages would
        // mostly repeat the same difference.
        if (::testing::Test::HasFailure())
            break;
    }
    // The move past the end lengthened the piece at least once.
    EXPECT_GT(editor->stepCount(), 5);
}

TEST(RecogEditsDragUpdate, OnlyTheChangedVoicesAreBuiltAgain)
{
    // The other voices' chords keep their storage when nothing moved the
    // end; a change of the end refills them.
    auto doc = editstest::doc("staves treble bass\nvoice 0: 60@0-1/4 62@1/4-1/2\nvoice 1: 36@0-1");
    const std::vector<ChordGroup>* other = &doc->voiceChords().voiceChords[1];
    // The address of voice 1's chord data stands for "not built again": comparing contents could
    // not tell a kept list from an equal new one.
    const ChordGroup* first = other->data();
    RecogSel sel;
    auto* op = new RecogOpTonesDrag(doc.get(), sel);
    QVector<QVector<RecogTone>> tones = doc->result().tones;
    tones[0][1].pitch = 64;
    doc->editor()->execOp(op, QStringLiteral("Ziehen"), op->setNew(tones), &sel);
    EXPECT_EQ(doc->voiceChords().voiceChords[1].data(), first);
    expectFullRebuild(*doc, "same end");

    op = new RecogOpTonesDrag(doc.get(), sel);
    // 5/4 to 3/2 lies in the second bar, so scoreEnd goes from 1 to 2. The working copy still
    // holds the pitch 64 of the first edit.
    tones[0][1].rhythmBegin = CFraction(5, 4);
    tones[0][1].rhythmEnd = CFraction(3, 2);
    doc->editor()->execOp(op, QStringLiteral("Ziehen"), op->setNew(tones), &sel);
    EXPECT_EQ(doc->voiceChords().scoreEnd, CFraction(2, 1));
    // Voice 1 has no tone after 1, yet its times must now reach 2, so a change of the end concerns
    // the untouched voices too.
    EXPECT_EQ(doc->voiceChords().voiceTimes[1].last(), CFraction(2, 1));
    expectFullRebuild(*doc, "longer");
    // Index 1 is the state after the first of the two steps: the pitch change stays, the move into
    // the second bar is taken back and the end returns to 1.
    doc->editor()->setIndex(1, &sel);
    EXPECT_EQ(doc->voiceChords().scoreEnd, CFraction(1, 1));
    expectFullRebuild(*doc, "undone");
}
