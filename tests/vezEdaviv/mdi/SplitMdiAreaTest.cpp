/*
 * Drives the split document area and its drop areas with real widgets in a hidden or shown window.
 * Most tests build an MdiFixture, add titled documents, split the area and then compare area
 * count, current area and active window. Key presses, focus changes and drag events are sent from
 * within the process. Some effects, such as the removal of an emptied area or the move of a
 * dropped tab, are awaited through the event loop, so those tests poll instead of checking at
 * once. Drag tests must finish each drag with a drop or a leave before the target is deleted.
 */
#include "mdi/DropMdiArea.h"
#include "mdi/SplitMdiArea.h"
#include "mdi/TabDragMimeType.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDrag>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using VezEdaviv::SplitMdiArea;

namespace {

// A document that can refuse to close. QMdiSubWindow closes its inner widget first and stays open
// if that widget ignores the event, so the flag holds back the whole subwindow.
class MdiTestDoc : public QTextEdit
{
public:
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuseClose)
            e->ignore();
        else
            QTextEdit::closeEvent(e);
    }
};

// The window stays hidden until show is called. Tests that depend on focus, key presses or final
// geometry need that call; tests of the bare structure do without it.
struct MdiFixture
{
    explicit MdiFixture(int levels = 5)
        : split(new SplitMdiArea(levels, &window))
    {
        split->setViewMode(1);
        split->setTabsMovable(true);
        split->setTabsClosable(true);
        window.resize(800, 500);
        split->resize(800, 500);
    }
    // Without an area the SplitMdiArea chooses where the document goes. The subwindow deletes
    // itself after closing, so a returned pointer must not be used once its window has been
    // closed.
    QMdiSubWindow* add(const QString& name, QMdiArea* area = nullptr)
    {
        auto* doc = new MdiTestDoc;
        doc->setWindowTitle(name);
        QMdiSubWindow* w = split->addSubWindow(doc, Qt::WindowFlags(), area);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return w;
    }
    void show()
    {
        window.show();
        // Focus changes and subwindow activation need an active window, which the offscreen
        // platform may not provide by itself.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
    // Must stay declared before split: members are built in this order, and the constructor passes
    // the address of window as the parent. As its child, split is deleted together with window.
    QWidget window;
    SplitMdiArea* split;
};

} // namespace

TEST(SplitMdiArea, FiveLevelsAllowFiveSplitsAlongOneChain)
{
    MdiFixture f;
    f.add(QStringLiteral("a"));
    int made = 0;
    // split returns null once the level limit is reached, which ends the loop. The upper bound of
    // 10 inside stops a runaway if the limit should fail.
    while (QMdiArea* a = f.split->split(Qt::Horizontal)) {
        ASSERT_NE(a, nullptr);
        ++made;
        ASSERT_LE(made, 10);
    }
    EXPECT_EQ(made, 5);
    // Each split adds one area to the first one, so five splits give six.
    EXPECT_EQ(f.split->areaCount(), 6);
    EXPECT_FALSE(f.split->canSplit());
    EXPECT_TRUE(f.split->isSplit());
    // Every area sits below exactly five splitters.
    for (int i = 0; i < f.split->areaCount(); ++i) {
        int depth = 0;
        // Counts upwards from the area and stops at the first parent that is no splitter.
        for (QWidget* w = f.split->area(i)->parentWidget(); qobject_cast<QSplitter*>(w); w = w->parentWidget())
            ++depth;
        EXPECT_EQ(depth, 5) << i;
    }
}

TEST(SplitMdiArea, SplitPutsTheNewAreaRightOrBelowAtEqualSize)
{
    for (Qt::Orientation o : { Qt::Horizontal, Qt::Vertical }) {
        MdiFixture f;
        f.add(QStringLiteral("a"));
        f.show();
        QSignalSpy structure(f.split, &SplitMdiArea::si_structureChanged);
        QMdiArea* first = f.split->currentArea();
        QMdiArea* second = f.split->split(o);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(structure.count(), 1);
        // Splitting does not move the current area: the old one stays current and the new one is
        // only returned.
        EXPECT_EQ(f.split->currentArea(), first);
        // The splitter lays out its children through events, so sizes are final only after this.
        QCoreApplication::processEvents();
        // The areas may have different parents, so both rectangles are mapped to the window before
        // they are compared.
        const QRect g1(first->mapTo(&f.window, QPoint()), first->size());
        const QRect g2(second->mapTo(&f.window, QPoint()), second->size());
        if (o == Qt::Horizontal) {
            EXPECT_GT(g2.left(), g1.right());
            // Two pixels of tolerance allow for a width that cannot be divided evenly after the
            // splitter handle is taken off.
            EXPECT_NEAR(g1.width(), g2.width(), 2);
        } else {
            EXPECT_GT(g2.top(), g1.bottom());
            EXPECT_NEAR(g1.height(), g2.height(), 2);
        }
    }
}

TEST(SplitMdiArea, AnEmptiedAreaGoesAndJoiningKeepsTheActiveWindow)
{
    MdiFixture f;
    QMdiSubWindow* a = f.add(QStringLiteral("a"));
    f.add(QStringLiteral("b"));
    f.show();
    QMdiArea* second = f.split->split(Qt::Horizontal);
    QMdiSubWindow* c = f.add(QStringLiteral("c"), second);
    EXPECT_EQ(f.split->areaCount(), 2);
    c->close();
    // The area does not have to vanish within close itself, so the count is polled. The pointers
    // second and c are not valid after this; second is assigned anew below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.split->areaCount() == 1; }));
    EXPECT_EQ(f.split->subWindowList().size(), 2);

    // Join: the sibling's windows move into the current area, the active one stays.
    second = f.split->split(Qt::Vertical);
    QMdiSubWindow* d = f.add(QStringLiteral("d"), second);
    QMdiSubWindow* e = f.add(QStringLiteral("e"), second);
    // Makes the area of a current again, because unsplit joins into the current area. Windows d
    // and e arrive there without taking over the activation.
    f.split->setActiveSubWindow(a);
    EXPECT_EQ(f.split->currentArea(), a->mdiArea());
    f.split->unsplit();
    EXPECT_EQ(f.split->areaCount(), 1);
    EXPECT_FALSE(f.split->isSplit());
    // Windows a and b from the kept area plus d and e from the joined one.
    EXPECT_EQ(f.split->subWindowList().size(), 4);
    EXPECT_EQ(d->mdiArea(), a->mdiArea());
    EXPECT_EQ(e->mdiArea(), a->mdiArea());
    EXPECT_EQ(SplitMdiArea::activeSubWindowOf(f.split->currentArea()), a);
}

TEST(SplitMdiArea, CtrlTabCyclesOverAllAreas)
{
    MdiFixture f;
    QMdiSubWindow* a = f.add(QStringLiteral("a"));
    QMdiSubWindow* b = f.add(QStringLiteral("b"));
    f.show();
    QMdiArea* second = f.split->split(Qt::Horizontal);
    QMdiSubWindow* c = f.add(QStringLiteral("c"), second);
    f.split->setActiveSubWindow(a);
    QCoreApplication::processEvents();
    QSignalSpy activated(f.split, &SplitMdiArea::subWindowActivated);
    // Evaluated anew on each call, so it follows the current area when the cycle crosses from one
    // area to the other.
    auto active = [&] { return SplitMdiArea::activeSubWindowOf(f.split->currentArea()); };
    QTest::keyClick(a->widget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(active(), b);
    QTest::keyClick(b->widget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(active(), c);
    EXPECT_EQ(f.split->currentArea(), second);
    // The cycle also has to update the activeArea property on both tab bars, so that exactly one
    // of the two is marked.
    EXPECT_EQ(SplitMdiArea::tabBarOf(second)->property("activeArea"), QVariant(true));
    EXPECT_EQ(SplitMdiArea::tabBarOf(a->mdiArea())->property("activeArea"), QVariant(false));
    QTest::keyClick(c->widget(), Qt::Key_Tab, Qt::ControlModifier); // wraps
    EXPECT_EQ(active(), a);
    // Qt reports Shift+Tab as Key_Backtab. Going back from a, the first window, wraps to c, the
    // last.
    QTest::keyClick(a->widget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(active(), c);
    // The four key presses activate b, c, a and c. More signals are allowed, fewer are not.
    EXPECT_GE(activated.count(), 4);

    // With a modal dialog open Ctrl+Tab is left alone.
    QDialog dialog(&f.window);
    dialog.setModal(true);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(active(), c);
    dialog.close();
}

TEST(SplitMdiArea, TabToolTipsShowThePathAndCloseAllStopsAtARefusal)
{
    MdiFixture f;
    QMdiSubWindow* a = f.add(QStringLiteral("a"));
    QMdiSubWindow* b = f.add(QStringLiteral("b"));
    QMdiSubWindow* c = f.add(QStringLiteral("c"));
    // The path is set first because the title change on the next line is what makes the tab bar
    // read it.
    a->setWindowFilePath(QStringLiteral("/home/anna/lied.ondprj"));
    a->setWindowTitle(QStringLiteral("lied")); // a title change refreshes the tab bars
    QTabBar* bar = SplitMdiArea::tabBarOf(f.split->currentArea());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tabToolTip(0), QDir::toNativeSeparators(QStringLiteral("/home/anna/lied.ondprj")));

    // The cast holds because add puts an MdiTestDoc into every subwindow.
    static_cast<MdiTestDoc*>(b->widget())->refuseClose = true;
    // The refusal of b ends the run: b stays, and so does c, which comes after it and would have
    // agreed to close.
    EXPECT_FALSE(f.split->closeAllSubWindows());
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.split->subWindowList().contains(b));
    EXPECT_TRUE(f.split->subWindowList().contains(c));
    // Without this reset the second attempt would be refused again.
    static_cast<MdiTestDoc*>(b->widget())->refuseClose = false;
    EXPECT_TRUE(f.split->closeAllSubWindows());
}

TEST(SplitMdiArea, FocusInAnotherAreaMakesItCurrentAndReportsOnce)
{
    MdiFixture f;
    QMdiSubWindow* a = f.add(QStringLiteral("a"));
    f.show();
    QMdiArea* second = f.split->split(Qt::Horizontal);
    QMdiSubWindow* b = f.add(QStringLiteral("b"), second);
    f.split->setActiveSubWindow(a);
    QCoreApplication::processEvents();
    // Created after the setup, so activations caused by adding and selecting windows are not
    // counted.
    QSignalSpy activated(f.split, &SplitMdiArea::subWindowActivated);
    b->widget()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.split->currentArea(), second);
    // The focus change switches both the area and the window, yet listeners must hear of it only
    // once.
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(SplitMdiArea::tabBarOf(second)->property("activeArea"), QVariant(true));
}

namespace {

// A drop area whose drags come from a chosen object of this process (a
// real drag cannot run on the offscreen platform).
class MdiTestDropArea : public VezEdaviv::DropMdiArea
{
public:
    using VezEdaviv::DropMdiArea::DropMdiArea;
    // Null stands for a drag from another program; a test sets it to the area the tab is meant to
    // come from.
    QObject* source = nullptr;

protected:
    QObject* dragSource(const QDropEvent*) const override { return source; }
};

// Sends the events in the order of a real drag: enter, move and, on request, drop. sendEvent
// delivers directly, so the drop mode can be checked on return. With drop false the drag stays
// open and the caller has to send a leave.
void mdiTestDragTo(QWidget* area, QPoint pos, QMimeData* mime, bool drop)
{
    QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    if (drop) {
        QDropEvent dropEvent(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &dropEvent);
    }
}

// Ends a synthetic drag that was not dropped. The application remembers the
// widget that accepted the last drag enter until a leave or drop reaches it;
// a later drag event would otherwise be delivered to that widget after the
// test has deleted it.
void mdiTestLeave(QWidget* area)
{
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(area, &leave);
}

} // namespace

TEST(DropMdiArea, ATabDroppedOnAnotherAreaMovesTheDocument)
{
    MdiFixture f;
    QMdiSubWindow* a = f.add(QStringLiteral("a"));
    f.add(QStringLiteral("b"));
    auto* target = new MdiTestDropArea(f.split, &f.window);
    target->resize(300, 200);
    f.show();
    target->show();
    f.split->setActiveSubWindow(a);
    // The source is not the target itself, which selects mode 0: the whole target is marked and
    // the document moves there. Window a was activated just before, as the active window of the
    // source is the one that moves.
    target->source = f.split->currentArea();
    QMimeData tab;
    tab.setData(VezEdaviv::tabDragMimeType, QByteArray());
    mdiTestDragTo(target, QPoint(20, 20), &tab, false);
    EXPECT_EQ(target->dropMode(), 0);
    ASSERT_NE(target->dropIndicator(), nullptr);
    EXPECT_EQ(target->dropIndicator()->geometry(), target->rect());
    EXPECT_EQ(target->dropIndicator()->styleSheet(), QStringLiteral("background: #400000ff;"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
    EXPECT_EQ(target->dropIndicator(), nullptr);

    mdiTestDragTo(target, QPoint(20, 20), &tab, true);
    // The move may take place after the drop event has returned, so it is awaited.
    ASSERT_TRUE(testsupport::waitUntil([&] { return a->mdiArea() == target; }));
    EXPECT_EQ(target->subWindowList().size(), 1);
}

TEST(DropMdiArea, OwnAreaDropModesFollowThePointer)
{
    MdiFixture f;
    auto* own = new MdiTestDropArea(f.split, &f.window);
    own->setViewMode(QMdiArea::TabbedView);
    own->resize(400, 300);
    // Source and target are the same area, so a drop means a split: mode 1 for the right half,
    // mode 2 for the bottom half, -1 for no drop.
    own->source = own;
    QMimeData tab;
    tab.setData(VezEdaviv::tabDragMimeType, QByteArray());
    f.show();
    own->show();
    own->addSubWindow(new QTextEdit)->show();
    // One document: no indicator, a drop does nothing.
    mdiTestDragTo(own, QPoint(50, 250), &tab, false);
    EXPECT_EQ(own->dropMode(), -1);
    EXPECT_EQ(own->dropIndicator(), nullptr);
    // From the second document on, a split leaves something in both halves, and the modes become
    // available.
    own->addSubWindow(new QTextEdit)->show();
    QCoreApplication::processEvents();
    QTabBar* bar = SplitMdiArea::tabBarOf(own);
    ASSERT_NE(bar, nullptr);
    const QRect r = own->rect();
    // With 400 by 300 pixels the centre is (199, 149), the right edge 399 and the bottom 299. In
    // the lower right quarter the nearer edge decides: (389, 189) is 10 from the right and 110
    // from the bottom, so mode 1; (239, 289) is 160 and 10 away, so mode 2; (369, 269) is 30 from
    // both and goes to the bottom.
    const struct
    {
        QPoint p;
        int mode;
    } cases[] = {
        { QPoint(50, r.center().y() - 20), 1 },                      // upper left: right half
        { QPoint(50, r.center().y() + 20), 2 },                      // lower left: bottom half
        { QPoint(r.right() - 50, r.center().y() - 20), 1 },          // upper right: right half
        { QPoint(r.right() - 10, r.center().y() + 40), 1 },          // lower right, nearer the right edge
        { QPoint(r.center().x() + 40, r.bottom() - 10), 2 },         // lower right, nearer the bottom
        { QPoint(r.right() - 30, r.bottom() - 30), 2 },              // equally near: bottom
        { bar->geometry().center(), -1 },                            // over the tab bar
    };
    for (const auto& c : cases) {
        mdiTestDragTo(own, c.p, &tab, false);
        EXPECT_EQ(own->dropMode(), c.mode) << c.p.x() << "," << c.p.y();
    }
    mdiTestDragTo(own, QPoint(50, r.center().y() - 20), &tab, false);
    ASSERT_NE(own->dropIndicator(), nullptr);
    // Taking the width minus its half, rather than the half again, covers the last column at odd
    // widths: 401 gives a start of 200 and a width of 201. Here both are 200.
    EXPECT_EQ(own->dropIndicator()->geometry(), QRect(r.width() / 2, 0, r.width() - r.width() / 2, r.height()));
    own->clearDropMode();
    EXPECT_EQ(own->dropIndicator(), nullptr);
    mdiTestLeave(own);
}

TEST(DropMdiArea, DisabledChildDropsComeBack)
{
    MdiFixture f;
    // Relies on SplitMdiArea creating its areas as DropMdiArea, since the cast is not checked at
    // run time.
    auto* area = static_cast<VezEdaviv::DropMdiArea*>(f.split->currentArea());
    QMdiSubWindow* a = f.add(QStringLiteral("a"));
    a->widget()->setAcceptDrops(true);
    area->disableChildDrops();
    EXPECT_FALSE(a->widget()->acceptDrops());
    // Qt offers a drag to the nearest widget that accepts drops. With the children switched off
    // and the area still accepting, a drag over a document reaches the area.
    EXPECT_TRUE(area->acceptDrops());
    area->restoreChildDrops();
    EXPECT_TRUE(a->widget()->acceptDrops());
}

TEST(DropMdiArea, OtherDataAndDragsWithoutSourceAreLeftToTheArea)
{
    MdiFixture f;
    f.add(QStringLiteral("a"));
    auto* area = static_cast<VezEdaviv::DropMdiArea*>(f.split->currentArea());
    QMimeData tab;
    tab.setData(VezEdaviv::tabDragMimeType, QByteArray());
    // A synthetic event carries no drag source (as a drag from another program).
    QDragMoveEvent move(QPoint(10, 10), Qt::MoveAction, &tab, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    EXPECT_EQ(area->dropMode(), -1);
    EXPECT_EQ(area->dropIndicator(), nullptr);
    QMimeData text;
    text.setText(QStringLiteral("x"));
    QDragMoveEvent other(QPoint(10, 10), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &other);
    EXPECT_EQ(area->dropMode(), -1);
}
