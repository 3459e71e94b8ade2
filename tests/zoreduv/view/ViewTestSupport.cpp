/*
 * Builds scores with one system per page and owns the view that tests show them in; derived
 * fixtures add the score and hand its document to the view.
 */
#include "ViewTestSupport.h"

#include "../scoreedit/ScoreCommandTestSupport.h"
#include "scoredoc/Score.h"
#include "view/ZoreduvView.h"

#include <QGraphicsItem>

std::unique_ptr<Score> viewTestScore(const QStringList& systemTexts)
{
    std::unique_ptr<Score> score = scoreCommandTestScore(systemTexts);
    const int odd[4] = {2000, 1500, 2500, 1000};
    const int even[4] = {2500, 1500, 2000, 1000};
    for (int i = 0; i < 4; ++i) {
        score->marginsOdd[i] = odd[i];
        score->marginsEven[i] = even[i];
    }
    // Arranged without paper height: every system goes to a page of its own.
    score->paperWidth = 21000;
    score->paperHeight = 0;
    score->ArrangeSystems(true);
    // Set only after arranging: another ArrangeSystems(true) works with this height and can gather
    // several systems on page 0.
    score->paperHeight = 29700;
    return score;
}

std::unique_ptr<Score> viewTestScore(int pages)
{
    QStringList texts;
    for (int i = 0; i < pages; ++i)
        texts << QStringLiteral("treble 4/4 c4 d e f |");
    return viewTestScore(texts);
}

ViewTestFixture::ViewTestFixture()
    : view(new ZoreduvView)
{
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

ViewTestFixture::~ViewTestFixture()
{
    // Does nothing if a derived fixture has already reset the view, which those owning a score do
    // before their score is destroyed.
    view.reset();
}

ZoreduvViewImpl* ViewTestFixture::impl() const
{
    return ZoreduvView::impl(view.get());
}

// Unites the scene rectangles of direct children only; the item's own rectangle is left out, and
// with no visible child the result is a null rectangle.
QRectF visibleChildrenInk(const QGraphicsItem* item)
{
    QRectF r;
    for (const QGraphicsItem* child : item->childItems())
        if (child->isVisible())
            r |= child->sceneBoundingRect();
    return r;
}
