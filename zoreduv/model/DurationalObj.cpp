// Durational objects: note value, grace flags, shifts, beam settings and the
// duration ladder of the editor's double/half command.
#include "model/DurationalObj.h"

#include "base/ZoreduvTools.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"

#include <QtGlobal>

namespace {
// Stands in for the stave's line distance when an object has no voice or stave.
const int durObjStaveDefaultLineDist = 180;
} // namespace

bool DurationalObj::IsDurational() const
{
    return true;
}

bool DurationalObj::IsNote() const
{
    return true;
}

bool DurationalObj::IsMusical() const
{
    return true;
}

// The shift counts quarters of the line distance: at distance 180, a shift of 2 moves the position
// by 90. manualOnly leaves out autoXShift.
int DurationalObj::XPos(bool withShift, bool manualOnly) const
{
    const int shift = manualOnly ? xShift : xShift + autoXShift;
    if (!withShift || shift == 0)
        return x;
    const int ld = (voice && voice->stave) ? voice->stave->LineDist() : durObjStaveDefaultLineDist;
    return x + mulDivRound(ld, shift, 4);
}

int DurationalObj::Order() const
{
    if (HasNoDuration())
        return IsPostGrace() ? 0 : 6;
    return 7;
}

// An object flagged as having no duration gives a default TTime, whatever its step and dots hold.
TTime DurationalObj::Duration() const
{
    if (HasNoDuration())
        return TTime();
    const int s = Step();
    if (tuplet.IsIrregular())
        return TTime(s, NDots(), tuplet);
    return TTime(s, NDots());
}

NoteObj* DurationalObj::NextObj() const
{
    // The linked object lies between this one and the next list entry, so it comes first.
    if (linkedObj)
        return linkedObj;
    if (!voice)
        return nullptr;
    const int i = voice->objects.indexOf(const_cast<DurationalObj*>(this));
    return (i >= 0 && i + 1 < voice->objects.size()) ? voice->objects.at(i + 1) : nullptr;
}

NoteObj* DurationalObj::PrevObj() const
{
    if (!voice)
        return nullptr;
    const int i = voice->objects.indexOf(const_cast<DurationalObj*>(this));
    if (i <= 0)
        return nullptr;
    NoteObj* prev = voice->objects.at(i - 1);
    // Mirrors NextObj: what is linked to the earlier entry stands between the two.
    return prev->linkedObj ? prev->linkedObj : prev;
}

void DurationalObj::SetStep(int durStep)
{
    step = qint8(durStep);
}

int DurationalObj::Step() const
{
    return step;
}

void DurationalObj::SetSmall(bool small)
{
    durFlags = small ? (durFlags | SmallFlag) : (durFlags & ~SmallFlag);
}

int DurationalObj::BeamOffset() const
{
    return beamShift;
}

void DurationalObj::SetBeamOffset(int offset)
{
    beamShift = qBound(-256, offset, 255);
}

int DurationalObj::BeamSlope() const
{
    return beamGradient;
}

void DurationalObj::SetBeamSlope(int slope)
{
    beamGradient = qBound(-256, slope, 255);
}

int DurationalObj::StemDir() const
{
    return 0;
}

void DurationalObj::SetFiller(bool /*filler*/)
{
}

// ---- note value and flags --------------------------------------------------------

int DurationalObj::NDots() const
{
    return durFlags & DotsMask;
}

void DurationalObj::SetNDots(int dots)
{
    // Only the low two bits of dots are kept, giving 0 to 3, so the other flags in the byte
    // survive.
    durFlags = quint8((durFlags & ~DotsMask) | (dots & DotsMask));
}

bool DurationalObj::HasNoDuration() const
{
    return durFlags & NoDurationFlag;
}

void DurationalObj::SetNoDuration(bool on)
{
    durFlags = on ? (durFlags | NoDurationFlag) : (durFlags & ~NoDurationFlag);
}

bool DurationalObj::IsPostGrace() const
{
    return durFlags & PostGraceFlag;
}

void DurationalObj::SetPostGrace(bool on)
{
    durFlags = on ? (durFlags | PostGraceFlag) : (durFlags & ~PostGraceFlag);
}

bool DurationalObj::IsSmall() const
{
    return durFlags & SmallFlag;
}

bool DurationalObj::IsInvisible() const
{
    return durFlags & InvisibleFlag;
}

void DurationalObj::SetInvisible(bool on)
{
    durFlags = on ? (durFlags | InvisibleFlag) : (durFlags & ~InvisibleFlag);
}

bool DurationalObj::DotsInvisible() const
{
    // The stored flag has no effect while the voice reports StemDirSuppressed.
    return dotsInvisible && !(voice && voice->StemDirSuppressed());
}

void DurationalObj::SetDotsInvisible(bool on)
{
    dotsInvisible = on;
}

void DurationalObj::SetTuplet(const Tuplet& t)
{
    tuplet = t;
}

bool DurationalObj::IsIrregular() const
{
    return tuplet.IsIrregular();
}

int DurationalObj::HorShift(bool manualOnly) const
{
    return manualOnly ? xShift : xShift + autoXShift;
}

void DurationalObj::SetHorShift(int shift)
{
    xShift = qint8(shift);
    // A new manual shift drops the automatic one, so HorShift then returns the same value in both
    // modes.
    autoXShift = 0;
}

void DurationalObj::SetBeam(int mode)
{
    beam = quint8(mode);
}

// Spacing is taken from the full thickness before small beams are thinned. Thickness 16 gives
// spacing 27 and thickness 16, or 18 and (32 + 1) / 3 = 11 when small.
int DurationalObj::BeamSpacing(bool small, int thickness, int& outThickness)
{
    int spacing;
    if (small) {
        spacing = thickness * 18 / 16;
        thickness = (2 * thickness + 1) / 3;
    } else {
        spacing = thickness * 27 / 16;
    }
    outThickness = thickness;
    if (thickness >= 2 && spacing >= 2 * thickness)
        return 2 * thickness - 1;
    return spacing;
}

int DurationalObj::NumberPlacement() const
{
    // The low two bits of step hold the placement: 1 gives -1, 2 gives 1, and 0 or 3 gives 0.
    static const int placements[4] = {0, -1, 1, 0};
    return placements[step & 3];
}

void DurationalObj::SetNumberPlacement(int placement)
{
    const int bits = placement < 0 ? 1 : (placement > 0 ? 2 : 0);
    // Clearing just the low two bits keeps the style bit that CommonDuration reads.
    step = qint8((step & ~3) | bits);
}

bool DurationalObj::CommonDuration() const
{
    return (step & 8) == 0;
}

void DurationalObj::SetCommonDuration(bool on)
{
    step = qint8(on ? (step & ~8) : (step | 8));
}

// ---- the duration ladder -----------------------------------------------------------

bool DurationalObj::StepDuration(int kind, bool apply)
{
    if (IsRest()) {
        auto* rest = static_cast<Rest*>(this);
        // A rest with bars is changed by its bar count and returns before the ladder below,
        // because its step byte holds placement and style bits instead of a note value.
        if (rest->bars > 0) {
            const int bars = rest->bars;
            const bool barStyle = !CommonDuration();
            bool possible = false;
            switch (kind) {
            case 1: possible = bars < (barStyle ? 100 : 9); break;
            // Doubling 50 gives 100 and doubling 4 gives 8, so the result stays within the 100 or
            // 9 bars that adding one can reach.
            case 2: possible = bars < (barStyle ? 51 : 5); break;
            case -1:
            case -2: possible = bars > 1; break;
            default: break;
            }
            if (!possible || !apply)
                return possible;
            switch (kind) {
            // The division rounds down, so 5 bars become 2; the bars > 1 test keeps the result at
            // 1 or more.
            case -2: rest->SetNBars(bars / 2); break;
            case -1: rest->SetNBars(bars - 1); break;
            case 1: rest->SetNBars(bars + 1); break;
            case 2: rest->SetNBars(bars * 2); break;
            default: break;
            }
            return true;
        }
    }

    const int d = NDots();
    const int s = Step();
    bool possible = false;
    switch (kind) {
    // A higher step is a shorter value. Dots count against the limit: step 5 with one dot can be
    // halved, step 6 with one dot cannot.
    case -2: possible = d + s < 7; break;
    case -1: possible = s < 7 || (s == 7 && d > 0); break;
    // An undotted step -1 can still take a dot, except on a rest.
    case 1: possible = s >= 0 || (!IsRest() && s == -1 && d == 0); break;
    case 2: possible = s >= 0; break;
    default: break;
    }
    if (!possible || !apply)
        return possible;

    switch (kind) {
    case -2:
        SetStep(s + 1);
        break;
    case -1:
        // Going down, a plain value becomes the next shorter one with a dot: step 2 turns into
        // dotted step 3, and the next call drops that dot. Step 7 is entered without a dot.
        if (d == 0) {
            SetStep(s + 1);
            SetNDots(s + 1 < 7 ? 1 : 0);
        } else {
            SetNDots(0);
        }
        break;
    case 1:
        // Step 7 goes straight to a plain step 6, matching the way down.
        if (s == 7) {
            SetStep(6);
        } else if (d == 0) {
            SetNDots(1);
        } else {
            SetStep(s - 1);
            SetNDots(0);
        }
        break;
    case 2:
        SetStep(s - 1);
        break;
    default:
        break;
    }
    return true;
}

// The base part is left to CopyBaseTo. step and durFlags are copied raw, so a step or dot count
// given to the target's constructor is overwritten.
void DurationalObj::CopyDurationalFieldsTo(DurationalObj* target) const
{
    target->step = step;
    target->stemUp = stemUp;
    for (int i = 0; i < 5; ++i)
        target->beamGeometry[i] = beamGeometry[i];
    target->dxLeft = dxLeft;
    target->dxRight = dxRight;
    target->xShift = xShift;
    target->autoXShift = autoXShift;
    target->noAutoXShift = noAutoXShift;
    target->durFlags = durFlags;
    target->dotsInvisible = dotsInvisible;
    target->tuplet = tuplet;
    target->beamGroupLength = beamGroupLength;
    target->graceGroupLength = graceGroupLength;
    target->beamLayout1 = beamLayout1;
    target->beamLayout2 = beamLayout2;
    target->tempo = tempo;
    target->beamShift = beamShift;
    target->beamGradient = beamGradient;
    target->beam = beam;
}
