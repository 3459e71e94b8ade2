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

    void SetPaperFromPrinter(QPrinter* printer);
    void ValidatePaperSize();
    int SwapPaperSize();
    bool HasSpecialPageWidths() const { return !specialPageWidths.isEmpty(); }
    void SetSpecialPageWidths(const QVector<int>& widths) { specialPageWidths = widths; }
    QSize PageSize(int page) const;
    QRect PageRect(int page, bool relativeToContent) const;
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
