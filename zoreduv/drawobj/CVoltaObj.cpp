// Voltas and octave brackets: their extent, anchors and stored forms.
#include "drawobj/CVoltaObj.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/RangeItemLinks.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/ExplicitBarline.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QCoreApplication>

#include <climits>
#include <cstdlib>

namespace {

// Gives the correction, in unscaled units, that AdjustToNotes() adds to x2 when the bracket stops
// at this barline. Double, RepEnd and RepEndBegin barlines pull the end back by 12; other barline
// types, other note objects and null give 0.
int voltaBarlineCut(const NoteObj* obj)
{
    if (!obj || obj->Type() != NoteObj::TypeExplicitBarline)
        return 0;
    const int kind = static_cast<const ExplicitBarline*>(obj)->type;
    return (kind == ExplicitBarline::Double || kind == ExplicitBarline::RepEnd || kind == ExplicitBarline::RepEndBegin)
               ? -12
               : 0;
}

// Accepts null, so AdjustToNotes() can pass a neighbour that may not exist at the edge of a voice.
bool voltaIsExplicitBarline(const NoteObj* obj)
{
    return obj && obj->Type() == NoteObj::TypeExplicitBarline;
}

} // namespace

// ---- volta ------------------------------------------------------------------------------------

CVoltaObj::CVoltaObj(NoteObj* note)
{
    // A new volta has firstNumber 1 and lastNumber 0, which stands for "no numbers", yet it starts
    // with system scope. The offsets are unscaled units relative to the anchors, and a negative y
    // lies above them.
    owner = note;
    x1 = 0;
    x2 = 128;
    y = -160;
    noAdjust = false;
    anchorMode.scope = AnchorMode::ScopeSystem;
}

QString CVoltaObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Voltenklammer");
}

QString CVoltaObj::NumberLabel() const
{
    // The pair 1/0 fails this test and yields an empty label. Equal numbers such as 2/2 pass it,
    // but neither branch below adds anything, so the label is just "2.".
    if (!ShowsNumbers())
        return QString();
    QString label = QString::number(firstNumber) + QLatin1Char('.');
    if (allNumbers) {
        for (int n = firstNumber + 1; n <= lastNumber; ++n)
            label += QStringLiteral(" %1.").arg(n);
    } else if (lastNumber > firstNumber) {
        label += QStringLiteral(" \u2013 %1.").arg(lastNumber);
    }
    return label;
}

// Shared by the Clone() of both bracket classes. A new volta field must be added here or both
// kinds of copy lose it; the octave fields are copied by COctaveClefObj::Clone() itself.
void CVoltaObj::CopyVolta(const CVoltaObj& source)
{
    CopyRange(source);
    leftBent = source.leftBent;
    rightBent = source.rightBent;
    dotted = source.dotted;
    upBent = source.upBent;
    allNumbers = source.allNumbers;
    firstNumber = source.firstNumber;
    lastNumber = source.lastNumber;
}

DrawObj* CVoltaObj::Clone() const
{
    auto* copy = new CVoltaObj(owner);
    copy->CopyVolta(*this);
    return copy;
}

// Restores the number pair after reading, where an absent number arrives as 0. 0/0 becomes 1/0 (no
// numbers), while 3/0 becomes 3/3, because the writers leave out lastNumber when it equals
// firstNumber. A pair with a nonzero lastNumber is left alone.
void CVoltaObj::NormaliseNumbers()
{
    if (lastNumber == 0) {
        if (firstNumber == 0)
            firstNumber = 1;
        else
            lastNumber = firstNumber;
    }
}

// Handles both directions: the bytes are packed from the members first, then archiveByte() either
// stores them or replaces them with the loaded ones. The order of range, flags and numbers is the
// record's layout and must not change.
void CVoltaObj::SerializeVolta(StreamArchive& ar)
{
    SerializeRange(ar);
    quint8 bits = quint8((leftBent ? 1 : 0) | (rightBent ? 2 : 0) | (dotted ? 4 : 0) | (allNumbers ? 8 : 0)
                         | (upBent ? 16 : 0));
    archiveByte(bits, ar);
    // Four bits for each number, the last one in the high half: 1 to 3 becomes 0x31. Only the low
    // four bits survive, so 15 is the largest number that can be stored.
    quint8 numbers = quint8(((lastNumber & 0x0F) << 4) | (firstNumber & 0x0F));
    archiveByte(numbers, ar);
    if (!ar.isStoring()) {
        leftBent = bits & 1;
        rightBent = bits & 2;
        dotted = bits & 4;
        allNumbers = bits & 8;
        upBent = bits & 16;
        firstNumber = numbers & 0x0F;
        lastNumber = numbers >> 4;
        // The scope is derived from the numbers just unpacked and replaces the one in place
        // before, so this has to follow the assignment of lastNumber.
        anchorMode.scope = ScopeOfNumbers();
    }
}

void CVoltaObj::Serialize(StreamArchive& ar)
{
    SerializeVolta(ar);
    // Loading this record rebuilds the scope from the numbers, so a scope that differs from that
    // rule cannot come back and is reported as lost.
    if (ar.isStoring() && xmlWriteMode() <= 2 && anchorMode.scope != ScopeOfNumbers())
        addLostFeature();
}

int CVoltaObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    ReadRangeAttributes(element);
    // The defaults here must match the conditions under which WriteZRDX() leaves an attribute out:
    // hooks on, everything else off.
    leftBent = XmlAttr::getAttributeBool(element, "leftBent", true);
    rightBent = XmlAttr::getAttributeBool(element, "rightBent", true);
    upBent = XmlAttr::getAttributeBool(element, "upBent", false);
    dotted = XmlAttr::getAttributeBool(element, "dotted", false);
    firstNumber = XmlAttr::getAttributeInt(element, "firstNumber", 0);
    lastNumber = XmlAttr::getAttributeInt(element, "lastNumber", 0);
    allNumbers = XmlAttr::getAttributeBool(element, "allNumbers", false);
    // Has to run before the scope is derived, since ScopeOfNumbers() looks at lastNumber: a lone
    // firstNumber of 2 becomes 2/2 and so gets system scope.
    NormaliseNumbers();
    if (xmlWriteMode() < 3)
        anchorMode.scope = ScopeOfNumbers();
    return 0;
}

bool CVoltaObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("volta");
    WriteRangeAttributes(e);
    WriteColorAttribute(e);
    if (!leftBent)
        XmlAttr::addAttributeBool(e, "leftBent", false);
    if (!rightBent)
        XmlAttr::addAttributeBool(e, "rightBent", false);
    // The side is stored only together with a hook; a plain line without hooks reads back with
    // upBent false.
    if (upBent && (leftBent || rightBent))
        XmlAttr::addAttributeBool(e, "upBent", true);
    if (dotted)
        XmlAttr::addAttributeBool(e, "dotted", true);
    // The pair is written in its shortest form, which NormaliseNumbers() undoes: 1/0 writes
    // nothing, 2/2 writes only firstNumber, and 2/3 writes both.
    if (lastNumber >= firstNumber)
        XmlAttr::addAttributeInt(e, "firstNumber", firstNumber);
    if (lastNumber > firstNumber) {
        XmlAttr::addAttributeInt(e, "lastNumber", lastNumber);
        if (allNumbers)
            XmlAttr::addAttributeBool(e, "allNumbers", true);
    }
    if (xmlWriteMode() <= 2 && anchorMode.scope != ScopeOfNumbers())
        addLostFeature();
    return true;
}

bool CVoltaObj::ReadPyDict(PyObject* dict)
{
    ReadRangeDict(dict);
    leftBent = DictGetBool(dict, "leftBent", true);
    rightBent = DictGetBool(dict, "rightBent", true);
    upBent = DictGetBool(dict, "upBent", false);
    dotted = DictGetBool(dict, "dotted", false);
    qint64 v = 0;
    // Script values are held to 0 to 15, the range that also fits the four bits in
    // SerializeVolta(). A missing or unusable entry counts as 0 and is then settled by
    // NormaliseNumbers().
    firstNumber = scriptDictInteger(dict, "firstNumber", v) ? int(qBound<qint64>(0, v, 15)) : 0;
    lastNumber = scriptDictInteger(dict, "lastNumber", v) ? int(qBound<qint64>(0, v, 15)) : 0;
    allNumbers = DictGetBool(dict, "allNumbers", false);
    NormaliseNumbers();
    return true;
}

// Leaves out the same default values as WriteZRDX(), so ReadPyDict() has to keep the same
// defaults. The type entry names the kind of object.
PyObject* CVoltaObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("volta"));
    WriteRangeDict(dict);
    if (!leftBent)
        DictSetBool(dict, "leftBent", false);
    if (!rightBent)
        DictSetBool(dict, "rightBent", false);
    if (upBent && (leftBent || rightBent))
        DictSetBool(dict, "upBent", true);
    if (dotted)
        DictSetBool(dict, "dotted", true);
    if (lastNumber >= firstNumber)
        DictSetInt(dict, "firstNumber", firstNumber);
    if (lastNumber > firstNumber) {
        DictSetInt(dict, "lastNumber", lastNumber);
        if (allNumbers)
            DictSetBool(dict, "allNumbers", true);
    }
    return dict;
}

void CVoltaObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    voltaObjCreateItem(this, context, offset);
}

// Lets a bracket clear the whole range rather than just its first note. Since y grows downwards, a
// bracket above takes the smallest anchor y and one below (upBent) the largest: anchors at 0, -10
// and 5 give -10 or 5. With automatic placement or another raw anchor the given y is returned
// unchanged.
int CVoltaObj::RangeExtremeY(int anchorY) const
{
    if (!IsManualPlacement() || rawAnchor != 0)
        return anchorY;
    int extreme = anchorY;
    for (int n = 1; n <= NoteRange(); ++n) {
        const int at = AnchorPointAt(n).y();
        extreme = upBent ? qMax(extreme, at) : qMin(extreme, at);
    }
    return extreme;
}

// x1 counts from the start anchor, but y counts from the extreme of the range, so the two
// coordinates can refer to different notes.
QPoint CVoltaObj::GetPos1Scaled() const
{
    const QPoint a = AnchorPoint(false);
    return QPoint(a.x() + ScaleValue(x1), RangeExtremeY(a.y()) + ScaleValue(y));
}

QPoint CVoltaObj::GetPos2Scaled() const
{
    const QPoint b = AnchorPoint(true);
    // Takes its y from the first point, which keeps the line horizontal even when the end note's
    // anchor has another height.
    return QPoint(b.x() + ScaleValue(x2), GetPos1Scaled().y());
}

// The box covers the line and its hooks. Hooks of an upBent bracket rise from the line: with a
// scaled hook of 64 and the line at y 100 the box starts at 36, otherwise at 100. The hook height
// is virtual, so octave brackets get their own box from this same code.
void CVoltaObj::BoundingRect(QRect& out, QObject*) const
{
    const QPoint p1 = GetPos1Scaled(), p2 = GetPos2Scaled();
    const int hook = ScaleValue(HookHeight());
    const int top = upBent ? p1.y() - hook : p1.y();
    out = QRect(qMin(p1.x(), p2.x()), top, std::abs(p2.x() - p1.x()), hook);
}

// 1 means above the stave and -1 below. An object without an owner or on the page always reports
// 1, whatever upBent says.
int CVoltaObj::yStaveHintFromCoord() const
{
    if (!owner || IsPageObject())
        return 1;
    return upBent ? -1 : 1;
}

// Fits the bracket to its notes: PlaceVertically() handles the height, then x1 and x2 are set to
// reach the surrounding barlines. Both are stored unscaled, x1 relative to the owner and x2
// relative to the range's end note. Returns 0 when there is nothing to fit to, and mode 2 stops
// after the vertical step.
int CVoltaObj::AdjustToNotes(int mode, int* sideArg)
{
    if (!owner || IsPageObject())
        return 0;
    // A nonzero side from the caller wins; otherwise the bracket's own side is used. The side that
    // results is handed back through sideArg.
    int side = sideArg && *sideArg != 0 ? *sideArg : (upBent ? -1 : 1);
    const bool placed = PlaceVertically(mode, &side, 1);
    if (sideArg)
        *sideArg = side;
    if (mode == 2)
        return placed ? 1 : 0;
    const NoteObj* end = RangeEnd();
    const VozOvudo* voice = owner->voice;
    // Start.
    int start = owner->GetXLeft();
    if (!voltaIsExplicitBarline(owner)) {
        // By default the bracket starts at the further left of the owner's two left extents. If a
        // barline directly precedes the owner, its position replaces that: a barline at 480 before
        // an owner at 500 gives a start of -20 before unscaling.
        start = qMin(start, -owner->DxLeft());
        const NoteObj* before = voice ? voice->GetNoteObj(voice->INoteObj(owner) - 1) : nullptr;
        if (before) {
            // A barline may hang on the preceding note as a linked implicit one or be an object of
            // its own in the voice; the linked one is looked at first.
            const NoteObj* linked = before->LinkedObj();
            if (linked && linked->Type() == NoteObj::TypeImplicitBarline)
                start = linked->XPos() - owner->XPos();
            else if (voltaIsExplicitBarline(before))
                start = before->XPos() - owner->XPos();
        }
    }
    x1 = UnscaleValue(start);
    // End.
    if (!end)
        return 1;
    if (voltaIsExplicitBarline(end)) {
        // The range ends on the barline itself, so x2 needs no distance, only the cut: -12 for a
        // double or closing repeat barline, else 0.
        x2 = voltaBarlineCut(end);
        return 1;
    }
    // Only a bracket with a closing hook is drawn to the barline behind its end note. An explicit
    // barline 40 unscaled units further on gives 40, or 28 if it is a double one; an implicit
    // barline takes no cut.
    if (rightBent) {
        const NoteObj* linked = end->LinkedObj();
        const VozOvudo* endVoice = end->voice;
        const NoteObj* after = endVoice ? endVoice->GetNoteObj(endVoice->INoteObj(end) + 1) : nullptr;
        if (linked && linked->Type() == NoteObj::TypeImplicitBarline) {
            x2 = UnscaleValue(linked->XPos() - end->XPos());
            return 1;
        }
        if (voltaIsExplicitBarline(after)) {
            x2 = UnscaleValue(after->XPos() - end->XPos()) + voltaBarlineCut(after);
            return 1;
        }
    }
    // Reached by a bracket that is open on the right, and by a hooked one with no barline next to
    // its end note.
    x2 = UnscaleValue(LineEndBefore(end) - end->XPos());
    return 1;
}

void CVoltaObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    DrawObjPropsVolta& g = props.volta;
    g.leftBent = leftBent;
    g.rightBent = rightBent;
    g.upBent = upBent;
    g.allNumbers = allNumbers;
    g.dotted = dotted;
    // The property record uses 0 for "none": 1/0 is reported as 0/0, a single 2/2 as 2/0, and 1/3
    // unchanged. setProps() turns these forms back into the stored pair.
    g.firstNumber = lastNumber == 0 ? 0 : firstNumber;
    g.lastNumber = firstNumber == lastNumber ? 0 : lastNumber;
}

// Keeps upBent and the chosen placement in agreement after an edit. If only the placement changed,
// it decides the side; if upBent changed, it wins and a contradicting placement falls back to
// automatic. The caller must pass the values from before the edit, or the two cases cannot be told
// apart.
void CVoltaObj::ApplySide(bool before, const AnchorMode& modeBefore, bool swapAlignment, bool mayFlip)
{
    if (upBent == before) {
        if (anchorMode.yPlacement == modeBefore.yPlacement)
            return;
        if (anchorMode.yPlacement == AnchorMode::YPlacementAbove && upBent)
            upBent = false;
        else if (anchorMode.yPlacement == AnchorMode::YPlacementBelow && !upBent)
            upBent = true;
        else
            return;
    } else if ((anchorMode.yPlacement == AnchorMode::YPlacementAbove && upBent)
               || (anchorMode.yPlacement == AnchorMode::YPlacementBelow && !upBent)) {
        anchorMode.yPlacement = AnchorMode::YPlacementAuto;
    }
    // A manually placed bracket is mirrored to the other side of its anchor, so y -160 becomes
    // 160. The vertical alignments 4 and 5 trade places if the caller asks for it, and the virtual
    // AdjustToNotes() then refits the bracket for its new side.
    if (mayFlip && upBent != before && IsManualPlacement()) {
        y = -y;
        if (swapAlignment) {
            if (anchorMode.vertAlign == 4)
                anchorMode.vertAlign = 5;
            else if (anchorMode.vertAlign == 5)
                anchorMode.vertAlign = 4;
        }
        AdjustToNotes(0, nullptr);
        noAdjust = false;
    }
}

void CVoltaObj::setProps(const DrawObjProps& props)
{
    // Both values must be saved before the base class and the code below apply the record, because
    // ApplySide() compares against them.
    const bool before = upBent;
    const AnchorMode modeBefore = anchorMode;
    DrawObj::setProps(props);
    ApplyContinued(props.continued);
    const DrawObjPropsVolta& g = props.volta;
    // In these flags -1 means "leave as it is", as arises when several objects with different
    // values are edited together.
    if (g.leftBent != -1)
        leftBent = g.leftBent == 1;
    if (g.rightBent != -1)
        rightBent = g.rightBent == 1;
    if (g.upBent != -1)
        upBent = g.upBent == 1;
    if (g.allNumbers != -1)
        allNumbers = g.allNumbers == 1;
    if (g.dotted != -1)
        dotted = g.dotted == 1;
    // Limits edited numbers to one digit: 12 becomes 9 and -3 becomes 0. A tri-state entry is
    // replaced by the member's current number before the limit applies.
    auto clampNumber = [](int value) { return value >= 10 ? 9 : (value < 1 ? 0 : value); };
    const int r = clampNumber(g.firstNumber == DrawObjPropsVolta::_NUMBER_TRISTATE ? firstNumber : g.firstNumber);
    const int u = clampNumber(g.lastNumber == DrawObjPropsVolta::_NUMBER_TRISTATE ? lastNumber : g.lastNumber);
    // A first number of 0 switches the numbers off as 1/0, a last number of 0 gives a single
    // ending, and two numbers are put in ascending order, so 3 and 1 become 1/3.
    if (r == 0) {
        firstNumber = 1;
        lastNumber = 0;
    } else if (u == 0) {
        firstNumber = lastNumber = r;
    } else {
        firstNumber = qMin(r, u);
        lastNumber = qMax(r, u);
    }
    // Must come after the numbers are set, since a volta without numbers is not mirrored when its
    // side changes.
    ApplySide(before, modeBefore, true, lastNumber >= firstNumber);
}

// ---- octave bracket -------------------------------------------------------------------------------

COctaveClefObj::COctaveClefObj(NoteObj* note) : CVoltaObj(note)
{
    // The volta constructor has already run, so these lines replace its hooks, line style and
    // system scope. upBent follows the octave's sign throughout this class: negative octaves lie
    // below the notes.
    leftBent = false;
    rightBent = true;
    dotted = true;
    upBent = octave < 0;
    anchorMode.scope = AnchorMode::ScopeStaff;
}

QString COctaveClefObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Oktavklammer");
}

DrawObj* COctaveClefObj::Clone() const
{
    auto* copy = new COctaveClefObj(owner);
    copy->CopyVolta(*this);
    copy->courtesyRepeat = courtesyRepeat;
    copy->octave = octave;
    copy->showSuffix = showSuffix;
    return copy;
}

void COctaveClefObj::Serialize(StreamArchive& ar)
{
    // The legacy record has no place for the octave fields: it holds the bracket as a volta.
    SerializeVolta(ar);
    if (ar.isStoring())
        addLostFeature();
}

int COctaveClefObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    ReadRangeAttributes(element);
    octave = XmlAttr::getAttributeInt(element, "octave", 1);
    // A count outside -2 to 2 becomes -1, and the element is corrected too, so the tree and the
    // object agree. The script reader differs: it clamps, so 5 becomes 2 there.
    if (octave < -2 || octave > 2) {
        octave = -1;
        element.updateAttribute("octave", "-1");
    }
    courtesyRepeat = XmlAttr::getAttributeBool(element, "courtesyRepeat", true);
    showSuffix = !XmlAttr::getAttributeBool(element, "onlyNumber", false);
    upBent = octave < 0;
    return 0;
}

bool COctaveClefObj::WriteZRDX(XmlNode drawObj, ZipIndex* archive)
{
    // Modes below 3 get a volta element instead, built from the bracket's inherited fields. The
    // octave count and its options are dropped, hence the reported loss.
    if (xmlWriteMode() < 3) {
        addLostFeature();
        return CVoltaObj::WriteZRDX(drawObj, archive);
    }
    XmlNode e = drawObj.addChild("octaveClef");
    WriteRangeAttributes(e);
    WriteColorAttribute(e);
    XmlAttr::addAttributeInt(e, "octave", octave);
    if (!courtesyRepeat)
        XmlAttr::addAttributeBool(e, "courtesyRepeat", false);
    if (!showSuffix)
        XmlAttr::addAttributeBool(e, "onlyNumber", true);
    return true;
}

bool COctaveClefObj::ReadPyDict(PyObject* dict)
{
    ReadRangeDict(dict);
    qint64 v = 1;
    octave = scriptDictInteger(dict, "octave", v) ? int(qBound<qint64>(-2, v, 2)) : 1;
    courtesyRepeat = DictGetBool(dict, "courtesyRepeat", true);
    showSuffix = !DictGetBool(dict, "onlyNumber", false);
    upBent = octave < 0;
    return true;
}

PyObject* COctaveClefObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("octaveClef"));
    WriteRangeDict(dict);
    DictSetInt(dict, "octave", octave);
    if (!courtesyRepeat)
        DictSetBool(dict, "courtesyRepeat", false);
    if (!showSuffix)
        DictSetBool(dict, "onlyNumber", true);
    return dict;
}

void COctaveClefObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    octaveClefObjCreateItem(this, context, offset);
}

// Follows the volta's vertical steps but has simpler horizontal rules: the start does not look for
// a barline, and the end does not depend on the hook.
int COctaveClefObj::AdjustToNotes(int mode, int* sideArg)
{
    if (!owner || IsPageObject())
        return 0;
    int side = sideArg && *sideArg != 0 ? *sideArg : (upBent ? -1 : 1);
    const bool placed = PlaceVertically(mode, &side, 1);
    if (sideArg)
        *sideArg = side;
    if (mode == 2)
        return placed ? 1 : 0;
    const int left = UnscaleValue(owner->GetXLeft());
    // A left extent of exactly 0 is replaced by -16, so the bracket starts slightly before the
    // note.
    x1 = left == 0 ? -16 : left;
    int shortfall = 0;
    // RangeNote() also reports a shortfall. When it is positive the bracket runs to the system's
    // final width: an end note at 1900 in a width of 2000 gives 100 before unscaling. Otherwise it
    // ends 64 units past the end note, or exactly on an explicit barline.
    const NoteObj* end = RangeNote(NoteRange(), &shortfall);
    if (voltaIsExplicitBarline(end)) {
        x2 = 0;
    } else if (shortfall > 0 && end && end->voice && end->voice->stave && end->voice->stave->system) {
        x2 = UnscaleValue(end->voice->stave->system->finalWidth - end->XPos());
    } else {
        x2 = 64;
    }
    return 1;
}

void COctaveClefObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.octaveClef.octave = octave;
    // The record holds both options in the negative sense, so they are inverted here and again in
    // setProps().
    props.octaveClef.noCourtesyRepeat = courtesyRepeat ? 0 : 1;
    props.octaveClef.onlyNumber = showSuffix ? 0 : 1;
}

void COctaveClefObj::setProps(const DrawObjProps& props)
{
    const bool before = upBent;
    const AnchorMode modeBefore = anchorMode;
    DrawObj::setProps(props);
    ApplyContinued(props.continued);
    const DrawObjPropsOctaveClef& g = props.octaveClef;
    if (g.octave != DrawObjPropsOctaveClef::INT_TRISTATE)
        octave = g.octave;
    if (g.noCourtesyRepeat != -1)
        courtesyRepeat = g.noCourtesyRepeat != 1;
    if (g.onlyNumber != -1)
        showSuffix = g.onlyNumber != 1;
    // Setting two octaves forces the suffix on. This has to follow the onlyNumber handling, which
    // could otherwise switch it off again.
    if (g.octave == 2 || g.octave == -2)
        showSuffix = true;
    upBent = octave < 0;
    // The side was just taken from the octave's sign, but a newly chosen placement can still
    // overrule it. Choosing "below" for octave 1 makes upBent true, and the octave then becomes
    // -1.
    ApplySide(before, modeBefore, false, true);
    // A side chosen through the placement turns the octave's sign with it.
    if (upBent != (octave < 0))
        octave = upBent ? -std::abs(octave) : std::abs(octave);
}

TrackerItem* CVoltaObj::CreateTracker()
{
    return voltaObjCreateTracker(this);
}
