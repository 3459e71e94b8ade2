#pragma once

#include "drawobj/DrawObj.h"

#include <QVector>

// A closed polygon with an outline and an optional fill. Its corners are
// free; the property record can rebuild it as a regular polygon or a star and
// mirror, rotate and scale it about its centre. It has at least 3 corners.
class ZOREDUV_EXPORT CPolygonObj : public DrawObj
{
public:
    enum Kind { KindRegular = 1, KindStar = 2 };
    static constexpr int MinPoints = 3;
    // Readers take at most this many corners.
    static constexpr int MaxPoints = 1000;

    explicit CPolygonObj(NoteObj* note = nullptr, int count = MinPoints);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypePolygon; }
    QString description() const override;
    QPoint GetPos1() const override { return points.isEmpty() ? QPoint() : points.first(); }
    void SetPos1(const QPoint& p) override;
    bool SnapsToPage() const override { return true; }
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    void SetLineColor(const QColor& c) override;
    QColor GetLineColor() const override;
    void SetFillColor(const QColor& c) override;
    QColor GetFillColor() const override;
    bool IsFillable() const override { return true; }
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;

    int Count() const { return points.size(); }
    // The mean of the corners in scene units.
    QPoint Centroid() const;
    // A regular polygon of the current count in a circle of two stave spaces.
    void MakeRegular();

    // Fields, in this order.
    QVector<QPoint> points;
    bool filled = true;
    int fillColor = 0xFFFFFF;
    quint8 lineWidth = 1;
    int lineColor = 0;
    int kind = KindRegular;
    int depth = 50;
};
