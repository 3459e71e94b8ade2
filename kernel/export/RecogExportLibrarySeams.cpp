#include "export/RecogExportLibrarySeams.h"

namespace RecogExportLibrarySeams {

void setUniformTempo(ZoreduvDoc* doc, int tempo)
{
    // Waits for ZoreduvDoc::getSysProps / ZoreduvDoc::setSysProps (the
    // system properties record with its tempo field): read the properties of
    // a default TSelection, set the tempo, write them with an empty step name.
    Q_UNUSED(doc)
    Q_UNUSED(tempo)
}

void insertPageText(ZoreduvDoc* doc, const QString& text, int pointSize, bool bold, const QPointF& pos,
                    bool firstPageOnly)
{
    // Waits for ZoreduvDoc::insertNewDrawObj and ZoreduvDrawObj::getProps /
    // setProps: on a TSelection whose end position has system -1 and all
    // other fields 0 (after TSelection::Reset) insert a text object (type 3,
    // empty name and data, no parent), then set its text, font size, bold,
    // horizontal centre alignment (4), page flags (first page 1 and odd and
    // even pages 0, or all three 1) and position, with an empty step name.
    Q_UNUSED(doc)
    Q_UNUSED(text)
    Q_UNUSED(pointSize)
    Q_UNUSED(bold)
    Q_UNUSED(pos)
    Q_UNUSED(firstPageOnly)
}

void setBarNumbersAtSystemStarts(ZoreduvDoc* doc)
{
    // Waits for ZoreduvDoc::getScoreProps / ZoreduvDoc::setScoreProps with
    // the bar-number part (ScorePropsScoreBarNum): numbers at every system
    // start on, vertical offset field 8, font size 11 points, empty step name.
    Q_UNUSED(doc)
}

} // namespace RecogExportLibrarySeams
