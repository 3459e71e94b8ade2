#pragma once

#include "zoreduv_global.h"

#include "view/FlickGestureListener.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QVector>

class FlickGestureRecognizer;
class QPainter;
class QPixmap;
class RollPageAnimator;
class ZoreduvViewImpl;

// Turns the pages of the single-page display with the rolling page: for
// the wheel, the host's page changes and make-visible (a partial roll that
// shows the part of the next page that is needed), and for the user
// dragging the page; in page mode 1 with one column the same drag steps the
// view by whole systems. Owned by the view.
class ZOREDUV_EXPORT PageAnimManager : public FlickGestureListener
{
public:
    explicit PageAnimManager(ZoreduvViewImpl* view);
    ~PageAnimManager() override;

    // The recogniser's listener.
    void pressed(const QPoint& point) override;
    void moved(bool pressing, const QPoint& point) override;
    void released(const QPoint& point) override;
    bool acceptsPress() const override;
    bool isBusy() const override;
    double pressDelay() const override;

    // Starts a turn to target (a page in modes 3 and 4, a vertical scroll
    // value in system stepping). Points are in animation pixels.
    void startAnimation(int pageMode, int target, int directionX, int directionY, int startState,
                        double startProgress, double targetProgress, const QPoint* mousePoint = nullptr,
                        const QPointF* focusPoint = nullptr);
    void stopAnimation();
    void setAnimPageSingleNumber(int page, int axis);
    // The make-visible turn: a partial roll towards the focus point (animation pixels).
    void animateTowards(int fromPage, int toPage, int directionX, int directionY, const QPointF& focusPoint);
    void finishMakeVisible();
    void tick();
    void paint(QPainter& painter, const QRect& rect);

    // System stepping.
    bool isSystemSteppingPossible() const;
    bool isSystemSteppingActive() const { return m_steppingActive; }
    void rebuildSystemStops();
    void updateSystemStepping();
    int stopCount() const { return m_stopCount; }
    // Scene y of the stop boundaries.
    QVector<double> systemStops() const { return m_stops; }
    int currentStop() const;
    void stopPixelRange(int index, int& top, int& bottom) const;
    void currentStopPixelRange(int& top, int& bottom) const;

    // Queries.
    bool isAnimating() const { return m_state != -1; }
    bool isFocusAnimation(int* directionX = nullptr, int* directionY = nullptr) const;
    bool isUserPageTurn() const;
    int animatedFromPage() const;
    void setMouseButton(Qt::MouseButton button);

    int state() const { return m_state; }
    double currentProgress() const { return m_current; }
    double targetProgress() const { return m_target; }
    // Shows the turn at a progress of its own choosing (the roll then follows no glide).
    void setCurrentProgress(double progress);
    RollPageAnimator* animator() const { return m_animator; }
    bool isLimitMessageShown() const { return m_limitMessage; }
    bool isTracking() const { return m_tracking; }
    FlickGestureRecognizer* recognizer() const { return m_recognizer; }
    Qt::GestureType gestureType() const { return m_gestureType; }
    // The animated area in viewport pixels: the displayed page or group, or
    // in system stepping the page column from the visible top, one viewport high.
    QRect animatedArea() const;
    // The seconds a progress change of 1 takes.
    double glideDuration() const;

    const int m_dragThreshold = 20;
    const double m_flickWindow = 0.2;
    const int m_flickLength = 20;

private:
    int groupSize() const;
    bool canTrack() const;
    QPixmap renderPicture() const;
    void glideTo(double target);
    void showLimitMessage(const QString& text);

    ZoreduvViewImpl* m_view;                        // not owned
    FlickGestureRecognizer* m_recognizer = nullptr; // owned by Qt once registered
    Qt::GestureType m_gestureType = Qt::CustomGesture;
    int m_state = -1;
    bool m_limitMessage = false;
    int m_pageModeAtStart = 0;
    bool m_focusMode = false;
    RollPageAnimator* m_animator = nullptr;         // owned
    int m_fromPage = 0;
    int m_fromScroll = 0;
    double m_start = 0.0;
    double m_target = 0.0;
    double m_current = 0.0;
    double m_startTime = 0.0;
    double m_endTime = 0.0;
    bool m_tracking = false;
    QPoint m_pressPoint;
    QVector<double> m_historyTimes;
    QVector<QPoint> m_historyPoints;
    bool m_pressOnMovable = false;
    QVector<double> m_stops;
    QVector<int> m_pageBefore;
    QVector<int> m_pageAfter;
    int m_stopCount = 1;
    bool m_steppingActive = false;
    bool m_inTick = false;
};
