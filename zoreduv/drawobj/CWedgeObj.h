#pragma once

#include "drawobj/CLineObj.h"

// The crescendo or decrescendo hairpin: two diverging lines from its owner to
// just before the note after its note range, kept clear of dynamics marks
// beside it. The span byte holds the opening (bits 0-6) and the decrescendo
// flag (bit 7).
class ZOREDUV_EXPORT CWedgeObj : public CLineObj
{
public:
    explicit CWedgeObj(NoteObj* note = nullptr, bool decrescendo = false);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeWedge; }
    QString description() const override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    QString SubTypeName() const override;
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;
    bool IsConnectorLine() const override { return false; }

    int Span() const { return span & 0x7F; }
    bool IsDecrescendo() const { return span & 0x80; }
    void SetDecrescendo(bool on) { span = quint8(on ? (span | 0x80) : (span & 0x7F)); }
    void SetSpan(int value) { span = quint8((span & 0x80) | (value & 0x7F)); }

    quint8 span = 32;
};
