#pragma once

#include "zoreduv_global.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <string>

class QPrinter;
class QPrinterInfo;

// The paper formats the library knows (by Qt page-size identifier, sizes in
// 0.1 mm, portrait) and the measurements of the printer it would print on.
// The library singleton owns one object and keeps the printer measurements in
// it; they are taken on first use and again only when another printer is
// measured.
class ZOREDUV_EXPORT PaperSizes
{
public:
    // What is known of a printer, in device pixels.
    struct PrinterData
    {
        QString name;
        QSize resolution;        // horizontal and vertical dots per inch
        QSize paperSize;
        QSize printableSize;
        QPoint printableOffset;  // of the printable area from the paper's top-left corner
        int paperSizeId = 0;     // Qt page-size identifier
    };

    PaperSizes();
    virtual ~PaperSizes();

    // Width and height in 0.1 mm of a format; unlisted identifiers give A4.
    // When name is given it receives the format's name.
    static QSize PaperSize(int id, std::string *name = nullptr);
    // The identifier of a format name (Qt's name or the short one for Letter
    // and Tabloid, Qt's names for the others; exact comparison); 0 (A4) for
    // any other name.
    static int PageSizeIdFromName(const std::string &name);

    // Measures the given printer (the default printer when null) unless it
    // is the one measured last, and answers the measurements. Without any
    // printer a 300-dpi A4 page is assumed. Each out pointer may be null.
    void GetPrinterSizeOffset(QSize *paperSize, QPoint *printableOffset, QSize *resolution,
                              QPrinter *printer = nullptr);
    // The default paper: the format of the printer measured last (measuring
    // the default printer first when none was measured).
    QSize GetPaperSize(std::string *name);

    bool isFilled() const { return m_filled; }
    const PrinterData &cachedPrinter() const { return m_cache; }

    // The values assumed without a printer.
    static PrinterData noPrinterData();

protected:
    // The name of the given printer, or of the default printer when null;
    // empty when there is none.
    virtual QString printerName(QPrinter *printer) const;
    // Measures the named printer in portrait orientation at high resolution.
    virtual PrinterData measurePrinter(QPrinter *printer, const QString &name) const;

private:
    PrinterData m_cache;
    bool m_filled = false;
};
