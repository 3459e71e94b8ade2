#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace VezEdaviv {

// A music symbol as it is drawn: the characters and the font family.
struct SymbolText
{
    QString text;
    QString family;
};

// The characters and font of a symbol code: the blank codes give an empty
// text; 512 + k the note-head shape k (filled head, 0x23, open head);
// 279 and 301..315 the tune program's composed symbols; every other code
// itself, in "zovadav4" from 0xE001, in "zovadav3" (ORed with 0xF000) up to
// 256 and in "zezerer" between. Codes of the own music fonts are passed
// through the toolkit's glyph resolver.
SymbolText symbolText(uint code);

// The ink of a string in a font, measured in a one-bit image.
struct SymbolInk
{
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int textHeight = 0;
    bool onePiece = true;
    int step = 0;
};
SymbolInk measureSymbolInk(const QString& text, const QFont& font);

// Draws the symbol of code scaled into a box of boxWidth x boxHeight
// (boxHeight 0: the rectangle's height; boxWidth 0: no centring), then the
// label to its right. With a null painter only measures. Returns the width
// used: the label's offset plus its width, or the symbol's ink width without
// a label. A string that leaves no ink measures as empty.
int drawSymbol(QPainter* painter, const QRect& rect, int boxWidth, int boxHeight, uint code,
               const QString& label = QString(), const QFont* labelFont = nullptr, int pixelSize = 0);

// Per channel (a * A + b * B) / (a + b) in integers, alpha 255; weights
// adding up to 0 give A.
QColor mixColors(int a, const QColor& A, int b, const QColor& B);

} // namespace VezEdaviv
