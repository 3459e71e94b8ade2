#pragma once

#include "zoreduv_global.h"

#include "items/MouseHandleItem.h"
#include "placement/CollisionRecord.h"
#include "placement/ScoreStaveCollision.h"

#include <QGraphicsItem>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QVector>

class CollisionItem;
class DrawObj;
class PageItem;
class PdfPageItem;
class Stave;
class ZoreduvViewImpl;

// The page's anchor handle: stands for "the page" as the anchor of page
// objects; a click selects the page objects of the page.
class ZOREDUV_EXPORT PageAnchorItem : public MouseHandleItem
{
    Q_OBJECT

public:
    PageAnchorItem(ZoreduvViewImpl* view, int page, double z, PageItem* parent);
    int page() const { return m_page; }

protected:
    void paintHandle(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    int m_page;
};

// One page of the shown document in the view's scene: the parent of all items
// of the page and the painter of the paper and its frames.
class ZOREDUV_EXPORT PageItem : public QGraphicsItem
{
public:
    // Decoration flags.
    enum DecorFlag { DECOR_PRINTFRAME = 1, DECOR_ANCHOR = 2, DECOR_PAGEFRAME = 4, DECOR_GOTO = 8 };

    PageItem(ZoreduvViewImpl* view, int page, double anchorZ, const QPointF& pos, const QRectF& pageRect,
             const QRectF& printRect, double extraWidth, int flags, QGraphicsItem* parent);
    ~PageItem() override;

    int page() const { return m_page; }
    QRectF pageRect() const { return m_pageRect; }
    QRectF printRect() const { return m_printRect; }
    double extraWidth() const { return m_extraWidth; }
    int decorFlags() const { return m_flags; }
    PageAnchorItem* anchorItem() const { return m_anchor; }

    QRectF boundingRect() const override;
    QRectF sceneRect() const;
    void setPageRect(const QRectF& rect);
    void setPrintRect(const QRectF& rect);
    void setExtraWidth(double width);
    // The decoration flags (DecorFlag); the anchor handle follows DECOR_ANCHOR.
    void setDecorFlags(int flags);
    QRectF anchorRect() const;

    // The item that renders this page of a shown PDF document, made once,
    // with its jump targets visible as DECOR_GOTO says.
    PdfPageItem* createPdfPageItem(int page);
    PdfPageItem* pdfPageItem() const { return m_pdfItem; }

    void addDrawObj(DrawObj* obj);
    const QList<DrawObj*>& pageObjects() const { return m_pageObjects; }
    int addStaveCollision(Stave* upper, Stave* lower, QGraphicsItem* upperItem, QGraphicsItem* lowerItem);
    const QMap<Stave*, ScoreStaveCollision>& staveCollisions() const { return m_staveCollisions; }
    // While the front passes of the page's systems run, the notes of the page
    // stand still and the stave placement's scene queries share what they
    // learn of them: the page's item building keeps the cache on for those
    // passes only. Switched either way it starts empty; null while off.
    void keepPlacementQueries(bool on)
    {
        m_placementQueriesKept = on;
        m_placementQueries.clear();
    }
    CollisionQueryCache* placementQueries() { return m_placementQueriesKept ? &m_placementQueries : nullptr; }
    // Markers of the recorded collisions and of page objects placed outside
    // the page; the number of markers made.
    // The collision markers replace those of an earlier call.
    int showCollisionMarkers(bool visible);
    const QList<CollisionItem*>& collisionMarkers() const { return m_collisionMarkers; }
    void setCollisionMarkersVisible(bool visible);
    int placeLostObjectMarkers(bool visible);
    // The item a lost object's marker stands on: the page's anchor handle for
    // a page object, else this view's item of the object's owner note object
    // (null while the owner has none).
    QGraphicsItem* lostObjectAnchorItem(const DrawObj* obj) const;
    void clearHover();

    // Where a marker of the given height goes when it would stand at p: up by
    // 1.2 heights while an earlier marker of the same pass takes the place.
    static QPointF freeMarkerPlace(const QVector<QPointF>& taken, QPointF p, double height);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The paper the page paints on screen first (item coordinates) and its
    // colour; an empty rectangle without a view.
    QRectF paperRect() const;
    QColor paperColor() const;

private:
    ZoreduvViewImpl* m_view;   // not owned
    int m_page;
    QRectF m_pageRect;
    QRectF m_printRect;
    double m_extraWidth;
    int m_flags;
    PageAnchorItem* m_anchor = nullptr;         // child
    PdfPageItem* m_pdfItem = nullptr;           // child
    QList<DrawObj*> m_pageObjects;              // not owned
    QMap<Stave*, ScoreStaveCollision> m_staveCollisions;
    CollisionQueryCache m_placementQueries;
    bool m_placementQueriesKept = false;
    QList<CollisionItem*> m_collisionMarkers;   // children
};
