// The export score leaves room for its chord symbols: over high notes they
// stand above the highest object of their stave, and the system above moves
// away from them instead of being written over.
#include "TranscriptionText.h"

#include "api/Zoreduv.h"
#include "document/RecogDoc.h"
#include "drawobj/DrawObj.h"
#include "export/RecogExport.h"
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

TEST(ExportChordSymbolRoom, SymbolsOverHighNotesStayClearOfTheSystemAbove)
{
    // One bar a system: a low bar, then a bar of very high notes under chord symbols.
    auto doc = transcriptiontext::doc(QStringLiteral(
        "meter 4/4\nkey 0\ntempo 120\nstaves treble:1\n"
        "voice 0: 60@0-1/4 62@1/4-1/2 64@1/2-3/4 65@3/4-1 101@1-5/4 103@5/4-3/2 101@3/2-7/4 103@7/4-2\n"
        "harm C@0-1/2 G@1/2-1 Am@1-3/2 F@3/2-2\n"));
    Zoreduv library;
    RecogExport exporter(&library);
    RecogExportSettings s;
    s.title.clear();
    s.pageNumbers = false;
    s.barNumbers = false;
    s.harmonies = true;
    s.harmVoice = 0;
    s.tempoDynamic = false;
    s.fillUniform = true;
    s.barsPerSystem = 1;
    exporter.setSettings(s);
    ZoreduvDoc* built = exporter.updateExportDoc(doc.get());
    ASSERT_NE(built, nullptr);
    Score* score = ZoreduvDoc::score(built);
    ASSERT_GE(score->NSystems(), 2);
    ASSERT_EQ(score->System(0)->page, score->System(1)->page);

    ZoreduvView view;
    view.setPageMode(1);
    view.setColorMode(false);
    view.setDoc(built);
    const int page = score->System(1)->page;
    view.forcePageDraw(page);
    // The view finds no stave reaching into the one below, across systems either.
    EXPECT_TRUE(view.staveCollisions(page, false).isEmpty());

    ZoreduvViewImpl* impl = ZoreduvView::impl(&view);
    const Stave* upper = score->System(0)->GetStave(0);
    const Stave* lower = score->System(1)->GetStave(0);
    QGraphicsItem* upperRow = upper->staveItems.value(impl, nullptr);
    QGraphicsItem* lowerRow = lower->staveItems.value(impl, nullptr);
    ASSERT_NE(upperRow, nullptr);
    ASSERT_NE(lowerRow, nullptr);
    // The lowest ink of the system above: its stave lines and its notes.
    double upperBottom = upperRow->sceneBoundingRect().bottom();
    for (const NoteObj* obj : upper->GetVoice(0)->objects) {
        if (const QGraphicsItem* item = obj->findItem(impl))
            upperBottom = qMax(upperBottom, item->sceneBoundingRect().bottom());
    }
    double highestNote = lowerRow->sceneBoundingRect().top();
    for (const NoteObj* obj : lower->GetVoice(0)->objects) {
        if (const QGraphicsItem* item = obj->findItem(impl))
            highestNote = qMin(highestNote, item->sceneBoundingRect().top());
    }
    ASSERT_LT(highestNote, lowerRow->sceneBoundingRect().top()) << "the notes stand above their stave";
    int symbols = 0;
    for (const NoteObj* obj : lower->GetVoice(0)->objects) {
        for (int d = 0; d < obj->NDrawObjs(); ++d) {
            QGraphicsItem* item = obj->GetDrawObj(d)->Item(impl);
            if (!item)
                continue;
            ++symbols;
            const QRectF box = item->sceneBoundingRect();
            EXPECT_GT(box.top(), upperBottom) << "the symbol reaches into the system above";
            EXPECT_LT(box.center().y(), highestNote) << "the symbol stands below the top of its notes";
        }
    }
    EXPECT_EQ(symbols, 2);
    view.setDoc(nullptr);
}
