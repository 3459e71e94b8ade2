/*
 * Implements a bracket line for triplets and the like, carrying a number and an orientation beside
 * its two end points. The same state is moved through XML, script dictionaries, a binary archive
 * and the property structure, with the line part left to CLineObj. AdjustToNotes fits the bracket
 * to the notes in its range: it collects their extents, lets ContourCalculator work out the end
 * points and then stores them or passes on to PlaceVertically. setProps calls it when the
 * orientation of a manually placed bracket changes.
 */
#include "drawobj/CBracketObj.h"

#include "base/PyDict.h"
#include "drawobj/ContourCalculator.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"

#include <QCoreApplication>
#include <QVarLengthArray>

CBracketObj::CBracketObj(NoteObj* note) : CLineObj(note)
{
    point1 = QPoint(0, 0);
    point2 = QPoint(150, 0);
    noAdjust = false;
}

QString CBracketObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Klammer für Triolen etc.");
}

// The copy belongs to the same note. CopyLine takes the line part, so a field added to this class
// has to be copied here as well.
DrawObj* CBracketObj::Clone() const
{
    auto* copy = new CBracketObj(owner);
    copy->CopyLine(*this);
    copy->orientation = orientation;
    copy->number = number;
    return copy;
}

void CBracketObj::BoundingRect(QRect& out, QObject* view) const
{
    CLineObj::BoundingRect(out, view);
    // The rectangle grows towards the notes: below a bracket with orientation up, above one with
    // orientation down. Without an orientation it stays that of the line.
    const int space = ScaleValue(32);
    if (orientation == OrientationUp)
        out.setBottom(out.bottom() + space);
    else if (orientation == OrientationDown)
        out.setTop(out.top() - space);
}

int CBracketObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    if (!element.getAttribute("x1")) {
        // Fitted by the score's automatic-shape pass once the score is read.
        point1.setX(ComputedMarker);
        setAutoSlursPending(true);
        return 0;
    }
    ReadLineAttributes(element);
    const char* o = element.getAttribute("orientation");
    // A missing attribute means none, which is how WriteZRDX leaves it. Text other than "none" and
    // "down" is taken as up.
    if (!o || qstrcmp(o, "none") == 0)
        orientation = OrientationNone;
    else if (qstrcmp(o, "down") == 0)
        orientation = OrientationDown;
    else
        orientation = OrientationUp;
    const int n = XmlAttr::getAttributeInt(element, "number", 0);
    // Limited before narrowing to a byte; 0, negative or missing numbers become 1.
    number = quint8(n <= 0 ? 1 : qMin(n, int(DrawObjPropsBracket::_MAX_NUMBER)));
    return 0;
}

bool CBracketObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("bracket");
    WriteLineAttributes(e);
    if (orientation == OrientationUp)
        e.addAttribute("orientation", "up");
    else if (orientation == OrientationDown)
        e.addAttribute("orientation", "down");
    // Number 1 is passed as 0, which ReadZRDX turns back into 1.
    XmlAttr::addAttributeInt(e, "number", number == 1 ? 0 : number);
    CountScopeLoss();
    return true;
}

bool CBracketObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    ReadLineDict(dict);
    const QString o = DictGetString(dict, "orientation", QString());
    // Stricter than ReadZRDX: unknown text gives no orientation here instead of up.
    orientation = o == QLatin1String("up") ? OrientationUp
                  : o == QLatin1String("down") ? OrientationDown : OrientationNone;
    qint64 n = 0;
    scriptDictInteger(dict, "number", n);
    // The limit is applied to the 64-bit value, since narrowing first would wrap 257 round to 1.
    number = quint8(n <= 0 ? 1 : qMin<qint64>(n, DrawObjPropsBracket::_MAX_NUMBER));
    return true;
}

PyObject* CBracketObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("bracket"));
    WriteBasicDict(dict);
    WriteLineDict(dict, false);
    if (orientation != OrientationNone)
        pyDictSetVariant(dict, "orientation", orientation == OrientationUp ? QStringLiteral("up") : QStringLiteral("down"));
    // As in the XML form, 0 stands for number 1 and is read back as 1.
    DictSetInt(dict, "number", number == 1 ? 0 : number);
    return dict;
}

void CBracketObj::Serialize(StreamArchive& ar)
{
    // The order is part of the stored format: line data first, then orientation, then number.
    CLineObj::Serialize(ar);
    archiveByte(orientation, ar);
    archiveByte(number, ar);
}

void CBracketObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.bracket.orientation = orientation;
    props.bracket.number = number;
}

// Takes over the properties; tristate values mean "leave as it is". The old orientation is
// remembered first, so that a change forced by the rule for number 1 also triggers the new
// placement below.
void CBracketObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    const int oldOrientation = orientation;
    if (props.bracket.number != DrawObjPropsBracket::_NUMBER_TRISTATE)
        number = quint8(qBound(DrawObjPropsBracket::_MIN_NUMBER, props.bracket.number, DrawObjPropsBracket::_MAX_NUMBER));
    if (props.bracket.orientation != DrawObjPropsBracket::INT_TRISTATE)
        orientation = qint8(qBound(0, props.bracket.orientation, 2));
    // Number 1 without an orientation is not allowed to remain: the orientation becomes up.
    if (orientation == OrientationNone && number == 1)
        orientation = OrientationUp;
    if (orientation != oldOrientation) {
        // Without manual placement only the wanted side is noted, 1 being above and 2 below; an
        // orientation of none leaves the side alone. A manually placed bracket is refitted at
        // once, in mode 0, which follows the new orientation.
        if (!IsManualPlacement()) {
            if (orientation == OrientationUp)
                anchorMode.yPlacement = 1;
            else if (orientation == OrientationDown)
                anchorMode.yPlacement = 2;
        } else {
            AdjustToNotes(0, nullptr);
            noAdjust = false;
        }
    }
    if (props.continued == 1 && NoteRange() != 0 && HasContinuationPartner())
        SetContinued(true, true);
    else if (props.continued == 0)
        SetContinued(false, true);
}

// Fits the bracket to its notes. Mode 0 takes the side from the orientation, other modes take it
// from side (1 above, -1 below) and may turn the orientation. Modes up to 1 store the computed end
// points, higher ones use PlaceVertically. Returns 0 when nothing was done, 1 when placed and 2
// when the orientation changed as well.
int CBracketObj::AdjustToNotes(int mode, int* side)
{
    if (!owner || IsPageObject())
        return 0;
    if (side && *side == 0)
        *side = DefaultSide();

    // The musical objects among the owner and the note range's positions
    // after it, the owner first (kept on the stack for up to 64).
    QVarLengthArray<NoteObj*, 64> objs;
    const VozOvudo* voice = owner->voice;
    const int start = voice ? voice->INoteObj(owner) : -1;
    if (start >= 0) {
        // The range is cut at the end of the voice: start 4 with a range of 3 in a voice of 6
        // objects covers positions 4 and 5.
        const int end = qMin(voice->NNoteObjs() - 1, start + NoteRange());
        for (int i = start; i <= end; ++i)
            if (voice->GetNoteObj(i)->IsMusical())
                objs.append(voice->GetNoteObj(i));
    }
    // At least one object is needed, since the code below reads the first and last entries without
    // asking.
    if (objs.isEmpty())
        objs.append(owner);
    const int n = objs.size();
    // Objects without a duration have no stem to ask and count as stem up.
    const auto stemUpOf = [](const NoteObj* o) {
        return o->IsDurational() ? static_cast<const DurationalObj*>(o)->stemUp : true;
    };

    // Side.
    const int oldOrientation = orientation;
    bool above = true;
    if (mode == 0) {
        above = orientation == OrientationUp || (orientation == OrientationNone && stemUpOf(objs[0]));
    } else {
        // If the side is still 0, the first object's stem decides: stem up puts the bracket above.
        // The choice is handed back through side.
        const int s = side ? *side : 0;
        above = s == 1 || (s != -1 && stemUpOf(objs[0]));
        if (side && *side == 0)
            *side = above ? 1 : -1;
        // A bracket without an orientation keeps none; only its side is chosen.
        if (orientation != OrientationNone)
            orientation = above ? OrientationUp : OrientationDown;
    }
    const bool orientationChanged = orientation != oldOrientation;

    // Extents of the objects: the side away from the stem keeps a margin; a
    // beamed chord's stem-side extent is its beam (the beam pass put it there
    // as the chord's stem end); a beamed rest's is the beam's y at the rest.
    ContourCalculator calc(n);
    for (int j = 0; j < n; ++j) {
        const NoteObj* o = objs[j];
        const bool up = stemUpOf(o);
        calc.UP[j] = up;
        if (o->IsChord()) {
            const auto* chord = static_cast<const NChord*>(o);
            // Smaller y is higher. A chord from -40 to 20 gets -40 to 36 with its stem up, and -56
            // to 20 with its stem down.
            calc.TOP[j] = chord->yTop - (up ? 0 : 16);
            calc.BOT[j] = chord->yBottom + (up ? 16 : 0);
            calc.BEAM[j] = chord->beamLayout1 != 0;
        } else if (o->IsRest()) {
            const auto* rest = static_cast<const Rest*>(o);
            calc.TOP[j] = -64;
            calc.BOT[j] = 64;
            calc.BEAM[j] = rest->beamLayout1 != 0;
            if (calc.BEAM[j]) {
                const int beamY = UnscaleValue(rest->beamGeometry[0]);
                if (up)
                    calc.TOP[j] = beamY;
                else
                    calc.BOT[j] = beamY;
            }
        } else {
            calc.TOP[j] = 0;
            calc.BOT[j] = 0;
        }
    }
    const int last = n - 1;
    const NChord* firstChord = objs[0]->IsChord() ? static_cast<const NChord*>(objs[0]) : nullptr;
    const NChord* lastChord = objs[last]->IsChord() ? static_cast<const NChord*>(objs[last]) : nullptr;
    calc.X[0] = 0;
    // With a single object this replaces the 0 just set, as both indexes are then the same slot.
    calc.X[last] = lastChord ? UnscaleValue(lastChord->HeadWidth()) : 32;
    // Over a beam the bracket reaches to the stems.
    if (firstChord && calc.BEAM[0] && firstChord->stemUp && above)
        calc.X[0] += UnscaleValue(firstChord->HeadWidth());
    // For a last chord with its stem down this takes the head width off again, so the end goes
    // back to 0.
    if (lastChord && calc.BEAM[last] && !lastChord->stemUp && !above)
        calc.X[last] -= UnscaleValue(lastChord->HeadWidth());
    if (mode != 0) {
        // Outside the stave's lines.
        const Stave* stave = voice ? voice->stave : nullptr;
        int lineTop = 0, lineBottom = 0;
        // Only the two ends are widened to the stave's lines. In mode 0 this is skipped, so the
        // bracket may lie within the stave.
        if (stave && stave->GetLinesRange(lineTop, lineBottom, false)) {
            for (int j : {0, last}) {
                calc.TOP[j] = qMin(calc.TOP[j], lineTop);
                calc.BOT[j] = qMax(calc.BOT[j], lineBottom);
            }
        }
    }
    // Uses the orientation as possibly changed above; a bracket without one sits 16 units closer.
    const int margin = orientation == OrientationNone ? 32 : 48;
    for (int j : {0, last}) {
        calc.TOP[j] -= margin;
        calc.BOT[j] += margin;
        // With one object both passes would hit the same slot and add the margin twice, 96 instead
        // of 48. The loop over the stave's lines needs no such stop, because repeating a minimum
        // or maximum changes nothing.
        if (last == 0)
            break;
    }
    // A bracket on one object with no range starts at the middle of the chord's head, or at 0 for
    // anything but a chord.
    if (n == 1 && NoteRange() == 0)
        calc.X[0] = firstChord ? UnscaleValue(firstChord->HeadWidth()) / 2 : 0;
    calc.voiceSide = voice ? -voice->stemDir : 0;
    QPoint first, end;
    // Needs all the arrays and voiceSide filled in first.
    calc.EndPoints(above, first, end);
    if (mode <= 1) {
        point1 = first;
        point2 = end;
        return orientationChanged ? 2 : 1;
    }
    const int placed = PlaceVertically(mode, side, 1) ? 1 : 0;
    // A changed orientation is reported as 2 even if PlaceVertically placed nothing.
    return qMax(placed, orientationChanged ? 2 : 0);
}
