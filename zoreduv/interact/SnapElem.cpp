/*
 * Turns a drawn object into lists of x and y positions that other objects can align with. The
 * constructor measures the object, puts the measurements on the grid of a reference object, and
 * adds first the lines of the object's own shape, chosen by its type, then those of its bounding
 * rectangle. The lists can afterwards be put on another object's grid or cut down to the lines
 * near a dragged handle.
 */
#include "interact/SnapElem.h"

#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "items/trackers/TrackerItem.h"

#include <QRect>

#include <cmath>
#include <cstdlib>

namespace {

// A page value put on the grid of g: into object units and back.
int snapOnGrid(const DrawObj* g, int v)
{
    // Values that unscale to the same object unit come out equal, which lets lines of different
    // objects meet.
    return g->ScaleValue(g->UnscaleValue(v));
}

QPoint snapOnGrid(const DrawObj* g, const QPoint& p)
{
    return QPoint(snapOnGrid(g, p.x()), snapOnGrid(g, p.y()));
}

} // namespace

int SnapElem::roundHalfUp(double v)
{
    // A cast alone would truncate towards zero: -2.7 + 0.5 = -2.2 has to give -3, not -2.
    return int(std::floor(v + 0.5));
}

SnapElem::SnapElem(const DrawObj* o, const DrawObj* g, QObject* view) : obj(o)
{
    // Without an object or a grid, and for a slur, the element keeps empty lists, so hasLines() is
    // false although obj is set.
    if (!o || !g)
        return;
    const int t = o->objType();
    if (t == DrawObj::TypeSlur)
        return;   // a slur never snaps and never attracts

    // The bounding rectangle on g's grid, its size taken in object units.
    QRect b;
    o->BoundingRect(b, view);
    const int ul = g->UnscaleValue(b.left());
    const int ut = g->UnscaleValue(b.top());
    const int ur = g->UnscaleValue(b.right());
    const int ub = g->UnscaleValue(b.bottom());
    const int w = ur - ul;
    const int h = ub - ut;
    const double left = g->ScaleValue(ul);
    const double top = g->ScaleValue(ut);
    // The size is scaled from units rather than taken from scaled edges, so objects of equal unit
    // size get equal page sizes wherever they stand.
    rect = QRectF(left, top, g->ScaleValue(w), g->ScaleValue(h));
    // The halving is done in whole units: a width of 7 units puts the centre 3 units from the left
    // edge.
    const double cx = left + g->ScaleValue(w / 2);
    const double cy = top + g->ScaleValue(h / 2);

    const QPoint p1 = snapOnGrid(g, o->GetPos1Scaled());
    const double x1 = p1.x();
    const double y1 = p1.y();
    // Without a note range the minimum, middle and maximum all fall on the first position.
    double minX = x1, maxX = x1, minY = y1, maxY = y1, midX = x1;
    if (o->HasNoteRange()) {
        const QPoint p2 = snapOnGrid(g, o->GetPos2Scaled());
        minX = qMin(x1, double(p2.x()));
        maxX = qMax(x1, double(p2.x()));
        minY = qMin(y1, double(p2.y()));
        maxY = qMax(y1, double(p2.y()));
        midX = minX + g->ScaleValue(g->UnscaleValue(int(maxX - minX)) / 2);
    }

    auto rangeX = [&] {
        xLines << SnapLine(0, minX, false) << SnapLine(1, midX, false) << SnapLine(2, maxX, false);
    };
    auto shapeRect = [&] {
        xLines << SnapLine(0, rect.left(), false) << SnapLine(1, cx, false) << SnapLine(2, rect.right(), false);
        yLines << SnapLine(0, rect.top(), false) << SnapLine(1, cy, false) << SnapLine(3, rect.bottom(), false);
    };

    switch (t) {
    case DrawObj::TypeVolta:
    case DrawObj::TypeOctaveClef:
        rangeX();
        yLines << SnapLine(1, minY, false);
        break;
    case DrawObj::TypeTrill:
        rangeX();
        yLines << SnapLine(1, cy, false);
        break;
    case DrawObj::TypeWedge:
    case DrawObj::TypeBracket:
        rangeX();
        // Both ends are offered as centre lines, so either height can meet another object's
        // centre.
        yLines << SnapLine(1, minY, false) << SnapLine(1, maxY, false);
        break;
    case DrawObj::TypeSimpleText: {
        const auto* text = static_cast<const CSimpleTextObj*>(o);
        if (text->UsesMusicFont()) {
            const Qt::Alignment a = text->QtAlignment() & Qt::AlignHorizontal_Mask;
            // Any alignment that is neither left nor centred counts as right.
            const int kind = a == Qt::AlignLeft ? 0 : (a == Qt::AlignHCenter ? 1 : 2);
            xLines << SnapLine(kind, x1, false);
            const int margin = snapOnGrid(g, text->GlyphMidHeight());
            // The y axis points down, so the middle of the glyph lies above the baseline: a
            // baseline at 100 and a margin of 12 give 88.
            yLines << SnapLine(2, y1, false) << SnapLine(1, y1 - margin, false);
        } else {
            shapeRect();
            if (text->IsSingleLine())
                yLines << SnapLine(2, y1, false);
        }
        break;
    }
    case DrawObj::TypeNotelines:
        shapeRect();
        yLines << SnapLine(1, y1, false);
        break;
    case DrawObj::TypeTransposable:
        xLines << SnapLine(0, x1, false);
        yLines << SnapLine(2, y1, false);
        break;
    default:
        shapeRect();
        break;
    }
    // The default shape repeats these values under the other flag, because SnapLine::matches
    // compares only lines of the same set.
    addRectLines(rect, cx, cy, true);
}

// The centre is passed in because the constructor's is rounded to whole units and may differ from
// the exact centre of the rectangle.
void SnapElem::addRectLines(const QRectF& r, double cx, double cy, bool flag)
{
    xLines << SnapLine(0, r.left(), flag) << SnapLine(1, cx, flag) << SnapLine(2, r.right(), flag);
    yLines << SnapLine(0, r.top(), flag) << SnapLine(1, cy, flag) << SnapLine(3, r.bottom(), flag);
}

void SnapElem::alignToGrid(const DrawObj* g)
{
    if (!g)
        return;
    for (SnapLine& l : xLines)
        l.value = snapOnGrid(g, roundHalfUp(l.value));
    for (SnapLine& l : yLines)
        l.value = snapOnGrid(g, roundHalfUp(l.value));
}

void SnapElem::filterForHandle(const TrackerItem* ti, int nHandle)
{
    // Handle 0 and a missing tracker keep all the lines.
    if (nHandle == 0 || !ti)
        return;
    const QPoint p = ti->handlePos(nHandle);
    const bool horz = ti->snapsHorizontally(nHandle);
    const bool vert = ti->snapsVertically(nHandle);
    // Runs backwards so that a removal does not shift the entries still to be checked. A handle at
    // x = 100 keeps the lines from 98.5 to 101.5, and one that does not snap horizontally keeps no
    // x line.
    for (int i = xLines.size() - 1; i >= 0; --i) {
        if (!horz || std::fabs(xLines.at(i).value - p.x()) > 1.5)
            xLines.removeAt(i);
    }
    for (int i = yLines.size() - 1; i >= 0; --i) {
        if (!vert || std::fabs(yLines.at(i).value - p.y()) > 1.5)
            yLines.removeAt(i);
    }
}
