// The structure of systems: staves and voices inserted, voices (and with
// their last voice their staves) deleted, a system joined onto the one
// before it or split at the cursor, and the whole content of a document
// replaced by a file.
#include "scoreedit/ZoreduvDoc.h"

#include "base/LibraryContext.h"
#include "layout/CStaveLayout.h"
#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TVoicesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/CmdJoinSystems.h"
#include "scoreedit/CmdScore.h"
#include "scoreedit/CmdSplitSystem.h"
#include "scoreedit/ScoreStructureParams.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QCoreApplication>

#include <climits>
#include <memory>

namespace {

// Without a LibraryContext instance the text is dropped, so callers must not rely on the message
// for control flow; they signal failure by their return value.
void zdStructureSetLastError(const QString& text)
{
    if (LibraryContext* impl = LibraryContext::instance())
        impl->setLastError(text);
}

// The time of the object at pos in its voice: inside a filler rest the time of the cursor's column,
// behind the last object the voice's end.
TTime zdStructureTimeAt(const VozOvudo* voice, const TPos& pos)
{
    if (pos.object >= voice->NNoteObjs())
        return voice->endTime;
    return voice->TimeAtEx(pos.object, pos.column);
}

// Whether the cursor stands inside the leading clef, key and meter that ProtectLeadingSignatures keeps.
bool zdStructureInLeadingSigns(const VozOvudo* voice, int object)
{
    // The walk ends at the first object that is not a clef, key or meter. With clef, key, chord
    // the answer is true for objects 0 and 1 and false for 2. A position behind the last object
    // also gives false, even if the voice holds nothing but signs, because i never reaches it.
    for (int i = 0; i < voice->NNoteObjs() && i <= object; ++i) {
        const int type = voice->GetNoteObj(i)->Type();
        if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
            return false;
        if (i == object)
            return true;
    }
    return false;
}

} // namespace

bool ZoreduvDoc::canInsertStaves(const TSelection& sel) const
{
    return !sel.IsBackgr();
}

// Fills two parallel lists, indexed by stave layout: the name of the layout and whether the
// cursor's system already has a stave of it. insertStaves reads present by the same index, so the
// order of the entries must not change in between.
void ZoreduvDoc::getInsertStaveParams(const TSelection& sel, InsertStaveParams& params) const
{
    params = InsertStaveParams();
    if (sel.IsBackgr())
        return;
    const CScoreLayout& layout = m_score->layout;
    for (int i = 0; i < layout.NStaveLayouts(); ++i) {
        params.present.append(false);
        params.names.append(QString::fromStdWString(layout.StaveLayout(i)->description));
    }
    if (const System* system = m_score->System(sel.cursor.system)) {
        for (const Stave* stave : system->staves) {
            // A stave whose layout index lies beyond the list is passed over, since writing to it
            // would leave the bounds of present.
            if (stave->layoutIndex < params.present.size())
                params.present[stave->layoutIndex] = true;
        }
    }
}

void ZoreduvDoc::insertStaves(TSelection& sel, const InsertStaveParams& params)
{
    if (!canInsertStaves(sel))
        return;
    Score* score = m_score;
    // Both ends go to object 0 before the first command takes sel, so every command of this step
    // records the same selection before and after.
    sel.cursor.object = 0;
    sel.anchor.object = 0;
    int first = sel.cursor.system;
    int last = sel.cursor.system;
    // By default just the cursor's system is treated. For a score without systems last becomes -1
    // and the loop does not run.
    if (params.allSystems) {
        first = 0;
        last = score->NSystems() - 1;
    }
    // A new stave follows the others with filler rests while the library fills new voices.
    const LibraryContext* impl = LibraryContext::instance();
    // If there is no library context, the new voices are filled with rests.
    const bool fillRests = !impl || impl->input().fillersActive().testFlag(Zoreduv::FillerOnNewVoice);
    score->prepareDocChange(true, false);
    for (int i = first; i <= last; ++i) {
        System* system = score->System(i);
        if (!system)
            continue;
        // Each system gets a command of its own, created before the first stave goes in. It is
        // added further down if InsertNewStave reported at least one success, so that systems left
        // as they were add nothing to the undo step.
        auto* cmd = new CmdEditSystem(score, i, sel);
        bool inserted = false;
        for (int j = 0; j < params.present.size() && j < score->layout.NStaveLayouts(); ++j) {
            if (params.present.at(j) && system->InsertNewStave(j, true, true, nullptr, false, fillRests))
                inserted = true;
        }
        // The command has not been handed to the score yet, so it is still owned here and must be
        // deleted.
        if (!inserted) {
            delete cmd;
            continue;
        }
        system->CalcStavePositions();
        cmd->after = sel;
        score->AddCommand(cmd);
        score->UpdateSystemsNode(i, i);
    }
    if (System* system = score->System(last))
        system->SynchVoices(false, false);
    score->ArrangeSystems(true);
    score->CloseUndoCmd(tr("Notenzeile einfügen"), 0, INT_MAX, 0);
}

bool ZoreduvDoc::canInsertVoices(const TSelection& sel) const
{
    return !sel.IsBackgr();
}

// stemDirections gets one entry per existing voice, in the order of the stave. insertVoices
// applies its list to the voices as they stand after the insertion, so the caller has to add an
// entry at the place of each new voice.
void ZoreduvDoc::getInsertVoiceParams(const TSelection& sel, InsertVoiceParams& params) const
{
    params = InsertVoiceParams();
    if (sel.IsBackgr())
        return;
    const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
    if (!voice || !voice->stave)
        return;
    const Stave* stave = voice->stave;
    params.currentVoice = stave->activeVoice;
    for (const VozOvudo* v : stave->voices)
        params.stemDirections.append(v->StemDir(true));
}

void ZoreduvDoc::insertVoices(TSelection& sel, const InsertVoiceParams& params)
{
    if (!canInsertVoices(sel))
        return;
    Score* score = m_score;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    if (!voice || !voice->stave)
        return;
    Stave* stave = voice->stave;
    System* system = score->System(sel.cursor.system);
    // The cursor is remembered as a time, because its object index counts in the old voice and
    // says nothing about the voice that becomes current below. The time must be taken before
    // voices are inserted.
    const TTime t = zdStructureTimeAt(voice, sel.cursor);
    score->prepareDocChange(true, false);
    auto* cmd = new CmdEditSystem(score, sel.cursor.system, sel);

    // Each index is limited to the number of voices at that moment, so later entries count the
    // voices inserted by earlier ones. In a stave with one voice, the entries 0 and 5 insert at 0
    // and then, with two voices present, at 2, the end.
    for (int at : params.insertAt)
        stave->InsertVoiceWithSigns(qBound(0, at, stave->NVoices()), true, true);
    // Limited after the insertion, so a new voice can be chosen as the current one. The stave has
    // at least the voice of the cursor, which keeps the upper bound from falling below 0.
    const int current = qBound(0, params.currentVoice, stave->NVoices() - 1);
    stave->activeVoice = current;
    // Index i means the voice order after the insertion. Just the sign of an entry counts, so 3
    // becomes 1 and -3 becomes -1. Surplus entries are ignored, and voices without an entry keep
    // their direction.
    for (int i = 0; i < params.stemDirections.size() && i < stave->NVoices(); ++i) {
        const int dir = params.stemDirections.at(i);
        stave->GetVoice(i)->stemDir = qint8(dir > 0 ? 1 : (dir < 0 ? -1 : 0));
    }

    VozOvudo* target = stave->GetVoice(current);
    // INoteObjAt looks an object up by its time, so the times of the target voice are calculated
    // first. The cursor then stands in the current voice at the time t taken above.
    target->CalcTimes();
    sel.cursor.voice = current;
    sel.cursor.object = target->INoteObjAt(t, 7);
    sel.Reset();
    cmd->after = sel;
    score->AddCommand(cmd);
    score->UpdateSystemsNode(sel.cursor.system, sel.cursor.system);
    system->SynchVoices(true, false);
    score->ArrangeSystems(false);
    score->CloseUndoCmd(tr("Stimme einfügen"), 0, INT_MAX, 0);
}

// Clears the last error first, so that a text left by an earlier refusal does not pass for the
// reason of this one. A background or drawing selection and a score without systems are refused
// without a text; the two cases below leave one for the user.
bool ZoreduvDoc::canDeleteStave(const TSelection& sel) const
{
    zdStructureSetLastError(QString());
    const Score* score = m_score;
    if (sel.IsBackgr() || sel.IsDrawObj() || score->NSystems() == 0)
        return false;
    // Refuses when one system with one stave and one voice is all that is left, so at least one
    // voice stays in the score.
    if (score->NSystems() == 1) {
        const System* system = score->System(0);
        if (system->NStaves() == 1 && system->GetStave(0)->NVoices() == 1) {
            zdStructureSetLastError(tr("Die Partitur kann nicht restlos gelöscht werden."));
            return false;
        }
    }
    const VozOvudo* voice = score->VoiceAt(sel.cursor);
    if (voice && voice->stave && !voice->stave->isDeletable()) {
        zdStructureSetLastError(tr("Diese Zeile kann im lebenden Stimmenauszug nicht gelöscht werden. "
                                   "Bitte erst als einfachen Stimmenauszug speichern!"));
        return false;
    }
    return true;
}

void ZoreduvDoc::deleteStave(TSelection& sel)
{
    if (!canDeleteStave(sel))
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // The positions are gathered before anything is removed, because deleting voices during the
    // walk would pull them away from under the iterator. A selection that is not a multiple one
    // yields just the voice at the cursor.
    QVector<TPos> voices;
    if (sel.IsNotesMulti()) {
        std::unique_ptr<TVoicesIterator> it(TVoicesIterator::Create(score, sel));
        for (; !it->IsDone(); it->Advance())
            voices.append(TPos(it->pos.system, it->pos.stave, it->pos.voice, 0, 0, 0, 0));
    } else {
        voices.append(TPos(sel.cursor.system, sel.cursor.stave, sel.cursor.voice, 0, 0, 0, 0));
    }
    // While the leading signs are protected, the voices are cleared instead of deleted.
    const bool keepSigns = (score->editConstraints & ProtectLeadingSignatures) != 0;
    // From the last to the first, so that the positions still to come keep their meaning.
    for (int i = voices.size() - 1; i >= 0; --i) {
        if (keepSigns)
            score->ClearVoice(voices.at(i));
        else
            score->DeleteVoice(voices.at(i), true);
    }
    // The cursor may still name a voice or object that has just gone, so it is corrected before
    // VoiceAt uses it. The active voice of the stave then follows the cursor, since its old index
    // may no longer exist.
    score->MakeValid(sel.cursor);
    sel.Reset();
    if (VozOvudo* voice = score->VoiceAt(sel.cursor)) {
        if (voice->stave)
            voice->stave->activeVoice = sel.cursor.voice;
    }
    score->Synchronize(sel.cursor.system);
    score->CloseUndoCmd(tr("Stimme löschen"), sel.cursor.GetPage(this), INT_MAX, 0);
}

// System 0 has none before it to join, so the index must be at least 1.
bool ZoreduvDoc::canJoinSystem(const TSelection& sel) const
{
    return !sel.IsBackgr() && !sel.IsDrawObj() && sel.cursor.system > 0 && sel.cursor.system < m_score->NSystems();
}

void ZoreduvDoc::joinSystem(TSelection& sel)
{
    if (!canJoinSystem(sel))
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // Kept apart because JoinSystems works on sel.cursor itself, while the node calls below need
    // the old index. When system 3 is joined, node 3 is removed and node 2 updated.
    const int index = sel.cursor.system;
    const TSelection before = sel;
    auto* cmd = new CmdJoinSystems(score, index);
    // On failure the unused command is deleted, and the step is still closed, since
    // prepareDocChange above has already opened a change.
    if (!score->JoinSystems(sel.cursor, false)) {
        delete cmd;
        score->CloseUndoCmd(tr("Systeme verbinden"), 0, INT_MAX, 0);
        return;
    }
    sel.Reset();
    cmd->SetSelections(before, sel);
    score->AddCommand(cmd);
    score->RemoveSystemNode(index);
    score->UpdateSystemsNode(index - 1, index - 1);
    score->CloseUndoCmd(tr("Systeme verbinden"), 0, INT_MAX, 0);
}

bool ZoreduvDoc::canSplitSystem(const TSelection& sel) const
{
    if (!sel.IsNormalCursor())
        return false;
    const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
    if (!voice)
        return false;
    if ((m_score->editConstraints & ProtectLeadingSignatures) && zdStructureInLeadingSigns(voice, sel.cursor.object))
        return false;
    return true;
}

// Works in two parts: it first finds out whether the split would cut through notes, then splits.
// With testOnly it returns between the two, before the document is touched. If the split is not
// allowed, cutsNotes, when given, is false.
void ZoreduvDoc::splitSystem(TSelection& sel, bool* cutsNotes, bool testOnly)
{
    if (cutsNotes)
        *cutsNotes = false;
    if (!canSplitSystem(sel))
        return;
    Score* score = m_score;
    const VozOvudo* own = score->VoiceAt(sel.cursor);
    const System* system = score->System(sel.cursor.system);
    const TTime t = zdStructureTimeAt(own, sel.cursor);

    // continuing counts the voices that go on after t, the cursor's own included; cut counts those
    // in which an object that is not a filler reaches across t.
    int cut = 0;
    int continuing = ModelLayout::compareTimes(own->endTime, t) > 0 ? 1 : 0;
    for (const Stave* stave : system->staves) {
        for (const VozOvudo* voice : stave->voices) {
            // The cursor's own voice is already counted above, and a voice that ends at or before
            // t is not affected by the split.
            if (voice == own || ModelLayout::compareTimes(voice->endTime, t) <= 0)
                continue;
            // The first object at or after t (a filler rest covering t counts as at t).
            const int at = voice->INoteObjAt(t, 0);
            const NoteObj* obj = voice->GetNoteObj(at);
            // An object that starts no later than t lets the voice be divided there, so it
            // continues without being cut.
            if (obj && ModelLayout::compareTimes(obj->time, t) <= 0) {
                ++continuing;
                continue;
            }
            // Nothing starts at t: the object before it reaches across.
            ++continuing;
            const NoteObj* across = voice->GetNoteObj(at - 1);
            if (across && !across->IsFiller())
                ++cut;
        }
    }
    // A crossing note counts only if at least two voices go on. If the cursor's voice ends at t
    // and one other voice has a note across it, cut is 1 and continuing 1, which gives false; if
    // the cursor's voice goes on too, continuing is 2 and the result is true.
    if (cutsNotes)
        *cutsNotes = cut > 0 && continuing >= 2;
    if (testOnly)
        return;

    score->prepareDocChange(true, false);
    const int index = sel.cursor.system;
    const TSelection before = sel;
    auto* cmd = new CmdSplitSystem(score, index);
    // SplitSystem gets a copy that it may move; the result becomes the new cursor, with its column
    // back at 0. MakeValid runs before Reset, so the selection is built on a corrected cursor.
    TPos at = sel.cursor;
    score->SplitSystem(at, false);
    sel.cursor = at;
    sel.cursor.column = 0;
    score->MakeValid(sel.cursor);
    sel.Reset();
    cmd->SetSelections(before, sel);
    score->AddCommand(cmd);
    // The node of the old system is updated in place, and the new one is inserted directly behind
    // it.
    score->UpdateSystemsNode(index, index);
    score->InsertSystemNode(index + 1);
    score->CloseUndoCmd(tr("System trennen"), sel.cursor.GetPage(this), INT_MAX, 0);
}

// Empties the score and reads the file into the same Score object. On success the change becomes
// one undo step; on failure the command that was to be that step is undone on the spot, the last
// error is set and false is returned.
bool ZoreduvDoc::replaceContent(const QString& fileName, const QString& stepName)
{
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // Must be created before DeleteContents, as its Undo brings the old content back after a
    // failed read.
    auto* cmd = new CmdScore(score);
    // Title, file type and path are put back after the read in both cases, so the document keeps
    // its identity while its content changes. The version text and its newer flag are put back
    // just after a failure; otherwise those of the read file stay.
    const QString title = score->title;
    const int fileType = score->fileType;
    const QString version = score->fileVersionText;
    const bool newer = score->fileVersionNewer;
    const QString pathName = score->pathName;
    // The kept tree and the embedded files as they are, for a failed read.
    const XmlNode keptTree = score->xmlTree.copyToNewTree();
    const QVector<EmbeddedFile> keptFiles = score->embeddedFiles;

    score->DeleteContents(false);
    score->layout.ClearStaves();
    score->ResetEditOptions();
    score->fileVersionText.clear();
    score->fileVersionNewer = false;
    // Emptied so that a text found after the read stems from this attempt.
    score->lastError.clear();
    // A file kind below 2 counts as a failed read, and the file is then not opened at all.
    const bool read = Score::FileKind(fileName, QString()) >= 2 && score->OnOpenDocument(fileName, QString());
    score->title = title;
    score->fileType = fileType;
    score->pathName = pathName;

    if (read) {
        score->UpdateSizeTable();
        score->layout.CalcNameWidths();
        score->ComputeBarNumbers();
        score->ValidatePaperSize();
        score->ArrangeSystems(true);
        for (System* system : qAsConst(score->systems))
            system->SynchVoices(false, false);
        score->CountStaveLayoutUsage();
        score->UpdateScoreNode(6);
        score->AddCommand(cmd);
        score->CloseUndoCmd(stepName, 0, INT_MAX, 15);
        return true;
    }

    // The reason is picked up before Undo runs. If the read left none, a general text about the
    // file format takes its place.
    QString reason = score->lastError;
    if (reason.isEmpty())
        reason = QCoreApplication::translate("Score", "Ungültiges Dateiformat");
    zdStructureSetLastError(tr("Fehler beim Ersetzen des Dokuments durch Datei '%1': %2").arg(fileName, reason));
    TPos cursor;
    int flags = 0;
    // The command was never added to the score, so it is undone by hand and then deleted here. The
    // flags it returns decide which derived data is calculated anew below.
    cmd->Undo(cursor, &flags);
    delete cmd;
    // The tree, embedded files and version data are set after Undo, so that nothing Undo does can
    // overwrite them.
    score->xmlTree = keptTree;
    score->embeddedFiles = keptFiles;
    score->fileVersionText = version;
    score->fileVersionNewer = newer;
    if (flags & Command::SystemsMoved)
        score->ArrangeSystems(true);
    if (flags & Command::BarNumbersChanged)
        score->ComputeBarNumbers();
    // Ends the change opened at the top without adding a command.
    score->finishDocChange(0, INT_MAX, flags, true);
    return false;
}
