/*
 * Runs Python scripts on a score view, shows script help files and remembers the active view. A
 * script run checks view, document and Python in that order, each with its own message, before the
 * file is executed. The script works on the view passed in; the remembered one serves here only as
 * parent of the help dialog. Failures return false, with the text left in the last error.
 */
#include "api/ZoreduvImpl.h"

#include "python/DlgPyHelp.h"
#include "python/ZoreduvPyRunner.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void ZoreduvImpl::setActiveView(ZoreduvView* view)
{
    m_activeView = view;
}

ZoreduvView* ZoreduvImpl::activeView() const
{
    return m_activeView.data();
}

bool ZoreduvImpl::runPyScript(const QString& path, ZoreduvView* view)
{
    // Clears the message of an earlier call, so a successful run does not leave an old one behind.
    setLastError(QString());
    if (!view) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler runPyScript: Kein Dokumentfenster geöffnet"));
        return false;
    }
    if (!ZoreduvDoc::score(view->doc())) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler runPyScript: Kein Dokument geöffnet"));
        return false;
    }
    if (!rororizidera()) {
        setLastError(QCoreApplication::translate(
            "ZoreduvImpl", "Plugin kann nicht gestartet werden: Python-Installation nicht vorhanden. Bitte "
                           "deinstallieren Sie das Programm und installieren Sie es erneut, um das Problem zu "
                           "beheben."));
        return false;
    }
    const bool ran = runScriptFile(path, view, QString());
    QString errors;
    // Collected script errors outweigh the result of the run: even if ran is true, the call then
    // fails with their text.
    if (takeScriptErrors(errors)) {
        setLastError(errors);
        return false;
    }
    return ran;
}

bool ZoreduvImpl::showScriptHelpFile(const QString& path)
{
    // The lower-case copy serves only the suffix test, so "Help.PDF" is accepted while the file is
    // opened under its original spelling.
    const QString lower = path.toLower();
    const bool chm = lower.endsWith(QLatin1String(".chm"));
    const bool pdf = lower.endsWith(QLatin1String(".pdf"));
    const bool html = lower.endsWith(QLatin1String(".html"));
    if (!QFileInfo::exists(path) || !(chm || pdf || html)) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Hilfedatei '%1' nicht gefunden").arg(path));
        return false;
    }
    if (html) {
        DlgPyHelp dialog(QUrl::fromLocalFile(path), activeView());
        // Blocks until the user closes the dialog; .chm and .pdf files go to the system's viewer
        // instead.
        dialog.exec();
        return true;
    }
    const bool shown = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!shown)
        setLastError(QCoreApplication::translate(
                         "ZoreduvImpl", "Hilfedatei '%1' kann nicht angezeigt werden: Kein Anzeigeprogramm für .chm "
                                        "installiert.")
                         .arg(path));
    return shown;
}
