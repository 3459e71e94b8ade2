// Note-object metrics: the widths and spacing needs every object reports to
// the horizontal spacing, the extents drawing objects and hit tests use, and
// the layout of rests and chords (stems, displaced heads, accidental columns).
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/LyricSyllable.h"
#include "model/MeterObj.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/Rest.h"

#include "base/ZoreduvTools.h"
#include "drawobj/AnchorMode.h"
#include "drawobj/DrawObj.h"
#include "fontcache/FontMetrCache.h"
#include "layout/FontRef.h"
#include "layout/TLogFont.h"
#include "notes/NoteLib.h"
#include "scoredoc/Score.h"

#include <QFont>
#include <QFontMetrics>

#include <cstdlib>

using ModelLayout::BaseGap;

namespace {

// Staff position (staff steps above the middle line) of a diatonic pitch.
int noteMetricsPosition(int pitch, const Key& key, int inputPitch)
{
    // This is the exact negative of NoteObj::StaffStep when inputPitch is the clef's own; chords
    // notated on a neighbouring stave pass a corrected inputPitch instead.
    return pitch + key.DiatonicPitch() - inputPitch;
}

// Index of the step in the style's four head widths (breve, whole, half, shorter).
int noteMetricsHeadIndex(int step)
{
    return step < 0 ? 0 : (step > 2 ? 3 : step);
}

// The layout-unit base of small objects: two thirds of the line distance.
int noteMetricsSizeBase(const DurationalObj* obj, int ld)
{
    // Adding 1 before the division rounds to the nearest unit: ld 256 gives 513 / 3 = 171, where
    // plain truncation of two thirds would give 170.
    return obj->IsSmall() ? (2 * ld + 1) / 3 : ld;
}

// Extra spacing of dotted values: e x ld x f / 8 with f = 4, 6, 7 for 1-3 dots.
long long noteMetricsDotsExtra(const Score* score, int step, int dots, int ld)
{
    // The result is still multiplied by 256, like the products it is added to; callers divide only
    // after the sum.
    if (dots <= 0)
        return 0;
    static const int fractions[4] = {0, 4, 6, 7};
    // e is the gap to the next longer value. The longest step has no longer neighbour, so it
    // borrows the gap between steps -1 and 0. With the default table step 2 gives 1439 - 1079 =
    // 360, and one dot then adds 360 x ld x 4 / 8 = 180 x ld.
    const int e = step <= -1 ? ModelLayout::spacing(score, -1) - ModelLayout::spacing(score, 0)
                             : ModelLayout::spacing(score, step - 1) - ModelLayout::spacing(score, step);
    // More than three dots count as three, which also keeps the index inside the table.
    return (long long)e * ld * fractions[qMin(dots, 3)] / 8;
}

// The default style and spacing table of a new score.
const ScoreStyleData& noteMetricsDefaultStyle()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // for objects that have no score.
    static const ScoreStyleData style;
    return style;
}

// The drawing font of a lyric font descriptor. The syllables of a score share
// a handful of descriptors, so the font of the last one is kept.
const QFont& noteMetricsLyricFont(const TLogFont& descriptor)
{
    // The three statics form a cache of one entry without locking, so calls must come from one
    // thread. The returned reference is to lastFont, which changes at the next call with another
    // descriptor; use it before asking for a second font.
    static TLogFont lastDescriptor;
    static QFont lastFont;
    static bool made = false;
    // The made flag is needed because a requested descriptor may equal a default-constructed one,
    // which would otherwise hand out a font that was never built.
    if (!made || descriptor != lastDescriptor) {
        lastFont = descriptor.ToQFont(true);
        lastDescriptor = descriptor;
        made = true;
    }
    return lastFont;
}

} // namespace

// ---- layout values ------------------------------------------------------------------

const ScoreStyleData& ModelLayout::style(const Score* score)
{
    return score ? score->layout.style : noteMetricsDefaultStyle();
}

// Spacing of a step in 1/256 of the line distance. Table index 0 belongs to step -1, and steps
// outside -1 to 7 take the nearest end. Step 0 without a score gives 1919, about 7.5 line
// distances.
int ModelLayout::spacing(const Score* score, int step)
{
    // Each entry is about three quarters of the one before it, so spacing shrinks more slowly than
    // duration.
    static const int defaults[9] = {2559, 1919, 1439, 1079, 809, 607, 455, 341, 256};
    const int i = qBound(0, step + 1, 8);
    return score ? score->sizeTable[i] : defaults[i];
}

// Width in 1/32 of the line distance, the unit in which RecalcLayout stacks its accidental
// columns. Kind -4 means that the head has no accidental; without a score other kinds take a flat
// 40, which is 1.25 line distances.
int ModelLayout::accidentalWidth(const Score* score, int kind, bool rightEdge)
{
    if (kind == -4)
        return 0;
    return score ? score->layout.AccidentalWidth(kind, rightEdge) : 40;
}

// ---- widths of the signatures and barlines ----------------------------------------------

int NoteObj::DxLeft() const
{
    // The four base versions report zero, so an object type that does not override them takes no
    // room in the spacing.
    return 0;
}

int NoteObj::DxRight() const
{
    return 0;
}

int NoteObj::DxLeftSpace() const
{
    return 0;
}

int NoteObj::DxRightSpace() const
{
    return 0;
}

// The signature and barline widths are fractions of the line distance, multiplied before dividing
// so that integer arithmetic keeps its precision. An invisible clef reports zero from all four
// methods and so leaves no hole.
int ClefObj::DxLeft() const
{
    return invisible ? 0 : ModelLayout::lineDist(this) * 380 / 256;
}

int ClefObj::DxRight() const
{
    if (invisible)
        return 0;
    return ModelLayout::lineDist(this) * ((flags & 1) ? 100 : 260) / 256;
}

int ClefObj::DxLeftSpace() const
{
    return invisible ? 0 : ModelLayout::lineDist(this) * (BaseGap + 500) / 256;
}

int ClefObj::DxRightSpace() const
{
    return invisible ? 0 : ModelLayout::lineDist(this) * (BaseGap + 380) / 256;
}

// A key that also acts as the barline needs more room on its left: 240/256 of a line distance
// instead of 40/256.
int KeyObj::DxLeft() const
{
    return ModelLayout::lineDist(this) * (actsAsBarline ? 240 : 40) / 256;
}

// Room for the key name or for the accidentals, one line distance each. With names on, nameWidth
// must already have been set by RecalcMetrics.
int KeyObj::DxRight() const
{
    const int ld = ModelLayout::lineDist(this);
    if (showName)
        return ld + nameWidth;
    // key is the key this object replaces.
    const int b = std::abs(key.Signature());
    // With modernKeyChange, signatures on different sides of zero need room for both sets: -3 to 2
    // gives 5. On the same side the larger count is enough: 3 to 1 gives 3. Otherwise only the new
    // signature counts, except that a change to zero keeps the width of the old one.
    const int c = std::abs(keyValue.Signature());
    int n = 0;
    if (ModelLayout::options(ModelLayout::scoreOf(this)).modernKeyChange)
        n = ((key.Signature() > 0) != (keyValue.Signature() > 0)) ? b + c : qMax(b, c);
    else
        n = keyValue.Signature() == 0 ? b : c;
    return ld * n;
}

int KeyObj::DxLeftSpace() const
{
    return ModelLayout::lineDist(this) * (actsAsBarline ? 320 : 160) / 256;
}

int KeyObj::DxRightSpace() const
{
    return DxRight();
}

// A space of zero or more replaces the usual widths in all four methods: nothing on the left and
// that many quarter line distances on the right, so 6 gives 1.5 line distances. Only a negative
// space selects the normal metrics.
int MeterObj::DxLeft() const
{
    if (space >= 0)
        return 0;
    return ModelLayout::lineDist(this) * (actsAsBarline ? BaseGap + 100 : BaseGap) / 256;
}

int MeterObj::DxRight() const
{
    const int ld = ModelLayout::lineDist(this);
    return space >= 0 ? ld * space / 4 : ld * (BaseGap + 500) / 256;
}

int MeterObj::DxLeftSpace() const
{
    return space >= 0 ? 0 : ModelLayout::lineDist(this) * (BaseGap + 130) / 256;
}

int MeterObj::DxRightSpace() const
{
    const int ld = ModelLayout::lineDist(this);
    return space >= 0 ? ld * space / 4 : ld * (BaseGap + 650) / 256;
}

namespace {
// Extents by barline type in 1/32 of the line distance, so 32 is one full distance. The accessors
// below cap the type at 6, so higher types share the last entry.
const int noteMetricsBarLeft[7] = {16, 32, 48, 64, 48, 64, 16};
const int noteMetricsBarRight[7] = {16, 16, 16, 16, 32, 32, 16};

// The spaces the style keeps before (index 1) and after (index 2) a barline, in 1/32 ld.
int noteMetricsBarlineGap(const NoteObj* obj, int index)
{
    return ModelLayout::lineDist(obj) * ModelLayout::style(ModelLayout::scoreOf(obj)).NoteSpaces[index] / 32;
}
} // namespace

int ExplicitBarline::DxLeft() const
{
    return ModelLayout::lineDist(this) * noteMetricsBarLeft[qMin<int>(type, 6)] / 32;
}

int ExplicitBarline::DxRight() const
{
    return ModelLayout::lineDist(this) * noteMetricsBarRight[qMin<int>(type, 6)] / 32;
}

int ExplicitBarline::DxLeftSpace() const
{
    return noteMetricsBarlineGap(this, 1);
}

int ExplicitBarline::DxRightSpace() const
{
    return noteMetricsBarlineGap(this, 2);
}

int ImplicitBarline::DxLeft() const
{
    return ModelLayout::lineDist(this) / 2;
}

int ImplicitBarline::DxRight() const
{
    return ModelLayout::lineDist(this) / 2;
}

int ImplicitBarline::DxLeftSpace() const
{
    return noteMetricsBarlineGap(this, 1);
}

int ImplicitBarline::DxRightSpace() const
{
    return noteMetricsBarlineGap(this, 2);
}

// ---- widths of the durational objects -----------------------------------------------------

namespace {
// The measured right extent counts only under useRealSize; otherwise the objects report zero and
// only the spacing table separates them. dxRight comes from RecalcMetrics, which therefore has to
// run first.
int noteMetricsDurDxRight(const DurationalObj* obj)
{
    return ModelLayout::options(ModelLayout::scoreOf(obj)).useRealSize ? obj->dxRight : 0;
}

// Dividing by 384 instead of 256 scales small objects to two thirds.
int noteMetricsDurDxLeftSpace(const DurationalObj* obj)
{
    return ModelLayout::lineDist(obj) * 60 / (obj->IsSmall() ? 384 : 256);
}

int noteMetricsDurDxRightSpace(const DurationalObj* obj)
{
    const int ld = ModelLayout::lineDist(obj);
    // The product is formed in 64 bits and narrowed only after the division, so a large line
    // distance cannot overflow it.
    return int((long long)ld * ModelLayout::spacing(ModelLayout::scoreOf(obj), obj->Step())
               / (obj->IsSmall() ? 384 : 256));
}
} // namespace

int HarmonyObj::DxLeft() const
{
    return dxLeft;
}

int HarmonyObj::DxRight() const
{
    return noteMetricsDurDxRight(this);
}

int HarmonyObj::DxLeftSpace() const
{
    return noteMetricsDurDxLeftSpace(this);
}

// The stored width is the lower limit here even when useRealSize is off, so a wide harmony on a
// short value still gets its full width.
int HarmonyObj::DxRightSpace() const
{
    return qMax(noteMetricsDurDxRightSpace(this), int(dxRight));
}

int Rest::DxLeft() const
{
    return dxLeft;
}

int Rest::DxRight() const
{
    return noteMetricsDurDxRight(this);
}

int Rest::DxLeftSpace() const
{
    return noteMetricsDurDxLeftSpace(this);
}

int Rest::DxRightSpace() const
{
    const Score* score = ModelLayout::scoreOf(this);
    const int ld = ModelLayout::lineDist(this);
    // A filler rest ignores its own duration and takes the spacing of step 7, the last entry of
    // the table.
    if (filler)
        return int((long long)ld * ModelLayout::spacing(score, 7) / 256);
    // A rest over whole bars is spaced from step 0, whatever its own step says.
    const int i = bars > 0 ? 0 : Step();
    long long c = (long long)ld * ModelLayout::spacing(score, i);
    // The sum is in 1/256 units until the return, so the extra width, counted in line distances,
    // is multiplied by 256 before it is added.
    if (bars > 0 && !CommonDuration())
        c += (long long)ld * width * 256;
    if (!ModelLayout::options(score).legacyNoteSpacing)
        c += noteMetricsDotsExtra(score, i, NDots(), ld);
    return int(c / 256);
}

int NChord::DxLeft() const
{
    return dxLeft;
}

int NChord::DxRight() const
{
    return noteMetricsDurDxRight(this);
}

// The gap before a chord is reduced to two thirds for small chords and to half for small ones
// without duration. A tie that arrives without a matching start gets extra room.
int NChord::DxLeftSpace() const
{
    const int ld = ModelLayout::lineDist(this);
    int d = ld * 60 / (IsSmall() ? (HasNoDuration() ? 512 : 384) : 256);
    if (TieFlag(false) && !ModelLayout::options(ModelLayout::scoreOf(this)).legacyNoteSpacing) {
        const DurationalObj* partnerObj = PrevChord();
        // At the start of a system there may be no previous chord in the voice, so the tie is
        // looked up across the system break.
        if (!partnerObj && voice)
            partnerObj = voice->LastDurationalInPreviousSystem();
        // The object from the previous system may not be a chord, so IsChord has to be tested
        // before the cast. A missing partner, a non-chord or a chord without an outgoing tie all
        // count as no start.
        const bool begins = partnerObj && partnerObj->IsChord() && static_cast<const NChord*>(partnerObj)->TieFlag(true);
        if (!begins)
            d += ld * 600 / 256;
    }
    return d;
}

int NChord::DxRightSpace() const
{
    const Score* score = ModelLayout::scoreOf(this);
    const int ld = ModelLayout::lineDist(this);
    const int s = Step();
    long long d = (long long)ld * ModelLayout::spacing(score, s);
    if (NDots() > 0 && !ModelLayout::options(score).legacyNoteSpacing)
        d += noteMetricsDotsExtra(score, s, NDots(), ld);
    return int(d / (IsSmall() ? (HasNoDuration() ? 512 : 384) : 256));
}

// ---- extents for drawing objects and hit tests ------------------------------------------

int DurationalObj::HeadWidth() const
{
    const int w = noteMetricsSizeBase(this, ModelLayout::lineDist(this));
    // Small notes shrink through the base w, not through the style table, whose widths are in
    // 1/256 of that base.
    return mulDivRound(w, ModelLayout::style(ModelLayout::scoreOf(this)).HeadWidth[noteMetricsHeadIndex(Step())], 256);
}

// Anchor point for a drawing object, relative to the chord, with y growing downward. It reads the
// stem direction, stem ends and layoutBytes left by RecalcLayout, so the chord must be laid out
// before it is asked.
QPoint NChord::GetXRefPoint(const DrawObj* drawObj) const
{
    if (!drawObj)
        return QPoint(0, 0);
    // The drawing object's alignments name its horizontal anchor kind and its vertical reference kind.
    const AnchorMode& mode = drawObj->anchorMode;
    const int ld = ModelLayout::lineDist(this);
    // Only horizontal kind 1 on an up stem moves to the right edge of the head, where that stem
    // stands.
    const int xRef = (mode.horizAlign == 1 && stemUp) ? HeadWidth() : 0;
    const int kind = mode.vertAlign;
    // Steps above 0 have a stem and use its stored ends, in 1/32 of a line distance. Kind 2 always
    // goes to the heads below, even when there is a stem.
    if (Step() > 0 && kind != 2) {
        int y = 0;
        switch (kind) {
        // Kind 1 is the foot of the stem and kind 3 its free end. Kinds 4 and 5 are the top and
        // bottom whichever way the stem points; where that side is a head centre, half a line
        // distance is added to clear the head.
        case 1: y = mulDivRound(stemUp ? yBottom : yTop, ld, 32); break;
        case 3: y = mulDivRound(stemUp ? yTop : yBottom, ld, 32); break;
        case 4: y = mulDivRound(yTop, ld, 32) - (stemUp ? 0 : ld / 2); break;
        case 5: y = mulDivRound(yBottom, ld, 32) + (stemUp ? ld / 2 : 0); break;
        default: break;
        }
        return QPoint(xRef, y);
    }
    // The outermost heads, y = -(staff position) x ld / 2.
    const int highest = -layoutBytes[1] * ld / 2;
    // layoutBytes[0] and [1] are the lowest and highest staff positions of all heads, set by
    // RecalcLayout.
    const int lowest = -layoutBytes[0] * ld / 2;
    int y = 0;
    switch (kind) {
    case 1: y = stemUp ? lowest : highest; break;
    case 2:
    case 3: y = stemUp ? highest : lowest; break;
    case 4: y = highest; break;
    case 5: y = lowest; break;
    default: break;
    }
    return QPoint(xRef, y);
}

// Leftmost x that the accidentals reach, zero or negative. It starts at minus one head width when
// displaced heads hang left of a down stem, and relies on the accidental distances stored by
// RecalcLayout.
int NChord::GetAccidentalsDx() const
{
    const int ld = ModelLayout::lineDist(this);
    int result = (!stemUp && hasDisplacedHeads) ? -HeadWidth() : 0;
    if (!hasAccidentals)
        return result;
    const bool legacy = ModelLayout::options(ModelLayout::scoreOf(this)).legacyNoteSpacing;
    for (int i = 0; i < nHeads; ++i) {
        const NoteHead& h = heads[i];
        const int kind = h.AccidentalKind();
        if (kind == -4)
            continue;
        // AccidentalX is a positive distance to the left in 1/32 of a line distance, hence the
        // sign change.
        int b = -mulDivRound(h.AccidentalX(), ld, 32);
        if (legacy) {
            // The legacy spacing replaces the column distance by a fixed one for these three
            // kinds; the others keep the computed value.
            if (kind == 3)
                b = -2 * ld;
            else if (kind == -2)
                b = -ld - ld / 2;
            else if (kind == -3)
                b = -2 * ld - ld / 2;
        }
        // Shifts are in quarter line distances and positive ones move right, towards the head. A
        // parenthesis then reaches another 5/8 of a distance to the left.
        b += mulDivRound(ld, h.accXShift + h.accAutoXShift, 4);
        if (h.AlterParenth())
            b += ld * -5 / 8;
        result = qMin(result, b);
    }
    return result;
}

int NChord::GetXCenter() const
{
    return HeadWidth() / 2;
}

int NChord::GetXRight() const
{
    return HeadWidth();
}

// Reports a negative x covering four fifths of the distance back to the previous object. Rests
// with a step above 0, rests outside a voice and the first object of a voice report zero.
int Rest::GetAccidentalsDx() const
{
    if (Step() > 0 || !voice)
        return 0;
    const int i = voice->INoteObj(this);
    if (i <= 0)
        return 0;
    const NoteObj* prev = voice->GetNoteObj(i - 1);
    const int r = prev->LinkedObj() ? prev->LinkedObj()->XPos(false, false) : prev->XPos(false, false) + prev->DxRight();
    // With the rest at x = 1000 and the previous right edge at 500 this gives 500 x 4 / -5 = -400.
    return (x - r) * 4 / -5;
}

int Rest::GetXCenter() const
{
    return (GetXRight() + GetXLeft()) / 2;
}

int Rest::GetXRight() const
{
    return DxRight();
}

// ---- stems ----------------------------------------------------------------------------

int NChord::RawStemLength() const
{
    const int s = Step();
    // The base is seven staff steps, an octave; from step 5 on it grows by one per step, starting
    // with 9.
    const int b = s < 5 ? 7 : s + 4;
    const int top = layoutBytes[1];
    const int bottom = layoutBytes[0];
    // A stem that starts more than the base length away from the middle line is extended to reach
    // it. An up stem with its top head at position -10 gets 10 instead of 7, which doubles to 20
    // below.
    int d = 0;
    if (stemUp)
        d = b + top < 0 ? -top : b;
    else
        d = bottom - b > 0 ? bottom : b;
    d *= 2;
    const int e = TremoloBars();
    // Tremolo bars need extra stem: four bars on step 2 add (16 - 8) / 3 = 2, and two bars on step
    // 3 add 3 + 4 - 3 = 4.
    if (e > 2 && s <= 2)
        d += (4 * e - 8) / 3;
    else if (e > 0 && s >= 3 && s <= 6)
        d += s + 2 * e - 3;
    // The manual correction is added before the reduction for small notes, so it shrinks with
    // them.
    d += deltaStemLength;
    if (IsSmall())
        d = (2 * d + 1) / 3;
    return d;
}

int NChord::StemLength() const
{
    // StemDir 3 means no stem at all, although RecalcLayout still treats it as up when it sets
    // stemUp.
    if (Step() <= 0 || StemDir() == 3)
        return 0;
    return RawStemLength();
}

QPoint NChord::StemAttachPoint(bool up) const
{
    const ScoreStyleData& st = ModelLayout::style(ModelLayout::scoreOf(this));
    const int w = noteMetricsSizeBase(this, ModelLayout::lineDist(this));
    // Step 1 has its own pair of offsets in the style; all other steps share the second pair.
    const int i = Step() == 1 ? 0 : 1;
    const int px = up ? st.xStemUp[i] : st.xStemDown[i];
    const int py = up ? st.yStemUp[i] : st.yStemDown[i];
    return QPoint(mulDivRound(w, px, 256), mulDivRound(w, py, 256));
}

// Finds the stave dir places away that this chord is notated on. On success it adds the clef
// difference to line and the vertical distance to y, so callers must initialise both; on failure
// it leaves them untouched. A dir of 0 means the chord's own setting.
bool NChord::GetNotationStave(int& line, int& y, int dir) const
{
    if (dir == 0)
        dir = NotationStaff();
    if (dir == 0 || !voice || !voice->stave || !voice->stave->system)
        return false;
    const Stave* own = voice->stave;
    const System* sys = own->system;
    const int target = sys->staves.indexOf(const_cast<Stave*>(own)) + dir;
    if (target < 0 || target >= sys->NStaves())
        return false;
    const Stave* other = sys->GetStave(target);
    // A chord is notated only on a stave of its own bracket group.
    if (!sys->score || !sys->score->layout.SharesBracketGroup(own->layoutIndex, other->layoutIndex))
        return false;
    const CStaveLayout* otherLayout = other->Layout();
    // The layout's default clef, or treble without a layout, serves until the first voice of the
    // other stave supplies the clef in force at the chord's time.
    Clef targetClef = otherLayout ? otherLayout->defaultClef : Clef::createTreble();
    if (other->NVoices() > 0) {
        const VozOvudo* v0 = other->GetVoice(0);
        if (v0->NNoteObjs() > 0) {
            int k = v0->INoteObjAt(time, 7);
            // The search may return a position behind the last object, which is pulled back to a
            // valid index.
            if (k >= v0->NNoteObjs())
                k = v0->NNoteObjs() - 1;
            targetClef = v0->CurrentClef(k);
        }
    }
    line += targetClef.Pitch() - clef.Pitch();
    y += other->y - own->y;
    return true;
}

// ---- layout of rests and chords -----------------------------------------------------------

void KeyObj::RecalcMetrics()
{
    const Stave* stave = voice ? voice->stave : nullptr;
    const CStaveLayout* layout = stave ? stave->Layout() : nullptr;
    showName = layout && layout->keyNameMode == 1;
    if (!showName)
        return;
    // Cleared first, so an unchanged key or a signature outside the table ends with an empty name
    // instead of a stale one.
    nameText.clear();
    if (!keyValue.IsUnchanged()) {
        VezEdaviv::NoteLib::init();
        const QStringList& names =
            keyValue.IsMinor() ? VezEdaviv::NoteLib::m_keyNamesMinor : VezEdaviv::NoteLib::m_keyNamesMajor;
        // The name tables run from signature 7 down to -7: 7 maps to index 0, 0 to index 7 and -7
        // to index 14.
        const int i = 7 - keyValue.Signature();
        if (i >= 0 && i < names.size())
            nameText = names.at(i) + QLatin1Char(':');
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(400);
    font.setWeight(75);
    nameWidth = QFontMetrics(font).horizontalAdvance(nameText);
}

void Rest::RecalcMetrics()
{
    // Extents by step in 1/256 of the line distance, with index 0 for step -1.
    static const int left[10] = {0, 0, 0, 40, 20, 40, 60, 90, 80, 80};
    static const int right[10] = {600, 280, 280, 240, 270, 330, 380, 440, 440, 440};
    // Church-style rests of 3 to 9 bars, in thirds of a line distance x 2.
    static const int churchWidth[7] = {5, 1, 5, 4, 8, 4, 8};
    const int ld = ModelLayout::lineDist(this);
    const bool church = CommonDuration();
    // A rest over several bars without a common duration is drawn to its own width. All later
    // branches therefore see bars only together with a common duration.
    if (bars > 0 && !church) {
        dxLeft = qint16(ld * BaseGap / 256);
        dxRight = qint16(dxLeft + ld * width);
    } else if (bars >= 3) {
        // Longer church-style rests take the widest (9-bar) form.
        dxLeft = 0;
        // Three bars give 256 x 5 x 2 / 3 = 853 at a line distance of 256. The cap at 9 keeps the
        // index inside the seven entries.
        dxRight = qint16(ld * churchWidth[qMin<int>(bars, 9) - 3] * 2 / 3);
    } else if (filler && !ModelLayout::options(ModelLayout::scoreOf(this)).legacyNoteSpacing) {
        dxLeft = 0;
        dxRight = 0;
    } else {
        // Rests of one or two bars also end here and take the entry of step 0.
        const int i = qBound(0, (bars > 0 ? 0 : Step()) + 1, 9);
        const int div = IsSmall() ? 384 : 256;
        dxLeft = qint16(ld * (left[i] + BaseGap) / div);
        dxRight = qint16(ld * (right[i] + BaseGap) / div);
        if (NDots() > 0)
            dxRight = qint16(dxRight + 100 * NDots() + 80);
    }
    // A rest points up by default; a direction set on the voice wins unless the voice suppresses
    // it.
    stemUp = true;
    if (voice && !voice->StemDirSuppressed() && voice->stemDir != 0)
        stemUp = voice->stemDir > 0;
}

void NChord::RecalcMetrics()
{
    // Passing true lets the layout choose the stem direction anew; false would keep the current
    // stemUp.
    RecalcLayout(true);
}

// Decides which heads go on the other side of the stem. It expects heads sorted by rising pitch
// and a final stemUp, because the walk starts at the stem's foot and the result depends on its
// direction.
void NChord::MarkSeconds()
{
    firstDisplacedHead = 0;
    lastDisplacedHead = 0;
    hasDisplacedHeads = false;
    for (int i = 0; i < nHeads; ++i)
        heads[i].SetDisplaced(false);
    auto record = [this](int i) {
        if (!hasDisplacedHeads) {
            firstDisplacedHead = quint8(i);
            lastDisplacedHead = quint8(i);
        } else {
            firstDisplacedHead = quint8(qMin<int>(firstDisplacedHead, i));
            lastDisplacedHead = quint8(qMax<int>(lastDisplacedHead, i));
        }
        hasDisplacedHeads = true;
    };
    // From the head at the stem's foot towards the stem end.
    const int dir = stemUp ? 1 : -1;
    int last = stemUp ? 0 : nHeads - 1;
    for (int i = last + dir; i >= 0 && i < nHeads; i += dir) {
        // Comparison is with the last head left in place, not with the direct neighbour, so
        // clusters alternate. For pitches 0, 1, 2 on an up stem, 1 is displaced and 2 is two steps
        // from 0, so it stays. Heads notated on different staves never collide.
        const bool second = heads[i].Pitch() - heads[last].Pitch() == dir
                            && heads[i].NotationStaff() == heads[last].NotationStaff();
        if (second) {
            heads[i].SetDisplaced(true);
            record(i);
        } else {
            last = i;
        }
    }
    if (ModelLayout::options(ModelLayout::scoreOf(this)).noCollisionManagement)
        return;
    // The user's choice of side applies only when several voices are visible and the chord's
    // horizontal position is not left to the automatic shift.
    if ((noAutoXShift || xShift != 0) && voice && voice->stave && voice->stave->NVoicesVisible() > 1) {
        for (int i = 0; i < nHeads; ++i) {
            if (!heads[i].otherSide)
                continue;
            heads[i].SetDisplaced(!heads[i].IsDisplaced());
            record(i);
        }
    }
}

void NChord::RecalcLayout(bool stemStep)
{
    const Score* score = ModelLayout::scoreOf(this);
    const ModelLayout::Options opt = ModelLayout::options(score);
    const int ld = ModelLayout::lineDist(this);
    // A chord without heads keeps its previous metrics; everything below reads heads[0].
    if (nHeads <= 0)
        return;

    // 1. Extremes by pitch.
    int minP = heads[0].Pitch();
    int maxP = minP;
    bool anyOwnStaff = false;
    // The values of 1000 and -1000 mean that no head was found. lo and hi describe the heads that
    // bound the chord on its own stave, mlo and mhi those moved to another one.
    int lo = 1000, hi = -1000, mlo = 1000, mhi = -1000;
    int n = 0;
    for (int i = 0; i < nHeads; ++i) {
        const int p = heads[i].Pitch();
        const int ns = heads[i].NotationStaff();
        minP = qMin(minP, p);
        maxP = qMax(maxP, p);
        if (ns != 0) {
            anyOwnStaff = true;
            n = ns;
            mlo = qMin(mlo, p);
            mhi = qMax(mhi, p);
        }
        if (ns == 0 || ns == -1)
            lo = qMin(lo, p);
        if (ns == 0 || ns == 1)
            hi = qMax(hi, p);
    }
    if (!anyOwnStaff) {
        lo = minP;
        hi = maxP;
    } else {
        // If every head was moved away from one side, the overall extreme stands in for the
        // missing one.
        if (lo == 1000)
            lo = minP;
        if (hi == -1000)
            hi = maxP;
    }

    // 2. Staff positions.
    int inputPitch = clef.InputPitch();
    layoutBytes[6] = 0;
    if (NotationStaff() != 0) {
        int line = 0;
        int dy = 0;
        if (GetNotationStave(line, dy, 0)) {
            inputPitch += line;
            // Distance to the other stave in line distances, rounded to nearest with the sign
            // handled apart so that up and down round alike: dy 1200 at ld 256 gives 2656 / 512 =
            // 5.
            layoutBytes[6] = qint8(ld > 0 ? (dy >= 0 ? (2 * dy + ld) / (2 * ld) : -((-2 * dy + ld) / (2 * ld))) : 0);
        }
    }
    layoutBytes[0] = qint8(noteMetricsPosition(minP, key, inputPitch));
    layoutBytes[1] = qint8(noteMetricsPosition(maxP, key, inputPitch));
    layoutBytes[2] = qint8(noteMetricsPosition(lo, key, inputPitch));
    layoutBytes[3] = qint8(noteMetricsPosition(hi, key, inputPitch));
    if (n != 0) {
        int line = 0;
        int dy = 0;
        int other = clef.InputPitch();
        if (GetNotationStave(line, dy, n))
            other += line;
        layoutBytes[4] = qint8(noteMetricsPosition(mlo, key, other));
        layoutBytes[5] = qint8(noteMetricsPosition(mhi, key, other));
    } else {
        layoutBytes[4] = -1;
        layoutBytes[5] = 0;
    }
    // The collision passes compare staff positions of chords of one stave.
    _minPitch = layoutBytes[0];
    _maxPitch = layoutBytes[1];
    const int lowest = layoutBytes[2];
    const int highest = layoutBytes[3];

    // 3. Stem direction.
    if (stemStep) {
        // The stem goes up when the heads lie mainly below the middle line: -3 and 1 sum to -2, so
        // up. A sum of zero goes down. The voice's direction overrides this, and the chord's own
        // setting is applied last and wins.
        stemUp = lowest + highest < 0;
        if (voice && !voice->StemDirSuppressed() && voice->stemDir != 0)
            stemUp = voice->stemDir > 0;
        if (StemDir() != 0)
            stemUp = StemDir() > 0;
    }

    // 4. Stem ends.
    yBottom = qint16(-16 * lowest);
    yTop = qint16(-16 * highest);
    const int r = StemLength();
    // With r = 14 and the highest head at -2 this gives -8 x (14 - 4) = -80; the head sits at 32,
    // so the stem is 112/32 = 3.5 line distances long.
    if (stemUp)
        yTop = qint16(-8 * (r + 2 * highest));
    else
        yBottom = qint16(8 * (r - 2 * lowest));

    // 5. Stem shortening of unbeamed notes far from the middle line.
    if (deltaStemLength == 0 && !opt.noStemShortening && TremoloBars() == 0 && beamLayout1 == 0 && r > 0) {
        // f is the step above 2, or 0 when beamLayout2 is set; higher values restrict the
        // shortening.
        const int f = beamLayout2 ? 0 : Step() - 2;
        const bool small = IsSmall();
        const bool smufl = ModelLayout::style(score).SMuFL;
        if (!(smufl && f > 0)) {
            if (stemUp && yTop < -96) {
                // q is the excess beyond three line distances in quarter distances, negative for
                // up stems. Half of it is taken back after limiting: yTop -160 gives q = -8 and
                // ends at -128 for f = 0, but f = 2 limits q to -4 and ends at -144.
                int q = (yTop + 96) / 8;
                if (small && f > 0 && q < -3) {
                    q = -3;
                } else if (q < -4) {
                    if (f > 1 || (f > 0 && small))
                        q = -4;
                    else if (q < -6 && (f > 0 || small))
                        q = -6;
                    else if (q < -8)
                        q = -8;
                }
                yTop = qint16(yTop - 4 * q);
            } else if (!stemUp && yBottom > 96) {
                int q = (yBottom - 96) / 8;
                if (small && f > 0 && q > 3) {
                    q = 3;
                } else if (q > 4) {
                    if (f > 1 && small)
                        q = 4;
                    else if (q > 6 && (f > 0 || small))
                        q = 6;
                    else if (q > 8)
                        q = 8;
                }
                yBottom = qint16(yBottom - 4 * q);
            }
        }
    }

    // 6. Heads on the other side of the stem.
    MarkSeconds();
    const int headWidth = HeadWidth();

    // 7. Accidental columns, from the highest head down.
    int a0 = opt.legacyNoteSpacing ? -8 : 0;
    // Columns are measured leftward from the note in 1/32 of a line distance. Displaced heads on a
    // down stem already fill the first head width, so the accidentals start beyond them.
    if (!stemUp && hasDisplacedHeads)
        a0 = opt.legacyNoteSpacing ? 28 : headWidth * 32 / ld;
    hasAccidentals = false;
    int column = a0;
    int columnPitch = 0;
    int m = 0;
    for (int i = nHeads - 1; i >= 0; --i) {
        NoteHead& h = heads[i];
        const int kind = h.AccidentalKind();
        if (kind == -4) {
            h.SetAccidentalX(0);
            continue;
        }
        // A head at least seven steps below the top of the current column group can reuse the
        // innermost column. From pitches 12, 9 and 4, the 9 moves one column out, while 4 is eight
        // below 12 and starts again at a0.
        if (!hasAccidentals || std::abs(h.Pitch() - columnPitch) > 6) {
            column = a0;
            columnPitch = h.Pitch();
        }
        hasAccidentals = true;
        const int w1 = ModelLayout::accidentalWidth(score, kind, true);
        const int w0 = ModelLayout::accidentalWidth(score, kind, false);
        const int p = (h.AlterParenth() && !opt.legacyNoteSpacing) ? 8 : 0;
        const int distance = column + w1 + p;
        h.SetAccidentalX(distance);
        column += w0 + 2 * p;
        m = qMax(m, column);
        // A manual shift of one quarter distance is 8/32; shifting left (negative) widens the
        // reserved room.
        m = qMax(m, distance - 8 * h.accXShift);
    }

    // 8. Extents.
    static const int widths[10] = {440, 380, 350, 320, 260, 260, 260, 260, 260, 260};
    const int s = Step();
    int c = widths[qBound(0, s + 1, 9)];
    // An unbeamed note of step 3 or more carries a flag, which needs more room on the right when
    // the stem points up.
    if (s >= 3 && beamLayout1 == 0 && beamLayout2 == 0)
        c = stemUp ? 440 : 300;
    if (NDots() > 0)
        c += 100 * NDots() + 40;
    const bool smallGrace = IsSmall() && HasNoDuration();
    const int g = smallGrace ? mulDivRound(BaseGap, 1, 2) : BaseGap;
    int left = ld * g / 256;
    int right = ld * (c + g) / 256;
    if (IsSmall()) {
        // The gap of a small chord without duration was halved above and is halved again here with
        // the rest of the extent; other small chords shrink to two thirds.
        left = smallGrace ? (2 * left + 1) / 4 : (2 * left + 1) / 3;
        right = smallGrace ? (2 * right + 1) / 4 : (2 * right + 1) / 3;
    }
    const int b = headWidth * ld / 512;
    // Displaced heads stand right of an up stem and left of a down stem, so only that side grows.
    if (hasDisplacedHeads) {
        if (stemUp)
            right += 2 * b;
        else
            left += 2 * b;
    }

    // 9. Lyrics.
    if (verses) {
        for (int v = 0; v < verses->size() && v < MaxVerses; ++v) {
            const LyricSyllable* syl = verses->at(v);
            if (!syl || syl->IsEmpty())
                continue;
            if (voice) {
                // The voice's verse range is only widened here, and this happens even when lyric
                // sizes are ignored below.
                voice->firstVerse = qMin(voice->firstVerse, v);
                voice->lastVerse = qMax(voice->lastVerse, v);
            }
            if (!opt.useLyricsSize || !voice || voice->fonts.isEmpty())
                continue;
            // Measured once per font and syllable: systems are laid out again and again.
            const QFont& font = noteMetricsLyricFont(voice->fonts.at(qMin(v, voice->fonts.size() - 1)).LogFont());
            const int w = FontMetrCache::instance().horizontalAdvance(syl->text, font);
            // A hyphen that may be dropped needs no gap, so the next syllable can follow directly.
            const int gap = (opt.maySkipHyphens && syl->hyphen) ? 0 : ld / 4;
            if (!syl->leftAligned) {
                // Centred text spreads by half its width to both sides, while left-aligned text
                // can only push out the right extent.
                right = qMax(right, gap + w / 2 + b);
                left = qMax(left, ld / 4 + w / 2 - b);
            } else if (!syl->noExtentControl) {
                right = qMax(right, gap + w);
            }
        }
    }

    // 10. Accidentals sticking out.
    if (m > 0)
        left = qMax(left, mulDivRound(m + 8, ld, 32));

    // 11. A tie arriving at the first note of a voice in the legacy spacing.
    if (opt.legacyNoteSpacing && TieFlag(false) && time.IsNull() && voice && voice->FirstDurationalObj() == this)
        left = qMax(left, IsSmall() ? 500 : 600);
    // Both extents are stored as positive distances from the chord's origin, the left one measured
    // leftward.
    dxLeft = qint16(left);
    dxRight = qint16(right);
}
