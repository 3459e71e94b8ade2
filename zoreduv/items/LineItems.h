#pragma once

#include "items/DrawObjItem.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

class CBracketObj;
class CLineObj;
class CWavyLineObj;
class CWedgeObj;

// The items of the line family: each is placed at the object's first point,
// draws through child lines (or a path of its own) in item coordinates and
// keeps the outline its hit tests and feedback follow.

// A straight line.
class ZOREDUV_EXPORT LineItem : public DrawObjItemS
{
public:
    LineItem(CLineObj* line, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~LineItem() override;

    void setChildColor(const QColor& color, bool visible) override;
    CLineObj* line() const { return m_line; }

private:
    CLineObj* m_line;   // not owned
};

// A crescendo or decrescendo hairpin: two lines opening from the narrow end.
class ZOREDUV_EXPORT WedgeItem : public DrawObjItemS
{
public:
    WedgeItem(CWedgeObj* wedge, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~WedgeItem() override;

    void setChildColor(const QColor& color, bool visible) override;
    CWedgeObj* wedge() const { return m_wedge; }
    // The half openings at the narrow and the wide end, scene units.
    int narrowHalf() const { return m_narrow; }
    int wideHalf() const { return m_wide; }

private:
    CWedgeObj* m_wedge;   // not owned
    int m_narrow = 0;
    int m_wide = 0;
};

// A numbered bracket: its line (broken for the number), the end hooks and the number.
class ZOREDUV_EXPORT BracketItem : public DrawObjItemS
{
public:
    BracketItem(CBracketObj* bracket, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~BracketItem() override;

    void setChildColor(const QColor& color, bool visible) override;
    CBracketObj* bracket() const { return m_bracket; }

private:
    CBracketObj* m_bracket;   // not owned
};

// A wavy line: whole wave figures along the segment, painted as one path.
class ZOREDUV_EXPORT WavyLineItem : public DrawObjItemS
{
public:
    WavyLineItem(CWavyLineObj* wavy, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~WavyLineItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setChildColor(const QColor& color, bool visible) override;
    CWavyLineObj* wavyLine() const { return m_wavy; }
    QPainterPath wavePath() const { return m_wavePath; }
    QPen pen() const { return m_pen; }
    // The number of wave figures drawn.
    int waveCount() const { return m_waves; }

private:
    QPen m_pen;
    QBrush m_brush;
    QPainterPath m_wavePath;
    CWavyLineObj* m_wavy;   // not owned
    int m_waves = 0;
};
