// The page pass of producing a part file: a score view without parent draws
// every page of the part, so that the automatic placement of every page is
// computed before the part is saved. Without a widget application (a
// console tool) there is no view, and the part keeps the layout of its
// division. Resolving the stave collisions of the pages is not built yet.
#include "core/VoiceExtractionViewSteps.h"

#include "edit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QApplication>

void voiceExtractionLayoutPages(ZoreduvDoc* doc, bool /*resolveCollisions*/)
{
    if (!doc || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    ZoreduvView view;
    view.setDoc(doc);
    for (int page = 0; page < doc->numPages(); ++page)
        view.forcePageDraw(page);
    view.setDoc(nullptr);
}
