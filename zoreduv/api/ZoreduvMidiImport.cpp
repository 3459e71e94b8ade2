// The MIDI import through the Dezivudoz plug-in: the plug-in converts the MIDI
// file into a legacy score stream in a temporary file, which is then opened as
// a document of kind 82. Its graphic objects and lyrics are then switched to
// automatic placement (the default placement change, without undo step).
#include "api/ZoreduvImpl.h"

#include "base/ScoreChangePlacementParams.h"
#include "plugins/DezivudozInterface.h"
#include "plugins/MIDMORPARAMS.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

ZoreduvDoc* ZoreduvImpl::importMidiFile(const QString& path, const MIDMORPARAMS& params)
{
    DezivudozInterface* midi = dezivudoz();
    if (!midi) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Das MIDI-Import Programmmodul konnte nicht geladen werden"));
        return nullptr;
    }
    QTemporaryFile converted(QDir::tempPath() + QStringLiteral("/XXXXXX.ond"));
    if (!converted.open()) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Die konvertierte zovadav-Datei konnte nicht geladen werden"));
        return nullptr;
    }
    QFile input(path);
    MIDMORPARAMS settings = params;
    if (!midi->convert(&input, &settings, &converted)) {
        setLastError(midi->lastError());
        return nullptr;
    }
    converted.flush();
    ZoreduvDoc* doc = openDoc(converted.fileName(), QString());
    if (!doc) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Die konvertierte zovadav-Datei konnte nicht geladen werden"));
        return nullptr;
    }
    Score* score = ZoreduvDoc::score(doc);
    score->fileType = Zoreduv::FileMidi;
    score->pathName = path;
    score->useAutoPlacement = true;
    score->UpdateEditOptionsNode();
    setNewDocPlacement(score);
    score->UpdateLayoutNode();
    doc->changePlacement(ScoreChangePlacementParams(), true);
    return doc;
}
