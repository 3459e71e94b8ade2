/*
 * Opens panel menus at a real window and checks when they trigger their action, what data the
 * action then holds and what closes them. A PanelMenu joins a TabbedMenu, a widget action and the
 * panel with its widgets; ButtonPanelMenu adds rows of tool buttons. Most tests show the menu,
 * send it key, mouse or application events and look at the action's signal and the menu's
 * visibility. Closing may come later through the event loop, so it is often awaited with
 * waitUntil().
 */
#include "popup/PanelMenu.h"
#include "popup/TabbedMenu.h"

#include "TestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using VezEdaviv::ButtonPanelMenu;
using VezEdaviv::PanelMenu;
using VezEdaviv::TabbedMenu;
using VezEdaviv::myWidgetAction;

namespace panelmenutest {

// A window with an anchor button at a known place.
struct AnchorWindow
{
    AnchorWindow()
    {
        window.setGeometry(100, 100, 400, 300);
        anchor = new QToolButton(&window);
        anchor->setGeometry(20, 20, 90, 30);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
    QToolButton* anchor = nullptr;
};

// Sends the event straight to the menu while the real cursor stays where it is. This way points
// outside the menu reach it as well.
void moveMouseInMenu(QMenu* menu, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, menu->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &move);
}

// A panel menu of the anchor window, shown below the anchor button.
std::unique_ptr<PanelMenu> shownPanelMenu(AnchorWindow& w, int leaveCloseMode)
{
    std::unique_ptr<PanelMenu> pm(new PanelMenu(&w.window));
    auto* filler = new QWidget;
    // The fixed size makes the menu large enough for the point (10, 10) to lie inside it in the
    // mouse tests.
    filler->setFixedSize(160, 100);
    pm->layout()->addWidget(filler);
    pm->menu()->setLeaveCloseMode(leaveCloseMode);
    pm->menu()->setAnchorWidget(w.anchor);
    // The menu's top-left corner meets the anchor's bottom-left one. The anchor, 90 wide and 30
    // high, thus covers y from -30 to -1 in menu coordinates, and (30, -15) is over it.
    pm->menu()->popup(w.anchor->mapToGlobal(QPoint(0, w.anchor->height())));
    (void)QTest::qWaitForWindowExposed(pm->menu());
    return pm;
}

} // namespace panelmenutest

using namespace panelmenutest;

TEST(PanelMenu, ReturnTriggersWithStoredDataAndClosesTheCascade)
{
    AnchorWindow w;
    auto* outer = new QMenu(&w.window);
    // The outer menu is the parent, so the panel menu can be opened as its submenu and both have
    // to close together.
    PanelMenu pm(outer);
    pm.menu()->setTitle(QStringLiteral("Panel"));
    outer->addMenu(pm.menu());
    QSignalSpy triggered(pm.action(), &QAction::triggered);

    outer->popup(w.window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(outer));
    // The panel menu opens from its entry in the outer menu, as by the user.
    outer->setActiveAction(pm.menu()->menuAction());
    QTest::keyClick(outer, Qt::Key_Right);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pm.menu()->isVisible(); }));

    // Return stores nothing itself: the action is triggered with the data set beforehand, which
    // must still be 17 afterwards.
    pm.action()->setData(17);
    QTest::keyClick(pm.action()->panel(), Qt::Key_Return);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(pm.action()->data().toInt(), 17);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !outer->isVisible() && !pm.menu()->isVisible(); }));
}

TEST(PanelMenu, PanelButtonClickStoresTheButtonTriggersOnceAndCloses)
{
    AnchorWindow w;
    ButtonPanelMenu bpm(w.anchor, 2);
    auto* first = new QToolButton;
    // Has to be set before addWidget(), which passes the icon size of the first button on to all
    // rows.
    first->setIconSize(QSize(40, 40));
    auto* second = new QToolButton;
    bpm.addWidget(first, 0);
    bpm.addWidget(second, 1);
    ASSERT_EQ(bpm.rows().size(), 2);
    EXPECT_EQ(bpm.rows().at(1)->iconSize(), QSize(40, 40)); // the first button sets every row
    EXPECT_EQ(bpm.rows().at(0)->focusProxy(), first);
    QSignalSpy triggered(bpm.action(), &QAction::triggered);

    bpm.menu()->popup(w.anchor->mapToGlobal(QPoint(0, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bpm.menu()));
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    // The clicked button itself is the data, so a receiver can tell which one it was. It is stored
    // as a QObject pointer and has to be read as one.
    EXPECT_EQ(bpm.action()->data().value<QObject*>(), second);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !bpm.menu()->isVisible(); }));
}

TEST(PanelMenu, AddWidgetOutsideTheRowsDoesNothing)
{
    QWidget owner;
    ButtonPanelMenu bpm(&owner, 2);
    auto* button = new QToolButton(&owner);
    // With two rows only 0 and 1 are valid. For 2 the button is neither put into a row nor
    // connected, so the click below triggers nothing.
    bpm.addWidget(button, 2);
    QSignalSpy triggered(bpm.action(), &QAction::triggered);
    for (QToolBar* row : bpm.rows())
        EXPECT_FALSE(row->isAncestorOf(button));
    EXPECT_EQ(bpm.rows().at(0)->focusProxy(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 0);
}

// leaveCloseMode 1 and 2: each case moves the mouse along the points (menu
// coordinates; the anchor lies above the menu's top-left corner) and checks
// the menu at once and after the close delay.
TEST(PanelMenu, LeavingTheMenuClosesItAsTheModeSays)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<QPoint> moves; // x, y relative to the menu's bottom-right (positive) or top-left
        bool openAtOnce;
        bool openAfterDelay;
    };
    // Coordinates: a point (dx, dy) with dx >= 1000 means menu width + (dx - 1000).
    const std::vector<Case> cases = {
        {"near the menu: closes after the delay", 1, {{10, 10}, {1000 + 10, 10}}, true, false},
        {"near, then back inside: stays", 1, {{10, 10}, {1000 + 10, 10}, {10, 10}}, true, true},
        {"far away: closes at once", 1, {{10, 10}, {1000 + 300, 10}}, false, false},
        {"over the anchor: stays", 1, {{10, 10}, {30, -15}}, true, true},
        {"mode 2, never inside: stays", 2, {{1000 + 300, 10}, {1000 + 10, 10}}, true, true},
        {"mode 2, inside then far: closes", 2, {{10, 10}, {1000 + 300, 10}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Window and menu are new in each case, because mode 2 depends on whether the mouse has
        // been inside before.
        AnchorWindow w;
        auto pm = shownPanelMenu(w, c.mode);
        TabbedMenu* menu = pm->menu();
        ASSERT_TRUE(menu->isVisible());
        for (QPoint p : c.moves) {
            // The real width is known only once the menu is shown. In a menu 170 wide, 1010
            // becomes 180, ten pixels to the right of its edge.
            if (p.x() >= 1000)
                p.setX(menu->width() + p.x() - 1000);
            moveMouseInMenu(menu, p);
        }
        // Checked before any event loop runs, so a delayed close cannot have happened yet.
        EXPECT_EQ(menu->isVisible(), c.openAtOnce);
        // The menu is still open here only because the close timer is running.
        if (c.openAtOnce && !c.openAfterDelay)
            EXPECT_TRUE(menu->closeTimer() && menu->closeTimer()->isActive());
        if (c.openAtOnce) {
            // A menu that stays needs no waiting: without an active timer no delayed close is
            // pending.
            if (c.openAfterDelay)
                EXPECT_FALSE(menu->closeTimer() && menu->closeTimer()->isActive());
            else
                EXPECT_TRUE(testsupport::waitUntil([&] { return !menu->isVisible(); }, 20000));
        }
        // For a menu that closed at once this also confirms that it has not come back.
        EXPECT_EQ(menu->isVisible(), c.openAfterDelay);
        menu->close();
    }
}

TEST(PanelMenu, LeavingTheApplicationClosesThePopup)
{
    AnchorWindow w;
    auto pm = shownPanelMenu(w, 0);
    ASSERT_TRUE(pm->menu()->isVisible());
    // The signal is emitted by hand, as the test cannot switch applications. The active state
    // comes first, to show that not every change of state closes the popup.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(pm->menu()->isVisible());
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(pm->menu()->isVisible());
}

TEST(PanelMenu, ListSlotsStoreOnlySelectableItems)
{
    QWidget owner;
    PanelMenu pm(&owner);
    myWidgetAction* action = pm.action();
    QSignalSpy triggered(action, &QAction::triggered);
    QListWidget list;
    auto* item = new QListWidgetItem(QStringLiteral("Sopran"), &list);
    item->setData(Qt::UserRole, 5);

    struct Case
    {
        const char* name;
        bool selectable;
        Qt::CheckState check;
        // The parameter type selects the overload of onSelect that takes an item; the one for a
        // number is called after the loop.
        void (myWidgetAction::*slot)(QListWidgetItem*);
        int triggers;
        QVariant data;
    };
    const Case cases[] = {
        {"onSelect, selectable", true, Qt::Unchecked, &myWidgetAction::onSelect, 1, 5},
        {"onSelect, unselectable", false, Qt::Unchecked, &myWidgetAction::onSelect, 0, QVariant()},
        {"onSelectString, selectable", true, Qt::Unchecked, &myWidgetAction::onSelectString, 1,
         QStringLiteral("Sopran")},
        {"onSelectString, unselectable", false, Qt::Unchecked, &myWidgetAction::onSelectString, 0, QVariant()},
        {"onChange, checked", true, Qt::Checked, &myWidgetAction::onChange, 1, 5},
        {"onChange, unchecked", true, Qt::Unchecked, &myWidgetAction::onChange, 0, QVariant()},
        {"onChange, checked but unselectable", false, Qt::Checked, &myWidgetAction::onChange, 0, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that an invalid value afterwards proves that the slot stored
        // nothing.
        action->setData(QVariant());
        triggered.clear();
        // Both variants stay enabled and checkable, so the selectable flag is the only difference.
        item->setFlags(c.selectable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable)
                                    : (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
        // The list is not connected to the action, so the change of the check mark triggers
        // nothing; only the call of the slot below can.
        item->setCheckState(c.check);
        (action->*c.slot)(item);
        EXPECT_EQ(triggered.count(), c.triggers);
        EXPECT_EQ(action->data(), c.data);
    }
    action->onSelect(42);
    EXPECT_EQ(action->data().toInt(), 42);
}

TEST(PanelMenu, ShownPanelFocusesItsListAndCentresTheItem)
{
    AnchorWindow w;
    PanelMenu pm(&w.window);
    auto* list = new QListWidget;
    for (int i = 0; i < 40; ++i)
        new QListWidgetItem(QString::number(i), list);
    pm.layout()->addWidget(list);
    pm.action()->panel()->setPanelFocusWidget(list);
    // Handed over while the menu is still hidden; the panel has to apply it when it is shown,
    // which also emits onPopup once.
    pm.action()->panel()->setCurrentItem(list->item(30));
    QSignalSpy popped(pm.action()->panel(), &VezEdaviv::myActPanel::onPopup);
    pm.menu()->popup(w.window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pm.menu()));
    EXPECT_EQ(popped.count(), 1);
    EXPECT_EQ(list->currentItem(), list->item(30));
    EXPECT_EQ(pm.action()->panel()->focusProxy(), list);
    pm.menu()->close();
}

TEST(PanelMenu, AnchorEdgesPlaceTheMenuOnShow)
{
    AnchorWindow w;
    PanelMenu pm(&w.window);
    auto* filler = new QWidget;
    filler->setFixedSize(120, 80);
    pm.layout()->addWidget(filler);
    // The edges set here win over the position given to popup().
    pm.menu()->setBottomEdgeY(400);
    pm.menu()->setRightEdgeX(500);
    pm.menu()->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pm.menu()));
    // QRect::bottom() is the last row inside, 399 here, so 1 is added to get the edge; the right
    // side works the same way.
    EXPECT_EQ(pm.menu()->geometry().bottom() + 1, 400);
    EXPECT_EQ(pm.menu()->geometry().right() + 1, 500);
    pm.menu()->close();
}

TEST(PanelMenu, PressOnTheAnchorButtonReportsItUntoggled)
{
    AnchorWindow w;
    w.anchor->setCheckable(true);
    w.anchor->setChecked(true);
    auto pm = shownPanelMenu(w, 0);
    QSignalSpy toggled(w.anchor, &QAbstractButton::toggled);
    // The press goes to the open menu, not to the button beneath it, so the anchor's point is
    // turned into menu coordinates. It lies above the menu and has a negative y.
    const QPoint onAnchor = pm->menu()->mapFromGlobal(w.anchor->mapToGlobal(QPoint(5, 5)));
    QMouseEvent press(QEvent::MouseButtonPress, onAnchor, pm->menu()->mapToGlobal(onAnchor), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pm->menu(), &press);
    ASSERT_EQ(toggled.count(), 1);
    // The menu lets the anchor report toggled(false) without unchecking it, so a receiver must go
    // by the signal's argument and not by isChecked().
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(w.anchor->isChecked()); // the check state itself stays
}

TEST(PanelMenu, HoverResynchronisationEntersTheButtonUnderTheCursor)
{
    AnchorWindow w;
    auto* other = new QToolButton(&w.window);
    other->setGeometry(200, 20, 60, 30);
    other->show();
    std::map<QObject*, std::vector<QEvent::Type>> seen;
    struct Recorder : QObject
    {
        std::map<QObject*, std::vector<QEvent::Type>>* seen;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Enter || e->type() == QEvent::Leave)
                (*seen)[o].push_back(e->type());
            // The events are only recorded and still reach the buttons.
            return false;
        }
    } recorder;
    recorder.seen = &seen;
    w.anchor->installEventFilter(&recorder);
    other->installEventFilter(&recorder);
    QCursor::setPos(w.anchor->mapToGlobal(QPoint(10, 10)));
    if (QCursor::pos() != w.anchor->mapToGlobal(QPoint(10, 10)))
        GTEST_SKIP() << "the platform does not move the cursor";
    // The test runs no event loop after moving the cursor, so the Enter has to come from this
    // call, delivered directly.
    VezEdaviv::syncToolButtonHover(&w.window);
    EXPECT_EQ(seen[w.anchor], std::vector<QEvent::Type>{QEvent::Enter});
    // The button away from the cursor must not even get a Leave. The lookup makes an empty list if
    // nothing was recorded.
    EXPECT_TRUE(seen[other].empty());
}

TEST(PanelMenu, TabMovesBetweenThePanelsWidgets)
{
    AnchorWindow w;
    PanelMenu pm(&w.window);
    auto* first = new QToolButton;
    auto* second = new QToolButton;
    first->setFocusPolicy(Qt::StrongFocus);
    second->setFocusPolicy(Qt::StrongFocus);
    pm.layout()->addWidget(first);
    pm.layout()->addWidget(second);
    pm.menu()->popup(w.window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pm.menu()));
    // the panel gives the focus to its first child (the popup's focus widget)
    ASSERT_TRUE(testsupport::waitUntil([&] { return pm.menu()->focusWidget() == first; }, 20000));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(pm.menu()->focusWidget(), second);
    // Tab has to stay within the panel: it moves the focus but must not close the menu.
    EXPECT_TRUE(pm.menu()->isVisible());
    pm.menu()->close();
}
