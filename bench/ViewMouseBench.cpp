// The score view under the mouse:
// - BM_HoverMove: a mouse move without a button over the densest page of a
//   large score with hover feedback on (the view's and the scene's handling,
//   painting excluded: the repaint is only scheduled); the page's stave rows,
//   voice rows and note items are built through the note objects' factories,
//   so that the moves pass over chords; target 0.5 ms. Counter: the items
//   under the mouse path.
// - BM_PdfTile: one 200 x 200 pixel tile of a PDF page rendered by its page
//   item through our PDF plug-in (the tests' three-page PDF, written by
//   tests/zoreduv/pdf/make_test_pdf.py).
//
// Run: build-dir/bin/ViewMouseBench   (or scripts/bench.sh ViewMouseBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "items/ItemBuildFlags.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "pdf/PdfPageItem.h"
#include "pdf/ZoreduvPdfDoc.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

struct ViewMouseBenchSetup
{
    ViewMouseBenchSetup()
    {
        score = benchscore::fourStaveSystems(40);
        view.reset(new ZoreduvView);
        view->resize(1200, 900);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
        view->setInteractionFlags(255);
        view->show();
        QCoreApplication::processEvents();
        ZoreduvViewImpl* impl = ZoreduvView::impl(view.get());
        for (int page = 0; page < impl->pageCount(); ++page)
            view->forcePageDraw(page);
        buildPageMusic(impl, 0);
    }

    // The music of a page as the score's item builders make it: a stave row
    // per stave of each of the page's systems, a voice row per voice and the
    // note objects' items under them.
    void buildPageMusic(ZoreduvViewImpl* impl, int page)
    {
        ItemBuildContext context = impl->buildContext(page);
        int first = 0;
        int last = -1;
        score->GetPageSystems(page, first, last);
        for (int s = first; s <= last && s < score->NSystems(); ++s) {
            System* system = score->System(s);
            for (Stave* stave : system->staves) {
                auto* row = new StaveItem(stave, impl, QPoint(system->x, system->y + stave->y), 0, system->finalWidth);
                row->setParentItem(impl->pageItem(page));
                stave->PrepareMusicFonts();
                for (int v = 0; v < stave->NVoices(); ++v) {
                    VozOvudo* voice = stave->GetVoice(v);
                    auto* voiceRow = new VozOvudoItem(voice, impl);
                    voiceRow->setParentItem(row);
                    voice->voiceItems.insert(impl, voiceRow);
                    ItemBuildFlags::setCurrentVoice(context, true);
                    for (int i = 0; i < voice->NNoteObjs(); ++i) {
                        for (NoteObj* obj = voice->GetNoteObj(i); obj; obj = obj->LinkedObj())
                            obj->DoCreateItem(context);
                    }
                }
            }
        }
    }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

void BM_HoverMove(benchmark::State& state)
{
    static ViewMouseBenchSetup* setup = new ViewMouseBenchSetup;
    QWidget* viewport = setup->view->viewport();
    const auto pointAt = [](int x) { return QPoint(x, 200 + (x % 300)); };
    int under = 0;
    for (int x = 10; x <= 1150; x += 7)
        under += setup->view->items(pointAt(x)).size();
    int x = 10;
    for (auto _ : state) {
        const QPoint p = pointAt(x);
        QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        x = x > 1150 ? 10 : x + 7;
    }
    state.counters["items_on_path"] = under;
}

void BM_PdfTile(benchmark::State& state)
{
    static QTemporaryDir dir;
    static Zoreduv library;
    const QString script = QStringLiteral(ONDIVO_TEST_PDF_SCRIPT);
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    QProcess::execute(QStringLiteral("python3"), {script, path});
    ZoreduvPdfDoc* doc = library.openPdfDoc(path);
    if (!doc) {
        state.SkipWithError("the PDF plug-in or the test PDF is missing");
        return;
    }
    ZoreduvView view;
    view.setDoc(doc);
    view.forcePageDraw(0);
    PdfPageItem* item = ZoreduvView::impl(&view)->pageItem(0)->pdfPageItem();
    QImage tile(200, 200, QImage::Format_ARGB32_Premultiplied);
    const double scale = 0.04;   // about 100 dpi
    QStyleOptionGraphicsItem option;
    option.exposedRect = QRectF(4000, 8000, 200 / scale, 200 / scale);
    for (auto _ : state) {
        QPainter painter(&tile);
        painter.scale(scale, scale);
        painter.translate(-option.exposedRect.topLeft());
        item->paint(&painter, &option, nullptr);
    }
    view.setDoc(nullptr);
    library.closeDoc(doc);
}

} // namespace

BENCHMARK(BM_HoverMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdfTile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
