// The page pass of producing a part file: a score view without parent draws
// every page of the part, so that the automatic placement of every page is
// computed before the part is saved, and when asked the stave collisions the
// pages report are resolved through the same view. Without a widget
// application (a console tool) there is no view, and the part keeps the
// layout of its division.
#include "api/VoiceExtractionViewSteps.h"

#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QApplication>

void voiceExtractionLayoutPages(ZoreduvDoc* doc, bool resolveCollisions)
{
    if (!doc || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    ZoreduvView view;
    view.setDoc(doc);
    for (int page = 0; page < doc->numPages(); ++page)
        view.forcePageDraw(page);
    // A collision that cannot be resolved leaves its staves as they were; the part is saved all the same.
    if (resolveCollisions)
        doc->resolveStaveCollisions(&view);
    view.setDoc(nullptr);
}
