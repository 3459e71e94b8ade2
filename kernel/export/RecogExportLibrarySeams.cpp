#include "export/RecogExportLibrarySeams.h"

#include "edit/ScorePropsScore.h"
#include "edit/ScorePropsSys.h"
#include "edit/TSelection.h"
#include "edit/ZoreduvDoc.h"

namespace RecogExportLibrarySeams {

void setUniformTempo(ZoreduvDoc* doc, int tempo)
{
    if (!doc)
        return;
    TSelection sel;
    ScorePropsSys props;
    doc->getSysProps(sel, props);
    props.general.tempo = tempo;
    doc->setSysProps(sel, props, QString());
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
    if (!doc)
        return;
    ScorePropsScore props;
    doc->getScoreProps(props);
    props.barNum.atSystems = 1;
    props.barNum.barDistY = 8;
    if (!props.barNum.font.isValid())
        props.barNum.font = ScoreFont(QFont(), Qt::black, 1);
    props.barNum.font.font.setPointSize(11);
    doc->setScoreProps(props, QString());
}

} // namespace RecogExportLibrarySeams
