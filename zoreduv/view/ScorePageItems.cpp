// Building the scene items of one page for a view: the page objects, the four
// item passes of the page's systems, the separators between systems, the
// stave distance handles and the page's collision markers.
#include "scoredoc/Score.h"

#include "interact/StaveTrackManager.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "items/SystemBarItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/PageBackgroundObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>

// Each pass runs over all systems of the page before the next one starts, so no system gets ahead
// of its neighbours. The item pass flags are shared static state of NoteObj, so both ways out of
// the method put them back to false, true, true.
void Score::CreatePageItems(int page, ItemBuildContext& context)
{
    auto* view = qobject_cast<ZoreduvViewImpl*>(context.host);
    // The background is created in two rounds with complementary pass flags. Its page pointer is
    // set just for these calls and cleared afterwards, so it does not outlast the build.
    if (auto* background = dynamic_cast<PageBackgroundObj*>(PageBackground())) {
        background->pageIndex = page;
        background->page = context.pageItem;
        background->items.remove(context.host);
        NoteObj::SetItemPasses(true, true, false);
        background->DoCreateItem(context);
        NoteObj::SetItemPasses(false, false, true);
        background->DoCreateItem(context);
        NoteObj::SetItemPasses(false, true, true);
        background->page = nullptr;
    }
    int first = 0;
    // The range starts out empty. A page without systems keeps its background but gets no
    // separators, handles or markers.
    int last = -1;
    GetPageSystems(page, first, last);
    if (last < first) {
        NoteObj::SetItemPasses(false, true, true);
        return;
    }
    for (int i = first; i <= last; ++i)
        systems.at(i)->UpdateItems(context, 0);
    for (int i = first; i <= last; ++i)
        systems.at(i)->UpdateItems(context, 1);
    if (layout.systemSeparators) {
        const int d = layout.normalLineDist;
        // Stops before the last system, because each separator belongs between a system and the
        // next one. Neighbours whose notation flags differ get none.
        for (int i = first; i < last; ++i) {
            ::System* upper = systems.at(i);
            ::System* lower = systems.at(i + 1);
            if ((upper->flags & ::System::InstrNotationMask) != (lower->flags & ::System::InstrNotationMask))
                continue;
            // The middle of the gap, raised by a third of the line distance. With upper y 100,
            // height 400, lower y 700 and d = 12 this is 1200 / 2 - 4 = 596.
            const int sy = (upper->y + upper->Height() + lower->y) / 2 - d / 3;
            auto* separator = new SystemSeparatorItem(lower, lower->x, sy, d, view);
            if (context.parentItem)
                separator->setParentItem(context.parentItem);
            else if (context.scene)
                context.scene->addItem(separator);
        }
    }
    // The front passes leave the items under the voice rows alone: the
    // placement's queries keep what they learn of them for all systems.
    if (context.pageItem)
        context.pageItem->keepPlacementQueries(true);
    for (int i = first; i <= last; ++i)
        systems.at(i)->UpdateItems(context, 2);
    // Has to be switched off before pass 3, since the kept queries are meant for pass 2 alone.
    if (context.pageItem)
        context.pageItem->keepPlacementQueries(false);
    for (int i = first; i <= last; ++i)
        systems.at(i)->UpdateItems(context, 3);
    NoteObj::SetItemPasses(false, true, true);
    CreateStaveSizeItems(page, context);
    if (context.pageItem) {
        context.pageItem->showCollisionMarkers(context.collisionMarkers);
        context.pageItem->placeLostObjectMarkers(context.colorMode);
    }
}

// Walks the page from the bottom stave to the top one, so that the stave handled just before is
// the next one below, whose position the gap needs. Each shown stave gets a bar and a separator,
// stored on the stave under the host, so different views keep their own handles.
void Score::CreateStaveSizeItems(int page, ItemBuildContext& context)
{
    int first = 0;
    int last = -1;
    GetPageSystems(page, first, last);
    if (last < first)
        return;
    auto* view = qobject_cast<ZoreduvViewImpl*>(context.host);
    // The view's drag manager takes the handles' signals and gives them the view's interaction flags.
    StaveTrackManager* tracker = view ? view->staveTrackManager() : nullptr;
    const int d = layout.SingleFlag(2) ? layout.normalLineDist : layout.normalLineDistSingle;
    const Stave* below = nullptr;
    for (int i = last; i >= first; --i) {
        ::System* system = systems.at(i);
        // Skipping a coda leaves the stave below unchanged, so the next gap is measured past the
        // coda.
        if (system->IsCoda())
            continue;
        const int firstShown = system->StaveNotSuppressedNext(0);
        for (int k = system->NStaves() - 1; k >= 0; --k) {
            if (system->IsStaveSuppressed(k))
                continue;
            Stave* stave = system->GetStave(k);
            const CStaveLayout* staveLayout = stave->Layout();
            // A stave without a layout counts as reaching 4 line distances above and below its
            // position.
            const int top = staveLayout ? staveLayout->top : 4;
            const int bottom = staveLayout ? staveLayout->bottom : 4;
            const int y = stave->Pos().y();

            auto* bar = new StaveSizeBarItem(view, context.parentItem);
            if (!context.parentItem && context.scene)
                context.scene->addItem(bar);
            bar->setPos(-200, y - top * d);
            bar->setVisible(context.distanceBars);
            bar->setZValue(2.0);
            bar->setOwner(stave);
            StaveSizeBarItem::Measures measures;
            // The lengths that follow are in line distances, with d as the scale; the same extra
            // distances are multiplied by d for the separator.
            measures.scale = d;
            measures.width = 200;
            measures.indent = 100;
            measures.baseLength = top + bottom;
            measures.marker = top;
            measures.top = stave->ExtraDistTop();
            measures.bottom = stave->ExtraDistBottom();
            measures.changesUpper = i == first && k == firstShown;
            bar->setMeasures(measures);
            stave->sizeBarItems.insert(context.host, bar);
            if (tracker)
                tracker->connectBarItem(bar);

            // The lower end of the stave's space, including its extra distance. With y = 1000,
            // bottom = 4, d = 10 and 2 extra, b is 1060. If the stave below is at 1200 with top 4
            // and 3 extra, the gap is 1200 - 40 - 30 - 1060 = 70.
            const int b = y + bottom * d + stave->ExtraDistBottom() * d;
            auto* sep = new StaveSizeSepItem(view, context.parentItem);
            if (!context.parentItem && context.scene)
                context.scene->addItem(sep);
            sep->setPos(-450, b);
            sep->setVisible(context.distanceBars);
            // Slightly above the bar's 2.0, so the separator lies on top where the two overlap.
            sep->setZValue(2.1);
            sep->setOwner(stave);
            sep->setScale(d);
            sep->setWidth(200);
            int gap = 0;
            if (below) {
                const CStaveLayout* belowLayout = below->Layout();
                const int belowTop = belowLayout ? belowLayout->top : 4;
                gap = below->Pos().y() - belowTop * d - below->ExtraDistTop() * d - b;
            }
            sep->setGap(gap);
            // The first stave handled is the lowest on the page; it has nothing below, so its gap
            // stays 0.
            sep->setLast(below == nullptr);
            stave->sizeSepItems.insert(context.host, sep);
            if (tracker)
                tracker->connectSepItem(sep);
            below = stave;
        }
    }
}
