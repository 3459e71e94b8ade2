#pragma once

#include "zoreduv_global.h"
// roundToInt (halves away from zero) comes from basics/Rounding.h, shared with the program.
#include "basics/Rounding.h"

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <utility>

class QAbstractScrollArea;
class QColor;
class QDir;
class QGraphicsItem;
class QGraphicsView;
class QWidget;

// Fatal internal error of the library: logs the message, shows the box
// "Schwerer Fehler" (on the GUI thread, when there is an application) and
// ends the process with exit code 1. Messages read "Class::method - text".
[[noreturn]] ZOREDUV_EXPORT void Zoreduv_Tools_ERR(const QString& message);

// Scroll areas, views and items.
ZOREDUV_EXPORT bool hasScrollRange(const QAbstractScrollArea* area);
ZOREDUV_EXPORT bool hasHorizontalScrollRange(const QAbstractScrollArea* area);
ZOREDUV_EXPORT bool hasVerticalScrollRange(const QAbstractScrollArea* area);
ZOREDUV_EXPORT QPoint scrollPos(const QAbstractScrollArea* area);
ZOREDUV_EXPORT void setScrollPos(QAbstractScrollArea* area, const QPoint& pos);
ZOREDUV_EXPORT void clampScrollPos(const QAbstractScrollArea* area, QPoint& pos);
ZOREDUV_EXPORT void centerViewOn(QGraphicsView* view, const QPoint& viewportPoint, const QPointF& scenePoint);
ZOREDUV_EXPORT QSizeF viewSizeToScene(const QGraphicsView* view, const QSize& size);
ZOREDUV_EXPORT QSizeF sceneSizeToView(const QGraphicsView* view, const QSizeF& size);
ZOREDUV_EXPORT QRectF viewRectToScene(const QGraphicsView* view, const QRect& rect);
ZOREDUV_EXPORT QRect itemGlobalRect(const QGraphicsView* view, const QGraphicsItem* item);
ZOREDUV_EXPORT QList<QGraphicsItem*> itemAncestry(QGraphicsItem* item);
ZOREDUV_EXPORT void setWidgetBackground(QWidget* widget, const QColor& color);

// Geometry.
ZOREDUV_EXPORT QPoint scalePoint(const QPoint& p, double sx, double sy);
ZOREDUV_EXPORT QRect scaleRect(const QRect& r, double sx, double sy);
ZOREDUV_EXPORT QPointF moveRectInside(const QRectF& r, const QRectF& area, double marginX, double marginY);
ZOREDUV_EXPORT bool separatedHorizontally(const QRectF& r1, const QRectF& r2, double factor, double* middle = nullptr);
ZOREDUV_EXPORT bool separatedVertically(const QRectF& r1, const QRectF& r2, double factor, double* middle = nullptr);
ZOREDUV_EXPORT void dominantDirection(double x, double y, int& dx, int& dy);
ZOREDUV_EXPORT QPainterPath thickLinePath(const QPointF& p0, const QPointF& p1, double halfWidth);
ZOREDUV_EXPORT QPainterPath thickLinePath(const QPointF& p0, const QPointF& p1, double extension, double halfWidth);

// Strings and files.
ZOREDUV_EXPORT int indexOfAnyChar(const QString& text, const QString& chars, Qt::CaseSensitivity cs = Qt::CaseSensitive);
ZOREDUV_EXPORT QString uniqueFilePath(const QDir& dir, const QString& prefix, const QString& suffix);

// The library clock: seconds since the library's elapsed timer started (on the
// first call), read under a library-wide mutex. Every reader of the clock
// (automatic backup, change coalescing) goes through it.
ZOREDUV_EXPORT double elapsedSecs();
// Replaces the source of elapsedSecs (tests that must not wait); null puts
// the elapsed timer back.
using LibraryClockSource = double (*)();
ZOREDUV_EXPORT void setLibraryClockSource(LibraryClockSource source);

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is 0
// or the result does not fit an int (the rounded multiply-divide of the
// legacy formats).
ZOREDUV_EXPORT int mulDivRound(int a, int b, int c);

// Small conversions.
inline QSize toSize(const std::pair<int, int>& p) { return QSize(p.first, p.second); }
inline std::pair<double, double> toPair(const QSizeF& s) { return std::make_pair(s.width(), s.height()); }
