// The common attributes of every drawing object: the "basic" element of the
// score XML and the common part of the legacy record.
#include "drawobj/DrawObj.h"

#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"
#include "model/ScoreXmlContext.h"

namespace {

// The list of the page-objects holder, or a fragment of it, is being read or written.
bool pageContext(const DrawObj& obj)
{
    // The second test covers the times when the object does not itself count as a page object but
    // the surrounding read or write has set the context.
    return obj.IsPageObject() || ScoreXml::pageObjectContext();
}

} // namespace

int DrawObj::ReadBasic(XmlNode basic)
{
    // Outside a page context the three attributes are ignored and the page bits keep their value.
    // Inside it a missing attribute means true, which is why WriteBasic writes only the cleared
    // bits.
    if (pageContext(*this)) {
        SetPageFilter(XmlAttr::getAttributeBool(basic, "firstPage", true),
                      XmlAttr::getAttributeBool(basic, "oddPagesExceptFirst", true),
                      XmlAttr::getAttributeBool(basic, "evenPages", true));
    }
    // The text is "high-low", packed as high * 4096 + low: "2-5" becomes 8197.
    SetTagFromText(basic.getAttribute("tag"));
    anchorMode.ReadXml(basic);
    SetNoteRange(XmlAttr::getAttributeInt(basic, "noteRange", 0));
    noAdjust = XmlAttr::getAttributeBool(basic, "noAdjust", false);
    continued = XmlAttr::getAttributeBool(basic, "continued", false);
    // drawNormal has meaning only together with continued, so it must be read after it; alone in
    // the element it is dropped.
    drawNormal = continued && XmlAttr::getAttributeBool(basic, "drawNormal", false);
    // Only bit 0x1000 changes here, so the note range and page bits set above survive.
    if (XmlAttr::getAttributeBool(basic, "behindNotes", false))
        flags |= BehindNotesFlag;
    else
        flags &= ~BehindNotesFlag;
    return 0;
}

bool DrawObj::WriteBasic(XmlNode drawObj) const
{
    const int mode = xmlWriteMode();
    const bool behind = flags & BehindNotesFlag;
    bool behindWritten = false;
    bool tagWritten = false;
    XmlNode basic;
    // With all three page bits set, flags is at least 0xE000. Clearing even the lowest, 0x2000,
    // gives at most 0xDFFF, so one comparison detects any cleared page bit whatever the note range
    // holds.
    if (pageContext(*this) && (behind || flags < 0xE000 || tag != 0)) {
        basic = drawObj.addChild("basic");
        if (!(flags & FirstPageFlag))
            XmlAttr::setAttributeBool(basic, "firstPage", false);
        if (!(flags & OddPagesExceptFirstFlag))
            XmlAttr::setAttributeBool(basic, "oddPagesExceptFirst", false);
        if (!(flags & EvenPagesFlag))
            XmlAttr::setAttributeBool(basic, "evenPages", false);
        if (behind) {
            XmlAttr::setAttributeBool(basic, "behindNotes", true);
            // Keeps the general part below from writing the attribute a second time; tagWritten
            // does the same for the tag.
            behindWritten = true;
        }
        if (tag != 0) {
            XmlAttr::setAttribute(basic, "tag", TagText().toLatin1().constData());
            tagWritten = true;
        }
    }
    // The page bits are not tested here because the branch above has already dealt with them. An
    // object whose only difference is flags 0xC000 leaves with just firstPage written.
    if (anchorMode.IsDefault() && !behind && NoteRange() == 0 && !continued && tag == 0 && !noAdjust)
        return true;
    // An element added by the page branch or already present is reused, so the attributes end up
    // in a single "basic".
    if (basic.isEmpty()) {
        basic = drawObj.child("basic");
        if (basic.isEmpty())
            basic = drawObj.addChild("basic");
    }
    anchorMode.WriteXml(basic);
    if (NoteRange() != 0)
        XmlAttr::setAttributeInt(basic, "noteRange", NoteRange());
    // Modes up to 2 have no place for noAdjust. The loss is reported only for span objects.
    if (IsTwoPointObj() && noAdjust) {
        if (mode > 2)
            XmlAttr::setAttributeBool(basic, "noAdjust", true);
        else if (IsSpanObj())
            addLostFeature();
    }
    if (continued) {
        if (mode < 3) {
            addLostFeature();
        } else {
            XmlAttr::setAttributeBool(basic, "continued", true);
            if (drawNormal)
                XmlAttr::setAttributeBool(basic, "drawNormal", true);
        }
    }
    if (behind && !behindWritten)
        XmlAttr::setAttributeBool(basic, "behindNotes", true);
    if (anchorMode.onlySingle && !xmlSinglePartWriting()) {
        if (mode < 3)
            addLostFeature();
        else
            XmlAttr::setAttributeBool(basic, "onlySingle", true);
    }
    if (tag != 0 && !tagWritten)
        XmlAttr::setAttribute(basic, "tag", TagText().toLatin1().constData());
    return true;
}

// The record holds the anchor mode, the variant index and the flags, in that order for both
// directions. Loading leaves continued, drawNormal, noAdjust and tag as they were.
void DrawObj::SerializeCommon(StreamArchive& ar)
{
    anchorMode.Serialize(ar);
    if (ar.isStoring()) {
        if (continued)
            addLostFeature();
        if (noAdjust && IsSpanObj())
            addLostFeature();
        qint32 index = variantIndex;
        archiveWriteSignedCompactInt(index, ar);
        // Low byte first: flags 0xE003 goes out as 0x03, then 0xE0, and loading joins them in the
        // same order.
        quint8 low = quint8(flags & 0xFF);
        quint8 high = quint8(flags >> 8);
        archiveWriteByte(low, ar);
        archiveWriteByte(high, ar);
        return;
    }
    qint32 index = 0;
    archiveReadCompactInt(index, ar);
    variantIndex = index;
    quint8 low = 0;
    quint8 high = 0;
    archiveReadByte(low, ar);
    archiveReadByte(high, ar);
    flags = quint16(low | (high << 8));
}
