#pragma once

#include "drawobj/CHorizontalRangeObj.h"

// A volta bracket (first and second endings): a horizontal line over a note
// range with optional hooks and ending numbers.
class ZOREDUV_EXPORT CVoltaObj : public CHorizontalRangeObj
{
public:
    explicit CVoltaObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeVolta; }
    QString description() const override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    void BoundingRect(QRect& out, QObject* view) const override;
    int yStaveHintFromCoord() const override;
    QPoint GetPos1Scaled() const override;
    QPoint GetPos2Scaled() const override;
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;
    int LineReferenceY(int anchorY) const override { return RangeExtremeY(anchorY); }

    // For a manually placed volta at its anchor, the extreme anchor y along its range.
    virtual int RangeExtremeY(int anchorY) const;
    bool ShowsNumbers() const { return lastNumber >= firstNumber; }
    // "1.", "1. 2. 3." or "1. – 3."; empty without numbers.
    QString NumberLabel() const;

    bool leftBent = true;
    bool rightBent = true;
    bool dotted = false;
    bool upBent = false;
    bool allNumbers = false;
    int firstNumber = 1;
    int lastNumber = 0;

protected:
    void CopyVolta(const CVoltaObj& source);
    void NormaliseNumbers();
    int ScopeOfNumbers() const { return lastNumber != 0 ? AnchorMode::ScopeSystem : AnchorMode::ScopeStaff; }
    void SerializeVolta(StreamArchive& ar);
    // The side handling of the property record after upBent may have changed.
    void ApplySide(bool before, const AnchorMode& modeBefore, bool swapAlignment, bool mayFlip);
    virtual int HookHeight() const { return 64; }
};

// An octave bracket: the volta's bracket carrying an octave count (one or two
// octaves, above or below the notes) instead of numbers.
class ZOREDUV_EXPORT COctaveClefObj : public CVoltaObj
{
public:
    explicit COctaveClefObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeOctaveClef; }
    QString description() const override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;
    int RangeExtremeY(int anchorY) const override { return anchorY; }

    bool courtesyRepeat = true;
    int octave = 1;
    bool showSuffix = true;

protected:
    int HookHeight() const override { return 48; }
};
