#include "views/PendingViews.h"

#include "document/AbstractDoc.h"
#include "views/AbstractView.h"
#include "views/ObjManagerInst.h"

#include <QLabel>
#include <QVBoxLayout>

AbstractView* createTranscriptionView(AbstractDoc* doc)
{
    // The transcription view is not built yet; its window shows an empty page.
    auto* view = new AbstractView(doc);
    view->setObjectName(QStringLiteral("transcriptionViewPlaceholder"));
    view->setAutoFillBackground(true);
    return view;
}

void cancelOverlayTracking(ObjManager* manager)
{
    if (manager && ObjManagerInst::trackingManager() == manager)
        ObjManagerInst::setTrackingManager(nullptr);
}

bool isTranscriptionView(QWidget* view)
{
    auto* v = qobject_cast<AbstractView*>(view);
    auto* doc = v ? qobject_cast<AbstractDoc*>(v->doc()) : nullptr;
    return doc && doc->docKind() == 0;
}
