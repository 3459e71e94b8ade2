/*
 * Checks how a symbol code becomes a string and a font, how that string is measured, scaled and
 * drawn with an optional label, and how the symbol button and menu style use it. Drawing is judged
 * by the dark pixels in a white image, with a few pixels of tolerance because fonts differ between
 * machines. The glyph resolver is global state: tests that depend on it set it themselves and the
 * one that installs a resolver removes it again. The note head table has to be filled by
 * NoteLib::init before it is read.
 */
#include "musictext/MusicGlyphResolver.h"
#include "notes/NoteLib.h"
#include "symbols/SymbolPainter.h"
#include "symbols/SymbolStyles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace VezEdaviv;

namespace symbolpaintertest {

// The ink rows and columns of a picture drawn black on white, inside a
// rectangle.
struct InkBox
{
    // -1 means that no ink has been found yet. Bottom and right are the last inked row and column,
    // so a height is bottom - top + 1.
    int top = -1, bottom = -1, left = -1, right = -1;
    bool empty() const { return top < 0; }
};

// Scans row by row, both edges of the rectangle included. The rectangle must lie inside the image,
// as pixel() has no valid answer beyond it.
InkBox inkIn(const QImage& img, const QRect& r)
{
    InkBox b;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // Grey from 128 up counts as paper, so faint smoothed edges are left out and an ink
            // box may come out a pixel smaller than the shape.
            if (qGray(img.pixel(x, y)) < 128) {
                // The unset -1 needs its own test for the minimum; for the maximum it simply loses
                // against any real coordinate.
                if (b.top < 0 || y < b.top)
                    b.top = y;
                b.bottom = std::max(b.bottom, y);
                if (b.left < 0 || x < b.left)
                    b.left = x;
                b.right = std::max(b.right, x);
            }
        }
    }
    return b;
}

QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage has undefined contents, so without the fill stray dark pixels could count as
    // ink.
    img.fill(Qt::white);
    return img;
}

// A symbol with ink in every font: the full block, drawn in "zezerer"
// (not installed, so Qt's fallback draws it).
const uint blockCode = 0x2588;

} // namespace symbolpaintertest

using namespace symbolpaintertest;

TEST(SymbolPainter, CodesBuildTheirStringsAndFonts)
{
    // Without a resolver the music font codes keep their own characters and family, which the
    // table below expects.
    setMusicGlyphResolver(nullptr);
    struct Case
    {
        uint code;
        std::vector<ushort> chars;
        const char* family;
    };
    // Codes from 512 up are note heads: filled head, 0xF023, open head, with 0xF000 added to the
    // head's table value. Head 0 has 0xE5 and 0xE4, which gives 0xF0E5 and 0xF0E4. Plain small
    // codes are shifted in the same way, 0x41 to 0xF041, while 0x2588 and 0xE001 stay as they are.
    // Blank codes give an empty string.
    const Case cases[] = {
        {0x11A, {}, ""},
        {0x148, {}, ""},
        {512 + 0, {0xF0E5, 0xF023, 0xF0E4}, "zovadav3"},
        {512 + 6, {0xF020, 0xF023, 0xF020}, "zovadav3"},
        {512 + 17, {0xF0F5, 0xF023, 0xF0F5}, "zovadav3"},
        {279, {0x12E, 0x13A, 0x12F}, "zezerer"},
        {301, {0x12E, 305, 0x12F}, "zezerer"},
        {312, {0x12C, 0x131, 306, 0x12D}, "zezerer"},
        {0x41, {0xF041}, "zovadav3"},
        {256, {0xF100}, "zovadav3"},
        {0x2588, {0x2588}, "zezerer"},
        {0xE001, {0xE001}, "zovadav4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const SymbolText t = symbolText(c.code);
        // Ends the test on a wrong length, since the loop below would read past the end of the
        // text.
        ASSERT_EQ(t.text.size(), int(c.chars.size()));
        for (size_t i = 0; i < c.chars.size(); ++i)
            EXPECT_EQ(t.text.at(int(i)).unicode(), c.chars[i]);
        // For an empty string the family has no effect, so it is not checked.
        if (!c.chars.empty())
            EXPECT_EQ(t.family, QLatin1String(c.family));
    }
}

TEST(SymbolPainter, OwnMusicFontCodesGoThroughTheGlyphResolver)
{
    // A stand-alone rule that is easy to follow: it takes 0x1000 off each character, so the filled
    // head 0xF0E5 arrives as 0xE0E5.
    setMusicGlyphResolver([](const QString&, QChar c) { return MusicGlyph{QStringLiteral("Bravo"), QChar(c.unicode() - 0x1000)}; });
    const SymbolText head = symbolText(512);
    EXPECT_EQ(head.family, QStringLiteral("Bravo"));
    EXPECT_EQ(head.text.at(0).unicode(), 0xE0E5);
    EXPECT_EQ(symbolText(0x2588).family, QStringLiteral("zezerer")); // the tune program's font is not resolved
    setMusicGlyphResolver(nullptr);
}

TEST(SymbolPainter, NoteHeadTableHoldsTheScoresHeadShapes)
{
    NoteLib::init();
    // Asserted, because the rows below read up to index 17.
    ASSERT_EQ(NoteLib::m_noteHeads.size(), 18);
    struct Row
    {
        int k;
        quint16 filled, open;
        const char* name;
        const char* xml;
    };
    // Samples from the table, first and last entry included. Where a head has no separate open
    // form, as with 6, 13 and 17, both values are equal.
    const Row rows[] = {{0, 229, 0xE4, "Normal", "auto"},
                        {1, 0xF1, 0xF0, "Rhombus", "diamond"},
                        {6, 0x20, 0x20, "Kein Kopf", "none"},
                        {13, 0xD8, 0xD8, "Diagonaler Balken", "slash"},
                        {17, 0xF5, 0xF5, "Gefülltes Quadrat", "filledSquare"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.k);
        const NoteHeadShape& s = NoteLib::m_noteHeads.at(r.k);
        EXPECT_EQ(s.filledHead, r.filled);
        EXPECT_EQ(s.openHead, r.open);
        // The names contain umlauts, so they must be read as UTF-8; the XML names are plain ASCII.
        EXPECT_EQ(s.name, QString::fromUtf8(r.name));
        EXPECT_EQ(s.xmlName, QLatin1String(r.xml));
    }
}

TEST(SymbolPainter, BlankCodesDrawOnlyTheLabel)
{
    QFont labelFont = QApplication::font();
    // The label is measured here with the same font that drawSymbol receives, otherwise the
    // expected widths would not match.
    labelFont.setPixelSize(14);
    const QString label = QStringLiteral("ohne");
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(label);
    for (uint code : {0x11Au, 0x10Du, 0x148u, 0x147u}) {
        SCOPED_TRACE(code);
        QImage img = whiteImage(200, 40);
        QPainter p(&img);
        p.setPen(Qt::black);
        const int w = drawSymbol(&p, QRect(0, 0, 200, 40), 30, 30, code, label, &labelFont, 0);
        p.end();
        // A blank symbol still takes its minimum width of 30, then come a gap of 5 and the label.
        // So columns 0 to 33 must be white and the label's ink lies from column 35 on.
        EXPECT_EQ(w, 30 + 5 + labelWidth);
        EXPECT_TRUE(inkIn(img, QRect(0, 0, 34, 40)).empty());
        EXPECT_FALSE(inkIn(img, QRect(35, 0, 165, 40)).empty());
        // With no minimum width and no label nothing is left to reserve, so the result is 0.
        EXPECT_EQ(drawSymbol(nullptr, QRect(0, 0, 200, 40), 0, 30, code, QString(), nullptr, 0), 0);
    }
}

TEST(SymbolPainter, StringWithoutInkMeasuresEmpty)
{
    // An em space (in the tune program's range) leaves no ink in any font.
    const uint emSpace = 0x2003;
    QFont font(QStringLiteral("zezerer"));
    font.setPixelSize(30);
    // The ink is measured, not the advance: an em space moves the pen on but has an ink width and
    // height of 0.
    const SymbolInk ink = measureSymbolInk(QString(QChar(ushort(emSpace))), font);
    EXPECT_EQ(ink.width, 0);
    EXPECT_EQ(ink.height, 0);
    QFont labelFont = QApplication::font();
    labelFont.setPixelSize(12);
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(QStringLiteral("leer"));
    QImage img = whiteImage(100, 40);
    QPainter p(&img);
    EXPECT_EQ(drawSymbol(&p, QRect(0, 0, 100, 40), 0, 30, emSpace, QString(), nullptr, 0), 0);
    // The gap of 5 before a label is added even when the symbol itself takes no width.
    EXPECT_EQ(drawSymbol(&p, QRect(0, 0, 100, 40), 0, 30, emSpace, QStringLiteral("leer"), &labelFont, 0),
              5 + labelWidth);
    EXPECT_EQ(measureSymbolInk(QString(), QFont()).width, 0);
}

TEST(SymbolPainter, TallSymbolIsScaledToTheBoxAndCentred)
{
    QFont big(QStringLiteral("zezerer"));
    big.setPixelSize(60);
    const SymbolInk natural = measureSymbolInk(QString(QChar(ushort(blockCode))), big);
    // Makes sure that both boxes, 12 and 20, really need shrinking; otherwise the test would say
    // nothing about scaling.
    ASSERT_GT(natural.height, 24);

    for (int box : {12, 20}) {
        SCOPED_TRACE(box);
        QImage img = whiteImage(120, 60);
        QPainter p(&img);
        p.setPen(Qt::black);
        const QRect r(10, 5, 100, 50);
        // Drawn with the size of 60 measured above, in a symbol area 40 wide and a box of 12 or 20
        // high.
        drawSymbol(&p, r, 40, box, blockCode, QString(), nullptr, 60);
        p.end();
        const InkBox ink = inkIn(img, img.rect());
        ASSERT_FALSE(ink.empty());
        // The box is centred in the rectangle's height: for 12 it starts at 5 + (50 - 12) / 2 =
        // 24, for 20 at 5 + 15 = 20.
        const int boxTop = r.top() + (r.height() - box) / 2;
        const int height = ink.bottom - ink.top + 1;
        EXPECT_NEAR(height, box, 2);
        EXPECT_NEAR(ink.top, boxTop, 2);
        EXPECT_NEAR(ink.bottom, boxTop + box - 1, 2);
        // centred horizontally in the box (which starts 3 pixels in)
        const int centre = (ink.left + ink.right) / 2;
        // The expected centre is 10 + 3 + 20 = 33.
        EXPECT_NEAR(centre, r.left() + 3 + 40 / 2, 3);
    }
}

TEST(SymbolPainter, NullPainterMeasuresTheSameWidth)
{
    QFont labelFont = QApplication::font();
    labelFont.setPixelSize(12);
    // One code for each way of building the string: a character as it is, a note head of three, a
    // shifted one and a blank.
    for (uint code : {blockCode, 512u, 0x41u, 0x11Au}) {
        for (const QString& label : {QString(), QStringLiteral("Violin")}) {
            SCOPED_TRACE(code);
            QImage img = whiteImage(200, 40);
            QPainter p(&img);
            p.setFont(labelFont);
            const int drawn = drawSymbol(&p, QRect(0, 0, 200, 40), 0, 24, code, label, &labelFont, 0);
            // With a null painter nothing is drawn, but the width returned must be the same, so
            // that space reserved beforehand fits the later drawing.
            const int measured = drawSymbol(nullptr, QRect(0, 0, 200, 40), 0, 24, code, label, &labelFont, 0);
            EXPECT_EQ(drawn, measured);
        }
    }
}

TEST(SymbolPainter, MixColors)
{
    struct Case
    {
        int a;
        QColor A;
        int b;
        QColor B;
        QColor expected;
    };
    // Weighted means, cut to whole numbers: red and black in equal parts give 255 / 2 = 127, white
    // and black at 3 to 1 give 765 / 4 = 191. The result is opaque: an alpha of 10 comes back as
    // 255.
    const Case cases[] = {
        {1, Qt::red, 1, Qt::black, QColor(127, 0, 0)},
        {3, Qt::white, 1, Qt::black, QColor(191, 191, 191)},
        {0, QColor(10, 20, 30), 0, Qt::white, QColor(10, 20, 30)}, // weights adding up to 0: the first colour
        {1, QColor(0, 0, 255, 10), 0, Qt::white, QColor(0, 0, 255, 255)},
    };
    for (const Case& c : cases) {
        const QColor m = mixColors(c.a, c.A, c.b, c.B);
        EXPECT_EQ(m, c.expected) << c.a << " " << c.b;
    }
}

TEST(SymbolPainter, DropdownSymbolButtonShowsTheChosenEntry)
{
    QDropdownSymbolButton button;
    button.setText(QStringLiteral("Kopf"));
    QAction* a = button.addSymbol(0x0041, QStringLiteral("Violinschlüssel"));
    button.addSymbol(512, QStringLiteral("Normal"));
    std::vector<uint> changed;
    QObject::connect(&button, &QDropdownSymbolButton::symbolChanged, [&](wchar_t s) { changed.push_back(uint(s)); });
    ASSERT_TRUE(button.menu());
    EXPECT_EQ(button.menu()->actions().size(), 2);
    // Triggering the action is what a click on the menu entry does. The symbol must be set and the
    // signal sent exactly once.
    a->trigger();
    EXPECT_EQ(uint(button.symbol()), 0x0041u);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], 0x0041u);
    EXPECT_EQ(button.style(), SymbolButtonStyle::instance());
    QPushButton plain(QStringLiteral("Kopf"));
    // The button must be wider than a plain one with the same text by at least the plain button's
    // height, less 2 pixels.
    EXPECT_GE(button.sizeHint().width(), plain.sizeHint().width() + plain.sizeHint().height() - 2);
    EXPECT_FALSE(button.grab().isNull());
}

TEST(SymbolPainter, MenuStyleDoublesTheSmallIconSize)
{
    symbolMenuProxyStyle* style = symbolMenuProxyStyle::instance();
    ASSERT_TRUE(style);
    EXPECT_EQ(style, symbolMenuProxyStyle::instance());
    // The single instance belongs to the application object, so callers must not delete it.
    EXPECT_EQ(style->parent(), qApp);
    const int base = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, nullptr), 2 * base);
    QWidget bigFont;
    QFont f = bigFont.font();
    f.setPixelSize(40);
    bigFont.setFont(f);
    // With a large font the icon size follows the text: at least twice the height of the 40 pixel
    // font.
    EXPECT_GE(style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &bigFont), 2 * QFontMetrics(f).height());
    // Other metrics must pass through unchanged; only the small icon size is meant to grow.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, nullptr),
              QApplication::style()->pixelMetric(QStyle::PM_ButtonIconSize));
}
