/*
 * Tests a menu that hosts an arbitrary widget: where it lands on the screen and how it treats
 * keys, clicks and focus. Four cases build a popup with two line edits and two default buttons,
 * open the menu at a point and wait until it is visible before they send input or compare
 * geometry. The position and focus chain helpers are called directly. The last case starts from a
 * tool bar action and ends in the menu's own blocking loop.
 */
#include "popup/PopupWidget.h"
#include "popup/QMenuX.h"
#include "popup/WidgetMenu.h"

#include "TestSupport.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct WidgetMenuFixture
{
    WidgetMenuFixture()
    {
        popup = new VezEdaviv::PopupWidget;
        popup->setFixedSize(120, 80);
        auto* layout = new QVBoxLayout(popup);
        edit1 = new QLineEdit;
        edit2 = new QLineEdit;
        ok1 = new QPushButton(QStringLiteral("ok1"));
        ok2 = new QPushButton(QStringLiteral("ok2"));
        // Both buttons can stay default at once because no QDialog is above them; a dialog would
        // keep a single main default. The Return test needs two.
        ok1->setDefault(true);
        ok2->setDefault(true);
        layout->addWidget(edit1);
        layout->addWidget(edit2);
        layout->addWidget(ok1);
        layout->addWidget(ok2);
        menu = qobject_cast<VezEdaviv::QMenuX*>(VezEdaviv::createWidgetMenu(popup, &owner));
    }
    QWidget owner;
    VezEdaviv::PopupWidget* popup;
    QLineEdit* edit1;
    QLineEdit* edit2;
    QPushButton* ok1;
    QPushButton* ok2;
    VezEdaviv::QMenuX* menu;
};

} // namespace

TEST(WidgetMenu, FitPosOnScreenAtTheEdges)
{
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        QPoint pos;
        QSize size;
        QPoint expected;
    };
    // QRect::right() is left + width - 1, so the limit is written as left + width. On an area 800
    // pixels wide starting at 0, x = 789 with width 100 would end at 889 and is moved to 700. The
    // plain 10 and 20 come back unchanged only if the available area begins no further in than
    // that.
    const Case cases[] = {
        { QPoint(10, 20), QSize(100, 50), QPoint(10, 20) },
        { QPoint(r.right() - 10, 20), QSize(100, 50), QPoint(r.left() + r.width() - 100, 20) },
        { QPoint(10, r.bottom()), QSize(100, 50), QPoint(10, r.top() + r.height() - 50) },
        { QPoint(r.left() - 30, r.top() - 5), QSize(100, 50), r.topLeft() },
        // wider than the screen: aligned to its right edge
        { QPoint(50, 10), QSize(r.width() + 40, 50), QPoint(r.left() - 40, 10) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(VezEdaviv::fitPosOnScreen(c.pos, c.size, nullptr), c.expected) << c.pos.x() << "," << c.pos.y();
}

TEST(WidgetMenu, AMenuAtTheScreenEdgeMovesInside)
{
    WidgetMenuFixture f;
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    // Counting the point itself, 6 pixels remain in each direction, while the popup alone is 120
    // by 80, so the menu has to shift both ways to end flush with the area.
    f.menu->popup(QPoint(r.right() - 5, r.bottom() - 5));
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.menu->isVisible(); }));
    const QRect g = f.menu->frameGeometry();
    EXPECT_EQ(g.right(), r.right());
    EXPECT_EQ(g.bottom(), r.bottom());
    f.menu->close();
}

TEST(WidgetMenu, SuppressedAdaptationKeepsTheOwnersPosition)
{
    WidgetMenuFixture f;
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    f.menu->suppressAdaptGeomOnEachVis();
    f.menu->popup(QPoint(10, 10));
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.menu->isVisible(); }));
    f.menu->hide();
    // The first popup at (10, 10) fits anyway. It is the second show, after the move to a point
    // near the corner, that tells whether the position is left alone.
    const QPoint outside(r.right() - 5, r.bottom() - 5);
    f.menu->move(outside);
    f.menu->show();
    EXPECT_EQ(f.menu->pos(), outside);
    f.menu->hide();
}

TEST(WidgetMenu, ReturnClicksEveryDefaultButtonAndTheMenuStaysOpen)
{
    WidgetMenuFixture f;
    f.menu->popup(QPoint(100, 100));
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.menu->isVisible(); }));
    // The keys go to the menu, not to a button. The counts add up: 1 after Return, 2 after the
    // keypad's Enter, still 2 after Shift+Return.
    QSignalSpy c1(f.ok1, &QPushButton::clicked);
    QSignalSpy c2(f.ok2, &QPushButton::clicked);
    QTest::keyClick(f.menu, Qt::Key_Return);
    EXPECT_EQ(c1.count(), 1);
    EXPECT_EQ(c2.count(), 1);
    EXPECT_TRUE(f.menu->isVisible());
    QTest::keyClick(f.menu, Qt::Key_Enter, Qt::KeypadModifier); // the keypad does not count as a modifier
    EXPECT_EQ(c1.count(), 2);
    QTest::keyClick(f.menu, Qt::Key_Return, Qt::ShiftModifier); // the menu's own handling
    EXPECT_EQ(c1.count(), 2);
    f.menu->close();
}

TEST(WidgetMenu, BackgroundClickAltAndTabStayInsideThePopup)
{
    WidgetMenuFixture f;
    f.menu->popup(QPoint(100, 100));
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.menu->isVisible(); }));
    // A click on an empty spot of the popup.
    QTest::mouseClick(f.popup, Qt::LeftButton, Qt::NoModifier, QPoint(f.popup->width() - 2, f.popup->height() - 2));
    EXPECT_TRUE(f.menu->isVisible());
    QTest::keyClick(f.menu, Qt::Key_Alt);
    EXPECT_TRUE(f.menu->isVisible());
    // The focus went to the first focusable widget; Tab moves to the next.
    EXPECT_TRUE(f.edit1->hasFocus());
    QTest::keyClick(f.edit1, Qt::Key_Tab);
    EXPECT_TRUE(f.edit2->hasFocus());
    EXPECT_TRUE(f.menu->isVisible());
    f.menu->close();
}

TEST(WidgetMenu, FocusChainSearchStaysInTheContainer)
{
    QWidget top;
    // Widgets join the window's focus chain in the order of creation, here a, box, b, c, and the
    // chain is a ring. box has no focus policy, so the step from a passes over it to b. From b the
    // ring would lead round to a again if box did not bound the search.
    auto* a = new QLineEdit(&top);
    auto* box = new QWidget(&top);
    auto* b = new QLineEdit(box);
    auto* c = new QLineEdit(box);
    c->setEnabled(false);
    top.show();
    EXPECT_EQ(VezEdaviv::nextFocusWidget(a, nullptr), b);
    EXPECT_EQ(VezEdaviv::nextFocusWidget(b, box), nullptr); // c disabled, a outside the box
    EXPECT_EQ(VezEdaviv::previousFocusWidget(b, nullptr), a);
    EXPECT_TRUE(VezEdaviv::isFocusable(a));
    EXPECT_FALSE(VezEdaviv::isFocusable(c));
}

TEST(WidgetMenu, ShowActionMenuSwitchesToThePageOfItsToolBar)
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("first"));
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar;
    layout->addWidget(bar);
    tabs.addTab(page, QStringLiteral("second"));
    auto* action = bar->addAction(QStringLiteral("zoom"));
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    QWidget* content = new VezEdaviv::PopupWidget;
    content->setFixedSize(50, 50);
    auto* menu = static_cast<QMenu*>(VezEdaviv::createWidgetMenu(content, button));
    button->setMenu(menu);
    tabs.show();
    // The bar sits on the second page while the first is current, so index 1 afterwards has to
    // come from showActionMenu.
    EXPECT_EQ(tabs.currentIndex(), 0);

    // The menu runs its own loop; it is closed once it is up (well after its
    // show, which processes events itself while fitting onto the screen).
    bool shown = false;
    // The timer repeats, so a tick that comes before the menu is visible does nothing and the next
    // one tries again. It has to be started before showActionMenu, which blocks while the menu is
    // open.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (menu->isVisible()) {
            shown = true;
            menu->close();
        }
    });
    closer.start(300);
    VezEdaviv::showActionMenu(action);
    closer.stop();
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_TRUE(shown);

    QAction loose(QStringLiteral("not in a tool bar"), nullptr);
    VezEdaviv::showActionMenu(&loose); // nothing happens
}
