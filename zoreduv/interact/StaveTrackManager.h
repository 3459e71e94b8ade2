#pragma once

#include "zoreduv_global.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVector>

class QGraphicsItem;
class Stave;
class StaveSizeBarItem;
class StaveSizeHandleItem;
class StaveSizeSepItem;
class System;
class ZoreduvViewImpl;

// Drags of the stave distance handles of one score view. A bar drag moves its
// stave and everything below it on the page and changes the stave's upper
// distance (the first stave of a page: mode 0) or shares the change between
// the previous stave's lower and this stave's upper distance (mode 1). A
// separator drag changes the stave's lower distance (the page's last stave:
// mode 2) or shifts the border between it and the next stave's upper
// distance (mode 3). During the drag the handles and items follow and a tool
// tip shows the values; the end stores them as one undo step.
class ZOREDUV_EXPORT StaveTrackManager : public QObject
{
    Q_OBJECT

public:
    explicit StaveTrackManager(ZoreduvViewImpl* view);
    ~StaveTrackManager() override;

    // Called by the handle builder for every new handle of this view.
    void connectBarItem(StaveSizeBarItem* item);
    void connectSepItem(StaveSizeSepItem* item);
    // Gives the handles of every shown stave the view's interaction flags and
    // restriction tip again (after a change of either).
    void adaptAllInteractFlags();

    bool isTracking() const { return m_mode >= 0; }
    // -1 outside a drag, else the mode of the running drag.
    int mode() const { return m_mode; }
    // The items that follow the running drag (besides the previous stave's separator).
    int movedItemCount() const { return m_items.size(); }
    // Ends a running drag as a drag back to its start: nothing is stored.
    void cancelTrack();

public slots:
    void on_sizeBarHoverChanged(bool hovered);
    void on_sizeSepHoverChanged(bool hovered);
    void on_sizeTrackStart();
    void on_sizeTrackMove(int n);
    void on_sizeTrackEnd(int n);
    void adaptBarInteractFlags(StaveSizeBarItem* item);
    void adaptSepInteractFlags(StaveSizeSepItem* item);
    void showTrackToolTip();

private slots:
    void on_handleDestroyed(QObject* handle);

private:
    StaveSizeBarItem* barOf(const Stave* stave) const;
    StaveSizeSepItem* sepOf(const Stave* stave) const;
    void collectItems(QGraphicsItem* pageItem);
    void moveItem(QGraphicsItem* item, const QPointF& pos);
    void applyMove(int n);
    // The moving staves (and those of the following linked systems) n units
    // from their start; with rebuildItems the systems' own items follow.
    void applyStaveOffsets(int n, bool rebuildItems);
    void finishTrack(int n);
    // Leaves a drag whose handle went away (its page was built again or the
    // document closed): the staves get their positions back, nothing is stored.
    void abandonTrack();
    void clearTrack();

    // Fields, in this order.
    ZoreduvViewImpl* m_view;                    // not owned
    int m_mode = -1;
    Stave* m_stave = nullptr;                   // not owned
    Stave* m_prevStave = nullptr;               // not owned
    Stave* m_nextStave = nullptr;               // not owned
    int m_startTop = 0;
    int m_startBottom = 0;
    int m_prevStartBottom = 0;
    int m_nextStartTop = 0;
    QVector<QGraphicsItem*> m_items;            // not owned
    QVector<QPointF> m_itemStarts;
    QGraphicsItem* m_extraItem = nullptr;       // not owned
    QPointF m_extraStart;
    QVector<int> m_staveIndices;
    QVector<int> m_staveStartYs;

    // The values the drag shows at present (what the end stores).
    int m_top = 0;
    int m_bottom = 0;
    int m_prevBottom = 0;
    int m_nextTop = 0;
    int m_steps = 0;
    double m_scale = 1.0;                       // scene length of one unit
    System* m_system = nullptr;                 // the dragged stave's system, not owned
    QPointer<StaveSizeHandleItem> m_sender;
};
