#pragma once

#include "zoreduv_global.h"

#include <QCursor>
#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QString>

class DrawObj;
class NoteObj;
class TrackerAnchorItem;
class TrackerHandleItem;
class ZoreduvViewImpl;

// The interactive overlay of one selected graphic object on one page of a
// score view: its outline, its deformation handles and its anchor handles.
// The tracker lies at its page's origin, so its coordinates are page
// coordinates. It changes only its own copy of the geometry and reports
// every step of a drag by a signal; the receiver takes the geometry into the
// object (DrawObj::ApplyTracker). Handle 0 is the whole object, the
// deformation handles count from 1.
class ZOREDUV_EXPORT TrackerItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit TrackerItem(DrawObj* obj);
    ~TrackerItem() override;

    // ---- set-up by the creator (stored plainly)
    void setView(ZoreduvViewImpl* view) { m_view = view; }
    ZoreduvViewImpl* view() const { return m_view; }
    void setPage(int page) { m_page = page; }
    int page() const { return m_page; }
    void setTrackerList(QList<TrackerItem*>* list) { m_trackerList = list; }
    void setHandlesEnabled(bool on) { m_handlesEnabled = on; }
    bool handlesEnabled() const { return m_handlesEnabled; }
    void setAnchorsEnabled(bool on) { m_anchorsEnabled = on; }
    bool anchorsEnabled() const { return m_anchorsEnabled; }
    void setMultiSelected(bool on) { m_multiSelected = on; }
    bool isMultiSelected() const { return m_multiSelected; }

    DrawObj* drawObj() const { return m_drawObj; }
    int currentHandle() const { return m_currentHandle; }
    int currentAnchor() const { return m_currentAnchor; }
    QPoint pressPoint() const { return m_pressPoint; }
    QPoint lastPoint() const { return m_lastPoint; }
    // Moves the last point of a drag by d: an object dragged along with
    // another one, or snapped, follows the pointer from its new place.
    void shiftLastPoint(const QPoint& d) { m_lastPoint += d; }
    QPoint grabOffset() const { return m_grabOffset; }
    DrawObj* dragClone() const { return m_dragClone; }
    NoteObj* anchorNote(int i) const { return m_anchorNotes[i & 1]; }
    NoteObj* startAnchorNote(int i) const { return m_startAnchorNotes[i & 1]; }
    const QList<TrackerHandleItem*>& handleItems() const { return m_handleItems; }
    TrackerAnchorItem* anchorItem(int i) const { return m_anchorItems[i & 1]; }

    // ---- geometry, by kind
    virtual int handleCount() const { return 0; }
    virtual bool isSecondaryHandle(int handle) const;
    virtual QPointF anchorRelPos(int handle) const;
    virtual QCursor handleCursor(int handle) const;
    virtual bool snapsHorizontally(int handle) const;
    virtual bool snapsVertically(int handle) const;
    virtual QPainterPath outlinePath() const = 0;
    // mode 0 idle, 1 while a handle is dragged, 2 flagged.
    virtual void paintOutline(QPainter* painter, int mode);
    // True when the manually placed object reaches into the minimum distance it keeps from its anchor.
    virtual bool touchesStave() const;
    // Reloads the geometry from the object.
    void syncFromObject() { syncFrom(m_drawObj); }
    virtual QPoint handlePos(int handle) const;
    // Moves a handle (0: the whole object) so that it follows the pointer; updates the last point.
    virtual void setHandlePos(int handle, const QPoint& point) = 0;
    virtual QString statusHint() const { return QString(); }
    virtual bool handleUsesCtrl() const { return false; }
    virtual bool handleUsesShift() const { return false; }
    virtual void beginDrag() {}

    // ---- handles and drags
    void updateHandles();
    void startHandleDrag(int handle, const QPointF& point);
    void moveHandleDrag(const QPointF& point);
    void endHandleDrag();
    void startAnchorDrag(int anchor);
    void moveAnchorDrag(const QPointF& point);
    void endAnchorDrag();
    // Aborts a running drag and restores the state of the press.
    void cancelTracking();
    // The paint mode the tracker would use now (0 idle, 1 dragging, 2 flagged).
    int paintMode() const;
    // A page point put on the object's storage grid.
    QPoint gridPoint(const QPointF& point) const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void si_trackHandleStart(int nHandle);
    void si_trackHandleMove(int nHandle, bool bReset);
    void si_trackHandleEnd(int nHandle);
    void si_trackAnchorStart(int nAnchor, bool& bCancel);
    void si_trackAnchorMove(int nAnchor, NoteObj*& pNoteObj, bool bReset);
    void si_trackAnchorEnd(int nAnchor);

protected:
    // Loads the geometry from obj (the object, or the clone of the press when cancelling).
    virtual void syncFrom(const DrawObj* obj) = 0;
    // The object's stored point scaled to its stave plus the anchor of the start or the end note.
    static QPoint scaledPoint(const DrawObj* obj, const QPoint& stored, bool atEnd);
    void setLastPoint(const QPoint& p) { m_lastPoint = p; }
    QGraphicsItem* objectItem() const;

    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void finishHandleDrag();
    void finishAnchorDrag();
    QPoint anchorItemPos(NoteObj* note) const;

    DrawObj* m_drawObj;                          // not owned
    ZoreduvViewImpl* m_view = nullptr;           // not owned
    int m_page = 0;
    QList<TrackerItem*>* m_trackerList = nullptr;
    bool m_handlesEnabled = true;
    bool m_anchorsEnabled = true;
    bool m_multiSelected = false;
    QList<TrackerHandleItem*> m_handleItems;     // children
    int m_currentHandle = -1;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    QPoint m_grabOffset;
    DrawObj* m_dragClone = nullptr;              // owned while a handle drag runs
    TrackerAnchorItem* m_anchorItems[2] = {nullptr, nullptr};
    NoteObj* m_startAnchorNotes[2] = {nullptr, nullptr};
    NoteObj* m_anchorNotes[2] = {nullptr, nullptr};
    int m_currentAnchor = -1;
};
