// The last steps of the export on a transcription's music: the division into
// systems, the title, page numbers and bar numbers and the room round the
// chord symbols. On the finished first page every system keeps the margins
// of the page setup, and no chord symbol stands on the title's line.
#include "DrawnSystemsSupport.h"

#include "api/Zoreduv.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The placement hint chord symbols are made with.
const int kFinishedPageChordSymbolHint = 11;

// The scene box of the page text whose text is text on the first page; an
// empty box when there is none.
QRectF finishedPageTextBox(ZoreduvDoc* doc, ZoreduvViewImpl* impl, const QString& text)
{
    for (ZoreduvDrawObj* pageObject : TPos(-1, 0, 0, 0, 0, 0, 0).DrawObjs(doc)) {
        DrawObjProps props;
        pageObject->getProps(props);
        QGraphicsItem* item = props.text.text == text ? pageObject->drawObj()->ItemAt(impl, 0) : nullptr;
        if (item)
            return item->sceneBoundingRect();
    }
    return QRectF();
}

// The scene boxes of the chord symbols of the systems on the first page.
QVector<QRectF> finishedPageChordSymbols(Score* score, ZoreduvViewImpl* impl)
{
    QVector<QRectF> boxes;
    for (const System* system : score->systems) {
        if (system->page != 0)
            continue;
        for (const Stave* stave : system->staves) {
            for (const VozOvudo* voice : stave->voices) {
                for (const NoteObj* obj : voice->objects) {
                    for (int d = 0; d < obj->NDrawObjs(); ++d) {
                        const DrawObj* symbol = obj->GetDrawObj(d);
                        QGraphicsItem* item = symbol->EffectivePlacementHint() == kFinishedPageChordSymbolHint
                                                  ? symbol->Item(impl)
                                                  : nullptr;
                        if (item)
                            boxes.append(item->sceneBoundingRect());
                    }
                }
            }
        }
    }
    return boxes;
}

} // namespace

// Five bars reduced from a transcribed etude: chord symbols raised over a
// note three octaves above the treble stave in the first bar, then two bars
// of thirty-seconds that do not go into one system. Finished as the export
// finishes a score, the stave lines of every system end within the right
// margin, and the line the title stands on, with half a line distance above
// and below it, holds no chord symbol: the first system stood so high that
// a chord symbol stood on the title's line right beside it.
TEST(ExportFinishedPage, SystemsKeepTheMarginsAndChordSymbolsStayOffTheTitlesLine)
{
    Zoreduv library;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList messages;
    ZoreduvDoc* doc =
        drawnsystems::openHandWritten(library, dir.path(), QStringLiteral("transcription-dense-bars.xml"), messages);
    ASSERT_NE(doc, nullptr) << messages.join('\n').toStdString();
    Score* score = ZoreduvDoc::score(doc);
    ASSERT_EQ(score->NSystems(), 1);

    // The default title, short enough that the box round it kept its
    // clearance from the chord symbol beside it.
    RecogExportSettings settings;
    ASSERT_EQ(settings.title, QStringLiteral("Titel"));
    ASSERT_FALSE(settings.fillUniform) << "the export's default divides by width";
    RecogExport::finishScore(doc, settings);
    ASSERT_GE(score->NSystems(), 2);

    const QVector<double> overhangs = drawnsystems::overhangs(doc);
    ASSERT_EQ(overhangs.size(), score->NSystems());
    // A justified system's lines end at the margin, to a hundredth of a millimetre.
    for (int k = 0; k < overhangs.size(); ++k)
        EXPECT_LE(overhangs.at(k), 1.0) << "system " << k << " of " << overhangs.size();

    ZoreduvView view;
    view.setPageMode(1);
    view.setDoc(doc);
    view.forcePageDraw(0);
    ZoreduvViewImpl* impl = ZoreduvView::impl(&view);
    const PageItem* page = impl->pageItem(0);
    ASSERT_NE(page, nullptr);
    const QRectF paper = page->mapRectToScene(page->pageRect());
    const QRectF title = finishedPageTextBox(doc, impl, settings.title);
    ASSERT_FALSE(title.isEmpty());
    const double clearance = score->System(0)->GetStave(0)->LineDist() / 2.0;
    const QRectF titleLine(paper.left(), title.top() - clearance, paper.width(), title.height() + 2 * clearance);
    const QVector<QRectF> symbols = finishedPageChordSymbols(score, impl);
    // The pickup's, the first bar's and the one over the high note.
    ASSERT_EQ(symbols.size(), 3);
    for (const QRectF& symbol : symbols) {
        EXPECT_FALSE(symbol.intersects(titleLine))
            << "a chord symbol at x " << symbol.left() << " to " << symbol.right() << ", y " << symbol.top() << " to "
            << symbol.bottom() << " on the title's line, y " << titleLine.top() << " to " << titleLine.bottom();
        EXPECT_GT(symbol.top(), title.bottom()) << "a chord symbol above the title's foot";
    }
    view.setDoc(nullptr);
    library.closeDoc(doc);
}
