#pragma once

// The live score preview in a real transcription view: the program's kernel
// (its score library holds the preview document), a transcription from the
// text helper with 100 analysis columns a second, and the view shown.

#include "../views/ViewTestDoc.h"

#include "app/Kernel.h"
#include "score/ScoreWidget.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace scorepreviewtest {

class PreviewFixture : public ::testing::Test
{
protected:
    void SetUp() override { kernel = std::make_unique<Kernel>(); }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        kernel.reset();
    }

    // Opens a view of the transcription; a bar of 4/4 at 120 lasts 2 s.
    void open(const QString& text, QSize size = QSize(1400, 800), int columns = 2000, double seconds = 20.0)
    {
        doc = viewtest::makeDoc(text, 3, columns, seconds);
        view = viewtest::makeView(doc.get(), size);
        viewtest::settleLayout(view.get());
        widget = view->findChild<ScoreWidget*>(QStringLiteral("scoreWidget"));
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(widget->scoreDoc(), nullptr);
        QApplication::processEvents();
    }

    ZoreduvView* scoreView() const { return widget->scoreView(); }
    ZoreduvDoc* scoreDoc() const { return widget->scoreDoc(); }

    // Fills a page now (as the score view does before it draws one).
    void drawPage(int page) const { scoreView()->forcePageDraw(page); }

    // The written pitches of one voice of a system at its start.
    QVector<int> pitchesAt(int system, int ticks, int stave = 0, int voice = 0) const
    {
        return scoreDoc()->systemPitches(system, ticks, false, false, stave, voice);
    }

    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    ScoreWidget* widget = nullptr;
};

} // namespace scorepreviewtest
