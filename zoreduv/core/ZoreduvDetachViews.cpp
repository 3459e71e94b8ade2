// The views' side of closing or deleting a score: every view that shows the
// score is unbound first, so that no view keeps a pointer to a deleted score.
#include "core/ZoreduvDocSteps.h"

#include "document/Score.h"
#include "view/ZoreduvView.h"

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
