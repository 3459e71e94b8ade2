/*
 * Works out how far a text must move right to clear an earlier object in the same row, and where
 * the page content begins and ends horizontally. The first search goes backwards through the owner
 * note's objects and then through earlier notes of the voice; the nearest match decides the shift.
 */
#include "drawobj/TextPlacementRules.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QRect>

int textNeighbourShift(const DrawObj* obj, int wantedHint, int gap, bool fromSelf)
{
    NoteObj* owner = obj ? obj->Owner() : nullptr;
    if (!owner)
        return 0;
    const int side = obj->yStaveHintFromCoord();
    const bool brace = obj->InBracePair(side);
    // A match must be visible and share the wanted hint, the stave side and the brace-pair state.
    auto fits = [&](const DrawObj* other) {
        return other != obj && other->IsVisible() && other->EffectivePlacementHint() == wantedHint
               && other->yStaveHintFromCoord() == side && other->InBracePair(side) == brace;
    };
    const DrawObj* neighbour = nullptr;
    if (const DrawObjList* own = owner->DrawObjs()) {
        int start = own->size() - 1;
        if (fromSelf) {
            const int self = own->indexOf(const_cast<DrawObj*>(obj));
            // Only objects listed before this one count; at index 0 the start is -1 and the search
            // goes straight to earlier notes. An object not in the list starts from the last
            // entry.
            start = self >= 0 ? self - 1 : start;
        }
        for (int i = start; i >= 0 && !neighbour; --i)
            if (fits(own->at(i)))
                neighbour = own->at(i);
    }
    const VozOvudo* voice = owner->voice;
    if (!neighbour && voice) {
        for (int n = voice->INoteObj(owner) - 1; n >= 0 && !neighbour; --n) {
            const NoteObj* before = voice->GetNoteObj(n);
            if (const DrawObjList* list = before->DrawObjs())
                for (int i = list->size() - 1; i >= 0 && !neighbour; --i)
                    if (fits(list->at(i)))
                        neighbour = list->at(i);
            // The walk continues past explicit barlines only, so it ends at the first other note
            // object, matched or not.
            if (before->Type() != NoteObj::TypeExplicitBarline)
                break;
        }
    }
    if (!neighbour)
        return 0;
    QRect theirs, mine;
    neighbour->BoundingRect(theirs, nullptr);
    obj->BoundingRect(mine, nullptr);
    // With the neighbour at 100, 40 wide, a scaled gap of 5 and this text at 120, the shift is 25.
    // Left plus width is used because QRect::right() is one less.
    const int shift = theirs.left() + theirs.width() + obj->ScaleValue(gap) - mine.left();
    // Zero or less means the text is already clear, and it is never pulled left.
    return shift > 0 ? obj->UnscaleValue(shift) : 0;
}

bool textPageContentSpan(const DrawObj* obj, int& left, int& right)
{
    const NoteObj* owner = obj ? obj->Owner() : nullptr;
    const Stave* stave = (owner && owner->voice) ? owner->voice->stave : nullptr;
    const System* system = stave ? stave->system : nullptr;
    const Score* score = obj ? obj->OwnerScore() : nullptr;
    if (!system || !score)
        return false;
    const QRect content = score->PageContentRect(system->page, true);
    left = content.left();
    right = content.left() + content.width();
    return true;
}
