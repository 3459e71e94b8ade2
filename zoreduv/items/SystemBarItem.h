#pragma once

#include "items/NoteObjItem.h"

class System;

// The filled bar that joins the staves of a system at its left edge.
class ZOREDUV_EXPORT SystemBarItem : public NoteObjItem
{
public:
    // A negative width or height extends the bar to the left or upwards.
    SystemBarItem(System* system, int x, int y, int width, int height, const QColor& color, ZoreduvViewImpl* key);
    System* system() const { return m_system; }
    // The filled rectangle, in item coordinates.
    QRectF barRect() const { return m_bar; }

private:
    System* m_system;  // not owned
    QRectF m_bar;
};

// The two slanted strokes between two systems of a page.
class ZOREDUV_EXPORT SystemSeparatorItem : public NoteObjItem
{
public:
    SystemSeparatorItem(System* systemBelow, int x, int y, int unit, ZoreduvViewImpl* key);
    System* system() const { return m_system; }

private:
    System* m_system;  // not owned; the system below the separator
};
