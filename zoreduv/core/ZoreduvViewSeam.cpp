// Placeholder of the views' side of closing a document until the score view
// issue builds ZoreduvView: no view can show a score yet, so there is nothing
// to detach. The score view issue replaces this file with a loop that calls
// ZoreduvView::setDoc(nullptr) on every view of the score.
#include "core/ZoreduvDocSeams.h"

#include "core/ZoreduvTools.h"
#include "document/Score.h"

void zoreduvDetachViews(Score* score)
{
    if (score && !score->views.isEmpty())
        Zoreduv_Tools_ERR("ZoreduvImpl::closeDoc - detaching views is not built yet");
}
