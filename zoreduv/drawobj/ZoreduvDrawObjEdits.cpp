// The one-object edits of the drawing-object handle: each one undo step that
// snapshots the owner, changes the object, updates the owner's node and
// closes the step over the pages of the owner's system.
#include "drawobj/ZoreduvDrawObj.h"

#include "drawobj/DrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "layout/LayoutBracket.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/TSelection.h"

#include <QCoreApplication>

#include <climits>
#include <functional>

namespace {

// The owner with its voice and score, as the undo snapshot needs them, and the page range with
// which the step is closed. The range starts as all pages and is narrowed for objects that are not
// page objects.
struct DrawObjEditPlace
{
    Score* score = nullptr;
    VozOvudo* voice = nullptr;
    NoteObj* owner = nullptr;
    int firstPage = 0;
    int lastPage = INT_MAX;
};

// Fills place by going from the object to its owner, voice and score. A null object is accepted
// and gives false. After false, place may be partly filled, so callers leave without using it.
bool drawObjEditPlace(const DrawObj* obj, DrawObjEditPlace& place)
{
    place.owner = obj ? obj->Owner() : nullptr;
    place.voice = place.owner ? place.owner->voice : nullptr;
    place.score = obj ? obj->OwnerScore() : nullptr;
    if (!place.owner || !place.voice || !place.score)
        return false;
    // A page object keeps the full range. Another object is confined to the page of its system, so
    // page 3 gives the range 3 to 3; without a stave or system it is page 0.
    if (!obj->IsPageObject()) {
        const System* system = place.voice->stave ? place.voice->stave->system : nullptr;
        place.firstPage = place.lastPage = system ? system->page : 0;
    }
    return true;
}

// Runs change as one undo step. The snapshot command must be added before change runs, or undo
// would hold the owner in its altered state. The node is updated after the change so that it
// reflects the result, and the step is closed last. An incomplete place returns false before
// anything is touched.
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
    // The text is translated with its %1 still in it and the description is filled in afterwards,
    // so a translation has to keep the %1.
    return QCoreApplication::translate("ZoreduvDrawObj", text).arg(obj->description());
}

} // namespace

bool ZoreduvDrawObj::canAdjustToNotes() const
{
    // adjustToNotes tests this again itself, so the host may call it without asking first. Page
    // objects and automatically placed objects are refused.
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
    // Indexed by Level, so the order must match that enum: top is 2, bottom -2, one up 1, one down
    // -1.
    static const int kMoves[4] = {2, -2, 1, -1};
    if (!drawObjEditStep(object, QCoreApplication::translate("ZoreduvDrawObj", "Anordnung Grafikobjekt"),
                         [level](DrawObj* d) { d->MoveLevel(kMoves[level]); }))
        return false;
    if (selection) {
        // The owner's place: its voice, its index there and its column.
        NoteObj* owner = object->Owner();
        // The position starts as a copy of the cursor, so whatever GetPos does not set keeps the
        // cursor's value. Being a copy, it also survives SetNull below.
        TPos place = selection->cursor;
        owner->GetPos(place);
        place.object = owner->voice ? owner->voice->INoteObj(owner) : 0;
        const System* system = (owner->voice && owner->voice->stave) ? owner->voice->stave->system : nullptr;
        // A background position, or an owner without a system, gets column 0.
        place.column = (system && !place.IsBackgr()) ? system->PositionIndexOf(owner) : 0;
        selection->SetNull();
        selection->cursor = place;
        selection->Reset();
        SelDrawObjEntry entry;
        entry.pos = place;
        // The index is read after the move. The one from before the step could name a different
        // object.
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
        // The mark is set inside the step, after the snapshot, so it belongs to the same undo step
        // as the mirroring.
        if (d->IsTwoPointObj())
            d->noAdjust = true;
    });
}

bool ZoreduvDrawObj::cloneWithOppositeVisibility()
{
    return drawObjEditStep(object, drawObjStepName("Kopie %1 mit gegenteiliger Sichtbarkeit", object),
                           [](DrawObj* d) {
                               DrawObj* copy = d->Clone();
                               // Flips the two top bits and leaves the lower six alone. For
                               // example 0x41, shown with several parts, becomes 0x81, shown with
                               // a single part.
                               copy->anchorMode.visibility = quint8(copy->anchorMode.visibility ^ 0xC0);
                               d->Owner()->InsertDrawObj(copy);
                           });
}

bool ZoreduvDrawObj::setProps(const DrawObjProps& props, const QString& stepName)
{
    DrawObjEditPlace place;
    if (!drawObjEditPlace(object, place))
        return false;
    // An object may have a continuation partner under another owner. That owner gets its own
    // snapshot before the properties are set, so a change that reaches the partner is covered by
    // the same undo step.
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
        // Widens the range towards the front: with the owner on page 4 and the partner on page 3,
        // the step covers pages 3 to 4.
        if (system)
            place.firstPage = qMin(place.firstPage, system->page);
    }
    object->setProps(props);
    // The voices are synchronised after the new properties are in place and before the owners'
    // nodes are updated.
    if (System* system = place.voice->stave ? place.voice->stave->system : nullptr)
        system->SynchVoices(false, false);
    place.score->UpdateNoteObjNode(place.owner, nullptr);
    if (partnerVoice)
        place.score->UpdateNoteObjNode(partnerOwner, nullptr);
    // An empty step name is replaced by one built here, after the change, so it carries the
    // object's description with the new properties.
    place.score->CloseUndoCmd(stepName.isEmpty() ? drawObjStepName("%1 bearbeiten", object) : stepName,
                              place.firstPage, place.lastPage, 0);
    return true;
}

namespace {

// The voices a drawing object of this scope is copied to: the other voices
// of its stave (staff), of the staves of every brace or bracket around its
// stave (brace, bracket) or of its system (system).
QVector<VozOvudo*> drawObjScopeVoices(const DrawObj* obj, const VozOvudo* own)
{
    QVector<VozOvudo*> targets;
    const Stave* stave = own->stave;
    const System* system = stave ? stave->system : nullptr;
    const Score* score = system ? system->score : nullptr;
    if (!system || !score)
        return targets;
    // Brackets can nest or overlap and so reach the same stave twice. The contains test keeps a
    // voice from being listed, and later copied to, more than once.
    auto addStave = [&](const Stave* s) {
        for (VozOvudo* v : s->voices)
            if (v != own && !targets.contains(v))
                targets.append(v);
    };
    switch (obj->anchorMode.scope) {
    case AnchorMode::ScopeStaff:
        addStave(stave);
        break;
    case AnchorMode::ScopeBrace:
    case AnchorMode::ScopeBracket: {
        const bool brace = obj->anchorMode.scope == AnchorMode::ScopeBrace;
        for (const LayoutBracket* entry : score->layout.brackets) {
            // A brace is a curly entry; a bracket is an entry that is neither curly nor a line.
            // Both ends of the range count: an entry from 2 to 4 matches a stave with layout index
            // 3 and brings in staves 2, 3 and 4.
            const bool kind = brace ? entry->curly : (!entry->curly && !entry->line);
            if (!kind || stave->layoutIndex < entry->from || stave->layoutIndex > entry->to)
                continue;
            for (const Stave* s : system->staves)
                if (s->layoutIndex >= entry->from && s->layoutIndex <= entry->to)
                    addStave(s);
        }
        break;
    }
    case AnchorMode::ScopeSystem:
        for (const Stave* s : system->staves)
            addStave(s);
        break;
    // Another scope leaves the list empty, which makes cloneToScope return false before it changes
    // anything.
    default:
        break;
    }
    return targets;
}

} // namespace

bool ZoreduvDrawObj::cloneToScope()
{
    DrawObjEditPlace place;
    if (!drawObjEditPlace(object, place) || object->IsPageObject() || object->anchorMode.scope == 0)
        return false;
    // Only an object shown in the display of several parts alone.
    const quint8 visibility = object->anchorMode.visibility;
    // Bit 0x40 must be set and 0x80 clear: 0x40 passes, while 0x80 and 0xC0 are refused.
    if ((visibility & 0x40) == 0 || (visibility & 0x80) != 0)
        return false;
    const QVector<VozOvudo*> targets = drawObjScopeVoices(object, place.voice);
    if (targets.isEmpty())
        return false;
    NoteObj* end = object->NoteRange() != 0 ? object->EndNote() : nullptr;
    place.score->prepareDocChange(true, false);
    int copies = 0;
    // Counts the voices that accepted a copy; a voice that refuses does not stop the others.
    for (VozOvudo* target : targets)
        copies += place.voice->MoveDrawObjToVoice(object, target, end, false) ? 1 : 0;
    // The change was already prepared, so it has to be finished even without a copy. No undo step
    // is closed in that case.
    if (copies == 0) {
        place.score->finishDocChange(0, -1, 0, false);
        return false;
    }
    place.score->CloseUndoCmd(drawObjStepName("Kopie(n) %1 für alle Stimmen in Einzelstimmendarstellung", object), 0,
                              INT_MAX, 0);
    return true;
}
