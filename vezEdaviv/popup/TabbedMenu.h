#pragma once

#include <QMenu>
#include <QPointer>
#include <QVector>

class QTimer;

namespace VezEdaviv {

// The popup window of a panel menu: can close itself when the mouse moves
// away (leaveCloseMode 1; 2 only after the mouse was inside once), can be
// aligned to anchor edges when shown, and lets Tab move between the panel's
// widgets. Closes when the application loses activation (PanelMenu connects
// it).
class TabbedMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TabbedMenu(QWidget* parent = nullptr);

    void setLeaveCloseMode(int mode) { m_leaveCloseMode = mode; }
    int leaveCloseMode() const { return m_leaveCloseMode; }
    // Global y of the bottom edge / x of the right edge on show; 0: none.
    void setBottomEdgeY(int y) { m_bottomEdgeY = y; }
    int bottomEdgeY() const { return m_bottomEdgeY; }
    void setRightEdgeX(int x) { m_rightEdgeX = x; }
    int rightEdgeX() const { return m_rightEdgeX; }
    // The widget the menu belongs to; null: the parent widget.
    void setAnchorWidget(QWidget* w) { m_anchorWidget = w; }
    QWidget* anchorWidget() const { return m_anchorWidget; }
    // Further widgets over which the mouse keeps the menu open.
    void setKeepOpenWidgets(const QVector<QWidget*>& widgets) { m_keepOpenWidgets = widgets; }
    bool mouseWasInside() const { return m_mouseWasInside; }
    QTimer* closeTimer() const { return m_closeTimer; }

public slots:
    void onApplicationStateChanged(Qt::ApplicationState st);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void markInside();

    int m_leaveCloseMode = 0;
    bool m_mouseWasInside = false;
    int m_bottomEdgeY = 0;
    int m_rightEdgeX = 0;
    QPointer<QWidget> m_anchorWidget;
    QVector<QWidget*> m_keepOpenWidgets;
    QTimer* m_closeTimer = nullptr;
};

} // namespace VezEdaviv
