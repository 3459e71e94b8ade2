#pragma once

#include "scoreedit/ZoreduvAbstractDoc.h"
#include "zoreduv_global.h"

class PDFdocument;

// A PDF file opened by the library, as the host sees it: a document that a
// score view shows page by page, read-only.
class ZOREDUV_EXPORT ZoreduvPdfDoc : public ZoreduvAbstractDoc
{
    Q_OBJECT

public:
    explicit ZoreduvPdfDoc(PDFdocument* pdf);
    ~ZoreduvPdfDoc() override;

    PDFdocument* getPdf() const { return m_pdf; }
    int numPages() const override;

private:
    PDFdocument* m_pdf;   // not owned
};
