// Chords: construction and copies, the settings kept in the chord flags,
// neighbours in the voice, ties and the per-chord lyric verses.
#include "model/NChord.h"

#include "model/ItemRelease.h"

#include "model/LyricSyllable.h"
#include "model/PackedFields.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QtGlobal>

namespace {
int nchordSignedField(qint32 word, int shift, int width)
{
    return PackedFields::get(quint32(word), shift, width);
}

qint32 nchordWithField(qint32 word, int shift, int width, int value)
{
    return qint32(PackedFields::with(quint32(word), shift, width, value));
}

// Walks the voice from the chord's index in one direction to the first chord;
// with stopAtRest a rest met first ends the walk without a result.
NChord* nchordWalk(const NChord* from, int direction, bool stopAtRest)
{
    const VozOvudo* voice = from->voice;
    // A chord outside a voice has no neighbours.
    if (!voice)
        return nullptr;
    const int n = voice->objects.size();
    // The stored index is capped at the list size, so a backward walk from an index past the end
    // starts at the last object instead of reading out of range.
    for (int i = qMin(int(from->index), n) + direction; i >= 0 && i < n; i += direction) {
        NoteObj* o = voice->objects.at(i);
        if (o->IsChord())
            return static_cast<NChord*>(o);
        if (stopAtRest && o->Type() == NoteObj::TypeRest)
            return nullptr;
    }
    return nullptr;
}

// The first durational object of the same voice in the first stave of the
// same layout in the next system, when it is a chord.
NChord* nchordFirstChordInNextSystem(const VozOvudo* voice)
{
    const Stave* stave = voice->stave;
    const ::System* system = stave ? stave->system : nullptr;
    const Score* score = system ? system->score : nullptr;
    // A voice without a stave, system or score has no next system to look into.
    if (!score)
        return nullptr;
    const int s = score->systems.indexOf(const_cast<::System*>(system));
    // Covers both a system the score does not list (-1) and the last system.
    if (s < 0 || s + 1 >= score->systems.size())
        return nullptr;
    const int v = voice->FindIndex();
    // Staves are matched by layoutIndex, not by list position, and the first match decides even
    // when its answer is null.
    for (const Stave* other : qAsConst(score->systems.at(s + 1)->staves)) {
        if (other->layoutIndex != stave->layoutIndex)
            continue;
        // The matching stave may hold fewer voices than this one.
        if (v < 0 || v >= other->voices.size())
            return nullptr;
        DurationalObj* first = other->voices.at(v)->FirstDurationalObj();
        return (first && first->IsChord()) ? static_cast<NChord*>(first) : nullptr;
    }
    return nullptr;
}
} // namespace

NChord::NChord(int durStep, int dots, int pitch, int alteration, int headShape)
    : DurationalObj(durStep, dots)
{
    // All fifteen heads get their back pointer here, including those beyond nHeads, so a head
    // added later already knows its chord.
    for (NoteHead& h : heads)
        h.chord = this;
    heads[0].SetPitch(pitch);
    heads[0].SetAlter(alteration);
    heads[0].shape = qint8(headShape);
    // Both extents start from the pitch the head reports after SetPitch, since one head is lowest
    // and highest at once.
    _minPitch = _maxPitch = qint8(heads[0].Pitch());
}

// The items are released before the verse records are deleted, and the chord owns both the list
// and its records.
NChord::~NChord()
{
    // Syllable items of views that outlive the chord forget it.
    chordReleaseItems(*this);
    if (verses) {
        qDeleteAll(*verses);
        delete verses;
        verses = nullptr;
    }
}

bool NChord::IsChord() const
{
    return true;
}

bool NChord::hasLyrics() const
{
    return NVerses() > 0;
}

int NChord::StemDir() const
{
    return nchordSignedField(chordFlags, 9, 3);
}

void NChord::SetSmall(bool small)
{
    // A real change of the chord's size drops the small marks of single heads, because the chord's
    // own flag then speaks for all of them. Setting the same size again keeps those marks.
    if (small != IsSmall()) {
        for (NoteHead& h : heads)
            h.small = false;
    }
    DurationalObj::SetSmall(small);
}

// ---- copies ----------------------------------------------------------------------

void NChord::CopyChordData(NChord* target, bool withVerses) const
{
    // The target keeps its own partner and verseItems; verses are copied record by record, so the
    // two chords never share one.
    target->yTop = yTop;
    target->yBottom = yBottom;
    for (int i = 0; i < 7; ++i)
        target->layoutBytes[i] = layoutBytes[i];
    target->_minPitch = _minPitch;
    target->_maxPitch = _maxPitch;
    target->firstDisplacedHead = firstDisplacedHead;
    target->lastDisplacedHead = lastDisplacedHead;
    target->hasDisplacedHeads = hasDisplacedHeads;
    target->chordFlags = chordFlags;
    target->deltaStemLength = deltaStemLength;
    target->nHeads = nHeads;
    for (int i = 0; i < MaxHeads; ++i) {
        target->heads[i] = heads[i];
        // The back pointer must name the new owner, whatever the head assignment put there.
        target->heads[i].chord = target;
    }
    // The target's old verses go even when none are copied. The target must be another chord, or
    // this would delete the verses about to be read.
    target->SetVerses(nullptr);
    if (withVerses && verses) {
        for (int v = 0; v < verses->size(); ++v) {
            if (verses->at(v))
                target->SetVerse(v, *verses->at(v));
        }
    }
}

NoteObj* NChord::Clone() const
{
    // The zero pitch, alteration and shape only satisfy the constructor; CopyChordData overwrites
    // every head afterwards.
    auto* c = new NChord(step, 0, 0, 0, 0);
    CopyBaseTo(c);
    CopyDurationalFieldsTo(c);
    CopyChordData(c, true);
    return c;
}

NChord* NChord::CloneWithoutDrawObjs() const
{
    auto* c = new NChord(step, 0, 0, 0, 0);
    CopyBaseTo(c);
    // This has to follow CopyBaseTo, so that drawing objects brought along by the base copy are
    // gone too.
    c->DeleteDrawObjs();
    CopyDurationalFieldsTo(c);
    CopyChordData(c, false);
    return c;
}

DurationalObj* NChord::CloneBasic() const
{
    // chordFlags stays 0 in this copy, so ties, articulation, tremolo and stem direction are left
    // behind, as are the verses.
    auto* c = new NChord(step, 0, heads[0].Pitch(), heads[0].Alter(), heads[0].shape);
    c->tuplet = tuplet;
    c->durFlags = durFlags;
    c->heads[0].small = heads[0].small;
    c->heads[0].notationStaff = heads[0].notationStaff;
    for (int i = 1; i < nHeads; ++i) {
        // The remaining heads go in through ToggleHead, and the attributes are written to the
        // index it returns, which need not equal i. A negative index means there is no head to
        // fill.
        const int j = c->ToggleHead(heads[i].Pitch());
        if (j < 0)
            continue;
        NoteHead& h = c->heads[j];
        h.SetAlter(heads[i].Alter());
        h.small = heads[i].small;
        h.shape = heads[i].shape;
        h.notationStaff = heads[i].notationStaff;
    }
    return c;
}

void NChord::SetVerses(QVector<LyricSyllable*>* list)
{
    // The chord takes ownership of the new list. Passing the list it already holds would leave it
    // pointing at freed memory.
    if (verses) {
        qDeleteAll(*verses);
        delete verses;
    }
    verses = list;
}

// ---- chord flags ------------------------------------------------------------------

int NChord::Articulation() const
{
    // Bits 2 to 5 hold the code: flags of 0xC give 3, ArtStaccatoTenuto.
    return (chordFlags & ArticulationMask) >> 2;
}

void NChord::SetArticulation(int code)
{
    // Unknown codes become ArtNone; the highest code, 8, fits the four bits.
    if (code < 0 || code > ArtStrongBeat)
        code = ArtNone;
    chordFlags = nchordWithField(chordFlags, 2, 4, code);
}

bool NChord::IsStaccato() const
{
    const int a = Articulation();
    return a == ArtStaccato || a == ArtStaccatoTenuto;
}

bool NChord::IsTenuto() const
{
    const int a = Articulation();
    return a == ArtTenuto || a == ArtStaccatoTenuto;
}

void NChord::SetStaccato(bool on)
{
    // Staccato and tenuto share one code, so the other half is read first and kept. Switching on
    // replaces an accent code, while switching off changes nothing unless staccato was set.
    const bool tenuto = IsTenuto();
    if (on)
        SetArticulation(tenuto ? ArtStaccatoTenuto : ArtStaccato);
    else if (IsStaccato())
        SetArticulation(tenuto ? ArtTenuto : ArtNone);
}

void NChord::SetTenuto(bool on)
{
    // Mirrors SetStaccato: from ArtStaccatoTenuto, switching tenuto off leaves ArtStaccato.
    const bool staccato = IsStaccato();
    if (on)
        SetArticulation(staccato ? ArtStaccatoTenuto : ArtTenuto);
    else if (IsTenuto())
        SetArticulation(staccato ? ArtStaccato : ArtNone);
}

int NChord::TremoloBars() const
{
    // Three bits read without a sign, so the result is 0 to 7.
    return (chordFlags & TremoloMask) >> 6;
}

void NChord::SetTremoloBars(int bars)
{
    chordFlags = nchordWithField(chordFlags, 6, 3, bars);
}

void NChord::SetStemDir(int dir)
{
    chordFlags = nchordWithField(chordFlags, 9, 3, dir);
}

void NChord::SetDeltaStemLength(int delta)
{
    // Larger values are cut, not wrapped: 300 is stored as 255.
    deltaStemLength = qBound(-256, delta, 255);
}

bool NChord::TieFlag(bool begins) const
{
    return chordFlags & (begins ? TieBeginsFlag : TieEndsFlag);
}

void NChord::SetTies(bool ends, bool begins)
{
    // A tie set anew reaches every head.
    const int fresh = (ends && !TieFlag(false) ? NoteHead::UntiedEnd : 0)
                      | (begins && !TieFlag(true) ? NoteHead::UntiedBegin : 0);
    // fresh holds only the ends that go from off to on, so it must be worked out before chordFlags
    // changes. Repeating SetTies with the same values therefore keeps the heads that were untied
    // singly.
    if (fresh != 0) {
        for (NoteHead& head : heads)
            head.untied = qint8(head.untied & ~fresh);
    }
    chordFlags = (chordFlags & ~(TieEndsFlag | TieBeginsFlag)) | (ends ? TieEndsFlag : 0) | (begins ? TieBeginsFlag : 0);
}

bool NChord::HeadTied(int head, bool begins) const
{
    // A head is tied only if the chord's flag is set and the head has no untied mark for that end;
    // an index outside the used heads gives false.
    return TieFlag(begins) && head >= 0 && head < nHeads
           && (heads[head].untied & (begins ? NoteHead::UntiedBegin : NoteHead::UntiedEnd)) == 0;
}

int NChord::NotationStaff() const
{
    return nchordSignedField(chordFlags, 12, 2);
}

void NChord::SetNotationStaff(int staff)
{
    chordFlags = nchordWithField(chordFlags, 12, 2, staff);
    // A staff set for the whole chord replaces those of single heads. Only used heads are tested,
    // but all are reset.
    bool any = false;
    for (int i = 0; i < nHeads; ++i)
        any = any || heads[i].notationStaff != 0;
    if (any) {
        for (NoteHead& h : heads)
            h.notationStaff = 0;
    }
}

int NChord::MinExtent() const
{
    return _minPitch;
}

int NChord::MaxExtent() const
{
    return _maxPitch;
}

// ---- neighbours and ties ----------------------------------------------------------

NChord* NChord::NextChord() const
{
    // A rest between the chords ends the search, unlike in NextChordAny.
    return nchordWalk(this, 1, true);
}

NChord* NChord::PrevChord() const
{
    return nchordWalk(this, -1, true);
}

NChord* NChord::NextChordAny() const
{
    return nchordWalk(this, 1, false);
}

NChord* NChord::PrevChordAny() const
{
    return nchordWalk(this, -1, false);
}

NChord* NChord::tiePartner(bool forward, bool* sameSystem) const
{
    if (forward) {
        // Without its own flag the chord has no partner, and sameSystem is left unwritten, so
        // callers must set it beforehand.
        if (!TieFlag(true))
            return nullptr;
        NChord* candidate = NextChord();
        bool same = candidate != nullptr;
        // The next system is tried only when NextChord finds nothing.
        if (!candidate && voice)
            candidate = nchordFirstChordInNextSystem(voice);
        if (sameSystem)
            *sameSystem = same;
        // Both sides must agree: this chord begins a tie and the candidate ends one. sameSystem
        // describes the candidate even when the result is null.
        return (candidate && candidate->TieFlag(false)) ? candidate : nullptr;
    }
    if (!TieFlag(false))
        return nullptr;
    NChord* candidate = PrevChord();
    bool same = candidate != nullptr;
    // The backward case mirrors the forward one, taking the last durational object of the previous
    // system if that is a chord.
    if (!candidate && voice) {
        DurationalObj* last = voice->LastDurationalInPreviousSystem();
        if (last && last->IsChord())
            candidate = static_cast<NChord*>(last);
    }
    if (sameSystem)
        *sameSystem = same;
    return (candidate && candidate->TieFlag(true)) ? candidate : nullptr;
}

// ---- heads of the whole chord -----------------------------------------------------

void NChord::SetShapeAll(int headShape)
{
    for (int i = 0; i < nHeads; ++i)
        heads[i].SetShape(headShape);
}

void NChord::SetAlterDisplayAll(int mode)
{
    for (int i = 0; i < nHeads; ++i)
        heads[i].SetAlterDisplay(mode);
}

bool NChord::isHeadSmall(int head) const
{
    return head >= 0 && head < nHeads && heads[head].small;
}

bool NChord::HasSmallHead() const
{
    for (int i = 0; i < nHeads; ++i) {
        if (heads[i].small)
            return true;
    }
    return false;
}

bool NChord::SetSmallIfAllHeadsSmall()
{
    for (int i = 0; i < nHeads; ++i) {
        if (!heads[i].small)
            return false;
    }
    // SetSmall moves the mark from the heads to the chord, clearing the head flags if the chord
    // was not small yet.
    SetSmall(true);
    return true;
}

void NChord::SetHeadSmall(int head, bool small)
{
    // In a small chord single heads cannot be changed; the request is ignored, as is a bad index.
    if (IsSmall() || head < 0 || head >= nHeads)
        return;
    heads[head].small = small;
    // With two heads, one already small, making the other small turns the whole chord small and
    // clears both head marks.
    SetSmallIfAllHeadsSmall();
}

// ---- lyric verses ------------------------------------------------------------------

int NChord::NVerses() const
{
    if (!verses)
        return 0;
    // Counts up to the highest filled slot, gaps included: verses 0 and 2 give 3.
    for (int v = verses->size() - 1; v >= 0; --v) {
        if (verses->at(v))
            return v + 1;
    }
    return 0;
}

bool NChord::GetVerse(int verse, LyricSyllable& out) const
{
    // On failure out keeps its former content.
    if (!verses || verse < 0 || verse >= verses->size() || !verses->at(verse))
        return false;
    out = *verses->at(verse);
    return true;
}

void NChord::SetVerse(int verse, const LyricSyllable& syllable)
{
    // Only this limit is checked below, so a list given to SetVerses needs MaxVerses entries.
    if (verse < 0 || verse >= MaxVerses)
        return;
    if (!syllable.IsEmpty()) {
        // The list is created at full size with the first stored syllable, leaving the other slots
        // null.
        if (!verses)
            verses = new QVector<LyricSyllable*>(MaxVerses, nullptr);
        LyricSyllable*& slot = (*verses)[verse];
        if (!slot)
            slot = new LyricSyllable;
        *slot = syllable;
        return;
    }
    if (!verses)
        return;
    // An empty syllable clears the slot; deleting a null entry does nothing.
    delete verses->at(verse);
    (*verses)[verse] = nullptr;
    // Removing the last record also removes the list, so verses is null again when nothing is
    // left.
    if (NVerses() == 0)
        SetVerses(nullptr);
}
