#pragma once

#include "model/DurationalObj.h"

// A rest, a multi-bar rest or a filler rest that completes a bar.
class ZOREDUV_EXPORT Rest : public DurationalObj
{
public:
    Rest(int durStep, int dots) : DurationalObj(durStep, dots) {}

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    NoteObj* Clone() const override;
    int Type() const override { return TypeRest; }
    bool IsRest() const override;
    bool IsFiller() const override;
    bool IsMusical() const override;
    int GetAccidentalsDx() const override;
    int GetXCenter() const override;
    int GetXRight() const override;
    int DxLeft() const override;
    int DxRight() const override;
    int DxLeftSpace() const override;
    int DxRightSpace() const override;
    TTime Duration() const override;
    void DoCreateItem(ItemBuildContext& context) override;
    void RecalcMetrics() override;
    DurationalObj* CloneBasic() const override;
    void SetStep(int durStep) override;
    int Step() const override;
    void SetFiller(bool on) override;

    int NBars() const { return bars; }
    void SetNBars(int n);
    int NotationStaff() const { return notationStaff; }
    void SetNotationStaff(int staff);
    int NotationStaveOffset(int& y) const;
    // Copies the rest's own fields (bars to stemUnderBeam) into target.
    void CopyRestFieldsTo(Rest* target) const;

    quint8 bars = 0;              // bar count of a multi-bar rest, 0 for an ordinary rest
    quint8 verticalPos = 64;      // bit 7 centred, bits 0-6 vertical shift + 64
    int notationStaff = 0;        // -1 stave above, +1 stave below, 0 own stave
    bool filler = false;
    bool onlySingle = false;
    int width = 6;                // width of a bar-style multi-bar rest in line distances
    int stemUnderBeam = 0;        // > 0 force, < 0 suppress, 0 automatic
};
