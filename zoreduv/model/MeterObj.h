/*
 * Stores a meter with its barline role and display settings as one object of a voice, and answers
 * the serializing, copying, comparing, spacing and drawing calls that NoteObj declares for such
 * objects.
 */
#pragma once

#include "model/NoteObj.h"

// A time signature standing in a voice.
class ZOREDUV_EXPORT MeterObj : public NoteObj
{
public:
    MeterObj() = default;
    explicit MeterObj(const Meter& m) : meterValue(m) {}

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    NoteObj* Clone() const override;
    int Type() const override { return TypeMeter; }
    bool IsEqual(const NoteObj* other) const override;
    int DxLeft() const override;
    int DxRight() const override;
    int DxLeftSpace() const override;
    int DxRightSpace() const override;
    int Order() const override;
    void DoCreateItem(ItemBuildContext& context) override;

    quint16 barNumber = 0;
    bool actsAsBarline = false;
    Meter meterValue;
    // Clone copies invisible and space, but IsEqual ignores both, so hiding a meter keeps it
    // equal.
    bool invisible = false;
    int space = -1;     // width in quarters of the line distance; -1 automatic
};
