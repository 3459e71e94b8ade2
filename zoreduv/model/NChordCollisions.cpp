// Chords of two voices of one stave that meet in one column: one of them is
// shifted sideways by its stem side and size, and the accidentals of both
// are moved apart.
#include "model/NChord.h"

#include "model/ModelLayoutAccess.h"

namespace {

// The chord of voice at exactly the time of c, when it may be shifted automatically.
NChord* chordCollisionsPartnerAt(const VozOvudo* voice, const NChord* c)
{
    const int k = voice->INoteObjAt(c->time, 7);
    NoteObj* obj = voice->GetNoteObj(k);
    // The index found may belong to an object that starts at another time, so the start is
    // compared again: the partner must be a chord beginning exactly with c.
    if (!obj || obj->Type() != NoteObj::TypeChord || obj->time != c->time)
        return nullptr;
    auto* r = static_cast<NChord*>(obj);
    // A partner that was moved by hand or is barred from automatic shifting yields null, and the
    // pair is then skipped altogether: c is not shifted against it either.
    return (r->xShift == 0 && !r->noAutoXShift) ? r : nullptr;
}

// y of a head in 1/32 of a line distance, growing downwards.
int chordCollisionsHeadY(const NChord* c, int head)
{
    // One staff step is half a line distance, hence 16. A head two steps higher than another gets
    // a value smaller by 32.
    return 16 * c->RelLine(head);
}

// Vertical reach of an accidental below and above its head, in staff steps.
void chordCollisionsReach(int kind, int& below, int& above)
{
    // Kind -4, meaning no accidental, would land in this branch too; the caller skips such heads
    // before asking for a reach.
    if (kind <= -1) {
        below = 2;
        above = 4;
    } else if (kind == 2) {
        below = 2;
        above = 2;
    } else {
        below = 3;
        above = 3;
    }
}

} // namespace

// Makes sure the space reserved left of the chord covers the accidental of this head, and returns
// true when the layout had to be recalculated. Only the automatic shift enters the sum, because
// the callers touch heads without a manual shift only.
bool NChord::CheckAccidentalRoom(int head)
{
    const int ld = ModelLayout::lineDist(this);
    const NoteHead& h = heads[head];
    // AccidentalX counts 1/32 of a line distance and accAutoXShift counts quarters, hence the
    // factor 8. A shift to the left is negative and so raises the need: distance 40 with shift -2
    // asks for 40 + 16 + 40 = 96, three line distances.
    if (dxLeft < (h.AccidentalX() - 8 * h.accAutoXShift + 40) * ld / 32) {
        RecalcLayout(false);
        return true;
    }
    return false;
}

// Moves the accidentals of this chord by the difference between the two chords' shifts. If this
// chord was shifted by 2 and the other by 0, delta is -2 and the accidental goes back left by what
// its head went right. The delta is added to the shift already stored, so each further call moves
// the accidental again.
bool NChord::LayoutAccidentalCollision(NChord* other)
{
    bool result = false;
    const int delta = (other->autoXShift + other->xShift) - (autoXShift + xShift);
    for (int i = 0; i < nHeads; ++i) {
        NoteHead& h = heads[i];
        if (h.AccidentalKind() == -4 || h.accXShift != 0)
            continue;
        const int y = chordCollisionsHeadY(this, i);
        // Only heads level with the other chord are affected, with a margin of 48, that is one and
        // a half line distances or three staff steps, beyond its top and bottom.
        if (y > other->yTop - 48 && y < other->yBottom + 48) {
            h.accAutoXShift = qint8(h.accAutoXShift + delta);
            if (CheckAccidentalRoom(i))
                result = true;
        }
    }
    return result;
}

// Compares this chord with the chords of the voices before its own, so a pair is handled once,
// from the voice with the higher index; the first voice has nothing to compare. Either chord of
// the pair may end up shifted. True means that something was laid out anew.
bool NChord::UpdateVoiceCollision()
{
    if (xShift != 0 || noAutoXShift || !voice || !voice->stave)
        return false;
    const Stave* stave = voice->stave;
    const int v = voice->FindIndex();
    if (v < 1)
        return false;
    const bool noCollisionManagement =
        ModelLayout::options(ModelLayout::scoreOf(this)).noCollisionManagement;
    const bool flagged = Step() > 2 && beamLayout1 == 0 && beamLayout2 == 0;
    // The wide shift 5 is for an unbeamed chord with a Step() above 2 while collision management
    // is on. It is decided by this chord, even where r is the one that moves.
    const int code = (!noCollisionManagement && flagged) ? 5 : 2;
    bool result = false;
    for (int k = 0; k < v; ++k) {
        if (stave->IsVoiceSuppressed(k))
            continue;
        NChord* r = chordCollisionsPartnerAt(stave->GetVoice(k), this);
        if (!r)
            continue;
        // Extents that only touch still pass here; two of the branches below sort out that case
        // themselves. Chords that do not share the same x are left alone.
        if (!(yTop <= r->yBottom && r->yTop <= yBottom) || XPos(true, false) != r->XPos(true, false))
            continue;
        NChord* shifted = nullptr;
        int shift = 0;
        bool accidentalsOfC = hasAccidentals;
        bool accidentalsOfR = false;
        // With both stems up the chord reaching further down the page gives way, y growing
        // downwards. Equal bottoms leave both in place.
        if (stemUp && r->stemUp) {
            if (yBottom > r->yBottom)
                shifted = this;
            else if (yBottom < r->yBottom)
                shifted = r;
            shift = code;
        } else if (!stemUp && !r->stemUp) {
            // With both stems down the tops decide first: r top 0 against own top 32 shifts this
            // chord by 2. The bottoms count only when this chord does not start lower than r.
            if (r->yTop < yTop)
                shifted = this;
            else if (yBottom < r->yBottom)
                shifted = r;
            shift = 2;
        } else if (!stemUp && r->stemUp) {
            // After the overlap test above this rejects just one case, extents that meet exactly
            // at one y.
            if (!(r->yBottom > yTop))
                continue;
            // Head 0 is the lowest one, as OrderHeads sorts by ascending pitch. The 16 added is
            // half a line distance, so o is the lower edge of this chord's lowest head and t the
            // middle of r's.
            const int o = chordCollisionsHeadY(this, 0) + 16;
            const int t = chordCollisionsHeadY(r, 0);
            if (o >= r->yTop || yBottom >= t) {
                shifted = r;
                // Chords of different size get their own amounts. With t = 64, a small chord
                // ending at 40 stays above 48, the upper edge of r's lowest head, and 1 is enough;
                // ending at 50 it needs 2.
                if (IsSmall() && !r->IsSmall())
                    shift = yBottom < t - 16 ? 1 : 2;
                else if (r->IsSmall() && !IsSmall())
                    shift = o >= r->yTop ? 3 : 2;
                else
                    shift = code;
            }
            accidentalsOfR = r->hasAccidentals;
        } else {
            // The mirrored case, own stem up and the other down: exact contact is no collision,
            // and here this chord is the one that moves, never r.
            if (yBottom == r->yTop)
                continue;
            const int o = chordCollisionsHeadY(this, 0) - 16;
            const int a = chordCollisionsHeadY(r, 0);
            if (r->yBottom >= o || a >= yTop) {
                shifted = this;
                if (IsSmall() == r->IsSmall())
                    shift = 2;
                else if (IsSmall())
                    shift = a + 16 >= yTop ? 3 : 2;
                else
                    shift = r->yBottom < o ? 1 : 2;
            }
        }
        if (!shifted)
            continue;
        // The shift has to be stored before the accidentals are handled, since
        // LayoutAccidentalCollision reads autoXShift of both chords.
        shifted->autoXShift = qint8(shift);
        // The link is set in both directions. When chords of several earlier voices collide with
        // this one, partner ends up as the last of them.
        partner = r;
        r->partner = this;
        result = true;
        const bool sameSide = stemUp == r->stemUp;
        // With stems on the same side the accidentals follow only if this chord itself carries a
        // shift; with opposite stems they are adjusted whichever chord moved.
        if (accidentalsOfC && (!sameSide || autoXShift > 0) && LayoutAccidentalCollision(r))
            result = true;
        if (accidentalsOfR && r->LayoutAccidentalCollision(this))
            result = true;
    }
    return result;
}

// Separates overlapping accidentals of this chord and of chords in earlier voices standing at the
// same x. Pairs of heads are tested from the top down, and one accidental of an overlapping pair
// is moved left of the other.
bool NChord::UpdateAccidentalCollision()
{
    if (!hasAccidentals || xShift != 0 || noAutoXShift || !voice || !voice->stave)
        return false;
    const int v = voice->FindIndex();
    if (v <= 0)
        return false;
    const int ld = ModelLayout::lineDist(this);
    const Score* score = ModelLayout::scoreOf(this);
    const Stave* stave = voice->stave;
    bool result = false;
    for (int i = 0; i < v; ++i) {
        const VozOvudo* other = stave->GetVoice(i);
        const int k = other->INoteObjAt(time, 7);
        if (k < 0 || k >= other->NNoteObjs())
            continue;
        NoteObj* obj = other->GetNoteObj(k);
        if (obj->Type() != TypeChord || obj->time != time)
            continue;
        auto* o = static_cast<NChord*>(obj);
        if (o->XPos(false, false) != XPos(false, false) || !o->hasAccidentals || o->xShift != 0 || o->noAutoXShift)
            continue;
        for (int hi = nHeads - 1; hi >= 0; --hi) {
            NoteHead& h = heads[hi];
            const int kc = h.AccidentalKind();
            if (kc == -4 || h.shape == NoteHead::ShapeNone)
                continue;
            const int sc = -RelLine(hi);
            for (int gi = o->nHeads - 1; gi >= 0; --gi) {
                NoteHead& g = o->heads[gi];
                const int ko = g.AccidentalKind();
                if (ko == -4 || g.shape == NoteHead::ShapeNone)
                    continue;
                const int so = -o->RelLine(gi);
                // The same accidental at the same staff position is left as it is, so that the two
                // signs coincide instead of standing side by side.
                if (sc == so && kc == ko)
                    continue;
                int bc = 0, ac = 0, bo = 0, ao = 0;
                chordCollisionsReach(kc, bc, ac);
                chordCollisionsReach(ko, bo, ao);
                // Strict comparison, so reaches that only meet do not collide. Two accidentals of
                // kind 2 at steps 0 and 4 span -2..2 and 2..6 and stay where they are.
                if (!(sc - bc < so + ao && so - bo < sc + ac))
                    continue;
                const int wc = ModelLayout::accidentalWidth(score, kc, false) * ld / 32;
                const int wo = ModelLayout::accidentalWidth(score, ko, false) * ld / 32;
                // Base distance and width are in 1/32 of a line distance, the two shifts in
                // quarters; ld brings them to the same unit as XPos.
                const int xc = XPos(true, false) - h.AccidentalX() * ld / 32 + (h.accXShift + h.accAutoXShift) * ld / 4;
                const int xo = o->XPos(true, false) - g.AccidentalX() * ld / 32
                               + (g.accXShift + g.accAutoXShift) * ld / 4;
                const int cx = XPos(true, false);
                const int ox = o->XPos(true, false);
                // The accidental of the chord further left moves, and at equal x the one of the
                // lower head. If that accidental has a manual shift, neither is moved.
                if (cx < ox || (cx == ox && sc < so)) {
                    if (h.accXShift == 0) {
                        // The shift puts the right edge of this accidental on the left edge of the
                        // other. Starting unshifted with xo = xc = 100, wc = 24 and ld = 32 it is
                        // -24 * 4 / 32 = -3 quarters, which puts it at 76..100.
                        h.accAutoXShift = qint8((xo - xc - wc) * 4 / ld);
                        if (CheckAccidentalRoom(hi))
                            result = true;
                    }
                } else if (g.accXShift == 0) {
                    g.accAutoXShift = qint8((xc - xo - wo) * 4 / ld);
                    if (o->CheckAccidentalRoom(gi))
                        result = true;
                }
            }
        }
    }
    return result;
}
