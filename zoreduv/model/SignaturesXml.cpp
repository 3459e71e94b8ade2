// Score XML of the note objects that take no time: clef, key and time
// signatures, barlines, the implicit barline (never stored) and the page
// background with its page objects.
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/PageBackgroundObj.h"
#include "model/ScoreXmlContext.h"

#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"

#include <cstring>

using namespace ScoreXml;

namespace {

// The position in this table is the stored barline type, for reading and writing alike. Reordering
// entries changes the meaning of both files and objects.
const char* const kSigXmlBarTypes[7] = {"single", "double", "end", "repEnd", "repBegin", "repEndBegin", "dashed"};

void sigXmlReadColor(NoteObj* obj, XmlNode element)
{
    obj->color = quint32(XmlAttr::getAttributeColor(element, "color", 0));
}

// Black is left out, since sigXmlReadColor() falls back to 0 without the attribute.
void sigXmlWriteColor(const NoteObj* obj, XmlNode element)
{
    if (!isBlackColor(int(obj->color)))
        addColor(element, "color", obj->color);
}

} // namespace

int ClefObj::ReadZRDX(XmlNode element, ZipIndex* /*source*/)
{
    const char* text = element.getAttribute("clef");
    if (text && *text) {
        clefValue.FromString(text);
    } else {
        // Only a missing attribute is reported; an empty one falls back to the treble clef
        // silently.
        if (!text)
            XmlAttr::reportLackingAttribute(element, "clef", "treble");
        clefValue = Clef::createTreble();
    }
    // Publishes the clef for the objects read after it, so elements must be read in voice order.
    setReadingClef(clefValue);
    sigXmlReadColor(this, element);
    invisible = XmlAttr::getAttributeBool(element, "invisible", false);
    return 0;
}

int ClefObj::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    XmlNode e = insertElement(parent, "clefSign", position);
    e.addAttribute("clef", clefValue.ToString().c_str());
    sigXmlWriteColor(this, e);
    // The flag is tested first, so a visible clef never adds to the lost features.
    if (invisible && writableFrom(4))
        addTrue(e, "invisible");
    return 1;
}

// The range check comes before any assignment: on failure the result is 1, and both this object
// and the shared reading key keep their former values.
int KeyObj::ReadZRDX(XmlNode element, ZipIndex* /*source*/)
{
    // The key codes run from seven flats to the "unchanged" code after seven
    // sharps; anything else is no key this library can engrave.
    const int fifths = XmlAttr::getRequiredAttributeInt(element, "fifths", 0);
    if (fifths < -Key::NEUTRAL || fifths > Key::UNCHANGED - Key::NEUTRAL) {
        xmlLog("Error: element <%s>: attribute \"fifths\" value \"%d\" outside %d .. %d\n", element.name(), fifths,
               -int(Key::NEUTRAL), int(Key::UNCHANGED - Key::NEUTRAL));
        return 1;
    }
    keyValue.SetSignature(fifths);
    // Any mode other than "minor", or none, reads as major. The writer relies on this and writes
    // the mode for minor keys alone.
    keyValue.SetMode(attributeIs(element, "mode", "minor") ? Key::MINOR : Key::MAJOR);
    setReadingKey(keyValue);
    sigXmlReadColor(this, element);
    return 0;
}

int KeyObj::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    XmlNode e = insertElement(parent, "keySign", position);
    XmlAttr::addAttributeInt(e, "fifths", keyValue.Signature());
    if (keyValue.IsMinor() && writableFrom(4))
        e.addAttribute("mode", "minor");
    sigXmlWriteColor(this, e);
    return 1;
}

int MeterObj::ReadZRDX(XmlNode element, ZipIndex* /*source*/)
{
    const char* text = element.getAttribute("time");
    if (!text) {
        XmlAttr::reportLackingAttribute(element, "time", "4/4");
        text = "4/4";
    }
    // An empty text is not replaced by 4/4; it reaches the parser as it stands.
    meterValue.FromString(text);
    sigXmlReadColor(this, element);
    if (element.hasAttribute("space")) {
        const double v = XmlAttr::getAttributeFloat(element, "space", 0.0);
        // Positive values are staff spaces turned into quarters, so 1.5 gives 6. Others are not
        // scaled, so that -1 stays -1, the mark for no explicit space, instead of becoming -4.
        space = v > 0 ? int(v * 4.0) : int(v);
    } else {
        space = -1;
    }
    invisible = XmlAttr::getAttributeBool(element, "invisible", false);
    return 0;
}

int MeterObj::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    XmlNode e = insertElement(parent, "timeSign", position);
    e.addAttribute("time", meterValue.ToString().c_str());
    sigXmlWriteColor(this, e);
    // -1 is what the reader sets without the attribute, so it is not written.
    if (space != -1 && writableFrom(3))
        XmlAttr::addAttributeScaled(e, "space", space, 4);
    if (invisible && writableFrom(3))
        addTrue(e, "invisible");
    return 1;
}

int ExplicitBarline::ReadZRDX(XmlNode element, ZipIndex* /*source*/)
{
    const char* t = element.getAttribute("type");
    if (!t || !*t) {
        type = Single;
    } else {
        for (int i = 0; i < 7; ++i) {
            // A text that matches no entry leaves the type the object already had.
            if (std::strcmp(t, kSigXmlBarTypes[i]) == 0)
                type = quint8(i);
        }
    }
    // A missing or unknown range reads as the stave range, which is why the writer leaves that one
    // out.
    if (attributeIs(element, "range", "internal"))
        range = RangeInternal;
    else if (attributeIs(element, "range", "full"))
        range = RangeFull;
    else
        range = RangeStave;
    sigXmlReadColor(this, element);
    XmlNode drawObjs = element.child("drawObjects");
    // readDrawObjects() answers false when nothing could be read; removing the element keeps the
    // tree equal to the object.
    if (!drawObjs.isEmpty() && !readDrawObjects(this, drawObjs))
        drawObjs.deleteNode();
    return 0;
}

int ExplicitBarline::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    XmlNode e = insertElement(parent, "barline", position);
    // Single is the reader's default and needs no attribute; the bound protects the table lookup.
    if (type != Single && type < 7)
        e.addAttribute("type", kSigXmlBarTypes[type]);
    if (range != RangeStave)
        e.addAttribute("range", range == RangeInternal ? "internal" : "full");
    sigXmlWriteColor(this, e);
    const int n = NDrawObjs();
    // Passes the number of objects, so a refusal counts each of them as lost, not the list as one.
    if (n > 0 && writableFrom(3, n))
        writeDrawObjects(this, e, "drawObjects", -1);
    return 1;
}

// Answers -1 without looking at the element, where the other readers here answer 0 on success.
int ImplicitBarline::ReadZRDX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    return -1;
}

// Adds nothing to the parent and answers -1; the other writers here answer 1.
int ImplicitBarline::WriteZRDX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    return -1;
}

int PageBackgroundObj::ReadZRDX(XmlNode element, ZipIndex* /*source*/)
{
    // The caller removes an element left without objects from its tree.
    setPageObjectContext(true);
    // The context is on just for this call. It has to be switched off on every way out, or later
    // lists would be treated as page objects too.
    readDrawObjects(this, element);
    setPageObjectContext(false);
    return 0;
}

// Answers 1 even when the object has no list and nothing was added to the parent.
int PageBackgroundObj::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    setPageObjectContext(true);
    writeDrawObjects(this, parent, "pageObjects", position);
    setPageObjectContext(false);
    return 1;
}
