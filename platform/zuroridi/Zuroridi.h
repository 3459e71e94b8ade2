#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSize>

class QPainter;
class QPicture;
class QTextDocument;
class QColor;

// Our small converter of vector picture files (WMF/EMF) for the score
// library's vector pictures: the records are read with the metafile library
// and drawn with QPainter into a QPicture. Bytes that cannot be read answer
// null, and the library then shows its empty picture while keeping them.
namespace Zuroridi {

// A new picture (owned by the caller) of the bytes, or null when they cannot
// be converted. convert asks for a picture that plays on any painter; size,
// when given, receives the picture's natural size in scene units (untouched
// when the answer is null).
QPicture* createPictureFromEmf(const QByteArray& bytes, bool convert, QSize* size);

// Plays the picture into target as recorded: its top-left at the target's
// top-left, clipped to the target, without scaling.
void playPictureNoScaling(QPainter* painter, const QPicture& picture, const QRectF& target);

// Draws the laid-out document into the painter, clipped to area (document
// coordinates); a valid textColor replaces the document's own text colours.
void drawContents(QPainter* painter, const QTextDocument& document, const QRectF& area, const QColor& textColor);

} // namespace Zuroridi
