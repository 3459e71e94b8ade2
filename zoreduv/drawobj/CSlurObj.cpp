/*
 * Holds a slur as a cubic curve of four points, of which the first two are relative to the start
 * anchor and the last two to the end anchor, in units of 1/32 stave space. Its line shape is
 * either a preset or, when preset is negative, the values in form. The archive, XML and script
 * dictionary methods convert between these fields and their stored forms. Mirror and AdjustToNotes
 * both lead to ComputeContour, which collects the spanned notes, hands their extents to a
 * ContourCalculator and takes the new points from it. Drawing and mouse tracking are passed on to
 * the slur link functions.
 */
#include "drawobj/CSlurObj.h"

#include "base/PyDict.h"
#include "drawobj/ContourCalculator.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/SlurItemLinks.h"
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
#include "scoredoc/Score.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QVarLengthArray>

#include <cmath>

namespace {

// Point i uses the entries 2 * i and 2 * i + 1. XML and the script dictionary share these names,
// so a change here affects both formats.
const char* const kSlurPointNames[8] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};

} // namespace

CSlurObj::CSlurObj(NoteObj* note)
{
    owner = note;
}

QString CSlurObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Bindebogen");
}

DrawObj* CSlurObj::Clone() const
{
    auto* copy = new CSlurObj(owner);
    copy->CopyCommon(*this);
    // The slur's own fields are copied one by one; a new field has to be added here or copies
    // would lose it.
    for (int i = 0; i < 4; ++i)
        copy->points[i] = points[i];
    copy->preset = preset;
    copy->form = form;
    copy->color = color;
    return copy;
}

void CSlurObj::SetPos1(const QPoint& p)
{
    // The control point takes the same shift as the end, which keeps the curve's direction there,
    // and it must be moved while points[0] still holds the old place. Moving the end from (0, 0)
    // to (10, 0) takes a control point at (32, -32) to (42, -32).
    points[1] += p - points[0];
    points[0] = p;
}

void CSlurObj::SetPos2(const QPoint& p)
{
    points[2] += p - points[3];
    points[3] = p;
}

QPoint CSlurObj::AbsolutePoint(int i) const
{
    // Points 2 and 3 hang on the end anchor, so the curve stretches when the notes move apart. An
    // index outside 0 to 3 is clamped to the nearest point.
    return AnchorPoint(i >= 2) + ScaleToStave(points[qBound(0, i, 3)]);
}

void CSlurObj::BoundingRect(QRect& out, QObject*) const
{
    QPainterPath path(AbsolutePoint(0));
    path.cubicTo(AbsolutePoint(1), AbsolutePoint(2), AbsolutePoint(3));
    // QPainterPath::boundingRect encloses the curve itself, not its control points, and does not
    // include the line's thickness.
    out = path.boundingRect().toAlignedRect();
}

int CSlurObj::yStaveHintFromCoord() const
{
    if (!owner || IsPageObject())
        return 1;
    const QPointF p1 = AbsolutePoint(0), p2 = AbsolutePoint(1), p3 = AbsolutePoint(2), p4 = AbsolutePoint(3);
    const QPointF d = p4 - p1;
    const double length = std::hypot(d.x(), d.y());
    // Coinciding ends have no direction to divide by, so the slur counts as lying above.
    if (length == 0.0)
        return 1;
    const QPointF u = d / length;
    const auto cross = [&](const QPointF& a) { return u.x() * a.y() - u.y() * a.x(); };
    // The cross product gives the signed distance of a control point from the line between the
    // ends, negative above it for a slur running to the right. Ends at (0, 0) and (100, 0) with
    // both control points at y -20 give -20 and so side 1; a straight slur gives 0 and also counts
    // as above.
    const double s = (cross(p2 - p1) + cross(p3 - p1)) / 2.0;
    return s <= 0 ? 1 : -1;
}

void CSlurObj::MoveBy(const QPoint& sceneOffset)
{
    // The offset is in scene units while the points are in drawing units, so each point is scaled
    // up, shifted and scaled back.
    for (QPoint& p : points)
        p = UnscaleFromStave(ScaleToStave(p) + sceneOffset);
}

void CSlurObj::RestoreGeometry(const DrawObj& start)
{
    // A start object of another type leaves the points unchanged.
    if (const auto* s = dynamic_cast<const CSlurObj*>(&start)) {
        for (int i = 0; i < 4; ++i)
            points[i] = s->points[i];
    }
}

void CSlurObj::SetLineColor(const QColor& c)
{
    // Red sits in the lowest byte, so (255, 128, 0) becomes 0x0080FF. The alpha value is dropped,
    // and GetLineColor returns an opaque colour.
    color = c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor CSlurObj::GetLineColor() const
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
}

SlurTieShape CSlurObj::EffectiveForm() const
{
    // The score layout keeps no slur presets of its own: the fixed presets serve.
    return preset < 0 ? form : SlurTieShape::preset(preset);
}

void CSlurObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    slurObjCreateItem(this, context, offset);
}

TrackerItem* CSlurObj::CreateTracker()
{
    return slurObjCreateTracker(this);
}

bool CSlurObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    return slurObjApplyTracker(this, tracker, view);
}

// ---- forms ------------------------------------------------------------------

int CSlurObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    // A missing x1 means that the file gives no shape. The marker in the first x and the pending
    // flag request one, and colour and form are not read.
    if (!element.getAttribute("x1")) {
        // Shaped by the score's automatic-shape pass once the score is read.
        points[0].setX(ComputedMarker);
        setAutoSlursPending(true);
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        // The file counts in stave spaces: "1.5" becomes 48, and any remaining fraction is cut off
        // towards zero.
        points[i] = QPoint(int(XmlAttr::getRequiredAttributeFloat(element, kSlurPointNames[2 * i], 0.0) * 32),
                           int(XmlAttr::getRequiredAttributeFloat(element, kSlurPointNames[2 * i + 1], 0.0) * 32));
    }
    color = XmlAttr::getAttributeColor(element, "color", 0);
    XmlNode f = element.child("form");
    if (f.isEmpty()) {
        const char* shape = element.getAttribute("shape");
        // Without a form element the shape attribute names a preset, and without either the slur
        // takes preset 0.
        preset = shape ? SlurTieShape::presetNameToInd(QString::fromLatin1(shape)) : 0;
        return 0;
    }
    // The masks keep each width within the one byte that Serialize has for it. The default middle
    // width of 0.1875 gives 6, and dotWidth is a percentage from 0 to 100.
    form.endWidth = int(XmlAttr::getAttributeFloat(f, "endWidth", 0.0) * 32) & 0xFF;
    form.midWidth = int(XmlAttr::getAttributeFloat(f, "midWidth", 0.1875) * 32) & 0xFF;
    form.dotDist = int(XmlAttr::getAttributeFloat(f, "dotDist", 0.0) * 32) & 0xFF;
    form.dotWidth = qBound(0, int(XmlAttr::getAttributeFloat(f, "dotWidth", 1.0) * 100), 100);
    // From mode 4 on, a form element keeps its values as a custom form; below that its values are
    // looked up among the presets.
    preset = xmlWriteMode() < 4 ? form.presetInd() : -1;
    return 0;
}

bool CSlurObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("slur");
    for (int i = 0; i < 4; ++i) {
        XmlAttr::addAttributeScaled(e, kSlurPointNames[2 * i], points[i].x(), 32);
        XmlAttr::addAttributeScaled(e, kSlurPointNames[2 * i + 1], points[i].y(), 32);
    }
    if (!isBlackColor(color))
        XmlAttr::addAttributeW(e, "color", colorToHexString(color));
    const int mode = xmlWriteMode();
    const SlurTieShape shape = EffectiveForm();
    // Values equal to the defaults in ReadZRDX are left out: 0, 6 (0.1875 * 32), 0 and 100 (1.0 *
    // 100). If a default changes, both methods must change, or the omitted value would be read
    // back differently.
    const auto writeForm = [&]() {
        XmlNode f = e.addChild("form");
        if (shape.endWidth != 0)
            XmlAttr::addAttributeScaled(f, "endWidth", shape.endWidth, 32);
        if (shape.midWidth != 6)
            XmlAttr::addAttributeScaled(f, "midWidth", shape.midWidth, 32);
        if (shape.dotDist != 0)
            XmlAttr::addAttributeScaled(f, "dotDist", shape.dotDist, 32);
        if (shape.dotWidth != 100)
            XmlAttr::addAttributeScaled(f, "dotWidth", shape.dotWidth, 100);
    };
    if (mode > 3) {
        // A custom form writes its element even when all its values are defaults, since the bare
        // element already tells the reader that this is no preset. Preset 0 needs no attribute,
        // being what the reader assumes.
        if (preset < 0)
            writeForm();
        else if (preset == 1 || preset == 2)
            e.addAttribute("shape", preset == 1 ? "dashed" : "dotted");
    } else if (shape != SlurTieShape()) {
        // In modes up to 3 the shape is written as numbers, also for a preset, and only when it
        // differs from the default shape.
        writeForm();
    }
    if (mode <= 2 && anchorMode.scope != 0)
        addLostFeature();
    return true;
}

bool CSlurObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    for (int i = 0; i < 4; ++i)
        points[i] = QPoint(DictGetScaled(dict, kSlurPointNames[2 * i], 32, 0),
                           DictGetScaled(dict, kSlurPointNames[2 * i + 1], 32, 0));
    qint64 c = 0;
    // A missing or non-integer colour gives 0, black; other values are cut to 24 bits.
    color = scriptDictInteger(dict, "color", c) ? int(c & 0xFFFFFF) : 0;
    form.endWidth = qBound(0, DictGetScaled(dict, "endWidth", 32, 0), 255);
    // The middle width is at least 1 here, whereas the other values may be 0. The upper limit 255
    // matches the single byte used in the archive.
    form.midWidth = qBound(1, DictGetScaled(dict, "midWidth", 32, 6), 255);
    form.dotDist = qBound(0, DictGetScaled(dict, "dotDist", 32, 0), 255);
    form.dotWidth = qBound(0, DictGetScaled(dict, "dotWidth", 100, 100), 100);
    preset = form.presetInd();
    return true;
}

PyObject* CSlurObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("slur"));
    WriteBasicDict(dict);
    for (int i = 0; i < 4; ++i) {
        DictSetScaled(dict, kSlurPointNames[2 * i], points[i].x(), 32);
        DictSetScaled(dict, kSlurPointNames[2 * i + 1], points[i].y(), 32);
    }
    DictSetInt(dict, "color", color);
    // A script sees a preset as its plain widths; ReadPyDict finds the preset again through
    // presetInd.
    const SlurTieShape shape = EffectiveForm();
    DictSetScaled(dict, "endWidth", shape.endWidth, 32);
    DictSetScaled(dict, "midWidth", shape.midWidth, 32);
    DictSetScaled(dict, "dotDist", shape.dotDist, 32);
    DictSetScaled(dict, "dotWidth", shape.dotWidth, 100);
    return dict;
}

void CSlurObj::Serialize(StreamArchive& ar)
{
    // Reading and writing share this sequence of common part, points, colour and four shape bytes,
    // so neither the order nor the sizes may change on one side alone.
    SerializeCommon(ar);
    for (QPoint& p : points)
        archivePoint(p, ar);
    archiveColor(color, ar);
    if (ar.isStoring()) {
        const SlurTieShape shape = preset < 0 ? form : SlurTieShape::preset(preset);
        quint8 end = quint8(shape.endWidth), mid = quint8(shape.midWidth), dist = quint8(shape.dotDist);
        // The percentage needs only seven bits, which leaves the top bit for noAdjust: 100 with
        // the flag set is stored as 228, and masking with 0x7F gives 100 again.
        quint8 last = quint8((shape.dotWidth & 0x7F) | (noAdjust ? 0x80 : 0));
        archiveWriteByte(end, ar);
        archiveWriteByte(mid, ar);
        archiveWriteByte(dist, ar);
        archiveWriteByte(last, ar);
        if (xmlWriteMode() <= 2 && anchorMode.scope != 0)
            addLostFeature();
        return;
    }
    quint8 end = 0, mid = 0, dist = 0, last = 0;
    archiveReadByte(end, ar);
    archiveReadByte(mid, ar);
    archiveReadByte(dist, ar);
    archiveReadByte(last, ar);
    form = SlurTieShape(end, mid, dist, last & 0x7F);
    // The flag is only switched on here; a clear bit leaves the value that noAdjust already has.
    if (last & 0x80)
        noAdjust = true;
    preset = form.presetInd();
}

void CSlurObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.slur.preset = preset;
    props.slur.setShape(form);
}

void CSlurObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    const DrawObjPropsSlur& s = props.slur;
    // INT_TRISTATE marks a value that is not to be changed, so each field is tested separately.
    if (s.preset != DrawObjPropsSlur::INT_TRISTATE)
        preset = s.preset;
    if (s.endWidth != DrawObjPropsSlur::INT_TRISTATE)
        form.endWidth = s.endWidth;
    if (s.midWidth != DrawObjPropsSlur::INT_TRISTATE)
        form.midWidth = s.midWidth;
    if (s.dotDist != DrawObjPropsSlur::INT_TRISTATE)
        form.dotDist = s.dotDist;
    if (s.dotWidth != DrawObjPropsSlur::INT_TRISTATE)
        form.dotWidth = s.dotWidth;
    const int value = props.continued;
    // Leaves when the state is already the wanted one. The value -1, meaning no change, passes
    // this test but ends in the last branch below.
    if ((value == 1) == continued && value != -1)
        return;
    // The partner is fetched before the state changes, so that the same object can be adjusted
    // afterwards. Continuing can be switched on only with a partner, but switched off without one
    // too.
    DrawObj* partner = ContinuationPartner();
    if (partner && value != -1)
        SetContinued(value == 1, true);
    else if (value == 0)
        SetContinued(false, true);
    else
        return;
    // Both parts get a new contour, as an open end is shaped differently from a closed one; parts
    // with noAdjust keep their points.
    if (partner && partner->IsManualPlacement() && !partner->noAdjust)
        partner->AdjustToNotes(0, nullptr);
    if (IsManualPlacement() && !noAdjust)
        AdjustToNotes(0, nullptr);
}

// ---- contour ----------------------------------------------------------------

void CSlurObj::Mirror()
{
    // Mode 0 replaces all four points, and without a side argument the calculation starts from
    // DefaultSide.
    ComputeContour(0, nullptr, true);
}

int CSlurObj::AdjustToNotes(int mode, int* side)
{
    // Mode 0 is a full recalculation here, not a request to do nothing.
    return ComputeContour(mode, side, false) ? 1 : 0;
}

namespace {

// A chord's offset (drawing units) to the stave it is notated on; 0 on its own stave.
int slurCrossStaffOffset(const NChord* chord, const DrawObj* slur)
{
    if (chord->NotationStaff() == 0)
        return 0;
    int line = 0, y = 0;
    return chord->GetNotationStave(line, y, 0) ? slur->UnscaleValue(y) : 0;
}

// The x (drawing units, relative to the last entry) where a slur running on
// into the next system ends, and whether the last entry takes the geometry
// of the one before it (it is a barline or stands before a key, time
// signature or clef at the end of the system).
int slurOpenEndX(const NoteObj* last, const CSlurObj* slur, bool& copyPrevious)
{
    const Stave* stave = last->voice ? last->voice->stave : nullptr;
    const System* system = stave ? stave->system : nullptr;
    const int lineDist = stave ? stave->LineDist() : 0;
    // Unless something below sets another limit, the slur ends just inside the system: a width of
    // 1000 and a line distance of 16 give 998, which for a last entry at 900 means 98 before
    // unscaling.
    int g = (system ? system->finalWidth : 0) - lineDist / 8;
    if (last->IsDurational()) {
        const NoteObj* following = last->LinkedObj();
        if (!following && last->voice)
            following = last->voice->GetNoteObj(last->voice->INoteObj(last) + 1);
        if (following && (following->Type() == NoteObj::TypeKey || following->Type() == NoteObj::TypeMeter)) {
            // The slur stops at the left edge of a key or time signature but runs to the right
            // edge of a clef.
            g = following->XPos(true) - following->DxLeft();
            copyPrevious = true;
        } else if (following && following->Type() == NoteObj::TypeClef) {
            g = following->XPos(true) + following->DxRight();
            copyPrevious = true;
        }
    } else if (last->Type() == NoteObj::TypeExplicitBarline) {
        copyPrevious = true;
    }
    return slur->UnscaleValue(g - last->XPos(true));
}

// The x (drawing units, relative to the first entry) where a slur continued
// from the previous system begins.
int slurOpenStartX(const NoteObj* first, const CSlurObj* slur, const Score* score)
{
    // The plain case starts the slur two stave spaces before the first entry.
    if (!first->IsChord() || !static_cast<const NChord*>(first)->TieFlag(true))
        return -64;
    const VozOvudo* voice = first->voice;
    const NoteObj* before = voice ? voice->GetNoteObj(voice->INoteObj(first) - 1) : nullptr;
    if (before && before->LinkedObj())
        before = before->LinkedObj();
    if (!before || (score && score->layout.legacyNoteSpacing))
        return -104;
    // Begins a quarter of a stave space behind the right edge of the preceding object; without
    // such an object, or with the legacy spacing, the fixed distance above serves.
    return slur->UnscaleValue(before->XPos(true) + before->DxRight() - first->XPos(true)) + 8;
}

// Room for an articulation of the chord at entry j: on the stem side when
// the voice's forced stem direction is the chord's, else on the head side.
void slurArticulationRoom(ContourCalculator& calc, int j, const NChord* chord, int voiceStemDir)
{
    const int art = chord->Articulation();
    // This range test depends on the order of the articulation values in NChord.
    if (art < NChord::ArtStaccato || art > NChord::ArtStaccatissimo)
        return;
    const int extra = (art == NChord::ArtStaccatoTenuto || art == NChord::ArtStaccatissimo) ? 24 : 0;
    bool topMoved = false;
    if (voiceStemDir != 0 && (voiceStemDir == 1) == calc.UP[j]) {
        // For a forced stem-up voice, a staccato on an unbeamed stem-up chord takes 16 from TOP.
        // Without a forced direction, a staccatissimo on the same chord adds 32 + 24 = 56 to BOT
        // on the head side.
        const int m = (calc.BEAM[j] ? 32 : 16) + extra;
        if (calc.UP[j]) {
            calc.TOP[j] -= m;
            topMoved = true;
        } else {
            calc.BOT[j] += m;
        }
        // At either end of the slur a mark on the stem side forbids the move towards the head for
        // the whole contour.
        if (j == 0 || j == calc.Last())
            calc.mayMoveTowardsHead = false;
    } else {
        const int m = (calc.BEAM[j] ? 48 : 32) + extra;
        if (calc.UP[j]) {
            calc.BOT[j] += m;
        } else {
            calc.TOP[j] -= m;
            topMoved = true;
        }
    }
    if (art == NChord::ArtStaccatissimo) {
        // A staccatissimo also keeps a least height of three stave spaces from y 0: a top of -40
        // moved by 40 reaches -80 and is then set to -96.
        if (topMoved)
            calc.TOP[j] = qMin(calc.TOP[j], -96);
        else
            calc.BOT[j] = qMax(calc.BOT[j], 96);
    }
}

} // namespace

bool CSlurObj::ComputeContour(int mode, int* side, bool flip)
{
    if (!owner || IsPageObject())
        return false;
    // The side comes from the caller, else in mode 2 from the present curve, else from
    // DefaultSide.
    int chosen = side ? *side : 0;
    if (mode == 2 && chosen == 0)
        chosen = yStaveHintFromCoord();
    if (chosen == 0)
        chosen = DefaultSide();
    anchorMode.vertAlign = 0;

    // The spanned musical objects, the owner first (kept on the stack for
    // slurs of up to 64 notes).
    QVarLengthArray<NoteObj*, 64> objs;
    objs.append(owner);
    bool endOpen = false;
    const VozOvudo* voice = owner->voice;
    const int range = NoteRange();
    if (range > 0) {
        int counted = 0;
        const int count = voice ? voice->NNoteObjs() : 0;
        // Only musical objects count towards the range, so others are passed over. If the voice
        // runs out first, say after 2 of 3, the end stays open and the slur runs on to the end of
        // the system.
        for (int i = voice ? voice->INoteObj(owner) + 1 : 0; i < count && counted < range; ++i) {
            NoteObj* o = voice->GetNoteObj(i);
            if (!o->IsMusical())
                continue;
            objs.append(o);
            ++counted;
        }
        endOpen = counted < range;
    }
    const int n = objs.size();
    const int last = n - 1;
    const Score* score = OwnerScore();
    const int voiceStemDir = voice ? voice->stemDir : 0;
    ContourCalculator calc(n);
    calc.startOpen = continued && !drawNormal;
    calc.endOpen = endOpen;
    calc.flip = flip;
    calc.mayMoveTowardsHead = score && score->layout.slurTie.mayMoveTowardsHead;
    bool copyPrevious = false;
    int firstOffset = 0, lastOffset = 0;
    for (int j = 0; j < n; ++j) {
        const NoteObj* o = objs[j];
        calc.X[j] = UnscaleValue(o->XPos(true));
        if (j == last && endOpen)
            calc.endX = slurOpenEndX(o, this, copyPrevious);
        if (j == 0 && calc.startOpen)
            calc.startX = slurOpenStartX(o, this, score);
        if (!o->IsChord()) {
            // An entry that is no chord gets a neutral box of one stave space above and below y 0,
            // without head width, beam or stem.
            calc.TOP[j] = -32;
            calc.BOT[j] = 32;
            calc.INNER[j] = 0;
            calc.UP[j] = true;
            calc.HW[j] = 0;
            calc.BEAM[j] = false;
            calc.STEM[j] = false;
            continue;
        }
        const auto* chord = static_cast<const NChord*>(o);
        const int yoff = slurCrossStaffOffset(chord, this);
        if (j == 0)
            firstOffset = yoff;
        if (j == last)
            lastOffset = yoff;
        calc.UP[j] = chord->stemUp;
        // A beamed chord's stem end is its beam's y at the chord.
        calc.BEAM[j] = chord->beamLayout1 != 0;
        calc.TOP[j] = yoff + chord->yTop;
        calc.BOT[j] = yoff + chord->yBottom;
        // INNER is the y of the head nearest the stem's free end: the highest head for stems up,
        // the lowest for stems down.
        const int headPitch = chord->stemUp ? chord->MaxExtent() : chord->MinExtent();
        calc.INNER[j] = yoff + 16 * chord->StaffStep(headPitch, false);
        slurArticulationRoom(calc, j, chord, voiceStemDir);
        calc.HW[j] = UnscaleValue(chord->HeadWidth());
        calc.STEM[j] = chord->step > 0;
        // A slur on a single chord that has a tie keeps half a stave space more distance on the
        // head side.
        if (n == 1 && (chord->TieFlag(true) || chord->TieFlag(false))) {
            if (chord->stemUp)
                calc.BOT[j] += 16;
            else
                calc.TOP[j] -= 16;
        }
    }
    // The last entry keeps its own x but borrows the height, head and stem data of its
    // predecessor, so that a barline's neutral box does not bend the end of the slur.
    if (copyPrevious && n > 1) {
        calc.TOP[last] = calc.TOP[last - 1];
        calc.BOT[last] = calc.BOT[last - 1];
        calc.INNER[last] = calc.INNER[last - 1];
        calc.UP[last] = calc.UP[last - 1];
        calc.HW[last] = calc.HW[last - 1];
        calc.BEAM[last] = calc.BEAM[last - 1];
        calc.STEM[last] = calc.STEM[last - 1];
    }
    calc.voiceSide = -voiceStemDir;

    QPoint out[4];
    if (calc.X[last] != 0) {
        calc.CalculateSlur(out, &chosen);
        // The stave offsets added to the first and last chord are taken off again, each from the
        // two points belonging to its end.
        out[0].ry() -= firstOffset;
        out[1].ry() -= firstOffset;
        out[2].ry() -= lastOffset;
        out[3].ry() -= lastOffset;
    }
    if (side)
        *side = chosen;
    // Modes 0 and 1 store the whole new curve and report a change even if the points are the same.
    if (mode <= 1) {
        for (int i = 0; i < 4; ++i)
            points[i] = out[i];
        return true;
    }
    // Mode 2 keeps the present shape and only shifts it vertically by the difference between the
    // mean heights of the ends: new ends at -40 and -48 against old ones at -30 give -44 + 30 =
    // -14.
    const int offset = (out[0].y() + out[3].y()) / 2 - (points[0].y() + points[3].y()) / 2;
    for (QPoint& p : points)
        p.ry() += offset;
    return offset != 0;
}
