#pragma once

#include "items/NoteObjItem.h"

class ClefObj;
class ItemBuildContext;
class KeyObj;
class MeterObj;

// The scene item of a clef, with its octave mark.
class ZOREDUV_EXPORT ClefItem : public NoteObjItem
{
public:
    ClefItem(ClefObj* clef, const ItemBuildContext& context);
    ~ClefItem() override;
    void objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible) override;
    ClefObj* clef() const { return m_clef; }

private:
    ClefObj* m_clef;   // not owned
};

// The scene item of a time signature: digits or a symbol, and a barline in front when the meter acts as one.
class ZOREDUV_EXPORT MeterItem : public NoteObjItem
{
public:
    MeterItem(MeterObj* meter, const ItemBuildContext& context);
    ~MeterItem() override;
    void objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible) override;
    MeterObj* meter() const { return m_meter; }

private:
    MeterObj* m_meter;   // not owned
};

// The scene item of a key signature: cancelling naturals and the new accidentals, or the key's text.
class ZOREDUV_EXPORT KeyItem : public NoteObjItem
{
public:
    KeyItem(KeyObj* key, const ItemBuildContext& context);
    ~KeyItem() override;
    KeyObj* key() const { return m_keyObj; }

private:
    KeyObj* m_keyObj;   // not owned
};

// The legacy clef glyph of a clef form (0 G, 1 C, 2 F, 3 percussion); 0 for forms that draw nothing.
ZOREDUV_EXPORT int clefGlyphCode(int form, bool small);
