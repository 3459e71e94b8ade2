#pragma once

#include "drawobj/CLineObj.h"

// A wavy line between its two points: along a run of notes when it has a note
// range, or upright at one chord as an arpeggio sign whose length is rounded
// up to whole waves.
class ZOREDUV_EXPORT CWavyLineObj : public CLineObj
{
public:
    explicit CWavyLineObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeWavyLine; }
    QString description() const override;
    bool SnapsToPage() const override { return false; }
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;
    bool IsConnectorLine() const override { return NoteRange() != 0 || continued; }
    bool IsFreeWavyLine() const override { return !IsConnectorLine(); }

    quint8 waveLen = 32;
    bool fullWaves = true;
};
