// The voice's searches for drawing objects along its objects.
#include "model/VozOvudo.h"

#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"

namespace {

// An unset predicate lets any drawing object pass, so a caller can search by visibility alone; a
// null pointer is turned down before the predicate could see it.
bool voiceSearchAccepts(const DrawObj* d, const VozOvudo::DrawObjPredicate& predicate, bool requireVisible)
{
    return d && (!predicate || predicate(d)) && (!requireVisible || d->IsVisible());
}

} // namespace

// Walks the musical objects from startObject on, that one included; a null object or one outside
// this voice gives null. A negative maxMusical means no limit. Explicit barlines are searched but
// not counted: with maxMusical 1 the search takes in the start object, the next note and the
// barlines beside them, and the second note ends it.
DrawObj* VozOvudo::FindDrawObjForward(NoteObj* startObject, int startDrawIndex, DrawObjPredicate predicate,
                                      int maxMusical, bool requireVisible) const
{
    const int start = startObject ? objects.indexOf(startObject) : -1;
    if (start < 0)
        return nullptr;
    int passed = 0;
    for (int i = start; i < objects.size(); ++i) {
        const NoteObj* obj = objects.at(i);
        if (!obj->IsMusical())
            continue;
        if (i != start && obj->Type() != NoteObj::TypeExplicitBarline) {
            ++passed;
            if (maxMusical >= 0 && passed > maxMusical)
                break;
        }
        for (int k = i == start ? qMax(0, startDrawIndex) : 0; k < obj->NDrawObjs(); ++k) {
            DrawObj* d = obj->GetDrawObj(k);
            if (voiceSearchAccepts(d, predicate, requireVisible))
                return d;
        }
    }
    return nullptr;
}

// Mirror of FindDrawObjForward(). The entry at startDrawIndex is itself tried first, so a caller
// going on from a hit passes one less; -1 leaves out the start object's own list.
DrawObj* VozOvudo::FindDrawObjBackward(NoteObj* startObject, int startDrawIndex, DrawObjPredicate predicate,
                                       int maxMusical, bool requireVisible) const
{
    const int start = startObject ? objects.indexOf(startObject) : -1;
    if (start < 0)
        return nullptr;
    int passed = 0;
    for (int i = start; i >= 0; --i) {
        const NoteObj* obj = objects.at(i);
        if (!obj->IsMusical())
            continue;
        if (i != start && obj->Type() != NoteObj::TypeExplicitBarline) {
            ++passed;
            if (maxMusical >= 0 && passed > maxMusical)
                break;
        }
        const int last = obj->NDrawObjs() - 1;
        for (int k = i == start ? qMin(startDrawIndex, last) : last; k >= 0; --k) {
            DrawObj* d = obj->GetDrawObj(k);
            if (voiceSearchAccepts(d, predicate, requireVisible))
                return d;
        }
    }
    return nullptr;
}

NoteObj* VozOvudo::NextObjWithDrawObjs(NoteObj* obj, bool backwards) const
{
    const int n = objects.size();
    const int from = obj ? objects.indexOf(obj) : -1;
    // The search wraps around the voice's ends and stops before the given object; without one it
    // covers the whole voice from the start (backwards: from the end).
    for (int step = 1; step <= n; ++step) {
        // Adding n keeps the remainder from going negative. With five objects and from 3, the
        // forward search visits 4, 0, 1, 2 and the backward one 2, 1, 0, 4. An object outside this
        // voice counts as none given.
        int i = 0;
        if (from < 0)
            i = backwards ? n - step : step - 1;
        else if (step == n)
            break;
        else
            i = backwards ? (from - step + n) % n : (from + step) % n;
        NoteObj* candidate = objects.at(i);
        if (candidate->IsMusical() && candidate->NDrawObjs() > 0)
            return candidate;
    }
    return nullptr;
}
