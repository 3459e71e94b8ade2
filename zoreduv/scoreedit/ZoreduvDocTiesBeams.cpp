// Ties between selected chords, beam groups, the reset of manual beam and
// cross-stave settings, and enharmonic respelling of note heads.
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvDocSelectionWalk.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/LibraryContext.h"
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
#include "scoreedit/CmdScore.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"

#include <QCoreApplication>

#include <climits>
#include <functional>
#include <memory>

namespace {

// Whether two chords share a sounding pitch (enharmonically equal notes count as equal).
bool zdTiesSharePitch(const NChord* a, const NChord* b)
{
    // One common pitch is enough: C-E-G and G-B-D share the G and give true. A chord without heads
    // shares nothing.
    for (int i = 0; i < a->NHeads(); ++i) {
        const int p = a->ChromaticPitch(i, true);
        for (int j = 0; j < b->NHeads(); ++j) {
            if (b->ChromaticPitch(j, true) == p)
                return true;
        }
    }
    return false;
}

// The first chord of the same voice in the stave of the same layout in the next system.
NChord* zdTiesPartnerInNextSystem(const Score* score, const NChord* chord, int system)
{
    const VozOvudo* voice = chord->voice;
    const Stave* stave = voice ? voice->stave : nullptr;
    const System* next = score->System(system + 1);
    if (!stave || !next)
        return nullptr;
    // The partner voice is found by its index within the stave, the stave by its layout index.
    // Position in the system would not do, as systems may hold different sets of staves.
    const int voiceIndex = voice->FindIndex();
    for (Stave* candidate : next->staves) {
        if (candidate->layoutIndex != stave->layoutIndex)
            continue;
        // The first stave with the right layout decides; if it has too few voices, the search ends
        // without a partner.
        if (voiceIndex >= candidate->NVoices())
            return nullptr;
        VozOvudo* other = candidate->GetVoice(voiceIndex);
        for (NoteObj* obj : other->objects) {
            // Clefs, keys and other objects without duration at the start are passed over. The
            // first object with a duration settles the matter: if it is a rest, there is no
            // partner, even if a chord follows.
            if (obj->IsDurational())
                return obj->IsChord() ? static_cast<NChord*>(obj) : nullptr;
        }
        return nullptr;
    }
    return nullptr;
}

// Climbs from the object through voice and stave to its system and gives -1 when a link is
// missing, so callers can compare the result without testing for null.
int zdTiesSystemOf(const NoteObj* obj)
{
    const VozOvudo* voice = obj ? obj->voice : nullptr;
    const System* system = voice && voice->stave ? voice->stave->system : nullptr;
    return system ? system->FindIndex() : -1;
}

void zdTiesReformat(Score* score, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        if (System* system = score->System(i))
            system->SynchVoices(false, false);
    }
}

int zdTiesPageOf(const Score* score, int system)
{
    const System* s = score->System(system);
    return s ? s->page : 0;
}

// Runs change over every chord of the score; true when it changed anything.
bool zdTiesEveryChord(Score* score, const std::function<bool(NChord*)>& change)
{
    // The walk does not stop at the first true, so change sees every chord, also when it is used
    // as a mere question. As it runs inside loops over the object lists, change must not insert or
    // remove objects.
    bool changed = false;
    for (System* system : qAsConst(score->systems)) {
        for (Stave* stave : system->staves) {
            for (VozOvudo* voice : stave->voices) {
                for (NoteObj* obj : voice->objects) {
                    if (obj->IsChord() && change(static_cast<NChord*>(obj)))
                        changed = true;
                }
            }
        }
    }
    return changed;
}

// The setting exists on the chord and on each head, and one value other than 0 in either place is
// enough.
bool zdTiesCrossStave(const NChord* chord)
{
    if (chord->NotationStaff() != 0)
        return true;
    for (int i = 0; i < chord->NHeads(); ++i) {
        if (chord->heads[i].NotationStaff() != 0)
            return true;
    }
    return false;
}

// The command is built before the chords are changed and added afterwards. The result of the walk
// is not used, so a step is recorded even if no chord needed a change.
void zdTiesWholeScoreStep(Score* score, const std::function<bool(NChord*)>& change, const QString& name)
{
    score->prepareDocChange(true, false);
    auto* cmd = new CmdScore(score);
    zdTiesEveryChord(score, change);
    score->AddCommand(cmd);
    score->Synchronize(0);
    score->UpdateScoreNode(6);
    score->CloseUndoCmd(name, 0, INT_MAX, 0);
}

} // namespace

bool ZoreduvDoc::canTied(const TSelection& sel) const
{
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    return qualification.nChords > 1;
}

// Goes through the selected chords, looks for the following chord of each and sets or clears the
// tie on both sides. Pairs without a common pitch are skipped, when clearing as well as when
// setting.
void ZoreduvDoc::setTied(const TSelection& sel, bool tie)
{
    if (!canTied(sel))
        return;
    Score* score = m_score;
    const TSelection ordered = zdChordOrderedSelection(this, sel);
    const int first = ordered.anchor.system;
    const int last = ordered.cursor.system;
    const VozOvudo* cursorVoice = score->VoiceAt(ordered.cursor);
    // Stays null when the cursor is behind the last object or its voice is not found; beforeCursor
    // then accepts every partner.
    const NoteObj* atCursor = cursorVoice ? cursorVoice->GetNoteObj(ordered.cursor.object) : nullptr;
    const auto beforeCursor = [&](const NoteObj* obj) {
        // In the last system, a partner at or behind the object at the cursor lies outside.
        if (zdTiesSystemOf(obj) != last || !atCursor)
            return true;
        // In the cursor's voice the object index decides: with the cursor at object 5, a partner
        // at 4 is accepted and one at 5 is not. Indices of other voices are not comparable, so
        // there the times are compared.
        if (obj->voice == atCursor->voice)
            return obj->voice->INoteObj(obj) < ordered.cursor.object;
        return int(obj->time) < int(atCursor->time);
    };

    score->prepareDocChange(true, false);
    auto* cmd = new CmdEditSelection(score, ordered);
    for (NoteObj* obj : zdSelectedNoteObjs(this, ordered)) {
        if (!obj->IsChord())
            continue;
        auto* chord = static_cast<NChord*>(obj);
        const int system = zdTiesSystemOf(chord);
        NChord* partner = chord->NextChord();
        // NextChord is asked first. The next system is tried just when it returns nothing and the
        // selection reaches beyond this system, so a tie is not carried past the last selected
        // system.
        if (partner) {
            if (!beforeCursor(partner))
                continue;
        } else if (system < last) {
            partner = zdTiesPartnerInNextSystem(score, chord, system);
            if (partner && !beforeCursor(partner))
                partner = nullptr;
        }
        if (!partner || !zdTiesSharePitch(chord, partner))
            continue;
        // Each chord has two flags, and just the one facing the other chord is set; the second is
        // read back and kept. In a run of three chords the middle one gets its first flag as a
        // partner and its second on its own turn, and neither call erases the other.
        chord->SetTies(chord->TieFlag(false), tie);
        partner->SetTies(tie, partner->TieFlag(true));
    }
    score->AddCommand(cmd);
    score->UpdateSystemsNode(first, last);
    zdTiesReformat(score, first, last);
    score->CloseUndoCmd(tie ? tr("Haltebogen setzen") : tr("Haltebogen löschen"), zdTiesPageOf(score, first),
                        zdTiesPageOf(score, last), 0);
}

ZoreduvDoc::BeamMode ZoreduvDoc::beamMode(const TSelection& sel) const
{
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    return BeamMode(qualification.beamMode);
}

bool ZoreduvDoc::canBeamMode(const TSelection& sel) const
{
    return beamMode(sel) != BeamModeUnsuitable;
}

// Subgrouping applies at a single place, so both ends of the selection have to coincide.
bool ZoreduvDoc::canBeamModeSubgroup(const TSelection& sel) const
{
    return canBeamMode(sel) && sel.anchor == sel.cursor;
}

QString ZoreduvDoc::beamModeToString(BeamMode mode)
{
    switch (mode) {
    case BeamModeUnsuitable: return tr("Unpassende Selektion");
    case BeamModeDifferent: return tr("Unterschiedlich");
    case BeamModeAuto: return tr("Balken automatisch");
    case BeamModeConnect: return tr("Balken verbinden");
    case BeamModeSplit: return tr("Balken trennen");
    case BeamModeSubgroup: return tr("Balken untergliedern");
    }
    return QString();
}

void ZoreduvDoc::setBeamMode(const TSelection& sel, BeamMode mode)
{
    // Modes outside BeamModeAuto to BeamModeSubgroup are refused; beamMode may report others, but
    // they cannot be set.
    if (!canBeamMode(sel) || mode < BeamModeAuto || mode > BeamModeSubgroup)
        return;
    Score* score = m_score;
    TSelection ordered = zdChordOrderedSelection(this, sel);
    // At object 0 no object lies before the cursor, and moving the anchor back would give -1. With
    // the cursor at 3, the range is widened to run from 2 to 4.
    const bool cursorCase = sel.IsNormalCursor() && sel.cursor.object >= 1;
    if (cursorCase) {
        // The chord before the cursor and the one at it are both changed.
        --ordered.anchor.object;
        ++ordered.cursor.object;
    }
    score->prepareDocChange(true, false);
    auto* cmd = new CmdEditSelection(score, ordered);
    // Remembers the last chord for the rest that may follow it. A rest clears it, so of two rests
    // in a row just the first can be linked to the chord.
    DurationalObj* previousChord = nullptr;
    for (NoteObj* obj : zdSelectedNoteObjs(this, ordered)) {
        if (!obj->IsDurational())
            continue;
        auto* durational = static_cast<DurationalObj*>(obj);
        if (obj->IsChord()) {
            durational->SetBeam(mode);
            previousChord = durational;
        } else if (obj->IsRest()) {
            // For chord, rest, chord in BeamModeConnect, the first chord is changed from connect
            // to subgroup, the rest gets subgroup too, and the second chord gets connect. A rest
            // without a chord before it takes the mode as given.
            if (mode == BeamModeConnect && previousChord) {
                previousChord->SetBeam(BeamModeSubgroup);
                durational->SetBeam(BeamModeSubgroup);
                static_cast<Rest*>(obj)->stemUnderBeam = -1;
            } else {
                durational->SetBeam(mode);
            }
            previousChord = nullptr;
        }
    }
    score->AddCommand(cmd);
    const int first = ordered.anchor.system;
    const int last = ordered.cursor.system;
    score->UpdateSystemsNode(first, last);
    zdTiesReformat(score, first, last);
    score->CloseUndoCmd(beamModeToString(mode), zdTiesPageOf(score, first), zdTiesPageOf(score, last), 0);
}

// The cursor must stand in a beam group, and the object next to the group on the chosen side must
// have a duration and a Step above 2. The neighbour is at last + 1 or first - 1 and may be missing
// at either end of the voice.
bool ZoreduvDoc::canJoinBeamLeftRight(const TSelection& sel, bool right) const
{
    if (!sel.IsNormalCursor())
        return false;
    const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
    const NoteObj* obj = voice ? voice->GetNoteObj(sel.cursor.object) : nullptr;
    int first = 0;
    int last = 0;
    if (!obj || !obj->IsDurational() || !voice->GetGroupBounds(sel.cursor.object, &first, &last))
        return false;
    const NoteObj* neighbour = voice->GetNoteObj(right ? last + 1 : first - 1);
    return neighbour && neighbour->IsDurational() && static_cast<const DurationalObj*>(neighbour)->Step() > 2;
}

void ZoreduvDoc::joinBeamLeftRight(const TSelection& sel, bool right)
{
    if (!canJoinBeamLeftRight(sel, right))
        return;
    const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
    int first = 0;
    int last = 0;
    // The bounds are fetched again because the check above reports just yes or no; after it has
    // passed, the call is known to succeed.
    voice->GetGroupBounds(sel.cursor.object, &first, &last);
    TSelection edge = sel;
    // setBeamMode changes the object before the cursor and the one at it, so the cursor goes to
    // the seam. For a group from 4 to 6, joining right puts it at 7 and connects 6 with 7; joining
    // left puts it at 4 and connects 3 with 4.
    edge.cursor.object = right ? last + 1 : first;
    edge.Reset();
    setBeamMode(edge, BeamModeConnect);
}

// Uses the chord walk as a question: the function passed in changes nothing, so the score is only
// read.
bool ZoreduvDoc::hasModifiedBeams() const
{
    return zdTiesEveryChord(m_score, [](NChord* chord) { return chord->BeamOffset() != 0 || chord->BeamSlope() != 0; });
}

void ZoreduvDoc::resetModifiedBeams()
{
    zdTiesWholeScoreStep(m_score,
                         [](NChord* chord) {
                             if (chord->BeamOffset() != 0)
                                 chord->SetBeamOffset(0);
                             if (chord->BeamSlope() != 0)
                                 chord->SetBeamSlope(0);
                             return true;
                         },
                         tr("Halslänge und Balkenneigung zurücksetzen"));
}

bool ZoreduvDoc::hasNeighbourNotations() const
{
    return zdTiesEveryChord(m_score, [](NChord* chord) { return zdTiesCrossStave(chord); });
}

void ZoreduvDoc::resetNeighbourNotations()
{
    zdTiesWholeScoreStep(m_score,
                         [](NChord* chord) {
                             if (!zdTiesCrossStave(chord))
                                 return false;
                             // The chord and all its heads are reset together. zdTiesCrossStave
                             // looks at both, so a value left on either would make
                             // hasNeighbourNotations still report true.
                             chord->SetNotationStaff(0);
                             for (int i = 0; i < chord->NHeads(); ++i)
                                 chord->heads[i].SetNotationStaff(0);
                             return true;
                         },
                         tr("Notation in Nachbarzeile zurücksetzen"));
}

bool ZoreduvDoc::canChangeEnharmonic(const TSelection& sel) const
{
    TSelQualification qualification;
    sel.GetQualification(this, qualification);
    return qualification.hasChords;
}

// A negative head index means that all heads of the selected chords are respelled; otherwise just
// that one head of the chord at the anchor is. The two ways use different commands but share the
// reformatting and the closing of the step.
void ZoreduvDoc::changeEnharmonic(TSelection& sel)
{
    if (!canChangeEnharmonic(sel))
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // Start values for the single head, which concerns one system; the selection branch replaces
    // them with its own range.
    int first = sel.cursor.system;
    int last = sel.cursor.system;
    if (sel.head < 0) {
        const TSelection ordered = zdChordOrderedSelection(this, sel);
        first = ordered.anchor.system;
        last = ordered.cursor.system;
        auto* cmd = new CmdEditSelection(score, ordered);
        for (NoteObj* obj : zdSelectedNoteObjs(this, ordered)) {
            if (!obj->IsChord())
                continue;
            auto* chord = static_cast<NChord*>(obj);
            for (int i = 0; i < chord->NHeads(); ++i)
                chord->heads[i].ChangeEnharmonic();
            // Sorting waits until all heads are respelled. Inside the loop it could move heads to
            // other indices, and one might be respelled twice while another is left out.
            chord->OrderHeads();
        }
        score->AddCommand(cmd);
        score->UpdateSystemsNode(first, last);
    } else {
        VozOvudo* voice = score->VoiceAt(sel.anchor);
        NoteObj* obj = voice ? voice->GetNoteObj(sel.anchor.object) : nullptr;
        // The head index may be stale, so it is checked against the chord as it is now. If nothing
        // fits, no command is added, but the change opened above is still closed.
        if (obj && obj->IsChord() && sel.head < static_cast<NChord*>(obj)->NHeads()) {
            auto* chord = static_cast<NChord*>(obj);
            auto* cmd = new CmdEditNoteObj(score, voice, chord, sel.anchor.object);
            cmd->SetCursors(sel.cursor, sel.cursor);
            chord->heads[sel.head].ChangeEnharmonic();
            chord->OrderHeads();
            score->AddCommand(cmd);
            score->UpdateNoteObjNode(chord, nullptr);
        }
    }
    zdTiesReformat(score, first, last);
    score->CloseUndoCmd(tr("Enharmonisch verwechseln"), 0, INT_MAX, 0);
}

bool ZoreduvDoc::canStepEnharmonic(const TSelection& sel) const
{
    return sel.head >= 0;
}

// Respells one head in the given direction and lets sel.head follow it, so that repeated calls
// keep working on the same note although its place in the chord may change.
void ZoreduvDoc::stepEnharmonic(TSelection& sel, int direction)
{
    if (!canStepEnharmonic(sel))
        return;
    Score* score = m_score;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    NoteObj* obj = voice ? voice->GetNoteObj(sel.cursor.object) : nullptr;
    if (!obj || !obj->IsChord() || sel.head >= static_cast<NChord*>(obj)->NHeads())
        return;
    auto* chord = static_cast<NChord*>(obj);
    score->prepareDocChange(true, false);
    // Created before the head is touched, because the old spelling is gone after StepEnharmonic.
    auto* cmd = new CmdEditNoteObj(score, voice, chord, sel.cursor.object);
    NoteHead& head = chord->heads[sel.head];
    const int oldPitch = head.Pitch();
    const int oldAlter = head.Alter();
    // StepEnharmonic has to run first, as the comparison needs the new values. A call that returns
    // true but leaves pitch and alteration as they were still counts as no change.
    const bool changed = head.StepEnharmonic(direction) && (head.Pitch() != oldPitch || head.Alter() != oldAlter);
    // Read now, because head refers to a slot in the chord, and after OrderHeads that slot may
    // hold another note.
    const int newPitch = head.Pitch();
    if (!changed) {
        // Nothing to respell: the change ends without a step.
        delete cmd;
        score->finishDocChange(0, -1, 0, false);
        return;
    }
    chord->OrderHeads();
    // Finds the respelled head at its new place by its pitch. A negative result is raised to 0,
    // since canStepEnharmonic would take a negative head as none selected.
    sel.head = qint8(qMax(0, chord->PosOfPitch(newPitch)));
    cmd->SetCursors(sel.cursor, sel.cursor);
    score->AddCommand(cmd);
    score->UpdateNoteObjNode(chord, nullptr);
    zdTiesReformat(score, sel.cursor.system, sel.cursor.system);
    score->CloseUndoCmd(tr("Enharmonisch verwechseln"), 0, INT_MAX, 0);
}
