#pragma once

#include <QRectF>

class QPainter;
class ZoreduvViewImpl;

// Dragging of graphic objects. This form has no selection and drags nothing.
class DrawObjManager
{
public:
    explicit DrawObjManager(ZoreduvViewImpl* view) : m_view(view) {}
    // The scene rectangle of the first selected object's tracker; invalid
    // without a selection (none in this form).
    QRectF trackerSceneRect() const { return QRectF(); }
    // The double-click action on the selected graphic objects.
    void cancelTracking() { ++m_doubleClickCount; }
    int doubleClickCount() const { return m_doubleClickCount; }
    void refreshSelection() { ++m_refreshCount; }
    int refreshCount() const { return m_refreshCount; }
    bool isDragging() const { return false; }
    // The snap guides over the viewport while objects are dragged; none in this form.
    void paintCrossSnapItems(QPainter&) {}

private:
    ZoreduvViewImpl* m_view;   // not owned
    int m_refreshCount = 0;
    int m_doubleClickCount = 0;
};
