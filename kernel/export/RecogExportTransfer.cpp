// Delivering the built export score: writing it to the file the settings
// name (score format, MusicXML or PDF) and handing it to the notation
// program as a new document.
#include "export/RecogExport.h"

#include "api/Zoreduv.h"
#include "app/App.h"
#include "export/NotationProgram.h"
#include "export/RecogExportViewSteps.h"
#include "ipc/OndIPCZovadavClient.h"
#include "scoreedit/ZoreduvDoc.h"
#include "utility/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// The name of the score file handed over, inside a private folder of its own.
const char* const kRecogExportTransferFileName = "temp0.zrdx";

// Writes the PDF of doc through the view into a temporary file in the
// target's folder, which replaces the target only when it is complete.
bool recogExportTransferWritePdf(ZoreduvView* view, ZoreduvDoc* doc, const QString& path, QString& message)
{
    recogExportShowInView(view, doc);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        message = RecogExport::tr("Fehler: Die Datei '%1' kann nicht geschrieben werden: %2")
                      .arg(QDir::toNativeSeparators(path), VezEdaviv::systemErrorText(file));
        return false;
    }
    bool bPrinted = false;
    {
        // The writer ends its output when it is destroyed, before the commit.
        QPdfWriter writer(&file);
        bPrinted = recogExportSavePdf(view, doc, writer, message);
    }
    if (!bPrinted) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        message = RecogExport::tr("Fehler: Die Datei '%1' kann nicht geschrieben werden: %2")
                      .arg(QDir::toNativeSeparators(path), VezEdaviv::systemErrorText(file));
        return false;
    }
    return true;
}

} // namespace

bool RecogExport::exportScore(ZoreduvView* view, QString& message)
{
    if (needsUpdate()) {
        message = tr("Interner Fehler: Export-Dokument ist nicht auf dem neuesten Stand.");
        return false;
    }
    if (m_settings.fileName.isEmpty()) {
        message = tr("Fehler: Keine Datei angegeben.");
        return false;
    }
    const QString path = m_settings.filePath();
    if (QFileInfo(path).isRelative()) {
        message = tr("Fehler: Der Dateiname muss eine Pfadangabe enthalten.");
        return false;
    }

    if (m_settings.format == RecogExportSettings::PdfFormat)
        return recogExportTransferWritePdf(view, m_exportDoc, path, message);

    const int fileType = RecogExportSettings::libraryFileType(m_settings.format, m_settings.currentSubformat());
    if (fileType < 0) {
        message = tr("Fehler: Unbekanntes Exportformat.");
        return false;
    }
    recogExportShowInView(view, m_exportDoc);
    recogExportDrawAllPages(view, m_exportDoc);
    int lost = 0;
    if (!m_library->saveDoc(m_exportDoc, path, Zoreduv::filetypezovadav(fileType), &lost, true, true)) {
        message = m_library->lastError();
        return false;
    }
    // What the format has no place for does not make the export fail; the
    // user learns what was left out.
    const QStringList losses = m_library->lastSaveLosses();
    message = lost > 0 && !losses.isEmpty()
                  ? tr("Die Datei wurde geschrieben; nicht übernommen: %1").arg(losses.join(QStringLiteral(", ")))
                  : QString();
    return true;
}

bool RecogExport::transferScore(ZoreduvView* view, QString& message)
{
    if (needsUpdate()) {
        message = tr("Interner Fehler: Export-Dokument ist nicht auf dem neuesten Stand.");
        return false;
    }

    // The notation program is found and, when it does not run, started only
    // through its registration (an absolute path to an existing executable,
    // run without a shell or arguments).
    const QString sProgram = QString::fromLatin1(NotationProgram::registryName);
    VezEdaviv::OndIPCClient::ServerEntry server;
    if (!VezEdaviv::OndIPCClient::findServer(sProgram, server, false)) {
        message = tr("Fehler: Es ist kein %1 installiert (benötigt wird Version %2 oder höher).")
                      .arg(QString::fromLatin1(NotationProgram::displayName))
                      .arg(NotationProgram::minimumVersion);
        return false;
    }
    VezEdaviv::OndIPCZovadavClient client(sProgram, server.first);
    if (!client.waitForServer(NotationProgram::serverWaitSeconds)) {
        message = client.lastError();
        return false;
    }

    QString sTitle = m_settings.title;
    if (sTitle.isEmpty())
        sTitle = tr("%1-Import").arg(QString::fromLatin1(App::productShortName));

    // A private folder (owner only) for the file, removed with it whatever
    // happens, so that no other user can read or replace the score between
    // saving and the notation program reading it.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("ondivo-transfer-XXXXXX")));
    if (!folder.isValid()) {
        message = tr("Fehler: Der temporäre Ordner kann nicht angelegt werden: %1").arg(VezEdaviv::systemErrorText(folder.errorString()));
        return false;
    }
    const QString path = folder.filePath(QString::fromLatin1(kRecogExportTransferFileName));

    recogExportShowInView(view, m_exportDoc);
    recogExportDrawAllPages(view, m_exportDoc);
    const int fileType = RecogExportSettings::libraryFileType(RecogExportSettings::ScoreFormat, 0);
    if (!m_library->saveDoc(m_exportDoc, path, Zoreduv::filetypezovadav(fileType), nullptr, true, true)) {
        message = m_library->lastError();
        return false;
    }

    const int nResult = client.openScore(path, true, true, sTitle, nullptr);
    // The notation program has read the file (or will not read it).
    folder.remove();
    if (nResult < 0) {
        message = client.lastError();
        return false;
    }
    if (nResult > 0) {
        message = tr("Unbekannter Fehler bei der Übernahme nach %1.")
                      .arg(QString::fromLatin1(NotationProgram::displayName));
        return false;
    }
    client.raiseWindow();
    return true;
}
