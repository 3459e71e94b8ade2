/*
 * Builds two fixed decorations from filled child shapes without outlines: the bar of a system and
 * the pair of slanted strokes between systems. Both pass the children's rectangles to addRect(),
 * then widen m_rect by a margin and set a status text.
 */
#include "items/SystemBarItem.h"

#include "items/BeamPolygon.h"

#include <QBrush>
#include <QCoreApplication>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QPen>

SystemBarItem::SystemBarItem(System* system, int x, int y, int width, int height, const QColor& color,
                             ZoreduvViewImpl* key)
    : NoteObjItem(nullptr, key)
    , m_system(system)
{
    // Normalises the rectangle: x 100 with width -20 covers 80 to 100.
    m_bar = QRectF(width < 0 ? x + width : x, height < 0 ? y + height : y, qAbs(width), qAbs(height));
    auto* rect = new QGraphicsRectItem(m_bar, this);
    rect->setPen(Qt::NoPen);
    rect->setBrush(QBrush(color));
    addRect(rect->boundingRect());
    m_rect.adjust(-70, -70, 70, 70);
    setStatusInfo(QCoreApplication::translate("SystemBarItem", "Systemtaktstrich"), false);
}

SystemSeparatorItem::SystemSeparatorItem(System* systemBelow, int x, int y, int unit, ZoreduvViewImpl* key)
    : NoteObjItem(nullptr, key)
    , m_system(systemBelow)
{
    const double d = unit;
    for (int k = 0; k < 2; ++k) {
        // With unit 30 the first stroke rises from (x - 60, y + 15) to (x + 60, y - 15) and the
        // second lies 20 lower; the divisions are integer ones.
        const double dy = k == 0 ? 0.0 : double((2 * unit) / 3);
        const QPolygonF stroke =
            beamPolygon(x - 2 * d, y + double(unit / 2) + dy, x + 2 * d, y - double(unit / 2) + dy, double(unit / 3));
        auto* item = new QGraphicsPolygonItem(stroke, this);
        item->setPen(Qt::NoPen);
        item->setBrush(QBrush(Qt::black));
        addRect(item->boundingRect());
    }
    m_rect.adjust(-50, -50, 50, 50);
    setStatusInfo(QCoreApplication::translate("SystemSeparatorItem", "Systemtrenner"), false);
}
