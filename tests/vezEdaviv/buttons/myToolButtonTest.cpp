/*
 * Drives a tool button inside real windows with synthetic key, mouse and enter events, then reads
 * back focus, popups, signals, size hints and painted pixels. sendMouse delivers a mouse event
 * straight to a widget, and popupDuring wraps an action that may block in a popup, so a test can
 * assert which popup opened or that none did. Windows are exposed before input is sent, and made
 * active where focus is compared, because the application has no focus widget while it is
 * inactive. The window's keyboard-focus flag matters too: it decides whether a key acts or merely
 * reveals the focus.
 */
#include "buttons/myToolButton.h"
#include "popup/PanelMenu.h"
#include "popup/TabbedMenu.h"

#include "TestSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using VezEdaviv::myToolButton;

namespace mytoolbuttontest {

// Goes through sendEvent, so the widget has finished handling the event on return; if the press
// opens a blocking menu, that is only after the menu has closed.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos)
{
    // Qt reports the buttons as they are after the event: a press includes the left button, a
    // release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Runs a blocking action and closes the popup that opens meanwhile; returns
// the popup that was open.
QWidget* popupDuring(const std::function<void()>& action)
{
    QWidget* seen = nullptr;
    bool looked = false;
    // Armed before the action, because the action may not return until the popup closes; the
    // popup's own event loop then fires the timer. If nothing blocks, the timer fires in the wait
    // further down.
    QTimer::singleShot(50, [&] {
        looked = true;
        // Stays null when nothing has opened, which is how callers assert that a popup was
        // refused.
        seen = QApplication::activePopupWidget();
        if (seen)
            seen->close();
    });
    action();
    // The look may come late on a busy machine; it must have come before
    // its captures go out of scope.
    EXPECT_TRUE(testsupport::waitUntil([&] { return looked; }, 20000));
    // Lets events queued by the closing popup run before the caller sends its next input.
    QTest::qWait(30);
    return seen;
}

} // namespace mytoolbuttontest

using namespace mytoolbuttontest;

// With the window's keyboard-focus flag clear, the first key is used up by setting the flag; the
// same key then clicks. A fresh window per key keeps the flag of one round out of the next.
TEST(myToolButton, FirstReturnOrSpaceOnlyShowsTheFocus)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        QWidget window;
        auto* b = new myToolButton(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setAttribute(Qt::WA_KeyboardFocusChange, false);
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QTest::keyClick(b, key);
        EXPECT_EQ(clicked.count(), 0);
        EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
        QTest::keyClick(b, key);
        EXPECT_EQ(clicked.count(), 1);
    }
}

// A grid of 3 x 3 cells: row 0 holds b00, b01 and an empty cell; row 1 b10,
// b11, b12; row 2 b20, a button without focus, b22.
TEST(myToolButton, ArrowKeysStepThroughTheGrid)
{
    QWidget window;
    auto* grid = new QGridLayout(&window);
    std::map<QString, myToolButton*> b;
    const char* names[3][3] = {{"b00", "b01", nullptr}, {"b10", "b11", "b12"}, {"b20", "nofocus", "b22"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Skipping the null name leaves cell (0, 2) without a layout item, unlike "nofocus",
            // which is a real button that refuses focus. The cases below need both kinds of gap.
            if (!names[r][c])
                continue;
            auto* button = new myToolButton(&window);
            button->setObjectName(QLatin1String(names[r][c]));
            button->setFocusPolicy(QString(QLatin1String(names[r][c])) == QLatin1String("nofocus") ? Qt::NoFocus
                                                                                                  : Qt::StrongFocus);
            grid->addWidget(button, r, c);
            b[button->objectName()] = button;
        }
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Focus is compared through the application, which needs an active window.
    QApplication::setActiveWindow(&window);

    struct Case
    {
        const char* from;
        Qt::Key key;
        const char* to;
    };
    // A sideways step goes past an unusable cell: from b20 it skips column 1 and lands on b22. A
    // downward step keeps its column: b11 meets "nofocus" in the last row and stays, although b20
    // and b22 on either side would take focus.
    const Case cases[] = {
        {"b00", Qt::Key_Right, "b01"},
        {"b01", Qt::Key_Right, "b12"},  // the empty cell, then on in the row below
        {"b12", Qt::Key_Right, "b12"},  // from the last column at once: nothing
        {"b10", Qt::Key_Left, "b10"},   // from the first column at once: nothing
        {"b11", Qt::Key_Down, "b11"},   // the cell below takes no focus, the last row ends the step
        {"b10", Qt::Key_Down, "b20"},
        {"b00", Qt::Key_Up, "b00"},
        {"b22", Qt::Key_Up, "b12"},
        {"b20", Qt::Key_Right, "b22"},  // over the button without focus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        b[QLatin1String(c.from)]->setFocus();
        // Focus may arrive late while the window is still being activated, and a key sent too
        // early would start from the wrong cell.
        ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == b[QLatin1String(c.from)]; }));
        QTest::keyClick(b[QLatin1String(c.from)], c.key);
        EXPECT_EQ(QApplication::focusWidget(), b[QLatin1String(c.to)]);
        // Holds for steps that go nowhere as well. The flag isn't cleared between cases, so from
        // the second case on this shows that it stays set.
        EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
    }
}

TEST(myToolButton, DownReachesTheNearestButtonOfTheNextToolBarRow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* top = new QToolBar(&window);
    auto* bottom = new QToolBar(&window);
    layout->addWidget(top);
    layout->addWidget(bottom);
    QVector<myToolButton*> upper, lower;
    for (int i = 0; i < 4; ++i) {
        auto* u = new myToolButton(top);
        // Two upper buttons of 40 pixels span one lower button of 80. Leaving out margins and
        // spacing, the upper centres are at 20, 60, 100 and 140, the lower ones at 40 and 120.
        // Upper 2 is thus 60 away from lower 0 but 20 from lower 1.
        u->setFixedSize(40, 30);
        u->setFocusPolicy(Qt::StrongFocus);
        top->addWidget(u);
        upper.append(u);
    }
    for (int i = 0; i < 2; ++i) {
        auto* l = new myToolButton(bottom);
        l->setFixedSize(80, 30);
        l->setFocusPolicy(Qt::StrongFocus);
        bottom->addWidget(l);
        lower.append(l);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    // upper 0 and 1 lie over lower 0, upper 2 and 3 over lower 1
    const int expected[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        upper[i]->setFocus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return upper[i]->hasFocus(); }));
        QTest::keyClick(upper[i], Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), lower[expected[i]]);
    }
    // and back up to the nearest of the row above
    lower[1]->setFocus();
    QTest::keyClick(lower[1], Qt::Key_Up);
    QWidget* f = QApplication::focusWidget();
    // The centre of lower 1 is equally far from upper 2 and upper 3, so either one is a correct
    // answer.
    EXPECT_TRUE(f == upper[2] || f == upper[3]);
}

TEST(myToolButton, ClearingProceedStopsKeyboardAndHoverOpeningButNotThePress)
{
    QWidget window;
    window.resize(200, 100);
    auto* b = new myToolButton(&window);
    b->setGeometry(10, 10, 60, 30);
    auto* menu = new QMenu(b);
    menu->addAction(QStringLiteral("Eintrag"));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setAutoPopup(true);
    int asked = 0;
    bool allow = false;
    // The signal hands over its flag by reference, and the lambda runs during the emit, so the
    // button sees the answer as soon as the emit returns. The counter tells a refused popup from
    // one that never asked.
    QObject::connect(b, &myToolButton::si_menuPoppingUp, [&](bool& proceed) {
        ++asked;
        proceed = allow;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Without this flag the first Return would only reveal the focus, and the signal would not be
    // reached.
    window.setAttribute(Qt::WA_KeyboardFocusChange, true);

    // keyboard
    EXPECT_EQ(popupDuring([&] { QTest::keyClick(b, Qt::Key_Return); }), nullptr);
    EXPECT_EQ(asked, 1);
    allow = true;
    EXPECT_EQ(popupDuring([&] { QTest::keyClick(b, Qt::Key_Return); }), menu);
    EXPECT_EQ(asked, 2);

    // hover (only while the application is active)
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    {
        allow = false;
        QEvent enter(QEvent::Enter);
        EXPECT_EQ(popupDuring([&] { QApplication::sendEvent(b, &enter); }), nullptr);
        EXPECT_EQ(asked, 3);
        allow = true;
        EXPECT_EQ(popupDuring([&] { QApplication::sendEvent(b, &enter); }), menu);
    }

    // a mouse press opens regardless
    allow = false;
    // Read here instead of written as a number, so that only questions asked during the press and
    // release count.
    const int before = asked;
    EXPECT_EQ(popupDuring([&] { sendMouse(b, QEvent::MouseButtonPress, QPoint(5, 5)); }), menu);
    sendMouse(b, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(asked, before);
}

// A split button in a vertical tool bar turns its layout: the menu part moves from the right side
// to below the button part.
TEST(myToolButton, VerticalSplitButtonTransposesAndMapsTheLowerPartToTheMenu)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QToolBar(&window);
    bar->setOrientation(Qt::Vertical);
    layout->addWidget(bar);
    QAction action(QStringLiteral("Schlüssel"), nullptr);
    QMenu menu;
    menu.addAction(QStringLiteral("Eintrag"));
    action.setMenu(&menu);

    auto* b = new myToolButton;
    b->setDefaultAction(&action);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    EXPECT_EQ(b->orientation(), Qt::Horizontal);
    // A stock button with the same action, popup mode and style supplies the reference hint, so
    // the swapped width and height are the only difference allowed.
    QToolButton plain;
    plain.setDefaultAction(&action);
    plain.setPopupMode(QToolButton::MenuButtonPopup);
    plain.setStyle(b->style());
    // Adding the button to the bar is what switches it to vertical; until then it reports
    // horizontal.
    bar->addWidget(b);
    EXPECT_EQ(b->orientation(), Qt::Vertical);
    EXPECT_EQ(b->sizeHint(), plain.sizeHint().transposed());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // At 30 x 50 the upper 30 x 30 square is the button and the rows below it belong to the menu,
    // so y = 10 triggers the action and y = 45 opens the menu.
    b->resize(30, 50);
    QSignalSpy triggered(&action, &QAction::triggered);
    // the square top acts as the button
    sendMouse(b, QEvent::MouseButtonPress, QPoint(15, 10));
    sendMouse(b, QEvent::MouseButtonRelease, QPoint(15, 10));
    EXPECT_EQ(triggered.count(), 1);
    // the lower part opens the menu
    EXPECT_EQ(popupDuring([&] { sendMouse(b, QEvent::MouseButtonPress, QPoint(15, 45)); }), &menu);
    sendMouse(b, QEvent::MouseButtonRelease, QPoint(15, 45));
    EXPECT_EQ(triggered.count(), 1);
    // a right-pointing triangle in the lower part: dark at its middle, not right of its tip
    const QImage painted = b->grab().toImage();
    // For 30 x 50 this covers rows 29 to 49, which puts the middle sample at (15, 38) and the one
    // beyond the triangle's tip at (27, 38).
    const QRect lower(0, b->width() - 1, b->width(), b->height() - b->width() + 1);
    const QPoint mid(lower.center().x() + 1, lower.center().y() - 1);
    EXPECT_LT(qGray(painted.pixel(mid)), 128);
    EXPECT_GT(qGray(painted.pixel(lower.right() - 2, mid.y())), 128);
}

// Qt delivers the second press of a double click as its own event type, and a plain button treats
// that as another press, giving two clicks. Here the second press and release must add only
// doubleClicked.
TEST(myToolButton, DoubleClickGivesOneClickAndOneDoubleClick)
{
    QWidget window;
    auto* b = new myToolButton(&window);
    b->resize(40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    QSignalSpy doubled(b, &VezEdaviv::DblToolButton::doubleClicked);
    sendMouse(b, QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(b, QEvent::MouseButtonRelease, QPoint(10, 10));
    sendMouse(b, QEvent::MouseButtonDblClick, QPoint(10, 10));
    sendMouse(b, QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubled.count(), 1);
}

TEST(myToolButton, AnchorEdgesAndMirroredAction)
{
    QWidget window;
    window.setGeometry(50, 50, 300, 300);
    auto* b = new myToolButton(&window);
    // Leaves room above and to the left of the button, where the popup is to go.
    b->setGeometry(100, 150, 60, 30);
    VezEdaviv::ButtonPanelMenu panel(b, 1);
    auto* filler = new QToolButton;
    panel.addWidget(filler, 0);
    b->setMenu(panel.menu());
    b->setMenuAbove(true);
    b->setMenuRightAligned(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    b->openPopupMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.menu()));
    EXPECT_EQ(panel.menu()->bottomEdgeY(), b->mapToGlobal(QPoint(0, 0)).y());
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row below the
    // popup, and that has to be the button's top row.
    EXPECT_EQ(panel.menu()->geometry().bottom() + 1, b->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(panel.menu()->geometry().right() + 1, b->mapToGlobal(b->rect().bottomRight()).x());
    b->closePopupMenu();
    EXPECT_FALSE(panel.menu()->isVisible());

    QAction action(QStringLiteral("&Bass"), nullptr);
    action.setToolTip(QStringLiteral("Bassschlüssel"));
    // Differs from the button's enabled default, so the last check can only pass if the state was
    // really taken over.
    action.setEnabled(false);
    b->updateButtonStatusFromAction(); // without an action: nothing
    EXPECT_TRUE(b->isEnabled());
    b->setAction(&action);
    b->updateButtonStatusFromAction();
    EXPECT_EQ(b->text(), QStringLiteral("&Bass"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Bassschlüssel"));
    EXPECT_FALSE(b->isEnabled());
}

TEST(myToolButton, MenuItemLookAndHiddenArrowSizes)
{
    myToolButton item;
    item.setText(QStringLiteral("Violinschlüssel"));
    item.setMenuItemLook(true);
    // An equal minimum keeps a layout from squeezing the item below its text.
    EXPECT_EQ(item.minimumSizeHint(), item.sizeHint());
    EXPECT_GE(item.sizeHint().width(), item.fontMetrics().horizontalAdvance(item.text()));

    myToolButton arrow;
    QMenu menu;
    arrow.setMenu(&menu);
    arrow.setPopupMode(QToolButton::MenuButtonPopup);
    arrow.setIconSize(QSize(24, 24));
    // With a fixed icon size and no text, the arrow alone accounts for the difference in width.
    arrow.setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QSize withArrow = arrow.sizeHint();
    arrow.setHideDropdownArrow(true);
    EXPECT_TRUE(arrow.property("hideDropdownArrow").toBool());
    EXPECT_LT(arrow.sizeHint().width(), withArrow.width());
    // Grabbing runs the paint code with the arrow hidden.
    EXPECT_FALSE(arrow.grab().isNull());
    // One style object, owned by the application, serves the button; it must not be deleted along
    // with a button.
    EXPECT_EQ(VezEdaviv::myToolButtonStyle::instance()->parent(), qApp);
    EXPECT_EQ(arrow.style(), VezEdaviv::myToolButtonStyle::instance());
}
