// Deleting selections that reach over staves or systems: stave lines of one
// stave layout, and blocks of staves and voices; and the steps they share with
// the other deletions (the covered range of a voice, deleting part of a voice).
#include "scoredoc/Score.h"
#include "scoredoc/ScoreDeletionSteps.h"

#include "api/Zoreduv.h"
#include "base/LibraryContext.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/TSelNotesIteratorSys2.h"
#include "model/VozOvudo.h"
#include "scoreedit/CmdDeleteNotes.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QCoreApplication>
#include <QPair>
#include <QVector>

namespace {

// The block iterator's choice of staves and voices, asked system by system.
class ScoreDeletionBlockWalk : public TSelNotesIteratorSys2
{
public:
    using TSelNotesIteratorSys2::TSelNotesIteratorSys2;

    // The (stave, voice) pairs that the block covers in sys, top to bottom.
    QVector<QPair<int, int>> covered(const System& sys)
    {
        // The pairs are collected before a deletion starts in this system, so the walk does not
        // run over staves and voices that are vanishing. Both a negative number and one past the
        // count end it.
        QVector<QPair<int, int>> out;
        for (int s = FirstStave(sys); s >= 0 && s < sys.NStaves(); s = NextStave(sys, s)) {
            const Stave& stave = *sys.GetStave(s);
            for (int v = FirstVoice(stave); v >= 0 && v < stave.NVoices(); v = NextVoice(stave, v))
                out.append(qMakePair(s, v));
        }
        return out;
    }
};

Zoreduv::FillerConditions scoreDeletionAcrossFillers()
{
    const LibraryContext* impl = LibraryContext::instance();
    return impl ? impl->input().fillersActive() : Zoreduv::FillerConditions(15);
}

bool scoreDeletionAcrossKeepSigns(const Score& score)
{
    return score.editConstraints & ZoreduvDoc::ProtectLeadingSignatures;
}

// The end of a deletion over systems: the end system moves back by the
// systems that went, the systems are laid out again and arranged.
void scoreDeletionAcrossFinish(Score& score, TSelection& sel, int firstSystem, int systemsBefore)
{
    // With 8 systems before and 6 after, 2 were removed, and a cursor in system 5 moves to 3. It
    // never moves before the system of the anchor.
    const int removed = systemsBefore - score.NSystems();
    sel.cursor.system = qMax(sel.anchor.system, sel.cursor.system - removed);
    // The first affected system may be gone itself, so its number is limited to the last one left;
    // with no system there is nothing to lay out.
    if (score.NSystems() > 0)
        score.UpdateSystemsFrom(qMin(qMax(0, firstSystem), score.NSystems() - 1), false);
    score.MakeValid(sel.anchor);
    score.MakeValid(sel.cursor);
    score.ArrangeSystems(false);
}

} // namespace

namespace ScoreDeletionSteps {

// Gives the number of the first object that is not a clef, key or meter. For clef, key, chord,
// clef this is 2, as the later clef is not reached. A null voice gives 0, and a voice of
// signatures only gives its object count.
int signEnd(const VozOvudo* voice)
{
    int i = 0;
    while (voice && i < voice->NNoteObjs()) {
        const int type = voice->GetNoteObj(i)->Type();
        if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
            break;
        ++i;
    }
    return i;
}

void setError(const QString& text)
{
    if (LibraryContext* impl = LibraryContext::instance())
        impl->setLastError(text);
}

void setRefusedError()
{
    setError(QCoreApplication::translate(
        "Score", "Mindestens eine Zeile konnte im lebenden Stimmenauszug nicht gelöscht werden. Bitte erst als "
                 "einfachen Stimmenauszug speichern!"));
}

// Keeps the selection as times instead of object numbers. One pair of bounds then fits voices with
// different objects, and it still holds after notes have been deleted.
Bounds boundsOf(const Score& score, const TPos& start, const TPos& end)
{
    Bounds b;
    TSelNotesIterator::BoundOf(&score, start, false, b.startTime, b.startOrder);
    TSelNotesIterator::BoundOf(&score, end, true, b.endTime, b.endOrder);
    b.firstSystem = start.system;
    b.lastSystem = end.system;
    return b;
}

void rangeIn(const VozOvudo* voice, int n, const Bounds& bounds, int& first, int& end)
{
    // The bounds count only in the first and last system. In a selection from system 2 to 4, a
    // voice in system 3 gives its full range, 0 to NNoteObjs(), with end excluded.
    first = n == bounds.firstSystem ? voice->INoteObjAt(bounds.startTime, bounds.startOrder) : 0;
    end = n == bounds.lastSystem ? voice->INoteObjAt(bounds.endTime, bounds.endOrder) : voice->NNoteObjs();
    end = qMin(end, voice->NNoteObjs());
}

void deletePartOfVoice(Score& score, const TPos& voicePos, int first, int end)
{
    VozOvudo* voice = score.VoiceAt(voicePos);
    if (!voice)
        return;
    end = qMin(end, voice->NNoteObjs());
    if (scoreDeletionAcrossKeepSigns(score))
        first = qMax(first, signEnd(voice));
    if (first >= end)
        return;
    // The only voice of the system is cut in one command. Beside other voices the objects are
    // taken out one by one below.
    if (score.System(voicePos.system)->NVoices() == 1) {
        score.DoCommand(new CmdDeleteNotes(voice, first, end));
        return;
    }
    const bool durationalOnly = scoreDeletionAcrossFillers().testFlag(Zoreduv::FillerOnDelete);
    const CStaveLayout* layout = voice->stave ? voice->stave->Layout() : nullptr;
    // With FillerOnDelete set, objects without a duration stay, except for keys in a stave of
    // layout type 1.
    const bool harmonic = layout && layout->type == 1;
    // Runs backwards, so a change at i does not shift the objects still to be visited.
    for (int i = end - 1; i >= first; --i) {
        const NoteObj* obj = voice->GetNoteObj(i);
        if (!obj || obj->IsFiller())
            continue;
        if (durationalOnly && !obj->IsDurational() && !(harmonic && obj->Type() == NoteObj::TypeKey))
            continue;
        TPos at = voicePos;
        at.object = i;
        at.column = 0;
        score.DoDelete(at, true);
    }
}

// Returns true when the voice is dealt with, which includes one that is missing or has only been
// emptied. It is false, with the error text set, only when DeleteVoice refuses.
bool removeWholeVoice(Score& score, const TPos& voicePos)
{
    VozOvudo* voice = score.VoiceAt(voicePos);
    if (!voice)
        return true;
    // Removing the voice would take its leading signatures along, so while they are protected its
    // other content goes instead.
    if (scoreDeletionAcrossKeepSigns(score)) {
        score.ClearVoice(voicePos);
        return true;
    }
    const ::System* system = score.System(voicePos.system);
    if (score.NSystems() == 1 && system->NStaves() == 1 && system->GetStave(0)->NVoices() == 1) {
        // The score's last voice is emptied, never removed.
        const int first = signEnd(voice);
        if (first < voice->NNoteObjs())
            score.DoCommand(new CmdDeleteNotes(voice, first, voice->NNoteObjs()));
        return true;
    }
    if (score.DeleteVoice(voicePos, true))
        return true;
    setRefusedError();
    return false;
}

bool deleteLayoutStaves(Score& score, TSelection& sel, QString& stepName)
{
    const ZoreduvDoc* doc = score.zoreduvDoc;
    const int layout = sel.anchor.GetILayout(doc);
    const Bounds bounds = boundsOf(score, sel.anchor, sel.cursor);
    const int systemsBefore = score.NSystems();
    bool refused = false;
    // Goes from the last system to the first: a deleted stave can take its system with it, and
    // that must not shift the systems still to come.
    for (int n = qMin(bounds.lastSystem, score.NSystems() - 1); n >= qMax(0, bounds.firstSystem); --n) {
        ::System* system = score.System(n);
        Stave* stave = system->StaveByLayout(layout);
        // A system need not contain this stave layout; it is then left as it is.
        if (!stave)
            continue;
        const int s = system->staves.indexOf(stave);
        const bool edge = n == bounds.firstSystem || n == bounds.lastSystem;
        if (!edge) {
            for (int v = stave->NVoices() - 1; v >= 0; --v) {
                if (!removeWholeVoice(score, TPos(n, s, v, 0, 0, 0, 0))) {
                    refused = true;
                    break;
                }
            }
            continue;
        }
        // In an edge system the stave is removed only if the range covers each of its voices
        // completely. If one voice is covered only in part, all of them stay and lose just their
        // covered objects.
        bool allWhole = true;
        for (int v = 0; v < stave->NVoices(); ++v) {
            int first = 0;
            int end = 0;
            rangeIn(stave->GetVoice(v), n, bounds, first, end);
            allWhole = allWhole && first == 0 && end == stave->GetVoice(v)->NNoteObjs();
        }
        if (allWhole) {
            for (int v = stave->NVoices() - 1; v >= 0; --v) {
                if (!removeWholeVoice(score, TPos(n, s, v, 0, 0, 0, 0))) {
                    refused = true;
                    break;
                }
            }
        } else {
            // Each range is taken just before its voice is handled: a deletion
            // in another voice may have cut fillers out of it.
            for (int v = stave->NVoices() - 1; v >= 0; --v) {
                int first = 0;
                int end = 0;
                rangeIn(stave->GetVoice(v), n, bounds, first, end);
                deletePartOfVoice(score, TPos(n, s, v, 0, 0, 0, 0), first, end);
            }
        }
    }
    scoreDeletionAcrossFinish(score, sel, bounds.firstSystem, systemsBefore);
    // After a refusal the name stays as it was passed in. DeleteSelection passes an empty one and
    // therefore does not close a step.
    if (!refused)
        stepName = QCoreApplication::translate("Score", "Notenzeilen löschen");
    return !refused;
}

bool deleteBlock(Score& score, TSelection& sel, QString& stepName)
{
    const Bounds bounds = boundsOf(score, sel.anchor, sel.cursor);
    ScoreDeletionBlockWalk walk(&score, sel.anchor, sel.cursor);
    const int systemsBefore = score.NSystems();
    bool refused = false;
    for (int n = qMin(bounds.lastSystem, score.NSystems() - 1); n >= qMax(0, bounds.firstSystem); --n) {
        ::System* system = score.System(n);
        // The list is fixed before the first deletion in this system. It is worked through from
        // the bottom up, so the stave and voice numbers in the remaining pairs still hold.
        const QVector<QPair<int, int>> voices = walk.covered(*system);
        const bool edge = n == bounds.firstSystem || n == bounds.lastSystem;
        // Each voice's range is taken just before it is handled: the deletions
        // in a voice below may have cut fillers out of it.
        for (int k = voices.size() - 1; k >= 0; --k) {
            // The voice just removed may have been the last of its system; number n could then
            // name another one.
            if (n >= score.NSystems() || score.System(n) != system)
                break;
            const TPos at(n, voices.at(k).first, voices.at(k).second, 0, 0, 0, 0);
            const VozOvudo* voice = score.VoiceAt(at);
            if (!voice)
                continue;
            int first = 0;
            int end = voice->NNoteObjs();
            if (edge)
                rangeIn(voice, n, bounds, first, end);
            // Decided for each voice alone, unlike the deletion by stave layout: a fully covered
            // voice goes even if its neighbour in the stave is covered only in part.
            if (first == 0 && end == voice->NNoteObjs()) {
                if (!removeWholeVoice(score, at))
                    refused = true;
            } else {
                deletePartOfVoice(score, at, first, end);
            }
        }
    }
    scoreDeletionAcrossFinish(score, sel, bounds.firstSystem, systemsBefore);
    // The name is set even if a voice was refused, so the step for what did go can still be
    // closed; the return value reports the refusal.
    stepName = QCoreApplication::translate("Score", "Noten und Stimmen löschen");
    return !refused;
}

} // namespace ScoreDeletionSteps
