#pragma once

// Documents and views for the transcription view's tests: a transcription
// from the text helper, given an analysis format of 100 columns a second.

#include "../../kernel/export/TranscriptionText.h"

#include "document/RecogDoc.h"
#include "views/RecogView.h"

#include "scrollzoom/ScrollZoomWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace viewtest {

// Three voices on two staves, 4/4 at 120 (a bar lasts 2 s).
inline QString threeVoices()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 67@0-1/4 71@1/4-1/2 72@1/2-1 74@1-2\n"
                          "voice 1: 60@0-1/2 64@1/2-1\n"
                          "voice 2: 48@0-1 43@1-2\n");
}

inline std::unique_ptr<RecogDoc> makeDoc(const QString& text = threeVoices(), int method = 3,
                                         int columns = 1000, double seconds = 10.0)
{
    std::unique_ptr<RecogDoc> doc = transcriptiontext::doc(text);
    doc->setAnalysisFormat(method, 1, columns, seconds);
    return doc;
}

// A view of the document, shown at a size, with its layout settled.
inline std::unique_ptr<RecogView> makeView(RecogDoc* doc, QSize size = QSize(900, 600), bool show = true)
{
    auto view = std::make_unique<RecogView>(doc);
    view->resize(size);
    if (show) {
        view->show();
        QApplication::processEvents();
    }
    return view;
}

// Waits until the view's deferred layout step has run: a layout change
// hides the view's updates and puts the time end back a little later. On a
// busy machine that step may come late, so the wait is for the step itself.
inline bool settleLayout(RecogView* view, int timeoutMs = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!view->updatesEnabled() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    QApplication::processEvents();
    return view->updatesEnabled();
}

// Lets a scroll animation begin (it may start from a deferred step) and
// waits until it has ended.
inline bool settleScroll(ScrollZoomWidget* bar, int timeoutMs = 20000)
{
    QTest::qWait(50);
    QElapsedTimer waited;
    waited.start();
    while (bar->isAnimating() && waited.elapsed() < timeoutMs)
        QTest::qWait(20);
    QApplication::processEvents();
    return !bar->isAnimating();
}

} // namespace viewtest
