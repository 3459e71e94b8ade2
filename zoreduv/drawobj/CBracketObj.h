#pragma once

#include "drawobj/CLineObj.h"

#include <climits>

// The bracket over a run of notes, typically a tuplet: its line between the
// two points, hooks up, down or none at its ends, and a number (1 shows none).
class ZOREDUV_EXPORT CBracketObj : public CLineObj
{
public:
    enum Orientation { OrientationUp = 0, OrientationDown = 1, OrientationNone = 2 };
    // x1 of a bracket read without coordinates: fitted once the score is loaded.
    static constexpr int ComputedMarker = INT_MIN;

    explicit CBracketObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeBracket; }
    QString description() const override;
    bool SnapsToPage() const override { return false; }
    void BoundingRect(QRect& out, QObject* view) const override;
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;

    // True when the bracket waits for its computed geometry.
    bool NeedsComputedGeometry() const { return point1.x() == ComputedMarker; }

    // Fields, in this order.
    qint8 orientation = OrientationUp;
    quint8 number = 3;
};
