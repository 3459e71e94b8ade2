/*
 * Holds the settings of a draggable separator together with the rectangle and tool tip derived
 * from them. Setters store a value and rebuild; the base class reads the flags and the scale
 * through trackFlags() and trackStep() and reports drags by its signals, while the hover handlers
 * add the highlight.
 */
#pragma once

#include "zoreduv_global.h"
#include "items/StaveSizeHandleItem.h"

class StaveSizeSepItemOwner;
class ZoreduvViewImpl;

// The separator at the lower end of a stave's area: dragging it shifts the
// border between this stave's lower distance and the next stave's upper one.
class ZOREDUV_EXPORT StaveSizeSepItem : public StaveSizeHandleItem
{
    Q_OBJECT

public:
    explicit StaveSizeSepItem(ZoreduvViewImpl* key, QGraphicsItem* parent = nullptr);
    ~StaveSizeSepItem() override;

    void setOwner(StaveSizeSepItemOwner* owner) { m_owner = owner; }
    StaveSizeSepItemOwner* owner() const { return m_owner; }
    void setScale(double scale);
    void setWidth(double width);
    void setGap(double gap);
    void setLast(bool last);
    void setInteractFlags(int flags);
    void setRestrictionTip(const QString& tip);
    bool isLast() const { return m_last; }
    double gap() const { return m_gap; }
    int interactFlags() const { return m_interactFlags; }
    QString restrictionTip() const { return m_restrictionTip; }
    bool isHovered() const { return m_hovered; }
    QString toolTipText() const override { return m_toolTip; }

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    int trackFlags() const override { return m_interactFlags; }
    double trackStep() const override { return m_scale; }

private:
    void rebuild();

    // Not owned; informed by the destructor when set.
    StaveSizeSepItemOwner* m_owner = nullptr;
    ZoreduvViewImpl* m_key;
    // All three bits are set: hover (1), tool tip (2) and dragging (4).
    int m_interactFlags = 7;
    QString m_restrictionTip;
    double m_scale = 1.0;
    double m_width = 1.0;
    // Signed extent along y from the item's origin; negative values reach upwards.
    double m_gap = 0.0;
    bool m_last = false;
    // Cached by rebuild(), so boundingRect() and paint() use the same rectangle.
    QRectF m_rect;
    bool m_hovered = false;
    QString m_toolTip;
};
