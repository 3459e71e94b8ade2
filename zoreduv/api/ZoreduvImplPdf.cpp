// The library's PDF documents: opened through the PDF plug-in, listed among
// the open documents, and freed with their views unbound when closed.
#include "api/ZoreduvImpl.h"

#include "api/ZoreduvDocSteps.h"
#include "pdf/PDFdocument.h"
#include "pdf/ZoreduvPdfDoc.h"
#include "plugins/XpdfInterface.h"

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
    // A file without pages is no document to show.
    if (pdf->pageCount(handle) < 1) {
        pdf->close(handle);
        setLastError(QCoreApplication::translate("ZoreduvImpl", "Fehler beim Laden der PDF-Datei %1").arg(path));
        return nullptr;
    }
    auto* document = new PDFdocument(handle, pdf);
    m_documents.append(document->doc());
    return document->doc();
}

void zoreduvClosePdfDoc(ZoreduvAbstractDoc* doc)
{
    auto* pdfDoc = qobject_cast<ZoreduvPdfDoc*>(doc);
    if (pdfDoc)
        delete pdfDoc->getPdf();
}
