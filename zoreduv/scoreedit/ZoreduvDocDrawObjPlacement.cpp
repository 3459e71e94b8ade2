// How graphic objects are placed and what they look like: the whole score's
// switch between automatic and manual placement of graphic objects and
// lyrics, fitting selected objects to their notes, and the properties of the
// selected objects.
#include "scoreedit/ZoreduvDoc.h"

#include "base/ScoreChangePlacementParams.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "drawobj/props/DrawObjProps.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/CmdScoreX.h"
#include "scoreedit/SelectedDrawObjs.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"

#include <climits>

namespace {

// Sets the lyrics placement of each voice in the stave and, on request, corrects the side the
// lyrics stand on. The index k is kept besides the voice because voiceLyricsSide asks by index.
void zdPlacementLyrics(Stave* stave, const ScoreChangePlacementParams& params)
{
    for (int k = 0; k < stave->voices.size(); ++k) {
        VozOvudo* voice = stave->voices.at(k);
        const int old = voice->placement;
        voice->placement = params.lyricsPlacement;
        // A first verse above the last one is an empty range, so the voice has no lyrics whose
        // side could need correcting. The side is touched just when placement goes from 1 to 0,
        // while the placement itself has been set in any case.
        const bool carriesLyrics = voice->firstVerse <= voice->lastVerse;
        if (!params.resetLyricsSide || old != 1 || voice->placement != 0 || !carriesLyrics)
            continue;
        // Both sides are brought to the same signs before they are compared. With firstLine at -3
        // wanted is 1, and a yPlacement of 2 reads as -1, so the two differ and 1 is written. A
        // yPlacement other than 1 or 2 names no side, and the stave is asked which one is in
        // effect.
        const int wanted = voice->firstLine < 0 ? 1 : -1;
        int current = voice->yPlacement == 1 ? 1 : voice->yPlacement == 2 ? -1 : 0;
        if (current == 0)
            current = stave->voiceLyricsSide(k);
        if (current != wanted)
            voice->yPlacement = wanted > 0 ? 1 : 2;
    }
}

void zdPlacementObject(DrawObj* obj, const ScoreChangePlacementParams& params)
{
    const int before = obj->GetPlacement();
    // The state before the change decides which steps follow, so it must be taken before
    // SetPlacement. Leaving manual placement is refused for objects that insist on it, for objects
    // behind the notes and, if the parameters say so, for slurs with noAdjust set.
    const bool wasManual = before == AnchorMode::PlacementManual;
    if (wasManual && params.objPlacement != AnchorMode::PlacementManual
        && (obj->KeepsManualPlacement() || obj->IsBehindNotes()
            || (obj->objType() == DrawObj::TypeSlur && obj->noAdjust && params.keepNoAdjustSlurs)))
        return;
    obj->SetPlacement(params.objPlacement);
    // The object is asked again and the answer is not derived from the parameters, so the steps
    // below follow the state it really took on.
    const bool isManual = obj->IsManualPlacement();
    if (wasManual && !isManual)
        obj->UpdateAutoPlacementHint(false);
    // A two-point object that has just become manual is marked with noAdjust. One that was manual
    // before keeps its flag as it was.
    if (!wasManual && isManual && obj->IsTwoPointObj())
        obj->noAdjust = true;
    if (params.adjustHint && wasManual && !isManual) {
        // The side is derived from the object's coordinate and compared with the side its new
        // placement gives. They are adjusted just when the object left manual placement in this
        // call.
        const int w = obj->yStaveHintFromCoord();
        AnchorMode mode;
        obj->GetAnchorMode(mode);
        int current = mode.yPlacement == AnchorMode::YPlacementAbove   ? 1
                      : mode.yPlacement == AnchorMode::YPlacementBelow ? -1
                                                                       : 0;
        // The anchor mode names no side, so AdjustToNotes is run and reports through its second
        // argument the side it used.
        if (current == 0) {
            int side = 0;
            obj->AdjustToNotes(obj->IsAutoPlacement() ? 1 : 2, &side);
            current = side;
        }
        if (current != w) {
            // The mode is read again because AdjustToNotes may have run since the first reading. A
            // w of 0 counts as below here.
            obj->GetAnchorMode(mode);
            mode.yPlacement = w > 0 ? AnchorMode::YPlacementAbove : AnchorMode::YPlacementBelow;
            obj->SetAnchorMode(mode);
        }
    }
}

} // namespace

void ZoreduvDoc::changePlacement(const ScoreChangePlacementParams& params, bool withoutUndo)
{
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // The command stays null without undo, and the early return further down keeps a null command
    // from reaching AddCommand. With undo it is built before the first object changes and handed
    // over after the last.
    CmdScoreX* cmd = nullptr;
    if (!withoutUndo) {
        cmd = new CmdScoreX(score);
        cmd->keepCursor = true;
    }
    for (::System* system : qAsConst(score->systems)) {
        for (Stave* stave : qAsConst(system->staves)) {
            if (params.changeLyrics)
                zdPlacementLyrics(stave, params);
            if (!params.changeObjects)
                continue;
            for (VozOvudo* voice : qAsConst(stave->voices)) {
                for (NoteObj* obj : qAsConst(voice->objects)) {
                    if (!obj->IsMusical() || !obj->DrawObjs())
                        continue;
                    for (DrawObj* drawObj : qAsConst(*obj->DrawObjs()))
                        zdPlacementObject(drawObj, params);
                }
            }
        }
    }
    // Synchronizing comes before the nodes are updated, so that they are built from the new
    // placement. An empty score has no last system and would otherwise give the range 0 to -1.
    score->Synchronize(0);
    if (score->NSystems() > 0)
        score->UpdateSystemsNode(0, score->NSystems() - 1);
    if (withoutUndo) {
        score->finishDocChange(0, INT_MAX, 0, false);
        return;
    }
    score->AddCommand(cmd);
    score->CloseUndoCmd(tr("Platzierung aller Elemente"), 0, INT_MAX, 0);
}

bool ZoreduvDoc::canAdjustDrawObjsToNotes(const TSelection& sel) const
{
    // A selection of notes is judged by whether it contains graphic objects at all, whereas for
    // selected objects one that can be adjusted is enough.
    if (!sel.IsDrawObj()) {
        TSelQualification qualification;
        sel.GetQualification(this, qualification);
        return qualification.hasDrawObjs;
    }
    for (const SelectedDrawObj& s : selectedDrawObjs(m_score, sel)) {
        if (s.obj->Wrapper()->canAdjustToNotes())
            return true;
    }
    return false;
}

void ZoreduvDoc::adjustDrawObjsToNotes(TSelection& sel)
{
    if (!canAdjustDrawObjsToNotes(sel))
        return;
    Score* score = m_score;
    // A single object goes through its wrapper, and the function returns before preparing a change
    // or closing a step of its own.
    if (sel.IsDrawObj1()) {
        const QVector<SelectedDrawObj> objs = selectedDrawObjs(score, sel);
        if (!objs.isEmpty())
            objs.first().obj->Wrapper()->adjustToNotes();
        return;
    }
    const TSelection ordered = score->DrawObjSelectionInOrder(sel);
    score->prepareDocChange(true, false);
    if (sel.IsDrawObj()) {
        // The selected objects may hang anywhere: each carrier is kept on its own.
        QVector<NoteObj*> anchors;
        for (const SelectedDrawObj& s : selectedDrawObjs(score, sel)) {
            // The carrier is put into the step before its object moves. Two objects on one note
            // give two commands, but the note is listed once and its node updated once, after all
            // objects have moved.
            score->AddCommand(new CmdEditNoteObj(score, s.voice, s.anchor, s.entry.pos.object));
            s.obj->AdjustToNotes(0, nullptr);
            if (!anchors.contains(s.anchor))
                anchors.append(s.anchor);
        }
        for (NoteObj* anchor : qAsConst(anchors))
            score->UpdateNoteObjNode(anchor, nullptr);
    } else {
        // The command is created before the adjustment and added after it, an order to keep
        // because it is built from the selection as it stands at that moment.
        auto* cmd = new CmdEditSelection(score, ordered);
        score->AdjustDrawObjsToNotes(ordered);
        score->AddCommand(cmd);
        score->UpdateSystemsNode(qMin(ordered.anchor.system, ordered.cursor.system),
                                 qMax(ordered.anchor.system, ordered.cursor.system));
    }
    score->CloseUndoCmd(tr("Grafikobjekte an Noten anpassen"), 0, INT_MAX, 0);
}

// With no object selected props is left as the caller passed it. Otherwise the first object fills
// it and the others are merged in one by one, each read into a fresh record so that no values
// carry over between objects.
void ZoreduvDoc::getDrawObjProps(const TSelection& sel, DrawObjProps& props) const
{
    const QVector<SelectedDrawObj> objs = selectedDrawObjs(m_score, sel);
    if (objs.isEmpty())
        return;
    objs.first().obj->getProps(props);
    for (int i = 1; i < objs.size(); ++i) {
        DrawObjProps more;
        objs.at(i).obj->getProps(more);
        props << more;
    }
}

void ZoreduvDoc::setDrawObjProps(const TSelection& sel, DrawObjProps& props)
{
    Score* score = m_score;
    const QVector<SelectedDrawObj> objs = selectedDrawObjs(score, sel);
    if (objs.isEmpty())
        return;
    int firstPage = 0;
    int lastPage = INT_MAX;
    selectedDrawObjsPageRange(objs, firstPage, lastPage);
    // A last page of INT_MAX leaves the range open towards the end, and then the partner is not
    // looked at. With a closed range, a partner of the first object on an earlier page pulls the
    // first page back to it, for example from 5 to 4.
    if (lastPage != INT_MAX) {
        if (const DrawObj* before = objs.first().obj->ContinuationPartner()) {
            const VozOvudo* voice = before->Owner() ? before->Owner()->voice : nullptr;
            const ::System* system = voice && voice->stave ? voice->stave->system : nullptr;
            if (system)
                firstPage = qMin(firstPage, system->page);
        }
    }
    score->prepareDocChange(true, false);
    QVector<NoteObj*> anchors;
    QVector<::System*> systems;
    // Collects each carrier and each system once, since several objects can share them. The system
    // of the page objects is left out of the voice synchronizing, but its carriers still get their
    // nodes updated.
    auto note = [&](NoteObj* anchor) {
        if (!anchors.contains(anchor))
            anchors.append(anchor);
        ::System* system = anchor->voice && anchor->voice->stave ? anchor->voice->stave->system : nullptr;
        if (system && !systems.contains(system) && system != score->pageObjectsSystem)
            systems.append(system);
    };
    for (const SelectedDrawObj& s : objs) {
        score->AddCommand(new CmdEditNoteObj(score, s.voice, s.anchor, s.entry.pos.object));
        note(s.anchor);
        // The partner's carrier joins the step before setProps runs, and it is refreshed with the
        // others, so both halves of a continued object are covered by the same undo step.
        if (DrawObj* partner = s.obj->ContinuationPartner()) {
            NoteObj* partnerOwner = partner->Owner();
            VozOvudo* partnerVoice = partnerOwner ? partnerOwner->voice : nullptr;
            if (partnerVoice) {
                score->AddCommand(
                    new CmdEditNoteObj(score, partnerVoice, partnerOwner, partnerVoice->INoteObj(partnerOwner)));
                note(partnerOwner);
            }
        }
        s.obj->setProps(props);
    }
    // The systems are synchronized first, so that the node updates after this see the finished
    // voices.
    for (::System* system : qAsConst(systems))
        system->SynchVoices(false, false);
    for (NoteObj* anchor : qAsConst(anchors))
        score->UpdateNoteObjNode(anchor, nullptr);
    score->CloseUndoCmd(tr("Markierte Objekte bearbeiten"), firstPage, lastPage, 0);
}
