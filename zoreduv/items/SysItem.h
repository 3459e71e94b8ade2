#pragma once

#include "zoreduv_global.h"

#include <QGraphicsItem>

class System;
class ZoreduvViewImpl;

// The content-less parent of the items that belong to a whole system in one
// view: brackets, system bar, tempo display and bar numbers. Registered in the
// system's item map; the system deletes it with itself.
class ZOREDUV_EXPORT SysItem : public QGraphicsItem
{
public:
    SysItem(System* system, ZoreduvViewImpl* key);
    ~SysItem() override;

    System* system() const { return m_system; }
    ZoreduvViewImpl* key() const { return m_key; }
    void detachSystem() { m_system = nullptr; }
    // Ends the hover state of every note-object item and bracket below it.
    void hoverOff();
    // Shows or hides the tempo displays with the colour mode.
    void updateTempoColors(bool colorMode);

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    System* m_system;        // not owned
    ZoreduvViewImpl* m_key;  // not owned
};
