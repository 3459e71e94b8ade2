// Placeholder of the views' part of the end of a document change, until the
// score view issue builds the view: no view can be attached to a score before
// that, so the list is always empty here. The score view issue replaces this
// file with one that calls invalidatePages(firstPage, lastPage) of each view.
#include "document/ScoreViewSeams.h"

#include "core/ZoreduvTools.h"

void scoreInvalidateViewPages(const QVector<ZoreduvView*>& views, int /*firstPage*/, int /*lastPage*/)
{
    if (!views.isEmpty())
        Zoreduv_Tools_ERR("scoreInvalidateViewPages - the score view is not built yet");
}
