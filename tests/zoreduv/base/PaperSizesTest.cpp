/*
 * Tests how PaperSizes turns format ids into sizes and names and back, and how it caches what it
 * learns about a printer. FakePrinters replaces the two virtual calls that reach the printing
 * system, so the tests can switch printers by name and count measurements. GetPaperSize and
 * GetPrinterSizeOffset share one cache, which is refilled when the printer name changes. The last
 * test covers the page sizes offered by ScoreTavoprint.
 */
#include "base/PaperSizes.h"
#include "base/ScoreTavoprint.h"

#include <QPageSize>

#include <gtest/gtest.h>

namespace {

// Stands in for the printing system: reports a printer by name and counts
// how often it is measured.
class FakePrinters : public PaperSizes
{
public:
    QString current;
    // Mutable because measurePrinter is const and still has to count.
    mutable int measurements = 0;

protected:
    QString printerName(QPrinter *) const override { return current; }
    PrinterData measurePrinter(QPrinter *, const QString &name) const override
    {
        ++measurements;
        PrinterData d;
        d.name = name;
        d.resolution = QSize(600, 600);
        d.paperSize = QSize(5100, 6600);
        d.printableSize = QSize(4900, 6400);
        d.printableOffset = QPoint(100, 100);
        // Every name but "letterjet" reports A3 while the pixel sizes stay the same, so a change
        // of format in a test can come only from this id.
        d.paperSizeId = name == QLatin1String("letterjet") ? int(QPageSize::Letter) : int(QPageSize::A3);
        return d;
    }
};

} // namespace

TEST(PaperSizesTest, FormatTable)
{
    struct Case
    {
        int id;
        int width;
        int height;
        const char *name;
    };
    // Sizes are in tenths of a millimetre: Letter, 216 by 279 mm, is 2160 by 2790. The last row
    // holds ids outside the table, which fall back to A4.
    const Case cases[] = {
        {0, 2100, 2970, "A4"},       {1, 1820, 2570, "B5"},     {2, 2160, 2790, "Letter"},
        {3, 2160, 3560, "Legal"},    {8, 2970, 4200, "A3"},     {9, 1480, 2100, "A5"},
        {19, 2500, 3540, "B4"},      {29, 2790, 4320, "Tabloid"},
        {4, 2100, 2970, "A4"},       {-1, 2100, 2970, "A4"},    {999, 2100, 2970, "A4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Starts with a text no format has, which shows that the name is written for unknown ids
        // too.
        std::string name = "unchanged?";
        EXPECT_EQ(PaperSizes::PaperSize(c.id, &name), QSize(c.width, c.height));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(PaperSizes::PaperSize(c.id), QSize(c.width, c.height));
    }
}

TEST(PaperSizesTest, IdFromName)
{
    struct Case
    {
        std::string name;
        int id;
    };
    // Both the short names and Qt's own names are accepted. Matching is case-sensitive, so
    // "letter" is unknown, and unknown names give 0, which is also the id of A4.
    const Case cases[] = {
        {"Letter / ANSI A", 2},
        {"Letter", 2},
        {"letter", 0},
        {QPageSize::name(QPageSize::Legal).toStdString(), 3},
        {"Tabloid", 29},
        {QPageSize::name(QPageSize::Tabloid).toStdString(), 29},
        {"A3", 8},
        {"B5", 1},
        {"A5", 9},
        {"B4", 19},
        {"A4", 0},
        {"", 0},
        {"Executive", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaperSizes::PageSizeIdFromName(c.name), c.id);
    }
    // Every format's own name leads back to it.
    for (int id : {0, 1, 2, 3, 8, 9, 19, 29}) {
        std::string name;
        PaperSizes::PaperSize(id, &name);
        EXPECT_EQ(PaperSizes::PageSizeIdFromName(name), id) << name;
    }
}

TEST(PaperSizesTest, WithoutPrinterA4At300Dpi)
{
    FakePrinters p;   // no printer name: no printer
    std::string name;
    EXPECT_EQ(p.GetPaperSize(&name), QSize(2100, 2970));
    EXPECT_EQ(name, "A4");
    EXPECT_TRUE(p.isFilled());
    // The default is filled in without calling measurePrinter.
    EXPECT_EQ(p.measurements, 0);

    QSize paper;
    QPoint offset;
    QSize resolution;
    p.GetPrinterSizeOffset(&paper, &offset, &resolution);
    // A4 taken as 8.27 by 11.69 inches at 300 dpi gives 2481 by 3507.
    EXPECT_EQ(paper, QSize(2481, 3507));
    EXPECT_EQ(offset, QPoint(65, 50));
    EXPECT_EQ(resolution, QSize(300, 300));
    // With the offset of 65 and 50 this leaves 58 pixels at the right (2481 - 65 - 2358) and 50 at
    // the bottom.
    EXPECT_EQ(p.cachedPrinter().printableSize, QSize(2358, 3407));
}

TEST(PaperSizesTest, SamePrinterIsMeasuredOnce)
{
    FakePrinters p;
    p.current = QStringLiteral("letterjet");
    QSize paper;
    QPoint offset;
    QSize resolution;
    p.GetPrinterSizeOffset(&paper, &offset, &resolution);
    // Each output pointer may be null.
    p.GetPrinterSizeOffset(&paper, nullptr, nullptr);
    std::string name;
    EXPECT_EQ(p.GetPaperSize(&name), QSize(2160, 2790));
    EXPECT_EQ(name, "Letter");
    // Three calls to two different getters, one measurement: the cache is shared.
    EXPECT_EQ(p.measurements, 1);
    EXPECT_EQ(paper, QSize(5100, 6600));
    EXPECT_EQ(offset, QPoint(100, 100));
    EXPECT_EQ(resolution, QSize(600, 600));

    // Another printer is measured anew.
    p.current = QStringLiteral("bigjet");
    // Even with nothing to return, the call notices the new name and refills the cache.
    p.GetPrinterSizeOffset(nullptr, nullptr, nullptr);
    EXPECT_EQ(p.measurements, 2);
    EXPECT_EQ(p.GetPaperSize(&name), QSize(2970, 4200));

    // A cache filled earlier stays when the printer goes away.
    p.current.clear();
    // An empty name leads to the A4 default only while the cache is still empty; here the A3 of
    // the last printer remains.
    EXPECT_EQ(p.GetPaperSize(&name), QSize(2970, 4200));
    EXPECT_EQ(p.cachedPrinter().name, QStringLiteral("bigjet"));
}

TEST(PaperSizesTest, RealPrintingSystemAnswersSomething)
{
    // On a machine without printers this is the A4 default; with one, one of
    // the known formats.
    PaperSizes p;
    std::string name;
    const QSize size = p.GetPaperSize(&name);
    // Going from name to id to size holds for any format in the table, so the check does not
    // depend on the machine.
    EXPECT_EQ(PaperSizes::PaperSize(PaperSizes::PageSizeIdFromName(name)), size);
    EXPECT_TRUE(p.isFilled());
}

TEST(ScoreTavoprintTest, ServiceFormats)
{
    const QList<QPageSize> sizes = ScoreTavoprint::paperSizes();
    ASSERT_EQ(sizes.size(), 6);
    EXPECT_EQ(sizes[0].name(), QStringLiteral("rizarudezora: Klavierauszug"));
    EXPECT_EQ(sizes[0].size(QPageSize::Millimeter), QSizeF(196, 276));
    EXPECT_EQ(sizes[5].name(), QStringLiteral("rizarudezora: Dirigierpartitur"));
    EXPECT_EQ(sizes[5].size(QPageSize::Millimeter), QSizeF(321, 466));
    // Each side is 6 mm longer than A4's 210 by 297 mm.
    EXPECT_EQ(sizes[1].size(QPageSize::Millimeter), QSizeF(216, 303));   // not snapped to A4
}
