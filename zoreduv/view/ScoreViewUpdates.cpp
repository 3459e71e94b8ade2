/*
 * Carries a score's changes to the ZoreduvView objects showing it: a range of stale pages goes to
 * each view that has an implementation object, and a score can be parted from its views.
 */
#include "scoredoc/ScoreViewUpdates.h"

#include "scoredoc/Score.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

void scoreInvalidateViewPages(const QVector<ZoreduvView*>& views, int firstPage, int lastPage)
{
    for (ZoreduvView* view : views) {
        if (ZoreduvViewImpl* impl = ZoreduvView::impl(view))
            impl->invalidatePages(firstPage, lastPage);
    }
}

void zoreduvDetachViews(Score* score)
{
    if (!score)
        return;
    // setDoc(nullptr) removes the view from the list; work on a copy.
    const QVector<ZoreduvView*> views = score->views;
    for (ZoreduvView* view : views)
        view->setDoc(nullptr);
    score->views.clear();
}
