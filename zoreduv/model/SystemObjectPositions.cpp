// Horizontal positions of the objects of a system: all voices are walked
// together column by column, every column is spaced by the larger of a
// collision-free distance and a duration-proportional one, and chords of two
// voices of one stave that meet in a column are moved apart.
#include "model/System.h"

#include "base/ZoreduvTools.h"
#include "layout/CScoreLayout.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/TNoteObjIterator.h"

#include <QDebug>
#include <QVarLengthArray>

#include <limits>

namespace {

// Running state of one voice during the spacing.
struct ObjectPositionsVoice
{
    // Its item is the next object of the voice that has not been placed yet.
    TNoteObjIterator it;
    Stave* stave = nullptr;
    int staveIndex = 0;
    int voiceIndex = 0;
    bool active = false;
    bool visible = false;
    // Where the last placed object ends by its real extent; the next object must not start before
    // it. rightPos is the same mark for duration-proportional spacing.
    int leftPos = 0;
    int rightPos = 0;
    const NoteObj* firstDurational = nullptr;
};

} // namespace

// Each turn of the loop picks the earliest pending time and order, places the objects that share
// it at one x, resolves chord collisions, records the column and advances those voices. Results
// come back through firstNoteX, width, the objects' x, the system's x and rightMargin, and
// _systemPositions; the return value is false on every path.
bool System::CalcObjectPositions(int& firstNoteX, int& width, int spacingFactor)
{
    const ModelLayout::Options opt = ModelLayout::options(score);
    const bool multi = ModelLayout::multiPart(score);
    const int u = ModelLayout::normalLineDist(score);
    // The style value counts 32nds of a line distance: with u = 180, a value of 16 gives 90.
    const int s1 = mulDivRound(u, ModelLayout::style(score).NoteSpaces[0], 32);

    // The system's own x and right margin from its indents.
    const int indent = multi ? leftIndent : leftIndentSingle;
    // A negative indent selects a default of three line distances. It is widened by the greatest
    // name or abbreviation width when the notation field is 2 or 1 and the matching layout flag is
    // set.
    if (indent >= 0) {
        x = indent * u;
    } else {
        x = 3 * u;
        const int names = int((flags & InstrNotationMask) >> 4);
        if (score && names == 2 && score->layout.SingleFlag(1))
            x += score->layout.maxNameWidth;
        else if (score && names == 1 && score->layout.SingleFlag(2))
            x += score->layout.maxAbbrevWidth;
    }
    rightMargin = RightIndent() * u;

    // Marks that no column with an order above 5 has been placed; the caller still sees -1 if
    // there is none.
    firstNoteX = -1;
    width = 0;
    int extent = 0;
    // Far enough to the left that the minimum distance does not normally push the first column.
    int prevColumn = -1000;
    const int minDistance = 3 * u / 2;

    QVarLengthArray<ObjectPositionsVoice, 16> voices;
    for (int s = 0; s < staves.size(); ++s) {
        Stave* stave = staves.at(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            ObjectPositionsVoice w;
            VozOvudo* voice = stave->GetVoice(v);
            w.it.Init(voice, 1);
            w.stave = stave;
            w.staveIndex = s;
            w.voiceIndex = v;
            w.active = !w.it.IsDone();
            w.visible = !stave->IsVoiceSuppressed(v);
            w.firstDurational = voice->FirstDurationalObj();
            // Voices are appended stave by stave, so those of one stave are neighbours. The
            // collision search below finds its groups by relying on this.
            voices.append(w);
        }
    }
    const int nVoices = voices.size();
    QVarLengthArray<bool, 16> inColumn(nVoices);
    QVarLengthArray<NoteObj*, 16> entries(nVoices);
    int count = 0;
    // Counts just the voices that can enter a column. A suppressed voice is never advanced, so
    // counting it would keep the loop from ending.
    for (const ObjectPositionsVoice& w : qAsConst(voices))
        count += (w.active && w.visible) ? 1 : 0;

    int written = 0;
    TTime carried;
    // Overwrites entries left from an earlier run before it grows the table. The resize after the
    // loop cuts what a longer earlier run left behind.
    auto appendPosition = [this, &written](const TTime& time, int order, int px) {
        if (written < _systemPositions.size())
            _systemPositions[written] = SystemPosition{time, order, px};
        else
            _systemPositions.append(SystemPosition{time, order, px});
        ++written;
    };

    while (count > 0) {
        // 1. The column key: the earliest time, then the smallest order code.
        bool found = false;
        TTime time;
        int order = 0;
        TTime longest;
        bool implicitBar = false;
        for (ObjectPositionsVoice& w : voices) {
            if (!w.active || !w.visible)
                continue;
            const NoteObj* o = w.it.Item();
            const int c = found ? ModelLayout::compareTimes(o->time, time) : -1;
            // Time decides first, and order breaks a tie: at equal times an object of order 3 gets
            // its column before one of order 5.
            if (!found || c < 0 || (c == 0 && o->Order() < order)) {
                time = o->time;
                order = o->Order();
                if (!found || ModelLayout::compareTimes(o->Duration(), longest) > 0)
                    longest = o->Duration();
                implicitBar = o->Type() == NoteObj::TypeImplicitBarline;
                found = true;
            }
        }
        // A factor of 32 leaves distances unscaled, since they are multiplied by factor / 32.
        // Objects of order 1 at time zero therefore ignore the requested spacing.
        const int factor = (time.IsNull() && order == 1) ? 32 : spacingFactor;
        for (int i = 0; i < nVoices; ++i) {
            const ObjectPositionsVoice& w = voices.at(i);
            const NoteObj* o = (w.active && w.visible) ? w.it.Item() : nullptr;
            // Voices whose next object has another key stay out and wait with that object for a
            // later column.
            inColumn[i] = o && o->time == time && o->Order() == order;
            entries[i] = inColumn[i] ? w.it.Item() : nullptr;
        }

        // 3. Place the column, a second time after a collision.
        int column = 0;
        // The second pass measures the objects again with the shifts that ResolveChordCollision()
        // has set. It leaves before the collision search, so a column is placed at most twice.
        for (int pass = 0; pass < 2; ++pass) {
            int largest = std::numeric_limits<int>::min();
            for (int i = 0; i < nVoices; ++i) {
                if (!inColumn[i])
                    continue;
                const ObjectPositionsVoice& w = voices.at(i);
                NoteObj* o = entries[i];
                int left = w.leftPos + o->DxLeft();
                // The voice's opening note or rest at time zero gets extra room in front of it.
                if (o->time.IsNull() && o->IsDurational() && o == w.firstDurational)
                    left += s1;
                // The proportional distance: with a factor of 48, a left space of 100 counts as
                // 150. The larger of the two candidates wins.
                const int right = w.rightPos + mulDivRound(o->DxLeftSpace(), factor, 32);
                o->x = qMax(left, right);
                largest = qMax(largest, o->x);
            }
            // The voice that needs the most room sets the x for the whole column. With u = 180 and
            // the previous column at 1000, the result is at least 1270.
            column = qMax(largest, prevColumn + minDistance);
            for (int i = 0; i < nVoices; ++i) {
                if (!inColumn[i])
                    continue;
                entries[i]->x = column;
                if (firstNoteX == -1 && order > 5)
                    firstNoteX = column;
            }
            if (opt.noCollisionManagement || pass == 1)
                break;
            bool again = false;
            int first = 0;
            while (first < nVoices) {
                int end = first;
                // Finds the end of the run of voices that belong to the same stave; first to end -
                // 1 is one group.
                while (end < nVoices && voices.at(end).staveIndex == voices.at(first).staveIndex)
                    ++end;
                // Line ranges of the chords of the first six voices of this stave.
                int lo[6], hi[6];
                bool known[6] = {false, false, false, false, false, false};
                // The bound of six matches the arrays above; without it a stave with more voices
                // would write past their end.
                for (int i = first; i < end && i - first < 6; ++i) {
                    if (!inColumn[i] || entries[i]->Type() != NoteObj::TypeChord)
                        continue;
                    auto* chord = static_cast<NChord*>(entries[i]);
                    const int k = i - first;
                    bool touches = false;
                    for (int j = 0; j < k; ++j) {
                        // Ranges one step apart already touch: an earlier chord from 0 to 2 meets
                        // one from 3 to 5, but not one from 4 to 6.
                        if (known[j] && lo[j] - 1 <= chord->_maxPitch && chord->_minPitch <= hi[j] + 1)
                            touches = true;
                    }
                    if (touches) {
                        NChord* shared = nullptr;
                        if (ResolveChordCollision(chord, i, voices.at(i).staveIndex, inColumn.data(), entries.data(),
                                                  shared))
                            again = true;
                        // Moves the chord by half a head width, rounded up, so a width of 9 adds
                        // 5.
                        if (shared)
                            shared->x = shared->XPos(false, false) + (shared->HeadWidth() + 1) / 2;
                    }
                    lo[k] = chord->_minPitch;
                    hi[k] = chord->_maxPitch;
                    known[k] = true;
                }
                first = end;
            }
            if (!again)
                break;
        }
        prevColumn = column;

        // 5. The position table.
        if (!implicitBar) {
            if (!time.IsIrregular()) {
                appendPosition(time, order, column);
                carried = longest;
            } else {
                // A column of irregular time has no entry of its own. Its duration is carried
                // along for the closing entry, until the next regular column starts the sum
                // afresh.
                carried += longest;
            }
        }

        // 6. Advance the voices of the column.
        for (int i = 0; i < nVoices; ++i) {
            if (!inColumn[i])
                continue;
            ObjectPositionsVoice& w = voices[i];
            NoteObj* o = entries[i];
            const bool shifted = !opt.noCollisionManagement && o->IsDurational()
                                 && static_cast<DurationalObj*>(o)->xShift == 0;
            const int px = shifted ? o->XPos(true, false) : o->x;
            w.leftPos = px + o->DxRight();
            w.rightPos = px + mulDivRound(o->DxRightSpace(), factor, 32);
            const int type = o->Type();
            // A barline ends the system at its own x. Other objects reserve half a line distance
            // after their extent: with u = 180, leftPos 1000 and rightPos 1050 the end is 1090.
            const int end = (type == NoteObj::TypeExplicitBarline || type == NoteObj::TypeImplicitBarline)
                                ? o->x
                                : qMax(u / 2 + w.leftPos, w.rightPos);
            extent = qMax(extent, end);
            w.it.Advance();
            // A finished voice lowers the count, and the outer loop ends when no visible voice is
            // left.
            if (w.it.IsDone()) {
                w.active = false;
                --count;
            }
        }
    }
    if (written > 0) {
        // Copied by value, because appending may reallocate the table and leave a reference
        // dangling. The closing entry puts the end of the last duration at the full extent.
        const SystemPosition last = _systemPositions.at(written - 1);
        appendPosition(last.time + carried, last.order, extent);
    }
    _systemPositions.resize(written);
    width = extent;
    return false;
}

// Compares the chord with those of earlier voices in the same column and stave. Returns true if it
// assigned a shift, which makes the caller place the column again. A unison that can share its
// head gets no shift; at most it links the partners and reports a small chord in shared. The
// caller must pass shared as null, since it is not reset here.
bool System::ResolveChordCollision(NChord* chord, int voicePos, int staveIndex, const bool* columnFlags,
                                   NoteObj* const* columnEntries, NChord*& shared)
{
    // A chord with a net shift is left alone, whether the shift is manual or automatic. An
    // autoXShift kept from an earlier run has the same effect, so it must be cleared before
    // collisions can be worked out anew.
    if (chord->xShift + chord->autoXShift != 0 || chord->noAutoXShift)
        return false;
    bool result = false;
    for (int k = voicePos - 1; k >= 0; --k) {
        if (!columnFlags[k] || !columnEntries[k] || columnEntries[k]->Type() != NoteObj::TypeChord)
            continue;
        auto* q = static_cast<NChord*>(columnEntries[k]);
        if (q->xShift + q->autoXShift != 0 || q->noAutoXShift)
            continue;
        // The flags cover the voices of the whole system, so walking down from voicePos also
        // reaches other staves, whose chords must not count.
        if (!q->voice || !q->voice->stave || q->voice->stave->FindIndex() != staveIndex)
            continue;
        if (chord->_maxPitch < q->_minPitch - 1 || q->_maxPitch + 1 < chord->_minPitch)
            continue;

        // Unison: one chord's single head on the other's outer head.
        const int chordPos = chord->_minPitch;
        const int qPos = q->_minPitch;
        // A single head with stem up must match the other chord's _maxPitch, with stem down its
        // _minPitch. The test is made both ways, as either chord may be the one with a single
        // head.
        const bool unison =
            (chord->nHeads == 1 && (chord->stemUp ? chordPos == q->_maxPitch : chordPos == q->_minPitch))
            || (q->nHeads == 1 && (q->stemUp ? chord->_maxPitch == q->_maxPitch : qPos == chord->_minPitch));
        if (unison) {
            // Decides whether the two heads may be drawn as one. Steps 0 and 2 block sharing, as
            // do 0 and 0; steps 2 and 3, or 1 and 1, do not. A head without a shape does not
            // block.
            const bool blocked = chord->heads[0].shape != NoteHead::ShapeNone && q->heads[0].shape != NoteHead::ShapeNone
                                 && ((chord->Step() != q->Step() && qMin(chord->Step(), q->Step()) < 2)
                                     || (chord->Step() == q->Step() && chord->Step() < 1));
            if (!blocked) {
                if (chord->NDots() > 0 && q->NDots() > 0) {
                    chord->partner = q;
                    q->partner = chord;
                }
                if (chord->IsSmall() != q->IsSmall()) {
                    NChord* small = chord->IsSmall() ? chord : q;
                    if (small->stemUp)
                        shared = small;
                }
                continue;
            }
        }

        qDebug() << "pChord _maxPitch" << chord->_maxPitch << "_minPitch" << chord->_minPitch << "pChord2 _maxPitch"
                 << q->_maxPitch << "_minPitch" << q->_minPitch;
        // The base is 3 if q alone is small, otherwise 4. It is used just when q's step is above
        // 0.
        const int base = chord->IsSmall() ? 4 : (q->IsSmall() ? 3 : 4);
        int amount = 0;
        int t = 0;
        // The chord that does not reach above the other is moved: here chord, otherwise q. If q
        // has step 0, chord moves by 6, or by 7 when both have the same _maxPitch.
        if (q->_maxPitch >= chord->_maxPitch) {
            amount = q->Step() == 0 ? 6 : (q->Step() < 0 ? 8 : base);
            if (q->_maxPitch == chord->_maxPitch)
                amount += 1;
        } else {
            t = chord->Step() > 0 ? 4 : (chord->Step() == 0 ? 6 : 8);
        }
        chord->autoXShift = qint8(amount);
        chord->partner = q;
        q->autoXShift = qint8(t);
        q->partner = chord;
        result = true;

        // Accidentals of the displaced chord move along.
        auto moveAccidentals = [](NChord* c, const NChord* other, int increase) {
            for (int i = 0; i < c->nHeads; ++i) {
                NoteHead& h = c->heads[i];
                const int kind = h.AccidentalKind();
                // Heads of kind -4 are passed over, and an accidental shifted by hand keeps its
                // place.
                if (kind == -4 || h.accXShift != 0)
                    continue;
                const int below = kind <= -1 ? 2 : (kind == 2 ? 2 : 3);
                const int above = kind <= -1 ? 4 : (kind == 2 ? 2 : 3);
                const int pos = -c->RelLine(i);
                // Tests whether the accidental's vertical reach meets the other chord. For kind 1
                // at position 3 the reach runs from 0 to 6; for kind -1 it runs from 1 to 7.
                if (pos - below < other->_maxPitch && other->_minPitch < pos + above) {
                    h.accAutoXShift = qint8(h.accAutoXShift + increase);
                    c->CheckAccidentalRoom(i);
                }
            }
        };
        // One of amount and t is 0 and the other is not, so the increase is the displacement with
        // its sign reversed: a chord moved by 6 gets -6 on its accidentals.
        if (chord->hasAccidentals && amount != 0)
            moveAccidentals(chord, q, t - amount);
        else if (q->hasAccidentals && t != 0 && q->nHeads > 0)
            moveAccidentals(q, chord, amount - t);
    }
    return result;
}
