/*
 * Carries the placements found while building items into the score: drawing objects give up their
 * raw anchors first, then their notes and the affected voices are rewritten.
 */
#include "view/PagePlacementCommit.h"

#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"

#include <QVector>

void viewCommitPagePlacements(Score* score, ItemBuildContext& context)
{
    if (!score)
        return;
    QVector<NoteObj*> owners;
    owners.reserve(context.adjustedDrawObjs.size());
    for (DrawObj* obj : qAsConst(context.adjustedDrawObjs)) {
        if (!obj)
            continue;
        // Done for page objects too, and before the note updates below, so those run with the
        // anchors already released.
        obj->ReleaseRawAnchor();
        NoteObj* owner = obj->owner;
        // Two objects on one note cause a single rewrite.
        if (owner && owner->voice && !obj->IsPageObject() && !owners.contains(owner))
            owners.append(owner);
    }
    for (NoteObj* owner : qAsConst(owners))
        score->UpdateNoteObjNode(owner, nullptr);
    for (VozOvudo* voice : qAsConst(context.voicesToRefresh)) {
        Stave* stave = voice ? voice->stave : nullptr;
        ::System* system = stave ? stave->system : nullptr;
        if (!system)
            continue;
        score->UpdateLyricsSettingsNode(system->FindIndex(), stave->FindIndex(), voice->FindIndex());
    }
}
