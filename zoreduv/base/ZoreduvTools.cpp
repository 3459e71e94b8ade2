/*
 * Collects free helper functions that keep no state of their own here: fatal error reports, scroll
 * positions, conversion between view and scene, geometry, and small string, file and number tasks.
 * The functions for scroll areas and views read the widget passed in and expect it to be non-null.
 * Integer scaling goes through one rounding helper so that points and rectangles round alike. The
 * clock functions pass straight on to the toolkit.
 */
#include "base/ZoreduvTools.h"

#include "utility/TimeFunctions.h"

#include "fatal/FatalReport.h"
#include "widgets/WidgetToolsShared.h"

#include <climits>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QMessageBox>
#include <QMetaObject>
#include <QScrollBar>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

// ---------------------------------------------------------------------------
// Fatal internal errors

void Zoreduv_Tools_ERR(const QString& message)
{
    // The bare message goes into the report separately from the text shown to the user. That text
    // is translated before arg fills in the message, because the lookup needs the source text with
    // its placeholder intact.
    VezEdaviv::FatalReport report;
    report.message = message;
    report.title = QCoreApplication::translate("Zoreduv_Tools_ERR", "Schwerer Fehler");
    report.text = QCoreApplication::translate(
        "Zoreduv_Tools_ERR",
        "Bei der Ausführung des Programms ist ein Fehler aufgetreten.\n\n%1\n\nDas Programm wird beendet.")
        .arg(message);
    report.icon = QMessageBox::Warning;
    report.log = VezEdaviv::FatalLogForm::Critical;
    VezEdaviv::reportFatal(report);
}

// ---------------------------------------------------------------------------
// Scroll areas, views and items

namespace {

bool hasRange(const QScrollBar* bar)
{
    // A bar whose minimum equals its maximum has nothing to scroll; a null bar counts the same.
    return bar && bar->maximum() != bar->minimum();
}

int roundHalfAway(double v)
{
    // std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3; a plain cast would
    // cut both to 2 and -2.
    return static_cast<int>(std::round(v));
}

} // namespace

bool hasScrollRange(const QAbstractScrollArea* area)
{
    return hasHorizontalScrollRange(area) || hasVerticalScrollRange(area);
}

bool hasHorizontalScrollRange(const QAbstractScrollArea* area)
{
    return hasRange(area->horizontalScrollBar());
}

bool hasVerticalScrollRange(const QAbstractScrollArea* area)
{
    return hasRange(area->verticalScrollBar());
}

QPoint scrollPos(const QAbstractScrollArea* area)
{
    return QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

void setScrollPos(QAbstractScrollArea* area, const QPoint& pos)
{
    area->horizontalScrollBar()->setValue(pos.x());
    area->verticalScrollBar()->setValue(pos.y());
}

// Limits a position to what the bars can reach without moving them: with a range of 0 to 300, x =
// 350 becomes 300.
void clampScrollPos(const QAbstractScrollArea* area, QPoint& pos)
{
    const QScrollBar* h = area->horizontalScrollBar();
    const QScrollBar* v = area->verticalScrollBar();
    pos.setX(qBound(h->minimum(), pos.x(), h->maximum()));
    pos.setY(qBound(v->minimum(), pos.y(), v->maximum()));
}

void centerViewOn(QGraphicsView* view, const QPoint& viewportPoint, const QPointF& scenePoint)
{
    const QPointF atPoint = view->mapToScene(viewportPoint);
    const QPointF atCentre = view->mapToScene(view->viewport()->rect().center());
    // centerOn places a scene point at the middle of the viewport, so the target is shifted by the
    // distance from the middle to viewportPoint. If that point lies 30 scene units right of the
    // middle, the view centres 30 units left of scenePoint. The scroll range can still limit the
    // move.
    view->centerOn(scenePoint - (atPoint - atCentre));
}

QSizeF viewSizeToScene(const QGraphicsView* view, const QSize& size)
{
    // Subtracting the mapped origin removes the scroll offset and leaves the scale: at zoom 2, a
    // size of 100 by 50 becomes 50 by 25.
    const QPointF p = view->mapToScene(QPoint(size.width(), size.height())) - view->mapToScene(QPoint(0, 0));
    return QSizeF(p.x(), p.y());
}

QSizeF sceneSizeToView(const QGraphicsView* view, const QSizeF& size)
{
    // Uses the transform directly because mapFromScene returns whole pixels and would lose the
    // fraction.
    const QTransform t = view->viewportTransform();
    const QPointF p = t.map(QPointF(size.width(), size.height())) - t.map(QPointF(0, 0));
    return QSizeF(p.x(), p.y());
}

QRectF viewRectToScene(const QGraphicsView* view, const QRect& rect)
{
    return view->viewportTransform().inverted().mapRect(QRectF(rect));
}

QRect itemGlobalRect(const QGraphicsView* view, const QGraphicsItem* item)
{
    const QRectF r = item->sceneBoundingRect();
    const QPoint topLeft = view->viewport()->mapToGlobal(view->mapFromScene(r.topLeft()));
    const QPoint bottomRight = view->viewport()->mapToGlobal(view->mapFromScene(r.bottomRight()));
    // QRect counts the bottom right point as inside, so the width is one more than the distance
    // between the corners: 10 and 30 give 21.
    return QRect(topLeft, bottomRight);
}

// Prepending while climbing puts the topmost ancestor first and the item itself last; a null item
// gives an empty list.
QList<QGraphicsItem*> itemAncestry(QGraphicsItem* item)
{
    QList<QGraphicsItem*> list;
    for (QGraphicsItem* i = item; i; i = i->parentItem())
        list.prepend(i);
    return list;
}

void setWidgetBackground(QWidget* widget, const QColor& color)
{
    VezEdaviv::setColorStyleSheet(widget, "background", color);
}

// ---------------------------------------------------------------------------
// Geometry

QPoint scalePoint(const QPoint& p, double sx, double sy)
{
    return QPoint(roundHalfAway(p.x() * sx), roundHalfAway(p.y() * sy));
}

// Scales the edges and derives the size from them, so neighbours still meet. With sx = 1.5, the
// spans 1 to 2 and 2 to 3 become 2 to 3 and 3 to 5; rounding each width to 2 would make them
// overlap. The far edge is left plus width because QRect::right() is one less.
QRect scaleRect(const QRect& r, double sx, double sy)
{
    const int left = roundHalfAway(r.left() * sx);
    const int top = roundHalfAway(r.top() * sy);
    const int right = roundHalfAway((r.left() + r.width()) * sx);
    const int bottom = roundHalfAway((r.top() + r.height()) * sy);
    return QRect(left, top, right - left, bottom - top);
}

// Returns the shift, not the moved rectangle. Right and bottom are corrected first, so for a
// rectangle too large for the area the left and top edges win. With an area from 0 to 100 and a
// margin of 5, a span from 90 to 130 moves to 55 to 95, a shift of -35.
QPointF moveRectInside(const QRectF& r, const QRectF& area, double marginX, double marginY)
{
    const QRectF inner = area.adjusted(marginX, marginY, -marginX, -marginY);
    QRectF moved = r;
    if (moved.right() > inner.right())
        moved.moveRight(inner.right());
    if (moved.bottom() > inner.bottom())
        moved.moveBottom(inner.bottom());
    if (moved.left() < inner.left())
        moved.moveLeft(inner.left());
    if (moved.top() < inner.top())
        moved.moveTop(inner.top());
    return moved.topLeft() - r.topLeft();
}

// Tries both orders of the rectangles; the gap must reach factor times the larger width. For 0 to
// 10 and 16 to 36 with factor 0.25, the gap 6 meets the needed 5 and the middle is 13. On false,
// middle is left unwritten.
bool separatedHorizontally(const QRectF& r1, const QRectF& r2, double factor, double* middle)
{
    const double needed = factor * std::max(r1.width(), r2.width());
    double gap = r2.left() - r1.right();
    if (gap >= needed) {
        if (middle)
            *middle = r1.right() + gap / 2;
        return true;
    }
    gap = r1.left() - r2.right();
    if (gap >= needed) {
        if (middle)
            *middle = r2.right() + gap / 2;
        return true;
    }
    return false;
}

bool separatedVertically(const QRectF& r1, const QRectF& r2, double factor, double* middle)
{
    const double needed = factor * std::max(r1.height(), r2.height());
    double gap = r2.top() - r1.bottom();
    if (gap >= needed) {
        if (middle)
            *middle = r1.bottom() + gap / 2;
        return true;
    }
    gap = r1.top() - r2.bottom();
    if (gap >= needed) {
        if (middle)
            *middle = r2.bottom() + gap / 2;
        return true;
    }
    return false;
}

void dominantDirection(double x, double y, int& dx, int& dy)
{
    if (x == 0 && y == 0) {
        dx = 0;
        // A tie goes to the horizontal: (3, -3) gives dx = 1, dy = 0. As (0, 0) is handled before,
        // x cannot be zero in this branch.
        dy = 0;
    } else if (std::abs(x) >= std::abs(y)) {
        dx = x > 0 ? 1 : -1;
        dy = 0;
    } else {
        dx = 0;
        dy = y > 0 ? 1 : -1;
    }
}

QPainterPath thickLinePath(const QPointF& p0, const QPointF& p1, double halfWidth)
{
    return thickLinePath(p0, p1, halfWidth, halfWidth);
}

QPainterPath thickLinePath(const QPointF& p0, const QPointF& p1, double extension, double halfWidth)
{
    QPointF d = p1 - p0;
    const double length = std::hypot(d.x(), d.y());
    // Points closer than this have no usable direction, so the x axis is taken instead of dividing
    // by almost zero; the result is a rectangle around the point.
    d = length > 1e-12 ? d / length : QPointF(1, 0);
    const QPointF n(-d.y(), d.x());
    QPainterPath path;
    // The corners run round the outline. From (0, 0) to (10, 0) with extension 1 and half width 2
    // they are (-1, 2), (11, 2), (11, -2) and (-1, -2).
    path.moveTo(p0 - extension * d + halfWidth * n);
    path.lineTo(p1 + extension * d + halfWidth * n);
    path.lineTo(p1 + extension * d - halfWidth * n);
    path.lineTo(p0 - extension * d - halfWidth * n);
    path.closeSubpath();
    return path;
}

// ---------------------------------------------------------------------------
// Strings and files

int indexOfAnyChar(const QString& text, const QString& chars, Qt::CaseSensitivity cs)
{
    if (chars.isEmpty())
        return -1;
    // Finds the first position of each character and keeps the smallest: in "b-a" the characters
    // "ab" give 2 and 0, so the result is 0.
    int best = -1;
    for (const QChar c : chars) {
        const int i = text.indexOf(c, 0, cs);
        if (i >= 0 && (best < 0 || i < best))
            best = i;
    }
    return best;
}

// Tries the numbers from 0 upwards and returns the first free path. Nothing is created, so a
// second call before the file exists returns the same path.
QString uniqueFilePath(const QDir& dir, const QString& prefix, const QString& suffix)
{
    for (int i = 0;; ++i) {
        const QString path = dir.filePath(prefix + QString::number(i) + suffix);
        if (!QFileInfo::exists(path))
            return path;
    }
}

int mulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, where two ints cannot overflow. Rounding works on
    // magnitudes, so halves go away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4.
    const qint64 product = qint64(a) * qint64(b);
    const bool negative = (product < 0) != (c < 0);
    const quint64 p = quint64(product < 0 ? -product : product);
    const quint64 d = quint64(c < 0 ? -qint64(c) : qint64(c));
    const quint64 q = (p + d / 2) / d;
    // A negative result may be one larger in magnitude, since INT_MIN has no positive counterpart.
    // Beyond that the function returns -1, as for c = 0; -1 can also be an ordinary result.
    if (q > quint64(INT_MAX) + (negative ? 1u : 0u))
        return -1;
    return negative ? int(-qint64(q)) : int(q);
}

// The library's clock is its own copy of the toolkit clock (the program
// carries another): both read the same timer code, and the library's source
// can be replaced on its own.
double elapsedSecs()
{
    return VezEdaviv::elapsedSecs();
}

void setLibraryClockSource(LibraryClockSource source)
{
    VezEdaviv::setClockSource(source);
}
