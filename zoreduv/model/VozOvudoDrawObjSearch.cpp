// The voice's search for the next object that carries graphic objects.
#include "model/VozOvudo.h"

#include "model/NoteObj.h"

NoteObj* VozOvudo::NextObjWithDrawObjs(NoteObj* obj, bool backwards) const
{
    const int n = objects.size();
    const int from = obj ? objects.indexOf(obj) : -1;
    // The search wraps around the voice's ends and stops before the given object; without one it
    // covers the whole voice from the start (backwards: from the end).
    for (int step = 1; step <= n; ++step) {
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
