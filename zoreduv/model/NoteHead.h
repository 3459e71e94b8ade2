#pragma once

#include "zoreduv_global.h"

#include <QtGlobal>

class Clef;
class DurationalObj;
class Key;
class NChord;
class NoteObj;
class XmlNode;

// One note head of a chord: pitch, alteration, accidental display, tie and shape.
class ZOREDUV_EXPORT NoteHead
{
public:
    // Head shapes.
    enum Shape {
        ShapeNormal = 0, ShapeDiamond, ShapeCrossCircle, ShapeCrossDiamond, ShapeTriangle, ShapeSquare, ShapeNone,
        ShapeOpenDiamond, ShapeCrossCircle2, ShapeOpenTriangle, ShapeOpenSquare, ShapeThickCross,
        ShapeThickCrossCircle, ShapeSlash, ShapeFilledNote, ShapeFilledDiamond, ShapeFilledTriangle, ShapeFilledSquare
    };
    // Bits of untied.
    enum Untied { UntiedEnd = 0x1, UntiedBegin = 0x2 };
    // Result of ChromaticOf for a position below the lowest octave of the clef.
    static constexpr int ChromaticBelowRange = -1000;

    int Pitch() const;
    void SetPitch(int pitch);
    int Alter() const;
    void SetAlter(int alter);
    int AbsAlter() const;
    void SetAbsAlter(int absAlter);
    int AccidentalKind() const;
    void SetAccidentalKind(int kind);
    int AccidentalX() const;
    void SetAccidentalX(int distance);
    bool IsDisplaced() const;
    void SetDisplaced(bool on);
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
    // Chromatic number of a pitch and alteration relative to the key's tonic in
    // the clef's octave frame, before clamping; ChromaticBelowRange when the
    // position lies below the clef's lowest octave.
    static int ChromaticOf(int pitch, int alter, const Clef& clef, const Key& key);
    // The transposition in semitones of the stave layout of the object's stave (0 without one).
    static int StaveTransposition(const NoteObj* obj);
    // Score XML "head" element, read and written against the current chord of
    // the score XML context (its clef, key and durational fields). The reader
    // sets *tieEnd / *tieBegin when the element's tie says so and never clears
    // them.
    int ReadZRDX(XmlNode element, bool* tieEnd, bool* tieBegin);
    int WriteZRDX(XmlNode heads, bool tieEnd, bool tieBegin) const;
    bool ChangeEnharmonic();
    bool StepEnharmonic(int direction);

    // Fields, in this order.
    NChord* chord = nullptr;
    // bits 0-2 shown accidental (-4 none), 3-11 accidental distance, 12 displaced, 13-15 alter,
    // 16-22 pitch, 23 silent, 24-25 accidental display
    quint32 bits = 0x4;
    qint8 tieOrientation = 0;
    int tieShape = 0;
    // The ends of its chord's tie this head leaves out (UntiedEnd,
    // UntiedBegin): a tie on some heads of a chord only. 0 for a head the
    // chord's ties reach; the chord's tie flags say whether there are ties.
    qint8 untied = 0;
    bool otherSide = false;
    bool small = false;
    qint8 shape = ShapeNormal;
    qint8 notationStaff = 0;
    qint8 accXShift = 0;
    qint8 accAutoXShift = 0;
};

// Name of a head shape in the score format ("diamond" ... "filledSquare");
// null for the normal head and for values above 17.
ZOREDUV_EXPORT const char* noteHeadShapeName(int shape);
// The shape code of the legacy stream (0..6) that stands for a head shape.
ZOREDUV_EXPORT int legacyHeadShapeCode(int shape);
// Places the augmentation dots of n heads: positions are staff steps in
// ascending order and become the dots' positions, each in a space.
ZOREDUV_EXPORT void spreadDotPositions(qint8* positions, int n, bool upBias);
