#pragma once

#include "drawobj/CLineObj.h"

// A rectangle, a rectangle with rounded corners, an ellipse or a circle
// between two corner points, with an outline (the line's width and colour)
// and an optional fill. A circle is an ellipse of equal extents whose size is
// absolute (a page object, no owner, or no note range).
class ZOREDUV_EXPORT CRectEllipseObj : public CLineObj
{
public:
    enum Type { TypeRect = 0, TypeEllipse = 1, TypeRoundRect = 2 };

    // shapeCode: negative makes an ellipse, any other a rectangle with that corner radius.
    explicit CRectEllipseObj(NoteObj* note = nullptr, int shapeCode = 0);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeRectEllipse; }
    QString description() const override;
    QString SubTypeName() const override;
    void SetFillColor(const QColor& c) override;
    QColor GetFillColor() const override;
    bool IsFillable() const override { return true; }
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;
    bool IsConnectorLine() const override { return false; }

    bool IsSizeAbsolute() const;
    bool IsCircle() const;
    // The rectangle from ScenePos1 to ScenePos2, edges ordered when normalise.
    void SceneRect(QRect& out, bool normalise) const;

    // Fields, in this order.
    int radius = 0;
    int type = TypeRect;
    bool filled = true;
    int fillColor = 0xFFFFFF;
};
