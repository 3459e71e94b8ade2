#pragma once

#include "zoreduv_global.h"

class ItemBuildContext;
class NoteObj;
class Stave;

// Reports where the items of a stave and of the visible stave above it
// overlap, as stave collisions of the page item (so that the view can mark
// them and the user can widen the distance) and as collision mark 4 on the
// items concerned. Nothing is moved. Made, run and dropped at the end of
// building one stave's items.
class ZOREDUV_EXPORT NoteStaveOverlapCheck
{
public:
    // Finds the visible stave above lower: in its own system, or else the last
    // visible stave of an earlier system on the same page.
    NoteStaveOverlapCheck(Stave* lower, ItemBuildContext* context);

    void run();
    // Whether the item of a note object stands in the way of the neighbouring
    // stave: not a barline drawn through to the next stave, not a chord or rest
    // notated on another stave.
    static bool countsAsObstacle(const NoteObj* obj);

    Stave* lowerStave() const { return m_lower; }
    Stave* upperStave() const { return m_upper; }

private:
    // Walks the items of stave's visible voices that reach into the band of
    // other; records the collisions with other's items.
    void walk(Stave* stave, Stave* other, int staveY, int bandEdge, bool reachingDown);

    Stave* m_lower;                  // not owned
    Stave* m_upper = nullptr;        // not owned
    ItemBuildContext* m_context;     // not owned
};
