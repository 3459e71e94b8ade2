#pragma once

#include "drawobj/DrawObj.h"

#include <QByteArray>
#include <QRect>
#include <QSize>

class QPainter;
class QRectF;

// Base of the picture objects: a rectangle given by its top-left corner, its
// width and its aspect ratio (height / width as 16.16 fixed point), so that
// resizing keeps the picture's proportions. A ratio of INT_MAX marks a
// rectangle of zero width whose height is held in width.
class ZOREDUV_EXPORT CRectObj : public DrawObj
{
public:
    static constexpr int RatioOne = 0x10000;
    static constexpr int RatioZeroWidth = 0x7FFFFFFF;

    CRectObj() = default;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    QPoint GetPos1() const override { return origin; }
    void SetPos1(const QPoint& p) override { origin = p; }
    bool SnapsToPage() const override { return true; }
    TrackerItem* CreateTracker() override;
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    QColor GetLineColor() const override { return QColor(); }
    bool IsFillable() const override { return false; }
    virtual bool IsRectFlag() const { return false; }

    // The rectangle in drawing units, relative to the start anchor.
    QRect LocalRect() const;
    // Takes a rectangle in drawing units: its top-left is the origin; a
    // rectangle of zero width keeps its height in width (ratio INT_MAX).
    void SetLocalRect(const QRect& r);
    // The same for a rectangle in scene units (minus the start anchor, scaled back).
    void SetSceneRect(const QRect& scene);
    // Width and ratio from a width and height in drawing units (a width of 0
    // keeps the height in width).
    void SetSize(int w, int h);

    // The rectangle a scene item of the picture takes: BoundingRect moved by
    // offset or, without one, pushed out by the minimum vertical distance.
    QRect ItemRect(const QPoint* offset) const;
    // Paints the picture scaled into target (nothing when it has none).
    virtual void PaintPicture(QPainter* painter, const QRectF& target);
    // The picture's natural proportions as a size (the local rectangle's).
    QSize PictureSize() const;

    // Fields, in this order.
    QPoint origin;
    int width = 1;
    int ratio = RatioOne;

    // The element's "x", "y", "width" and "height" (required, stave spaces).
    void ReadGeometry(XmlNode element);
    void WriteGeometry(XmlNode element) const;
    void ReadGeometryDict(PyObject* dict);
    void WriteGeometryDict(PyObject* dict) const;

protected:
    void CopyRect(const CRectObj& source);
    // The lost-feature count of a set scope in write modes 2 and lower.
    void CountScopeLoss() const;
};
