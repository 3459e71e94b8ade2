#pragma once

#include "zoreduv_global.h"
#include "items/StaveSizeHandleItem.h"

#include <QPainterPath>

class StaveSizeBarItemOwner;
class ZoreduvViewImpl;

// The distance bar left of a stave: its length shows the stave's area (the
// template distances above and below plus the stave's own extra distances);
// dragging it moves the stave. Hidden unless the view shows distance bars.
class ZOREDUV_EXPORT StaveSizeBarItem : public StaveSizeHandleItem
{
    Q_OBJECT

public:
    explicit StaveSizeBarItem(ZoreduvViewImpl* key, QGraphicsItem* parent = nullptr);
    ~StaveSizeBarItem() override;

    void setOwner(StaveSizeBarItemOwner* owner) { m_owner = owner; }
    StaveSizeBarItemOwner* owner() const { return m_owner; }
    ZoreduvViewImpl* key() const { return m_key; }

    void setScale(double scale);
    void setWidth(double width);
    void setIndent(double indent);
    void setBaseLength(int length);
    void setMarker(int marker);
    void setTop(int top);
    void setBottom(int bottom);
    void setChangesUpper(bool on);
    void setInteractFlags(int flags);
    void setRestrictionTip(const QString& tip);
    void setVisualState(int state);
    // All measures of the bar at once, built once: the same bar as the
    // setters one after the other give, each of which builds it again.
    struct Measures {
        double scale = 1.0;
        double width = 1.0;
        double indent = 0.5;
        int baseLength = 10;
        int marker = 5;
        int top = 0;
        int bottom = 0;
        bool changesUpper = false;
    };
    void setMeasures(const Measures& measures);

    int top() const { return m_top; }
    int bottom() const { return m_bottom; }
    double scale() const { return m_scale; }
    bool changesUpper() const { return m_changesUpper; }
    int baseLength() const { return m_baseLength; }
    int marker() const { return m_marker; }
    int visualState() const { return m_visualState; }
    int interactFlags() const { return m_interactFlags; }
    QString restrictionTip() const { return m_restrictionTip; }
    QString toolTipText() const override { return m_toolTip; }

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override { return m_path; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    int trackFlags() const override { return m_interactFlags; }
    double trackStep() const override { return m_scale; }

private:
    void rebuild();

    StaveSizeBarItemOwner* m_owner = nullptr;
    ZoreduvViewImpl* m_key;
    int m_interactFlags = 7;
    QString m_restrictionTip;
    double m_scale = 1.0;
    double m_width = 1.0;
    double m_indent = 0.5;
    int m_baseLength = 10;
    int m_marker = 5;
    int m_top = 0;
    int m_bottom = 0;
    bool m_changesUpper = false;
    double m_y0 = 0.0, m_y1 = 0.0, m_a0 = 0.0, m_a1 = 0.0, m_c0 = 0.0, m_c1 = 0.0, m_d0 = 0.0, m_d1 = 0.0,
           m_x0 = 0.0, m_x1 = 0.0;
    QRectF m_rect;
    QPainterPath m_path;
    int m_visualState = 0;
    bool m_hovered = false;
    QString m_toolTip;
};
