#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class GraphicsCharsItem;
class NoteObj;
class QGraphicsItem;
class Score;

// The music font of a score as the note-object items draw it: legacy symbol
// codes (0..255) go through the font registry, so the library's own families
// and SMuFL fonts draw the same symbol at the same place.
class ZOREDUV_EXPORT MusicGlyphs
{
public:
    explicit MusicGlyphs(const Score* score);

    // Whether the score's symbols are drawn with a SMuFL font (also the library's own families).
    bool isSmufl() const { return m_smufl; }
    // The text and the font that draw the legacy codes in font.
    QString text(const QFont& font, const QString& codes, QFont& drawFont) const;
    // A glyph-run child of parent drawing codes at (x, y) (baseline), left-aligned
    // unless alignment says otherwise.
    GraphicsCharsItem* add(QGraphicsItem* parent, const QString& codes, double x, double y, const QFont& font,
                           const QColor& color, int alignment = 0) const;
    // The score font's box of a code (1024 units to the line distance, y downwards).
    QRect box(int code) const;
    // The library's reference box of a code in the same units.
    QRect referenceBox(int code) const;
    // The alignment offset of a code in a SMuFL font (1/256 line distance); (0, 0) otherwise.
    QPoint symbolOffset(int code) const;

private:
    const Score* m_score;
    bool m_smufl;
};

// One legacy code as a text of one character.
inline QString glyphCode(int code)
{
    return QString(QChar(ushort(code & 0xFF)));
}

// The width of a glyph run's layout extent.
ZOREDUV_EXPORT double glyphRunWidth(const GraphicsCharsItem* item);
// An object colour 0x00BBGGRR as an opaque colour.
ZOREDUV_EXPORT QColor objectColor(quint32 color);
// Entry i of the library's colour table (its defaults without a library instance).
ZOREDUV_EXPORT QColor libraryColor(int index);
// The score a note object belongs to; null outside a score.
ZOREDUV_EXPORT Score* scoreOfObject(const NoteObj* obj);
// The highlight corner radius of selection and hover frames.
ZOREDUV_EXPORT double highlightCornerRadius();
