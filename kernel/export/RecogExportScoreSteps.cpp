/*
 * Puts tempo, page texts and bar numbers into a score document. Each function reads a whole
 * property record, changes the fields it is concerned with and writes the record back, so the
 * other properties keep the values that were read. A null document is ignored.
 */
#include "export/RecogExportScoreSteps.h"

#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "scoreedit/ScorePropsScore.h"
#include "scoreedit/ScorePropsSys.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

namespace RecogExportScoreSteps {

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
    if (!doc)
        return;
    // A simple text on the page-object layer, then its text, font, centring, pages and place.
    TSelection sel;
    sel.cursor = TPos(-1, 0, 0, 0, 0, 0, 0);
    sel.Reset();
    ZoreduvDrawObj* obj = doc->insertNewDrawObj(sel, ZoreduvDrawObj::TypeSimpleText, QString(), QByteArray(), nullptr);
    // If the library returns no object, the text is left out and the build goes on.
    if (!obj)
        return;
    DrawObjProps props;
    obj->getProps(props);
    props.text.text = text;
    props.text.textMixed = 0;
    props.text.fontSize = pointSize;
    props.text.bold = bold ? 1 : 0;
    props.text.alignment = Qt::AlignHCenter;
    // The first page has a flag of its own, which the odd-page flag does not cover, so a text for
    // all pages needs all three.
    props.pagerange.firstPage = 1;
    props.pagerange.oddPagesExceptFirst = firstPageOnly ? 0 : 1;
    props.pagerange.evenPages = firstPageOnly ? 0 : 1;
    props.pagerange.x1 = pos.x();
    props.pagerange.y1 = pos.y();
    obj->setProps(props, QString());
}

void setBarNumbersAtSystemStarts(ZoreduvDoc* doc)
{
    if (!doc)
        return;
    ScorePropsScore props;
    doc->getScoreProps(props);
    props.barNum.atSystems = 1;
    props.barNum.barDistY = 8;
    // Only an invalid font is replaced; a valid one keeps its family and colour and just gets the
    // new size below.
    if (!props.barNum.font.isValid())
        props.barNum.font = ScoreFont(QFont(), Qt::black, 1);
    props.barNum.font.font.setPointSize(11);
    doc->setScoreProps(props, QString());
}

} // namespace RecogExportScoreSteps
