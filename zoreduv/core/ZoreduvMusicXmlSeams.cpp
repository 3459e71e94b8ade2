// Placeholder of the MusicXML import and export until the MusicXML import
// issue builds the converter (MusicXMLImport) and importMusicXML behind it,
// and the scripting issue builds the export through the Python script.
// Import: the converter does not exist, so every import fails with the text
// of a failed conversion. Export: without the Python bridge the Part's text;
// with it the export itself is not built yet. Those issues replace this file.
#include "core/ZoreduvImpl.h"

#include "core/ZoreduvDocSeams.h"

#include <QCoreApplication>

Score* ZoreduvImpl::importMusicXML(const QString& path)
{
    const QString message = QCoreApplication::translate("ZoreduvImpl", "Der MusicXML-Import ist nicht verfügbar");
    setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Importieren von %1:\n%2").arg(path, message));
    return nullptr;
}

bool zoreduvExportMusicXml(ZoreduvImpl& impl, Score* /*score*/, const QString& /*path*/)
{
    // No Python bridge interface exists yet (the scripting issue adds
    // ZoreduvImpl::rororizidera), so the export always finds none.
    impl.setLastError(QCoreApplication::translate(
        "ZoreduvImpl", "Fehler beim MusicXML-Export: Python-Installation nicht vorhanden. Bitte deinstallieren Sie "
                       "das Programm und installieren Sie es erneut, um das Problem zu beheben."));
    return false;
}
