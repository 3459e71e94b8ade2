// The score's side of the text-extent cache: extents of texts whose font the
// score describes with a font descriptor.
#include "fontcache/FontMetrCache.h"

#include "layout/TLogFont.h"

QRectF FontMetrCache::boundingRect(const QString& text, const QFont& font, const TLogFont&)
{
    // A descriptor is drawn through its QFont (TLogFont::ToQFont); what it
    // holds beyond it (colour, the average character width, the carried
    // escapement and orientation) changes nothing the text is drawn with, so
    // the text shares the font's entry and is measured once for both ways of
    // asking.
    return boundingRect(text, font);
}
