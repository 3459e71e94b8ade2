#pragma once

#include "model/NoteObj.h"

// A clef standing in a voice.
class ZOREDUV_EXPORT ClefObj : public NoteObj
{
public:
    ClefObj() : clefValue(Clef::createTreble()) {}
    explicit ClefObj(const Clef& clef) : clefValue(clef) {}

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    NoteObj* Clone() const override;
    int Type() const override { return TypeClef; }
    bool IsEqual(const NoteObj* other) const override;
    int DxLeft() const override;
    int DxRight() const override;
    int DxLeftSpace() const override;
    int DxRightSpace() const override;
    int Order() const override;
    void DoCreateItem(ItemBuildContext& context) override;

    // bit 0: clef change (not the first object of its voice), set by the voice's implicit-object pass
    quint8 flags = 0;
    Clef clefValue;
    bool invisible = false;
};
