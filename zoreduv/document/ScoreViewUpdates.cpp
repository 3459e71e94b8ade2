/*
 * Passes a changed page range on to the views in list order, leaving out a view that has no
 * implementation object.
 */
#include "document/ScoreViewUpdates.h"

#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

void scoreInvalidateViewPages(const QVector<ZoreduvView*>& views, int firstPage, int lastPage)
{
    for (ZoreduvView* view : views) {
        if (ZoreduvViewImpl* impl = ZoreduvView::impl(view))
            impl->invalidatePages(firstPage, lastPage);
    }
}
