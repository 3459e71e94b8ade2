// Transposable symbols made from the graphic objects of consecutive notes, and laid out again.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace transpobjtest {

// 22 quarter notes after clef and meter (objects 2 to 23), optionally with a filler at `filler`.
std::unique_ptr<Score> transpTestScore(int filler = -1)
{
    // The loop counts notes from 0 while the filler is given as an object index, hence i + 2. The
    // default of -1 matches no note.
    QStringList notes;
    for (int i = 0; i < 22; ++i)
        notes << (i + 2 == filler ? QStringLiteral("s4") : QStringLiteral("c4"));
    return scoreCommandTestScore({QStringLiteral("treble 4/4 ") + notes.join(QLatin1Char(' '))});
}

// Puts a text object straight on the note in the model, without going through the document, so it
// is part of the starting state and not an edit.
void transpTestLabel(Score& score, int object, const QString& text)
{
    NoteObj* owner = scoreCommandTestVoice(score)->GetNoteObj(object);
    auto* label = new CSimpleTextObj(owner, nullptr);
    label->text = text;
    owner->InsertDrawObj(label);
}

// The object at the end is not included: 2 to 14 selects the twelve objects 2 to 13.
TSelection transpTestRange(int from, int to)
{
    TSelection sel;
    sel.anchor = TPos(0, 0, 0, from, 0, 0, 0);
    sel.cursor = TPos(0, 0, 0, to, 0, 0, 0);
    return sel;
}

// An unset variant is a null pointer and gives an empty string, so filled and empty slots can be
// compared in the same way. Anything else has to be a text object, as the cast is not checked.
QString transpTestText(const DrawObj* obj)
{
    return obj ? static_cast<const CSimpleTextObj*>(obj)->text : QString();
}

TEST(ZoreduvDocTranspObj, TwelveOrTwentyOneLabelledObjectsMakeAGallerySymbol)
{
    Zoreduv lib;
    struct Case { int count; int labelled; bool made; int firstSlot; };
    // Only the exact counts 12 and 21 are accepted; 13 and 20 sit right next to them and are
    // refused. Twelve variants fill slots 4 to 15, twenty-one start at slot 0.
    const Case cases[] = {
        {12, 12, true, 4}, {21, 21, true, 0}, {13, 13, false, 0}, {20, 20, false, 0},
        {12, 11, false, 0},   // one object without a graphic object
    };
    for (const Case& c : cases) {
        auto score = transpTestScore();
        // The labels are numbered in note order, so the slots show later whether that order was
        // kept.
        for (int i = 0; i < c.labelled; ++i)
            transpTestLabel(*score, 2 + i, QString::number(i));
        score->UpdateScoreNode(6);
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        const int galleryBefore = score->galleryObjects.size();
        ZoreduvDrawObj* made = score->zoreduvDoc->createTranspObj(transpTestRange(2, 2 + c.count));
        // Has to be an ASSERT: the lines below dereference the pointer whenever a symbol is
        // expected.
        ASSERT_EQ(made != nullptr, c.made) << c.count << " " << c.labelled;
        if (!c.made) {
            // A refused range must leave both the score and the gallery as they were.
            EXPECT_EQ(scoreCommandTestDump(*score), before);
            EXPECT_EQ(score->galleryObjects.size(), galleryBefore);
            continue;
        }
        // Only the gallery grows; the labelled objects keep their graphic objects.
        EXPECT_EQ(score->galleryObjects.size(), galleryBefore + 1);
        for (int i = 0; i < c.labelled; ++i)
            EXPECT_EQ(scoreCommandTestVoice(*score)->GetNoteObj(2 + i)->NDrawObjs(), 1);
        ASSERT_EQ(made->objType(), ZoreduvDrawObj::TypeTransposable);
        const auto* symbol = static_cast<const CTransposableObj*>(made->drawObj());
        // The kind follows from the number of objects: 1 for twelve steps and 2 for twenty-one.
        EXPECT_EQ(symbol->TransposeStepKind(), c.count == 12 ? 1 : 2);
        // Checks the unused slots as well. With twelve objects slot 4 gives i = 0 and slot 15
        // gives i = 11, while slot 3 gives -1 and must be empty.
        for (int slot = 0; slot < CTransposableObj::SlotCount; ++slot) {
            const int i = slot - c.firstSlot;
            EXPECT_EQ(transpTestText(symbol->Variant(slot)), i >= 0 && i < c.count ? QString::number(i) : QString())
                << slot;
        }
    }
    // The page layer and ranges across voices make nothing.
    auto score = transpTestScore();
    TSelection page = transpTestRange(2, 14);
    page.anchor.system = -1;
    EXPECT_EQ(score->zoreduvDoc->createTranspObj(page), nullptr);
}

// A 12-step or 21-step symbol on object `at` with variant i labelled "v<i>" except the empty ones.
void transpTestSymbol(Score& score, int at, bool twelve, const QVector<int>& empty)
{
    // Variant i goes to slot 4 + i in a twelve-step symbol and to slot i in one with 21 steps, the
    // same layout that createTranspObj produces. Slots listed as empty are skipped and get no
    // variant at all.
    NoteObj* owner = scoreCommandTestVoice(score)->GetNoteObj(at);
    auto* symbol = new CTransposableObj(owner);
    symbol->twelve = twelve;
    const int steps = twelve ? 12 : 21;
    for (int i = 0; i < steps; ++i) {
        if (empty.contains(i))
            continue;
        auto* variant = new CSimpleTextObj(nullptr, nullptr);
        variant->text = QStringLiteral("v%1").arg(i);
        symbol->SetVariant(twelve ? 4 + i : i, variant);
    }
    owner->InsertDrawObj(symbol);
}

TEST(ZoreduvDocTranspObj, ArrangingLaysOneVariantOnEachFollowingObject)
{
    Zoreduv lib;
    auto score = transpTestScore();
    // The symbol sits on object 3, so its variants belong on objects 4 to 15. Variants 1 and 5 are
    // missing, which must leave objects 5 and 9 bare instead of moving the later ones forward.
    transpTestSymbol(*score, 3, true, {1, 5});
    score->UpdateScoreNode(6);
    TSelection sel = transpTestRange(3, 3);
    // Carries the return value out of the lambda, so that it can be checked apart from the undo
    // step.
    bool done = false;
    EXPECT_TRUE(docEditTestStep(*score, [&] { done = score->zoreduvDoc->arrangeTranspObj(sel); }));
    EXPECT_TRUE(done);
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name, QStringLiteral("Transponierbares Symbol aufreihen"));
    VozOvudo* voice = scoreCommandTestVoice(*score);
    // The symbol stays on its own object; the variants are laid out in addition to it.
    EXPECT_EQ(voice->GetNoteObj(3)->NDrawObjs(), 1);
    for (int i = 0; i < 12; ++i) {
        const NoteObj* target = voice->GetNoteObj(4 + i);
        const bool empty = i == 1 || i == 5;
        ASSERT_EQ(target->NDrawObjs(), empty ? 0 : 1) << i;
        if (!empty) {
            EXPECT_EQ(transpTestText(target->GetDrawObj(0)), QStringLiteral("v%1").arg(i));
        }
    }
    // Object 16 is the first one behind the last variant and must get nothing.
    EXPECT_EQ(voice->GetNoteObj(16)->NDrawObjs(), 0);
}

TEST(ZoreduvDocTranspObj, ArrangingNeedsEnoughMusicalObjectsAfterTheSymbol)
{
    Zoreduv lib;
    struct Case { int at; bool twelve; int filler; const char* why; };
    // The last object is 23. From 21 only two objects follow, from 12 the objects 13 to 23 make
    // eleven, one too few, and in the third row the filler at 9 lies among the twelve targets 4 to
    // 15.
    const Case cases[] = {
        {21, false, -1, "21 steps at the third-to-last object"},
        {12, true, -1, "12 steps with 11 objects after it"},
        {3, true, 9, "a filler among the following objects"},
    };
    for (const Case& c : cases) {
        auto score = transpTestScore(c.filler);
        transpTestSymbol(*score, c.at, c.twelve, {});
        score->UpdateScoreNode(6);
        // The refusal has to come before the document announces a change, so not even
        // si_docChanging may be sent.
        QSignalSpy changing(score->zoreduvDoc, &ZoreduvDoc::si_docChanging);
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        EXPECT_FALSE(score->zoreduvDoc->arrangeTranspObj(transpTestRange(c.at, c.at))) << c.why;
        EXPECT_EQ(scoreCommandTestDump(*score), before) << c.why;
        EXPECT_EQ(changing.count(), 0) << c.why;
        EXPECT_EQ(score->UndoRedoIndex(), 0);
    }
    // Not a transposable symbol.
    auto score = transpTestScore();
    // A plain text object on the note is not enough, even with plenty of notes after it.
    transpTestLabel(*score, 3, QStringLiteral("x"));
    EXPECT_FALSE(score->zoreduvDoc->arrangeTranspObj(transpTestRange(3, 3)));
}

} // namespace transpobjtest
