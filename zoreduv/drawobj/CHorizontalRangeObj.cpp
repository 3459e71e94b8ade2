/*
 * Supplies the geometry, colour and persistence that horizontal objects over a note range have in
 * common. Coordinates are stored as integers with 32 units to the file's unit, and x1, x2 and y
 * pass through XML, script dictionaries and the binary archive by matching read and write helpers.
 * The last methods handle continuation and find the x where a line has to stop.
 */
#include "drawobj/CHorizontalRangeObj.h"

#include "drawobj/ScriptDict.h"
#include "drawobj/links/RangeItemLinks.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QColor>

void CHorizontalRangeObj::SetPos1(const QPoint& p)
{
    x1 = p.x();
    y = p.y();
}

bool CHorizontalRangeObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    return rangeObjApplyTracker(this, tracker, view);
}

// The offset is in scene units, so each stored value is scaled up, shifted and scaled back rather
// than added to directly.
void CHorizontalRangeObj::MoveBy(const QPoint& d)
{
    x1 = UnscaleValue(ScaleValue(x1) + d.x());
    x2 = UnscaleValue(ScaleValue(x2) + d.x());
    y = UnscaleValue(ScaleValue(y) + d.y());
}

void CHorizontalRangeObj::RestoreGeometry(const DrawObj& start)
{
    if (const auto* s = dynamic_cast<const CHorizontalRangeObj*>(&start)) {
        x1 = s->x1;
        x2 = s->x2;
        y = s->y;
    }
}

// Packs red into the lowest byte and drops alpha: red 255, green 128, blue 0 becomes 0x0080FF.
// GetLineColor unpacks in the same order and reports full opacity.
void CHorizontalRangeObj::SetLineColor(const QColor& c)
{
    color = c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor CHorizontalRangeObj::GetLineColor() const
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
}

void CHorizontalRangeObj::CopyRange(const CHorizontalRangeObj& source)
{
    CopyCommon(source);
    x1 = source.x1;
    x2 = source.x2;
    y = source.y;
    color = source.color;
}

void CHorizontalRangeObj::ReadRangeAttributes(XmlNode element)
{
    // The int conversion cuts towards zero: 1.5 becomes 48, and -0.33 gives -10.56 and then -10.
    x1 = int(XmlAttr::getRequiredAttributeFloat(element, "x1", 0.0) * 32);
    x2 = int(XmlAttr::getRequiredAttributeFloat(element, "x2", 0.0) * 32);
    y = int(XmlAttr::getRequiredAttributeFloat(element, "y", 0.0) * 32);
    color = XmlAttr::getAttributeColor(element, "color", 0);
}

void CHorizontalRangeObj::WriteRangeAttributes(XmlNode element) const
{
    XmlAttr::addAttributeScaled(element, "x1", x1, 32);
    XmlAttr::addAttributeScaled(element, "x2", x2, 32);
    XmlAttr::addAttributeScaled(element, "y", y, 32);
}

void CHorizontalRangeObj::WriteColorAttribute(XmlNode element) const
{
    if (!isBlackColor(color))
        XmlAttr::addAttributeW(element, "color", colorToHexString(color));
}

void CHorizontalRangeObj::ReadRangeDict(PyObject* dict)
{
    ReadBasicDict(dict);
    // A missing key gives 0, not the member's initial value such as 128 for x2.
    x1 = DictGetScaled(dict, "x1", 32, 0);
    x2 = DictGetScaled(dict, "x2", 32, 0);
    y = DictGetScaled(dict, "y", 32, 0);
    qint64 v = 0;
    color = scriptDictInteger(dict, "color", v) ? int(v & 0xFFFFFF) : 0;
}

void CHorizontalRangeObj::WriteRangeDict(PyObject* dict) const
{
    WriteBasicDict(dict);
    DictSetScaled(dict, "x1", x1, 32);
    DictSetScaled(dict, "x2", x2, 32);
    DictSetScaled(dict, "y", y, 32);
    DictSetColor(dict, "color", color, 0);
}

// The archive holds these values by position, without names, so changing the order here breaks
// data already stored.
void CHorizontalRangeObj::SerializeRange(StreamArchive& ar)
{
    SerializeCommon(ar);
    archiveCompactInt(x1, ar);
    archiveCompactInt(x2, ar);
    archiveCompactInt(y, ar);
    archiveColor(color, ar);
}

void CHorizontalRangeObj::CountScopeLoss() const
{
    if (anchorMode.scope != 0 && xmlWriteMode() <= 2)
        addLostFeature();
}

void CHorizontalRangeObj::ApplyContinued(int value)
{
    // A value of -1 passes this test but matches neither branch below, so it leaves the state
    // alone. Without a partner the line can be switched off but not on.
    if ((value == 1) == continued && value != -1)
        return;
    if (ContinuationPartner() && value != -1)
        SetContinued(value == 1, true);
    else if (value == 0)
        SetContinued(false, true);
}

NoteObj* CHorizontalRangeObj::RangeEnd() const
{
    return RangeNote(NoteRange(), nullptr);
}

int CHorizontalRangeObj::LineEndBefore(const NoteObj* end) const
{
    // Each link of the chain may be null, and a missing one ends in the result 0. A system that
    // was found proves that end, voice and stave exist too, so they are used below without further
    // tests.
    const VozOvudo* voice = end ? end->voice : nullptr;
    const Stave* stave = voice ? voice->stave : nullptr;
    const System* system = stave ? stave->system : nullptr;
    if (!system)
        return 0;
    int g = system->finalWidth;
    if (const NoteObj* linked = end->LinkedObj())
        g = linked->XPos();
    else if (const NoteObj* next = voice->GetNoteObj(voice->INoteObj(end) + 1))
        g = next->XPos();
    return g - stave->LineDist();
}
