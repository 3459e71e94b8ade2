// The one-object edits of the drawing-object handle: each one undo step that
// snapshots the owner, changes the object, updates the owner's node and
// closes the step over the pages of the owner's system.
#include "drawobj/ZoreduvDrawObj.h"

#include "core/DrawObjProps.h"
#include "document/Score.h"
#include "drawobj/DrawObj.h"
#include "edit/CmdEditNoteObj.h"
#include "edit/TSelection.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QCoreApplication>

#include <climits>
#include <functional>

namespace {

struct DrawObjEditPlace
{
    Score* score = nullptr;
    VozOvudo* voice = nullptr;
    NoteObj* owner = nullptr;
    int firstPage = 0;
    int lastPage = INT_MAX;
};

bool drawObjEditPlace(const DrawObj* obj, DrawObjEditPlace& place)
{
    place.owner = obj ? obj->Owner() : nullptr;
    place.voice = place.owner ? place.owner->voice : nullptr;
    place.score = obj ? obj->OwnerScore() : nullptr;
    if (!place.owner || !place.voice || !place.score)
        return false;
    if (!obj->IsPageObject()) {
        const System* system = place.voice->stave ? place.voice->stave->system : nullptr;
        place.firstPage = place.lastPage = system ? system->page : 0;
    }
    return true;
}

bool drawObjEditStep(DrawObj* obj, const QString& stepName, const std::function<void(DrawObj*)>& change)
{
    DrawObjEditPlace place;
    if (!drawObjEditPlace(obj, place))
        return false;
    place.score->prepareDocChange(true, false);
    place.score->AddCommand(
        new CmdEditNoteObj(place.score, place.voice, place.owner, place.voice->INoteObj(place.owner)));
    change(obj);
    place.score->UpdateNoteObjNode(place.owner, nullptr);
    place.score->CloseUndoCmd(stepName, place.firstPage, place.lastPage, 0);
    return true;
}

QString drawObjStepName(const char* text, const DrawObj* obj)
{
    return QCoreApplication::translate("ZoreduvDrawObj", text).arg(obj->description());
}

} // namespace

bool ZoreduvDrawObj::canAdjustToNotes() const
{
    return object->Owner() && !object->IsPageObject() && object->IsManualPlacement() && object->IsTwoPointObj();
}

bool ZoreduvDrawObj::canMirror() const
{
    return object->Owner() && !object->IsPageObject() && object->IsManualPlacement() && object->canMirror();
}

bool ZoreduvDrawObj::canChangeLevel(Level level) const
{
    if (!object->Owner())
        return false;
    if ((level == LevelTop || level == LevelUp) && object->IsTopLevel())
        return false;
    if ((level == LevelBottom || level == LevelDown) && object->IsBottomLevel())
        return false;
    return true;
}

bool ZoreduvDrawObj::changeLevel(Level level, TSelection* selection)
{
    if (!canChangeLevel(level))
        return false;
    static const int kMoves[4] = {2, -2, 1, -1};
    if (!drawObjEditStep(object, QCoreApplication::translate("ZoreduvDrawObj", "Anordnung Grafikobjekt"),
                         [level](DrawObj* d) { d->MoveLevel(kMoves[level]); }))
        return false;
    if (selection) {
        // The owner's place: its voice, its index there and its column.
        NoteObj* owner = object->Owner();
        TPos place = selection->cursor;
        owner->GetPos(place);
        place.object = owner->voice ? owner->voice->INoteObj(owner) : 0;
        const System* system = (owner->voice && owner->voice->stave) ? owner->voice->stave->system : nullptr;
        place.column = (system && !place.IsBackgr()) ? system->PositionIndexOf(owner) : 0;
        selection->SetNull();
        selection->cursor = place;
        selection->Reset();
        SelDrawObjEntry entry;
        entry.pos = place;
        entry.index = owner->DrawObjIndex(object);
        selection->drawObjs.append(entry);
    }
    return true;
}

bool ZoreduvDrawObj::adjustToNotes()
{
    if (!canAdjustToNotes())
        return false;
    return drawObjEditStep(object, drawObjStepName("%1 an Noten anpassen", object),
                           [](DrawObj* d) { d->AdjustToNotes(0, nullptr); });
}

bool ZoreduvDrawObj::mirror()
{
    if (!canMirror())
        return false;
    return drawObjEditStep(object, drawObjStepName("%1 spiegeln", object), [](DrawObj* d) {
        d->Mirror();
        if (d->IsTwoPointObj())
            d->noAdjust = true;
    });
}

bool ZoreduvDrawObj::cloneWithOppositeVisibility()
{
    return drawObjEditStep(object, drawObjStepName("Kopie %1 mit gegenteiliger Sichtbarkeit", object),
                           [](DrawObj* d) {
                               DrawObj* copy = d->Clone();
                               copy->anchorMode.visibility = quint8(copy->anchorMode.visibility ^ 0xC0);
                               d->Owner()->InsertDrawObj(copy);
                           });
}

bool ZoreduvDrawObj::setProps(const DrawObjProps& props, const QString& stepName)
{
    DrawObjEditPlace place;
    if (!drawObjEditPlace(object, place))
        return false;
    DrawObj* partner = object->IsPageObject() ? nullptr : object->ContinuationPartner();
    NoteObj* partnerOwner = partner ? partner->Owner() : nullptr;
    VozOvudo* partnerVoice = partnerOwner ? partnerOwner->voice : nullptr;
    place.score->prepareDocChange(true, false);
    place.score->AddCommand(
        new CmdEditNoteObj(place.score, place.voice, place.owner, place.voice->INoteObj(place.owner)));
    if (partnerVoice) {
        place.score->AddCommand(
            new CmdEditNoteObj(place.score, partnerVoice, partnerOwner, partnerVoice->INoteObj(partnerOwner)));
        const System* system = partnerVoice->stave ? partnerVoice->stave->system : nullptr;
        if (system)
            place.firstPage = qMin(place.firstPage, system->page);
    }
    object->setProps(props);
    if (System* system = place.voice->stave ? place.voice->stave->system : nullptr)
        system->SynchVoices(false, false);
    place.score->UpdateNoteObjNode(place.owner, nullptr);
    if (partnerVoice)
        place.score->UpdateNoteObjNode(partnerOwner, nullptr);
    place.score->CloseUndoCmd(stepName.isEmpty() ? drawObjStepName("%1 bearbeiten", object) : stepName,
                              place.firstPage, place.lastPage, 0);
    return true;
}
