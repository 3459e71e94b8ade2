// The document change protocol of a score: the start of a change with the
// release of the XML item model, the end of a change (at once or deferred
// through the change collector), and the lock with which the host keeps the
// item model still.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "layout/ZoreduvGallery.h"
#include "layout/ZoreduvLayout.h"
#include "scoredoc/ScoreViewUpdates.h"
#include "scoredoc/ZrdXMLModel.h"
#include "scoreedit/ZoreduvDoc.h"

void Score::prepareDocChange(bool dropModel, bool undoRedo)
{
    do {
        const bool wasOpen = changeOpen;
        changeFinished = false;
        if (!wasOpen)
            ClearOverUnderflowLists();
        changeOpen = true;
        emit zoreduvDoc->si_docChanging(undoRedo);
        // A receiver that finished a change meanwhile closed ours: open it again.
    } while (changeFinished);
    if (dropModel)
        releaseXmlModel();
}

void Score::releaseXmlModel()
{
    if (!xmlModel)
        return;
    ZrdXMLModel* model = xmlModel;
    xmlModel = nullptr;
    if (xmlLockCount > 0 && !detachedXmlModel) {
        // Its reader still holds the lock: the model must not go away under it,
        // and every address it handed out must keep its text. The model keeps
        // the tree as it is; the score goes on with a copy.
        model->detach();
        detachedXmlModel = model;
        xmlTree = xmlTree.copyToNewTree();
    } else {
        delete model;
    }
}

ZrdXMLModel* Score::getXMLModel()
{
    if (detachedXmlModel)
        return nullptr;
    if (!xmlModel) {
        if (xmlTree.isEmpty())
            UpdateScoreNode(6);
        xmlModel = new ZrdXMLModel(xmlTree, this);
    }
    return xmlModel;
}

void Score::unlockXMLModel()
{
    if (xmlLockCount > 0)
        --xmlLockCount;
    if (xmlLockCount == 0 && detachedXmlModel) {
        ZrdXMLModel* model = detachedXmlModel;
        detachedXmlModel = nullptr;
        delete model;
    }
}

void Score::ClearOverUnderflowLists()
{
    overflowSystems.clear();
    underflowSystems.clear();
}

void Score::GetLastUpdatePages(int& first, int& last) const
{
    first = changedFirstPage;
    last = changedLastPage;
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
    LibraryContext* impl = LibraryContext::instance();
    const QString lastLibraryError = impl ? impl->lastError() : QString();

    CountStaveLayoutUsage();
    scoreInvalidateViewPages(views, firstPage, lastPage);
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
