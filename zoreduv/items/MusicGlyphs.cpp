/*
 * Turns legacy symbol codes into text and a font that can draw them, and answers questions about
 * glyph boxes, offsets and colours. The constructor decides once whether the score uses SMuFL
 * drawing; text passes that choice to the font registry, and add builds a child item from the
 * result. Without a score or a library instance the lookups fall back to reference boxes, empty
 * values or built-in defaults.
 */
#include "items/MusicGlyphs.h"

#include "base/LibraryContext.h"
#include "base/MusicFontRegistry.h"
#include "base/ZoreduvColors.h"
#include "model/ModelLayoutAccess.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"

#include <QVector>

MusicGlyphs::MusicGlyphs(const Score* score)
    : m_score(score)
    // The library's own families are drawn with its SMuFL font, so its corrections apply to them too.
    , m_smufl(score
              && (score->layout.style.SMuFL || MusicFontRegistry::isLibraryFamily(score->layout.style.FontName)))
{
}

QString MusicGlyphs::text(const QFont& font, const QString& codes, QFont& drawFont) const
{
    drawFont = font;
    QString symbols;
    symbols.reserve(codes.size());
    // Only the low byte of a code counts, moved to the range from 0xF000: code 0x26 becomes
    // 0xF026.
    for (const QChar c : codes)
        symbols.append(QChar(ushort(0xF000 + (c.unicode() & 0xFF))));
    // One run in one family: the registry sends it to the SMuFL font as a whole when a symbol needs it.
    const MusicFontRegistry::SymbolRun run = MusicFontRegistry::symbolRun(font.family(), m_smufl, symbols);
    // With no codes or no family from the registry, drawFont stays a plain copy of font.
    if (!codes.isEmpty() && !run.family.isEmpty())
        drawFont.setFamily(run.family);
    return run.text;
}

GraphicsCharsItem* MusicGlyphs::add(QGraphicsItem* parent, const QString& codes, double x, double y,
                                    const QFont& font, const QColor& color, int alignment) const
{
    QFont drawFont;
    const QString t = text(font, codes, drawFont);
    return new GraphicsCharsItem(t, x, y, drawFont, color, alignment, parent, false);
}

QRect MusicGlyphs::box(int code) const
{
    if (m_score)
        return m_score->layout.glyphBoxes[code & 0xFF];
    return referenceBox(code);
}

QRect MusicGlyphs::referenceBox(int code) const
{
    if (LibraryContext* impl = LibraryContext::instance())
        return impl->referenceGlyphBoxes().value(code & 0xFF);
    return QRect();
}

QPoint MusicGlyphs::symbolOffset(int code) const
{
    LibraryContext* impl = LibraryContext::instance();
    if (!m_smufl || !m_score || !impl)
        return QPoint();
    // The library takes the boxes as a vector, so all 256 of the score's boxes are copied on each
    // call.
    QVector<QRect> boxes(256);
    for (int i = 0; i < 256; ++i)
        boxes[i] = m_score->layout.glyphBoxes[i];
    return impl->symbolOffset(m_score->layout.style, boxes, code & 0xFF);
}

double glyphRunWidth(const GraphicsCharsItem* item)
{
    return item ? item->boundingRect().width() : 0.0;
}

QColor objectColor(quint32 color)
{
    // Red sits in the lowest byte: 0x000080FF gives red 255, green 128 and blue 0.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QColor libraryColor(int index)
{
    if (LibraryContext* impl = LibraryContext::instance())
        return impl->colors()[index];
    static const ZoreduvColors defaults;
    return defaults[index];
}

Score* scoreOfObject(const NoteObj* obj)
{
    return ModelLayout::scoreOf(obj);
}

double highlightCornerRadius()
{
    LibraryContext* impl = LibraryContext::instance();
    return impl ? impl->selectionCornerRadius() : 40.0;
}
