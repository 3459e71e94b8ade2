// What a simple text means and where it goes: its default placement hint and
// scope from its words or its music symbol, the glyph swap between above and
// below forms, fixed symbol heights, horizontal alignment with its note,
// breath marks in the gap after their note, and keeping clear of a neighbour
// of the same kind.
#include "drawobj/CSimpleTextObj.h"

#include "base/SMuFLCodeTable.h"
#include "base/ZoreduvTools.h"
#include "drawobj/DrawObjList.h"
#include "drawobj/TextPlacementRules.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <cmath>

namespace {

// The hint numbers travel as plain int: DefaultPlacementHint and SupportedPlacementHints return
// them, and results of EffectivePlacementHint are compared with them, so they have to agree with
// the numbers that method uses.
enum SimpleTextHint {
    TextHintDownBow = 0, TextHintDownStroke = 1, TextHintUpBow = 2, TextHintUpStroke = 3, TextHintDynamics = 4,
    TextHintPedal = 5, TextHintJump = 6, TextHintBreathMark = 7, TextHintMusicSymbol = 8, TextHintSystemTitle = 9,
    TextHintMovementTitle = 10, TextHintChordSymbol = 11, TextHintTempoMarking = 12, TextHintRehearsalMark = 13,
    TextHintPerformanceInstruction = 14, TextHintFingering = 15
};

bool simpleTextCodeIn(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

const Stave* simpleTextStave(const NoteObj* note)
{
    return (note && note->voice) ? note->voice->stave : nullptr;
}

// The right limit of a breath mark on the last object of its voice: the
// next position of the system after the owner's time (the system's end when
// there is none); a position later than the owner's end is brought back in
// proportion to the owner's share of the time up to it.
int simpleTextBreathLimitAtEnd(const NoteObj* owner, const System* system, int left, int systemEnd)
{
    const SystemPosition* found = nullptr;
    // The first later position ends the search, which relies on the list being in order of time.
    // An equal time does not count, so the span used as a divisor below is greater than zero.
    for (const SystemPosition& p : system->_systemPositions) {
        if (ModelLayout::compareTimes(p.time, owner->time) > 0) {
            found = &p;
            break;
        }
    }
    if (!found)
        return systemEnd;
    int right = found->x + system->x;
    const TTime end = owner->time + owner->Duration();
    if (ModelLayout::compareTimes(found->time, end) > 0) {
        // With left at 100, a quarter note whose next position comes a half note later at x 300
        // has a share of 0.25 / 0.5, so the limit becomes 100 + 200 * 0.5 = 200.
        const double span = (found->time - owner->time).ToDouble(TTime::WHOLE);
        const double share = owner->Duration().ToDouble(TTime::WHOLE) / span;
        right = left + int(std::floor((right - left) * share + 0.5));
    }
    return right;
}

// The fixed height of the library's arpeggio glyph: the middle between the
// owner chord's highest and lowest head, one stave space lower.
int simpleTextArpeggioHeight(const NoteObj* owner)
{
    if (!owner || !owner->IsChord())
        return 32;
    const auto* chord = static_cast<const NChord*>(owner);
    // A staff step is 16 units, half a stave space, and y grows downwards. Heads at steps -4 and 2
    // give (-64 + 32) / 2 = -16, and 32 more makes 16.
    return 32
           + (16 * chord->StaffStep(chord->MaxExtent(), false) + 16 * chord->StaffStep(chord->MinExtent(), false))
                 / 2;
}

} // namespace

// ---- recognition --------------------------------------------------------------------------------------

int CSimpleTextObj::DefaultPlacementHint() const
{
    const int code = MusicSymbolCode();
    // A music symbol is judged by its code alone and returns within this block; the word tests
    // below are for texts whose code is -1.
    if (code >= 0) {
        if (code == 0xE045 || code == 0xE046)
            return TextHintJump;
        if (simpleTextCodeIn(code, 0xE4CE, 0xE4D5))
            return TextHintBreathMark;
        if (simpleTextCodeIn(code, 0xE520, 0xE54F))
            return TextHintDynamics;
        if (code == 0xE610)
            return TextHintDownBow;
        if (code == 0xE612)
            return TextHintUpBow;
        if (code == 0xE650 || code == 0xE655)
            return TextHintPedal;
        return TextHintMusicSymbol;
    }
    if (text == QLatin1String(",") || text == QLatin1String("'"))
        return TextHintBreathMark;
    bool number = false;
    // Numbers must be caught before the rehearsal mark test, since "12" is also a short text equal
    // to its upper-case form.
    text.toInt(&number);
    if (number)
        return TextHintFingering;
    const QString lower = text.toLower().trimmed();
    if (lower.startsWith(QLatin1String("cresc")) || lower.startsWith(QLatin1String("decresc"))
        || lower.startsWith(QLatin1String("dimin")) || lower == QLatin1String("dim."))
        return TextHintDynamics;
    // The blank after "da" and "dal" keeps out words that merely begin with these letters, while
    // "d." catches forms such as "D.C." and "D.S. al Fine".
    if (text.startsWith(QLatin1String("da "), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("dal "), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("d."), Qt::CaseInsensitive) || lower == QLatin1String("capo")
        || lower == QLatin1String("segno") || lower == QLatin1String("coda") || lower == QLatin1String("fine"))
        return TextHintJump;
    // "B" or "A1" passes as a rehearsal mark, but "Bb" does not, because upper-casing changes it.
    if (text.size() <= 2 && text == text.toUpper())
        return TextHintRehearsalMark;
    return TextHintPerformanceInstruction;
}

// The code ranges repeat those of DefaultPlacementHint and must change together with them, so that
// the default hint of a symbol stays among the hints offered for it.
QVector<int> CSimpleTextObj::SupportedPlacementHints() const
{
    const int code = MusicSymbolCode();
    if (code < 0)
        return {TextHintSystemTitle, TextHintMovementTitle, TextHintChordSymbol, TextHintRehearsalMark,
                TextHintTempoMarking, TextHintFingering, TextHintBreathMark, TextHintDynamics,
                TextHintPerformanceInstruction, TextHintPedal, TextHintJump};
    if (code == 0xE045 || code == 0xE046)
        return {TextHintJump};
    if (simpleTextCodeIn(code, 0xE4CE, 0xE4D5))
        return {TextHintBreathMark};
    if (simpleTextCodeIn(code, 0xE520, 0xE54F))
        return {TextHintDynamics};
    if (code == 0xE610)
        return {TextHintDownBow, TextHintDownStroke};
    if (code == 0xE612)
        return {TextHintUpBow, TextHintUpStroke};
    if (code == 0xE650 || code == 0xE655)
        return {TextHintPedal};
    return {TextHintMusicSymbol};
}

int CSimpleTextObj::DefaultScope() const
{
    // The order of the tests decides where a code and a hint disagree: 0xE04B gets the staff scope
    // whatever its hint, and a dynamics hint wins over the system scope of 0xE047.
    const int code = MusicSymbolCode();
    const int hint = EffectivePlacementHint();
    if (code == 0xE04B || hint == TextHintBreathMark)
        return AnchorMode::ScopeStaff;
    if (hint == TextHintDynamics || hint == TextHintPedal || hint == TextHintPerformanceInstruction)
        return AnchorMode::ScopeBrace;
    // The codes 0xE047 and 0xE048 are named here because their default hint is the general music
    // symbol, which would otherwise end in the voice scope.
    if (code == 0xE047 || code == 0xE048 || hint == TextHintJump || hint == TextHintTempoMarking)
        return AnchorMode::ScopeSystem;
    // Characters of a symbol font are stored from U+F020 to U+F0FF, so the low byte gives the
    // font's own code: U+F0AF matches.
    if (!text.isEmpty() && IsSymbolFont() && (text.at(0).unicode() & 0xFF) == 0xAF)
        return AnchorMode::ScopeSystem;
    if (hint == TextHintSystemTitle || hint == TextHintMovementTitle || hint == TextHintRehearsalMark)
        return AnchorMode::ScopeSystem;
    return AnchorMode::ScopeVoice;
}

void CSimpleTextObj::ResetScope()
{
    anchorMode.scope = DefaultScope();
}

// ---- placing ------------------------------------------------------------------------------------------------

bool CSimpleTextObj::SwapGlyphForSide(int side)
{
    // Only a single glyph can be swapped, as the whole text is replaced by the new character.
    if (text.size() != 1 || !UsesMusicFont())
        return false;
    const int code = MusicSymbolCode();
    const bool aboveForm = code == 0xE4A6 || code == 0xE4AC || code == 0xE4B6 || code == 0xE4C0;
    const bool belowForm = code == 0xE4A7 || code == 0xE4AD || code == 0xE4B7 || code == 0xE4C1;
    int wanted = -1;
    // The two forms of a pair are neighbouring codes: 0xE4A6 placed below (side -1) becomes
    // 0xE4A7, and 0xE4A7 placed above becomes 0xE4A6 again.
    if (aboveForm && side == -1)
        wanted = code + 1;
    else if (belowForm && side == 1)
        wanted = code - 1;
    if (wanted < 0)
        return false;
    if (UsesSmuflFont()) {
        text = QString(QChar(wanted));
    } else {
        // The library's own music font stores a glyph as 0xF000 plus its index; a form without an
        // index leaves the text as it was.
        const int index = SMuFLCodeTable::SMuFLToOndIndex(QChar(wanted));
        if (index < 0)
            return false;
        text = QString(QChar(0xF000 + index));
    }
    layoutValid = false;
    return true;
}

int CSimpleTextObj::PlaceHorizontally()
{
    // The ink rectangle is read directly below, so a stale layout, for example after a glyph swap,
    // has to be measured first.
    if (!layoutValid)
        Measure(-1);
    const int code = MusicSymbolCode();
    const int hint = EffectivePlacementHint();
    const int inkLeft = inkRect.left();
    const int inkMid = inkRect.left() + inkRect.width() / 2;
    // Left plus width is used because QRect::right() lies one less than the true edge.
    const int inkRight = inkRect.left() + inkRect.width();
    int target = pos.x();
    if (code == 0xE634 || code == 0xE635 || code == 0xAC || code == 0xAD) {
        target = LeftOfOwnerX() - UnscaleValue(inkMid);
    } else if (code >= 0 || hint == TextHintFingering) {
        // The ink rectangle is relative to the reference point in scene units, so subtracting its
        // middle centres the ink itself: an owner centre of 40 and ink from 6 to 26 give 40 - 16 =
        // 24 before unscaling.
        target = UnscaleValue(owner->GetXCenter() - inkMid);
    } else if (hint == TextHintSystemTitle) {
        int left = 0, right = 0;
        if (!textPageContentSpan(this, left, right))
            return 0;
        const int edge = align == AlignRight ? right : align == AlignCenter ? (left + right) / 2 : left;
        const int own = align == AlignRight ? inkRight : align == AlignCenter ? inkMid : inkLeft;
        const int anchorX = AnchorPoint(false).x();
        // The page edge is compared with the place where the text's own edge stands now, and the
        // difference is added to pos.x as a shift.
        target = pos.x() + UnscaleValue(edge - (anchorX + ScaleValue(pos.x())) - own);
    } else {
        const int edge = align == AlignRight ? owner->GetXRight()
                         : align == AlignCenter ? owner->GetXCenter()
                                                : owner->GetXLeft();
        const int own = align == AlignRight ? inkRight : align == AlignCenter ? inkMid : inkLeft;
        target = UnscaleValue(edge - own);
    }
    if (target == pos.x())
        return 0;
    pos.setX(target);
    if (framed)
        UpdateFrame();
    return 1;
}

int CSimpleTextObj::KeepClearOfNeighbour()
{
    const int hint = EffectivePlacementHint();
    int move = 0;
    // Dynamics and pedal marks look for a neighbour of their own hint, whereas a tempo marking
    // gives way to a rehearsal mark.
    if (hint == TextHintDynamics || hint == TextHintPedal)
        move = textNeighbourShift(this, hint, 12, true);
    else if (hint == TextHintTempoMarking)
        move = textNeighbourShift(this, TextHintRehearsalMark, 32, false);
    if (move == 0)
        return 0;
    pos.rx() += move;
    if (framed)
        UpdateFrame();
    return 1;
}

int CSimpleTextObj::PlaceBreathMark(int mode, int side)
{
    const Stave* stave = simpleTextStave(owner);
    const System* system = stave ? stave->system : nullptr;
    if (!system)
        return 0;
    const int m = stave->LineDist();
    QRect rect;
    BoundingRect(rect, nullptr);
    const int w = rect.width(), h = rect.height();
    const int ownerX = owner->XPos() + system->x;
    const int l = ownerX + owner->DxRight();
    const NoteObj* next = owner->LinkedObj();
    if (!next && owner->voice)
        next = owner->voice->GetNoteObj(owner->voice->INoteObj(owner) + 1);
    int r = system->x + system->finalWidth;
    if (next) {
        const int nextX = next->XPos() + system->x;
        // The gap ends at the left edge of the next object; without one the end is derived from
        // the system's positions.
        r = next->IsChord() ? nextX + next->GetXLeft() : nextX - next->DxLeft();
    } else {
        r = simpleTextBreathLimitAtEnd(owner, system, l, r);
    }
    int result = 0;
    if (mode == 1) {
        // The mark ends one line distance before the next object, is centred when the gap is too
        // narrow for that, and never starts left of the gap. With w 10, m 16 and a gap from 100 to
        // 200 it starts at 174; with a gap from 100 to 130 the centre wins at 110.
        const int left = qMax(l, qMax(r - w - m, (l + r) / 2 - w / 2));
        const int move = UnscaleValue(left - rect.left());
        if (move != 0) {
            pos.rx() += move;
            result = 1;
        }
    }
    int top = 0, bottom = 0;
    if (!stave->GetLinesRange(top, bottom, true)) {
        top = 0;
        bottom = 0;
    }
    top += stave->y + system->y;
    bottom += stave->y + system->y;
    const Score* score = OwnerScore();
    // The distance counts in quarters of the line distance: the fallback 2 with a line distance of
    // 16 keeps the mark 8 away from the stave.
    const int quarter = score ? score->layout.breathMarkDistY : 2;
    const int d = m * quarter / 4;
    int y = side == 1 ? top - d - h : bottom + d;
    // Lifted towards the next note when it stands further out than the stave.
    if (score && score->layout.breathMarkLiftToNextNote && next && next->IsChord()) {
        const auto* chord = static_cast<const NChord*>(next);
        const int staveY = stave->y + system->y;
        // As y grows downwards, qMin can only raise the mark and qMax can only lower it. Its near
        // edge ends up half a line distance outside the chord's outermost head.
        if (side == 1)
            y = qMin(y, staveY + chord->StaffStep(chord->MaxExtent(), false) * m / 2 - m / 2);
        else
            y = qMax(y, staveY + chord->StaffStep(chord->MinExtent(), false) * m / 2 - h + m / 2);
    }
    const int move = UnscaleValue(y - rect.top());
    if (move != 0) {
        pos.ry() += move;
        result = 1;
    }
    if (result && framed)
        UpdateFrame();
    return result;
}

int CSimpleTextObj::AdjustToNotes(int mode, int* sideArg)
{
    // The result is 0 for no change, 1 for a move and 2 for a swapped glyph; the later steps
    // combine through qMax so that a move cannot hide a swap.
    if (mode == 0 || !owner || IsPageObject())
        return 0;
    int side = sideArg ? *sideArg : 0;
    if (side == 0)
        side = DefaultSide();
    if (side == 0)
        side = 1;
    if (sideArg)
        *sideArg = side;
    int result = 0;
    // The swap comes before all placing, since the new glyph may have another ink box.
    if (SwapGlyphForSide(side))
        result = 2;
    if (PlaceVertically(mode, &side, 0))
        result = qMax(result, 1);
    // Breath marks leave here, because PlaceBreathMark sets their height and, in mode 1, their
    // horizontal place itself.
    if (EffectivePlacementHint() == TextHintBreathMark)
        return qMax(result, PlaceBreathMark(mode, side));
    const int code = MusicSymbolCode();
    const bool smufl = UsesSmuflFont();
    // INT_MIN stands for no fixed height, as 0 and negative values are real heights. A fixed
    // height replaces the one PlaceVertically found; 32 is one stave space downwards.
    int fixedY = INT_MIN;
    if (code == 0xE500 || code == 0xE501)
        fixedY = 0;
    else if (code == 0xE04B)
        fixedY = smufl ? 64 : 32;
    else if (code == 0xE634 || code == 0xE635 || code == 0xAD)
        fixedY = smufl ? (code == 0xE634 ? 64 : 128) : 0;
    else if (code == 0xAC)
        fixedY = simpleTextArpeggioHeight(owner);
    else if (simpleTextCodeIn(code, 0xE4E0, 0xE4FF))
        fixedY = (smufl && code == 0xE4E3) ? -32 : 0;
    else if (simpleTextCodeIn(code, 0xE050, 0xE07C))
        fixedY = (code == 0xE050 || code == 0xE07A) ? 32 : (code == 0xE062 || code == 0xE07C) ? -32 : 0;
    else if (code == 0xE08A || code == 0xE08B)
        fixedY = 0;
    if (fixedY != INT_MIN && pos.y() != fixedY) {
        pos.setY(fixedY);
        layoutValid = false;
        result = qMax(result, 1);
    }
    if (mode == 1) {
        // The neighbour check must come second, because PlaceHorizontally sets pos.x anew and
        // would undo its shift.
        result = qMax(result, PlaceHorizontally());
        result = qMax(result, KeepClearOfNeighbour());
    }
    return result;
}
