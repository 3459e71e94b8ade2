#pragma once

#include <QBrush>
#include <QIcon>
#include <QMdiArea>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QMdiSubWindow;
class QSplitter;
class QTabBar;

namespace VezEdaviv {

class DropMdiArea;

// The document area: one or more MDI areas in nested splitters that behave as
// one (one current area, one active sub-window, window cycling over all
// areas, Ctrl+Tab anywhere, tab bars marking the current area). The current
// area can be split and joined again; an area whose last sub-window goes away
// is removed. In tabbed view tabs can be dragged between areas.
class SplitMdiArea : public QWidget
{
    Q_OBJECT
public:
    // Every area sits below `levels` splitters, so at most 2^levels areas exist.
    explicit SplitMdiArea(int levels, QWidget* parent = nullptr);
    ~SplitMdiArea() override;

    void setViewMode(int mode);
    int viewMode() const { return m_nViewMode; }
    void setTabsMovable(bool movable);
    void setTabsClosable(bool closable);
    void setSplitByDrag(bool on) { m_bSplitByDrag = on; }
    bool splitByDrag() const { return m_bSplitByDrag; }
    void setDragIcon(const QIcon& icon) { m_dragIcon = icon; }

    QMdiArea* currentArea() const;
    int currentAreaIndex() const { return m_nCurrArea; }
    int areaCount() const { return m_areas.size(); }
    QMdiArea* area(int index) const;
    QList<QMdiSubWindow*> subWindowList() const;
    static QMdiSubWindow* activeSubWindowOf(QMdiArea* area);
    QMdiSubWindow* addSubWindow(QWidget* widget, Qt::WindowFlags flags = Qt::WindowFlags(), QMdiArea* area = nullptr,
                                int tabIndex = -1);
    void moveSubWindow(QMdiSubWindow* window, QMdiArea* target);

    bool canSplit() const;
    bool isSplit() const;
    QMdiArea* split(Qt::Orientation orientation);
    void unsplit();

    // The first tab bar inside the area (tabbed view), or none.
    static QTabBar* tabBarOf(QMdiArea* area);

signals:
    void subWindowActivated(QMdiSubWindow* pWindow);
    void si_structureChanged();

public slots:
    void setActiveSubWindow(QMdiSubWindow* pWindow);
    void activateNextSubWindow();
    void activatePreviousSubWindow();
    void cascadeSubWindows();
    void tileSubWindows();
    bool closeAllSubWindows();

protected slots:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void on_subWindowActivated(QMdiSubWindow* pWindow);
    void on_focusChanged(QWidget* pOld, QWidget* pNew);
    void on_tabClicked(int nInd);
    void testAutoUnsplit(QMdiArea* pArea);
    void adaptTabBars();

private:
    friend class DropMdiArea;
    DropMdiArea* createArea();
    QWidget* wrapInSplitters(QWidget* w, int count);
    void setupArea(QMdiArea* area);
    void setupAllAreas();
    void reinstallAppFilter();
    void updateCloseButtons(QMdiArea* area);
    QSplitter* rootSplitter() const;
    int areaIndexOf(QMdiArea* area) const;
    void activateDirect(QMdiSubWindow* window, bool reportWhenHidden);
    bool handleTabBarEvent(QTabBar* bar, QEvent* event);
    void startTabDrag(QTabBar* bar, DropMdiArea* source, QMouseEvent* move);

    int m_nLevels;
    QVector<DropMdiArea*> m_areas;
    int m_nCurrArea = 0;
    int m_nViewMode = 0;
    bool m_bTabsMovable = false;
    bool m_bTabsClosable = false;
    QBrush m_background = QBrush(QColor(160, 160, 160, 255));
    bool m_bSplitByDrag = false;
    QIcon m_dragIcon;
    int m_nPressedTab = -1;
    QPointer<QMdiSubWindow> m_pLastActive;
    bool m_bShown = false;
    QWidget* m_pTop = nullptr; // the root splitter, or the area when there are no levels
};

} // namespace VezEdaviv
