// Score XML of harmony objects ("harmony"). The harmony record's own part of
// the element is kept verbatim until harmony records read their XML.
#include "model/HarmonyObj.h"
#include "model/ScoreXmlContext.h"

#include "core/XmlAttr.h"
#include "fileformat/XmlValues.h"

#include <cstring>

using namespace ScoreXml;

namespace {

bool harmonyXmlOwnChild(const char* name)
{
    return std::strcmp(name, "duration") == 0 || std::strcmp(name, "display") == 0;
}

} // namespace

int HarmonyObj::ReadZRDX(XmlNode element, ZipIndex* /*source*/)
{
    clef = readingClef();
    key = readingKey();
    static const XmlChildSequence::Kind kKinds[2] = {{"duration", 1, 1}, {"display", 0, 1}};
    XmlChildSequence sequence(kKinds, 2);
    const int result = sequence.read(element, [&](int kind, XmlNode child) {
        if (kind == 0)
            readDurationChild(this, child, false);
        else
            color = quint32(XmlAttr::getAttributeColor(child, "color", 0));
        return true;
    });
    if (result != 0)
        return result;
    const char* t = element.getAttribute("text");
    text = t ? QString::fromUtf8(t) : QString();

    // The record: every attribute but "text" and every child but the two above.
    XmlNode record = detachedCopy(element);
    record.deleteAttribute("text");
    for (int i = record.childCount() - 1; i >= 0; --i) {
        XmlNode child = record.child(i);
        if (harmonyXmlOwnChild(child.name()))
            child.deleteNode();
    }
    keptRecord = record;
    return 0;
}

int HarmonyObj::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    const int at = position >= 0 && position < parent.childCount() ? position : -1;
    XmlNode e = keptRecord.isEmpty() ? parent.addChild("harmony", at) : parent.attachChild(keptRecord, at);
    e.setName("harmony");
    if (!text.isEmpty())
        e.addAttribute("text", text.toUtf8().constData());
    XmlNode duration = e.addChild("duration");
    writeBase(duration, step);
    if (NDots() != 0)
        XmlAttr::addAttributeInt(duration, "dots", NDots());
    writeTupletChild(duration, tuplet);
    if (!isBlackColor(int(color)))
        addColor(e.addChild("display"), "color", color);
    return 0;
}
