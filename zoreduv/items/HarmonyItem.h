#pragma once

#include "items/NoteObjItem.h"

class HarmonyObj;
class ItemBuildContext;

// The scene item of a harmony symbol in a voice: draws the symbol that the
// harmony object laid out, in the colour its voice and selection give it.
class ZOREDUV_EXPORT HarmonyItem : public NoteObjItem
{
public:
    HarmonyItem(HarmonyObj* harmony, const ItemBuildContext& context);
    ~HarmonyItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void objColors(bool colorMode, QColor& fg, QColor& bg, bool& fgVisible, bool& bgVisible) override;
    void setChildColor(const QColor& color, bool visible) override;

    HarmonyObj* harmony() const { return m_harmony; }
    QColor symbolColor() const { return m_symbolColor; }
    bool isSymbolVisible() const { return m_symbolVisible; }

private:
    HarmonyObj* m_harmony;   // not owned
    QColor m_symbolColor;
    bool m_symbolVisible = false;
};
