// The note format of the durational objects of a selection (or of one
// selected head), the beam offset and slope, and staccato and tenuto.
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvDocSelectionWalk.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "model/NChord.h"
#include "model/NoteHead.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/ScorePropsStaccTenuto.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/props/ScorePropsBeam.h"
#include "scoreedit/props/ScorePropsChords.h"

#include <QSet>

#include <climits>
#include <memory>

namespace {

// The ordered copy of a selection; with includeCursor the object under the cursor is taken in.
TSelection zdChordPropsOrdered(const ZoreduvDoc* doc, const TSelection& sel, bool includeCursor)
{
    TSelection ordered = zdOrderedSelection(doc, sel);
    // The cursor's object index is an exclusive end. A single object at 4 gives the empty range 4
    // to 4; adding one makes it 4 to 5.
    if (includeCursor)
        ++ordered.cursor.object;
    return ordered;
}

// The first value sets a field, a differing later one turns it into the marker.
void zdChordPropsMerge(int& field, int value, bool first, int marker = -1)
{
    // A marker stays once set, because a later value either differs from it and sets it again or
    // equals it. The values 1, 1, 0, 1 leave the field at 1, 1, -1, -1. The marker must be a
    // number that cannot occur as a real value, which is why some callers pass their own.
    if (first)
        field = value;
    else if (field != value)
        field = marker;
}

int zdChordPropsFlag(bool on)
{
    return on ? 1 : 0;
}

// Stored stem directions 0 automatic, 1 up, -1 down, 3 none; the record's index has 2 for down.
int zdChordPropsStemIndex(int stored)
{
    // Only the negative value is moved, so that -1 stays free as the marker for differing
    // directions. setChordsProps turns 2 back into -1.
    return stored < 0 ? 2 : stored;
}

int zdChordPropsNotationIndex(int crossStave)
{
    // Maps 0 to 0, -1 to 1 and 1 to 2. The added 3 and second remainder keep the result in 0 to 2
    // for other inputs as well.
    return ((3 - crossStave) % 3 + 3) % 3;
}

int zdChordPropsCrossStave(int index)
{
    // The inverse of the index above: 0 gives 0, 1 gives -1, 2 gives 1. The marker -1 would come
    // out as 1, so callers must test for it first.
    return 1 - ((index + 1) % 3);
}

// The key tonic offset: (4 x key byte) mod 7, or 7 for the key byte 0.
int zdChordPropsTonicOffset(const Key& key)
{
    // Key byte 1 gives 4 and 2 gives 8 mod 7 = 1. The 7 for key byte 0 matters: added to any step
    // it exceeds 6, so zdChordPropsPitch then always shifts the base by an octave.
    return key.Code() == 0 ? 7 : (4 * key.Code()) % 7;
}

int zdChordPropsStep(int pitch)
{
    // The 700 is a multiple of 7 that keeps the remainder from turning negative for pitches down
    // to -700: -1 gives 699 mod 7 = 6.
    return (pitch + 700) % 7;
}

int zdChordPropsOctave(const NChord* chord, int pitch)
{
    // Octaves are counted from the key's tonic, not from a fixed line. With clef base 28 and key
    // byte 1 (offset 4), pitch 2 gives 34 / 7 = 4 and pitch 3 gives 35 / 7 = 5.
    return (chord->clef.Base() + zdChordPropsTonicOffset(chord->key) + pitch) / 7;
}

int zdChordPropsPitch(const NChord* chord, int octave, int step)
{
    int base = chord->clef.Base();
    // Undoes the octave count above. Continuing with base 28 and offset 4: octave 5, step 3 makes
    // 7, which is over 6, so the base becomes 35 and the pitch is 35 + 3 - 35 = 3. Octave 4, step
    // 2 stays at base 28 and gives 2.
    if (zdChordPropsTonicOffset(chord->key) + step > 6)
        base += 7;
    return octave * 7 + step - base;
}

void zdChordPropsReadHead(ScorePropsChordsHeads& heads, const NChord* chord, const NoteHead& head, bool first)
{
    // With first set, the fields are simply overwritten, which is how a single selected head is
    // read; otherwise heads that differ leave a marker. The alteration and its shift use their own
    // markers instead of -1.
    zdChordPropsMerge(heads.alter, head.AbsAlter(), first, ScorePropsChordsHeads::_NO_ALTER);
    // A parenthesised accidental reads as forced; a suppressed one as automatic while the stave shows
    // this voice alone (the suppression is not applied then).
    zdChordPropsMerge(heads.alterDisplay, head.EffectiveAlterDisplay(), first);
    zdChordPropsMerge(heads.alterParenth, zdChordPropsFlag(head.AlterParenth()), first);
    zdChordPropsMerge(heads.alterXShift, head.AlterXShift(true), first, ScorePropsChordsHeads::_NO_SHIFT);
    zdChordPropsMerge(heads.silent, zdChordPropsFlag(head.IsSilent()), first);
    zdChordPropsMerge(heads.shape, head.HeadShape(), first);
    zdChordPropsMerge(heads.step, zdChordPropsStep(head.Pitch()), first);
    zdChordPropsMerge(heads.octave, zdChordPropsOctave(chord, head.Pitch()), first);
    // The index counts downwards from alteration 2: 2 gives 0, 0 gives 2 and -2 gives 4. The
    // writing side applies the same subtraction to get the alteration back.
    zdChordPropsMerge(heads.alterIndex, 2 - head.Alter(), first);
}

void zdChordPropsReadTie(ScorePropsChordsHeads& heads, const NoteHead& head, bool first)
{
    // The sign of the stored orientation becomes 1 or 2, with 0 for none, so -1 stays free as
    // marker. Callers come here only for chords with a tie flag, and hasTie records that there was
    // one.
    const int dir = head.tieOrientation > 0 ? 1 : (head.tieOrientation < 0 ? 2 : 0);
    zdChordPropsMerge(heads.tieDir, dir, first);
    zdChordPropsMerge(heads.tieShape, head.tieShape, first);
    heads.hasTie = true;
}

// Writes the head fields of the record that are not at their markers (a selected head takes its
// fields without the markers' meaning of "different"). Returns the head's new pitch.
void zdChordPropsWriteHead(NChord* chord, int index, const ScorePropsChordsHeads& heads)
{
    NoteHead& head = chord->heads[index];
    // Each field at its marker is left alone, so mixed values in a selection survive an edit of
    // some other field. Pitch, alterIndex, small size and notation staff are not written here;
    // setChordsProps handles them.
    if (heads.alter != ScorePropsChordsHeads::_NO_ALTER)
        head.SetAbsAlter(heads.alter);
    if (heads.alterDisplay >= 0)
        head.SetAlterDisplay(heads.alterDisplay);
    if (heads.alterParenth >= 0)
        head.SetAlterParenth(heads.alterParenth == 1);
    if (heads.silent >= 0)
        head.SetSilent(heads.silent == 1);
    if (heads.shape >= 0)
        head.SetShape(heads.shape);
    if (heads.otherSide >= 0)
        head.otherSide = heads.otherSide == 1;
    if (heads.alterXShift != ScorePropsChordsHeads::_NO_SHIFT)
        head.SetAlterXShift(heads.alterXShift);
    // The flags are read after setChordsProps has called SetTies, so a tie switched on in the same
    // edit gets its direction and shape too, and one switched off gets neither.
    if (chord->TieFlag(false) || chord->TieFlag(true)) {
        if (heads.tieDir >= 0)
            head.tieOrientation = qint8(heads.tieDir == 1 ? 1 : (heads.tieDir == 2 ? -1 : 0));
        if (heads.tieShape >= 0)
            head.tieShape = heads.tieShape;
    }
}

void zdChordPropsWriteRest(Rest* rest, const ScorePropsChords& props)
{
    const ScorePropsChordsRests& r = props.rests;
    // One byte holds two values: the top bit means centred, the low seven bits hold the shift plus
    // 64. A shift of -3 is stored as 61, or as 189 when centred. Each of the two writes masks the
    // other's bits so that they are kept.
    if (r.shift != ScorePropsChordsRests::_NO_SHIFT)
        rest->verticalPos = quint8((rest->verticalPos & 0x80) | ((r.shift + 64) & 0x7f));
    if (r.centered == 0 || r.centered == 1)
        rest->verticalPos = quint8((rest->verticalPos & 0x7f) | (r.centered ? 0x80 : 0));
    if (r.notation >= 0 && !rest->IsFiller())
        rest->SetNotationStaff(zdChordPropsCrossStave(r.notation));
    if (r.multiBar != -1) {
        // Depends on the step as already set from the record: duration 1 makes step 0, and the
        // rest can then become a multi-bar rest in the same call. The bar count is taken before
        // SetStep(2) overwrites the step it comes from.
        if (r.multiBar == 1 && rest->bars == 0 && rest->step <= 0) {
            // A whole or double whole rest becomes a multi-bar rest in church style.
            const int bars = rest->step < 0 ? 2 : 1;
            rest->SetStep(2);
            rest->SetNBars(bars);
            rest->SetCommonDuration(true);
            rest->SetNumberPlacement(0);
        } else if (r.multiBar == 0 && rest->bars > 0) {
            // The count is read before it is cleared. One bar becomes a whole rest (step 0), any
            // higher count a double whole rest (step -1), so a rest of 4 bars does not keep its
            // length.
            const int bars = rest->bars;
            rest->SetNBars(0);
            rest->SetStep(bars > 1 ? -1 : 0);
        }
    }
    if (r.filler == 0 || r.filler == 1) {
        // Becoming a filler also hides the rest; ending the filler state does not show it again.
        rest->SetFiller(r.filler == 1);
        if (r.filler == 1)
            rest->SetInvisible(true);
    }
    if (r.onlySingle != -1)
        rest->onlySingle = r.onlySingle == 1;
    const ScorePropsChordsFullRests& f = props.fullRests;
    // The bar count is tested after the conversion above, so a rest just turned into a multi-bar
    // rest is included, and one just turned back is not. nCount is above 0 if the selection read
    // by getChordsProps held such rests.
    if (f.nCount > 0 && rest->bars > 0) {
        if (f.nBars != -1 && f.nBars != ScorePropsChordsFullRests::_NO_BARS)
            rest->SetNBars(f.nBars);
        if (f.barStyle != -1)
            rest->SetCommonDuration(f.barStyle == 0);
        // Translates the record's index 0, 1, 2 into the stored placement -1, 1, 0, the reverse of
        // the mapping at the end of getChordsProps.
        static const int placements[3] = {-1, 1, 0};
        if (f.numberPos >= 0 && f.numberPos < 3)
            rest->SetNumberPlacement(placements[f.numberPos]);
        // The width applies only without the common duration style, and that style may have just
        // been changed above, so this test must come after it.
        if (f.width != -1 && !rest->CommonDuration())
            rest->width = f.width;
    }
    // Suppressing wins over forcing. The neutral 0 needs both fields at 0; if one is at its marker
    // and the other at 0, the stored value stays as it was.
    if (r.stemSuppress == 1)
        rest->stemUnderBeam = -1;
    else if (r.stemSuppress == 0 && r.stemForce == 0)
        rest->stemUnderBeam = 0;
    else if (r.stemForce == 1)
        rest->stemUnderBeam = 1;
}

void zdChordPropsReformat(Score* score, int first, int last)
{
    // Both ends are included, and indices without a system are passed over.
    for (int i = first; i <= last; ++i) {
        if (System* system = score->System(i))
            system->SynchVoices(false, false);
    }
}

} // namespace

bool ZoreduvDoc::canChordsProps(const TSelection& sel) const
{
    // A harmony cursor is accepted without looking at the selection's contents; otherwise at least
    // one durational object is needed. Both the reading and the writing method start with this
    // test.
    if (sel.IsHarmonyCursor(this))
        return true;
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    return qualification.hasDurationals;
}

void ZoreduvDoc::getChordsProps(const TSelection& sel, ScorePropsChords& props) const
{
    // The record is reset before the test, so a selection that does not qualify yields defaults
    // instead of leftovers from an earlier call.
    props = ScorePropsChords();
    if (!canChordsProps(sel))
        return;
    props.heads.notation = -1;
    const bool singleHead = sel.head >= 0;
    const TSelection ordered = zdChordPropsOrdered(this, sel, singleHead || sel.IsHarmonyCursor(this));

    // Separate flags are needed because the fields come from different subsets: a first tied head
    // may come long after the first head, and its tie values must still be set rather than
    // compared with a default.
    bool firstDurational = true;
    bool firstHead = true;
    bool firstShifted = true;
    bool firstTied = true;
    bool firstRest = true;
    bool firstMulti = true;
    bool restNotationSet = false;
    bool restNotationLocked = false;
    int longRests = 0;
    int fillers = 0;
    int onlySingle = 0;
    int multi = 0;
    int multiBars = 0;
    int multiStyle = 0;
    int multiPos = 0;
    int multiWidth = 0;
    ScorePropsChordsNotes notes;

    for (NoteObj* obj : zdSelectedNoteObjs(this, ordered)) {
        if (!obj->IsDurational())
            continue;
        const auto* d = static_cast<const DurationalObj*>(obj);
        ScorePropsChordsGeneral& g = props.general;
        ScorePropsChordsTuplets& t = props.tuplets;
        ++g.nCount;
        // A normal-sized chord that has a small head counts as mixed. The -1 is written after the
        // merge and remains through later merges, as each of them finds a differing value.
        const bool smallHeadOnly = obj->IsChord() && !d->IsSmall() && static_cast<const NChord*>(obj)->HasSmallHead();
        zdChordPropsMerge(g.small, zdChordPropsFlag(d->IsSmall()), firstDurational);
        if (smallHeadOnly)
            g.small = -1;
        zdChordPropsMerge(g.noDuration, zdChordPropsFlag(d->HasNoDuration()), firstDurational);
        zdChordPropsMerge(g.invisible, zdChordPropsFlag(d->IsInvisible()), firstDurational);
        zdChordPropsMerge(g.postGrace, zdChordPropsFlag(d->IsPostGrace()), firstDurational);
        zdChordPropsMerge(g.xShift, d->HorShift(true), firstDurational, ScorePropsChordsGeneral::_NO_SHIFT);
        zdChordPropsMerge(g.noAutoXShift, zdChordPropsFlag(d->noAutoXShift), firstDurational);
        // The step is shifted by one because -1 is a valid step: a double whole note reads as 0, a
        // whole as 1, and -1 stays the marker. Writing subtracts the one again.
        zdChordPropsMerge(t.duration, d->Step() + 1, firstDurational);
        zdChordPropsMerge(t.nDots, d->NDots(), firstDurational);
        zdChordPropsMerge(t.dotsInvisible, zdChordPropsFlag(d->DotsInvisible()), firstDurational);
        if (firstDurational)
            t.tuplet = d->GetTuplet();
        else if (static_cast<unsigned char>(t.tuplet) != static_cast<unsigned char>(d->GetTuplet()))
            t.tuplet.SetIndefinite();
        firstDurational = false;

        if (obj->IsChord()) {
            const auto* chord = static_cast<const NChord*>(obj);
            const bool firstChord = notes.nCount == 0;
            ++notes.nCount;
            ScorePropsChordsHeads& h = props.heads;
            const bool tied = chord->TieFlag(false) || chord->TieFlag(true);
            const bool shifted = chord->HorShift(true) != 0 || chord->noAutoXShift;
            // A head index beyond this chord's heads falls through to the other branch, where all
            // heads are merged.
            if (singleHead && sel.head < chord->NHeads()) {
                const NoteHead& head = chord->heads[sel.head];
                h.nCount = 1;
                zdChordPropsReadHead(h, chord, head, true);
                // The side of a head is reported only for chords with a horizontal shift or with
                // automatic shifting off; otherwise the field keeps its default.
                if (shifted)
                    h.otherSide = zdChordPropsFlag(head.otherSide);
                // Size and notation staff of a head are offered only if the chord has at least two
                // heads, and the size only if the chord itself is not small.
                h.small = chord->IsSmall() || chord->NHeads() < 2 ? -1 : zdChordPropsFlag(head.small);
                h.notation = chord->NHeads() < 2 ? -1 : zdChordPropsNotationIndex(head.NotationStaff());
                if (tied)
                    zdChordPropsReadTie(h, head, true);
            } else {
                h.nCount += chord->NHeads();
                for (int i = 0; i < chord->NHeads(); ++i) {
                    const NoteHead& head = chord->heads[i];
                    zdChordPropsReadHead(h, chord, head, firstHead);
                    firstHead = false;
                    if (shifted) {
                        zdChordPropsMerge(h.otherSide, zdChordPropsFlag(head.otherSide), firstShifted);
                        firstShifted = false;
                    }
                    if (tied) {
                        zdChordPropsReadTie(h, head, firstTied);
                        firstTied = false;
                    }
                }
                h.small = -1;
            }
            const int notation = chord->headNotationStaff() != 0 ? -1 : zdChordPropsNotationIndex(chord->NotationStaff());
            zdChordPropsMerge(notes.stemDir, zdChordPropsStemIndex(chord->StemDir()), firstChord);
            zdChordPropsMerge(notes.deltaStemLength, chord->DeltaStemLength(), firstChord,
                              ScorePropsChordsNotes::_NO_D_STEM_LENGTH);
            zdChordPropsMerge(notes.articulation, chord->Articulation(), firstChord);
            zdChordPropsMerge(notes.tremoloBars, chord->TremoloBars(), firstChord);
            zdChordPropsMerge(notes.notation, notation, firstChord);
            zdChordPropsMerge(h.keyIndex, 14 - chord->key.Code(), firstChord);
            // The tie flags are meaningful for a single chord. A second chord, or a tie that has a
            // partner, sets -1, and setChordsProps then keeps the existing flag.
            if (firstChord) {
                h.tieBegin = chord->tiePartner(true, nullptr) ? -1 : zdChordPropsFlag(chord->TieFlag(true));
                h.tieEnd = chord->tiePartner(false, nullptr) ? -1 : zdChordPropsFlag(chord->TieFlag(false));
            } else {
                h.tieBegin = -1;
                h.tieEnd = -1;
            }
        } else if (obj->IsRest()) {
            const auto* rest = static_cast<const Rest*>(obj);
            ScorePropsChordsRests& r = props.rests;
            ++r.nCount;
            zdChordPropsMerge(r.centered, zdChordPropsFlag(rest->verticalPos & 0x80), firstRest);
            zdChordPropsMerge(r.shift, int(rest->verticalPos & 0x7f) - 64, firstRest, ScorePropsChordsRests::_NO_SHIFT);
            zdChordPropsMerge(r.stemSuppress, zdChordPropsFlag(rest->stemUnderBeam < 0), firstRest);
            zdChordPropsMerge(r.stemForce, zdChordPropsFlag(rest->stemUnderBeam > 0), firstRest);
            // Fillers have no part in the notation staff. If the first rest is a filler, the field
            // is locked and keeps its default for the whole selection; a filler further on is
            // merely skipped.
            if (!rest->IsFiller() && !restNotationLocked) {
                const int notation = zdChordPropsNotationIndex(rest->NotationStaff());
                if (!restNotationSet) {
                    r.notation = notation;
                    restNotationSet = true;
                } else if (r.notation != notation) {
                    r.notation = -1;
                }
            } else if (rest->IsFiller() && firstRest) {
                restNotationLocked = true;
            }
            firstRest = false;
            if (rest->Step() <= 0)
                ++longRests;
            if (rest->IsFiller())
                ++fillers;
            if (rest->onlySingle)
                ++onlySingle;
            if (rest->bars > 0) {
                ++multi;
                zdChordPropsMerge(multiBars, rest->bars, firstMulti);
                zdChordPropsMerge(multiStyle, rest->CommonDuration() ? 0 : 1, firstMulti);
                // The marker is 2 here because -1 is a real placement.
                zdChordPropsMerge(multiPos, rest->NumberPlacement(), firstMulti, 2);
                zdChordPropsMerge(multiWidth, rest->width, firstMulti);
                firstMulti = false;
            }
        }
    }

    props.notes = notes;
    if (multi > 0) {
        props.fullRests.nBars = multiBars;
        props.fullRests.barStyle = multiStyle;
        // Stored -1, 1 and 0 become 0, 1 and 2, and the marker 2 for differing placements becomes
        // -1.
        props.fullRests.numberPos = multiPos == -1 ? 0 : (multiPos == 1 ? 1 : (multiPos == 0 ? 2 : -1));
        props.fullRests.width = multiWidth;
    }
    props.fullRests.nCount = multi;
    const int rests = props.rests.nCount;
    if (rests > 0) {
        props.rests.allLong = longRests == rests;
        // With 2 long rests, 2 multi-bar rests give 1, a single one gives -1 and none gives 0.
        props.rests.multiBar = longRests > 0 && multi == longRests ? 1 : (multi > 0 ? -1 : 0);
        // The count decides between the states: as many as there are rests gives 1, fewer gives
        // -1, none gives 0.
        props.rests.filler = fillers == rests ? 1 : (fillers > 0 ? -1 : 0);
        props.rests.onlySingle = onlySingle == rests ? 1 : (onlySingle > 0 ? -1 : 0);
    }
}

void ZoreduvDoc::setChordsProps(TSelection& sel, const ScorePropsChords& props, const QString& stepName)
{
    if (!canChordsProps(sel))
        return;
    Score* score = m_score;
    const bool singleHead = sel.head >= 0;
    const TSelection ordered = zdChordPropsOrdered(this, sel, singleHead || sel.IsHarmonyCursor(this));
    // The objects are collected and the command is created before the first write; the command is
    // added only when the loop is done. Tuplets come last, as they concern the selection as a
    // whole and not one object.
    const QVector<NoteObj*> objects = zdSelectedNoteObjs(this, ordered);
    score->prepareDocChange(true, false);
    auto* cmd = new CmdEditSelection(score, ordered);
    const ScorePropsChordsGeneral& g = props.general;
    const ScorePropsChordsTuplets& t = props.tuplets;
    const ScorePropsChordsNotes& n = props.notes;
    const ScorePropsChordsHeads& h = props.heads;
    bool otherTuplet = false;

    for (NoteObj* obj : objects) {
        if (!obj->IsDurational())
            continue;
        auto* d = static_cast<DurationalObj*>(obj);
        if (g.small >= 0)
            d->SetSmall(g.small == 1);
        if (g.noDuration >= 0)
            d->SetNoDuration(g.noDuration == 1);
        if (g.postGrace >= 0)
            d->SetPostGrace(g.postGrace == 1);
        if (g.invisible >= 0)
            d->SetInvisible(g.invisible == 1);
        if (g.xShift != ScorePropsChordsGeneral::_NO_SHIFT)
            d->SetHorShift(g.xShift);
        if (g.noAutoXShift >= 0)
            d->noAutoXShift = g.noAutoXShift == 1;
        // Taken before the rest fields are written, so it reflects the old state. An existing
        // multi-bar rest keeps its step and dots whatever duration the record holds.
        const bool multiBar = obj->IsRest() && static_cast<Rest*>(obj)->bars > 0;
        if (!multiBar) {
            if (t.duration >= 0)
                d->SetStep(t.duration - 1);
            if (t.nDots >= 0)
                d->SetNDots(t.nDots);
        }
        // Hiding dots needs dots, so the new dot count has to be set first.
        if (t.dotsInvisible >= 0)
            d->SetDotsInvisible(t.dotsInvisible != 0 && d->NDots() > 0);
        if (static_cast<unsigned char>(d->GetTuplet()) != static_cast<unsigned char>(t.tuplet))
            otherTuplet = true;

        if (obj->IsChord()) {
            auto* chord = static_cast<NChord*>(obj);
            // Done before the heads are written, because zdChordPropsWriteHead looks at the flags.
            // A value below 0 keeps the present flag.
            chord->SetTies(h.tieEnd < 0 ? chord->TieFlag(false) : h.tieEnd > 0,
                           h.tieBegin < 0 ? chord->TieFlag(true) : h.tieBegin > 0);
            if (singleHead && sel.head < chord->NHeads()) {
                const int index = sel.head;
                zdChordPropsWriteHead(chord, index, h);
                // If the edit makes the whole chord small, the size of the single head is not set
                // in addition.
                if (g.small < 1 && (h.small == 0 || h.small == 1))
                    chord->SetHeadSmall(index, h.small == 1);
                if (h.notation >= 0) {
                    chord->heads[index].SetNotationStaff(zdChordPropsCrossStave(h.notation));
                    chord->normalizeNotationStaff();
                }
                const int pitch = chord->heads[index].Pitch();
                // A part that is not given is taken from the present pitch, so changing only the
                // octave keeps the step and the reverse.
                const int step = h.step >= 0 ? h.step : zdChordPropsStep(pitch);
                const int octave = h.octave >= 0 ? h.octave : zdChordPropsOctave(chord, pitch);
                const int newPitch = zdChordPropsPitch(chord, octave, step);
                if ((h.step >= 0 || h.octave >= 0) && newPitch != pitch) {
                    // The head moves: a head at the new line takes its place, the old one goes.
                    const int shape = chord->heads[index].HeadShape();
                    // If the target line already has a head, none is added and the old one still
                    // goes, so the two merge. Adding may change the order of the heads, hence the
                    // code uses the returned index and the pitch from here on, not the earlier
                    // index.
                    if (chord->PosOfPitch(newPitch) < 0) {
                        const int added = chord->ToggleHead(newPitch);
                        if (added >= 0) {
                            if (h.alterIndex >= 0)
                                chord->heads[added].SetAlter(2 - h.alterIndex);
                            chord->heads[added].SetShape(shape);
                        }
                    }
                    chord->ToggleHead(pitch);
                    // The selection follows the moved head to its new index; a failed lookup falls
                    // back to head 0.
                    sel.head = qint8(qMax(0, chord->PosOfPitch(newPitch)));
                } else if (h.alterIndex >= 0 && h.alterIndex != 2 - chord->heads[index].Alter()) {
                    chord->heads[index].SetAlter(2 - h.alterIndex);
                }
            } else {
                for (int i = 0; i < chord->NHeads(); ++i) {
                    zdChordPropsWriteHead(chord, i, h);
                    const int pitch = chord->heads[i].Pitch();
                    if (h.step >= 0 || h.octave >= 0) {
                        const int step = h.step >= 0 ? h.step : zdChordPropsStep(pitch);
                        const int octave = h.octave >= 0 ? h.octave : zdChordPropsOctave(chord, pitch);
                        chord->heads[i].SetPitch(zdChordPropsPitch(chord, octave, step));
                    }
                    if (h.alterIndex >= 0)
                        chord->heads[i].SetAlter(2 - h.alterIndex);
                }
                // Pitches were rewritten in place and may be out of order, so the heads are sorted
                // once, after the loop that still relies on their indices.
                chord->OrderHeads();
            }
            if (n.stemDir >= 0)
                chord->SetStemDir(n.stemDir == 2 ? -1 : n.stemDir);
            if (n.deltaStemLength != ScorePropsChordsNotes::_NO_D_STEM_LENGTH) {
                chord->SetDeltaStemLength(n.deltaStemLength);
                // For steps above 2 the stem length is also set as beam offset, with the sign
                // turned for a stem pointing down: 4 becomes -4.
                if (chord->Step() > 2)
                    chord->SetBeamOffset(chord->stemUp ? n.deltaStemLength : -n.deltaStemLength);
            }
            if (n.articulation >= 0)
                chord->SetArticulation(n.articulation);
            // Setting a staff for the chord resets that of its heads. With a single head selected,
            // a 0 is therefore ignored, or it would wipe out the head's own staff set above.
            if (n.notation > 0 || (n.notation == 0 && !singleHead)) {
                chord->SetNotationStaff(zdChordPropsCrossStave(n.notation));
                for (int i = 0; i < chord->NHeads(); ++i)
                    chord->heads[i].SetNotationStaff(0);
            }
            if (n.tremoloBars >= 0)
                chord->SetTremoloBars(n.tremoloBars);
        } else if (obj->IsRest()) {
            zdChordPropsWriteRest(static_cast<Rest*>(obj), props);
        }
    }

    score->AddCommand(cmd);
    const int first = ordered.anchor.system;
    const int last = ordered.cursor.system;
    // Runs only if the record names one definite tuplet and at least one object had a different
    // one, so editing other fields leaves the tuplets alone.
    if (!t.tuplet.IsIndefinite() && otherTuplet) {
        const bool show[2] = {t.meta.bracketLine, t.meta.number};
        score->SetTuplet(ordered, t.tuplet, show);
    }
    score->UpdateSystemsNode(first, last);
    // Stops short of the last system, which is passed to UpdateSystemsFrom below.
    for (int i = first; i < last; ++i) {
        if (System* system = score->System(i))
            system->SynchVoices(true, true);
    }
    score->UpdateSystemsFrom(last, true);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Notenformat") : stepName, 0, INT_MAX, 0);
}

bool ZoreduvDoc::canBeamProps(const TSelection& sel) const
{
    // With a plain cursor, the object index is checked against the voice before the group lookup,
    // since the cursor may stand behind the last object. With a range, one chord with a beam flag
    // above 0 is enough.
    if (sel.IsNormalCursor()) {
        const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
        int first = 0;
        int last = 0;
        return voice && sel.cursor.object < voice->NNoteObjs()
               && voice->GetGroupBounds(sel.cursor.object, &first, &last);
    }
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    if (!qualification.hasChords)
        return false;
    for (const NoteObj* obj : zdSelectedNoteObjs(this, zdChordPropsOrdered(this, sel, false))) {
        if (obj->IsChord() && static_cast<const NChord*>(obj)->BeamFlag() > 0)
            return true;
    }
    return false;
}

void ZoreduvDoc::getBeamProps(const TSelection& sel, ScorePropsBeam& props) const
{
    if (!canBeamProps(sel))
        return;
    if (sel.IsNormalCursor()) {
        const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
        int first = 0;
        int last = 0;
        // The group's first object supplies offset and slope for the whole group. The voice needs
        // no test here because canBeamProps has already found it.
        voice->GetGroupBounds(sel.cursor.object, &first, &last);
        const auto* obj = static_cast<const DurationalObj*>(voice->GetNoteObj(first));
        props.shift = obj->BeamOffset();
        props.slope = obj->BeamSlope();
        return;
    }
    QSet<int> shifts;
    QSet<int> slopes;
    for (const NoteObj* obj : zdSelectedNoteObjs(this, zdChordPropsOrdered(this, sel, false))) {
        if (!obj->IsChord() || static_cast<const NChord*>(obj)->BeamFlag() <= 0)
            continue;
        const auto* chord = static_cast<const NChord*>(obj);
        shifts.insert(chord->BeamOffset());
        slopes.insert(chord->BeamSlope());
    }
    // One distinct value is reported as it is, several as the marker: offsets 3 and 3 give 3,
    // while 3 and 5 give _NO_SHIFT. The sets are not empty, as canBeamProps requires a matching
    // chord.
    props.shift = shifts.size() == 1 ? *shifts.begin() : ScorePropsBeam::_NO_SHIFT;
    props.slope = slopes.size() == 1 ? *slopes.begin() : ScorePropsBeam::_NO_SLOPE;
}

void ZoreduvDoc::setBeamProps(TSelection& sel, const ScorePropsBeam& props)
{
    if (!canBeamProps(sel))
        return;
    Score* score = m_score;
    const TSelection ordered = zdChordPropsOrdered(this, sel, false);
    score->prepareDocChange(true, false);
    // As in reading, a plain cursor edits only the first object of the group, whereas a range
    // writes to each of its chords with a beam flag above 0. Each branch creates its command
    // before writing and adds it afterwards.
    if (sel.IsNormalCursor()) {
        VozOvudo* voice = score->VoiceAt(sel.cursor);
        int first = 0;
        int last = 0;
        voice->GetGroupBounds(sel.cursor.object, &first, &last);
        auto* obj = static_cast<DurationalObj*>(voice->GetNoteObj(first));
        auto* cmd = new CmdEditNoteObj(score, voice, obj, first);
        cmd->SetCursors(sel.cursor, sel.cursor);
        // The markers mean "leave unchanged" here too: they are never written as values.
        if (props.shift != ScorePropsBeam::_NO_SHIFT)
            obj->SetBeamOffset(props.shift);
        if (props.slope != ScorePropsBeam::_NO_SLOPE)
            obj->SetBeamSlope(props.slope);
        score->AddCommand(cmd);
        score->UpdateNoteObjNode(obj, nullptr);
        zdChordPropsReformat(score, sel.cursor.system, sel.cursor.system);
    } else {
        auto* cmd = new CmdEditSelection(score, ordered);
        for (NoteObj* obj : zdSelectedNoteObjs(this, ordered)) {
            if (!obj->IsChord() || static_cast<NChord*>(obj)->BeamFlag() <= 0)
                continue;
            auto* chord = static_cast<NChord*>(obj);
            if (props.shift != ScorePropsBeam::_NO_SHIFT)
                chord->SetBeamOffset(props.shift);
            if (props.slope != ScorePropsBeam::_NO_SLOPE)
                chord->SetBeamSlope(props.slope);
        }
        score->AddCommand(cmd);
        score->UpdateSystemsNode(ordered.anchor.system, ordered.cursor.system);
        zdChordPropsReformat(score, ordered.anchor.system, ordered.cursor.system);
    }
    // A negative page number is raised to 0 before it is passed on.
    score->CloseUndoCmd(tr("Balken-/Halskorrektur"), qMax(0, ordered.anchor.GetPage(this)),
                        qMax(0, ordered.cursor.GetPage(this)), 0);
}

bool ZoreduvDoc::canStaccTenutoProps(const TSelection& sel) const
{
    // Unlike in canChordsProps, rests alone do not qualify, since only chords carry these marks.
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    return qualification.hasChords;
}

void ZoreduvDoc::getStaccTenutoProps(const TSelection& sel, ScorePropsStaccTenuto& props) const
{
    // Both fields start as undetermined, so a selection without chords leaves them at -1 rather
    // than with the caller's old values.
    props.staccato = -1;
    props.tenuto = -1;
    if (!canStaccTenutoProps(sel))
        return;
    bool first = true;
    for (const NoteObj* obj : zdSelectedNoteObjs(this, zdChordPropsOrdered(this, sel, false))) {
        if (!obj->IsChord())
            continue;
        const auto* chord = static_cast<const NChord*>(obj);
        zdChordPropsMerge(props.staccato, zdChordPropsFlag(chord->IsStaccato()), first);
        zdChordPropsMerge(props.tenuto, zdChordPropsFlag(chord->IsTenuto()), first);
        first = false;
    }
}

void ZoreduvDoc::setStaccTenutoProps(TSelection& sel, const ScorePropsStaccTenuto& props, const QString& stepName)
{
    if (!canStaccTenutoProps(sel))
        return;
    Score* score = m_score;
    const TSelection ordered = zdChordPropsOrdered(this, sel, false);
    score->prepareDocChange(true, false);
    auto* cmd = new CmdEditSelection(score, ordered);
    for (NoteObj* obj : zdSelectedNoteObjs(this, ordered)) {
        if (!obj->IsChord())
            continue;
        auto* chord = static_cast<NChord*>(obj);
        // Only 0 and 1 are written. The -1 that reading gives for mixed chords leaves each chord's
        // own mark in place, so one of the two marks can be changed alone.
        if (props.staccato == 0 || props.staccato == 1)
            chord->SetStaccato(props.staccato == 1);
        if (props.tenuto == 0 || props.tenuto == 1)
            chord->SetTenuto(props.tenuto == 1);
    }
    score->AddCommand(cmd);
    score->UpdateSystemsNode(ordered.anchor.system, ordered.cursor.system);
    zdChordPropsReformat(score, ordered.anchor.system, ordered.cursor.system);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Staccato / Tenuto") : stepName, 0, INT_MAX, 0);
}
