// Placeholder of the PDF documents until the PDF document issue builds
// ZoreduvPdfDoc over PDFdocument: without the PDF plug-in the Part's text and
// null; with it the file is opened and closed again, since no PDF document can
// be made yet. The PDF document issue replaces this file.
#include "core/ZoreduvImpl.h"

#include "core/XpdfInterface.h"
#include "core/ZoreduvDocSeams.h"

#include <QCoreApplication>

ZoreduvPdfDoc* ZoreduvImpl::openPdfDoc(const QString& path)
{
    XpdfInterface* pdf = xpdf();
    if (!pdf) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Das PDF-Import Programmmodul konnte nicht geladen werden"));
        return nullptr;
    }
    const quint64 handle = pdf->open(path);
    if (!handle) {
        setLastError(QCoreApplication::translate("ZoreduvImpl", "PDF-Datei %1 nicht gefunden oder nicht lesbar").arg(path));
        return nullptr;
    }
    pdf->close(handle);
    setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Laden der PDF-Datei %1").arg(path));
    return nullptr;
}

void zoreduvClosePdfDoc(ZoreduvAbstractDoc* /*doc*/)
{
    // No PDF document can be open before the PDF document issue.
}
