/*
 * Keeps a picture's rectangle as an origin, a width and a height-to-width ratio, and carries it
 * between drawing units, scene units and the stored forms. LocalRect turns the three fields into
 * corners, from which the picture size, the bounds and the geometry writers start; SetSize and
 * SetLocalRect go the other way. A scene position is the scaled local point plus the start anchor,
 * so the way back subtracts the anchor before unscaling. Reading and writing of whole elements are
 * stubs here, with helpers beside them for the geometry part.
 */
#include "drawobj/CRectObj.h"

#include "base/ZoreduvTools.h"
#include "drawobj/links/PictureItemLinks.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"

#include <QPainter>

QRect CRectObj::LocalRect() const
{
    if (ratio == RatioZeroWidth)
        return QRect(origin, QPoint(origin.x(), origin.y() + width));
    // A width of 64 with a ratio of 0x8000 gives a height of 32. The corners are origin plus
    // extent, so Qt's own width() of the result is one more than the stored width.
    const int h = mulDivRound(width, ratio, RatioOne);
    return QRect(origin, QPoint(origin.x() + width, origin.y() + h));
}

void CRectObj::SetSize(int w, int h)
{
    if (w == 0) {
        width = h;
        ratio = RatioZeroWidth;
    } else {
        width = w;
        ratio = mulDivRound(RatioOne, h, w);
    }
}

void CRectObj::SetLocalRect(const QRect& r)
{
    // QRect's right and bottom are inclusive: the extents here are the
    // differences of the corners, as LocalRect builds them.
    origin = r.topLeft();
    const int w = r.right() - r.left();
    const int h = r.bottom() - r.top();
    if (w == 0) {
        width = h;
        ratio = RatioZeroWidth;
    } else {
        width = w;
        ratio = mulDivRound(RatioOne, h, w);
    }
}

void CRectObj::SetSceneRect(const QRect& scene)
{
    const QPoint anchor = AnchorPoint(false);
    const QPoint a = UnscaleFromStave(scene.topLeft() - anchor);
    const QPoint b = UnscaleFromStave(scene.bottomRight() - anchor);
    SetLocalRect(QRect(a, b));
}

QSize CRectObj::PictureSize() const
{
    const QRect r = LocalRect();
    return QSize(r.right() - r.left(), r.bottom() - r.top());
}

void CRectObj::BoundingRect(QRect& out, QObject*) const
{
    const QRect r = LocalRect();
    const QPoint anchor = AnchorPoint(false);
    out = QRect(anchor + ScaleToStave(r.topLeft()), anchor + ScaleToStave(r.bottomRight()));
}

void CRectObj::MoveBy(const QPoint& sceneOffset)
{
    // The offset is added in scene units and the sum converted back, so rounding applies to the
    // new position as a whole.
    origin = UnscaleFromStave(ScaleToStave(origin) + sceneOffset);
}

void CRectObj::RestoreGeometry(const DrawObj& start)
{
    if (const auto* s = dynamic_cast<const CRectObj*>(&start)) {
        origin = s->origin;
        width = s->width;
        ratio = s->ratio;
    }
}

QRect CRectObj::ItemRect(const QPoint* offset) const
{
    QRect r;
    BoundingRect(r, nullptr);
    if (offset) {
        r.translate(*offset);
    } else {
        const QPoint anchor = AnchorPoint(false);
        // The flag is true when the rectangle's centre lies above the anchor, as scene y grows
        // downwards.
        ApplyMinDistY(r, r.center().y() < anchor.y());
    }
    return r;
}

void CRectObj::PaintPicture(QPainter*, const QRectF&)
{
}

TrackerItem* CRectObj::CreateTracker()
{
    return rectObjCreateTracker(this);
}

bool CRectObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    return rectObjApplyTracker(this, tracker, view);
}

int CRectObj::ReadZRDX(XmlNode, ZipIndex*)
{
    return 1;
}

bool CRectObj::WriteZRDX(XmlNode, ZipIndex*)
{
    return true;
}

bool CRectObj::ReadPyDict(PyObject*)
{
    return false;
}

void CRectObj::ReadGeometry(XmlNode element)
{
    // The int conversion cuts towards zero: 1.99 becomes 63, not 64.
    const int x = int(XmlAttr::getRequiredAttributeFloat(element, "x", 0.0) * 32);
    const int y = int(XmlAttr::getRequiredAttributeFloat(element, "y", 0.0) * 32);
    const int w = int(XmlAttr::getRequiredAttributeFloat(element, "width", 0.0) * 32);
    const int h = int(XmlAttr::getRequiredAttributeFloat(element, "height", 0.0) * 32);
    origin = QPoint(x, y);
    SetSize(w, h);
}

void CRectObj::WriteGeometry(XmlNode element) const
{
    // Corner differences store a zero-width rectangle as width 0 with its real height, from which
    // SetSize rebuilds the marker on reading.
    const QRect r = LocalRect();
    XmlAttr::addAttributeScaled(element, "x", r.left(), 32);
    XmlAttr::addAttributeScaled(element, "y", r.top(), 32);
    XmlAttr::addAttributeScaled(element, "width", r.right() - r.left(), 32);
    XmlAttr::addAttributeScaled(element, "height", r.bottom() - r.top(), 32);
}

void CRectObj::ReadGeometryDict(PyObject* dict)
{
    origin = QPoint(DictGetScaled(dict, "x", 32, 0), DictGetScaled(dict, "y", 32, 0));
    SetSize(DictGetScaled(dict, "width", 32, 0), DictGetScaled(dict, "height", 32, 0));
}

void CRectObj::WriteGeometryDict(PyObject* dict) const
{
    const QRect r = LocalRect();
    DictSetScaled(dict, "x", r.left(), 32);
    DictSetScaled(dict, "y", r.top(), 32);
    DictSetScaled(dict, "width", r.right() - r.left(), 32);
    DictSetScaled(dict, "height", r.bottom() - r.top(), 32);
}

void CRectObj::CopyRect(const CRectObj& source)
{
    CopyCommon(source);
    origin = source.origin;
    width = source.width;
    ratio = source.ratio;
}

void CRectObj::CountScopeLoss() const
{
    if (anchorMode.scope != 0 && xmlWriteMode() <= 2)
        addLostFeature();
}

void CRectObj::Serialize(StreamArchive& ar)
{
    SerializeCommon(ar);
    archivePoint(origin, ar);
    archiveCompactInt(width, ar);
    archiveCompactInt(ratio, ar);
    // The owner is not in the stream, so a loaded object starts without one.
    if (!ar.isStoring())
        owner = nullptr;
}
