#pragma once

#include "drawobj/DrawObj.h"

class QPainterPath;
class QPointF;

// A straight line between two reference points: the first relative to the
// owner's anchor, the second relative to the anchor of the note at the end of
// the note range. Base of the line family (brackets, rectangles and ellipses,
// wavy lines, hairpins), which shares its points, colour, width and geometry.
class ZOREDUV_EXPORT CLineObj : public DrawObj
{
public:
    explicit CLineObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeLine; }
    QString description() const override;
    QPoint GetPos1() const override { return point1; }
    void SetPos1(const QPoint& p) override { point1 = p; }
    QPoint GetPos2() const override { return point2; }
    void SetPos2(const QPoint& p) override { point2 = p; }
    bool SnapsToPage() const override { return true; }
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    bool HasNoteRange() const override { return true; }
    void SetLineColor(const QColor& c) override;
    QColor GetLineColor() const override;
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;
    bool IsLineBranch() const override { return true; }
    bool IsConnectorLine() const override;
    bool IsFreeWavyLine() const override { return false; }

    QPoint ScenePos1() const;
    QPoint ScenePos2() const;
    // The two ends in scene units, moved by offset or, without one, pushed
    // out by the minimum vertical distance.
    void SceneEndPoints(QPoint& p1, QPoint& p2, const QPoint* offset) const;
    // The closed outline of the segment a-b at the line's hit width.
    void HitPath(QPainterPath& out, QPointF a, QPointF b) const;

    // Fields, in this order.
    QPoint point1 = QPoint(-16, -128);
    QPoint point2 = QPoint(48, -64);
    quint8 lineWidth = 1;
    int color = 0;

protected:
    void CopyLine(const CLineObj& source);
    // The element's x1, y1, x2, y2, color and lineWidth.
    void ReadLineAttributes(XmlNode element);
    void WriteLineAttributes(XmlNode element) const;
    void ReadLineDict(PyObject* dict);
    void WriteLineDict(PyObject* dict, bool widthAlways) const;
    // One lost feature for a set scope in write modes 2 and lower.
    void CountScopeLoss() const;
    // The line's own fitting: mode 0 straight over the anchors, connectors
    // to the pitches they join, other lines by the vertical placement.
    int AdjustLine(int mode, int* side);
    // The fitting of a line joining two notes (or running into or out of a system): heights
    // from the joined heads, and in mode 1 the ends beside the heads.
    int FitConnector(int mode);
};
