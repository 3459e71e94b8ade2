// The common part of the property records of drawing objects: what every kind
// fills in before its own group and applies after it.
#include "drawobj/DrawObj.h"

#include "base/ZoreduvTools.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "scoredoc/Score.h"

#include <climits>
#include <cmath>

namespace {

// Marks a yes/no field as undecided; setProps then leaves the setting alone, while 0 and 1 both
// count as given.
const int kFlagMixed = -1;

bool givenInt(int v)
{
    // INT_MIN alone means "no value", so -1 and other negative coordinates or hints stay ordinary
    // input.
    return v != INT_MIN;
}

bool givenFlag(int v)
{
    return v != kFlagMixed;
}

bool givenDouble(double v)
{
    // The sentinel is compared exactly, so a coordinate must hold this very constant to be
    // skipped.
    return v != DrawObjPropsPagerange::DBL_TRISTATE;
}

// Halves upward.
int roundUp(double v)
{
    // Rounding down after adding one half sends ties upward: 2.5 gives 3 and -2.5 gives -2. A
    // plain cast would cut toward zero and turn -2.7 into -2 instead of -3.
    return int(std::floor(v + 0.5));
}

} // namespace

// Fills the offset and visibility groups for an owned object, the page range group for an owned
// page object, and neither without an owner. The two type lists are appended to while other fields
// are overwritten, so a record passed through several objects collects their types.
void DrawObj::getProps(DrawObjProps& props) const
{
    props.objTypes.append(objType());
    props.anchorTypes.append(wrapper ? int(wrapper->anchorType()) : int(ZoreduvDrawObj::AnchorNone));
    const Score* score = OwnerScore();
    props.doc = score ? score->zoreduvDoc : nullptr;
    props.continued = continued ? 1 : 0;
    props.continuedAvailable = HasContinuationPartner() ? 1 : 0;
    const bool range = HasNoteRange();
    if (owner && !IsPageObject()) {
        DrawObjPropsOffset& o = props.offset;
        o.placement = anchorMode.placement;
        o.semiAutoAllowed = effObjType() != TypeSlur ? 1 : 0;
        o.yPlacement = anchorMode.yPlacement;
        o.placementHint = anchorMode.placementHint;
        o.effectivePlacementHint = EffectivePlacementHint();
        o.placementHints = SupportedPlacementHints();
        o.placementFlags = anchorMode.placementFlags;
        o.scopeAllowed = IsLineAligned() ? 1 : 0;
        o.horizAlign = anchorMode.horizAlign;
        o.vertAlign = anchorMode.vertAlign;
        o.minDistY = anchorMode.minDistY;
        o.scope = anchorMode.scope;
        o.noAdjustAllowed = IsTwoPointObj() ? 1 : 0;
        // The stored flag is reported only for two-point objects; others read 0 whatever the
        // member holds.
        o.noAdjust = (IsTwoPointObj() && noAdjust) ? 1 : 0;
        o.behindNotes = (flags & BehindNotesFlag) ? 1 : 0;
        o.hasNoteRange = range ? 1 : 0;
        const QPoint p1 = GetPos1();
        o.x1 = p1.x();
        o.y1 = p1.y();
        // Without a note range the second point keeps whatever the record held; setProps makes the
        // same test before reading it.
        if (range) {
            o.horizontal = IsHorizontal() ? 1 : 0;
            const QPoint p2 = GetPos2();
            o.x2 = p2.x();
            o.y2 = p2.y();
        }
        DrawObjPropsVisibility& v = props.visibility;
        // The bit numbers 0 to 6 must agree with the order of the bits array in setProps.
        v.stemUp = anchorMode.IsVisibilityFlag(0);
        v.stemDown = anchorMode.IsVisibilityFlag(1);
        v.voiceStemDown = anchorMode.IsVisibilityFlag(2);
        v.voiceStemAuto = anchorMode.IsVisibilityFlag(3);
        v.voiceStemUp = anchorMode.IsVisibilityFlag(4);
        v.multiPart = anchorMode.IsVisibilityFlag(5);
        v.singlePart = anchorMode.IsVisibilityFlag(6);
    } else if (owner) {
        DrawObjPropsPagerange& g = props.pagerange;
        g.firstPage = (flags & FirstPageFlag) ? 1 : 0;
        g.oddPagesExceptFirst = (flags & OddPagesExceptFirstFlag) ? 1 : 0;
        g.evenPages = (flags & EvenPagesFlag) ? 1 : 0;
        // Bits 5 and 6 are the ones the visibility group calls multiPart and singlePart.
        g.visibleFlag32 = anchorMode.IsVisibilityFlag(5);
        g.visibleFlag64 = anchorMode.IsVisibilityFlag(6);
        g.behindNotes = (flags & BehindNotesFlag) ? 1 : 0;
        g.hasNoteRange = range ? 1 : 0;
        const int scale = StaveScale();
        const QPoint p1 = GetPos1();
        // Stored coordinates count 32nds of the stave scale. They are converted in floating point,
        // so the fraction survives: 5 at scale 20 gives 3.125.
        g.x1 = p1.x() * double(scale) / 32.0;
        g.y1 = p1.y() * double(scale) / 32.0;
        if (range) {
            g.horizontal = IsHorizontal() ? 1 : 0;
            const QPoint p2 = GetPos2();
            g.x2 = p2.x() * double(scale) / 32.0;
            g.y2 = p2.y() * double(scale) / 32.0;
        }
    }
    props.lineColor = GetLineColor();
    props.fillable = IsFillable() ? 1 : 0;
    if (props.fillable)
        props.fillColor = GetFillColor();
}

void DrawObj::setProps(const DrawObjProps& props)
{
    // Read before anything changes, because the last step compares it with the placement after the
    // update.
    const bool wasManual = IsManualPlacement();
    // Changes are gathered in a copy and handed over together by SetAnchorMode.
    AnchorMode m = anchorMode;
    const bool range = HasNoteRange();
    if (owner && !IsPageObject()) {
        const DrawObjPropsOffset& o = props.offset;
        if (givenInt(o.yPlacement))
            m.yPlacement = o.yPlacement;
        if (givenInt(o.scope))
            m.scope = o.scope;
        // Unlike the neighbouring fields, a negative value is also ignored here.
        if (givenInt(o.placementFlags) && o.placementFlags >= 0)
            m.placementFlags = o.placementFlags;
        // Automatic placement drops the alignment; a placement that is not given still lets it
        // through.
        if (givenInt(o.horizAlign) && o.placement != AnchorMode::PlacementAuto)
            m.horizAlign = quint8(o.horizAlign);
        // Vertical settings count when manual placement is requested, or when automatic is
        // requested while the object is still manual. IsManualPlacement is asked before
        // SetPlacement runs, so it gives the old state.
        const bool vertical = o.placement == AnchorMode::PlacementManual
                              || (o.placement == AnchorMode::PlacementAuto && IsManualPlacement());
        if (vertical && givenInt(o.vertAlign))
            m.vertAlign = quint8(o.vertAlign);
        if (vertical && givenInt(o.minDistY))
            m.minDistY = quint8(o.minDistY);
        if (IsTwoPointObj()) {
            if (givenFlag(o.noAdjust))
                noAdjust = o.noAdjust != 0;
            if (givenFlag(o.behindNotes))
                flags = o.behindNotes ? (flags | BehindNotesFlag) : (flags & ~BehindNotesFlag);
        }
        // Starting from the current point lets a record change one coordinate and keep the other.
        QPoint p1 = GetPos1();
        if (givenInt(o.x1))
            p1.setX(o.x1);
        if (givenInt(o.y1))
            p1.setY(o.y1);
        SetPos1(p1);
        if (range) {
            QPoint p2 = GetPos2();
            if (givenInt(o.x2))
                p2.setX(o.x2);
            // A horizontal object takes the first point's new height and ignores y2: y1 = 12 with
            // y2 = 30 puts both ends at 12.
            if (IsHorizontal())
                p2.setY(p1.y());
            else if (givenInt(o.y2))
                p2.setY(o.y2);
            SetPos2(p2);
        }
        const DrawObjPropsVisibility& v = props.visibility;
        // The array index is the visibility bit number, so the order must not change.
        const int bits[7] = {v.stemUp, v.stemDown, v.voiceStemDown, v.voiceStemAuto, v.voiceStemUp, v.multiPart,
                             v.singlePart};
        for (int i = 0; i < 7; ++i)
            if (givenFlag(bits[i]))
                m.SetVisibilityFlag(i, bits[i] != 0);
        // The copy still carries the old placement and hint, so it goes in before the two setters
        // below apply the new ones.
        SetAnchorMode(m);
        if (givenInt(o.placement))
            SetPlacement(o.placement);
        if (givenInt(o.placementHint))
            SetPlacementHint(o.placementHint);
    } else if (owner) {
        const DrawObjPropsPagerange& g = props.pagerange;
        // The page filter is set as a whole; one undecided flag leaves all three unchanged.
        if (givenFlag(g.firstPage) && givenFlag(g.oddPagesExceptFirst) && givenFlag(g.evenPages))
            SetPageFilter(g.firstPage != 0, g.oddPagesExceptFirst != 0, g.evenPages != 0);
        if (givenFlag(g.visibleFlag32))
            m.SetVisibilityFlag(5, g.visibleFlag32 != 0);
        if (givenFlag(g.visibleFlag64))
            m.SetVisibilityFlag(6, g.visibleFlag64 != 0);
        if (givenFlag(g.behindNotes))
            flags = g.behindNotes ? (flags | BehindNotesFlag) : (flags & ~BehindNotesFlag);
        const int scale = StaveScale();
        QPoint s1 = ScaleToStave(GetPos1());
        if (givenDouble(g.x1))
            s1.setX(roundUp(g.x1));
        if (givenDouble(g.y1))
            s1.setY(roundUp(g.y1));
        // Reverses the scaling of getProps: 3.125 at scale 20 was rounded to 3, and 3 * 32 / 20 =
        // 4.8 rounds back to 5.
        const QPoint p1(mulDivRound(s1.x(), 32, scale), mulDivRound(s1.y(), 32, scale));
        SetPos1(p1);
        if (range) {
            QPoint s2 = ScaleToStave(GetPos2());
            if (givenDouble(g.x2))
                s2.setX(roundUp(g.x2));
            if (givenDouble(g.y2))
                s2.setY(roundUp(g.y2));
            QPoint p2(mulDivRound(s2.x(), 32, scale), mulDivRound(s2.y(), 32, scale));
            // Levelled after the conversion, so both ends share the same stored height.
            if (IsHorizontal())
                p2.setY(p1.y());
            SetPos2(p2);
        }
        SetAnchorMode(m);
    } else {
        SetAnchorMode(m);
    }
    // An invalid colour means none was given.
    if (props.lineColor.isValid())
        SetLineColor(props.lineColor);
    if (IsFillable() && props.fillColor.isValid())
        SetFillColor(props.fillColor);
    // The default hint is assigned only on request, when this call took the object out of manual
    // placement and no hint (a negative value) is set. A hint of 0 or more is kept.
    if (props.assignDefaultHint > 0 && wasManual && !IsManualPlacement() && owner && !IsPageObject()
        && anchorMode.placementHint < 0)
        SetPlacementHint(DefaultPlacementHint());
}
