#pragma once

#include "zoreduv_global.h"

#include <QPoint>
#include <QPointF>
#include <QVarLengthArray>

// The contour of a free slur over the notes it spans, from the geometry of
// each spanned note: the side, the ends at heads, stems or beams, the arch,
// the tilt along the line between the ends and the push outward until no
// inner note pokes through. Drawing units (a stave space is 32), y downward.
// Entry 0 is the slur's owner, the last entry the final spanned note.
class ZOREDUV_EXPORT ContourCalculator
{
public:
    explicit ContourCalculator(int count);

    int Count() const { return X.size(); }
    int Last() const { return X.size() - 1; }

    // Four points: start, first control, second control, end. The first two
    // are relative to X[0], the other two to X[last]. side: 1 above, -1
    // below, 0 decide; the chosen side is written back.
    void CalculateSlur(QPoint out[4], int* side) const;
    // How steeply a slur on that side must climb over the notes.
    double SideDemand(bool below) const;
    // (X[0], TOP[0] or BOT[0]) and (X[last], TOP[last] or BOT[last]).
    void EndPoints(bool upper, QPoint& first, QPoint& last) const;

    // Per entry; slurs of up to 32 notes keep them without a heap allocation.
    QVarLengthArray<int, 32> X, TOP, BOT, INNER, HW;
    QVarLengthArray<bool, 32> UP, BEAM, STEM;
    bool startOpen = false;
    int startX = 0;
    bool endOpen = false;
    int endX = 0;
    int voiceSide = 0;
    bool mayMoveTowardsHead = false;
    bool flip = false;
};

// y of the cubic curve p[0]..p[3] at x.
ZOREDUV_EXPORT int BezierYAtX(const QPointF p[4], int x);
