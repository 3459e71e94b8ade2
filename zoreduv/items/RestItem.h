#pragma once

#include "items/NoteObjItem.h"

class ItemBuildContext;
class Rest;

// The scene item of one rest: its glyph, or the multi-bar symbol with its bar
// count, dots, a ledger line outside the stave and a stem piece under a beam.
class ZOREDUV_EXPORT RestItem : public NoteObjItem
{
public:
    RestItem(Rest* rest, const ItemBuildContext& context);
    ~RestItem() override;

    void objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible) override;
    Rest* rest() const { return m_rest; }

private:
    Rest* m_rest;   // not owned
};

// The rest glyph (legacy code) of a duration step -1..8.
ZOREDUV_EXPORT int restGlyphCode(int step);
