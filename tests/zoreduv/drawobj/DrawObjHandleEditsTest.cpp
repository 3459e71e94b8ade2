// The one-object edits of the drawing-object handle: each is exactly one undo
// step, and undoing it gives back the owner as it was (the whole score XML).
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "core/DrawObjProps.h"
#include "document/Score.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "edit/TSelection.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <functional>
#include <memory>

class DrawObjHandleEditsTest : public XmlStateTest
{
};

TEST_F(DrawObjHandleEditsTest, EachEditIsOneStepThatUndoRestores)
{
    std::unique_ptr<Score> score(new Score);
    System* sys = scoretext::system(QStringLiteral("treble 4/4 c4 d e f |"), score.get());
    score->systems.append(sys);
    scoretext::staveLayouts(score.get(), 1);
    score->Synchronize(0);
    VozOvudo* voice = sys->staves.at(0)->voices.at(0);
    NoteObj* chord = nullptr;
    for (int i = 0; i < voice->NNoteObjs() && !chord; ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chord = voice->GetNoteObj(i);
    ASSERT_NE(chord, nullptr);
    auto* text = new CSimpleTextObj(chord, L"dolce");
    chord->InsertDrawObj(text);
    auto* slur = new CSlurObj(chord);
    slur->SetNoteRange(1);
    chord->InsertDrawObj(slur);
    score->UpdateScoreNode(6);

    struct Edit {
        const char* name;
        std::function<bool()> run;
        QString step;
    };
    const Edit edits[] = {
        {"opposite visibility", [&] { return chord->GetDrawObj(0)->Wrapper()->cloneWithOppositeVisibility(); },
         QStringLiteral("Kopie Einfach-Text mit gegenteiliger Sichtbarkeit")},
        {"properties",
         [&] {
             DrawObjProps props;
             DrawObj* d = chord->GetDrawObj(0);
             d->getProps(props);
             props.text.text = QStringLiteral("espressivo");
             return d->Wrapper()->setProps(props, QString());
         },
         QStringLiteral("Einfach-Text bearbeiten")},
        {"mirror", [&] { return chord->GetDrawObj(1)->Wrapper()->mirror(); }, QString()},
        {"adjust", [&] { return chord->GetDrawObj(1)->Wrapper()->adjustToNotes(); }, QString()},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const QByteArray before = score->xmlTree.toByteArray();
        const int steps = score->undoList.steps.size();
        ASSERT_TRUE(e.run());
        ASSERT_EQ(score->undoList.steps.size(), steps + 1);
        if (!e.step.isEmpty()) {
            QString name;
            ASSERT_TRUE(score->UndoName(name));
            EXPECT_EQ(name, e.step);
        }
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel));
        EXPECT_EQ(score->xmlTree.toByteArray().toStdString(), before.toStdString());
        ASSERT_TRUE(score->Redo(sel));
        EXPECT_NE(score->xmlTree.toByteArray(), before) << "the edit changed the score";
    }
    EXPECT_EQ(chord->NDrawObjs(), 3);
    EXPECT_EQ(static_cast<CSimpleTextObj*>(chord->GetDrawObj(0))->text, QStringLiteral("espressivo"));

    CSimpleTextObj loose(nullptr, L"frei");
    EXPECT_FALSE(loose.Wrapper()->cloneWithOppositeVisibility()) << "an object without owner has no step";
}

TEST_F(DrawObjHandleEditsTest, StackingLevelsChangeInOneStep)
{
    std::unique_ptr<Score> score(new Score);
    System* sys = scoretext::system(QStringLiteral("treble 4/4 c4 d e f |"), score.get());
    score->systems.append(sys);
    scoretext::staveLayouts(score.get(), 1);
    score->Synchronize(0);
    VozOvudo* voice = sys->staves.at(0)->voices.at(0);
    NoteObj* chord = nullptr;
    for (int i = 0; i < voice->NNoteObjs() && !chord; ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chord = voice->GetNoteObj(i);
    ASSERT_NE(chord, nullptr);
    auto* lower = new CSimpleTextObj(chord, L"cresc.");
    auto* upper = new CSimpleTextObj(chord, L"dim.");
    for (CSimpleTextObj* t : {lower, upper}) {
        t->anchorMode.placement = AnchorMode::PlacementAuto;
        t->anchorMode.yPlacement = AnchorMode::YPlacementBelow;
        chord->InsertDrawObj(t);
    }
    score->UpdateScoreNode(6);
    EXPECT_FALSE(lower->Wrapper()->canAdjustToNotes()) << "a text is no two-point object";
    EXPECT_TRUE(lower->Wrapper()->isMinLevel());
    EXPECT_FALSE(lower->Wrapper()->canChangeLevel(ZoreduvDrawObj::LevelDown));
    ASSERT_TRUE(lower->Wrapper()->canChangeLevel(ZoreduvDrawObj::LevelUp));
    const int steps = score->undoList.steps.size();
    ASSERT_TRUE(lower->Wrapper()->changeLevel(ZoreduvDrawObj::LevelUp));
    EXPECT_EQ(score->undoList.steps.size(), steps + 1);
    EXPECT_EQ(chord->GetDrawObj(1), lower) << "the two changed places";
    EXPECT_TRUE(lower->Wrapper()->isMaxLevel());
    QString name;
    ASSERT_TRUE(score->UndoName(name));
    EXPECT_EQ(name, QStringLiteral("Anordnung Grafikobjekt"));
}
