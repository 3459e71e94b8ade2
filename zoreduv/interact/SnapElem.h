#pragma once

#include "zoreduv_global.h"

#include <QList>
#include <QRectF>

class DrawObj;
class QObject;
class TrackerItem;

// One line an element offers for snapping: for x lines kind 0 left, 1 centre,
// 2 right; for y lines 0 top, 1 centre, 2 baseline, 3 bottom. The value is an
// x or y in page coordinates; bRect tells a line of the bounding rectangle
// from a line of the object's own shape.
struct ZOREDUV_EXPORT SnapLine
{
    int kind = 0;
    double value = 0.0;
    bool bRect = false;

    SnapLine() = default;
    SnapLine(int k, double v, bool rect) : kind(k), value(v), bRect(rect) {}
    // Lines meet when their kinds agree and both belong to the set the mode
    // looks at (mode 2: bounding-rectangle lines, else shape lines).
    bool matches(const SnapLine& other, int mode) const
    {
        const bool rect = mode == 2;
        return kind == other.kind && bRect == rect && other.bRect == rect;
    }
};

// The snap lines of a graphic object, of a page's content area or of the
// staff lines of a stave, in page coordinates.
class ZOREDUV_EXPORT SnapElem
{
public:
    SnapElem() = default;
    // The element of o with all values on the grid of g; view is the view
    // whose items some kinds measure (may be null).
    SnapElem(const DrawObj* o, const DrawObj* g, QObject* view = nullptr);

    void addRectLines(const QRectF& r, double cx, double cy, bool flag);
    // Every value rounded and put on the grid of g.
    void alignToGrid(const DrawObj* g);
    // Keeps only the lines the dragged handle moves (all for handle 0).
    void filterForHandle(const TrackerItem* ti, int nHandle);
    bool hasLines() const { return !xLines.isEmpty() || !yLines.isEmpty(); }

    // Round half up: 0.5 gives 1, -2.5 gives -2.
    static int roundHalfUp(double v);

    QRectF rect;
    QList<SnapLine> xLines;
    QList<SnapLine> yLines;
    const DrawObj* obj = nullptr;
};
