#pragma once

#include "model/NoteObj.h"

// A barline the voice places after the last object of a bar; hangs in that object's linked chain.
class ZOREDUV_EXPORT ImplicitBarline : public NoteObj
{
public:
    explicit ImplicitBarline(const TTime& overhangTime) : overhang(overhangTime) {}

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    NoteObj* Clone() const override;
    int Type() const override { return TypeImplicitBarline; }
    int DxLeft() const override;
    int DxRight() const override;
    int DxLeftSpace() const override;
    int DxRightSpace() const override;
    int Order() const override;
    void DoCreateItem(ItemBuildContext& context) override;

    quint16 barNumber = 0;
    TTime overhang;     // how far the preceding object reaches past the bar line
};
