#include "app/ScoreLibraryDocHost.h"

#include "api/Zoreduv.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvQObjSite.h"

#include <QPointer>
#include <QTimer>

ScoreLibraryDocHost::ScoreLibraryDocHost(Zoreduv& library, QObject* parent)
    : QObject(parent)
    , m_library(library)
{
    if (auto* site = qobject_cast<ZoreduvQObjSite*>(library.qobj())) {
        connect(site, &ZoreduvQObjSite::si_docCreated, this, &ScoreLibraryDocHost::on_docCreated);
        connect(site, &ZoreduvQObjSite::si_docCloseRequest, this, &ScoreLibraryDocHost::on_docCloseRequest);
    }
}

void ScoreLibraryDocHost::on_docCreated(ZoreduvDoc* pScoreDoc, QString /*sFilename*/)
{
    // No window of the program shows score documents.
    closeLater(pScoreDoc);
}

void ScoreLibraryDocHost::on_docCloseRequest(ZoreduvDoc* pScoreDoc)
{
    closeLater(pScoreDoc);
}

void ScoreLibraryDocHost::closeLater(ZoreduvDoc* doc)
{
    if (!doc)
        return;
    // The guard notices a document closed meanwhile; the library itself
    // ignores a document it does not hold (one the caller made on its own).
    const QPointer<ZoreduvDoc> guard(doc);
    QTimer::singleShot(0, this, [this, guard] {
        if (guard)
            m_library.closeDoc(guard.data());
    });
}
