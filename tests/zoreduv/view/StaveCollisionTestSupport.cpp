/*
 * Lets a test put made-up stave collisions on page items as soon as a view has drawn a page.
 * watch() ties a view's page-drawn signal to record(), which checks each rule against the staves'
 * present distances and adds a collision while the extra distance is too small. watchNewViews()
 * reaches views the test does not make itself, through an event filter on the application, which
 * must exist by then.
 */
#include "StaveCollisionTestSupport.h"

#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsRectItem>

void StaveCollisionRules::watch(ZoreduvView* view)
{
    if (!view || m_watched.contains(view))
        return;
    m_watched.append(view);
    connect(view, &ZoreduvView::si_pageDrawn, this, [this, view](int page) { record(view, page); });
    // Forgets a dead view, so a new one at the same address is not taken for one already watched.
    connect(view, &QObject::destroyed, this, [this, view]() { m_watched.removeAll(view); });
}

void StaveCollisionRules::watchNewViews()
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool StaveCollisionRules::eventFilter(QObject* watched, QEvent* event)
{
    // A new view gets its first child widgets while it is being made.
    if (event->type() == QEvent::ChildAdded) {
        if (auto* view = qobject_cast<ZoreduvView*>(watched))
            watch(view);
    }
    return false;
}

void StaveCollisionRules::record(ZoreduvView* view, int page)
{
    ++pagesDrawn;
    ZoreduvViewImpl* impl = ZoreduvView::impl(view);
    PageItem* item = impl ? impl->pageItem(page) : nullptr;
    Score* score = impl ? impl->score() : nullptr;
    if (item && score) {
        for (const Rule& rule : qAsConst(rules)) {
            if (rule.system < 0 || rule.system >= score->NSystems())
                continue;
            ::System* system = score->System(rule.system);
            if (system->page != page || rule.stave < 0 || rule.stave + 1 >= system->NStaves())
                continue;
            Stave* upper = system->GetStave(rule.stave);
            Stave* lower = system->GetStave(rule.stave + 1);
            // With needed 300, distances of 100 and 150 give 250 and a collision; 100 and 200
            // reach 300 and give none.
            if (upper->ExtraDistBottom() + lower->ExtraDistTop() >= rule.needed)
                continue;
            // Two items that overlap between the staves, owned by the page item.
            auto* reachDown = new QGraphicsRectItem(QRectF(0, upper->Pos().y(), 100, 600), item);
            auto* reachUp = new QGraphicsRectItem(QRectF(0, lower->Pos().y() - 600, 100, 600), item);
            item->addStaveCollision(upper, lower, reachDown, reachUp);
        }
    }
    if (afterDraw)
        afterDraw(view, page);
}
