#pragma once

#include "base/Tuplet.h"
#include "zoreduv_global.h"

#include <QVector>

class DurationalObj;
class VozOvudo;

// One tuplet bracket that setting a tuplet makes: on the object at index of
// the voice, over noteRange following musical objects, with the number
// written (1: none shown) and the orientation (0 up, 2 no bracket line).
struct TupletBracketPlan
{
    int index = 0;
    int noteRange = 0;
    int number = 3;
    int orientation = 0;
};

// Duration units of a durational object for grouping triplets: 1024 for a
// whole note, a quarter 256; three dots and values outside the table (the
// breve, values below a 256th) count 0.
ZOREDUV_EXPORT int tupletGroupingUnits(const DurationalObj* obj);

// Number of equal triplet groups into which the durational objects first..end-1
// of voice fall: the largest n up to T / m / 3 (T their units, m the smallest)
// for which every group boundary ends an object and every group holds at least
// two objects; 1 when none fits or an object counts 0 units.
ZOREDUV_EXPORT int tupletGroupCount(const VozOvudo* voice, int first, int end);

// The brackets over objects first..end-1 of voice for a tuplet. show[0] shows
// the bracket line, show[1] the number; headSelection keeps a multi-object
// triplet selection without brackets.
ZOREDUV_EXPORT QVector<TupletBracketPlan> tupletBracketPlans(const VozOvudo* voice, int first, int end,
                                                             const Tuplet& tuplet, const bool show[2],
                                                             bool headSelection);
