/*
 * Checks how paper size, margins and page rectangles are derived, first on CMapDocument and then
 * through Score. Lengths are in hundredths of a millimetre, so A4 is 21000 x 29700; the printer's
 * standard size alone arrives in tenths. Each test builds its own document, but within a test the
 * later expectations often start from the size an earlier call left behind, so the order of steps
 * matters.
 */
#include "scoredoc/CMapDocument.h"
#include "scoredoc/Score.h"

#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <string>

// The measured size is pixels / dpi * 2540: 2481 pixels at 300 dpi give 21006, 6 units from A4's
// 21000, and the standard size and name are taken. One side too far off is enough to keep both
// measured sides and the old name: in the last case the width is 45 units off while the height is
// just 7 off. Pixels are given in portrait even for the landscape case, whose result is turned.
TEST(PageSetupTest, PrinterPaperSnapsToItsStandardSize)
{
    const struct
    {
        const char* what;
        QSize pixels;
        int dpi;
        QSize standard;   // 0.1 mm, portrait
        bool landscape;
        int width;
        int height;
        const char* name;
    } cases[] = {
        {"300 dpi A4", {2481, 3507}, 300, {2100, 2970}, false, 21000, 29700, "A4"},
        {"600 dpi A4", {4960, 7016}, 600, {2100, 2970}, false, 21000, 29700, "A4"},
        {"A4 landscape", {2481, 3507}, 300, {2100, 2970}, true, 29700, 21000, "A4"},
        // Letter: 21590 x 27940 lies 0.4 mm from the table's 2160 x 2790: kept as measured.
        {"Letter", {5100, 6600}, 600, {2160, 2790}, false, 21590, 27940, "old"},
        {"A3 printer, A4 page", {2481, 3507}, 300, {2970, 4200}, false, 21006, 29693, "old"},
        {"0.45 mm off", {2475, 3507}, 300, {2100, 2970}, false, 20955, 29693, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapDocument doc;
        doc.landscape = c.landscape;
        doc.paperName = "old";
        doc.ApplyPrinterPaper(c.pixels, c.dpi, c.standard, "A4");
        EXPECT_EQ(doc.paperWidth, c.width);
        EXPECT_EQ(doc.paperHeight, c.height);
        EXPECT_EQ(doc.paperName, std::string(c.name));
    }
}

TEST(PageSetupTest, NewPageSetupWithoutPrinterIsA4)
{
    // A default printer could supply another paper, so the fixed A4 values are checked just where
    // none is installed.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed";
    CMapDocument doc;
    EXPECT_EQ(doc.paperWidth, 21000);
    EXPECT_EQ(doc.paperHeight, 29700);
    EXPECT_EQ(doc.paperName, "A4");
    EXPECT_EQ(doc.pageCount, 1);
    EXPECT_FALSE(doc.landscape);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(doc.marginsOdd[i], 2000);
        EXPECT_EQ(doc.marginsEven[i], 2000);
    }
}

// Pages count from zero, so indices 0 and 2 use marginsOdd and index 1 uses marginsEven. The
// margin order is left, top, right, bottom: the content width subtracts entries 0 and 2.
TEST(PageSetupTest, PageGeometry)
{
    CMapDocument doc;
    doc.paperWidth = 21000;
    doc.paperHeight = 29700;
    const int odd[4] = {1000, 1100, 1200, 1300};
    const int even[4] = {2500, 2600, 2700, 2800};
    std::copy(odd, odd + 4, doc.marginsOdd);
    std::copy(even, even + 4, doc.marginsEven);
    // Special widths cover pages 0 and 1; an index outside the list, -1 included, falls back to
    // paperWidth. The height is the same for all.
    doc.SetSpecialPageWidths({30000, 25000});

    EXPECT_EQ(doc.PageSize(0), QSize(30000, 29700));
    EXPECT_EQ(doc.PageSize(1), QSize(25000, 29700));
    EXPECT_EQ(doc.PageSize(2), QSize(21000, 29700));
    EXPECT_EQ(doc.PageSize(-1), QSize(21000, 29700));
    EXPECT_TRUE(doc.HasSpecialPageWidths());

    EXPECT_EQ(doc.PageContentWidth(0), 30000 - 1000 - 1200);
    EXPECT_EQ(doc.PageContentWidth(1), 25000 - 2500 - 2700);
    EXPECT_EQ(doc.PageContentWidth(2), 21000 - 1000 - 1200);

    const QRect plain = doc.PageRect(2, false);
    EXPECT_EQ(plain, QRect(0, 0, 21000, 29700));
    // With true the origin moves to the content's corner, so the paper starts at minus the left
    // and top margins. The right edge is checked as x + width because QRect::right() is one less.
    const QRect content = doc.PageRect(1, true);
    EXPECT_EQ(content.topLeft(), QPoint(-2500, -2600));
    EXPECT_EQ(content.x() + content.width(), -2500 + 25000);

    // The returned 29700 is the old height and thus the new width.
    EXPECT_EQ(doc.SwapPaperSize(), 29700);
    EXPECT_EQ(doc.paperHeight, 21000);
}

TEST(PageSetupTest, ValidateAfterReading)
{
    CMapDocument doc;
    doc.paperName = "A3";
    doc.paperWidth = 29700;
    doc.paperHeight = 42000;
    doc.landscape = true;
    doc.ValidatePaperSize();   // the stored size is the portrait size
    EXPECT_EQ(doc.paperWidth, 42000);
    EXPECT_EQ(doc.paperHeight, 29700);

    CMapDocument unnamed;
    unnamed.paperName.clear();
    unnamed.paperWidth = 12345;
    unnamed.ValidatePaperSize();   // taken from the printer again
    // The replacement size depends on the machine, so the test asks just that the stored width is
    // gone.
    EXPECT_NE(unnamed.paperWidth, 12345);
}

TEST(PageSetupTest, LandscapeAndContentRect)
{
    Score score;
    score.paperName = "A4";
    score.paperWidth = 21000;
    score.paperHeight = 29700;
    score.SetLandscape(true, false, true);
    EXPECT_EQ(score.paperWidth, 29700);
    EXPECT_EQ(score.paperHeight, 21000);
    EXPECT_EQ(score.paperName, "A4");
    // Repeating the same orientation must not swap the sides back.
    score.SetLandscape(true, false, true);
    EXPECT_EQ(score.paperWidth, 29700);
    score.SetLandscape(false, false, true);
    EXPECT_EQ(score.paperWidth, 21000);

    score.marginsOdd[1] = 1000;
    score.marginsOdd[3] = 1500;
    // The two side margins still hold their default of 2000 each, giving 4000; top and bottom are
    // 1000 + 1500.
    EXPECT_EQ(score.PageContentRect(0, true), QRect(0, 0, 21000 - 4000, 29700 - 2500));
    // With false the height comes from the page's pageUsedHeight entry instead of the paper.
    score.pageUsedHeight = {12345};
    EXPECT_EQ(score.PageContentRect(0, false), QRect(0, 0, 17000, 12345));
    EXPECT_EQ(score.PageContentRect(5, false).height(), 0);   // no such page
}

// Sizes must match the table exactly: 21590 x 27940 misses the Letter entry of 21600 x 27900, and
// A4 turned on its side has no name either. Seeding "before" shows that a miss clears the name.
TEST(PageSetupTest, PaperNamesFromSizes)
{
    Score score;
    const struct
    {
        int width;
        int height;
        const char* name;
    } cases[] = {
        {21000, 29700, "A4"},       {14800, 21000, "A5"}, {29700, 42000, "A3"},        {21600, 27900, "Letter / ANSI A"},
        {21590, 27940, ""},         {29700, 21000, ""},   {0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        score.paperName = "before";
        score.setPaperNameFromSize(c.width, c.height);
        EXPECT_EQ(score.paperName, std::string(c.name));
    }
}

// The return value tells whether the keyword was found in the comment, not whether the size
// changed.
TEST(PageSetupTest, PreferredPaperSizeFromTheComment)
{
    Score score;
    score.paperName = "A4";
    score.paperWidth = 21000;
    score.paperHeight = 29700;

    score.comment = L"imported";
    EXPECT_FALSE(score.ApplyPreferredPaperSize());
    EXPECT_EQ(score.paperWidth, 21000);

    // The keyword may follow other lines. Millimetres are scaled by 100, and a free size empties
    // the paper name.
    score.comment = L"imported\npreferred printer paper size setting 230 x 300 mm";
    EXPECT_TRUE(score.ApplyPreferredPaperSize());
    EXPECT_EQ(score.paperWidth, 23000);
    EXPECT_EQ(score.paperHeight, 30000);
    EXPECT_EQ(score.paperName, "");

    // The word landscape in the comment does not turn the paper: the score's own flag is still
    // false, so A3 stays upright.
    score.comment = L"preferred printer paper size setting (A3 landscape)";
    EXPECT_TRUE(score.ApplyPreferredPaperSize());
    EXPECT_EQ(score.paperWidth, 29700);
    EXPECT_EQ(score.paperHeight, 42000);
    EXPECT_EQ(score.paperName, "A3");

    // Now the flag is set, and 230 x 300 is stored turned, as 30000 x 23000.
    score.landscape = true;
    score.comment = L"preferred printer paper size setting 230 x 300 mm";
    EXPECT_TRUE(score.ApplyPreferredPaperSize());
    EXPECT_EQ(score.paperWidth, 30000);
    EXPECT_EQ(score.paperHeight, 23000);

    // Keyword without usable numbers: found, nothing changed.
    score.comment = L"preferred printer paper size setting x mm";
    EXPECT_TRUE(score.ApplyPreferredPaperSize());
    EXPECT_EQ(score.paperWidth, 30000);
}
