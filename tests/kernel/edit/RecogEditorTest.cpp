#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpFinish.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogOpTonesDrag.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

class RecogEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.voiceTable().setDefaultLayout(1, 2);
        doc.result().reset(doc.voiceTable().voiceCount());
        RecogTone t;
        t.pitch = 60;
        doc.result().tones[0] = { t };
        doc.result().updateIndices(-1, true, true);
        editor = doc.editor();
        ASSERT_NE(editor, nullptr);
        // The finishing run finds voice 0's tone again.
        editor->setFinishingStepHook([](int step, CBackgrWorkProt*, RecogEditor::FinishingResult& r) {
            if (step == 1 && !r.ensemble.empty())
                r.ensemble[0] = {ToneSeg{60, 1, 0, 1}};
        });
    }

    // One changed parameter step (finish kind 0).
    void paramStep(double bonus, const QString& text)
    {
        auto* op = new RecogOpParamsDrag(&doc, sel);
        RecogParams p = doc.result().params;
        p.stepBonus = bonus;
        editor->execOp(op, text, op->setNew(p), &sel);
        ASSERT_TRUE(testsupport::waitUntil([this] { return !editor->isFinishing(); }));
    }

    // One tone edit (finish kind 1) setting the pitch of voice 0's tone.
    void toneStep(int pitch)
    {
        auto* op = new RecogOpTonesDrag(&doc, sel);
        auto tones = doc.result().tones;
        tones[0][0].pitch = pitch;
        editor->execOp(op, QStringLiteral("Töne"), op->setNew(tones), &sel);
    }

    RecogDoc doc;
    RecogEditor* editor = nullptr;
    RecogSel sel;
};

} // namespace

TEST_F(RecogEditorFixture, UnchangedOperationMakesNoStep)
{
    int changes = 0;
    QObject::connect(&doc, &AbstractDoc::si_changed, [&](int) { ++changes; });
    auto* op = new RecogOpParamsDrag(&doc, sel);
    editor->execOp(op, QStringLiteral("x"), op->setNew(doc.result().params), &sel);
    EXPECT_EQ(editor->stepCount(), 0);
    EXPECT_EQ(changes, 1); // applied and announced, but not filed
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(editor->currentOp(), nullptr);
}

TEST_F(RecogEditorFixture, StepLimitAndSavedIndex)
{
    for (int i = 1; i <= 101; ++i)
        paramStep(i, QString::number(i));
    EXPECT_EQ(editor->stepCount(), RecogEditor::maxSteps);
    EXPECT_EQ(editor->index(), 100);
    EXPECT_EQ(editor->stepTexts().first(), QStringLiteral("2"));
    // Saved at 0, whose state is gone: modified even after undoing everything.
    EXPECT_EQ(editor->savedIndex(), -1);
    editor->setIndex(-5, &sel); // clamped to 0
    EXPECT_EQ(editor->index(), 0);
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(doc.result().params.stepBonus, 1.0);
    editor->setIndex(1000, &sel);
    EXPECT_EQ(editor->index(), 100);
    EXPECT_EQ(doc.result().params.stepBonus, 101.0);
}

TEST_F(RecogEditorFixture, NewStepAfterUndoDropsRedoBranch)
{
    paramStep(1, QStringLiteral("a"));
    paramStep(2, QStringLiteral("b"));
    paramStep(3, QStringLiteral("c"));
    editor->setSaved();
    EXPECT_FALSE(doc.isModified());
    editor->setIndex(1, &sel);
    EXPECT_TRUE(doc.isModified());
    QString text;
    EXPECT_TRUE(editor->redoText(&text));
    EXPECT_EQ(text, QStringLiteral("b"));
    EXPECT_TRUE(editor->undoText(&text));
    EXPECT_EQ(text, QStringLiteral("a"));
    paramStep(9, QStringLiteral("d"));
    EXPECT_EQ(editor->stepTexts(), QStringList({ QStringLiteral("a"), QStringLiteral("d") }));
    EXPECT_EQ(editor->savedIndex(), -1);
    EXPECT_FALSE(editor->redoText(&text));
    EXPECT_TRUE(text.isEmpty());

    // setIndex to the current index emits nothing.
    int done = 0;
    QObject::connect(editor, &RecogEditor::si_undoRedoDone, [&] { ++done; });
    editor->setIndex(2, &sel);
    EXPECT_EQ(done, 0);
    editor->setIndex(1, &sel);
    EXPECT_EQ(done, 1);
}

TEST_F(RecogEditorFixture, SnapshotFiledAfterTheChangeItBelongsTo)
{
    paramStep(7, QStringLiteral("Parameter"));
    toneStep(64);
    // The finished result before the edit is kept right after the parameter
    // change; the tone edit has its own step.
    ASSERT_EQ(editor->stepCount(), 2);
    ASSERT_EQ(editor->steps()[0].ops.size(), 2);
    EXPECT_NE(dynamic_cast<RecogOpFinish*>(editor->steps()[0].ops[1]), nullptr);
    EXPECT_EQ(editor->steps()[1].ops.size(), 1);

    // A second tone edit needs no snapshot.
    toneStep(65);
    EXPECT_EQ(editor->steps()[2].ops.size(), 1);

    // Undo to the start and redo: the snapshot and the edits come back.
    editor->setIndex(0, &sel);
    EXPECT_EQ(doc.result().tones[0][0].pitch, 60);
    EXPECT_TRUE(doc.voiceTable().voiceValues()[0].active);
    editor->setIndex(1, &sel);
    EXPECT_EQ(doc.result().tones[0][0].pitch, 60);
    editor->setIndex(3, &sel);
    EXPECT_EQ(doc.result().tones[0][0].pitch, 65);
    EXPECT_FALSE(doc.voiceTable().voiceValues()[0].active);

    // A parameter change after a tone edit puts the snapshot first in its
    // own step.
    paramStep(8, QStringLiteral("Parameter 2"));
    ASSERT_EQ(editor->steps()[3].ops.size(), 2);
    EXPECT_NE(dynamic_cast<RecogOpFinish*>(editor->steps()[3].ops[0]), nullptr);
}
