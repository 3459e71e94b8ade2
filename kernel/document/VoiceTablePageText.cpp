/*
 * Stores and finds a piece of text inside a document as a simple text object on one fixed layer.
 * Both functions get the layer from the same helper, so text written by the insert can be found
 * again later. The insert writes its text unchanged and adds no marker, so the caller must put the
 * marker at the front for the search to match.
 */
#include "document/VoiceTablePageText.h"

#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QCoreApplication>

namespace {

TPos voiceTablePageLayer()
{
    return TPos(-1, 0, 0, 0, 0, 0, 0);
}

} // namespace

QString findTemplateVoicesText(ZoreduvDoc& doc, const QString& marker)
{
    // Each string starts with the empty string, so without this check the first simple text on the
    // layer would be returned whole.
    if (marker.isEmpty())
        return QString();
    for (ZoreduvDrawObj* obj : voiceTablePageLayer().DrawObjs(&doc)) {
        if (!obj || obj->objType() != ZoreduvDrawObj::TypeSimpleText)
            continue;
        DrawObjProps props;
        obj->getProps(props);
        const QString text = props.text.text;
        if (text.startsWith(marker))
            return text.mid(marker.size());
    }
    return QString();
}

bool insertTemplateVoicesText(ZoreduvDoc& doc, const QString& text, QString& error)
{
    TSelection sel;
    sel.cursor = voiceTablePageLayer();
    sel.Reset();
    ZoreduvDrawObj* obj = doc.insertNewDrawObj(sel, ZoreduvDrawObj::TypeSimpleText, QString(), QByteArray(), nullptr);
    if (!obj) {
        error = QCoreApplication::translate("VoiceTable",
                                            "Die Stimmdaten konnten nicht in die Vorlage geschrieben werden.");
        return false;
    }
    // The current properties are read first, so that the fields not set below go back with the
    // values the new object already had.
    DrawObjProps props;
    obj->getProps(props);
    props.text.text = text;
    props.text.textMixed = 0;
    props.pagerange.firstPage = 1;
    props.pagerange.oddPagesExceptFirst = 0;
    props.pagerange.evenPages = 0;
    props.pagerange.x1 = 5000;
    props.pagerange.y1 = 1000;
    if (!obj->setProps(props, QString())) {
        error = QCoreApplication::translate("VoiceTable",
                                            "Die Stimmdaten konnten nicht in die Vorlage geschrieben werden.");
        return false;
    }
    return true;
}
