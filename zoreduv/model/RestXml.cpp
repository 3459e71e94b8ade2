// Score XML of rests ("rest"): ordinary, bar and filler rests.
#include "model/Rest.h"
#include "model/ScoreXmlContext.h"

#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"

#include <cstdlib>
#include <cstring>

using namespace ScoreXml;

namespace {

// In a bar rest the step field holds flags instead of a note value: this bit selects the bar
// style, and the two low bits place the number (1 down, 2 up, 0 no attribute). A step of 0x0A is
// thus bar style with the number up.
constexpr int kRestXmlBarStyle = 0x08;
constexpr int kRestXmlNumberMask = 0x03;

} // namespace

// Fills the rest from its child elements. The duration child has to be handled before display,
// because display interprets step and width according to the bars value that duration sets.
int Rest::ReadZRDX(XmlNode element, ZipIndex* /*source*/)
{
    readTempoAttribute(this, element);
    // The case numbers of the switch below are positions in this table, so reordering the entries
    // means renumbering the cases.
    static const XmlChildSequence::Kind kKinds[5] = {
        {"duration", 1, 1}, {"display", 0, 1}, {"verticalPos", 0, 1}, {"beam", 0, 1}, {"drawObjects", 0, 1}};
    XmlChildSequence sequence(kKinds, 5);
    XmlNode emptyDrawObjs;
    const int result = sequence.read(element, [&](int kind, XmlNode child) {
        switch (kind) {
        case 0: {
            const char* base = child.getAttribute("base");
            // A slash marks a note value: "1/4" gives an ordinary rest, while "4" gives a rest of
            // four bars.
            if (base && std::strchr(base, '/')) {
                bars = 0;
                step = qint8(stepFromBase(base));
                const int dots = XmlAttr::getAttributeInt(child, "dots", 0);
                // The dots share durFlags with other flags, so only the bits under DotsMask are
                // replaced.
                durFlags = quint8((durFlags & ~DotsMask) | (dots & DotsMask));
            } else {
                // atoi gives 0 for text that is not a number, and a missing base counts as 0 too;
                // both become one bar, since bars = 0 would mean an ordinary rest.
                bars = quint8(base ? std::atoi(base) : 0);
                if (bars == 0)
                    bars = 1;
                // Bar style without a number position is the starting state, and it stays when no
                // display child follows.
                step = qint8((step & ~kRestXmlNumberMask) | kRestXmlBarStyle);
                // Dots do not apply to a bar rest, so the attribute is removed from the document
                // that is being read.
                if (child.hasAttribute("dots") && XmlAttr::getAttributeInt(child, "dots", 0) != 0)
                    child.deleteAttribute("dots");
            }
            SetNoDuration(XmlAttr::getAttributeBool(child, "noDuration", false));
            readTupletChild(this, child);
            return true;
        }
        case 1: {
            color = quint32(XmlAttr::getAttributeColor(child, "color", 0));
            if (attributeIs(child, "notationStaff", "up"))
                notationStaff = -1;
            else if (attributeIs(child, "notationStaff", "down"))
                notationStaff = 1;
            if (XmlAttr::getAttributeBool(child, "small", false))
                SetSmall(true);
            if (XmlAttr::getAttributeBool(child, "postGrace", false))
                durFlags |= PostGraceFlag;
            if (XmlAttr::getAttributeBool(child, "invisible", false))
                durFlags |= InvisibleFlag;
            if (XmlAttr::getAttributeBool(child, "filler", false))
                SetFiller(true);
            if (XmlAttr::getAttributeBool(child, "onlySingle", false))
                onlySingle = true;
            dotsInvisible = XmlAttr::getAttributeBool(child, "dotsInvisible", false);
            const int shift = readQuarters(child, "xShift");
            // An explicit shift replaces the automatic one; 0 or a missing attribute leaves both
            // fields alone.
            if (shift != 0) {
                xShift = qint8(shift);
                autoXShift = 0;
            }
            if (bars > 0) {
                // Bar style applies unless churchStyle is true. With churchStyle and number "up",
                // a step of 0x08 becomes 0x00 here and 0x02 below.
                if (XmlAttr::getAttributeBool(child, "churchStyle", false))
                    step = qint8(step & ~kRestXmlBarStyle);
                else
                    step = qint8(step | kRestXmlBarStyle);
                int number = 0;
                if (attributeIs(child, "number", "up"))
                    number = 2;
                else if (attributeIs(child, "number", "down"))
                    number = 1;
                step = qint8((step & ~kRestXmlNumberMask) | number);
                if (step & kRestXmlBarStyle)
                    width = XmlAttr::getAttributeInt(child, "widthBarStyle", 6);
            }
            if (step >= 3) {
                if (attributeIs(child, "stemUnderBeam", "force"))
                    stemUnderBeam = 1;
                else if (attributeIs(child, "stemUnderBeam", "suppress"))
                    stemUnderBeam = -1;
            }
            return true;
        }
        case 2: {
            if (XmlAttr::getAttributeBool(child, "centered", false))
                verticalPos |= 0x80;
            const int shift = XmlAttr::getAttributeInt(child, "shift", 0);
            // The shift is stored with 64 added in the low seven bits, keeping the centred bit:
            // -10 becomes 54, and 100 is limited to 63 and stored as 127. A shift of 0 leaves the
            // default 64.
            if (shift != 0)
                verticalPos = quint8((verticalPos & 0x80) | ((qBound(-64, shift, 63) + 64) & 0x7F));
            return true;
        }
        case 3:
            readBeamChild(this, child);
            return true;
        default:
            // An element that yields no drawing objects is only remembered here and deleted after
            // the sequence has been read, so the node is not removed while its siblings are being
            // walked.
            if (!readDrawObjects(this, child))
                emptyDrawObjs = child;
            return true;
        }
    });
    if (!emptyDrawObjs.isEmpty())
        emptyDrawObjs.deleteNode();
    return result;
}

// Writes the form that ReadZRDX reads. Optional children appear only for values that differ from
// the defaults, and writableFrom holds back some attributes depending on the format being written.
int Rest::WriteZRDX(XmlNode parent, ZipIndex* /*archive*/, int position)
{
    XmlNode e = insertElement(parent, "rest", position);
    writeTempoAttribute(this, e);

    XmlNode duration = e.addChild("duration");
    // A plain bar count here and a note value from writeBase otherwise are what the reader tells
    // apart by the slash.
    if (bars != 0)
        XmlAttr::addAttributeInt(duration, "base", bars);
    else
        writeBase(duration, step);
    if (NDots() != 0)
        XmlAttr::addAttributeInt(duration, "dots", NDots());
    if (HasNoDuration())
        addTrue(duration, "noDuration");
    writeTupletChild(duration, tuplet);

    const bool singlePart = xmlSinglePartWriting();
    const bool barRest = bars != 0;
    const bool barStyle = barRest && (step & kRestXmlBarStyle);
    // In an ordinary rest the low bits of step belong to the note value, so they must not be taken
    // for a number position.
    const int number = barRest ? (step & kRestXmlNumberMask) : 0;
    const bool dotsHidden = NDots() != 0 && dotsInvisible;
    if (color != 0 || notationStaff != 0 || IsSmall() || IsPostGrace() || IsInvisible() || filler
        || (onlySingle && !singlePart) || dotsHidden || xShift != 0
        || (barRest && (!barStyle || number != 0 || width != 6)) || (step >= 3 && stemUnderBeam != 0)) {
        XmlNode display = e.addChild("display");
        if (!isBlackColor(int(color)))
            addColor(display, "color", color);
        if (notationStaff != 0 && writableFrom(5))
            display.addAttribute("notationStaff", notationStaff < 0 ? "up" : "down");
        writeCommonDisplayFlags(this, display);
        if (filler && writableFrom(3))
            addTrue(display, "filler");
        if (onlySingle && !singlePart && writableFrom(3))
            addTrue(display, "onlySingle");
        if (dotsHidden)
            addTrue(display, "dotsInvisible");
        // The scale of 4 is the counterpart of readQuarters in the reader.
        if (xShift != 0)
            XmlAttr::addAttributeScaled(display, "xShift", xShift, 4);
        if (barRest) {
            if (barStyle) {
                if (width != 6 && writableFrom(4))
                    XmlAttr::addAttributeInt(display, "widthBarStyle", width);
            } else {
                // Has to be written out, because the reader takes a bar rest without this
                // attribute as bar style.
                addTrue(display, "churchStyle");
            }
            if (number == 1)
                display.addAttribute("number", "down");
            else if (number == 2)
                display.addAttribute("number", "up");
        }
        if (step >= 3 && stemUnderBeam != 0 && writableFrom(4))
            display.addAttribute("stemUnderBeam", stemUnderBeam > 0 ? "force" : "suppress");
    }

    const bool centred = (verticalPos & 0x80) != 0;
    // Undoes the offset of 64: a stored 54 gives -10, and the default 64 gives 0, for which no
    // element is needed unless the rest is centred.
    const int vShift = int(verticalPos & 0x7F) - 64;
    if (centred || vShift != 0) {
        XmlNode vertical = e.addChild("verticalPos");
        if (centred)
            addTrue(vertical, "centered");
        if (vShift != 0)
            XmlAttr::addAttributeInt(vertical, "shift", vShift);
    }
    // Step() returns 0 for a bar rest, whose raw step may be 8 or more through the style bit, so
    // bar rests get no beam element.
    if (Step() >= 3 && (BeamOffset() != 0 || BeamSlope() != 0 || beam != BeamAuto) && writableFrom(4))
        writeBeamChild(this, e, BeamOffset());
    writeDrawObjects(this, e, "drawObjects", -1);
    return 1;
}
