// A key held down while a dialog or a menu comes up: its repeats go nowhere
// in the new window, which takes the key's next press and the repeats of a
// key pressed in it as always; other windows take every key as it comes.
// Repeats come marked as such, or (as the X server sends a held key's
// repeats and the toolkit reads them when the two halves arrive apart) as a
// release and a press of the key with one time stamp. A key left held by a
// window its press closed is let go in the new window by the person's next
// press of it, which the X server keeps to itself: its release acts there.
#include "shell/HeldKeyFilter.h"

#include "Wait.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// How the repeats of a held key arrive.
enum class HeldKeyRepeat { Marked, PairedByTime };

struct HeldKey
{
    Qt::Key key;
    quint32 nativeCode;
    QString text;
};

const HeldKey kHeldEscape{Qt::Key_Escape, 9, QStringLiteral("\x1b")};
const HeldKey kHeldX{Qt::Key_X, 53, QStringLiteral("x")};
const HeldKey kShift{Qt::Key_Shift, 50, QString()};

// A key event as the window system hands it to the widget with the focus:
// with the key's native code and the time it happened.
void heldkeySend(QWidget* to, QEvent::Type type, const HeldKey& key, bool repeat, ulong time)
{
    QKeyEvent event(type, key.key, Qt::NoModifier, key.nativeCode, 0, 0, key.text, repeat);
    event.setTimestamp(time);
    QApplication::sendEvent(to, &event);
}

// Three repeats of a held key, from time on, each a release and a press.
void heldkeyRepeat(QWidget* to, const HeldKey& key, HeldKeyRepeat way, ulong time)
{
    for (int i = 1; i <= 3; ++i) {
        const ulong at = time + 40 * ulong(i);
        const bool marked = way == HeldKeyRepeat::Marked;
        heldkeySend(to, QEvent::KeyRelease, key, marked, at);
        heldkeySend(to, QEvent::KeyPress, key, marked, at);
    }
}

const char* heldkeyWayName(HeldKeyRepeat way)
{
    return way == HeldKeyRepeat::Marked ? "marked" : "paired by time";
}

// The filter on the application, a main window with a line edit, and a
// dialog with one that comes up modal over it.
class HeldKeyFilterTest : public ::testing::Test
{
protected:
    HeldKeyFilterTest()
    {
        qApp->installEventFilter(&m_filter);
        m_mainEdit = new QLineEdit(&m_main);
        m_main.resize(300, 200);
        m_dialog = new QDialog(&m_main);
        m_dialogEdit = new QLineEdit(m_dialog);
        (new QVBoxLayout(m_dialog))->addWidget(m_dialogEdit);
        m_dialog->setModal(true);
    }
    ~HeldKeyFilterTest() override { qApp->removeEventFilter(&m_filter); }

    void showMain()
    {
        m_main.show();
        m_mainEdit->setFocus();
        ONDIVO_ASSERT_WAIT_TRUE(QGuiApplication::focusWindow() == m_main.windowHandle(), 10000);
    }

    void showDialog()
    {
        m_dialogEdit->clear();
        m_dialog->show();
        m_dialogEdit->setFocus();
        ONDIVO_ASSERT_WAIT_TRUE(QGuiApplication::focusWindow() == m_dialog->windowHandle(), 10000);
    }

    HeldKeyFilter m_filter;
    QWidget m_main;
    QLineEdit* m_mainEdit = nullptr;
    QDialog* m_dialog = nullptr;
    QLineEdit* m_dialogEdit = nullptr;
};

} // namespace

// Escape pressed in the main window and held while a dialog comes up: the
// dialog stays; a letter held so types nothing into it. The key's next press
// is taken: Escape closes the dialog, the letter is typed.
TEST_F(HeldKeyFilterTest, ADialogIgnoresTheRepeatsOfAKeyHeldBeforeItCame)
{
    ASSERT_NO_FATAL_FAILURE(showMain());
    for (HeldKeyRepeat way : {HeldKeyRepeat::Marked, HeldKeyRepeat::PairedByTime}) {
        for (const HeldKey& key : {kHeldEscape, kHeldX}) {
            SCOPED_TRACE(std::string(heldkeyWayName(way)) + " " + key.text.toStdString());
            heldkeySend(m_mainEdit, QEvent::KeyPress, key, false, 1000);
            ASSERT_NO_FATAL_FAILURE(showDialog());
            heldkeyRepeat(m_dialogEdit, key, way, 1000);
            EXPECT_TRUE(m_dialog->isVisible());
            EXPECT_EQ(m_dialogEdit->text().toStdString(), "");

            heldkeySend(m_dialogEdit, QEvent::KeyRelease, key, false, 2000);
            heldkeySend(m_dialogEdit, QEvent::KeyPress, key, false, 2100);
            heldkeySend(m_dialogEdit, QEvent::KeyRelease, key, false, 2200);
            if (key.key == Qt::Key_Escape) {
                EXPECT_FALSE(m_dialog->isVisible());
            } else {
                EXPECT_EQ(m_dialogEdit->text().toStdString(), "x");
                m_dialog->hide();
            }
            m_mainEdit->clear();
        }
    }
}

// A key first pressed in the dialog repeats there as always, also when the
// release of a repeat's pair comes unmarked.
TEST_F(HeldKeyFilterTest, ADialogTakesTheRepeatsOfAKeyPressedInIt)
{
    ASSERT_NO_FATAL_FAILURE(showMain());
    for (HeldKeyRepeat way : {HeldKeyRepeat::Marked, HeldKeyRepeat::PairedByTime}) {
        SCOPED_TRACE(heldkeyWayName(way));
        ASSERT_NO_FATAL_FAILURE(showDialog());
        heldkeySend(m_dialogEdit, QEvent::KeyPress, kHeldX, false, 1000);
        heldkeyRepeat(m_dialogEdit, kHeldX, way, 1000);
        heldkeySend(m_dialogEdit, QEvent::KeyRelease, kHeldX, false, 1500);
        EXPECT_EQ(m_dialogEdit->text().toStdString(), "xxxx");
        m_dialog->hide();
    }
}

// A menu opened while Escape or a letter is held stays open, and the letter
// picks none of its entries; Escape pressed anew closes it.
TEST_F(HeldKeyFilterTest, AMenuIgnoresTheRepeatsOfAKeyHeldBeforeItOpened)
{
    ASSERT_NO_FATAL_FAILURE(showMain());
    QMenu menu(&m_main);
    int picked = 0;
    for (const char* text : {"&Anfang", "&Xaver"})
        QObject::connect(menu.addAction(QString::fromLatin1(text)), &QAction::triggered, [&picked] { ++picked; });
    for (HeldKeyRepeat way : {HeldKeyRepeat::Marked, HeldKeyRepeat::PairedByTime}) {
        SCOPED_TRACE(heldkeyWayName(way));
        heldkeySend(m_mainEdit, QEvent::KeyPress, kHeldEscape, false, 1000);
        heldkeySend(m_mainEdit, QEvent::KeyPress, kHeldX, false, 1010);
        menu.popup(m_main.mapToGlobal(QPoint(10, 10)));
        ONDIVO_ASSERT_WAIT_TRUE(menu.isVisible(), 10000);
        heldkeyRepeat(&menu, kHeldEscape, way, 1000);
        heldkeyRepeat(&menu, kHeldX, way, 1010);
        EXPECT_TRUE(menu.isVisible());
        EXPECT_EQ(picked, 0);

        heldkeySend(&menu, QEvent::KeyRelease, kHeldEscape, false, 2000);
        heldkeySend(&menu, QEvent::KeyPress, kHeldEscape, false, 2100);
        EXPECT_FALSE(menu.isVisible());
        heldkeySend(m_mainEdit, QEvent::KeyRelease, kHeldEscape, false, 2200);
        heldkeySend(m_mainEdit, QEvent::KeyRelease, kHeldX, false, 2300);
        m_mainEdit->clear();
    }
}

// A window that is neither modal nor a menu takes the repeats of a key held
// before it came.
TEST_F(HeldKeyFilterTest, OtherWindowsTakeEveryRepeat)
{
    ASSERT_NO_FATAL_FAILURE(showMain());
    QLineEdit other;
    other.show();
    heldkeySend(m_mainEdit, QEvent::KeyPress, kHeldX, false, 1000);
    for (HeldKeyRepeat way : {HeldKeyRepeat::Marked, HeldKeyRepeat::PairedByTime}) {
        SCOPED_TRACE(heldkeyWayName(way));
        other.clear();
        heldkeyRepeat(&other, kHeldX, way, 1000);
        EXPECT_EQ(other.text().toStdString(), "xxx");
    }
    EXPECT_EQ(m_mainEdit->text().toStdString(), "x");
}

// Through the window system, as the program gets keys: Escape pressed in the
// main window, its marked repeats given to the dialog's window (the shortcut
// check first, then the press) leave the dialog up; a new press closes it.
TEST_F(HeldKeyFilterTest, HeldEscapeThroughTheWindowSystemLeavesTheDialogUp)
{
    ASSERT_NO_FATAL_FAILURE(showMain());
    QTest::simulateEvent(m_main.windowHandle(), true, Qt::Key_Escape, Qt::NoModifier, QString(), false);
    ASSERT_NO_FATAL_FAILURE(showDialog());
    for (int i = 0; i < 3; ++i) {
        QTest::simulateEvent(m_dialog->windowHandle(), false, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(m_dialog->windowHandle(), true, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    }
    EXPECT_TRUE(m_dialog->isVisible());
    QTest::simulateEvent(m_dialog->windowHandle(), false, Qt::Key_Escape, Qt::NoModifier, QString(), false);
    QTest::simulateEvent(m_dialog->windowHandle(), true, Qt::Key_Escape, Qt::NoModifier, QString(), false);
    EXPECT_FALSE(m_dialog->isVisible());
}

namespace {

// Where the hold of Escape began, and the window that comes up while it
// lasts.
enum class HoldBegan { InADialogItClosed, InTheMainWindow };
enum class NewWindow { Menu, Dialog };

struct HoldEndCase
{
    const char* name;
    HoldBegan began;
    HeldKeyRepeat way;
    NewWindow window;
    bool releaseActs;
};

const HoldEndCase kHoldEndCases[] = {
    {"dialog closed, menu, repeats paired by time", HoldBegan::InADialogItClosed, HeldKeyRepeat::PairedByTime,
     NewWindow::Menu, true},
    {"dialog closed, menu, repeats marked", HoldBegan::InADialogItClosed, HeldKeyRepeat::Marked, NewWindow::Menu, true},
    {"dialog closed, next dialog, repeats paired by time", HoldBegan::InADialogItClosed, HeldKeyRepeat::PairedByTime,
     NewWindow::Dialog, true},
    {"main window still up, menu, repeats paired by time", HoldBegan::InTheMainWindow, HeldKeyRepeat::PairedByTime,
     NewWindow::Menu, false},
};

} // namespace

// Escape pressed in a dialog and closing it stays held when its release goes
// to the closed dialog's window (as a tool sends it) and so nowhere: the X
// server keeps the key down and repeats it. The person's next press of
// Escape the server keeps to itself, as a press of a key it holds, and sends
// only the release: a menu or dialog that came up meanwhile stays up through
// the repeats and closes on that release. A key held from the main window,
// which is still up, is let go without a word to the new window, which
// closes on the next press.
TEST_F(HeldKeyFilterTest, TheReleaseOfAKeyLeftHeldByAClosedDialogActsInTheNewWindow)
{
    ASSERT_NO_FATAL_FAILURE(showMain());
    QDialog first(&m_main);
    auto* firstEdit = new QLineEdit(&first);
    (new QVBoxLayout(&first))->addWidget(firstEdit);
    first.setModal(true);
    QMenu menu(&m_main);
    menu.addAction(QStringLiteral("&Anfang"));
    ulong time = 10000;
    for (const HoldEndCase& c : kHoldEndCases) {
        SCOPED_TRACE(c.name);
        time += 10000;
        if (c.began == HoldBegan::InADialogItClosed) {
            first.show();
            firstEdit->setFocus();
            ONDIVO_ASSERT_WAIT_TRUE(QGuiApplication::focusWindow() == first.windowHandle(), 10000);
            heldkeySend(firstEdit, QEvent::KeyPress, kHeldEscape, false, time);
            ASSERT_FALSE(first.isVisible());
        } else {
            heldkeySend(m_mainEdit, QEvent::KeyPress, kHeldEscape, false, time);
        }
        QWidget* window = &menu;
        QWidget* focus = &menu;
        if (c.window == NewWindow::Menu) {
            menu.popup(m_main.mapToGlobal(QPoint(10, 10)));
            ONDIVO_ASSERT_WAIT_TRUE(menu.isVisible(), 10000);
        } else {
            ASSERT_NO_FATAL_FAILURE(showDialog());
            window = m_dialog;
            focus = m_dialogEdit;
        }
        heldkeyRepeat(focus, kHeldEscape, c.way, time);
        EXPECT_TRUE(window->isVisible());

        // The person presses Escape: of a key it holds, the server sends only
        // the release.
        heldkeySend(focus, QEvent::KeyRelease, kHeldEscape, false, time + 500);
        if (c.releaseActs) {
            ONDIVO_EXPECT_WAIT_TRUE(!window->isVisible(), 2000);
        } else {
            EXPECT_TRUE(window->isVisible());
            // Another key after the release, which the release would have
            // had to act before.
            heldkeySend(focus, QEvent::KeyPress, kShift, false, time + 600);
            heldkeySend(focus, QEvent::KeyRelease, kShift, false, time + 650);
            EXPECT_TRUE(window->isVisible());
            heldkeySend(focus, QEvent::KeyPress, kHeldEscape, false, time + 700);
            heldkeySend(focus, QEvent::KeyRelease, kHeldEscape, false, time + 750);
            EXPECT_FALSE(window->isVisible());
        }
        window->hide();
    }
}
