#pragma once

#include "base/Tuplet.h"
#include "model/NoteObj.h"

#include <QVector>

class BeamItem;

// Abstract base of the note objects that take time: rests, chords and harmony symbols.
class ZOREDUV_EXPORT DurationalObj : public NoteObj
{
public:
    // Bits of durFlags.
    enum DurFlag {
        DotsMask = 0x03,
        NoDurationFlag = 0x04,
        PostGraceFlag = 0x08,
        SmallFlag = 0x10,
        InvisibleFlag = 0x20
    };
    // Beam modes.
    enum BeamMode { BeamAuto = 0, BeamForce = 1, BeamSplit = 2, BeamDivide = 3 };

    DurationalObj() = default;
    DurationalObj(int durStep, int dots) : step(qint8(durStep)), durFlags(quint8(dots & DotsMask)) {}
    // Tells the beam items built for this object to forget it.
    ~DurationalObj() override;

    bool IsDurational() const override;
    bool IsNote() const override;
    bool IsMusical() const override;
    int XPos(bool withShift = true, bool manualOnly = false) const override;
    int Order() const override;
    TTime Duration() const override;

    // Durational virtual operations, in slot order.
    virtual DurationalObj* CloneBasic() const = 0;
    virtual NoteObj* NextObj() const;
    virtual NoteObj* PrevObj() const;
    virtual void SetStep(int durStep);
    virtual int Step() const;
    virtual void SetSmall(bool small);
    virtual int BeamOffset() const;
    virtual void SetBeamOffset(int offset);
    virtual int BeamSlope() const;
    virtual void SetBeamSlope(int slope);
    virtual int StemDir() const;
    virtual void SetFiller(bool filler);

    // Note value and flags.
    int NDots() const;
    void SetNDots(int dots);
    bool HasNoDuration() const;
    void SetNoDuration(bool on);
    bool IsPostGrace() const;
    void SetPostGrace(bool on);
    bool IsSmall() const;
    bool IsInvisible() const;
    void SetInvisible(bool on);
    bool DotsInvisible() const;
    void SetDotsInvisible(bool on);
    Tuplet GetTuplet() const { return tuplet; }
    void SetTuplet(const Tuplet& t);
    bool IsIrregular() const;
    bool StepDuration(int kind, bool apply);

    // Horizontal shift and beam settings.
    int HorShift(bool manualOnly) const;
    void SetHorShift(int shift);
    int Beam() const { return beam; }
    void SetBeam(int mode);
    int BeamFlag() const { return beamGroupLength; }
    static int BeamSpacing(bool small, int thickness, int& outThickness);

    // Multi-bar rest bar-number placement and church style share the step byte.
    int NumberPlacement() const;
    void SetNumberPlacement(int placement);
    bool CommonDuration() const;
    void SetCommonDuration(bool on);

    // Tempo marks attached to the object.
    int NTempos() const { return tempo.size(); }
    float Tempo(int i) const;
    bool SetTempo(int i, float value);

    // The durational part of the legacy stream record (after the base part).
    void SerializeDurationalPart(StreamArchive& ar);

    // Copies the durational fields that every clone carries (the beam items are not copied).
    void CopyDurationalFieldsTo(DurationalObj* target) const;

    // Layout metrics.
    int HeadWidth() const;

    // Drawing objects attached on behalf of the user.
    void InsertBreathSign(bool autoPlacement);

    // Scene items of beam groups starting here.
    void DoCreateBeamItem(ItemBuildContext& context);
    BeamItem* FindBeamItem(QObject* viewKey) const;

    // Fields, in this order.
    QVector<float> tempo;
    int beamGeometry[5] = {0, 0, 0, 0, 0};
    bool stemUp = true;
    QMap<QObject*, BeamItem*> beamItems;     // not owned
    qint16 dxLeft = 0;
    qint16 dxRight = 0;
    quint8 beamGroupLength = 0;
    quint8 graceGroupLength = 0;
    quint8 beamLayout1 = 0;
    quint8 beamLayout2 = 0;
    qint8 step = 0;
    qint8 xShift = 0;
    bool noAutoXShift = false;
    qint8 autoXShift = 0;
    quint8 durFlags = 0;
    quint8 beam = BeamAuto;
    bool dotsInvisible = false;
    int beamShift = 0;
    int beamGradient = 0;
    Tuplet tuplet;
};
