/*
 * Answers type queries on a property record and folds the record of other drawing objects into it.
 * The type lists steer the merge: a kind group is merged when both records hold a matching type,
 * copied when only the other one does, and left alone otherwise. Anchor-dependent groups follow
 * the same rule with the anchor types. The lists themselves therefore grow only after the groups
 * that depend on them.
 */
#include "drawobj/props/DrawObjProps.h"
#include "drawobj/props/DrawObjPropsMerge.h"

#include <initializer_list>

DrawObjProps::DrawObjProps() = default;
DrawObjProps::DrawObjProps(const DrawObjProps &other) = default;
DrawObjProps::DrawObjProps(DrawObjProps &&other) noexcept = default;
DrawObjProps &DrawObjProps::operator=(const DrawObjProps &other) = default;
DrawObjProps &DrawObjProps::operator=(DrawObjProps &&other) noexcept = default;
DrawObjProps::~DrawObjProps() = default;

bool DrawObjProps::containsType(int objType) const
{
    return objTypes.contains(objType);
}

bool DrawObjProps::containsAnchorType(int anchorType) const
{
    return anchorTypes.contains(anchorType);
}

// The list keeps duplicates, so two slurs give [9, 9] and count as a multiple selection although
// they share one type.
bool DrawObjProps::isMultiselect() const
{
    return objTypes.size() > 1;
}

bool DrawObjProps::isOfType(int objType) const
{
    if (objType == -1)
        return objTypes.isEmpty();
    // The size is tested first because first() needs a non-empty list.
    return objTypes.size() == 1 && objTypes.first() == objType;
}

namespace {

bool holdsAny(const DrawObjProps &props, std::initializer_list<int> types)
{
    for (int t : types)
        if (props.objTypes.contains(t))
            return true;
    return false;
}

// A pair of a value and its "applies" flag: the value is taken from other when
// only other applies, marked mixed when both apply and differ.
void mergeApplying(int &value, int &applies, int otherValue, int otherApplies, int mixed)
{
    // Only 0 means "does not apply"; a flag already mixed (-1) counts as applying. If the other
    // side does not apply, value stays as it is.
    if (applies == 0 && otherApplies != 0)
        value = otherValue;
    else if (otherApplies != 0 && value != otherValue)
        value = mixed;
    // A line width of 10 with flag 1, merged with LW_INVALID and flag 0, keeps 10 and gets flag
    // -1.
    if (applies != otherApplies)
        applies = -1;
}

// Copies the group when this record holds no object of its kind, since its fields are then mere
// defaults: merging the default octave 1 with a real 2 would give a false "mixed".
template <typename Group>
void foldGroup(Group &mine, const Group &theirs, bool thisHolds)
{
    if (thisHolds)
        mine << theirs;
    else
        mine = theirs;
}

} // namespace

// Start from a record that is already filled: the line colour and the plain flags are compared
// without asking whether this record holds an object. doc is not merged and stays as it is.
DrawObjProps &DrawObjProps::operator<<(const DrawObjProps &other)
{
    using namespace DrawObjPropsMerge;
    // Continued and its partner flag.
    mergeApplying(continued, continuedAvailable, other.continued, other.continuedAvailable, -1);

    if (other.anchorTypes.contains(0)) {
        if (!anchorTypes.contains(0)) {
            offset = other.offset;
            visibility = other.visibility;
        } else {
            offset << other.offset;
            visibility << other.visibility;
        }
    }
    if (other.anchorTypes.contains(1)) {
        if (!anchorTypes.contains(1))
            pagerange = other.pagerange;
        else
            pagerange << other.pagerange;
    }
    // Must follow both anchor checks above, which need the types held before this merge.
    anchorTypes += other.anchorTypes;

    // The invalid colour is the mixed marker; it differs from a valid colour, so later merges keep
    // it.
    if (lineColor != other.lineColor)
        lineColor = QColor();
    // Reads the flag from before this merge, so fillable itself is merged afterwards.
    if (fillable != 0) {
        if (other.fillable != 0 && fillColor != other.fillColor)
            fillColor = QColor();
    } else if (other.fillable != 0) {
        fillColor = other.fillColor;
    }
    mergeFlag(fillable, other.fillable);

    mergeApplying(lineWidth, lineWidthAvailable, other.lineWidth, other.lineWidthAvailable, LW_TRISTATE);
    mergeFlag(shapeFlag, other.shapeFlag);
    mergeFlag(assignDefaultHint, other.assignDefaultHint);

    auto otherHolds = [&other](std::initializer_list<int> types) { return holdsAny(other, types); };
    auto thisHolds = [this](std::initializer_list<int> types) { return holdsAny(*this, types); };
    if (otherHolds({9}))
        foldGroup(slur, other.slur, thisHolds({9}));
    if (otherHolds({5}))
        foldGroup(rectEllipse, other.rectEllipse, thisHolds({5}));
    if (otherHolds({16}))
        foldGroup(octaveClef, other.octaveClef, thisHolds({16}));
    if (otherHolds({14}))
        foldGroup(guitar, other.guitar, thisHolds({14}));
    if (otherHolds({12}))
        foldGroup(volta, other.volta, thisHolds({12}));
    if (otherHolds({7}))
        foldGroup(poly, other.poly, thisHolds({7}));
    // Both text types share this group. The parent is set again after either branch, so text ends
    // up tied to this record.
    if (otherHolds({3, 4})) {
        DrawObjPropsText theirs = other.text;
        theirs.setParent(const_cast<DrawObjProps *>(&other));
        if (thisHolds({3, 4})) {
            text.setParent(this);
            text << theirs;
        } else {
            text = other.text;
        }
        text.setParent(this);
    }
    if (otherHolds({8, 15, 6})) {
        DrawObjPropsWavy theirs = other.wavy;
        theirs.setParent(const_cast<DrawObjProps *>(&other));
        if (thisHolds({8, 15, 6})) {
            wavy.setParent(this);
            wavy << theirs;
        } else {
            wavy.trillSign = other.wavy.trillSign;
            wavy.waveLen = other.wavy.waveLen;
            wavy.fullWaves = other.wavy.fullWaves;
        }
        wavy.setParent(this);
    }
    // Uses the same helpers as the group's own operator; a field added there needs a line here
    // too.
    if (otherHolds({13})) {
        if (thisHolds({13})) {
            mergeInt(bracket.orientation, other.bracket.orientation);
            mergeInt(bracket.number, other.bracket.number);
        } else {
            bracket = other.bracket;
        }
    }
    if (otherHolds({11})) {
        if (thisHolds({11})) {
            mergeFlag(wedge.decrescendo, other.wedge.decrescendo);
            mergeInt(wedge.span, other.wedge.span);
        } else {
            wedge = other.wedge;
        }
    }
    if (otherHolds({10})) {
        if (thisHolds({10}))
            mergeString(notelines.text, other.notelines.text, DrawObjPropsNotelines::STR_TRISTATE);
        else
            notelines = other.notelines;
    }
    if (otherHolds({1})) {
        if (thisHolds({1})) {
            mergeFlag(transp.twelveSteps, other.transp.twelveSteps);
            mergeInt(transp.refNote, other.transp.refNote);
        } else {
            transp = other.transp;
        }
    }
    // Must come last because thisHolds reads this list: appended earlier, groups new to this
    // record would be merged with defaults instead of copied.
    objTypes += other.objTypes;
    return *this;
}
