/*
 * Converts a drawing object's placement attributes between memory, a "basic" XML element and a
 * binary archive. Names and enum numbers are translated by small lookup functions that fall back
 * to a default for unknown input. The XML writer leaves defaults out, so a missing attribute and a
 * default mean the same to a newly made object. What can be stored depends on xmlWriteMode(),
 * which the archive reader consults too. ReadXml finishes through SetPlacementMode, so that the
 * chosen mode can clear fields it does not use.
 */
#include "drawobj/AnchorMode.h"

#include "drawobj/props/DrawObjPropsOffset.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"

#include <cstring>
#include <string>

namespace {

// The index is the Scope value, so the order has to match the enum: "brace" at index 2 is
// ScopeBrace.
const char* const kScopeNames[] = {"voice", "staff", "brace", "bracket", "system"};
const int kSystemTitleHint = 9;
// Visibility bits 1 to 5 and 7: everything but the multi-part display bit.
const quint8 kSinglePartAllVisible = 0xBE;

// A null first text matches nothing, which lets an absent attribute fall through to the caller's
// default. The second text must not be null.
bool same(const char* a, const char* b)
{
    return a && std::strcmp(a, b) == 0;
}

int scopeFromName(const char* name)
{
    // Index 0 is not compared, because "voice" and unknown names both end in the fallback below.
    for (int i = 1; i < 5; ++i)
        if (same(name, kScopeNames[i]))
            return i;
    return AnchorMode::ScopeVoice;
}

} // namespace

int AnchorMode::placementFromName(const char* name)
{
    if (same(name, "auto"))
        return PlacementAuto;
    if (same(name, "semiAuto"))
        return PlacementSemiAuto;
    // "manually", the text placementName gives for this mode, is not tested for: it arrives here
    // like any unknown or missing name.
    return PlacementManual;
}

int AnchorMode::yPlacementFromName(const char* name)
{
    if (same(name, "above"))
        return YPlacementAbove;
    if (same(name, "below"))
        return YPlacementBelow;
    return YPlacementAuto;
}

const char* AnchorMode::placementName(int placement)
{
    return placement == PlacementAuto ? "auto" : placement == PlacementSemiAuto ? "semiAuto" : "manually";
}

const char* AnchorMode::yPlacementName(int yPlacement)
{
    return yPlacement == YPlacementAbove ? "above" : yPlacement == YPlacementBelow ? "below" : "auto";
}

int AnchorMode::scopeFromText(const char* name)
{
    return scopeFromName(name);
}

const char* AnchorMode::scopeName(int scope)
{
    // An out-of-range scope is named "voice", so the table is not read outside its five entries.
    return (scope >= 0 && scope < 5) ? kScopeNames[scope] : kScopeNames[0];
}

bool AnchorMode::IsDefault() const
{
    if (placement != PlacementManual || yPlacement != YPlacementAuto || placementHint != -1 || placementFlags != 0
        || horizAlign != 0 || vertAlign != 0 || minDistY != 0 || scope != ScopeVoice)
        return false;
    // In single-part writing the multi-part display bit does not count: a visibility of 0xBE, with
    // bit 6 clear, still passes as default.
    if (xmlSinglePartWriting())
        return (visibility & kSinglePartAllVisible) == kSinglePartAllVisible;
    return visibility >= 0xFE && !onlySingle;
}

bool AnchorMode::IsAllVisible() const
{
    // Bit 0 is not one of the flags, so 0xFE and 0xFF both mean that all seven are set.
    if (visibility >= 0xFE)
        return true;
    return xmlSinglePartWriting() && (visibility & kSinglePartAllVisible) == kSinglePartAllVisible;
}

bool AnchorMode::IsVisibilityFlag(int bit) const
{
    return (visibility >> (bit + 1)) & 1;
}

void AnchorMode::SetVisibilityFlag(int bit, bool on)
{
    // Flag 0 gives the mask 0x02 and flag 6 gives 0x80, so bit 0 of the byte is left as it was.
    const quint8 mask = quint8(1u << (bit + 1));
    visibility = on ? quint8(visibility | mask) : quint8(visibility & ~mask);
}

// Besides storing the mode, this resets what the mode does not keep: automatic placement clears
// both alignments and the distance, semi-automatic keeps horizAlign, manual keeps all three.
// Readers must therefore call it after they have filled those fields.
void AnchorMode::SetPlacementMode(int mode)
{
    placement = mode;
    if (mode == PlacementAuto) {
        horizAlign = 0;
        vertAlign = 0;
        minDistY = 0;
    } else if (mode == PlacementSemiAuto) {
        vertAlign = 0;
        minDistY = 0;
    }
}

void AnchorMode::ReadXml(XmlNode basic)
{
    placement = placementFromName(basic.getAttribute("placement"));
    yPlacement = yPlacementFromName(basic.getAttribute("yPlacement"));
    const char* hint = basic.getAttribute("placementHint");
    placementHint = -1;
    if (hint && *hint) {
        placementHint = DrawObjPropsOffset::placementHintFromName(QString::fromUtf8(hint));
        // A hint name that gives a negative number also cancels the placement read above, unlike
        // ReadDict, which keeps it.
        if (placementHint < 0)
            placement = PlacementManual;
    }
    const int flagsRead = XmlAttr::getAttributeInt(basic, "placementFlags", 0);
    if (flagsRead >= 0)
        placementFlags = flagsRead;
    // For both alignments 0 stands for "not given" and leaves the member alone, so the default
    // results only if the object still held it.
    const int h = XmlAttr::getAttributeInt(basic, "horizAlign", 0);
    if (h != 0)
        horizAlign = quint8(h);
    const int v = XmlAttr::getAttributeInt(basic, "vertAlign", 0);
    if (v != 0)
        vertAlign = quint8(v);
    // The default 127 is all seven flags set and changes nothing. Other values are shifted up past
    // bit 0, which is kept: 126 turns 0xFE into 0xFC, hiding flag 0.
    const int vis = XmlAttr::getAttributeInt(basic, "visibilityFlags", 127);
    if (vis != 127) {
        // Below mode 3 the value 31, the first five flags, stands for everything visible. The
        // plain shift would give 0x3E and leave flags 5 and 6 off.
        if (xmlWriteMode() < 3 && vis == 31)
            visibility = quint8(visibility | 0xFE);
        else
            visibility = quint8(((vis << 1) & 0xFE) | (visibility & 1));
    }
    const double dist = XmlAttr::getAttributeFloat(basic, "minDistY", 0.0);
    // The distance is held in halves: 1.5 becomes 3. Fractions of a half are cut off, and the
    // result is limited to 0 to 255 before it is narrowed to a byte.
    minDistY = quint8(qBound(0, int(dist + dist), 255));
    scope = scopeFromName(basic.getAttribute("scope"));
    onlySingle = XmlAttr::getAttributeBool(basic, "onlySingle", false);
    // Has to stay last, since it clears alignments and distance read above when the mode is
    // automatic.
    SetPlacementMode(placement);
}

void AnchorMode::WriteXml(XmlNode basic) const
{
    const int mode = xmlWriteMode();
    bool hintWritable = true;
    // A hint needs mode 5, the system title hint mode 6. If it cannot be written, one lost feature
    // is counted here and the placement attribute below is left out with it.
    if (placementHint != -1) {
        hintWritable = placementHint >= 0 && placementHint < DrawObjPropsOffset::NPLACEMENTHINTS
                       && mode >= (placementHint == kSystemTitleHint ? 6 : 5);
        if (!hintWritable)
            addLostFeature();
    }
    if (hintWritable && placement != PlacementManual) {
        if (mode < 5)
            addLostFeature();
        else
            XmlAttr::setAttribute(basic, "placement", placementName(placement));
    }
    if (yPlacement != YPlacementAuto) {
        if (mode < 5)
            addLostFeature();
        else
            XmlAttr::setAttribute(basic, "yPlacement", yPlacementName(yPlacement));
    }
    if (placementHint != -1 && hintWritable)
        XmlAttr::setAttribute(basic, "placementHint",
                              DrawObjPropsOffset::placementHintName(placementHint).toUtf8().constData());
    if (placementFlags != 0) {
        if (mode < 5)
            addLostFeature();
        else
            XmlAttr::setAttributeInt(basic, "placementFlags", placementFlags);
    }
    if (horizAlign != 0)
        XmlAttr::setAttributeInt(basic, "horizAlign", horizAlign);
    if (vertAlign != 0)
        XmlAttr::setAttributeInt(basic, "vertAlign", vertAlign);
    if (!IsAllVisible()) {
        // The shift undoes the one in ReadXml: 0xFC is written as 126.
        int value = visibility >> 1;
        // With bit 7 set, single-part writing also reports the multi-part display bit as set: 0xBC
        // shifts to 94, and adding 0x20 gives 126.
        if (xmlSinglePartWriting() && (visibility & 0x80))
            value |= 0x20;
        XmlAttr::setAttributeInt(basic, "visibilityFlags", value);
    }
    if (minDistY != 0) {
        if (mode < 3)
            addLostFeature();
        else
            XmlAttr::setAttribute(basic, "minDistY", formatScaled(minDistY, 2).c_str());
    }
    if (scope != ScopeVoice && mode > 2)
        XmlAttr::setAttribute(basic, "scope", scopeName(scope));
}

void AnchorMode::Serialize(StreamArchive& ar)
{
    if (ar.isStoring()) {
        const int mode = xmlWriteMode();
        // The archive holds four bytes only, with no room for these four attributes, so each one
        // that is not at its default is counted as lost in every mode.
        if (placement != PlacementManual)
            addLostFeature();
        if (yPlacement != YPlacementAuto)
            addLostFeature();
        if (placementHint != -1)
            addLostFeature();
        if (placementFlags != 0)
            addLostFeature();
        // Copies are written, so that adapting values to an old mode does not change the object
        // being saved.
        quint8 h = horizAlign;
        quint8 v = vertAlign;
        quint8 d = minDistY;
        quint8 vis = visibility;
        if (mode < 3) {
            // Modes below 3 store flags 0 to 4 only. The reader sets the two dropped bits again
            // with 0xC0.
            vis = quint8(vis & 0x3F);
            // These revisions know the alignments 0 and 1 only, and their
            // reader takes any other as 0: it is written so and counted.
            if (h > 1) {
                h = 0;
                addLostFeature();
            }
            if (onlySingle)
                addLostFeature();
            if (minDistY != 0)
                addLostFeature();
        }
        archiveWriteByte(h, ar);
        archiveWriteByte(v, ar);
        archiveWriteByte(d, ar);
        archiveWriteByte(vis, ar);
        return;
    }
    // These fields are not in the stream, so they are reset rather than keeping values from before
    // the load. The four bytes after them must be read in the order they were written.
    placement = PlacementManual;
    yPlacement = YPlacementAuto;
    placementHint = -1;
    placementFlags = 0;
    archiveReadByte(horizAlign, ar);
    archiveReadByte(vertAlign, ar);
    archiveReadByte(minDistY, ar);
    archiveReadByte(visibility, ar);
    if (xmlWriteMode() <= 2) {
        visibility = quint8(visibility | 0xC0);
        if (horizAlign > 1)
            horizAlign = 0;
    }
}
