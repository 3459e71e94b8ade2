#pragma once

#include "zoreduv_global.h"

#include <QHash>
#include <QLineF>
#include <QList>
#include <QPen>
#include <QRectF>

class DrawObj;
class NoteObj;
class QGraphicsItem;
class Stave;
class VozOvudo;

// One scene item that another item collides with, and what it stands for.
// kind: 0 a note object's item, 1 a beam, 2 a tie, 3 a stave row, 4 a
// drawing object standing on a page, 5 a lyrics verse row, 6 a bar number.
struct ZOREDUV_EXPORT CollisionRecord
{
    QGraphicsItem* item = nullptr;   // the touched item
    int kind = 0;
    NoteObj* noteObj = nullptr;      // the note object behind the item (the owner of a drawing object)
    DrawObj* drawObj = nullptr;      // kind 4 only
    Stave* stave = nullptr;
    VozOvudo* voice = nullptr;
    int verse = -1;                  // the verse of a lyrics verse row, -1 otherwise
};

// Whether a touches b; when b is drawn through child items, whether a touches
// one of them (tempo displays, ties and the frames of keys and time
// signatures left aside). b itself is not tested when it has children.
ZOREDUV_EXPORT bool collidesWithItemOrChildren(QGraphicsItem* a, QGraphicsItem* b);
// The items of item's scene that item touches, classified, in the scene's
// descending stacking order; item itself and exclude (may be null) are left
// out, and so is every item that stands for nothing the placement knows.
ZOREDUV_EXPORT QList<CollisionRecord> collidingItems(QGraphicsItem* item, QGraphicsItem* exclude);
// What repeated queries on one page may keep while the notes of the page stand
// still (the stave placement passes of a page): the scene rectangle of every
// item under a voice row and the area that it and its descendants cover
// together. Queries with it walk the page's items themselves and pass over
// whatever lies wholly outside the area asked for, giving what the scene's
// query gives. Whoever moves, adds or removes items under a voice row while a
// cache is in use clears it.
class ZOREDUV_EXPORT CollisionQueryCache
{
public:
    struct Area
    {
        QRectF own;       // the item's scene bounding rectangle, as the scene's query tests it
        QRectF covered;   // own and that of every descendant
        bool bounded = true;   // false when a descendant is drawn untransformed: nothing may be passed over
    };
    // The area of an item that stands still while the cache is in use (a voice
    // row or an item under one), found on first need with all its descendants'.
    Area area(QGraphicsItem* item);
    // The scene area that the items under a voice row cover (the row's own included).
    QRectF voiceRowArea(QGraphicsItem* row) { return area(row).covered; }
    void clear()
    {
        m_areas.clear();
        m_lines.clear();
        m_kinds.clear();
    }
    int size() const { return m_areas.size(); }
    // Whether item is a voice row whose items the cache may keep: a verse row,
    // which moves while its verses are placed, is not.
    static bool isStillRow(const QGraphicsItem* item);
    // The item's bounding rectangle in its own coordinates. A plain line item
    // finds it by stroking its line with its pen; the cache keeps it with the
    // line and pen it was found for and strokes anew when either changed.
    QRectF localRect(const QGraphicsItem* item);
    // What isStillRow and being a stave row say of an item, found once per item.
    bool isStillRowKept(const QGraphicsItem* item);
    bool isStaveRowKept(const QGraphicsItem* item);

private:
    struct LineRect
    {
        QLineF line;
        QPen pen;
        QRectF rect;
    };
    QHash<QGraphicsItem*, Area> m_areas;
    QHash<const QGraphicsItem*, LineRect> m_lines;
    // Per item: 1 when asked whether it is a stave row, 2 when it is; 4 and 8
    // the same for a voice row that stands still.
    QHash<const QGraphicsItem*, int> m_kinds;
};
ZOREDUV_EXPORT QList<CollisionRecord> collidingItems(QGraphicsItem* item, QGraphicsItem* exclude,
                                                     CollisionQueryCache* cache);
// The same for an item drawn through its child items: the children's
// collisions (the parent excluded), or the item's own when it has no children.
ZOREDUV_EXPORT QList<CollisionRecord> collidingItemsOfTree(QGraphicsItem* item);
