#pragma once

#include <QtGlobal>

class Clef;
class DurationalObj;
class Key;
class NChord;

// One note head of a chord: pitch, alteration, accidental display, tie and shape.
class NoteHead
{
public:
    // Head shapes.
    enum Shape {
        ShapeNormal = 0, ShapeDiamond, ShapeCrossCircle, ShapeCrossDiamond, ShapeTriangle, ShapeSquare, ShapeNone,
        ShapeOpenDiamond, ShapeCrossCircle2, ShapeOpenTriangle, ShapeOpenSquare, ShapeThickCross,
        ShapeThickCrossCircle, ShapeSlash
    };

    int Pitch() const;
    void SetPitch(int pitch);
    int Alter() const;
    void SetAlter(int alter);
    int AbsAlter() const;
    void SetAbsAlter(int absAlter);
    int AccidentalKind() const;
    void SetAccidentalKind(int kind);
    int AlterDisplay() const;
    void SetAlterDisplay(int display);
    int EffectiveAlterDisplay() const;
    bool AlterParenth() const;
    void SetAlterParenth(bool on);
    int AlterXShift(bool manualOnly) const;
    void SetAlterXShift(int shift);
    bool IsSilent() const;
    void SetSilent(bool on);
    int HeadShape() const { return shape; }
    void SetShape(int headShape);
    int NotationStaff() const { return notationStaff; }
    void SetNotationStaff(int staff);

    void GetPitchInfo(const Clef& clef, const Key& key, int& line, int& alter) const;
    int SoundingPitch(DurationalObj* obj) const;
    bool ChangeEnharmonic();
    bool StepEnharmonic(int direction);

    // Fields, in this order.
    NChord* chord = nullptr;
    // bits 0-2 shown accidental (-4 none), 3-11 accidental distance, 12 displaced, 13-15 alter,
    // 16-22 pitch, 23 silent, 24-25 accidental display
    quint32 bits = 0x4;
    qint8 tieOrientation = 0;
    int tieShape = 0;
    bool otherSide = false;
    bool small = false;
    qint8 shape = ShapeNormal;
    qint8 notationStaff = 0;
    qint8 accXShift = 0;
    qint8 accAutoXShift = 0;
};
