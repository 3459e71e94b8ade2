#pragma once

#include <QFont>
#include <QPainterPath>

class DrawObj;
class ItemBuildContext;
class QColor;
class QGraphicsItem;
class QPen;
class QPoint;
class Score;

// What the items of the graphic objects share: the owner stave's measures,
// the fonts they draw with and the continuation test.
namespace graphicitem {

// The owner stave's line distance; 100 for an object without owner.
int lineDistance(const DrawObj* obj);
// The score of the object's owner; null without one.
Score* scoreOf(const DrawObj* obj);
// The music font of the owner's stave (its small variant when small), or the
// library's default music font at a line distance of 100 without a score.
QFont musicFont(const DrawObj* obj, bool small = false);
// Whether the object part is the continuation of a part on the system before.
bool isContinuation(const DrawObj* obj);
// Whether the object's owner is a small note.
bool ownerIsSmall(const DrawObj* obj);
// The outline of a pen stroke along path.
QPainterPath strokeOf(const QPainterPath& path, const QPen& pen);
// The left x, right x and height of a range object in scene units, moved by
// the group offset when there is one; answers whether it was moved.
bool rangeEnds(const DrawObj* obj, const QPoint* offset, int& x1, int& x2, int& y);
// The colours every graphic-object item starts with: the object's own colour,
// and grey for the voices that are not current in colour mode.
void objectColors(quint32 color, const ItemBuildContext& context, QColor& fg, QColor& bg);
// Gives the item's child lines, stave lines and glyph runs the colour.
void recolourChildren(const QGraphicsItem* item, const QColor& color);

} // namespace graphicitem
