/*
 * Holds a key together with a name text, its width and a flag for acting as a barline. Only the
 * key and that flag decide equality; the name fields just travel along with a clone.
 */
#pragma once

#include "model/NoteObj.h"

#include <QString>

// A key signature standing in a voice.
class ZOREDUV_EXPORT KeyObj : public NoteObj
{
public:
    KeyObj() = default;
    explicit KeyObj(const Key& k) : keyValue(k) {}

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    NoteObj* Clone() const override;
    int Type() const override { return TypeKey; }
    bool IsEqual(const NoteObj* other) const override;
    int DxLeft() const override;
    int DxRight() const override;
    int DxLeftSpace() const override;
    int DxRightSpace() const override;
    int Order() const override;
    void DoCreateItem(ItemBuildContext& context) override;
    void RecalcMetrics() override;

    quint16 barNumber = 0;
    // Two objects with the same key still count as different when this differs.
    bool actsAsBarline = false;
    bool showName = false;
    QString nameText;
    int nameWidth = 0;
    Key keyValue;
};
