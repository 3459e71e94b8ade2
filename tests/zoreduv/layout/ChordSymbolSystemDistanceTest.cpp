// Chord symbols over high notes: the automatic placement puts them above the
// highest object of their stave; where that reaches into the system above,
// the view reports a stave collision from system to system, and resolving it
// moves the lower system away until the symbols stand clear.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../view/ViewTestSupport.h"

#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsItem>

#include <gtest/gtest.h>

namespace chordsymbolsystemdistance {

// The lowest point of a stave's lines and notes in the scene.
double lowestInk(const Stave* stave, ZoreduvViewImpl* impl)
{
    double bottom = stave->staveItems.value(impl, nullptr)->sceneBoundingRect().bottom();
    for (const NoteObj* obj : stave->GetVoice(0)->objects) {
        if (const QGraphicsItem* item = obj->findItem(impl))
            bottom = qMax(bottom, item->sceneBoundingRect().bottom());
    }
    return bottom;
}

// The highest point of a stave's notes in the scene.
double highestNote(const Stave* stave, ZoreduvViewImpl* impl)
{
    double top = stave->staveItems.value(impl, nullptr)->sceneBoundingRect().top();
    for (const NoteObj* obj : stave->GetVoice(0)->objects) {
        if (const QGraphicsItem* item = obj->findItem(impl))
            top = qMin(top, item->sceneBoundingRect().top());
    }
    return top;
}

} // namespace chordsymbolsystemdistance

using namespace chordsymbolsystemdistance;

TEST(ChordSymbolSystemDistance, SymbolsOverHighNotesStayClearOfTheSystemAbove)
{
    ViewTestFixture f;
    // Two systems close together on one page; the lower one climbs far above its stave.
    std::unique_ptr<Score> score = scoreCommandTestScore(
        {QStringLiteral("treble 4/4 c4 d e f | g a b c' |"), QStringLiteral("treble 4/4 a'4 b' c'' d'' | e''1 |")});
    for (int i = 0; i < 4; ++i) {
        score->marginsOdd[i] = 2000;
        score->marginsEven[i] = 2000;
    }
    score->paperWidth = 21000;
    score->paperHeight = 29700;
    score->layout.autoPlacementVersion = 2;
    score->ArrangeSystems(true);
    ASSERT_EQ(score->System(0)->page, score->System(1)->page);

    // A chord symbol above every chord of the lower system, placed automatically.
    QVector<DrawObj*> symbols;
    for (NoteObj* obj : score->System(1)->GetStave(0)->GetVoice(0)->objects) {
        if (!obj->IsChord())
            continue;
        ZoreduvDrawObj* made = ZoreduvDrawObj::createChordSymbol(QStringLiteral("C"), QStringLiteral("maj7"),
                                                                QString(), 2, 3.5, 1.0, false, 70);
        ASSERT_NE(made, nullptr);
        obj->InsertDrawObj(made->drawObj());
        symbols.append(made->drawObj());
    }
    ASSERT_EQ(symbols.size(), 5);
    score->Synchronize(0);
    score->UpdateScoreNode(6);
    f.view->setPageMode(1);
    f.view->setColorMode(false);
    f.view->resize(900, 1000);
    f.view->setDoc(score->zoreduvDoc);
    const int page = score->System(0)->page;
    f.view->forcePageDraw(page);

    // As arranged, the lower system's notes and symbols reach into the upper one.
    const QList<ScoreStaveCollision> before = f.view->staveCollisions(page, false);
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first().upperSystem, 0);
    EXPECT_EQ(before.first().lowerSystem, 1);
    const int distanceBefore = score->System(1)->y - score->System(0)->y;

    ASSERT_TRUE(score->zoreduvDoc->resolveStaveCollisions(f.view.get()));
    f.view->forcePageDraw(page);
    EXPECT_TRUE(f.view->staveCollisions(page, false).isEmpty());
    EXPECT_GT(score->System(1)->y - score->System(0)->y, distanceBefore) << "the system distance grew";

    ZoreduvViewImpl* impl = f.impl();
    const double upperBottom = lowestInk(score->System(0)->GetStave(0), impl);
    const double notesTop = highestNote(score->System(1)->GetStave(0), impl);
    for (DrawObj* symbol : symbols) {
        QGraphicsItem* item = symbol->Item(impl);
        ASSERT_NE(item, nullptr);
        const QRectF box = item->sceneBoundingRect();
        EXPECT_GT(box.top(), upperBottom) << "the symbol reaches into the system above";
        EXPECT_LT(box.center().y(), notesTop) << "the symbol stands below the top of the notes";
    }
}
