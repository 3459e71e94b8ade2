/*
 * Describes a rectangle, rounded rectangle or ellipse by the two opposite corners it inherits from
 * the line class, plus a type, a corner radius and a fill. A circle is no type of its own:
 * IsCircle derives it from an ellipse's side lengths, and the names and the property record rely
 * on that. XML, scripts and the archive each encode the shape differently, and their readers work
 * out the type again from the element name, radius or code.
 */
#include "drawobj/CRectEllipseObj.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QCoreApplication>

#include <cstdlib>

CRectEllipseObj::CRectEllipseObj(NoteObj* note, int shapeCode) : CLineObj(note)
{
    radius = shapeCode;
    type = shapeCode < 0 ? TypeEllipse : TypeRect;
}

bool CRectEllipseObj::IsSizeAbsolute() const
{
    // Only in these cases does IsCircle compare the sides, and getProps reports the size as
    // editable.
    return !owner || IsPageObject() || NoteRange() == 0;
}

bool CRectEllipseObj::IsCircle() const
{
    // Absolute values are compared because the second corner may lie left of or above the first:
    // (0, 0) to (-64, 64) is still a circle.
    return type == TypeEllipse && IsSizeAbsolute()
           && std::abs(point2.x() - point1.x()) == std::abs(point2.y() - point1.y());
}

QString CRectEllipseObj::description() const
{
    switch (type) {
    case TypeRect: return QCoreApplication::translate("Zoreduv_draw", "Rechteck");
    case TypeRoundRect: return QCoreApplication::translate("Zoreduv_draw", "Abgerundetes Rechteck");
    case TypeEllipse:
        return IsCircle() ? QCoreApplication::translate("Zoreduv_draw", "Kreis")
                          : QCoreApplication::translate("Zoreduv_draw", "Ellipse");
    default: return QString();
    }
}

QString CRectEllipseObj::SubTypeName() const
{
    switch (type) {
    case TypeRect: return QStringLiteral("RECT");
    case TypeRoundRect: return QStringLiteral("ROUNDRECT");
    case TypeEllipse: return IsCircle() ? QStringLiteral("CIRCLE") : QStringLiteral("ELLIPSE");
    default: return QString();
    }
}

void CRectEllipseObj::SceneRect(QRect& out, bool normalise) const
{
    // Without normalise the rectangle may have negative width or height, which preserves the
    // direction from the first corner to the second.
    out = QRect(ScenePos1(), ScenePos2());
    if (normalise)
        out = out.normalized();
}

DrawObj* CRectEllipseObj::Clone() const
{
    // The shape code 0 is only a placeholder; radius and type are copied straight afterwards.
    auto* copy = new CRectEllipseObj(owner, 0);
    copy->CopyLine(*this);
    copy->radius = radius;
    copy->type = type;
    copy->filled = filled;
    copy->fillColor = fillColor;
    return copy;
}

void CRectEllipseObj::SetFillColor(const QColor& c)
{
    if (!c.isValid())
        return;
    filled = c.alpha() > 0;
    fillColor = c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor CRectEllipseObj::GetFillColor() const
{
    return QColor(fillColor & 0xFF, (fillColor >> 8) & 0xFF, (fillColor >> 16) & 0xFF, filled ? 255 : 0);
}

int CRectEllipseObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    point1 = QPoint(int(XmlAttr::getRequiredAttributeFloat(element, "x1", 0.0) * 32),
                    int(XmlAttr::getRequiredAttributeFloat(element, "y1", 0.0) * 32));
    point2 = QPoint(int(XmlAttr::getRequiredAttributeFloat(element, "x2", 0.0) * 32),
                    int(XmlAttr::getRequiredAttributeFloat(element, "y2", 0.0) * 32));
    // Any element name other than "rectangle" is read as an ellipse, and radius then keeps its
    // value.
    if (qstrcmp(element.name(), "rectangle") != 0) {
        type = TypeEllipse;
    } else {
        // The radius decides the type: 0.5 gives 16 units and a rounded rectangle, while a value
        // under 1/32 truncates to 0 and gives a plain one.
        radius = int(XmlAttr::getAttributeFloat(element, "radius", 0.0) * 32);
        type = radius != 0 ? TypeRoundRect : TypeRect;
    }
    filled = XmlAttr::getAttributeBool(element, "filled", false);
    fillColor = XmlAttr::getAttributeColor(element, "fillColor", 0);
    // Adding 0.5 rounds to the nearest tenth, so 0.25 is held as 3.
    lineWidth = quint8(qBound(0, int(XmlAttr::getAttributeFloat(element, "lineWidth", 0.1) * 10 + 0.5), 255));
    color = XmlAttr::getAttributeColor(element, "lineColor", 0);
    return 0;
}

bool CRectEllipseObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild(type == TypeEllipse ? "ellipse" : "rectangle");
    if (type == TypeRoundRect)
        XmlAttr::addAttributeScaled(e, "radius", radius, 32);
    // Line width, colours and fill are written only when they differ from the defaults in
    // ReadZRDX, so the two must change together.
    if (lineWidth != 1)
        XmlAttr::addAttributeScaled(e, "lineWidth", lineWidth, 10);
    if (lineWidth != 0 && !isBlackColor(color))
        XmlAttr::addAttributeW(e, "lineColor", colorToHexString(color));
    if (filled) {
        XmlAttr::addAttributeBool(e, "filled", true);
        if (!isBlackColor(fillColor))
            XmlAttr::addAttributeW(e, "fillColor", colorToHexString(fillColor));
    }
    XmlAttr::addAttributeScaled(e, "x1", point1.x(), 32);
    XmlAttr::addAttributeScaled(e, "y1", point1.y(), 32);
    XmlAttr::addAttributeScaled(e, "x2", point2.x(), 32);
    XmlAttr::addAttributeScaled(e, "y2", point2.y(), 32);
    CountScopeLoss();
    return true;
}

bool CRectEllipseObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    radius = DictGetScaled(dict, "radius", 32, 0);
    const QString kind = DictGetString(dict, "type", QString());
    // As in the XML, a radius other than 0 makes a rectangle rounded. A missing "type" yields an
    // ellipse.
    type = kind == QLatin1String("rectangle") ? (radius != 0 ? TypeRoundRect : TypeRect) : TypeEllipse;
    point1 = QPoint(DictGetScaled(dict, "x1", 32, 0), DictGetScaled(dict, "y1", 32, 0));
    point2 = QPoint(DictGetScaled(dict, "x2", 32, 0), DictGetScaled(dict, "y2", 32, 0));
    qint64 v = 0;
    fillColor = scriptDictInteger(dict, "fillColor", v) ? int(v & 0xFFFFFF) : 0;
    filled = DictGetBool(dict, "filled", false);
    color = scriptDictInteger(dict, "lineColor", v) ? int(v & 0xFFFFFF) : 0;
    lineWidth = quint8(qBound(0, DictGetScaled(dict, "lineWidth", 10, 1), 255));
    return true;
}

PyObject* CRectEllipseObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", type == TypeEllipse ? QStringLiteral("ellipse") : QStringLiteral("rectangle"));
    WriteBasicDict(dict);
    DictSetScaled(dict, "x1", point1.x(), 32);
    DictSetScaled(dict, "y1", point1.y(), 32);
    DictSetScaled(dict, "x2", point2.x(), 32);
    DictSetScaled(dict, "y2", point2.y(), 32);
    if (filled) {
        DictSetBool(dict, "filled", true);
        DictSetColor(dict, "fillColor", fillColor, 0);
    }
    DictSetColor(dict, "lineColor", color, 0);
    if (type == TypeRoundRect)
        DictSetScaled(dict, "radius", radius, 32);
    if (lineWidth != 1)
        DictSetScaled(dict, "lineWidth", lineWidth, 10);
    return dict;
}

void CRectEllipseObj::Serialize(StreamArchive& ar)
{
    CLineObj::Serialize(ar);
    // One number carries both type and radius. On loading, a negative code means an ellipse, 0 a
    // plain rectangle, and any other value a rounded one with that radius. An ellipse's own radius
    // is not stored.
    qint32 code = type == TypeEllipse ? -1 : radius;
    archiveCompactInt(code, ar);
    archiveByte(filled, ar);
    archiveColor(fillColor, ar);
    if (!ar.isStoring()) {
        if (code < 0) {
            type = TypeEllipse;
        } else {
            radius = code;
            type = code != 0 ? TypeRoundRect : TypeRect;
        }
    }
}

int CRectEllipseObj::AdjustToNotes(int mode, int* side)
{
    // Without an owner, or on the page, there are no notes to adjust to, so nothing is done.
    if (!owner || IsPageObject())
        return 0;
    if (mode == 0)
        return AdjustLine(0, side);
    return PlaceVertically(mode, side, 0) ? 1 : 0;
}

void CRectEllipseObj::getProps(DrawObjProps& props) const
{
    CLineObj::getProps(props);
    DrawObjPropsRectEllipse& g = props.rectEllipse;
    // Kinds are 0 rectangle, 1 ellipse, 2 circle and 3 rounded rectangle; the switch in setProps
    // uses the same numbers. Width and height are signed differences between the corners.
    g.kind = type == TypeRect ? 0 : type == TypeRoundRect ? 3 : (IsCircle() ? 2 : 1);
    g.radius = radius;
    g.width = point2.x() - point1.x();
    g.height = point2.y() - point1.y();
    g.sizeEditable = IsSizeAbsolute() ? 1 : 0;
}

void CRectEllipseObj::setProps(const DrawObjProps& props)
{
    // The corners are remembered because the base class may move them. If it does, the record's
    // width and height are ignored and the size it left is kept.
    const QPoint p1 = point1, p2 = point2;
    CLineObj::setProps(props);
    if (props.lineWidth != DrawObjProps::LW_TRISTATE && props.lineWidth != DrawObjProps::LW_INVALID)
        lineWidth = quint8(qBound(0, props.lineWidth, 255));
    const DrawObjPropsRectEllipse& g = props.rectEllipse;
    const int oldW = point2.x() - point1.x();
    const int oldH = point2.y() - point1.y();
    int w = oldW, h = oldH;
    if (point1 == p1 && point2 == p2) {
        if (g.width != DrawObjPropsRectEllipse::INT_TRISTATE)
            w = g.width;
        if (g.height != DrawObjPropsRectEllipse::INT_TRISTATE)
            h = g.height;
    }
    point2 = point1 + QPoint(w, h);
    switch (g.kind) {
    case 0:
        type = TypeRect;
        break;
    case 1:
        type = TypeEllipse;
        // Equal sides would make IsCircle report a circle again, so a requested ellipse is made
        // one unit different in height: 64 x 64 becomes 64 x 63.
        if (std::abs(w) == std::abs(h) && g.sizeEditable == 1)
            point2.setY(point1.y() + h - 1);
        break;
    case 2: {
        type = TypeEllipse;
        const bool wChanged = w != oldW, hChanged = h != oldH;
        // If just one side was changed, it sets the diameter: 64 x 64 with the width set to 96
        // becomes 96 x 96. Otherwise the smaller value is used, so 96 x 80 becomes 80 x 80.
        const int sideLength = wChanged != hChanged ? (wChanged ? w : h) : qMin(w, h);
        point2 = point1 + QPoint(sideLength, sideLength);
        break;
    }
    case 3:
        type = TypeRoundRect;
        if (g.radius != DrawObjPropsRectEllipse::INT_TRISTATE)
            radius = qBound(DrawObjPropsRectEllipse::_MIN_RADIUS, g.radius, DrawObjPropsRectEllipse::_MAX_RADIUS);
        break;
    default:
        break;
    }
}
