// Rearranging graphic objects already in the score: grouping the selected
// objects of one anchor and dissolving groups, mirroring, shifting (also onto
// the visible page) and moving them in the stacking order of their anchor.
#include "scoreedit/ZoreduvDoc.h"

#include "base/ZoreduvTools.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/SelectedDrawObjs.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"

#include <QGraphicsItem>

#include <climits>

namespace {

// The anchors and systems an operation touched, each once.
struct ZdArrangeTouched
{
    QVector<NoteObj*> anchors;
    QVector<::System*> systems;

    void note(NoteObj* anchor, ::System* system)
    {
        // Two selected objects on one note lead to one entry here, and so to one node update. A
        // null system is accepted for operations that need no new layout.
        if (!anchors.contains(anchor))
            anchors.append(anchor);
        if (system && !systems.contains(system))
            systems.append(system);
    }
    // Where an operation needs both steps, it runs this before refreshNodes, after all objects
    // have been changed.
    void reformat() const
    {
        for (::System* system : systems)
            system->SynchVoices(false, false);
    }
    void refreshNodes(Score* score) const
    {
        for (NoteObj* anchor : anchors)
            score->UpdateNoteObjNode(anchor, nullptr);
    }
};

// Has to be called before the anchor's objects are changed, as all operations here do. It adds one
// command per call, so two mirrored objects on one anchor add two commands to the same undo step.
void zdArrangeSnapshot(Score* score, const SelectedDrawObj& s)
{
    score->AddCommand(new CmdEditNoteObj(score, s.voice, s.anchor, s.entry.pos.object));
}

// A background position does not count as being on a system, even if the entry names one.
bool zdArrangeOnSystem(const SelectedDrawObj& s)
{
    return s.system && !s.entry.pos.IsBackgr();
}

} // namespace

bool ZoreduvDoc::canGroupDrawObj(const TSelection& sel) const
{
    return sel.ContainsMultipleDrawObjectsOnSameAnchor();
}

// Walks the selected objects in runs of equal position and turns each run with at least two
// different objects into one group. Only neighbouring entries are compared, so objects of one
// anchor must follow each other in the list. For positions A B B the first comparison fails and
// moves current to 1, then entries 1 and 2 form a group.
void ZoreduvDoc::groupDrawObj(TSelection& sel)
{
    if (!canGroupDrawObj(sel))
        return;
    Score* score = m_score;
    const QVector<SelectedDrawObj> objs = selectedDrawObjs(score, sel);
    if (objs.size() < 2)
        return;
    score->prepareDocChange(true, false);
    int firstPage = 0;
    if (zdArrangeOnSystem(objs.first())) {
        objs.first().system->SynchVoices(false, false);
        firstPage = objs.first().system->page;
    }
    // INT_MAX leaves the page range open at its end. Each new group overwrites the value, so the
    // last group decides it.
    int lastPage = INT_MAX;
    QVector<SelDrawObjEntry> groups;
    int current = 0;
    int i = 1;
    while (i < objs.size()) {
        if (objs.at(i).entry.pos != objs.at(current).entry.pos) {
            current = i++;
            continue;
        }
        int end = i + 1;
        while (end < objs.size() && objs.at(end).entry.pos == objs.at(current).entry.pos)
            ++end;
        // The first entry of the run supplies the anchor, voice and system for the whole run,
        // since all its entries share one position.
        const SelectedDrawObj& head = objs.at(current);
        DrawObjList members;
        for (int k = current; k < end; ++k) {
            // An object listed twice is taken once. A run that consists of one repeated object
            // therefore has a single member and makes no group.
            if (!members.contains(objs.at(k).obj))
                members.append(objs.at(k).obj);
        }
        if (members.size() > 1) {
            zdArrangeSnapshot(score, head);
            auto* group = new CGroupObj(head.anchor);
            // The group takes the numerically highest placement found among its members, with
            // PlacementAuto as the lower limit.
            int mode = AnchorMode::PlacementAuto;
            for (DrawObj* member : qAsConst(members)) {
                group->AddMember(member);
                mode = qMax(mode, member->GetPlacement());
                // The member now belongs to the group, so it has to leave the anchor's own list or
                // it would stand in both.
                head.anchor->RemoveDrawObj(member);
            }
            group->anchorMode.placement = mode;
            head.anchor->InsertDrawObj(group);
            group->UpdateAutoPlacementHint(false);
            score->UpdateNoteObjNode(head.anchor, nullptr);
            if (zdArrangeOnSystem(head)) {
                head.system->SynchVoices(false, false);
                lastPage = head.system->page;
            } else {
                lastPage = INT_MAX;
            }
            SelDrawObjEntry entry;
            entry.pos = head.entry.pos;
            // The index is only known after the members have been removed and the group inserted.
            entry.index = head.anchor->DrawObjIndex(group);
            groups.append(entry);
        }
        current = end;
        i = end + 1;
    }
    // prepareDocChange has already run, so this exit must end the change as well. No snapshot was
    // added in this case, and the selection stays as it was.
    if (groups.isEmpty()) {
        score->finishDocChange(0, -1, 0, false);
        return;
    }
    score->CloseUndoCmd(tr("Grafikobjekte gruppieren"), firstPage, qMax(firstPage, lastPage), 0);
    // The old entries name list slots of objects that now sit inside groups, so the selection is
    // rebuilt from the new groups.
    sel.anchor = sel.cursor = groups.first().pos;
    sel.Reset();
    sel.drawObjs = groups;
    sel.lyricsMode = false;
}

// One group among the selected objects is enough, because ungroupDrawObj passes over the others.
bool ZoreduvDoc::canUngroupDrawObj(const TSelection& sel) const
{
    for (const SelectedDrawObj& s : selectedDrawObjs(m_score, sel)) {
        if (s.obj->IsGroup())
            return true;
    }
    return false;
}

// Replaces each selected group by its members in the anchor's list and selects the members
// afterwards. Selected objects that are no groups stay in the score but drop out of the selection.
void ZoreduvDoc::ungroupDrawObj(TSelection& sel)
{
    if (!canUngroupDrawObj(sel))
        return;
    Score* score = m_score;
    const QVector<SelectedDrawObj> objs = selectedDrawObjs(score, sel);
    int firstPage = 0;
    int lastPage = INT_MAX;
    // The page range is read from the objects now, because the loop below deletes the groups that
    // objs points to.
    selectedDrawObjsPageRange(objs, firstPage, lastPage);
    score->prepareDocChange(true, false);
    ZdArrangeTouched touched;
    QVector<SelDrawObjEntry> result;
    QVector<const DrawObj*> done;
    for (const SelectedDrawObj& s : objs) {
        if (!s.obj->IsGroup() || done.contains(s.obj))
            continue;
        done.append(s.obj);
        zdArrangeSnapshot(score, s);
        touched.note(s.anchor, s.system);
        auto* group = static_cast<CGroupObj*>(s.obj);
        // The slot must be read while the group is still in the list. If the list is a, G, b and G
        // holds x, y, z, the result is a, x, b, y, z.
        const int slot = s.anchor->DrawObjIndex(group);
        const DrawObjList members = group->TakeMembers();
        DrawObjList* list = s.anchor->DrawObjs();
        // Without members nothing can take over the slot, so the empty group is removed from the
        // list before it is deleted.
        if (members.isEmpty()) {
            s.anchor->RemoveDrawObj(group);
            delete group;
            continue;
        }
        // The first member takes the group's slot, the others go to the end of the list.
        for (DrawObj* member : members) {
            // The members must name the anchor as owner before the group is deleted. They all
            // leave with manual placement, whatever they had before.
            member->SetOwner(s.anchor);
            member->SetPlacement(AnchorMode::PlacementManual);
        }
        (*list)[slot] = members.first();
        for (int k = 1; k < members.size(); ++k)
            list->append(members.at(k));
        // The group can go now: its members were taken out and its slot was overwritten, so the
        // list no longer points to it.
        delete group;
        for (DrawObj* member : members) {
            SelDrawObjEntry entry;
            entry.pos = s.entry.pos;
            entry.index = s.anchor->DrawObjIndex(member);
            result.append(entry);
        }
    }
    touched.reformat();
    touched.refreshNodes(score);
    // The wording follows the number of selected objects, not of dissolved groups, and has to be
    // chosen before the selection is reset.
    score->CloseUndoCmd(sel.drawObjs.size() == 1 ? tr("Gruppe auflösen") : tr("Gruppen auflösen"), firstPage,
                        lastPage, 0);
    sel.Reset();
    sel.drawObjs = result;
    sel.lyricsMode = false;
}

bool ZoreduvDoc::canMirrorDrawObjs(const TSelection& sel) const
{
    if (!sel.IsDrawObj()) {
        TSelQualification qualification;
        sel.GetQualification(this, qualification);
        return qualification.hasDrawObjs;
    }
    for (const SelectedDrawObj& s : selectedDrawObjs(m_score, sel)) {
        if (s.obj->Wrapper()->canMirror())
            return true;
    }
    return false;
}

void ZoreduvDoc::mirrorDrawObjs(TSelection& sel)
{
    // For other kinds of selection canMirrorDrawObjs can answer true as well, so the kind is
    // tested here separately.
    if (!sel.IsDrawObj() || !canMirrorDrawObjs(sel))
        return;
    Score* score = m_score;
    const QVector<SelectedDrawObj> objs = selectedDrawObjs(score, sel);
    int firstPage = 0;
    int lastPage = INT_MAX;
    selectedDrawObjsPageRange(objs, firstPage, lastPage);
    score->prepareDocChange(true, false);
    ZdArrangeTouched touched;
    for (const SelectedDrawObj& s : objs) {
        // In a mixed selection the objects that cannot be mirrored are left out and get no
        // snapshot.
        if (!s.obj->Wrapper()->canMirror())
            continue;
        zdArrangeSnapshot(score, s);
        s.obj->Mirror();
        touched.note(s.anchor, nullptr);
    }
    touched.refreshNodes(score);
    score->CloseUndoCmd(tr("Markierte Grafikobjekte spiegeln"), firstPage, lastPage, 0);
}

bool ZoreduvDoc::canShiftDrawObjs(const TSelection& sel) const
{
    return sel.IsDrawObj();
}

// Converts the offset once, with the scale of the first object, and moves all selected objects by
// the same distance.
void ZoreduvDoc::shiftDrawObjs(TSelection& sel, QSize offset, bool sceneUnits)
{
    if (!canShiftDrawObjs(sel))
        return;
    Score* score = m_score;
    const QVector<SelectedDrawObj> objs = selectedDrawObjs(score, sel);
    if (objs.isEmpty())
        return;
    const DrawObj* first = objs.first().obj;
    QPoint d(offset.width(), offset.height());
    if (sceneUnits)
        d = first->UnscaleFromStave(d);
    d = first->ScaleToStave(d);
    // Tested after scaling, so an offset that becomes zero in whole units leaves no empty undo
    // step.
    if (d.isNull())
        return;
    int firstPage = 0;
    int lastPage = INT_MAX;
    selectedDrawObjsPageRange(objs, firstPage, lastPage);
    score->prepareDocChange(true, false);
    ZdArrangeTouched touched;
    bool modeChanged = false;
    for (const SelectedDrawObj& s : objs) {
        zdArrangeSnapshot(score, s);
        touched.note(s.anchor, s.system);
        s.obj->MoveBy(d);
        if (!s.obj->IsPageObject()) {
            // A vertical move makes the placement manual, a purely horizontal one at least
            // semi-automatic. An automatic object moved by (5, 0) becomes semi-automatic and by
            // (5, -3) manual, while a manual one stays manual. Page objects keep their placement.
            const int before = s.obj->GetPlacement();
            if (d.y() != 0)
                s.obj->SetPlacement(AnchorMode::PlacementManual);
            else if (!s.obj->IsManualPlacement())
                s.obj->SetPlacement(AnchorMode::PlacementSemiAuto);
            modeChanged = modeChanged || s.obj->GetPlacement() != before;
        }
        if (s.obj->IsTwoPointObj())
            s.obj->noAdjust = true;
    }
    // The systems are laid out again only if some placement really changed. Otherwise updating the
    // anchors' nodes is enough.
    if (modeChanged)
        touched.reformat();
    touched.refreshNodes(score);
    const QString name = objs.size() == 1 ? tr("%1 verschieben").arg(objs.first().obj->description())
                                          : tr("Grafikobjekte verschieben");
    score->CloseUndoCmd(name, firstPage, lastPage, 0);
}

bool ZoreduvDoc::canShiftDrawObjToPage(const TSelection& sel) const
{
    return canShiftDrawObjs(sel);
}

void ZoreduvDoc::changeDrawObjLevels(TSelection& sel, ZoreduvDrawObj::Level level)
{
    // The range check also protects the table access below, which uses level as its index.
    if (!sel.IsDrawObj() || level < ZoreduvDrawObj::LevelTop || level > ZoreduvDrawObj::LevelDown)
        return;
    Score* score = m_score;
    const QVector<SelectedDrawObj> objs = selectedDrawObjs(score, sel);
    bool any = false;
    // One object that can move is enough. This is settled before prepareDocChange, so a call
    // without effect does not touch the document.
    for (const SelectedDrawObj& s : objs)
        any = any || s.obj->Wrapper()->canChangeLevel(level);
    if (!any)
        return;
    // The order of the steps must match the values of Level: a level with the value 1 hands -2 to
    // MoveLevel.
    static const int kZdArrangeMoves[4] = {2, -2, 1, -1};
    int firstPage = 0;
    int lastPage = INT_MAX;
    selectedDrawObjsPageRange(objs, firstPage, lastPage);
    score->prepareDocChange(true, false);
    ZdArrangeTouched touched;
    QVector<SelDrawObjEntry> result;
    for (const SelectedDrawObj& s : objs) {
        // Objects that cannot move this way get no new entry and are therefore no longer selected
        // afterwards.
        if (!s.obj->Wrapper()->canChangeLevel(level))
            continue;
        zdArrangeSnapshot(score, s);
        s.obj->MoveLevel(kZdArrangeMoves[level]);
        touched.note(s.anchor, nullptr);
        SelDrawObjEntry entry;
        entry.pos = s.entry.pos;
        entry.index = s.anchor->DrawObjIndex(s.obj);
        result.append(entry);
    }
    touched.refreshNodes(score);
    score->CloseUndoCmd(tr("Anordnung markierter Grafikobjekte"), firstPage, lastPage, 0);
    sel.Reset();
    sel.drawObjs = result;
    sel.lyricsMode = false;
}
