/*
 * Implements a line whose two ends are stored relative to two different anchors, the owner's and
 * that of the note ending the range. ScenePos1 and ScenePos2 add the scaled points to those
 * anchors, and drawing helpers, hit testing and bounds build on scene coordinates. The reading and
 * writing helpers cover only the line's own values, so the public methods add the common ones
 * around them. Fitting enters through AdjustToNotes and AdjustLine, which rewrites the stored
 * points and hands lines that join notes to FitConnector.
 */
#include "drawobj/CLineObj.h"

#include "base/PyDict.h"
#include "base/ZoreduvTools.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/LineItemLinks.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QCoreApplication>
#include <QPainterPath>

#include <climits>

CLineObj::CLineObj(NoteObj* note)
{
    owner = note;
    noAdjust = true;
}

QString CLineObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Linie");
}

void CLineObj::CopyLine(const CLineObj& source)
{
    CopyCommon(source);
    point1 = source.point1;
    point2 = source.point2;
    lineWidth = source.lineWidth;
    color = source.color;
}

DrawObj* CLineObj::Clone() const
{
    auto* copy = new CLineObj(owner);
    copy->CopyLine(*this);
    return copy;
}

// The exact type test keeps derived kinds out even when they have a note range. A continued line
// counts although its range may be 0.
bool CLineObj::IsConnectorLine() const
{
    return objType() == TypeLine && (NoteRange() != 0 || continued);
}

void CLineObj::SetLineColor(const QColor& c)
{
    color = (c.blue() << 16) | (c.green() << 8) | c.red();
}

QColor CLineObj::GetLineColor() const
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
}

QPoint CLineObj::ScenePos1() const
{
    return AnchorPoint(false) + ScaleToStave(point1);
}

QPoint CLineObj::ScenePos2() const
{
    return AnchorPoint(true) + ScaleToStave(point2);
}

// An explicit offset is applied as it is and skips the minimum distance. Otherwise the mean height
// of the ends decides the side: ends at y 100 and 300 average 200, which is above an anchor at 250
// because y grows downwards. Both ends go into one ApplyMinDistY call as a pair.
void CLineObj::SceneEndPoints(QPoint& p1, QPoint& p2, const QPoint* offset) const
{
    p1 = ScenePos1();
    p2 = ScenePos2();
    if (offset) {
        p1 += *offset;
        p2 += *offset;
        return;
    }
    QPoint pair[2] = {p1, p2};
    const bool above = (p1.y() + p2.y()) / 2 < AnchorPoint(false).y();
    ApplyMinDistY(pair, 2, above);
    p1 = pair[0];
    p2 = pair[1];
}

void CLineObj::HitPath(QPainterPath& out, QPointF a, QPointF b) const
{
    const double distance = owner ? double(StaveScale()) : 100.0;
    // The added 75 keeps thin lines easy to hit. A scaled width of 50 gives 100, which beats a
    // quarter of a stave scale of 200, and half of that, 50, goes to thickLinePath. Without an
    // owner the second term is 25 and cannot win.
    const double width = qMax(ScaleLength(lineWidth) * 0.5 + 75.0, distance * 0.25);
    out = thickLinePath(a, b, width / 2.0);
}

void CLineObj::BoundingRect(QRect& out, QObject*) const
{
    // Normalizing is needed because the second end may lie left of or above the first. The
    // rectangle spans the unshifted ends, without the minimum distance that SceneEndPoints may
    // apply.
    out = QRect(ScenePos1(), ScenePos2()).normalized();
}

// Both points take the same scene offset, so the line keeps its length and slope apart from
// rounding in the conversion.
void CLineObj::MoveBy(const QPoint& sceneOffset)
{
    point1 = UnscaleFromStave(ScaleToStave(point1) + sceneOffset);
    point2 = UnscaleFromStave(ScaleToStave(point2) + sceneOffset);
}

void CLineObj::RestoreGeometry(const DrawObj& start)
{
    if (const auto* s = dynamic_cast<const CLineObj*>(&start)) {
        point1 = s->point1;
        point2 = s->point2;
    }
}

void CLineObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    lineObjCreateItem(this, context, offset);
}

TrackerItem* CLineObj::CreateTracker()
{
    return lineObjCreateTracker(this);
}

bool CLineObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    return lineObjApplyTracker(this, tracker, view);
}

// ---- forms ------------------------------------------------------------------

void CLineObj::CountScopeLoss() const
{
    if (anchorMode.scope != 0 && xmlWriteMode() <= 2)
        addLostFeature();
}

void CLineObj::ReadLineAttributes(XmlNode element)
{
    point1 = QPoint(int(XmlAttr::getRequiredAttributeFloat(element, "x1", 0.0) * 32),
                    int(XmlAttr::getRequiredAttributeFloat(element, "y1", 0.0) * 32));
    point2 = QPoint(int(XmlAttr::getRequiredAttributeFloat(element, "x2", 0.0) * 32),
                    int(XmlAttr::getRequiredAttributeFloat(element, "y2", 0.0) * 32));
    color = XmlAttr::getAttributeColor(element, "color", 0);
    // Widths are kept in tenths: a missing attribute gives 0.1 and so 1, 0.25 is cut to 2, and 30
    // is held at 255 so that it fits the byte.
    lineWidth = quint8(qBound(0, int(XmlAttr::getAttributeFloat(element, "lineWidth", 0.1) * 10), 255));
}

void CLineObj::WriteLineAttributes(XmlNode element) const
{
    XmlAttr::addAttributeScaled(element, "x1", point1.x(), 32);
    XmlAttr::addAttributeScaled(element, "y1", point1.y(), 32);
    XmlAttr::addAttributeScaled(element, "x2", point2.x(), 32);
    XmlAttr::addAttributeScaled(element, "y2", point2.y(), 32);
    if (!isBlackColor(color))
        XmlAttr::addAttributeW(element, "color", colorToHexString(color));
    // Width 1 can be left out because ReadLineAttributes falls back to the same value; the two
    // defaults must change together.
    if (lineWidth != 1)
        XmlAttr::addAttributeScaled(element, "lineWidth", lineWidth, 10);
}

void CLineObj::ReadLineDict(PyObject* dict)
{
    point1 = QPoint(DictGetScaled(dict, "x1", 32, 0), DictGetScaled(dict, "y1", 32, 0));
    point2 = QPoint(DictGetScaled(dict, "x2", 32, 0), DictGetScaled(dict, "y2", 32, 0));
    lineWidth = quint8(qBound(0, DictGetScaled(dict, "lineWidth", 10, 1), 255));
    qint64 c = 0;
    color = scriptDictInteger(dict, "color", c) ? int(c & 0xFFFFFF) : 0;
}

void CLineObj::WriteLineDict(PyObject* dict, bool widthAlways) const
{
    DictSetScaled(dict, "x1", point1.x(), 32);
    DictSetScaled(dict, "y1", point1.y(), 32);
    DictSetScaled(dict, "x2", point2.x(), 32);
    DictSetScaled(dict, "y2", point2.y(), 32);
    if (widthAlways || lineWidth != 1)
        DictSetScaled(dict, "lineWidth", lineWidth, 10);
    DictSetColor(dict, "color", color, 0);
}

int CLineObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    ReadLineAttributes(element);
    return 0;
}

bool CLineObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    WriteLineAttributes(drawObj.addChild("line"));
    CountScopeLoss();
    return true;
}

bool CLineObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    ReadLineDict(dict);
    return true;
}

PyObject* CLineObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("line"));
    WriteBasicDict(dict);
    WriteLineDict(dict, true);
    return dict;
}

// The same calls serve loading and storing, so their order is the stored layout, with the colour
// ahead of the width. The lost feature is counted only while storing.
void CLineObj::Serialize(StreamArchive& ar)
{
    SerializeCommon(ar);
    archivePoint(point1, ar);
    archivePoint(point2, ar);
    archiveColor(color, ar);
    archiveByte(lineWidth, ar);
    if (ar.isStoring() && anchorMode.scope != 0 && xmlWriteMode() <= 2)
        addLostFeature();
}

void CLineObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.lineWidth = lineWidth;
    props.lineWidthAvailable = 1;
}

void CLineObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    // Zero and the two special values leave the current width untouched, so a property record
    // covering several objects does not flatten their widths.
    if (props.lineWidth != 0 && props.lineWidth != DrawObjProps::LW_INVALID
        && props.lineWidth != DrawObjProps::LW_TRISTATE)
        lineWidth = quint8(qBound(0, props.lineWidth, 255));
    // Switching continuation on needs both a note range and a partner, while switching it off has
    // no condition. Other values change nothing.
    if (props.continued == 1 && NoteRange() != 0 && HasContinuationPartner())
        SetContinued(true, true);
    else if (props.continued == 0)
        SetContinued(false, true);
}

// ---- fitting ----------------------------------------------------------------

namespace {

// The staff step of a chord's highest pitch and the chromatic pitch of that head.
bool lineChordTop(NoteObj* obj, int& step, int& chromatic)
{
    // On a non-chord the outputs stay as the caller set them, so the caller has to initialize
    // them.
    auto* chord = dynamic_cast<NChord*>(obj);
    if (!chord)
        return false;
    const int pitch = chord->MaxExtent();
    step = chord->StaffStep(pitch, false);
    const int head = chord->PosOfPitch(pitch);
    chromatic = head >= 0 ? chord->ChromaticPitch(head, false) : 0;
    return true;
}

} // namespace

// Returns 1 when the points were fitted and 0 when nothing was done, as for a page object or a
// line without an owner. Mode 0 aligns both ends with their anchors in x and keeps the heights,
// whatever the kind of line.
int CLineObj::AdjustLine(int mode, int* side)
{
    if (!owner || IsPageObject())
        return 0;
    if (mode == 0) {
        point1.setX(0);
        point2.setX(0);
        return 1;
    }
    if (IsConnectorLine())
        return FitConnector(mode);
    if (!IsFreeWavyLine())
        return PlaceVertically(mode, side, 2) ? 1 : 0;
    // An arpeggio sign at one chord: from above its highest head to below its lowest, left of the heads.
    point1.setY(-64);
    point2.setY(64);
    if (auto* chord = dynamic_cast<NChord*>(owner)) {
        // A staff step is 16 units. With the highest head at step -2 and the lowest at 4, the sign
        // runs from -48 to 80, one step beyond each head. The -64 and 64 set before remain when
        // the owner is no chord.
        point1.setY(16 * chord->StaffStep(chord->MaxExtent(), false) - 16);
        point2.setY(16 * (chord->StaffStep(chord->MinExtent(), false) + 1));
    }
    if (mode == 1) {
        point1.setX(LeftOfOwnerX());
        point2.setX(point1.x());
    }
    return 1;
}

int CLineObj::FitConnector(int mode)
{
    NoteObj* endNote = EndNote();
    if (!endNote)
        endNote = owner;
    bool overrun = NoteRangeOverruns();
    bool continuation = continued && !drawNormal;
    // A line that both arrives from the previous system and runs into the next is fitted as an
    // ordinary one between the owner and the end note.
    if (overrun && continuation) {
        overrun = false;
        continuation = false;
    }
    const VozOvudo* voice = owner->voice;
    // For a line crossing a system break the heights come from the note on the other side of the
    // break, although the points stay relative to this object's own anchors. Either lookup may
    // give null, which leaves that height at 0.
    NoteObj* start = continuation ? (voice ? voice->LastDurationalInPreviousSystem() : nullptr) : owner;
    NoteObj* end = overrun ? (voice ? voice->firstInNextSystem() : nullptr) : endNote;

    // Heights: from the top head of the first chord to the top head of the last, leaving a
    // line or space so that the connector runs towards the other note.
    int s1 = 0, c1 = 0, s2 = 0, c2 = 0;
    const bool startChord = start && lineChordTop(start, s1, c1);
    const bool endChord = end && lineChordTop(end, s2, c2);
    int y1 = startChord ? 16 * s1 : 0;
    int y2 = endChord ? 16 * s2 : 0;
    if (startChord && endChord) {
        // Equal steps can still differ by an accidental. At step 3 with a higher second pitch,
        // both heights start at 48 and become 56 and 40, so the line rises; equal pitches leave it
        // level.
        if (s1 == s2) {
            if (c1 < c2) {
                y1 += 8;
                y2 -= 8;
            } else if (c1 > c2) {
                y1 -= 8;
                y2 += 8;
            }
        } else {
            // Only heads on even steps are moved, by half a step towards the other head. Steps 2
            // and 4 give 32 + 8 = 40 and 64 - 8 = 56, while step 5 would stay at 80.
            const int towards = s2 > s1 ? 1 : -1;
            if (s1 % 2 == 0)
                y1 += 8 * towards;
            if (s2 % 2 == 0)
                y2 -= 8 * towards;
        }
    }
    point1.setY(y1);
    point2.setY(y2);
    if (mode != 1)
        return 1;

    // Across: from right of the first heads (or of their dots) to left of the last heads
    // and their accidentals.
    int startRight = owner->GetXRight();
    const auto* dotted = dynamic_cast<const NChord*>(start);
    if (dotted && dotted->NDots() > 0)
        startRight = dotted->DxRightSpace();
    // Each end keeps a gap of 8 units, a quarter of a 32-unit space. The continuation and overrun
    // cases below replace these values.
    point1.setX(UnscaleValue(startRight) + 8);
    point2.setX(UnscaleValue(endNote->GetAccidentalsDx()) - 8);

    const Stave* stave = voice ? voice->stave : nullptr;
    const System* system = stave ? stave->system : nullptr;
    const int systemX = system ? system->x : 0;
    if (continuation) {
        // A continued line starts after whatever stands before the owner at the system's start.
        const NoteObj* before = owner->IsDurational() ? static_cast<const DurationalObj*>(owner)->PrevObj() : owner;
        const int x = before ? systemX + before->XPos(true) + before->DxRightSpace() : systemX;
        // x is a scene position, so the anchor is subtracted before unscaling. With the system at
        // 500, the previous object at 300 and 200 of right space, x is 1000; an anchor at 1400
        // leaves -400 to convert.
        point1.setX(UnscaleValue(x - AnchorPoint(false).x()) + 16);
    }
    if (overrun) {
        // A line running on into the next system ends before the next object, or at the system's end.
        const NoteObj* after = endNote->IsDurational() ? static_cast<const DurationalObj*>(endNote)->NextObj() : endNote;
        int x = systemX;
        // With the system at 500, the next object at 3000 and 100 of left space, the line aims at
        // 3400. When no object follows, a positive justified width takes precedence over the
        // natural one.
        if (after)
            x += after->XPos(true) - after->DxLeftSpace();
        else if (system)
            x += system->justifyWidth > 0 ? system->justifyWidth : system->naturalWidth;
        point2.setX(UnscaleValue(x - AnchorPoint(true).x()) - 8);
    }
    return 1;
}

int CLineObj::AdjustToNotes(int mode, int* side)
{
    return AdjustLine(mode, side);
}
