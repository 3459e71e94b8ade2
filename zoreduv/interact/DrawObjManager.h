#pragma once

#include "zoreduv_global.h"
#include "interact/ModalBoxHook.h"
#include "interact/SnapElem.h"

#include <QList>
#include <QObject>
#include <QRectF>

class Command;
class DrawObj;
class NoteObj;
class QPainter;
class TrackerItem;
class ZoreduvViewImpl;

// The mouse editing of graphic objects in one score view. It keeps one
// tracker per selected object and page, turns a drag of an object's body (a
// move) or of one of its handles (a deformation) into one undo step, moves
// the other selected objects along, snaps the dragged object to its
// neighbours with guide lines, and carries out anchor drags. The trackers
// never change the score; the manager does.
class ZOREDUV_EXPORT DrawObjManager : public QObject
{
    Q_OBJECT

public:
    explicit DrawObjManager(ZoreduvViewImpl* view);
    ~DrawObjManager() override;

    // Rebuilds the trackers from the view's selection; nothing happens during
    // a drag. resetModes clears the snapping and cross-line modes.
    void updateTrackers(bool resetModes);
    // True while the first tracker drags a handle or an anchor.
    bool isTracking() const;
    // Aborts a running drag: the objects get their start geometry back.
    void cancelTracking();
    // The scene rectangle of the first tracker; empty without one.
    QRectF trackerSceneRect() const;
    // The guide lines after a keyboard move, and their painting over the tiles.
    void showCrossSnapItems();
    void paintCrossSnapItems(QPainter* painter);

    // Modal boxes of the drags (the question before a continued object's
    // anchor changes, the part-extract warning) go through the hook when one
    // is set, else they are shown. Returns the standard button that closed the box.
    void setModalBoxHook(ModalBoxHook hook) { m_modalBoxHook = std::move(hook); }
    int showModalBox(const ModalBoxRequest& request);

    // The three parallel lists: tracker i shows objects[i] on pages[i].
    const QList<TrackerItem*>& trackers() const { return m_trackers; }
    const QList<DrawObj*>& objects() const { return m_objects; }
    const QList<int>& pages() const { return m_pages; }
    bool handlesAllowed() const { return m_handlesAllowed; }
    bool anchorsAllowed() const { return m_anchorsAllowed; }
    int crossMode() const { return m_crossMode; }
    int snapMode() const { return m_snapMode; }
    // The snap targets of the selection and the guide items now shown.
    const QList<SnapElem>& snapElems() const { return m_snapElems; }
    const QList<QObject*>& crossSnapItems() const { return m_crossSnapItems; }

protected slots:
    void on_trackHandleStart(int nHandle);
    void on_trackHandleMove(int nHandle, bool bReset);
    void on_trackHandleEnd(int nHandle);
    void on_trackAnchorStart(int nAnchor, bool& bCancel);
    void on_trackAnchorMove(int nAnchor, NoteObj*& pNoteObj, bool bReset);
    void on_trackAnchorEnd(int nAnchor);
    void performContinuedQuestion();
    void performOnlySingleWarning();
    void delCrossSnapItems();
    void initSnapElems();
    void updateCrossSnapMode(int nHandle);
    void findSnap(DrawObj* obj, TrackerItem* ti, int nHandle, int& dx, int& dy);
    void updateCrossSnapItems(int nHandle, TrackerItem* trackerClicked = nullptr, DrawObj* objClicked = nullptr);
    void calcSnapLineXArea(QRectF rect0, QRectF rect1, bool bLarge, QList<double>& x0, QList<double>& x1);
    void calcSnapLineYArea(QRectF rect0, QRectF rect1, bool bLarge, QList<double>& y0, QList<double>& y1);

protected:
    // Whether the snap element of obj, kept for the tracker's handle, has a
    // line to snap with (the status line then names the keys that switch
    // snapping and guide lines off).
    bool snapElemHasLines(DrawObj* obj, TrackerItem* ti, int nHandle);
    // The index of the tracker that sent the running signal; -1 when unknown.
    int senderIndex() const;
    // The view's drag status text, published.
    void setDragStatus(const QString& text);
    // Drag status text empty, the hover texts dropped, the status published.
    void clearStatus();
    void deleteTrackers();
    // Copies of the objects taken when a handle drag starts (parallel to the
    // lists; null where an object repeats), and their release.
    void takeStartGeometry();
    void dropStartGeometry();

    ZoreduvViewImpl* m_view;                 // not owned
    QList<TrackerItem*> m_trackers;          // in the scene; deleted on rebuild
    QList<DrawObj*> m_objects;               // not owned
    QList<int> m_pages;
    bool m_pageObjectsSelected = false;
    bool m_handlesAllowed = false;
    bool m_anchorsAllowed = false;
    QList<SnapElem> m_snapElems;
    int m_crossMode = 0;
    int m_snapMode = 0;
    QList<QObject*> m_crossSnapItems;        // owned
    bool m_modified = false;
    QList<Command*> m_pendingCommands;       // owned until the score takes them
    QList<DrawObj*> m_startGeometry;         // owned; the objects as the drag found them
    NoteObj* m_anchorStart = nullptr;        // not owned
    NoteObj* m_anchorCurrent = nullptr;      // not owned
    bool m_interactionRunning = false;
    ModalBoxHook m_modalBoxHook;
};
