/*
 * Shows several MDI areas side by side in nested splitters and makes them act like one. The areas
 * sit in a flat list with the index of the current one, while the splitter tree, reached through
 * parent widgets, describes the layout. Splitting adds an area to the tree and the list;
 * unsplitting, or an area running empty, removes one from both. Focus changes, the areas'
 * activation signals and direct activation all lead to one subWindowActivated signal, with the
 * last reported window kept to avoid repeats. An application-wide event filter adds Ctrl+Tab
 * across the areas and starts tab drags.
 */
#include "mdi/SplitMdiArea.h"

#include "mdi/DropMdiArea.h"
#include "mdi/TabDragMimeType.h"
#include "utility/GuiToolFunctions.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>

namespace {

QSplitter* splitMdiNewSplitter()
{
    auto* s = new QSplitter;
    s->setObjectName(QStringLiteral("SplitMdiAreaSplitter"));
    s->setChildrenCollapsible(false);
    return s;
}

// A splitter is the direct parent of the widgets added to it, so one step up is enough. The result
// is null for the topmost widget, whose parent is the SplitMdiArea itself.
QSplitter* splitMdiParentSplitter(QWidget* w)
{
    return w ? qobject_cast<QSplitter*>(w->parentWidget()) : nullptr;
}

} // namespace

namespace VezEdaviv {

// The number of levels is the number of splitters above an area and thus limits the nesting. With
// 0 the area itself is the top widget and canSplit() stays false; with 2 there is room for up to
// four areas.
SplitMdiArea::SplitMdiArea(int levels, QWidget* parent)
    : QWidget(parent)
    , m_nLevels(std::max(levels, 0))
{
    DropMdiArea* first = createArea();
    m_pTop = wrapInSplitters(first, m_nLevels);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTop);
    m_areas.append(first);
    m_nCurrArea = 0;
    connect(qApp, &QApplication::focusChanged, this, &SplitMdiArea::on_focusChanged);
    qApp->installEventFilter(this);
    adaptTabBars();
}

SplitMdiArea::~SplitMdiArea()
{
    // The windows go after this part of the object (with the widget's
    // children), and closing them moves the focus: no focus change or
    // application event may reach the areas' list then.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        disconnect(app, nullptr, this, nullptr);
        app->removeEventFilter(this);
    }
}

DropMdiArea* SplitMdiArea::createArea()
{
    auto* area = new DropMdiArea(this);
    setupArea(area);
    connect(area, &QMdiArea::subWindowActivated, this, &SplitMdiArea::on_subWindowActivated);
    return area;
}

// The last splitter made is the outermost: a count of 2 gives splitter(splitter(w)). With 0 the
// widget comes back unchanged.
QWidget* SplitMdiArea::wrapInSplitters(QWidget* w, int count)
{
    for (int i = 0; i < count; ++i) {
        QSplitter* s = splitMdiNewSplitter();
        s->addWidget(w);
        w = s;
    }
    return w;
}

QSplitter* SplitMdiArea::rootSplitter() const
{
    return qobject_cast<QSplitter*>(m_pTop);
}

QMdiArea* SplitMdiArea::currentArea() const
{
    // value() yields null for an index outside the list, so callers get null instead of an
    // assertion.
    return m_areas.value(m_nCurrArea);
}

QMdiArea* SplitMdiArea::area(int index) const
{
    return m_areas.value(index);
}

int SplitMdiArea::areaIndexOf(QMdiArea* area) const
{
    for (int i = 0; i < m_areas.size(); ++i) {
        if (m_areas.at(i) == area)
            return i;
    }
    return -1;
}

// An area has a tab bar just in tabbed view; otherwise this is null, which callers have to expect.
QTabBar* SplitMdiArea::tabBarOf(QMdiArea* area)
{
    return area ? area->findChild<QTabBar*>() : nullptr;
}

void SplitMdiArea::setViewMode(int mode)
{
    if (mode == m_nViewMode)
        return;
    m_nViewMode = mode;
    setupAllAreas();
}

void SplitMdiArea::setTabsMovable(bool movable)
{
    if (movable == m_bTabsMovable)
        return;
    m_bTabsMovable = movable;
    setupAllAreas();
}

void SplitMdiArea::setTabsClosable(bool closable)
{
    if (closable == m_bTabsClosable)
        return;
    m_bTabsClosable = closable;
    setupAllAreas();
}

void SplitMdiArea::setupAllAreas()
{
    for (DropMdiArea* a : qAsConst(m_areas))
        setupArea(a);
    adaptTabBars();
}

// The view mode comes first because it creates or deletes the tab bar that the code below looks
// up. The function runs repeatedly on the same area, so the filter and the connection are removed
// before they are set; a second connection would call on_tabClicked twice per click.
void SplitMdiArea::setupArea(QMdiArea* area)
{
    area->setViewMode(QMdiArea::ViewMode(m_nViewMode));
    area->setTabsMovable(m_bTabsMovable);
    area->setTabsClosable(m_bTabsClosable);
    area->setBackground(m_background);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (QTabBar* bar = tabBarOf(area)) {
        bar->setExpanding(false);
        bar->removeEventFilter(this);
        bar->installEventFilter(this);
        disconnect(bar, nullptr, this, nullptr);
        connect(bar, &QTabBar::tabBarClicked, this, &SplitMdiArea::on_tabClicked);
    }
    updateCloseButtons(area);
}

void SplitMdiArea::updateCloseButtons(QMdiArea* area)
{
    QTabBar* bar = tabBarOf(area);
    if (!bar)
        return;
    for (int i = 0; i < bar->count(); ++i) {
        // Both sides are tried because the style decides where the close button sits.
        for (QTabBar::ButtonPosition side : { QTabBar::RightSide, QTabBar::LeftSide }) {
            if (QWidget* b = bar->tabButton(i, side))
                b->setVisible(m_bTabsClosable);
        }
    }
}

void SplitMdiArea::adaptTabBars()
{
    for (int i = 0; i < m_areas.size(); ++i) {
        QMdiArea* a = m_areas.at(i);
        QTabBar* bar = tabBarOf(a);
        if (!bar)
            continue;
        setStyleProperty(bar, "activeArea", QVariant(i == m_nCurrArea));
        const QList<QMdiSubWindow*> windows = a->subWindowList(QMdiArea::CreationOrder);
        // Tabs and windows are paired by index, and the smaller count guards against a moment in
        // which the two differ.
        const int n = std::min(int(windows.size()), bar->count());
        for (int j = 0; j < n; ++j)
            bar->setTabToolTip(j, QDir::toNativeSeparators(windows.at(j)->windowFilePath()));
    }
}

// Area after area, and within an area in the order of creation. This is also the order in which
// Ctrl+Tab walks through the windows.
QList<QMdiSubWindow*> SplitMdiArea::subWindowList() const
{
    QList<QMdiSubWindow*> all;
    for (DropMdiArea* a : m_areas)
        all += a->subWindowList(QMdiArea::CreationOrder);
    return all;
}

QMdiSubWindow* SplitMdiArea::activeSubWindowOf(QMdiArea* area)
{
    if (!area)
        return nullptr;
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    // A lone window counts as active even if the area does not name a current one.
    if (windows.size() == 1)
        return windows.first();
    return area->currentSubWindow();
}

QMdiSubWindow* SplitMdiArea::addSubWindow(QWidget* widget, Qt::WindowFlags flags, QMdiArea* area, int tabIndex)
{
    if (!area)
        area = currentArea();
    QMdiSubWindow* window = area->addSubWindow(widget, flags);
    if (tabIndex >= 0) {
        QTabBar* bar = tabBarOf(area);
        // The new tab is the last one. With 4 tabs after adding and tabIndex 1, tab 3 moves to 1;
        // with tabIndex 3 it is already in place and 4 > 4 fails.
        if (bar && bar->count() > tabIndex + 1)
            bar->moveTab(bar->count() - 1, tabIndex);
    }
    updateCloseButtons(area);
    connect(window, &QWidget::windowTitleChanged, this, &SplitMdiArea::adaptTabBars);
    return window;
}

void SplitMdiArea::moveSubWindow(QMdiSubWindow* window, QMdiArea* target)
{
    QMdiArea* source = window ? window->mdiArea() : nullptr;
    if (!source || source == target || !target)
        return;
    const bool tabbed = m_nViewMode == QMdiArea::TabbedView;
    // Both areas leave tabbed view for the move, which costs them their tab bars. setupArea()
    // restores the mode and hooks up the new bars, so it has to run for source and target.
    if (tabbed) {
        source->setViewMode(QMdiArea::SubWindowView);
        target->setViewMode(QMdiArea::SubWindowView);
    }
    source->removeSubWindow(window);
    target->addSubWindow(window);
    // A change of parent hides a widget, so the window has to be shown again.
    window->show();
    if (tabbed) {
        setupArea(source);
        setupArea(target);
        adaptTabBars();
    }
    emit si_structureChanged();
}

bool SplitMdiArea::canSplit() const
{
    // A splitter with one child still has its second place free. Without a splitter above the area
    // there is nothing to split.
    QSplitter* s = splitMdiParentSplitter(currentArea());
    return s && s->count() == 1;
}

bool SplitMdiArea::isSplit() const
{
    // Climbs from the current area; a splitter with two children on the way means that there is a
    // neighbour to merge with.
    QWidget* w = currentArea();
    for (int i = 0; i < m_nLevels && w; ++i) {
        QSplitter* s = splitMdiParentSplitter(w);
        if (!s)
            break;
        if (s->count() > 1)
            return true;
        w = s;
    }
    return false;
}

QMdiArea* SplitMdiArea::split(Qt::Orientation orientation)
{
    if (!canSplit())
        return nullptr;
    QSplitter* s = splitMdiParentSplitter(currentArea());
    // Goes up to the outermost splitter that still has one child, so the first split divides the
    // whole widget and later ones divide parts of it.
    while (s != m_pTop) {
        QSplitter* up = splitMdiParentSplitter(s);
        if (!up || up->count() != 1)
            break;
        s = up;
    }
    // The depth of s, with 1 for the top, tells how many splitters the new area still needs to lie
    // as deep as the others. With 2 levels the first split happens at the top: depth 1, one
    // wrapper. The next one happens in an inner splitter: depth 2, no wrapper.
    int depth = 1;
    for (QSplitter* p = s; p != m_pTop && p; p = splitMdiParentSplitter(p))
        ++depth;

    DropMdiArea* area = createArea();
    QWidget* subtree = wrapInSplitters(area, m_nLevels - depth);
    m_areas.append(area);
    s->setOrientation(orientation);
    s->addWidget(subtree);
    // Equal values share the space evenly; the splitter scales them to its real size.
    s->setSizes({ 1, 1 });
    adaptTabBars();
    emit si_structureChanged();
    return area;
}

void SplitMdiArea::unsplit()
{
    if (!isSplit())
        return;
    DropMdiArea* r = m_areas.at(m_nCurrArea);
    QMdiSubWindow* w = activeSubWindowOf(r);
    // The nearest splitter with two children is the one to undo; the single-child splitters below
    // it just keep the nesting depth.
    QSplitter* s = splitMdiParentSplitter(r);
    while (s && s->count() != 2)
        s = splitMdiParentSplitter(s);
    if (!s)
        return;
    // The sibling is the half that does not hold the current area. It may be a whole subtree with
    // several areas.
    QWidget* sibling = s->widget(0);
    if (sibling == r || containsWidget(sibling, r))
        sibling = s->widget(1);

    // The windows must move out first, since deleting the sibling would destroy them with it. The
    // areas are collected and leave the list after the loop, because the loop runs over that list.
    QVector<DropMdiArea*> gone;
    for (DropMdiArea* a : qAsConst(m_areas)) {
        if (!containsWidget(sibling, a))
            continue;
        gone.append(a);
        const QList<QMdiSubWindow*> windows = a->subWindowList(QMdiArea::CreationOrder);
        for (QMdiSubWindow* win : windows)
            moveSubWindow(win, r);
    }
    for (DropMdiArea* a : qAsConst(gone))
        m_areas.removeOne(a);
    // By now the list holds no area of this subtree, so signals sent during the deletion cannot
    // lead to a dying one. The removal may have shifted the current index, which is therefore
    // looked up again.
    delete sibling;
    m_nCurrArea = areaIndexOf(r);
    if (w)
        activateDirect(w, true);
    adaptTabBars();
    emit si_structureChanged();
}

void SplitMdiArea::activateDirect(QMdiSubWindow* window, bool reportWhenHidden)
{
    const int index = areaIndexOf(window->mdiArea());
    if (index < 0)
        return;
    // The index is set before the activation, because on_subWindowActivated() compares the
    // window's area with the current one.
    m_nCurrArea = index;
    m_areas.at(index)->setActiveSubWindow(window);
    window->setFocus(Qt::OtherFocusReason);
    adaptTabBars();
    // While shown, the focus change reports the window through on_focusChanged(). While hidden,
    // that slot ignores changes, so the signal is sent from here.
    if (reportWhenHidden && !m_bShown && window != m_pLastActive) {
        m_pLastActive = window;
        emit subWindowActivated(window);
    }
}

void SplitMdiArea::testAutoUnsplit(QMdiArea* pArea)
{
    // This call arrives queued, so the area may be gone or filled again by now. The search
    // compares pointers without following them and must come before pArea is used.
    const int index = areaIndexOf(pArea);
    if (index < 0 || m_areas.size() < 2 || !pArea->subWindowList().isEmpty())
        return;
    QSplitter* s = splitMdiParentSplitter(pArea);
    while (s && s->count() <= 1)
        s = splitMdiParentSplitter(s);
    if (!s)
        return;
    // The half with the empty area goes as a whole. Its remaining splitters have one child at
    // most, as the climb above passed them, so no other area is lost.
    QWidget* removed = s->widget(0);
    if (!(removed == pArea || containsWidget(removed, pArea)))
        removed = s->widget(1);
    m_areas.removeAt(index);
    delete removed;
    if (index == m_nCurrArea || m_nCurrArea > m_areas.size() - 1) {
        m_nCurrArea = 0;
        setActiveSubWindow(activeSubWindowOf(currentArea()));
    } else if (index < m_nCurrArea) {
        --m_nCurrArea; // the current area keeps being current
    }
    emit si_structureChanged();
}

void SplitMdiArea::setActiveSubWindow(QMdiSubWindow* pWindow)
{
    // Null deactivates in all areas, while the current index stays as it is.
    if (!pWindow) {
        for (DropMdiArea* a : qAsConst(m_areas))
            a->setActiveSubWindow(nullptr);
        return;
    }
    activateDirect(pWindow, true);
}

void SplitMdiArea::on_focusChanged(QWidget*, QWidget* pNew)
{
    // Null arrives when the program loses the focus; the current area is kept then.
    if (!m_bShown || !pNew)
        return;
    for (int i = 0; i < m_areas.size(); ++i) {
        const QList<QMdiSubWindow*> windows = m_areas.at(i)->subWindowList(QMdiArea::CreationOrder);
        for (QMdiSubWindow* win : windows) {
            if (!containsWidget(win, pNew))
                continue;
            m_nCurrArea = i;
            adaptTabBars();
            // The focus change and the area's own signal may both announce the same window; the
            // comparison lets the first one through.
            if (win != m_pLastActive) {
                m_pLastActive = win;
                emit subWindowActivated(win);
            }
            break;
        }
    }
}

void SplitMdiArea::on_subWindowActivated(QMdiSubWindow* pWindow)
{
    if (pWindow) {
        // An area that is not current may activate a window on its own, for example after one was
        // closed; that is not reported.
        if (m_bShown && pWindow->mdiArea() == currentArea() && pWindow != m_pLastActive) {
            m_pLastActive = pWindow;
            emit subWindowActivated(pWindow);
        }
        return;
    }
    if (m_pLastActive) {
        m_pLastActive = nullptr;
        emit subWindowActivated(nullptr);
    }
    // A queued call copies its arguments by type name, so the pointer type has to be registered
    // first; the static makes that happen once. The call is queued because testAutoUnsplit() may
    // delete the very area whose signal is being handled here.
    static const int registered = qRegisterMetaType<QMdiArea*>("QMdiArea*");
    Q_UNUSED(registered)
    if (auto* area = qobject_cast<QMdiArea*>(sender()))
        QMetaObject::invokeMethod(this, "testAutoUnsplit", Qt::QueuedConnection, Q_ARG(QMdiArea*, area));
}

void SplitMdiArea::on_tabClicked(int nInd)
{
    m_nPressedTab = nInd;
}

void SplitMdiArea::showEvent(QShowEvent* pEvent)
{
    // Read first, so that activations caused by showing and maximizing below do not change which
    // window gets the focus at the end.
    QMdiSubWindow* w = activeSubWindowOf(currentArea());
    QWidget::showEvent(pEvent);
    if (m_nViewMode == QMdiArea::TabbedView) {
        for (DropMdiArea* a : qAsConst(m_areas)) {
            const QList<QMdiSubWindow*> windows = a->subWindowList();
            if (windows.size() == 1 && !windows.first()->isMaximized())
                windows.first()->showMaximized();
        }
    }
    // Set before the activation below, so that the focus change it causes is reported by
    // on_focusChanged().
    m_bShown = true;
    reinstallAppFilter();
    if (!w) {
        for (DropMdiArea* a : qAsConst(m_areas))
            a->setActiveSubWindow(nullptr);
        return;
    }
    activateDirect(w, false);
}

void SplitMdiArea::hideEvent(QHideEvent* pEvent)
{
    // Cleared before the base class runs, so that focus changes from here on are not taken for a
    // choice of the user.
    m_bShown = false;
    QWidget::hideEvent(pEvent);
}

void SplitMdiArea::activateNextSubWindow()
{
    const QList<QMdiSubWindow*> list = subWindowList();
    if (list.isEmpty())
        return;
    const int n = list.size();
    const int k = list.indexOf(activeSubWindowOf(currentArea()));
    // Wraps around at the end: with 3 windows, index 2 leads to (2 + 1) % 3 = 0. Without an active
    // window the first one is taken.
    setActiveSubWindow(k < 0 ? list.first() : list.at((k + 1) % n));
}

void SplitMdiArea::activatePreviousSubWindow()
{
    const QList<QMdiSubWindow*> list = subWindowList();
    if (list.isEmpty())
        return;
    const int n = list.size();
    const int k = list.indexOf(activeSubWindowOf(currentArea()));
    // Adding n keeps the operand from going negative: with 3 windows, index 0 leads to (3 + 0 - 1)
    // % 3 = 2.
    setActiveSubWindow(k < 0 ? list.first() : list.at((n + k - 1) % n));
}

void SplitMdiArea::cascadeSubWindows()
{
    currentArea()->cascadeSubWindows();
}

void SplitMdiArea::tileSubWindows()
{
    currentArea()->tileSubWindows();
}

bool SplitMdiArea::closeAllSubWindows()
{
    const QList<QMdiSubWindow*> list = subWindowList();
    // Stops at the first window that refuses to close; the ones before it stay closed.
    for (QMdiSubWindow* w : list) {
        if (!w->close())
            return false;
    }
    return true;
}

void SplitMdiArea::reinstallAppFilter()
{
    // Qt asks the filter installed last first, so removing and installing again puts this one in
    // front.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

bool SplitMdiArea::eventFilter(QObject* pObj, QEvent* pEvent)
{
    // A shown QMdiArea installs its own application filter for Ctrl+Tab,
    // which would run before ours: ours goes in front again afterwards.
    if (pEvent->type() == QEvent::Show && m_areas.contains(qobject_cast<DropMdiArea*>(pObj)))
        QMetaObject::invokeMethod(this, &SplitMdiArea::reinstallAppFilter, Qt::QueuedConnection);
    if (pEvent->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(pEvent);
        // Shift+Tab usually arrives as Key_Backtab, so both keys are checked. Under a modal dialog
        // or an open popup the keys pass through to it.
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && (ke->modifiers() & Qt::ControlModifier)
            && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
            if (ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier))
                activatePreviousSubWindow();
            else
                activateNextSubWindow();
            return true;
        }
    }
    // The result is not used, so the tab bar still gets its events. The filter sits on the
    // application and on the bar, so the same event can come by twice and the handling has to bear
    // a repetition.
    if (auto* bar = qobject_cast<QTabBar*>(pObj))
        handleTabBarEvent(bar, pEvent);
    return QObject::eventFilter(pObj, pEvent);
}

bool SplitMdiArea::handleTabBarEvent(QTabBar* bar, QEvent* event)
{
    if (m_nViewMode != QMdiArea::TabbedView)
        return false;
    DropMdiArea* a = nullptr;
    for (DropMdiArea* candidate : qAsConst(m_areas)) {
        if (containsWidget(candidate, bar)) {
            a = candidate;
            break;
        }
    }
    if (!a)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (QMdiSubWindow* w = activeSubWindowOf(a))
                setActiveSubWindow(w);
            // The filter runs before the tab bar handles the press. The bar then emits
            // tabBarClicked, and on_tabClicked() stores the tab that was hit.
            m_nPressedTab = -1;
        }
        break;
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A drag starts once the pointer leaves the bar with a tab held; inside the bar the
        // movement is left to the bar's own tab moving.
        if ((me->buttons() & Qt::LeftButton) && m_bSplitByDrag && m_nPressedTab >= 0
            && !bar->rect().contains(me->pos()))
            startTabDrag(bar, a, me);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_nPressedTab = -1;
        break;
    default:
        break;
    }
    return false;
}

void SplitMdiArea::startTabDrag(QTabBar* bar, DropMdiArea* source, QMouseEvent* move)
{
    setActiveSubWindow(activeSubWindowOf(source));
    // A drag needs somewhere to go: another area, or a split of this one, which takes a second tab
    // to leave behind.
    if (!(m_areas.size() > 1 || (bar->count() > 1 && canSplit())))
        return;

    // End the tab bar's own tab moving; the release clears the pressed tab.
    const int pressed = m_nPressedTab;
    QMouseEvent release(QEvent::MouseButtonRelease, move->localPos(), move->windowPos(), move->screenPos(),
                        Qt::LeftButton, move->buttons() & ~Qt::LeftButton, move->modifiers());
    QCoreApplication::sendEvent(bar, &release);
    m_nPressedTab = pressed;

    auto* drag = new QDrag(source);
    auto* mime = new QMimeData;
    // The data is empty because the format alone marks a tab drag. The window is found as the
    // active one of the current area, set at the top of this function.
    mime->setData(tabDragMimeType, QByteArray());
    drag->setMimeData(mime);
    QIcon icon = m_dragIcon;
    if (icon.isNull())
        icon = bar->tabIcon(m_nPressedTab);
    if (!icon.isNull())
        drag->setPixmap(icon.pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off));

    // exec() runs an event loop in which areas can come and go, so the loops use a copy.
    // Afterwards an area is touched only if the list still has it.
    const QVector<DropMdiArea*> areas = m_areas;
    for (DropMdiArea* a : areas)
        a->disableChildDrops();
    drag->exec(Qt::MoveAction);
    for (DropMdiArea* a : areas) {
        if (m_areas.contains(a)) {
            a->restoreChildDrops();
            a->clearDropMode();
        }
    }
    // The release went to the drag, not to the tab bar, so the pressed tab is cleared here;
    // otherwise the next move event could start another drag.
    m_nPressedTab = -1;
}

} // namespace VezEdaviv
