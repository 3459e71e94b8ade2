/*
 * Describes a barline by its type and its range. A clone takes both through the constructor, while
 * equality compares the type alone; the rank from Order depends on the time, 5 at time 0 and 2
 * otherwise.
 */
#pragma once

#include "model/NoteObj.h"

// A barline written by the user into a voice.
class ZOREDUV_EXPORT ExplicitBarline : public NoteObj
{
public:
    enum BarType { Single = 0, Double = 1, End = 2, RepEnd = 3, RepBegin = 4, RepEndBegin = 5, Dashed = 6 };
    enum Range { RangeStave = 0, RangeInternal = 1, RangeFull = 2 };

    // Both ints are narrowed to one byte, which the values of the enums above fit.
    ExplicitBarline(int barType, int barRange) : type(quint8(barType)), range(quint8(barRange)) {}

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    NoteObj* Clone() const override;
    int Type() const override { return TypeExplicitBarline; }
    bool IsMusical() const override;
    bool IsEqual(const NoteObj* other) const override;
    int DxLeft() const override;
    int DxRight() const override;
    int DxLeftSpace() const override;
    int DxRightSpace() const override;
    int Order() const override;
    void DoCreateItem(ItemBuildContext& context) override;

    quint16 barNumber = 0;
    quint8 type = Single;
    quint8 range = RangeStave;
};
