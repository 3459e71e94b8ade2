/*
 * Forwards page counts to the PDF document, giving 0 without one.
 */
#include "pdf/ZoreduvPdfDoc.h"

#include "pdf/PDFdocument.h"

ZoreduvPdfDoc::ZoreduvPdfDoc(PDFdocument* pdf)
    : m_pdf(pdf)
{
}

ZoreduvPdfDoc::~ZoreduvPdfDoc() = default;

int ZoreduvPdfDoc::numPages() const
{
    return m_pdf ? m_pdf->numPages() : 0;
}
