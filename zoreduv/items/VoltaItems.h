#pragma once

#include "items/DrawObjItem.h"

#include <QPainterPath>
#include <QPen>

class COctaveClefObj;
class CVoltaObj;

// A volta bracket: the line with its hooks (solid children, or one dash path
// for a dotted volta) and the ending numbers, placed one unit left of the
// object's left x at its height.
class ZOREDUV_EXPORT VoltaItem : public DrawObjItemS
{
public:
    VoltaItem(CVoltaObj* volta, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~VoltaItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setChildColor(const QColor& color, bool visible) override;
    CVoltaObj* volta() const { return m_volta; }
    QPen pen() const { return m_pen; }
    QPainterPath dashPath() const { return m_dashPath; }
    // The length of the line in item coordinates and the hooks drawn.
    double length() const { return m_length; }
    bool hasLeftHook() const { return m_leftHook; }
    bool hasRightHook() const { return m_rightHook; }
    // The number text shown; empty without numbers.
    QString numberText() const { return m_numbers; }

private:
    CVoltaObj* m_volta;   // not owned
    QPen m_pen;
    QPainterPath m_dashPath;
    double m_length = 0;
    bool m_dotted = false;
    bool m_leftHook = false;
    bool m_rightHook = false;
    QString m_numbers;
};

// An octave line: its sign ("8va" and the like, in parentheses on a courtesy
// continuation), a dashed line and the end hook after a solid last stretch.
class ZOREDUV_EXPORT OctaveClefItem : public DrawObjItemS
{
public:
    OctaveClefItem(COctaveClefObj* octave, const ItemBuildContext& context, const QPoint* offset = nullptr);
    ~OctaveClefItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void setChildColor(const QColor& color, bool visible) override;
    COctaveClefObj* octaveClef() const { return m_octave; }
    QPen pen() const { return m_pen; }
    QPainterPath dashPath() const { return m_dashPath; }
    double length() const { return m_length; }
    // Where the dashes start, item units.
    double dashStart() const { return m_dashStart; }

private:
    COctaveClefObj* m_octave;   // not owned
    QPen m_pen;
    QPainterPath m_dashPath;
    double m_length = 0;
    double m_dashStart = 0;
};
