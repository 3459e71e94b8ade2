/*
 * Keeps the state that score XML readers and writers share, and converts between XML attributes
 * and the fields of chords and rests. The state is one static record behind scoreXmlCtx(), so
 * whatever a setter stores stays in force for later elements until the next set call. The read and
 * write helpers mirror each other: writers leave out default values, and readers supply a default
 * or keep what the object holds when an attribute is absent. Writers of newer features ask
 * writableFrom() first, which also does the counting of what gets lost.
 */
#include "model/ScoreXmlContext.h"

#include "drawobj/DrawObjList.h"

#include "base/Tuplet.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/TempoMarks.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One record for all score XML work. The chord pointer is borrowed: nothing here deletes it, so
// whoever sets it has to reset it to null before the chord goes away.
struct ScoreXmlCtxState
{
    Clef clef;
    Key key;
    bool pageObjects = false;
    NChord* chord = nullptr;
    int head = -1;
    // Negative means no restriction, so all systems are written until a range is set.
    int rangeFirst = -1;
    int rangeLast = -1;
};

ScoreXmlCtxState& scoreXmlCtx()
{
    // Built on the first call, so the state is ready even if another static object's constructor
    // asks for it.
    static ScoreXmlCtxState state;
    return state;
}

// "1,5" reads as 1.5: digits before the first other character are the whole
// part, every later digit the next fraction digit.
float scoreXmlCtxDecimal(const std::string& text)
{
    // "72,25" gives whole 72, then 2 * 0.1 and 5 * 0.01, so 72.25. Both separators work because no
    // locale is involved.
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 0.1;
    bool inFraction = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (inFraction) {
                fraction += (c - '0') * scale;
                scale /= 10.0;
            } else {
                whole = whole * 10.0 + (c - '0');
            }
        } else {
            inFraction = true;
        }
    }
    return float(whole + fraction);
}

} // namespace

namespace ScoreXml {

void setReadingClef(const Clef& clef) { scoreXmlCtx().clef = clef; }
void setReadingKey(const Key& key) { scoreXmlCtx().key = key; }
Clef readingClef() { return scoreXmlCtx().clef; }
Key readingKey() { return scoreXmlCtx().key; }

void setPageObjectContext(bool on) { scoreXmlCtx().pageObjects = on; }
bool pageObjectContext() { return scoreXmlCtx().pageObjects; }

void setCurrentChord(NChord* chord, int head)
{
    scoreXmlCtx().chord = chord;
    // Without a chord the head index is forced to -1, so a stale index cannot outlive its chord.
    scoreXmlCtx().head = chord ? head : -1;
}
NChord* currentChord() { return scoreXmlCtx().chord; }
int currentHeadIndex() { return scoreXmlCtx().head; }

void setSystemRange(int first, int last)
{
    scoreXmlCtx().rangeFirst = first;
    scoreXmlCtx().rangeLast = last;
}
int systemRangeFirst() { return scoreXmlCtx().rangeFirst; }
int systemRangeLast() { return scoreXmlCtx().rangeLast; }

XmlNode insertElement(XmlNode parent, const char* name, int position)
{
    // A position equal to the child count has no child to insert before, so it becomes -1 and
    // appends.
    return parent.addChild(name, position >= 0 && position < parent.childCount() ? position : -1);
}

int readQuarters(XmlNode node, const char* name)
{
    // 1.3 becomes 5.2 and is stored as 5; -0.3 becomes -1.2 and is stored as -1.
    return int(XmlAttr::getAttributeFloat(node, name, 0.0) * 4.0);
}

void addColor(XmlNode node, const char* name, quint32 color)
{
    // Hex digits are plain ASCII, so narrowing each wide character loses nothing.
    const std::wstring hex = colorToHexString(int(color));
    node.addAttribute(name, std::string(hex.begin(), hex.end()).c_str());
}

void addTrue(XmlNode node, const char* name)
{
    node.addAttribute(name, "true");
}

bool attributeIs(XmlNode node, const char* name, const char* text)
{
    const char* v = node.getAttribute(name);
    return v && std::strcmp(v, text) == 0;
}

// Asking has a side effect: a refusal is counted at once. Callers therefore put this last in an &&
// chain, after the test that the feature is in use, or unused features would count as lost.
bool writableFrom(int minMode, int count)
{
    if (xmlWriteMode() >= minMode)
        return true;
    addLostFeature(count);
    return false;
}

int stepFromBase(const char* base)
{
    if (!base || !*base)
        return 0;
    // Only the first character is tested, so any text starting with 2 counts as the double whole
    // note.
    if (base[0] == '2')
        return -1;
    if (std::strlen(base) < 2)
        return 0;
    // Skips the "1/" prefix. "1/16" gives n = 16, halved four times to 1, so step 4; "1/1" gives
    // 0.
    unsigned n = unsigned(std::atoi(base + 2));
    int step = 0;
    while (n > 1) {
        n >>= 1;
        ++step;
    }
    return step > 8 ? 8 : step;
}

// A text without spaces sets entry 0; otherwise each space-separated part sets the next entry. An
// absent or empty attribute leaves the object's tempo as it was.
void readTempoAttribute(DurationalObj* obj, XmlNode element)
{
    const char* text = element.getAttribute("tempo");
    if (!text || !*text)
        return;
    bool clamped = false;
    const std::string all(text);
    if (all.find(' ') == std::string::npos) {
        clamped = obj->SetTempo(0, scoreXmlCtxDecimal(all));
    } else {
        int index = 0;
        size_t pos = 0;
        while (pos < all.size()) {
            const size_t end = all.find(' ', pos);
            const std::string part = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            // Doubled spaces give empty parts, which are skipped without using up an index: "120
            // 90" fills entries 0 and 1. SetTempo stands left of || so that it still runs after an
            // earlier value was clamped.
            if (!part.empty())
                clamped = obj->SetTempo(index++, scoreXmlCtxDecimal(part)) || clamped;
            if (end == std::string::npos)
                break;
            pos = end + 1;
        }
    }
    // Brings the tree back in line with the values the object really holds.
    if (clamped)
        writeTempoAttribute(obj, element);
}

// Deleting the attribute for an empty list matters when the element comes from an existing tree,
// where old text would otherwise remain. The leading :: selects the global function of the same
// name.
void writeTempoAttribute(const DurationalObj* obj, XmlNode element)
{
    if (obj->tempo.isEmpty())
        element.deleteAttribute("tempo");
    else
        ::writeTempoAttribute(element, obj->tempo);
}

void readTupletChild(DurationalObj* obj, XmlNode duration)
{
    XmlNode t = duration.child("tuplet");
    if (t.isEmpty())
        return;
    // Changes are made on a copy and stored at the end. Attributes only add to it: a zero count or
    // a false flag leaves the present setting alone.
    Tuplet tuplet = obj->tuplet;
    const int count = XmlAttr::getAttributeInt(t, "count", 0);
    if (count != 0)
        tuplet.SetCount(count);
    if (XmlAttr::getAttributeBool(t, "tripartite", false))
        tuplet.SetTripartite(true);
    if (XmlAttr::getAttributeBool(t, "prolong", false))
        tuplet.SetProlonging(true);
    obj->tuplet = tuplet;
}

void readDurationChild(DurationalObj* obj, XmlNode duration, bool withNoDuration)
{
    obj->step = qint8(stepFromBase(duration.getAttribute("base")));
    const int dots = XmlAttr::getAttributeInt(duration, "dots", 0);
    // Replaces just the dot bits; the mask on the right keeps a large count from spilling into the
    // other flags.
    obj->durFlags = quint8((obj->durFlags & ~DurationalObj::DotsMask) | (dots & DurationalObj::DotsMask));
    // When the caller does not ask for it, the object's no-duration setting stays untouched
    // instead of being reset to false.
    if (withNoDuration)
        obj->SetNoDuration(XmlAttr::getAttributeBool(duration, "noDuration", false));
    readTupletChild(obj, duration);
}

void writeBase(XmlNode duration, int step)
{
    if (step < 0) {
        duration.addAttribute("base", "2/1");
    } else {
        char buf[24];
        // The inverse of stepFromBase(): step 3 gives 1 << 3, so "1/8", which reads back as 3.
        std::snprintf(buf, sizeof buf, "1/%d", 1 << step);
        duration.addAttribute("base", buf);
    }
}

void writeTupletChild(XmlNode duration, const Tuplet& tuplet)
{
    if (!tuplet.IsIrregular())
        return;
    XmlNode t = duration.addChild("tuplet");
    XmlAttr::addAttributeInt(t, "count", tuplet.Count());
    if (tuplet.IsTripartite())
        addTrue(t, "tripartite");
    if (tuplet.IsProlonging())
        addTrue(t, "prolong");
}

void writeCommonDisplayFlags(const DurationalObj* obj, XmlNode display)
{
    if (obj->IsSmall())
        addTrue(display, "small");
    if (obj->IsPostGrace())
        addTrue(display, "postGrace");
    if (obj->IsInvisible())
        addTrue(display, "invisible");
}

// Colour and dotsInvisible are assigned even when absent, but small, postGrace and invisible are
// only switched on. An object that already has one of those three keeps it.
void readCommonDisplay(DurationalObj* obj, XmlNode display)
{
    obj->color = quint32(XmlAttr::getAttributeColor(display, "color", 0));
    if (XmlAttr::getAttributeBool(display, "small", false))
        obj->SetSmall(true);
    if (XmlAttr::getAttributeBool(display, "postGrace", false))
        obj->durFlags |= DurationalObj::PostGraceFlag;
    if (XmlAttr::getAttributeBool(display, "invisible", false))
        obj->durFlags |= DurationalObj::InvisibleFlag;
    obj->dotsInvisible = XmlAttr::getAttributeBool(display, "dotsInvisible", false);
}

// An unknown or missing group leaves the beam mode alone, and zero shift or gradient is not passed
// on to the setters.
void readBeamChild(DurationalObj* obj, XmlNode beam)
{
    if (attributeIs(beam, "group", "force"))
        obj->beam = DurationalObj::BeamForce;
    else if (attributeIs(beam, "group", "split"))
        obj->beam = DurationalObj::BeamSplit;
    else if (attributeIs(beam, "group", "divide"))
        obj->beam = DurationalObj::BeamDivide;
    const int shift = readQuarters(beam, "shift");
    if (shift != 0)
        obj->SetBeamOffset(shift);
    const int gradient = readQuarters(beam, "gradient");
    if (gradient != 0)
        obj->SetBeamSlope(gradient);
}

void writeBeamChild(const DurationalObj* obj, XmlNode element, int shift)
{
    XmlNode beam = element.addChild("beam");
    static const char* const kGroups[4] = {nullptr, "force", "split", "divide"};
    // The beam mode indexes the table directly. The range check keeps the null entry 0 and values
    // past 3 from being used.
    if (obj->beam >= 1 && obj->beam <= 3)
        beam.addAttribute("group", kGroups[obj->beam]);
    // The scale 4 matches the quarters of a staff space that readQuarters() produces.
    if (shift != 0)
        XmlAttr::addAttributeScaled(beam, "shift", shift, 4);
    if (obj->BeamSlope() != 0)
        XmlAttr::addAttributeScaled(beam, "gradient", obj->BeamSlope(), 4);
}

bool readDrawObjects(NoteObj* obj, XmlNode element)
{
    // The old objects go before the emptiness test, so a false answer also means that the object
    // has none left.
    obj->DeleteDrawObjs();
    if (element.childCount() == 0)
        return false;
    obj->CreateDrawObjList();
    obj->DrawObjs()->ReadZRDX(element, nullptr, obj, nullptr);
    if (!obj->DrawObjs()->isEmpty())
        return true;
    // Every entry may have been left out while reading, so the empty list is dropped again.
    obj->DeleteDrawObjs();
    return false;
}

void writeDrawObjects(const NoteObj* obj, XmlNode parent, const char* elementName, int position)
{
    if (!obj->DrawObjs())
        return;
    const int at = position >= 0 && position < parent.childCount() ? position : -1;
    obj->DrawObjs()->WriteZRDX(parent, nullptr, elementName, at);
}

} // namespace ScoreXml
