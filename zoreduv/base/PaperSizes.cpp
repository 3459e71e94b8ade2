/*
 * Looks up paper formats in a fixed table and keeps the measurements of one printer.
 * GetPrinterSizeOffset fills the cache and refills it when the printer's name changes;
 * GetPaperSize fills it on demand and turns the cached page-size identifier into a table entry.
 * The two virtual methods are the only places that ask the printing system, so a subclass can
 * replace them.
 */
#include "base/PaperSizes.h"

#include <QDebug>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

struct Format
{
    int id;
    int width;
    int height;
    const char *name;
};

// A4 must stay first, since PaperSize falls back to entry 0. The inch formats are rounded to whole
// millimetres: Letter, 215.9 by 279.4 mm, is 2160 by 2790.
const Format kFormats[] = {
    {QPageSize::A4, 2100, 2970, "A4"},
    {QPageSize::B5, 1820, 2570, "B5"},
    {QPageSize::Letter, 2160, 2790, "Letter"},
    {QPageSize::Legal, 2160, 3560, "Legal"},
    {QPageSize::A3, 2970, 4200, "A3"},
    {QPageSize::A5, 1480, 2100, "A5"},
    {QPageSize::B4, 2500, 3540, "B4"},
    {QPageSize::Tabloid, 2790, 4320, "Tabloid"},
};

std::string qtName(QPageSize::PageSizeId id)
{
    // Qt's readable name can differ from the short name in the table, which is why Letter and
    // Tabloid are compared with both.
    return QPageSize::name(id).toStdString();
}

} // namespace

PaperSizes::PaperSizes() = default;
PaperSizes::~PaperSizes() = default;

QSize PaperSizes::PaperSize(int id, std::string *name)
{
    const Format *format = &kFormats[0];
    for (const Format &f : kFormats) {
        if (f.id == id) {
            format = &f;
            break;
        }
    }
    if (name)
        *name = format->name;
    return QSize(format->width, format->height);
}

int PaperSizes::PageSizeIdFromName(const std::string &name)
{
    if (name == qtName(QPageSize::Letter) || name == "Letter")
        return QPageSize::Letter;
    if (name == qtName(QPageSize::Legal))
        return QPageSize::Legal;
    if (name == qtName(QPageSize::Tabloid) || name == "Tabloid")
        return QPageSize::Tabloid;
    if (name == qtName(QPageSize::A3))
        return QPageSize::A3;
    if (name == qtName(QPageSize::B5))
        return QPageSize::B5;
    if (name == qtName(QPageSize::A5))
        return QPageSize::A5;
    if (name == qtName(QPageSize::B4))
        return QPageSize::B4;
    // An unknown name cannot be told from a real "A4" by the result.
    return QPageSize::A4;
}

PaperSizes::PrinterData PaperSizes::noPrinterData()
{
    PrinterData d;
    d.resolution = QSize(300, 300);
    // A4 at 300 dpi: 210 mm / 25.4 * 300 is about 2480 dots. The printable width 2358 with offset
    // 65 leaves 58 dots on the right.
    d.paperSize = QSize(2481, 3507);
    d.printableSize = QSize(2358, 3407);
    d.printableOffset = QPoint(65, 50);
    d.paperSizeId = QPageSize::A4;
    return d;
}

void PaperSizes::GetPrinterSizeOffset(QSize *paperSize, QPoint *printableOffset, QSize *resolution,
                                      QPrinter *printer)
{
    // An empty name means no printer. In that case an earlier measurement stays valid, and the
    // assumed A4 page is used only if nothing was cached yet.
    const QString name = printerName(printer);
    if (!name.isEmpty()) {
        if (!m_filled || name != m_cache.name) {
            m_cache = measurePrinter(printer, name);
            // Set here as well, because an overridden measurePrinter might leave the name empty
            // and the comparison above would then measure on every call.
            m_cache.name = name;
            qDebug().noquote() << "GetPrinterSizeOffset Printer: " + name + " printableSize "
                               << m_cache.printableSize;
            m_filled = true;
        }
    } else if (!m_filled) {
        m_cache = noPrinterData();
        m_filled = true;
    }
    if (paperSize)
        *paperSize = m_cache.paperSize;
    if (printableOffset)
        *printableOffset = m_cache.printableOffset;
    if (resolution)
        *resolution = m_cache.resolution;
}

QSize PaperSizes::GetPaperSize(std::string *name)
{
    // Once something is cached the default printer is not asked again, so a change of default goes
    // unnoticed here.
    if (!m_filled)
        GetPrinterSizeOffset(nullptr, nullptr, nullptr);
    return PaperSize(m_cache.paperSizeId, name);
}

QString PaperSizes::printerName(QPrinter *printer) const
{
    const QPrinterInfo info = printer ? QPrinterInfo(*printer) : QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

PaperSizes::PrinterData PaperSizes::measurePrinter(QPrinter *printer, const QString &name) const
{
    QPrinterInfo info = printer ? QPrinterInfo(*printer) : QPrinterInfo::printerInfo(name);
    // A separate printer object is measured, so setting portrait does not touch the caller's
    // printer.
    QPrinter measured(info, QPrinter::HighResolution);
    // Must precede the rectangles below, which follow the orientation: in landscape, width and
    // height would be swapped.
    measured.setPageOrientation(QPageLayout::Portrait);

    PrinterData d;
    d.name = name;
    d.resolution = QSize(measured.logicalDpiX(), measured.logicalDpiY());
    d.paperSizeId = int(measured.pageLayout().pageSize().id());
    const QRectF paper = measured.paperRect(QPrinter::DevicePixel);
    const QRectF page = measured.pageRect(QPrinter::DevicePixel);
    // Fractions of a dot are cut off, not rounded.
    d.paperSize = QSize(int(paper.width()), int(paper.height()));
    d.printableSize = QSize(int(page.width()), int(page.height()));
    d.printableOffset = QPoint(int(page.left()), int(page.top()));
    return d;
}
