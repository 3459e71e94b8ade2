#pragma once

#include "zoreduv_global.h"

#include <QRect>
#include <QSize>
#include <QVector>

#include <string>

class QPrinter;
class StreamArchive;

// Page setup of a score: paper size and name, orientation, page count and margins.
class ZOREDUV_EXPORT CMapDocument
{
public:
    CMapDocument();
    CMapDocument(const CMapDocument&) = delete;
    CMapDocument& operator=(const CMapDocument&) = delete;

    // Virtual operations, in slot order.
    virtual int Serialize(StreamArchive& ar);
    virtual bool OnNewDocument();
    virtual ~CMapDocument();

    // Takes the paper of the printer (the default printer when null; a 300-dpi
    // A4 page without any printer).
    void SetPaperFromPrinter(QPrinter* printer);
    // The paper size from a printer's paper in device pixels at its horizontal
    // resolution (in the current orientation), snapped to the standard size
    // (0.1 mm, portrait) and name of the printer's paper kind when both sides
    // lie within 0.15 mm of it; otherwise paperName stays as it was.
    void ApplyPrinterPaper(const QSize& paperPixels, int dpiX, const QSize& standard, const std::string& standardName);
    void ValidatePaperSize();
    int SwapPaperSize();
    bool HasSpecialPageWidths() const { return !specialPageWidths.isEmpty(); }
    void SetSpecialPageWidths(const QVector<int>& widths) { specialPageWidths = widths; }
    // Paper of the page: its special width when it has one, else paperWidth.
    QSize PageSize(int page) const;
    // The page's paper; its right and bottom edges (exclusive) are
    // x() + width() and y() + height(). Relative to the content, the corner
    // is at minus the left and top margins of the page.
    QRect PageRect(int page, bool relativeToContent) const;
    // Paper width minus the page's left and right margins (odd page indexes
    // use marginsEven).
    int PageContentWidth(int page) const;

    // Fields, in this order (lengths in 1/100 mm).
    QVector<int> specialPageWidths;
    bool landscape = false;
    int pageCount = 1;
    int paperWidth = 0;
    int paperHeight = 0;
    std::string paperName;
    int marginsOdd[4] = {2000, 2000, 2000, 2000};    // left, top, right, bottom
    int marginsEven[4] = {2000, 2000, 2000, 2000};
};
