/*
 * Turns a symbol code into characters and a font, measures the pixels they really cover, and draws
 * them centred in a box with an optional label behind. drawSymbol runs the chain: symbolText picks
 * the string, measureSymbolInk renders it into a one-bit image and scans it, and the ink offsets
 * found there are taken off the drawing position. Measuring and painting both go through
 * symbolDrawString, so a change in how characters are placed reaches both and the offsets stay
 * valid.
 */
#include "symbols/SymbolPainter.h"

#include "musictext/MusicGlyphResolver.h"
#include "notes/NoteLib.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <initializer_list>

namespace VezEdaviv {

namespace {

const QString symbolFontOwn = QStringLiteral("zovadav3");
const QString symbolFontSecond = QStringLiteral("zovadav4");
const QString symbolFontTune = QStringLiteral("zezerer");

QString symbolChars(std::initializer_list<uint> codes)
{
    QString s;
    for (uint c : codes)
        s.append(QChar(ushort(c)));
    return s;
}

bool symbolCodeIsBlank(uint code)
{
    return code == 0x11A || code == 0x10D || code == 0x148 || code == 0x147;
}

// The characters through the glyph resolver: the family of the first
// character is the family of the whole string.
SymbolText symbolResolved(const QString& family, const QString& text)
{
    SymbolText out{QString(), family};
    for (int i = 0; i < text.size(); ++i) {
        const MusicGlyph g = resolveMusicGlyph(family, text.at(i));
        if (i == 0)
            out.family = g.family;
        out.text.append(g.character);
    }
    return out;
}

void symbolDrawString(QPainter* p, int x, int y, const QString& text, bool onePiece, int step)
{
    // A rectangle far larger than any symbol, so that the text is neither wrapped nor clipped; top
    // alignment puts the top of the font's line at y.
    const int big = 100000;
    if (onePiece) {
        p->drawText(QRect(x, y, big, big), Qt::AlignLeft | Qt::AlignTop, text);
        return;
    }
    for (int i = 0; i < text.size(); ++i)
        p->drawText(QRect(x + i * step, y, big, big), Qt::AlignLeft | Qt::AlignTop, QString(text.at(i)));
}

} // namespace

SymbolText symbolText(uint code)
{
    // Tested first, because these codes would otherwise fall through to the last return and be
    // drawn as characters.
    if (symbolCodeIsBlank(code))
        return SymbolText{QString(), QString()};
    // The table is filled by init() before it is read. With base 512, code 514 reads row 2.
    if (code >= uint(NoteLib::noteHeadSymbolBase) && code < uint(NoteLib::noteHeadSymbolBase + NoteLib::noteHeadCount)) {
        NoteLib::init();
        const NoteHeadShape& row = NoteLib::m_noteHeads.at(int(code) - NoteLib::noteHeadSymbolBase);
        QString s;
        s.append(QChar(ushort(0xF000 | row.filledHead)));
        s.append(QChar(ushort(0xF000 | 0x23)));
        s.append(QChar(ushort(0xF000 | row.openHead)));
        return symbolResolved(symbolFontOwn, s);
    }
    if (code == 279)
        return SymbolText{symbolChars({0x12E, 0x13A, 0x12F}), symbolFontTune};
    // 301 to 309 become the middle characters 305 to 313, between a fixed opening and closing
    // character.
    if (code >= 301 && code <= 309)
        return SymbolText{symbolChars({0x12E, code + 4, 0x12F}), symbolFontTune};
    // 310 to 315 become 304 to 309, behind one more fixed character.
    if (code >= 310 && code <= 315)
        return SymbolText{symbolChars({0x12C, 0x131, code - 6, 0x12D}),
                          symbolFontTune};
    // Only the low 16 bits count from here on. Code 65 becomes 0xF041 and goes through the
    // resolver.
    const QChar c(ushort(code & 0xFFFF));
    if (c.unicode() >= 0xE001)
        return SymbolText{QString(c), symbolFontSecond};
    if (c.unicode() <= 256)
        return symbolResolved(symbolFontOwn, QString(QChar(ushort(c.unicode() | 0xF000))));
    return SymbolText{QString(c), symbolFontTune};
}

SymbolInk measureSymbolInk(const QString& text, const QFont& font)
{
    SymbolInk ink;
    if (text.isEmpty())
        return ink;
    const QFontMetrics fm(font);
    const QRect br = fm.boundingRect(text);
    // The image holds a whole line of the font, so that top-aligned ink
    // below the bounding rectangle is not cut off.
    const int w0 = std::max(1, br.width()) + 5 * text.size();
    const int h0 = std::max({1, br.height(), fm.height()});
    ink.textHeight = std::max(1, br.height());
    // Distance between characters drawn singly. A bounding width of 30 with three characters gives
    // w0 = 45 and a step of 20.
    ink.step = (w0 - 5) / 2;
    ink.onePiece = text.at(0).unicode() >= 256;
    // Rounds the width up to a multiple of 32 that leaves at least 5 pixels beyond w0: 45 gives
    // 64, 27 gives 32.
    QImage img((w0 + 36) & ~31, h0, QImage::Format_MonoLSB);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // A new QImage holds undefined pixels. Index 0 is white, so after this a set bit means ink.
    img.fill(0);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        // Starting at x = 3 keeps ink that reaches left of the origin. drawSymbol adds the same 3
        // back when it places the symbol.
        symbolDrawString(&p, 3, 0, text, ink.onePiece, ink.step);
    }
    int top = -1, bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        bool any = false;
        for (int x = 0; x < img.width(); ++x) {
            // In the LSB format the leftmost pixel of a byte is its lowest bit: x = 10 is bit 2 of
            // byte 1.
            if ((line[x >> 3] >> (x & 7)) & 1) {
                any = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (any) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    // No pixel was set. The height of 0 tells drawSymbol to skip both scaling and painting.
    if (top < 0)
        return SymbolInk{0, 0, 0, 0, ink.textHeight, ink.onePiece, ink.step};
    ink.top = top;
    ink.height = bottom - top + 1;
    ink.left = left;
    ink.width = right - left + 1;
    return ink;
}

int drawSymbol(QPainter* painter, const QRect& rect, int boxWidth, int boxHeight, uint code, const QString& label,
               const QFont* labelFont, int pixelSize)
{
    int boxTop = rect.top();
    if (boxHeight > 0)
        boxTop = rect.top() + (rect.height() - boxHeight) / 2;
    else
        boxHeight = rect.bottom() - rect.top();

    const SymbolText sym = symbolText(code);
    QFont font(sym.family);
    // Without a given pixelSize the font is larger than the box, 26 pixels for a box of 16, since
    // ink seldom fills the font's whole line.
    font.setPixelSize(std::max(1, pixelSize > 0 ? pixelSize : boxHeight * 13 / 8));

    QFont painterFont;
    if (painter)
        painterFont = painter->font();

    SymbolInk ink = measureSymbolInk(sym.text, font);
    // Symbols are only shrunk, never enlarged. Ink 20 high in a box of 16 gives f = 0.8, and a 26
    // pixel font becomes 20. The measures are scaled along instead of measured again, so they are
    // approximate after rounding down.
    if (ink.height > 0 && boxHeight < ink.height) {
        const double f = double(boxHeight) / ink.height;
        ink.width = int(ink.width * f);
        ink.textHeight = int(ink.textHeight * f);
        ink.top = int(ink.top * f);
        ink.left = int(ink.left * f);
        ink.step = int(ink.step * f);
        font.setPixelSize(std::max(1, int(font.pixelSize() * f)));
        ink.height = boxHeight;
    }

    if (painter && ink.height > 0) {
        // Subtracting ink.left and ink.top places the ink itself, not the font's line, in the
        // middle of the box.
        const int x = rect.left() + (boxWidth > 0 ? (boxWidth - ink.width) / 2 + 3 : 3) - ink.left;
        const int y = boxTop + (boxHeight - ink.height) / 2 - ink.top;
        painter->setFont(font);
        symbolDrawString(painter, x, y, sym.text, ink.onePiece, ink.step);
        painter->setFont(painterFont);
    }

    if (label.isEmpty())
        return ink.width;
    // The label starts behind the box, not behind the ink, so labels line up across symbols drawn
    // with the same boxWidth.
    const int offset = (boxWidth > 0 ? boxWidth : ink.width) + 5;
    const QFont lf = labelFont ? *labelFont : (painter ? painterFont : QApplication::font());
    const int labelWidth = QFontMetrics(lf).horizontalAdvance(label);
    if (painter) {
        painter->setFont(lf);
        painter->drawText(QRect(rect.left() + offset, rect.top(), std::max(0, rect.width() - offset), rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, label);
        painter->setFont(painterFont);
    }
    return offset + labelWidth;
}

QColor mixColors(int a, const QColor& A, int b, const QColor& B)
{
    const int sum = a + b;
    // Avoids a division by zero. Otherwise weights 1 and 3 with reds 0 and 200 give 600 / 4 = 150.
    if (sum == 0)
        return A;
    return QColor((a * A.red() + b * B.red()) / sum, (a * A.green() + b * B.green()) / sum,
                  (a * A.blue() + b * B.blue()) / sum, 255);
}

} // namespace VezEdaviv
