// The score view under the mouse:
// - BM_HoverMove: a mouse move without a button over the densest page of a
//   large score with hover feedback on (the view's and the scene's handling,
//   painting excluded: the repaint is only scheduled); target 0.5 ms.
// - BM_PdfTile: one 200 x 200 pixel tile of a PDF page rendered by its page
//   item through our PDF plug-in (the tests' three-page PDF, written by
//   tests/zoreduv/pdf/make_test_pdf.py).
//
// Run: build-dir/bin/ViewMouseBench   (or scripts/bench.sh ViewMouseBench)

#include "BenchQuietGui.h"
#include "BenchScores.h"

#include "core/Zoreduv.h"
#include "document/Score.h"
#include "edit/ZoreduvDoc.h"
#include "pdf/PdfPageItem.h"
#include "pdf/ZoreduvPdfDoc.h"
#include "view/PageItem.h"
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
        for (int page = 0; page < ZoreduvView::impl(view.get())->pageCount(); ++page)
            view->forcePageDraw(page);
    }
    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

void BM_HoverMove(benchmark::State& state)
{
    static ViewMouseBenchSetup* setup = new ViewMouseBenchSetup;
    QWidget* viewport = setup->view->viewport();
    int x = 10;
    for (auto _ : state) {
        const QPoint p(x, 200 + (x % 300));
        QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        x = x > 1150 ? 10 : x + 7;
    }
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
