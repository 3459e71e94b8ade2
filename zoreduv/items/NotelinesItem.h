#pragma once

#include "items/DrawObjItem.h"

class CNotelinesObj;
class CTrillObj;

// Extra staff lines over a note range: one line per position -5..5 whose
// kind is set, solid (a staff line) or dashed.
class ZOREDUV_EXPORT NotelinesItem : public DrawObjItem
{
public:
    NotelinesItem(CNotelinesObj* lines, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~NotelinesItem() override;

    void setChildColor(const QColor& color, bool visible) override;
    CNotelinesObj* notelines() const { return m_lines; }

private:
    CNotelinesObj* m_lines;   // not owned
};

// A trill line: the "tr" sign and wave glyphs up to the end of the range.
class ZOREDUV_EXPORT TrillItem : public DrawObjItem
{
public:
    TrillItem(CTrillObj* trill, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~TrillItem() override;

    CTrillObj* trill() const { return m_trill; }
    // Whether the "tr" sign is shown, and the number of wave glyphs.
    bool showsSign() const { return m_sign; }
    int waveCount() const { return m_waves; }

private:
    CTrillObj* m_trill;   // not owned
    bool m_sign = false;
    int m_waves = 0;
};
