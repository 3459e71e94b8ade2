// The document-change protocol as far as closing an undo step needs it,
// until the XML model and editing issues build it whole: starting a change
// (without the XML item model, which does not exist yet) and finishing it
// directly or through the change collector. Views are not told yet: no view
// can be attached before the score view exists. The owning issue replaces
// this file.
#include "document/Score.h"

#include "core/ZoreduvImpl.h"
#include "core/ZoreduvTools.h"
#include "edit/ZoreduvDoc.h"
#include "layout/ZoreduvGallery.h"
#include "layout/ZoreduvLayout.h"

void Score::prepareDocChange(bool dropModel, bool undoRedo)
{
    if (!changeOpen) {
        overflowSystems.clear();
        underflowSystems.clear();
    }
    changeOpen = true;
    do {
        changeFinished = false;
        emit zoreduvDoc->si_docChanging(undoRedo);
        if (changeFinished) {
            overflowSystems.clear();
            underflowSystems.clear();
            changeOpen = true;
        }
    } while (changeFinished);
    if (dropModel && xmlModel)
        Zoreduv_Tools_ERR("Score::prepareDocChange - the XML item model is not built yet");
}

void Score::finishDocChange(int firstPage, int lastPage, int flags, bool fromHistory)
{
    if (asyncUpdateEnabled) {
        changeCollector.collect(firstPage, lastPage, flags, fromHistory);
    } else if (changeCollector.isPending()) {
        changeCollector.collect(firstPage, lastPage, flags, fromHistory);
        changeCollector.flush();
    } else {
        finishDocChangeNow(firstPage, lastPage, flags, fromHistory);
    }
}

void Score::finishDocChangeNow(int firstPage, int lastPage, int flags, bool fromHistory)
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    const QString lastLibraryError = impl ? impl->lastError() : QString();

    CountStaveLayoutUsage();
    if (!views.isEmpty())
        Zoreduv_Tools_ERR("Score::finishDocChangeNow - updating views is not built yet");
    changedFirstPage = firstPage;
    changedLastPage = lastPage;

    emit zoreduvDoc->si_docChanged();
    if (flags & 2)
        emit zoreduvLayout->si_changed(1);
    if (flags & 4)
        emit zoreduvGallery->si_changed();
    if (!overflowSystems.isEmpty() || !underflowSystems.isEmpty())
        emit zoreduvDoc->si_systemOverUnderFlow(overflowSystems, underflowSystems, fromHistory);

    changeFinished = true;
    changeOpen = false;
    if (impl)
        impl->setLastError(lastLibraryError);
}
