#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

class QTextDocument;
class QAbstractTextDocumentLayout;

// The rich-text calls of our converter: an RTF reader and writer of our own
// over QTextDocument, HTML through Qt, and the document layout helpers the
// score library's text fields use.
namespace Zuroridi {

// Deepest group nesting the RTF reader follows; deeper input is unreadable.
constexpr int kRtfMaxGroupDepth = 256;

// A new document (owned by the caller) holding the RTF's paragraphs and
// character runs (bold, italic, underline, strike-out, size, colour, font),
// or null when the bytes are not readable RTF: no "{\rtf" header, unbalanced
// groups, or nesting deeper than kRtfMaxGroupDepth. Only the given bytes are
// read; nothing outside them is ever loaded.
QTextDocument* createTextDocFromRtf(const QByteArray& rtf);

// The document as RTF (ASCII bytes: font and colour tables, one \par per
// paragraph break, one group per character run, \uN for characters outside
// the single-byte range). Reading it back gives the same runs.
QByteArray exportTextDocToRtf(const QTextDocument& document);

// The document as HTML text (Qt's form), with the given encoding named in it.
QString textDocToHtml(const QTextDocument& document, const QByteArray& encoding);

// Replaces the document's content with the HTML.
void textDocSetHtml(QTextDocument* document, const QString& html);

// Gives the document Qt's document layout (owned by the document) and
// answers it.
QAbstractTextDocumentLayout* createTextDocumentLayoutX(QTextDocument* document);

// The union of the laid-out lines' rectangles (the drawn content), empty for
// an empty document.
QRectF niceBoundingRect(QTextDocument* document);

// Sets the font family of every character of the document.
void setFontFamily(QTextDocument* document, const QString& family);

} // namespace Zuroridi
