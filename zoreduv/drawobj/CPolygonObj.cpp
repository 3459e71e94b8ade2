/*
 * Keeps a polygon as corner points relative to its anchor, 32 units to a stave space, and reaches
 * scene coordinates through ScaleToStave and AnchorPoint. XML, script dictionaries and the binary
 * archive carry the same corners, fill and line values, each with its own checks on the corner
 * count. Editing goes through setProps, which moves the shape to the origin, optionally rebuilds
 * it as a regular polygon or star, transforms it and moves it back. Colours are plain integers
 * with red in the lowest byte.
 */
#include "drawobj/CPolygonObj.h"

#include "base/PyDict.h"
#include "base/ScriptRunContext.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/PolygonItemLinks.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QCoreApplication>

#include <cmath>

namespace {

const double kPolygonPi = 3.14159265358979323846;

// Truncation toward zero of a value computed with sines and cosines, whose
// whole results (cos 120 degrees x 64 = 32) come out a hair below the integer.
int polygonTrunc(double v)
{
    // For example, 31.99999999999999 would truncate to 31 but is first rounded to 32, while a true
    // fraction such as 55.4256 still becomes 55.
    return int(std::trunc(std::round(v * 1e6) / 1e6));
}

} // namespace

// The count is raised to MinPoints if it is smaller. Without an owner the corners all stay at (0,
// 0), which suits Clone because it overwrites them.
CPolygonObj::CPolygonObj(NoteObj* note, int count) : points(qMax(count, MinPoints))
{
    owner = note;
    if (owner)
        MakeRegular();
}

QString CPolygonObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Polygon");
}

DrawObj* CPolygonObj::Clone() const
{
    auto* copy = new CPolygonObj(nullptr, Count());
    copy->CopyCommon(*this);
    copy->points = points;
    copy->filled = filled;
    copy->fillColor = fillColor;
    copy->lineWidth = lineWidth;
    copy->lineColor = lineColor;
    return copy;
}

// Starts at the top and goes round clockwise with y running downwards. Three corners give (0,
// -64), (55, 32) and (-55, 32). The circle is centred on the origin, so callers that want it
// elsewhere must move it afterwards.
void CPolygonObj::MakeRegular()
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPolygonPi * i / n;
        points[i] = QPoint(polygonTrunc(std::sin(a) * 64), polygonTrunc(std::cos(a) * -64));
    }
}

void CPolygonObj::SetPos1(const QPoint& p)
{
    // Every corner shifts by the same amount in stored units, so the shape is kept and only the
    // first corner lands on p.
    const QPoint d = p - GetPos1();
    for (QPoint& q : points)
        q += d;
}

QPoint CPolygonObj::Centroid() const
{
    // Sums are 64 bits wide so that large coordinates cannot overflow. The mean is taken in stored
    // units and scaled once, and the divisor of at least 1 covers an empty list.
    qint64 sx = 0, sy = 0;
    for (const QPoint& q : points) {
        sx += q.x();
        sy += q.y();
    }
    const int n = qMax(1, Count());
    return ScaleToStave(QPoint(int(sx / n), int(sy / n))) + AnchorPoint(false);
}

void CPolygonObj::BoundingRect(QRect& out, QObject*) const
{
    if (points.isEmpty()) {
        out = QRect();
        return;
    }
    // The extremes are found in stored units, so only two points need scaling. The width of the
    // outline is not added.
    int x0 = points.first().x(), x1 = x0, y0 = points.first().y(), y1 = y0;
    for (const QPoint& q : points) {
        x0 = qMin(x0, q.x());
        x1 = qMax(x1, q.x());
        y0 = qMin(y0, q.y());
        y1 = qMax(y1, q.y());
    }
    const QPoint anchor = AnchorPoint(false);
    out = QRect(anchor + ScaleToStave(QPoint(x0, y0)), anchor + ScaleToStave(QPoint(x1, y1)));
}

void CPolygonObj::MoveBy(const QPoint& sceneOffset)
{
    // The offset is in scene units, so each corner is scaled, shifted and scaled back. The anchor
    // is left out because it would cancel.
    for (QPoint& q : points)
        q = UnscaleFromStave(ScaleToStave(q) + sceneOffset);
}

void CPolygonObj::RestoreGeometry(const DrawObj& start)
{
    // A start object of another type leaves the corners unchanged.
    if (const auto* s = dynamic_cast<const CPolygonObj*>(&start))
        points = s->points;
}

void CPolygonObj::SetLineColor(const QColor& c)
{
    // Red sits in the lowest byte, so (255, 128, 0) is stored as 0x0080FF. Alpha is dropped, and
    // GetLineColor reports the colour as opaque.
    lineColor = c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor CPolygonObj::GetLineColor() const
{
    return QColor(lineColor & 0xFF, (lineColor >> 8) & 0xFF, (lineColor >> 16) & 0xFF, 255);
}

void CPolygonObj::SetFillColor(const QColor& c)
{
    if (!c.isValid())
        return;
    // Alpha only switches the fill on or off; a partly transparent colour counts as filled and
    // reads back opaque. The colour is stored even when the fill goes off.
    filled = c.alpha() > 0;
    fillColor = c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor CPolygonObj::GetFillColor() const
{
    return QColor(fillColor & 0xFF, (fillColor >> 8) & 0xFF, (fillColor >> 16) & 0xFF, filled ? 255 : 0);
}

void CPolygonObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    polygonObjCreateItem(this, context, offset);
}

TrackerItem* CPolygonObj::CreateTracker()
{
    return polygonObjCreateTracker(this);
}

bool CPolygonObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    return polygonObjApplyTracker(this, tracker, view);
}

// ---- forms ------------------------------------------------------------------

int CPolygonObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    filled = XmlAttr::getAttributeBool(element, "filled", false);
    fillColor = XmlAttr::getAttributeColor(element, "fillColor", 0);
    // Widths are held in tenths, so the default 0.1 becomes 1. The bound keeps a value out of
    // range from wrapping in the quint8.
    lineWidth = quint8(qBound(0, int(XmlAttr::getAttributeFloat(element, "lineWidth", 0.1) * 10), 255));
    lineColor = XmlAttr::getAttributeColor(element, "lineColor", 0);
    XmlNode list = element.child("points");
    if (list.isEmpty()) {
        logElementReadError(1, element);
        return 1;
    }
    // Corners are collected apart and assigned only after the count checks, so a refused element
    // leaves the old corners in place, although fill and line values have already been read.
    QVector<QPoint> read;
    for (int i = 0; i < list.childCount(); ++i) {
        XmlNode p = list.child(i);
        if (qstrcmp(p.name(), "point") != 0)
            continue;
        if (read.size() == MaxPoints) {
            logElementReadError(MaxPoints + 1, p);
            return 1;
        }
        // Coordinates are stave spaces: 1.5 becomes 48 units.
        read.append(QPoint(int(XmlAttr::getAttributeFloat(p, "x", 0.0) * 32),
                           int(XmlAttr::getAttributeFloat(p, "y", 0.0) * 32)));
    }
    // Fewer than three corners make no polygon: the object is refused.
    if (read.size() < MinPoints) {
        logElementReadError(read.size() + 1, list);
        return 1;
    }
    points = read;
    return 0;
}

bool CPolygonObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("polygon");
    // Attributes are left out when they equal what ReadZRDX assumes for a missing one: no fill,
    // black, and width 0.1. A default changed on one side must be changed on the other.
    if (filled) {
        XmlAttr::addAttributeBool(e, "filled", true);
        if (!isBlackColor(fillColor))
            XmlAttr::addAttributeW(e, "fillColor", colorToHexString(fillColor));
    }
    if (lineWidth != 1)
        XmlAttr::addAttributeScaled(e, "lineWidth", lineWidth, 10);
    if (lineWidth != 0 && !isBlackColor(lineColor))
        XmlAttr::addAttributeW(e, "lineColor", colorToHexString(lineColor));
    XmlNode list = e.addChild("points");
    for (const QPoint& q : qAsConst(points)) {
        XmlNode p = list.addChild("point");
        XmlAttr::addAttributeScaled(p, "x", q.x(), 32);
        XmlAttr::addAttributeScaled(p, "y", q.y(), 32);
    }
    // A scope other than 0 is counted as a lost feature in write modes up to 2, here and in
    // Serialize.
    if (anchorMode.scope != 0 && xmlWriteMode() <= 2)
        addLostFeature();
    return true;
}

bool CPolygonObj::ReadPyDict(PyObject* dict)
{
    QVector<double> xs;
    const bool hasX = scriptDictNumberList(dict, "x", xs);
    // This check comes before any field is set, so a dictionary refused for its number of corners
    // leaves the object as it was.
    if (hasX && (xs.size() < MinPoints || xs.size() > MaxPoints)) {
        appendScriptError(QStringLiteral("Polygon: %1 Punkte (3 bis %2 erlaubt)\n").arg(xs.size()).arg(MaxPoints));
        return false;
    }
    ReadBasicDict(dict);
    qint64 v = 0;
    // Only the low 24 bits are kept, and a missing colour becomes black.
    fillColor = scriptDictInteger(dict, "fillColor", v) ? int(v & 0xFFFFFF) : 0;
    filled = DictGetBool(dict, "filled", false);
    lineColor = scriptDictInteger(dict, "lineColor", v) ? int(v & 0xFFFFFF) : 0;
    lineWidth = quint8(qBound(0, DictGetScaled(dict, "lineWidth", 10, 1), 255));
    // Without an "x" list the existing corners stay, and a "y" list can still change their
    // heights. Surplus "y" values are ignored.
    if (hasX) {
        points = QVector<QPoint>(xs.size());
        for (int i = 0; i < xs.size(); ++i)
            points[i].setX(polygonTrunc(xs.at(i) * 32));
    }
    QVector<double> ys;
    if (scriptDictNumberList(dict, "y", ys)) {
        // A shorter "y" list leaves the missing values at 0.
        for (int i = 0; i < points.size(); ++i)
            points[i].setY(i < ys.size() ? polygonTrunc(ys.at(i) * 32) : 0);
    }
    return true;
}

PyObject* CPolygonObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("polygon"));
    WriteBasicDict(dict);
    if (filled) {
        DictSetBool(dict, "filled", true);
        DictSetColor(dict, "fillColor", fillColor, 0);
    }
    if (lineWidth != 1)
        DictSetScaled(dict, "lineWidth", lineWidth, 10);
    if (lineWidth != 0)
        DictSetColor(dict, "lineColor", lineColor, 0);
    QVector<double> xs, ys;
    for (const QPoint& q : points) {
        // Dividing by 32 is exact in a double, so 48 is written as 1.5 and reads back as 48.
        xs.append(q.x() / 32.0);
        ys.append(q.y() / 32.0);
    }
    scriptDictSetNumberList(dict, "x", xs);
    scriptDictSetNumberList(dict, "y", ys);
    return dict;
}

void CPolygonObj::Serialize(StreamArchive& ar)
{
    // Loading and storing share this function, so the order of the calls is the record layout:
    // common part, count, corners, filled, line width, fill colour, line colour. Reordering them
    // makes existing records unreadable.
    SerializeCommon(ar);
    if (ar.isStoring()) {
        quint32 count = quint32(points.size());
        archiveWriteCompactUInt(count, ar);
        if (anchorMode.scope != 0 && xmlWriteMode() <= 2)
            addLostFeature();
    } else {
        quint32 count = 0;
        archiveReadCompactUInt(count, ar);
        // Each point takes at least two bytes; damaged counts read no points.
        if (count < quint32(MinPoints) || count > quint32(MaxPoints) || !ar.plausibleCount(count, 2)) {
            ar.setDamaged();
            return;
        }
        // The list is sized here because the shared loop below fills exactly the corners that
        // exist.
        points = QVector<QPoint>(int(count));
    }
    for (QPoint& q : points)
        archivePoint(q, ar);
    archiveByte(filled, ar);
    archiveByte(lineWidth, ar);
    archiveColor(fillColor, ar);
    archiveColor(lineColor, ar);
}

// ---- property record ----------------------------------------------------------

void CPolygonObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.lineWidth = lineWidth;
    props.lineWidthAvailable = 1;
    props.poly.shape = 0;
    // A star has an outer and an inner corner for each point, so 10 corners are reported as 5
    // points. Shape 0 is what setProps takes as "keep the kind".
    props.poly.nPoints = kind == KindStar ? Count() / 2 : Count();
}

// The steps depend on their order: the new corner count is worked out from the old kind, the shape
// is moved to the origin, rebuilt if needed, then mirrored, rotated and scaled there, and finally
// moved back. Tristate values leave their property alone.
void CPolygonObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    if (props.lineWidth != DrawObjProps::LW_TRISTATE && props.lineWidth >= 0)
        lineWidth = quint8(qBound(0, props.lineWidth, 255));
    const DrawObjPropsPoly& g = props.poly;
    int c = Count();
    // Without a given count, changing the kind keeps the number of points: a pentagon's 5 corners
    // become 10 for a star, and a star's 10 become 5. A given count of 6, if within bounds, means
    // 12 corners for a star.
    if (g.nPoints == DrawObjPropsPoly::_NPOINTS_TRISTATE) {
        if (g.shape == KindStar && kind != KindStar)
            c *= 2;
        else if (g.shape == KindRegular && kind == KindStar)
            c /= 2;
    } else {
        c = qBound(DrawObjPropsPoly::_MIN_NPOINTS, g.nPoints, DrawObjPropsPoly::_MAX_NPOINTS);
        if (g.shape == KindStar || (g.shape == 0 && kind == KindStar))
            c *= 2;
    }
    // Centroid includes the anchor while MoveBy takes a plain scene offset, so the anchor is
    // subtracted. The centre is taken before any rebuild, so the new shape ends up where the old
    // one was.
    const QPoint centre = Centroid() - AnchorPoint(false);
    MoveBy(-centre);
    const int newDepth = g.depth == DrawObjPropsPoly::_DEPTH_TRISTATE
                             ? depth : qBound(DrawObjPropsPoly::_MIN_DEPTH, g.depth, DrawObjPropsPoly::_MAX_DEPTH);
    const int newKind = g.shape == 0 ? kind : g.shape;
    // Freely placed corners survive if neither count nor kind changes, so a polygon edited by hand
    // can be rotated without becoming regular. Depth matters only for a star.
    const bool same = c == Count() && (g.shape == 0 || g.shape == kind) && (kind != KindStar || newDepth == depth);
    if (!same && c >= MinPoints) {
        points = QVector<QPoint>(c);
        kind = newKind;
        if (kind == KindStar) {
            depth = newDepth;
            const int n = c / 2;
            for (int i = 0; i < n; ++i) {
                // Outer corners lie on radius 100 and inner ones on 100 - depth, halfway between
                // them in angle. With 5 points and depth 50 the first two corners are (0, -100)
                // and (29, -40).
                const double outer = 2 * i * kPolygonPi / n;
                const double inner = (2 * i + 1) * kPolygonPi / n;
                points[2 * i] = QPoint(polygonTrunc(std::sin(outer) * 100), polygonTrunc(std::cos(outer) * -100));
                points[2 * i + 1] = QPoint(polygonTrunc(std::sin(inner) * (100 - depth)),
                                           -polygonTrunc(std::cos(inner) * (100 - depth)));
            }
        } else {
            MakeRegular();
        }
    }
    // Mirror 1 swaps top and bottom, and 2 swaps left and right.
    if (g.mirror == 1 || g.mirror == 2) {
        for (QPoint& q : points)
            q = g.mirror == 1 ? QPoint(q.x(), -q.y()) : QPoint(-q.x(), q.y());
    }
    if (g.rotate != 0 && g.rotate != DrawObjPropsPoly::_ROTATE_TRISTATE) {
        const double a = -g.rotate * kPolygonPi / 180.0;
        for (QPoint& q : points) {
            // Both old coordinates are copied first, since each new one needs both. A rotation of
            // 90 takes (0, -64) to (64, 0), clockwise with y running downwards.
            const double x = q.x(), y = q.y();
            q = QPoint(polygonTrunc(std::cos(a) * x + std::sin(a) * y),
                       -polygonTrunc(std::sin(a) * x - std::cos(a) * y));
        }
    }
    // Scaling is in percent and comes after the rotation, so it acts along the horizontal and
    // vertical axes and not along the shape's former ones. A factor of 0 is taken as no change.
    if (g.scaleX != 0 && g.scaleX != DrawObjPropsPoly::_SCALE_TRISTATE) {
        const int s = qBound(DrawObjPropsPoly::_MIN_SCALE, g.scaleX, DrawObjPropsPoly::_MAX_SCALE);
        for (QPoint& q : points)
            q.setX(polygonTrunc(double(q.x()) * s / 100));
    }
    if (g.scaleY != 0 && g.scaleY != DrawObjPropsPoly::_SCALE_TRISTATE) {
        const int s = qBound(DrawObjPropsPoly::_MIN_SCALE, g.scaleY, DrawObjPropsPoly::_MAX_SCALE);
        for (QPoint& q : points)
            q.setY(polygonTrunc(double(q.y()) * s / 100));
    }
    MoveBy(centre);
}
