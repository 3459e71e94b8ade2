// Filling a score from outside: chord sequences appended to voices, the tempo
// marks, explicit system durations and special page widths.
#include "scoreedit/ZoreduvDoc.h"

#include "base/ScoreTempoRecord.h"
#include "drawobj/DrawObj.h"
#include "model/ExplicitBarline.h"
#include "model/ScoreChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/CmdScoreX.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/props/ScorePropsChordsTupletsMeta.h"

#include <QColor>

#include <climits>

// Entry i of chords and colors belongs to position i. Either list may be shorter; such a position
// gets no chords, or an invalid QColor. The positions are changed in place: on return, each one
// that has a voice stands behind whatever was inserted there, so a caller can go on from it.
void ZoreduvDoc::insertChordSequence(QVector<TPos>& positions, const QVector<QVector<ScoreChord>>& chords,
                                     const ScorePropsChordsTupletsMeta& meta, const QVector<QColor>& colors,
                                     const QString& stepName, bool replace, bool closeWithBarline)
{
    if (positions.isEmpty())
        return;
    // With nothing to insert, cut or close, the call ends before a document change is opened, so
    // no undo step arises. With replace set, empty lists still matter, because the voices are cut
    // all the same.
    if (!replace && !closeWithBarline) {
        bool any = false;
        for (const QVector<ScoreChord>& list : chords)
            any = any || !list.isEmpty();
        if (!any)
            return;
    }
    Score* score = m_score;
    score->prepareDocChange(true, false);

    TSelection sel;
    sel.cursor = positions.first();
    sel.Reset();
    // Every system a position touches is kept in the step, so that one undo restores all of them.
    QVector<int> systems;
    // Two voices of one system yield one entry and so one command. Positions without a voice add
    // none and are skipped again in the main loop.
    for (const TPos& pos : qAsConst(positions)) {
        if (score->VoiceAt(pos) && !systems.contains(pos.system))
            systems.append(pos.system);
    }
    QVector<CmdEditSystem*> commands;
    commands.reserve(systems.size());
    for (int system : qAsConst(systems))
        commands.append(new CmdEditSystem(score, system, sel));

    const int bracketOptions = (meta.bracketLine ? VozOvudo::ChordSequenceBracketOrientation : 0)
                               | (meta.number ? VozOvudo::ChordSequenceBracketNumber : 0);
    QVector<DrawObj*> brackets;
    QVector<DrawObj*> voiceBrackets;
    for (int i = 0; i < positions.size(); ++i) {
        TPos& pos = positions[i];
        VozOvudo* voice = score->VoiceAt(pos);
        if (!voice)
            continue;
        // An index equal to NNoteObjs() is allowed and means the end of the voice; a negative one
        // becomes 0.
        pos.object = qBound(0, pos.object, voice->NNoteObjs());
        if (replace) {
            // The voice is cut at the position.
            for (int k = voice->NNoteObjs() - 1; k >= pos.object; --k) {
                // Going from the back keeps the remaining indices valid: with 5 objects and
                // position 2, objects 4, 3 and 2 go. Embedded files are released first, while the
                // object still exists.
                score->ReleaseEmbeddedFilesOfObj(voice->GetNoteObj(k));
                delete voice->RemoveNoteObjs(k, 1);
            }
        }
        const QColor colour = i < colors.size() ? colors.at(i) : QColor();
        if (i < chords.size() && !chords.at(i).isEmpty()) {
            voice->InsertChordSequence(chords.at(i), pos.object, bracketOptions, &voiceBrackets, colour);
            brackets += voiceBrackets;
            // Three chords inserted at 4 move the position to 7; a closing barline goes in there
            // and leaves it at 8.
            pos.object += chords.at(i).size();
        }
        if (closeWithBarline) {
            voice->InsertElem(new ExplicitBarline(ExplicitBarline::Single, ExplicitBarline::RangeStave), pos.object);
            ++pos.object;
        }
    }

    // The first position has moved by now, so the cursor stored for the state after the step lies
    // behind the new objects.
    sel.cursor = positions.first();
    sel.Reset();
    for (CmdEditSystem* cmd : qAsConst(commands)) {
        cmd->after = sel;
        score->AddCommand(cmd);
    }
    // Runs once per system, after all voices are filled and before the brackets are fitted to the
    // notes.
    for (int system : qAsConst(systems))
        score->System(system)->SynchVoices(false, false);
    // The brackets fit the notes they cover; with the score's automatic
    // placement they are placed automatically, otherwise fixed where they stand.
    for (DrawObj* bracket : qAsConst(brackets)) {
        bracket->AdjustToNotes(0, nullptr);
        if (score->useAutoPlacement) {
            bracket->SetPlacement(0);
            bracket->UpdateAutoPlacementHint(true);
        } else {
            bracket->rawAnchor = 1;
        }
    }
    for (int system : qAsConst(systems))
        score->UpdateSystemsNode(system, system);
    const int page = positions.first().GetPage(this);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Noten eingeben") : stepName, page, page, 0);
}

// Replaces the tempo marks of the whole score, not only of the systems named in the records. An
// empty list leaves everything as it is.
void ZoreduvDoc::setTempoRecords(const QVector<ScoreTempoRecord>& records, const QString& stepName)
{
    if (records.isEmpty())
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // The command is created before the tempos are cleared and added once the new ones are set.
    auto* cmd = new CmdScoreX(score);
    cmd->keepCursor = true;

    for (System* system : qAsConst(score->systems))
        system->ClearTempos();
    for (const ScoreTempoRecord& record : records) {
        // The sign is tested before the lookup; records with a negative or unknown system are
        // skipped.
        System* system = record.system >= 0 ? score->System(record.system) : nullptr;
        if (!system)
            continue;
        // A time inside the system marks the chord or rest that starts nearest at or after it.
        system->SetTempoAt(record.time, TTime::TICKS_PER_WHOLE, float(record.tempo), record.slot);
    }
    // Has to follow the records, since only then is it known which systems got none. With records
    // for system 0 alone, all others receive 120.
    for (System* system : qAsConst(score->systems)) {
        if (system->tempo.isEmpty())
            system->SetTempo(120.0f, 0);
    }

    score->AddCommand(cmd);
    score->UpdateSystemsNode(0, score->NSystems() - 1);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Tempo ändern") : stepName, 0, INT_MAX, 0);
}

// Only the field is set: no document change is opened and no layout is run here. A negative or
// unknown index does nothing.
void ZoreduvDoc::setExplSystemDuration(int system, int ticks)
{
    if (System* s = system >= 0 ? m_score->System(system) : nullptr)
        s->explDuration = ticks;
}

void ZoreduvDoc::setSpecialPageWidths(const QVector<int>& widths)
{
    Score* score = m_score;
    score->prepareDocChange(true, false);
    score->SetSpecialPageWidths(widths);
    // All systems are synchronised once the widths are set, and only then arranged. No command is
    // added, unlike in the methods above that close an undo step.
    for (System* system : qAsConst(score->systems))
        system->SynchVoices(false, true);
    score->ArrangeSystems(false);
    score->finishDocChange(0, INT_MAX, 0, false);
}
