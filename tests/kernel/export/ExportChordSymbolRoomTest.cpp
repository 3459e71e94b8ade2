// The export score leaves room for its chord symbols: over high notes they
// stand above the highest object of their stave, and the system above moves
// away from them instead of being written over. On the printed page the
// chord symbols and the title keep a clear margin round them: no note of
// another stave and no other text comes within half a line distance.
#include "TranscriptionText.h"

#include "api/Zoreduv.h"
#include "document/RecogDoc.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "scoreedit/TPos.h"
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

#include "view/PageItem.h"

#include <QGraphicsItem>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One bar a system, chord symbols from voice 0, nothing else on the page
// but the title given.
RecogExportSettings oneBarSystemsWithChordSymbols(const QString& title)
{
    RecogExportSettings s;
    s.title = title;
    s.pageNumbers = false;
    s.barNumbers = false;
    s.harmonies = true;
    s.harmVoice = 0;
    s.tempoDynamic = false;
    s.fillUniform = true;
    s.barsPerSystem = 1;
    return s;
}

} // namespace

TEST(ExportChordSymbolRoom, SymbolsOverHighNotesStayClearOfTheSystemAbove)
{
    // One bar a system: a low bar, then a bar of very high notes under chord symbols.
    auto doc = transcriptiontext::doc(QStringLiteral(
        "meter 4/4\nkey 0\ntempo 120\nstaves treble:1\n"
        "voice 0: 60@0-1/4 62@1/4-1/2 64@1/2-3/4 65@3/4-1 101@1-5/4 103@5/4-3/2 101@3/2-7/4 103@7/4-2\n"
        "harm C@0-1/2 G@1/2-1 Am@1-3/2 F@3/2-2\n"));
    Zoreduv library;
    RecogExport exporter(&library);
    exporter.setSettings(oneBarSystemsWithChordSymbols(QString()));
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

namespace {

struct ClearPageCase
{
    const char* name;
    const char* piece;
    const char* title;
};

// The page as printed at 254 dpi (a pixel is a tenth of a millimetre, ten
// scene units) and the scene rectangle it shows.
struct PrintedPage
{
    QImage image;
    QRectF source;

    QPoint pixel(const QPointF& scene) const
    {
        return QPoint(int((scene.x() - source.left()) * image.width() / source.width()),
                      int((scene.y() - source.top()) * image.height() / source.height()));
    }
    bool isInk(const QPoint& p) const
    {
        return image.rect().contains(p) && qGray(image.pixel(p)) < 128;
    }
    // The ink pixels in the band round box: farther than inner and nearer
    // than outer scene units from it.
    int inkAround(const QRectF& box, double inner, double outer) const
    {
        const QRect near(pixel(box.topLeft() - QPointF(inner, inner)), pixel(box.bottomRight() + QPointF(inner, inner)));
        const QRect far(pixel(box.topLeft() - QPointF(outer, outer)), pixel(box.bottomRight() + QPointF(outer, outer)));
        int ink = 0;
        for (int y = far.top(); y <= far.bottom(); ++y) {
            for (int x = far.left(); x <= far.right(); ++x) {
                if (!near.contains(x, y) && isInk(QPoint(x, y)))
                    ++ink;
            }
        }
        return ink;
    }
};

class ExportChordSymbolClearance : public ::testing::TestWithParam<ClearPageCase>
{
};

} // namespace

// A title over a first system whose chord symbols stand high over ledger
// lines, and a system whose chord symbols stand under the ledger lines of
// low notes in the system above: on the printed first page, the band of
// half a line distance round every chord symbol and round the title is
// empty paper.
TEST_P(ExportChordSymbolClearance, PrintedPageKeepsABandOfPaperRoundSymbolsAndTitle)
{
    const ClearPageCase& c = GetParam();
    auto doc = transcriptiontext::doc(QString::fromUtf8(c.piece));
    Zoreduv library;
    RecogExport exporter(&library);
    const RecogExportSettings s = oneBarSystemsWithChordSymbols(QString::fromUtf8(c.title));
    exporter.setSettings(s);
    ZoreduvDoc* built = exporter.updateExportDoc(doc.get());
    ASSERT_NE(built, nullptr);
    Score* score = ZoreduvDoc::score(built);
    ASSERT_GE(score->NSystems(), 2);
    ASSERT_EQ(score->System(1)->page, 0);

    ZoreduvView view;
    view.setPageMode(1);
    view.setColorMode(false);
    view.setDoc(built);
    view.forcePageDraw(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(view.saveImage(file, 0, 254, 100)) << view.lastError().toStdString();
    ZoreduvViewImpl* impl = ZoreduvView::impl(&view);
    PageItem* pageItem = impl->pageItem(0);
    ASSERT_NE(pageItem, nullptr);
    PrintedPage page{QImage(file), pageItem->mapRectToScene(pageItem->pageRect())};
    ASSERT_FALSE(page.image.isNull());

    // The picture is where the scene says: the first stave's lines are ink.
    const Stave* first = score->System(0)->GetStave(0);
    QGraphicsItem* row = first->staveItems.value(impl, nullptr);
    ASSERT_NE(row, nullptr);
    const QRectF rowBox = row->sceneBoundingRect();
    int lineRows = 0;
    const QPoint top = page.pixel(QPointF(rowBox.center().x(), rowBox.top()));
    const QPoint bottom = page.pixel(QPointF(rowBox.center().x(), rowBox.bottom()));
    for (int y = top.y(); y <= bottom.y(); ++y)
        lineRows += page.isInk(QPoint(top.x(), y)) ? 1 : 0;
    ASSERT_GE(lineRows, 5) << "the stave's five lines are not where the scene puts them";

    // Half a line distance; the band checked leaves a pixel and a half of
    // anti-aliasing on either side.
    const double clearance = first->LineDist() / 2.0;
    const double inner = 15.0;
    const double outer = clearance - 15.0;
    ASSERT_GT(outer, inner);

    int symbols = 0;
    for (int sys = 0; sys < score->NSystems() && score->System(sys)->page == 0; ++sys) {
        const Stave* stave = score->System(sys)->GetStave(0);
        for (const NoteObj* obj : stave->GetVoice(0)->objects) {
            for (int d = 0; d < obj->NDrawObjs(); ++d) {
                QGraphicsItem* item = obj->GetDrawObj(d)->Item(impl);
                if (!item)
                    continue;
                ++symbols;
                EXPECT_EQ(page.inkAround(item->sceneBoundingRect(), inner, outer), 0)
                    << "ink next to the chord symbol of system " << sys;
            }
        }
    }
    EXPECT_GE(symbols, 2);
    int titles = 0;
    for (ZoreduvDrawObj* pageObject : TPos(-1, 0, 0, 0, 0, 0, 0).DrawObjs(built)) {
        QGraphicsItem* item = pageObject->drawObj()->ItemAt(impl, 0);
        if (!item)
            continue;
        ++titles;
        EXPECT_EQ(page.inkAround(item->sceneBoundingRect(), inner, outer), 0) << "ink next to the title";
    }
    EXPECT_EQ(titles, s.title.isEmpty() ? 0 : 1);
    view.setDoc(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ExportChordSymbolClearance,
    ::testing::Values(
        // Chord symbols over notes far above the stave, under the title.
        ClearPageCase{"TitleOverHighSymbols",
                      "meter 4/4\nkey 0\ntempo 120\nstaves treble:1\n"
                      "voice 0: 98@0-1/4 100@1/4-1/2 101@1/2-3/4 100@3/4-1 67@1-3/2 65@3/2-2\n"
                      "harm C@0-1/2 G@1/2-1 Am@1-3/2 F@3/2-2\n",
                      "Ein Titel über hohen Noten"},
        // Low notes with ledger lines over the chord symbols of the next system.
        ClearPageCase{"LedgerLinesOverSymbols",
                      "meter 4/4\nkey 0\ntempo 120\nstaves treble:1\n"
                      "voice 0: 40@0-1/4 40@1/4-1/2 67@1/2-3/4 67@3/4-1 67@1-3/2 65@3/2-2\n"
                      "harm C@0-1/2 G@1/2-1 F#m/A@1-3/2 F@3/2-2\n",
                      ""}),
    [](const ::testing::TestParamInfo<ClearPageCase>& info) { return std::string(info.param.name); });
