// Score XML of harmony objects ("harmony"): the harmony record's attributes
// and children, then the object's text, duration and display.
#include "harmony/HarmonyData.h"
#include "model/HarmonyObj.h"
#include "model/ScoreXmlContext.h"

#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"

using namespace ScoreXml;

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

    // A new record replaces the old one as a whole.
    auto* record = new HarmonyData;
    record->ReadZRDX(element);
    SetSource(record);
    return 0;
}

int HarmonyObj::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    XmlNode e = source->WriteZRDX(parent, position);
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
