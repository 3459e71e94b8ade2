/*
 * Works out a score's paper size in 1/100 mm and derives page rectangles and content widths from
 * it. SetPaperFromPrinter collects pixels, resolution and standard size, and ApplyPrinterPaper
 * turns them into the stored sides and name. The page queries read those fields together with the
 * special widths and margins, so the paper has to be set before they are asked.
 */
#include "scoredoc/CMapDocument.h"

#include "base/LibraryContext.h"
#include "base/PaperSizes.h"
#include "base/ZoreduvTools.h"

#include <QPoint>

#include <cstdlib>
#include <utility>

namespace {

// The printer measurements and the standard paper of the library, or of a
// private table when no library object exists (tools and tests).
void mapDocPrinterPaper(QPrinter* printer, QSize* paper, QSize* resolution, QSize* standard, std::string* name)
{
    if (LibraryContext* impl = LibraryContext::instance()) {
        impl->GetPrinterSizeOffset(paper, nullptr, resolution, printer);
        *standard = impl->GetPaperSize(name);
        return;
    }
    // Built on the first call without a library object and kept for later calls.
    static PaperSizes sizes;
    sizes.GetPrinterSizeOffset(paper, nullptr, resolution, printer);
    *standard = sizes.GetPaperSize(name);
}

} // namespace

CMapDocument::CMapDocument()
{
    SetPaperFromPrinter(nullptr);
}

CMapDocument::~CMapDocument() = default;

int CMapDocument::Serialize(StreamArchive& /*ar*/)
{
    return -1;
}

bool CMapDocument::OnNewDocument()
{
    return true;
}

void CMapDocument::SetPaperFromPrinter(QPrinter* printer)
{
    QSize paper;
    QSize resolution;
    QSize standard;
    std::string name;
    mapDocPrinterPaper(printer, &paper, &resolution, &standard, &name);
    // The resolution becomes a divisor in ApplyPrinterPaper, so an unusable one must not get
    // through; size and resolution are replaced together because the pixels mean nothing without
    // their own dpi.
    if (resolution.width() <= 0 || paper.isEmpty()) {
        const PaperSizes::PrinterData fallback = PaperSizes::noPrinterData();
        paper = fallback.paperSize;
        resolution = fallback.resolution;
    }

    ApplyPrinterPaper(paper, resolution.width(), standard, name);
}

void CMapDocument::ApplyPrinterPaper(const QSize& paperPixels, int dpiX, const QSize& standard,
                                     const std::string& standardName)
{
    int width = paperPixels.width();
    int height = paperPixels.height();
    if (landscape)
        std::swap(width, height);
    // Both directions with the horizontal resolution.
    paperWidth = mulDivRound(width, 2540, dpiX);
    paperHeight = mulDivRound(height, 2540, dpiX);

    // From 0.1 mm to 1/100 mm: 2100 becomes 21000. The standard size comes in portrait and needs
    // its own swap to be comparable in landscape.
    int standardWidth = standard.width() * 10;
    int standardHeight = standard.height() * 10;
    if (landscape)
        std::swap(standardWidth, standardHeight);
    // For example, 2480 x 3508 pixels at 300 dpi give 20997 x 29701, which is 3 and 1 away from
    // 21000 x 29700, so the exact standard size and its name are taken.
    if (std::abs(standardWidth - paperWidth) < 15 && std::abs(standardHeight - paperHeight) < 15) {
        paperWidth = standardWidth;
        paperHeight = standardHeight;
        paperName = standardName;
    }
}

void CMapDocument::ValidatePaperSize()
{
    // ApplyPrinterPaper already allows for landscape, so the sides are swapped here only when the
    // printer was not asked.
    if (paperName.empty() || paperWidth == 0)
        SetPaperFromPrinter(nullptr);
    else if (landscape)
        SwapPaperSize();
}

int CMapDocument::SwapPaperSize()
{
    std::swap(paperWidth, paperHeight);
    return paperWidth;
}

QSize CMapDocument::PageSize(int page) const
{
    // A negative index or one past the list falls back to the common width; the height is the same
    // for all pages.
    const int width = page >= 0 && page < specialPageWidths.size() ? specialPageWidths.at(page) : paperWidth;
    return QSize(width, paperHeight);
}

QRect CMapDocument::PageRect(int page, bool relativeToContent) const
{
    // Page indexes start at 0, so the first page uses marginsOdd.
    const int* margins = page % 2 != 0 ? marginsEven : marginsOdd;
    const QPoint topLeft = relativeToContent ? QPoint(-margins[0], -margins[1]) : QPoint(0, 0);
    return QRect(topLeft, PageSize(page));
}

int CMapDocument::PageContentWidth(int page) const
{
    const int* margins = page % 2 != 0 ? marginsEven : marginsOdd;
    // With the default margins a 21000 wide page leaves 21000 - 2000 - 2000 = 17000.
    return PageSize(page).width() - margins[0] - margins[2];
}
