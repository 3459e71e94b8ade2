// The MusicXML import: the converter from MusicXML to a score file
// (MusicXMLImport) is not built yet, so every import fails with the text of
// a failed conversion. This file gives way to the converter.
#include "core/ZoreduvImpl.h"

#include <QCoreApplication>

Score* ZoreduvImpl::importMusicXML(const QString& path)
{
    const QString message = QCoreApplication::translate("ZoreduvImpl", "Der MusicXML-Import ist nicht verfügbar");
    setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Importieren von %1:\n%2").arg(path, message));
    return nullptr;
}
