#pragma once

#include "views/ObjHoverInfo.h"

#include <QCursor>
#include <QStatusBar>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QVector>

class ManagedObj;
class QContextMenuEvent;
class QMouseEvent;
class QPainter;
class QRect;
class QStatusBar;
class QWidget;

// The overlay objects of one host widget and all the mouse work for them:
// hover by hit testing (the smallest distance wins, ties go to the later
// hit), cursor, tool tip and status text of the hovered part, presses,
// double clicks and context menus routed to the hovered object, and drags
// (tracking) with Escape to cancel. Only one drag runs in the program at a
// time; while one runs, or a keyboard operation tracks, presses in every
// managed widget are swallowed. A child of its host widget.
class ObjManager : public QObject
{
    Q_OBJECT
public:
    explicit ObjManager(QWidget* owner);
    ~ObjManager() override;

    // Takes the object (as a child) and appends it: the order of adding is
    // the order of painting and decides ties in hit testing.
    void addObj(ManagedObj* obj);
    void setStatusBar(QStatusBar* statusBar) { m_statusBar = statusBar; }

    QWidget* owner() const { return m_owner; }
    const QVector<ManagedObj*>& objs() const { return m_objs; }
    ManagedObj* hoveredObj() const;
    const ObjHoverInfo& hover() const { return m_hover; }
    bool isTracking() const { return m_trackIndex >= 0; }

    // Makes the object hovered with the info, or ends the hover for null or
    // an object not in the list; sets cursor and status text.
    void setHover(ManagedObj* obj, const ObjHoverInfo& info);
    void updateHover(const QPoint& pos);
    // Ends the hover (the host's leave event); a drag goes on.
    void leave();

    // The host's input; true when consumed. A press whose button is in
    // buttonMask hit-tests first; other presses act on the current hover.
    bool mousePressEvent(QMouseEvent* e, int buttonMask);
    bool mouseMoveEvent(QMouseEvent* e);
    bool mouseReleaseEvent();
    bool mouseDoubleClickEvent(QMouseEvent* e);
    bool contextMenuEvent(QContextMenuEvent* e);
    // Escape during this manager's drag.
    void cancelTracking();

    void paintObjs(QPainter* p, const QRect& clip);

    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPoint contentPos(const QPoint& pos, ManagedObj* obj) const;
    void applyCursorAndStatus();

    QWidget* const m_owner;
    QVector<ManagedObj*> m_objs;
    QCursor m_defaultCursor{ Qt::ArrowCursor };
    QPointer<QStatusBar> m_statusBar;
    int m_hoverIndex = -1;
    ObjHoverInfo m_hover;
    int m_trackIndex = -1;
    QPoint m_pressPos;
    QPoint m_cursorOffset;
    QPoint m_trackOffset;
};
