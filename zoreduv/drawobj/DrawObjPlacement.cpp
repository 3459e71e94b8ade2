// Placement of drawing objects: the placement operations on the anchor mode,
// the visibility test, vertical placement outside the stave and the notes,
// the side choice, minimal distance, margins, placement classes and levels.
#include "drawobj/DrawObj.h"

#include "base/ZoreduvTools.h"
#include "drawobj/DrawObjList.h"
#include "layout/LayoutBracket.h"
#include "model/DurationalObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <algorithm>

namespace {

// These numbers are the values held in anchorMode.placementHint, where -1 asks for the kind's
// default. They must keep their values, as IsLineAligned compares against the bare numbers; 8 has
// no name here.
enum Hint {
    HintDownBow = 0, HintDownStroke = 1, HintUpBow = 2, HintUpStroke = 3, HintDynamics = 4, HintPedal = 5,
    HintJump = 6, HintBreathMark = 7, HintSystemTitle = 9, HintMovementTitle = 10, HintChordSymbol = 11,
    HintTempoMarking = 12, HintRehearsalMark = 13, HintPerformanceInstruction = 14, HintFingering = 15,
    HintChordDiagram = 16
};

// Both ends belong to the range.
bool in(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

bool oneOf(int v, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), v) != values.end();
}

// Null when the note, its voice or the voice's stave is missing, so callers test the result once
// instead of each link.
const Stave* staveOf(const NoteObj* note)
{
    return (note && note->voice) ? note->voice->stave : nullptr;
}

// The stave asks for dynamics and like marks above it: least form, above when lyrics stand below.
bool staveWantsMarksAbove(const Stave* stave)
{
    return stave && stave->HasLyricsBelow();
}

bool isPictureKind(int kind)
{
    return kind == DrawObj::TypeMetafile || kind == DrawObj::TypePixmap || kind == DrawObj::TypeSvg;
}

} // namespace

// ---- placement operations ---------------------------------------------------------------------

int DrawObj::GetPlacement() const { return anchorMode.placement; }
bool DrawObj::IsAutoPlacement() const { return anchorMode.placement == AnchorMode::PlacementAuto; }
bool DrawObj::IsSemiAutoPlacement() const { return anchorMode.placement == AnchorMode::PlacementSemiAuto; }
bool DrawObj::IsManualPlacement() const { return anchorMode.placement == AnchorMode::PlacementManual; }
int DrawObj::GetPlacementFlags() const { return anchorMode.placementFlags; }

// Placement decisions should read the hint through here; the raw field may be -1, which matches no
// named hint.
int DrawObj::EffectivePlacementHint() const
{
    return anchorMode.placementHint == -1 ? DefaultPlacementHint() : anchorMode.placementHint;
}

void DrawObj::SetPlacement(int mode)
{
    // A slur takes no semi-automatic mode. A request for it works as a toggle: an automatic slur
    // becomes manual, any other becomes automatic.
    if (effObjType() == TypeSlur && mode == AnchorMode::PlacementSemiAuto)
        mode = IsAutoPlacement() ? AnchorMode::PlacementManual : AnchorMode::PlacementAuto;
    AnchorMode m;
    GetAnchorMode(m);
    m.SetPlacementMode(mode);
    SetAnchorMode(m);
}

void DrawObj::SetPlacementHint(int hint)
{
    // A hint the kind does not support falls back to -1, so the default applies instead of a
    // foreign hint.
    if (hint != -1 && !SupportedPlacementHints().contains(hint))
        hint = -1;
    AnchorMode m;
    GetAnchorMode(m);
    m.placementHint = hint;
    SetAnchorMode(m);
}

void DrawObj::UpdateAutoPlacementHint(bool force)
{
    // An explicit hint or manual placement is left alone even with force, which lifts only the
    // owner and page tests below.
    if (IsManualPlacement() || anchorMode.placementHint >= 0)
        return;
    if (!force && (!owner || IsPageObject()))
        return;
    SetPlacementHint(DefaultPlacementHint());
}

// Every test that applies must pass. For a chord with its stem down in a voice of direction 0,
// flags 1 and 3 are both needed, and then flag 5 or 6 according to the score.
bool DrawObj::IsVisible() const
{
    if (!owner)
        return true;
    const AnchorMode& m = anchorMode;
    // Stem and voice tests concern chords only; other owners go straight to the score test.
    if (!IsPageObject() && !m.IsAllVisible() && owner->IsChord()) {
        const auto* chord = static_cast<const DurationalObj*>(owner);
        if (!m.IsVisibilityFlag(chord->stemUp ? 0 : 1))
            return false;
        const int dir = owner->voice ? owner->voice->StemDir(true) : 0;
        if (!m.IsVisibilityFlag(dir < 0 ? 2 : dir == 0 ? 3 : 4))
            return false;
    }
    const Score* score = OwnerScore();
    // Without a score the object is judged by flag 5, as in a score with that layout flag set.
    const bool multiPart = score ? score->layout.SingleFlag(2) : true;
    return m.IsVisibilityFlag(multiPart ? 5 : 6);
}

bool DrawObj::IsLineAligned() const
{
    if (IsPageObject())
        return false;
    const int hint = EffectivePlacementHint();
    const int kind = effObjType();
    return oneOf(hint, {1, 3, 4, 5, 11, 12, 13, 16}) || kind == TypeWedge || kind == TypeVolta;
}

// ---- vertical placement --------------------------------------------------------------------------

bool DrawObj::PlaceVertically(int mode, int* side, int how)
{
    // Moves the object clear of the stave on one side, 1 for above and -1 for below. Mode 0 does
    // nothing, mode 1 also clears the notes at both ends and resets x, and other modes heed the
    // stave alone. With how 0 the bounding box is placed, otherwise the anchor positions are.
    // False means that nothing was moved.
    if (mode == 0 || !owner || IsPageObject())
        return false;
    const Stave* stave = staveOf(owner);
    const System* system = stave ? stave->system : nullptr;
    if (!system)
        return false;
    NoteObj* end = EndNote();
    int s = side ? *side : 0;
    // Side 0 asks for the default side, and a kind without one goes above. The choice is written
    // back so that the caller learns it.
    if (s == 0) {
        s = DefaultSide();
        if (s == 0)
            s = 1;
    }
    if (side)
        *side = s;
    QPoint p1 = GetPos1();
    QPoint p2 = end ? GetPos2() : QPoint();
    const int y2 = p2.y();
    // Positions count in 32nds of the stave scale, so an end on the same note as the start is set
    // 64, two scales, to the right to keep the object from collapsing.
    if (mode == 1) {
        p1.setX(0);
        if (end)
            p2.setX(NoteRange() != 0 ? 0 : 64);
    }
    const int scale = StaveScale();
    const int half = scale / 2;
    const int top = stave->ContentTop();
    const int bottom = stave->ContentBottom();
    const bool above = s == 1;
    // The extreme point of a note relative to its anchor: its highest point above, its lowest below.
    auto extreme = [this, above](NoteObj* note) {
        // GetXRefPoint takes the alignment from the object passed to it, so the field is lent 4 or
        // 5 for the call. It must be restored before returning, or measuring would change the
        // object.
        DrawObj* self = const_cast<DrawObj*>(this);
        const quint8 saved = self->anchorMode.vertAlign;
        self->anchorMode.vertAlign = above ? 4 : 5;
        const int y = note->GetXRefPoint(this).y();
        self->anchorMode.vertAlign = saved;
        return y;
    };
    // y grows downwards, so the further point is the smaller y above and the greater one below.
    auto further = [above](int a, int b) { return above ? qMin(a, b) : qMax(a, b); };
    if (how == 0) {
        // This branch works in scene units, as the bounding box does, hence the offsets of stave
        // and system.
        int limit = (above ? top : bottom) + stave->y + system->y;
        if (mode == 1) {
            limit = further(limit, extreme(owner) + AnchorPoint(false).y());
            if (end)
                limit = further(limit, extreme(end) + AnchorPoint(true).y());
        }
        QRect r;
        BoundingRect(r, nullptr);
        // The box edge facing the stave ends half a scale beyond the limit. Above, with scale 16,
        // limit 100 and bottom 120, the move is 100 - 120 - 8 = -28, which puts the bottom at 92.
        const int sceneDelta = above ? (limit - r.bottom() - half) : (limit - r.top() + half);
        // The box stands where the rounded scene position puts it; the move is
        // taken from the unrounded one, so that the object lands on the same
        // point wherever it starts (a second layout moves nothing).
        const int rounding = ScaleValue(p1.y()) * 32 - p1.y() * scale;
        const int delta = mulDivRound(sceneDelta * 32 + rounding, 1, scale);
        p1.ry() += delta;
        // The end takes the same move as the start, so the slant is kept.
        if (end)
            p2.setY(y2 + delta);
    } else {
        // l is the target for the start and m for the end; they differ only when the notes are
        // taken into account.
        int l = above ? top : bottom;
        int m = l;
        if (mode == 1) {
            l = further(l, extreme(owner));
            if (end)
                m = further(m, extreme(end));
        }
        // s carries the direction: the half scale is subtracted above and added below. With scale
        // 16, a bottom of 64 gives (64 + 8) * 32 / 16 = 144.
        l = mulDivRound(l - s * half, 32, scale);
        m = mulDivRound(m - s * half, 32, scale);
        // Here each end goes to its own target, so the slant may change; the last branch moves
        // both ends alike.
        if (how == 2 && mode == 1) {
            p1.setY(l);
            if (end)
                p2.setY(m);
        } else if (!end) {
            p1.setY(l);
        } else {
            const int dl = l - p1.y();
            const int dm = m - y2;
            // The larger move outwards wins so that both ends clear their targets: above, -20 and
            // -35 give -35 for both.
            const int move = further(dl, dm);
            p2.setY(y2 + move);
            p1.ry() += move;
        }
    }
    SetPos1(p1);
    if (end)
        SetPos2(p2);
    return true;
}

// The first rule that matches decides, so the order carries meaning. 0 means no preference, which
// PlaceVertically turns into above.
int DrawObj::DefaultSide() const
{
    if (!owner || IsPageObject() || (IsManualPlacement() && rawAnchor == 0))
        return 0;
    const int hint = EffectivePlacementHint();
    const int kind = effObjType();
    const int glyph = SingleGlyph();
    if (kind == TypeVolta || kind == TypeOctaveClef)
        return 0;
    if (hint == HintPedal)
        return -1;
    // Must stand before the jump rule, which would send these two glyphs below.
    if (glyph == 0xE047 || glyph == 0xE048)
        return 1;
    if (hint == HintJump)
        return -1;
    if (oneOf(hint, {HintSystemTitle, HintMovementTitle, HintTempoMarking, HintRehearsalMark}))
        return 1;
    if (InBracePair(1))
        return 1;
    if (InBracePair(-1))
        return -1;
    // A mark belonging to one voice goes to that voice's stem side. This comes before the slur and
    // bracket rule, so even those get a side in a voice with a direction.
    const int voiceDir = owner->voice ? owner->voice->StemDir(true) : 0;
    if (voiceDir != 0 && anchorMode.scope == AnchorMode::ScopeVoice)
        return voiceDir > 0 ? 1 : -1;
    if (kind == TypeSlur || kind == TypeBracket)
        return 0;
    const Stave* stave = staveOf(owner);
    if (hint == HintDynamics || kind == TypeWedge)
        return (staveWantsMarksAbove(stave) || (stave && stave->HasBracePartner(1))) ? 1 : -1;
    if (hint == HintPerformanceInstruction)
        return (staveWantsMarksAbove(stave) || (stave && stave->HasBracePartner(1))) ? 1 : -1;
    // These marks go to the side away from the stem, below the chord when the stem points up.
    if (owner->IsChord()
        && (in(glyph, 0xE4A0, 0xE4BF) || oneOf(glyph, {0xE1E7, 0xE614, 0xE630, 0xE633, 0xE871})
            || hint == HintFingering))
        return static_cast<const DurationalObj*>(owner)->stemUp ? -1 : 1;
    return 1;
}

bool DrawObj::InBracePair(int dir) const
{
    // Having a partner stave is not enough; the object itself must have brace scope.
    if (anchorMode.scope != AnchorMode::ScopeBrace || !owner || IsPageObject())
        return false;
    const Stave* stave = staveOf(owner);
    return stave && stave->HasBracePartner(dir);
}

// ---- margins and minimal distance -------------------------------------------------------------------

QRect DrawObj::PlacementMargins() const
{
    // The rectangle is only a carrier for four margins, so its width and height mean nothing.
    // Manually placed objects with raw anchor 0 and page objects get none.
    if ((IsManualPlacement() && rawAnchor == 0) || !owner || IsPageObject())
        return QRect(0, 0, 0, 0);
    const int scale = StaveScale();
    int vertical = 0;
    int horizontal = 0;
    switch (EffectivePlacementHint()) {
    case HintPedal: case HintJump: case HintChordSymbol: case HintTempoMarking:
        vertical = roundToInt(0.4 * scale);
        break;
    case HintSystemTitle:
        vertical = scale;
        horizontal = scale;
        break;
    case HintMovementTitle:
        vertical = scale;
        horizontal = scale / 2;
        break;
    case HintRehearsalMark:
        // With scale 16 this gives 11 vertically (11.2 rounded) and 5 horizontally, as the halving
        // drops the fraction.
        vertical = roundToInt(0.7 * scale);
        horizontal = vertical / 2;
        break;
    default:
        break;
    }
    // left, top, right, bottom
    return QRect(QPoint(horizontal, vertical), QPoint(horizontal, vertical));
}

namespace {

// The minimal distance in scene units and the raw anchor's y; false when the rule does not apply.
bool minDistRule(const DrawObj& obj, int& d, int& ay)
{
    // d and ay are set only when the rule applies, so callers must test the result before using
    // them.
    if (!obj.IsManualPlacement() || obj.rawAnchor != 0 || obj.anchorMode.minDistY == 0 || !obj.owner
        || obj.IsPageObject())
        return false;
    // One unit of minDistY is half a stave scale: 3 units at scale 16 give 3 * 16 * 16 / 32 = 24.
    d = mulDivRound(obj.anchorMode.minDistY * 16, obj.StaveScale(), 32);
    ay = obj.AnchorPointAlt().y();
    return true;
}

// The move (0 when none) that keeps y at least d from ay on the given side.
int minDistMove(int y, int d, int ay, bool above)
{
    // Above, the result is zero or negative, below it is zero or positive. With ay 100 and d 24, a
    // y of 90 above moves by -14 to 76, while 60 is far enough and stays.
    if (above)
        return (ay - y < d) ? (ay - d) - y : 0;
    return (y - ay < d) ? (ay + d) - y : 0;
}

} // namespace

void DrawObj::ApplyMinDistY(int& y, bool above) const
{
    int d = 0;
    int ay = 0;
    if (minDistRule(*this, d, ay))
        y += minDistMove(y, d, ay, above);
}

void DrawObj::ApplyMinDistY(QRect& rect, bool above) const
{
    int d = 0;
    int ay = 0;
    if (!minDistRule(*this, d, ay))
        return;
    // The signs pick the edge that matters: a negative move arises only above, where the bottom
    // edge is nearest the anchor, a positive one only below, where the top edge is.
    const int bottomMove = minDistMove(rect.bottom(), d, ay, above);
    const int topMove = minDistMove(rect.top(), d, ay, above);
    if (bottomMove < 0)
        rect.translate(0, bottomMove);
    else if (topMove > 0)
        rect.translate(0, topMove);
}

void DrawObj::ApplyMinDistY(QPoint* points, int count, bool above) const
{
    int d = 0;
    int ay = 0;
    // The count is tested before points[0] is read.
    if (count <= 0 || !minDistRule(*this, d, ay))
        return;
    int lo = points[0].y();
    int hi = lo;
    for (int i = 1; i < count; ++i) {
        lo = qMin(lo, points[i].y());
        hi = qMax(hi, points[i].y());
    }
    const int hiMove = minDistMove(hi, d, ay, above);
    const int loMove = minDistMove(lo, d, ay, above);
    // One move serves all points, taken from the one nearest the anchor, so the shape is not bent.
    const int move = hiMove < 0 ? hiMove : (loMove > 0 ? loMove : 0);
    for (int i = 0; move != 0 && i < count; ++i)
        points[i].ry() += move;
}

bool DrawObj::IsWithinMinDistY(int y1, int y2) const
{
    int d = 0;
    int ay = 0;
    if (!minDistRule(*this, d, ay))
        return false;
    const int lo = qMin(y1, y2);
    const int hi = qMax(y1, y2);
    // True when the span touches the band from ay - d to ay + d, ends included. With ay 100 and d
    // 24, a span from 60 to 76 counts and one from 60 to 75 does not.
    return lo <= ay + d && hi >= ay - d;
}

// ---- classes ---------------------------------------------------------------------------------------

int DrawObj::AutoPlacementClass() const
{
    // The first match wins, and several later ranges contain codes picked out earlier, so moving a
    // test can change the class of a glyph. 22 is not returned.
    const int kind = effObjType();
    const int hint = EffectivePlacementHint();
    const int g = SingleGlyph();
    const bool lineBranch = IsLineBranch();
    if (oneOf(g, {0x00AC, 0x00AD, 0xE04B, 0xE500, 0xE501, 0xE634, 0xE635}))
        return 0;
    // Caught here, since the line test further down would put these in class 33 with the other
    // lines.
    if (lineBranch && (IsConnectorLine() || IsFreeWavyLine()))
        return 0;
    if (in(g, 0xE050, 0xE07C) || g == 0xE08A || g == 0xE08B || in(g, 0xE4E0, 0xE4FF))
        return 0;
    if (in(g, 0xE080, 0xE089))
        return 1;
    // 0xE1E7 must be taken here, as it also lies in the range 0xE1D0 to 0xE1EF that gives class
    // 14.
    if (oneOf(g, {0xE1E7, 0xE4A2, 0xE4A3}))
        return 2;
    if (g == 0xE4A4 || g == 0xE4A5)
        return 4;
    if (g == 0xE4A6 || g == 0xE4A7)
        return 3;
    if (hint == HintBreathMark)
        return 5;
    if (kind == TypeSlur || kind == TypeBracket)
        return 6;
    if (in(g, 0xE880, 0xE889))
        return 7;
    if (g == 0xE4A0 || g == 0xE4A1)
        return 8;
    if (g == 0xE4AC || g == 0xE4AD)
        return 9;
    if (in(g, 0xE4B6, 0xE4B9))
        return 10;
    if (oneOf(g, {0xE614, 0xE630, 0xE633, 0xE871}))
        return 11;
    if (hint == HintFingering)
        return 12;
    if (in(g, 0x00C3, 0x00C7) || in(g, 0xE560, 0xE56F) || in(g, 0xE5B0, 0xE5CF) || kind == TypeTrill)
        return 13;
    if (in(g, 0xE260, 0xE29F) || in(g, 0xE470, 0xE49F) || g == 0xE08F || g == 0xE090 || in(g, 0xE0A0, 0xE10F)
        || in(g, 0xE1D0, 0xE1EF) || in(g, 0xE240, 0xE25F) || g == 0xF43F)
        return 14;
    if (g == 0xE4C0 || g == 0xE4C1)
        return 15;
    if (hint == HintDownBow || hint == HintUpBow)
        return 16;
    if (hint == HintDownStroke || hint == HintUpStroke)
        return 17;
    if (hint == HintDynamics)
        return 19;
    if (kind == TypeWedge)
        return 20;
    if (hint == HintPerformanceInstruction)
        return 21;
    if (kind == TypeOctaveClef || g == 0xE07D || in(g, 0xE510, 0xE51F))
        return 23;
    if (hint == HintChordSymbol)
        return 24;
    if (hint == HintChordDiagram)
        return 25;
    if (g == 0xE853)
        return 26;
    if (hint == HintPedal)
        return 27;
    if (kind == TypeVolta)
        return 28;
    if (g == 0xE047 || g == 0xE048 || hint == HintJump)
        return 29;
    if (hint == HintRehearsalMark)
        return 30;
    if (hint == HintTempoMarking)
        return 31;
    if (hint == HintMovementTitle)
        return 32;
    if (isPictureKind(kind) || lineBranch || kind == TypeRectEllipse || kind == TypePolygon || kind == TypeNotelines)
        return 33;
    // What has matched nothing so far ends in class 18 unless it is a system title; the last three
    // classes are for those alone.
    if (hint != HintSystemTitle)
        return 18;
    if (kind == TypeSimpleText && TitleKind() == 1)
        return 34;
    if (kind == TypeSimpleText && TitleKind() == 2)
        return 35;
    return 36;
}

bool DrawObj::KeepsManualPlacement() const
{
    const int kind = effObjType();
    const int g = SingleGlyph();
    // These ranges count for simple text only, and 0xE1E7 is left out of the first; the ranges in
    // the next test hold for any kind.
    if (kind == TypeSimpleText
        && ((in(g, 0xE1D0, 0xE1EF) && g != 0xE1E7) || in(g, 0xE0A0, 0xE0FF) || g == 0xF43F))
        return true;
    if (in(g, 0xE050, 0xE07D) || in(g, 0xE080, 0xE08B) || g == 0xE08F || g == 0xE090 || in(g, 0xE100, 0xE10F)
        || in(g, 0xE240, 0xE25F) || in(g, 0xE4E0, 0xE4FF) || in(g, 0xE510, 0xE51F) || g == 0xE853)
        return true;
    if (isPictureKind(kind))
        return true;
    // Connectors and free wavy lines are the exception among lines, the same ones that
    // AutoPlacementClass puts in class 0.
    if (kind == TypeLine)
        return !(IsConnectorLine() || IsFreeWavyLine());
    return kind == TypeRectEllipse || kind == TypePolygon || kind == TypeNotelines;
}

// ---- levels --------------------------------------------------------------------------------------

DrawObj::LevelKeyValue DrawObj::LevelKey() const
{
    // Objects of a note with equal keys form one level group, within which LevelIndex searches. A
    // manual object sets only b, so manual ones are grouped by whether they stand behind the
    // notes.
    LevelKeyValue key;
    if (IsManualPlacement()) {
        key.b = IsBehindNotes() ? 0 : 1;
        return key;
    }
    const int hint = EffectivePlacementHint();
    const int side = yStaveHintFromCoord();
    key.a = (hint == HintDynamics || hint == HintPedal) ? 2 : 1;
    key.b = side;
    key.c = AutoPlacementClass();
    key.d = InBracePair(side) ? 1 : 0;
    return key;
}

// Gives a position in the owner's list: 0 asks for the object's own, 1 and -1 for the next with an
// equal key in that direction, 2 and -2 for the last and first such. For keys A B A A and the
// object at 0, 1 gives 2 and 2 gives 3. Without a neighbour the own index comes back; outside the
// list it is -1.
int DrawObj::LevelIndex(int dir) const
{
    const DrawObjList* list = owner ? owner->DrawObjs() : nullptr;
    const int own = list ? list->indexOf(const_cast<DrawObj*>(this)) : -1;
    if (own < 0 || dir == 0)
        return own;
    const LevelKeyValue key = LevelKey();
    auto same = [&](int i) { return list->at(i)->LevelKey() == key; };
    switch (dir) {
    case 1:
        for (int i = own + 1; i < list->size(); ++i)
            if (same(i))
                return i;
        return own;
    case -1:
        for (int i = own - 1; i >= 0; --i)
            if (same(i))
                return i;
        return own;
    case 2:
        // Index 0 needs no look: if nothing matches from 1 up, the object itself is at 0, and that
        // is returned.
        for (int i = list->size() - 1; i >= 1; --i)
            if (i == own || same(i))
                return i;
        return own;
    case -2:
        for (int i = 0; i < list->size(); ++i)
            if (i == own || same(i))
                return i;
        return own;
    default:
        return own;
    }
}

bool DrawObj::MoveLevel(int dir)
{
    const int own = LevelIndex(0);
    const int target = LevelIndex(dir);
    // A valid own index also proves that owner and its list exist, which the next lines rely on.
    if (own < 0 || target == own)
        return false;
    DrawObjList* list = owner->DrawObjs();
    // A swap, not a shift: objects in between keep their places, so those of other groups are
    // undisturbed.
    std::swap((*list)[own], (*list)[target]);
    return true;
}

// An object in no list gets -1 from both calls and so counts as top, and likewise as bottom in
// IsBottomLevel.
bool DrawObj::IsTopLevel() const
{
    return LevelIndex(2) == LevelIndex(0);
}

bool DrawObj::IsBottomLevel() const
{
    return LevelIndex(-2) == LevelIndex(0);
}

// For an object not placed manually this equals the first part of its LevelKey, so the two must
// change together.
int DrawObj::LevelEffect() const
{
    if (IsManualPlacement())
        return 0;
    const int hint = EffectivePlacementHint();
    return (hint == HintDynamics || hint == HintPedal) ? 2 : 1;
}
