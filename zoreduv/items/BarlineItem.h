#pragma once

#include "items/NoteObjItem.h"

class ItemBuildContext;

// The scene item of a barline: thin lines, thick bars and repeat dots as
// children. Explicit barlines are the ones the user placed; implicit ones are
// computed at bar ends and show in colour mode whether their bar is complete.
class ZOREDUV_EXPORT BarlineItem : public NoteObjItem
{
public:
    BarlineItem(NoteObj* barline, const ItemBuildContext& context);
    ~BarlineItem() override;

    void setHighlight(bool highlight) override;
    // The barline kind drawn (0 single .. 6 dashed).
    int kind() const { return m_kind; }

protected:
    bool isImplicit() const;
    // The colours of an implicit barline in a colour mode.
    void implicitColors(bool colorMode);

    int m_kind = 0;
};

class ZOREDUV_EXPORT ExplicitBarlineItem : public BarlineItem
{
public:
    ExplicitBarlineItem(NoteObj* barline, const ItemBuildContext& context);
    ~ExplicitBarlineItem() override;
    void setHighlight(bool highlight) override;
};

class ZOREDUV_EXPORT ImplicitBarlineItem : public BarlineItem
{
public:
    ImplicitBarlineItem(NoteObj* barline, const ItemBuildContext& context);
    ~ImplicitBarlineItem() override;
    void setHighlight(bool highlight) override;
    void updateColors(bool colorMode) override;
};
