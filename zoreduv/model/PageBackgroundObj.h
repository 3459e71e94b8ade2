#pragma once

#include "model/NChord.h"

class QGraphicsItem;

// Holder of a score's page objects: the drawing objects anchored to pages.
class ZOREDUV_EXPORT PageBackgroundObj : public NChord
{
public:
    PageBackgroundObj() : NChord(2, 0, 0, 0, 0) {}

    NoteObj* Clone() const override;
    // The page objects as the document's "pageObjects" element.
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    int Type() const override { return TypePageBackground; }
    int XPos(bool withShift = true, bool manualOnly = false) const override;
    int Order() const override;
    void DoCreateItem(ItemBuildContext& context) override;

    QGraphicsItem* page = nullptr;   // page item being built, not owned
    int pageIndex = 0;
};
