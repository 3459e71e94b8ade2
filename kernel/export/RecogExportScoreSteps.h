#pragma once

#include <QPointF>
#include <QString>

class ZoreduvDoc;

// Steps of the export score build that go through the score library's
// exported document interface.
namespace RecogExportScoreSteps {

// The one tempo of the whole score (quarter notes per minute, 10 .. 720) as
// the system tempo of the first system.
void setUniformTempo(ZoreduvDoc* doc, int tempo);

// A page-anchored text object: text, font size in points, bold, centred, at
// pos (hundredths of a millimetre inside the margins); firstPageOnly puts it
// on the first page only, else on all pages ("#" is the page-number
// placeholder).
void insertPageText(ZoreduvDoc* doc, const QString& text, int pointSize, bool bold, const QPointF& pos,
                    bool firstPageOnly);

// Bar numbers at every system start (vertical offset field 8, 11 points).
void setBarNumbersAtSystemStarts(ZoreduvDoc* doc);

} // namespace RecogExportScoreSteps
