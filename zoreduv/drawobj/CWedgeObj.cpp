/*
 * Keeps, stores and fits a hairpin, a line whose opening height is its span. The readers and
 * setProps() set the height and direction through SetSpan() and SetDecrescendo(). AdjustToNotes()
 * does the main work in a fixed order: vertical placement, horizontal reach up to the next object,
 * shortening beside dynamics marks, and last a minimum length. Each horizontal step builds on the
 * points left by the one before.
 */
#include "drawobj/CWedgeObj.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/LineItemLinks.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QCoreApplication>

namespace {

// The dynamics marks a hairpin keeps clear of: automatic hint 4 on the
// hairpin's side and in the same brace-pair position.
bool wedgeIsDynamicsBeside(const DrawObj* obj, int side, bool bracePair)
{
    // Hidden marks do not count, so they never shorten a hairpin.
    return obj->EffectivePlacementHint() == 4 && obj->yStaveHintFromCoord() == side
           && obj->InBracePair(side) == bracePair && obj->IsVisible();
}

} // namespace

CWedgeObj::CWedgeObj(NoteObj* note, bool decrescendo) : CLineObj(note)
{
    point1 = QPoint(0, 128);
    point2 = QPoint(150, 128);
    noAdjust = false;
    anchorMode.scope = 2;
    SetDecrescendo(decrescendo);
}

QString CWedgeObj::description() const
{
    return IsDecrescendo() ? QCoreApplication::translate("Zoreduv_draw", "decrescendo")
                           : QCoreApplication::translate("Zoreduv_draw", "crescendo");
}

QString CWedgeObj::SubTypeName() const
{
    return IsDecrescendo() ? QStringLiteral("DECRESC") : QStringLiteral("CRESC");
}

DrawObj* CWedgeObj::Clone() const
{
    // The crescendo given here is only a starting value; the line fields and the raw span member
    // are then copied over it.
    auto* copy = new CWedgeObj(owner, false);
    copy->CopyLine(*this);
    copy->span = span;
    return copy;
}

void CWedgeObj::BoundingRect(QRect& out, QObject* view) const
{
    CLineObj::BoundingRect(out, view);
    // The base box covers only the line between the two points. Half the opening is added above
    // and below, so a span of 32 adds 16 on each side before scaling.
    const int half = ScaleValue(Span() / 2);
    out.adjust(0, -half, 0, half);
}

void CWedgeObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    // No hairpin from a closing barline that runs out of its system.
    if (NoteRangeOverruns() && owner && owner->voice && owner->Type() == NoteObj::TypeExplicitBarline
        && owner->voice->objects.last() == owner)
        return;
    CLineObj::createItem(context, offset);
}

int CWedgeObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    ReadLineAttributes(element);
    // The attribute counts in units of 32: 1.0 is the default height of 32, and 1.5 gives 48. Any
    // fraction left after the multiplication is cut off.
    SetSpan(int(XmlAttr::getAttributeFloat(element, "span", 1.0) * 32));
    SetDecrescendo(XmlAttr::getAttributeBool(element, "decrescendo", false));
    if (xmlWriteMode() < 3)
        anchorMode.scope = 2;
    return 0;
}

bool CWedgeObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("wedge");
    XmlAttr::addAttributeScaled(e, "x1", point1.x(), 32);
    XmlAttr::addAttributeScaled(e, "y1", point1.y(), 32);
    XmlAttr::addAttributeScaled(e, "x2", point2.x(), 32);
    XmlAttr::addAttributeScaled(e, "y2", point2.y(), 32);
    if (!isBlackColor(color))
        XmlAttr::addAttributeW(e, "color", colorToHexString(color));
    XmlAttr::addAttributeScaled(e, "lineWidth", lineWidth, 10);
    // Omitted at 32, which matches the 1.0 that ReadZRDX() assumes for a missing attribute.
    if (Span() != 32)
        XmlAttr::addAttributeScaled(e, "span", Span(), 32);
    if (IsDecrescendo())
        XmlAttr::addAttributeBool(e, "decrescendo", true);
    if (anchorMode.scope != 1 && xmlWriteMode() <= 2)
        addLostFeature();
    return true;
}

bool CWedgeObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    ReadLineDict(dict);
    SetSpan(DictGetScaled(dict, "span", 32, 32));
    SetDecrescendo(DictGetBool(dict, "decrescendo", false));
    return true;
}

PyObject* CWedgeObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("wedge"));
    WriteBasicDict(dict);
    WriteLineDict(dict, true);
    DictSetScaled(dict, "span", Span(), 32);
    if (IsDecrescendo())
        DictSetBool(dict, "decrescendo", true);
    return dict;
}

void CWedgeObj::Serialize(StreamArchive& ar)
{
    // Writes the line's fields itself instead of calling CLineObj::Serialize(). The order is the
    // record's layout for loading as well, and span goes out as the raw member.
    SerializeCommon(ar);
    archivePoint(point1, ar);
    archivePoint(point2, ar);
    archiveColor(color, ar);
    archiveByte(lineWidth, ar);
    archiveByte(span, ar);
    if (ar.isStoring() && anchorMode.scope != 1 && xmlWriteMode() <= 2)
        addLostFeature();
}

void CWedgeObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.wedge.decrescendo = IsDecrescendo() ? 1 : 0;
    props.wedge.span = Span();
}

void CWedgeObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    if (props.wedge.decrescendo != -1)
        SetDecrescendo(props.wedge.decrescendo == 1);
    // The height is limited before it is set, and the tri-state value leaves it unchanged.
    if (props.wedge.span != DrawObjPropsWedge::INT_TRISTATE)
        SetSpan(qBound(DrawObjPropsWedge::_MIN_HEIGHT, props.wedge.span, DrawObjPropsWedge::_MAX_HEIGHT));
    // The continuation can be switched on only with a note range and a partner to continue to, but
    // switched off at any time.
    if (props.continued == 1 && NoteRange() != 0 && HasContinuationPartner())
        SetContinued(true, true);
    else if (props.continued == 0)
        SetContinued(false, true);
}

// Mode 0 sets the height and the reach, mode 1 also avoids neighbouring dynamics and enforces a
// minimum length, and higher modes only place vertically. Both x values are unscaled, point1
// relative to the owner's anchor and point2 to the end note's.
int CWedgeObj::AdjustToNotes(int mode, int* side)
{
    if (!owner || IsPageObject())
        return 0;
    NoteObj* endNote = EndNote();
    // Without an end note the hairpin belongs to its owner alone and reaches from there to
    // whatever follows.
    if (!endNote)
        endNote = owner;
    int result = PlaceVertically(mode, side, 1) ? 1 : 0;
    if (mode > 1)
        return result;

    point1.setX(0);
    const int d = StaveScale();
    const VozOvudo* voice = endNote->voice;
    // This first value, a little past the end note, stays only if nothing better is found.
    // Preferred are the linked object, then the next object in the voice, then the system's right
    // edge, each less a small gap: a linked object at 480 with d 8 gives 472.
    int endX = endNote->XPos(true) + d;
    if (NoteObj* linked = endNote->LinkedObj()) {
        endX = linked->XPos(true) - d;
    } else if (voice && !voice->objects.isEmpty() && voice->objects.last() != endNote) {
        const int at = voice->objects.indexOf(endNote);
        // Index at + 1 exists because the enclosing branch has ruled out that endNote is the last
        // object.
        if (at >= 0)
            endX = voice->objects.at(at + 1)->XPos(true) - d;
    } else if (voice && voice->stave && voice->stave->system) {
        const System* system = voice->stave->system;
        // A system without a positive justified width falls back to its natural width.
        endX = (system->justifyWidth > 0 ? system->justifyWidth : system->naturalWidth) - d;
    }
    point2.setX(UnscaleValue(endX - endNote->XPos(true)));

    if (mode == 1 && voice) {
        const int s = side && *side != 0 ? *side : DefaultSide();
        const bool bracePair = InBracePair(s);
        const auto beside = [s, bracePair](const DrawObj* obj) { return wedgeIsDynamicsBeside(obj, s, bracePair); };
        const DrawObj* before =
            owner->voice ? owner->voice->FindDrawObjBackward(owner, owner->NDrawObjs() - 1, beside, 1, false) : nullptr;
        if (before) {
            QRect r;
            before->BoundingRect(r, nullptr);
            // The start moves to 32 units right of the mark's edge, but qMax() never moves it
            // further left than it already is.
            point1.setX(qMax(point1.x(), UnscaleValue(r.right() - AnchorPoint(false).x()) + 32));
        }
        const DrawObj* after = voice->FindDrawObjForward(endNote, 0, beside, 1, false);
        // If both marks sit on the same note, only the start gives way; otherwise one note's marks
        // would push in both ends.
        if (after && (!before || after->Owner() != before->Owner())) {
            QRect r;
            after->BoundingRect(r, nullptr);
            point2.setX(qMin(point2.x(), UnscaleValue(r.left() - AnchorPoint(true).x()) - 32));
        }
        // Another hairpin on the end note begins there, so this one stops at least 32 units before
        // it and the two stay apart. A mark found above has already settled the end.
        if (endNote != owner && !after) {
            for (int i = 0; i < endNote->NDrawObjs(); ++i) {
                if (endNote->GetDrawObj(i)->effObjType() == TypeWedge) {
                    point2.setX(qMin(point2.x(), -32));
                    break;
                }
            }
        }
        // Measured after both ends have moved, so it can be short or even negative. A length of 10
        // grows by 11 on each side to 32, and -20 by 26 on each side. The halving rounds down, so
        // 31 stays 31.
        const int len = UnscaleValue(ScenePos2().x() - ScenePos1().x());
        if (len < 32) {
            const int grow = (32 - len) / 2;
            point1.rx() -= grow;
            point2.rx() += grow;
        }
    }
    // The horizontal fit has been done by now, so the result is at least 1 even if the height did
    // not change.
    return qMax(result, 1);
}
