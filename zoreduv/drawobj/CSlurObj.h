#pragma once

#include "base/SlurTieShape.h"
#include "drawobj/DrawObj.h"

// The free slur: one cubic curve from point 1 over the control points 2 and 3
// to point 4; points 1 and 2 relative to the owner's anchor, 3 and 4 to the
// anchor of the note at the end of the note range. Its line takes a shape
// preset or its own form; it can shape itself around the notes it spans.
class ZOREDUV_EXPORT CSlurObj : public DrawObj
{
public:
    // x of point 1 of a slur read without points: shaped once the score is read.
    static constexpr int ComputedMarker = INT_MIN;

    explicit CSlurObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeSlur; }
    QString description() const override;
    QPoint GetPos1() const override { return points[0]; }
    void SetPos1(const QPoint& p) override;
    QPoint GetPos2() const override { return points[3]; }
    void SetPos2(const QPoint& p) override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    int yStaveHintFromCoord() const override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    bool HasNoteRange() const override { return true; }
    void SetLineColor(const QColor& c) override;
    QColor GetLineColor() const override;
    void Mirror() override;
    bool canMirror() const override { return true; }
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;

    // Point i (0 to 3) in scene units.
    QPoint AbsolutePoint(int i) const;
    // The line shape drawn: the own form for preset -1, else the preset's.
    SlurTieShape EffectiveForm() const;
    // The contour around the spanned notes (mode and side as AdjustToNotes;
    // flip mirrors the chosen side). False when nothing was computed.
    bool ComputeContour(int mode, int* side, bool flip);

    // Fields, in this order.
    QPoint points[4] = {QPoint(-32, 0), QPoint(-64, -96), QPoint(64, -96), QPoint(32, 0)};
    int preset = 0;
    SlurTieShape form;
    int color = 0;
};
