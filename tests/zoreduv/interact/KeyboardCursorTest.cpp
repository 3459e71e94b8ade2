// The keyboard manager's cursor and selection display in an offscreen score
// view: cursor and page keys, the blinking cursor item, the frames and
// markers of a range, the rebuild of the display and the selection history.
#include "../view/ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "base/ZoreduvTools.h"
#include "interact/KeyboardManager.h"
#include "items/CursorItem.h"
#include "items/SelAdjustItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/ItemSupport.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace keyboardcursortest {

// The time in seconds that testClock hands to the library. Tests add to it, so blinking and
// history can be checked without real waiting. Each CursorFixture sets it back to 1000.0, so a
// start time must be read after the fixture is built.
double clockNow = 1000.0;
double testClock()
{
    return clockNow;
}

// A view of a score in the compact text form (one system per page), with the
// library clock in the test's hand and every page built.
struct CursorFixture : ViewTestFixture
{
    // The clock source goes in before the score and the view's document, so that times taken
    // during setup already come from clockNow. Columns and page mode are set before setDoc, so the
    // document is first laid out in the mode under test.
    explicit CursorFixture(const QStringList& systems, int pageMode = 1, int columns = 1)
    {
        clockNow = 1000.0;
        setLibraryClockSource(&testClock);
        score = viewTestScore(systems);
        // A score without a font name takes the library's current style, if there is a library
        // instance. The glyph boxes are computed after that, because they must fit the style now
        // in the layout.
        if (score->layout.style.FontName.isEmpty()) {
            if (ZoreduvImpl* lib = ZoreduvImpl::instance())
                score->layout.style = lib->styles().currentStyle();
            score->layout.UpdateGlyphBoxes();
        }
        view->resize(800, 600);
        view->setPageMultiNumCols(columns);
        view->setPageMode(pageMode);
        view->setDoc(score->zoreduvDoc);
        // Most tests never show the view, so no paint event would build the pages. They ask for
        // page items, note items and cursor rectangles right away, and these need the pages drawn
        // here.
        for (int p = 0; p < impl()->pageCount(); ++p)
            view->forcePageDraw(p);
    }
    // The view has to go first. It belongs to the base struct, and C++ destroys the members of the
    // derived struct before those of the base, so without the reset the view would outlive the
    // score it shows. The test clock is taken out only when no view is left to ask for the time.
    ~CursorFixture()
    {
        view.reset();
        setLibraryClockSource(nullptr);
    }

    KeyboardManager* keys() const { return impl()->keyboardManager(); }
    // Gives a plain cursor, anchor and cursor being the same place. Ranges are made from it by
    // changing one end afterwards. MakeValid checks the place against the document and may alter
    // it, so a test that relies on exact numbers should assert them after selecting.
    TSelection at(int system, int object, int stave = 0, int voice = 0) const
    {
        TSelection sel;
        sel.anchor = sel.cursor = TPos(system, stave, voice, object, 0, 0, 0);
        sel.MakeValid(score->zoreduvDoc);
        return sel;
    }
    void select(const TSelection& sel) { view->setSelection(sel, false, false); }
    // A cursor key as the key dispatch hands it on: the cursor item goes
    // before the move and comes back after it.
    bool cursorKey(int key, bool shift = false, bool ctrl = false, bool alt = false)
    {
        // This deletes the cursor item, so a pointer taken from cursorItem() before a cursorKey
        // call must not be used after it.
        keys()->showCursor(false);
        const bool moved = keys()->moveCursor(key, shift, ctrl, alt);
        keys()->showCursor(true);
        // The result is that of the move alone; hiding and showing the cursor have no part in it.
        return moved;
    }
    TSelection sel() const { return keys()->selection(); }

    std::unique_ptr<Score> score;
};

// Object numbers in this bar: 0 is the clef, 1 the meter, 2 to 5 are the notes c d e f, and 6 is
// the bar line. The numbers in the tests below count on this.
const QString oneBar = QStringLiteral("treble 4/4 c4 d e f |");

} // namespace keyboardcursortest

using keyboardcursortest::CursorFixture;
using keyboardcursortest::oneBar;

// Each row selects its own start at object 3, so rows do not depend on one another and can be
// reordered. The move returns true in every row, also where the head is already the top or lowest
// one, so its result does not tell whether the selection changed.
TEST(KeyboardCursorTest, CursorKeysMoveExtendAndStepHeads)
{
    struct Case
    {
        const char* name;
        int key;
        bool shift;
        bool rangeFlag;      // interaction flag 32
        // Heads count from the lowest note: in <c e g>, 0 is c, 1 is e and 2 is g; -1 means that
        // no single head is selected.
        int head;            // selected head before the key
        // Equal anchor and cursor mean a plain cursor, different ones a range. Shift+Right from 3
        // gives 3 and 4, but with a head selected it gives 4 and 4: the head is dropped and no
        // range begins.
        int anchorObject;    // expected after the key
        int cursorObject;
        int headAfter;
    };
    // The cursor starts at the chord <c e g> (object 3 behind clef and meter).
    const Case cases[] = {
        {"Shift+Right extends", Qt::Key_Right, true, true, -1, 3, 4, -1},
        {"Shift+Left extends backwards", Qt::Key_Left, true, true, -1, 3, 2, -1},
        {"Shift+Right without flag 32 moves", Qt::Key_Right, true, false, -1, 4, 4, -1},
        {"Right moves", Qt::Key_Right, false, true, -1, 4, 4, -1},
        {"Shift+Right with a head drops it", Qt::Key_Right, true, true, 0, 4, 4, -1},
        {"Up steps to the next higher head", Qt::Key_Up, false, true, 0, 3, 3, 1},
        {"Up at the top head stays", Qt::Key_Up, false, true, 2, 3, 3, 2},
        {"Down steps to the next lower head", Qt::Key_Down, false, true, 2, 3, 3, 1},
        {"Down at the lowest head stays", Qt::Key_Down, false, true, 0, 3, 3, 0},
    };
    CursorFixture f({QStringLiteral("treble 4/4 c4 <c e g> d e |")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first argument picks the bit and the second gives its new state, so a 0 there clears
        // flag 32 for this row. It is set anew in each row because the fixture is shared.
        f.view->setInteractionFlags(0x20, c.rangeFlag ? 0x20 : 0);
        TSelection start = f.at(0, 3);
        start.head = qint8(c.head);
        f.select(start);
        // Confirms that the start was taken unaltered; otherwise the expected objects after the
        // key would mean nothing.
        ASSERT_EQ(f.sel().cursor.object, 3);
        ASSERT_EQ(f.sel().head, c.head);
        EXPECT_TRUE(f.cursorKey(c.key, c.shift));
        EXPECT_EQ(f.sel().anchor.object, c.anchorObject);
        EXPECT_EQ(f.sel().cursor.object, c.cursorObject);
        EXPECT_EQ(int(f.sel().head), c.headAfter);
        // The cursor item follows the cursor; a selected head takes the head brush.
        ASSERT_NE(f.keys()->cursorItem(), nullptr);
        EXPECT_EQ(f.keys()->cursorItem()->brush(),
                  c.headAfter >= 0 ? f.impl()->selHeadBrush() : QBrush(f.impl()->cursorColor()));
    }
}

// The second system has two staves, and the lower one two voices parted by "&". The end of the
// score is therefore system 1, stave 1, voice 1, and a move that stopped in the first voice or
// stave would be caught.
TEST(KeyboardCursorTest, CtrlHomeAndCtrlEndReachTheEndsOfTheScore)
{
    CursorFixture f({oneBar, QStringLiteral("treble 4/4 c4 d e f | g1 | ; bass 4/4 c,1 | c,1 | & r1 | r1 |")});
    f.select(f.at(0, 2));
    ASSERT_TRUE(f.keys()->moveCursor(Qt::Key_End, false, true, false));
    const TPos end = f.sel().cursor;
    EXPECT_EQ(end.system, 1);
    EXPECT_EQ(end.stave, 1);
    EXPECT_EQ(end.voice, 1);
    // Objects count from 0, so NNoteObjs() is one more than the last index, which is the cursor
    // place behind the last object.
    const VozOvudo* last = f.score->System(1)->GetStave(1)->GetVoice(1);
    EXPECT_EQ(end.object, last->NNoteObjs()) << "behind the last object";
    EXPECT_EQ(f.sel().anchor, end) << "without Shift no range";

    ASSERT_TRUE(f.keys()->moveCursor(Qt::Key_Home, false, true, false));
    EXPECT_EQ(f.sel().cursor.system, 0);
    EXPECT_EQ(f.sel().cursor.stave, 0);
    EXPECT_EQ(f.sel().cursor.voice, 0);
    EXPECT_EQ(f.sel().cursor.object, 0);

    // Shift+Ctrl+End makes a range from the start to the end.
    f.view->setInteractionFlags(0x20, 0x20);
    // The cursor stands at the very start after Ctrl+Home, so the anchor stays in system 0 while
    // the cursor goes to system 1.
    ASSERT_TRUE(f.keys()->moveCursor(Qt::Key_End, true, true, false));
    EXPECT_EQ(f.sel().anchor.system, 0);
    EXPECT_EQ(f.sel().cursor.system, 1);
}

// Five pages with two on a screen: page keys go from page 0 to 2 to 4, and a further jump finds no
// page. Shift+PageUp then goes from 4 back to 2.
TEST(KeyboardCursorTest, PageDownJumpsAScreenOfPagesInSideBySideMode)
{
    CursorFixture f({oneBar, oneBar, oneBar, oneBar, oneBar}, 4, 2);
    // Small enough for all pages: the view cannot scroll.
    f.view->setZoom(f.impl()->minZoom());
    ASSERT_EQ(f.impl()->pagesPerScreen(), 2);
    ASSERT_LE(f.view->verticalScrollBar()->maximum(), f.view->verticalScrollBar()->minimum())
        << "the page keys go by pages only when the view cannot scroll";
    f.select(f.at(0, 3));
    f.keys()->pageKey(+1, false);
    EXPECT_EQ(f.sel().cursor.system, 2);
    EXPECT_EQ(f.sel().cursor.GetPage(f.score->zoreduvDoc), 2);
    f.keys()->pageKey(+1, false);
    EXPECT_EQ(f.sel().cursor.GetPage(f.score->zoreduvDoc), 4);
    // The whole selection is kept, not just the page, so the next key must leave object and anchor
    // alone as well.
    const TSelection atLast = f.sel();
    f.keys()->pageKey(+1, false);
    EXPECT_EQ(f.sel(), atLast) << "no page behind the last";
    // Shift+PageUp extends the range back from where it started.
    f.keys()->pageKey(-1, true);
    EXPECT_EQ(f.sel().cursor.GetPage(f.score->zoreduvDoc), 2);
    EXPECT_EQ(f.sel().anchor, atLast.StartPos());
}

// Every row builds a new fixture and so starts at clock 1000.0. With flag and focus the cursor is
// shown at 1000.0, unchanged at 1000.4, still visible after the first toggle at 1000.6, hidden at
// 1001.2 and visible again at 1001.8. In the other two rows it stays visible throughout.
TEST(KeyboardCursorTest, CursorBlinksOnlyWithTheFlagAndTheFocus)
{
    struct Case
    {
        const char* name;
        bool blinkFlag;
        bool focus;
        bool hidesAtSecondToggle;
    };
    const Case cases[] = {
        {"blinking with focus", true, true, true},
        {"flag 4 clear", false, true, false},
        {"no keyboard focus", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorFixture f({oneBar});
        // Here the new value comes first and the mask second, the reverse of setInteractionFlags.
        f.view->setCursorFlags(ZoreduvView::CursorFlags(c.blinkFlag ? 4 : 0), ZoreduvView::CursorFlags(4));
        f.view->show();
        // Exposure and activation come from the window system some time after show(), and the
        // focus checks need them. clockNow stands still during the wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
        if (c.focus) {
            f.view->activateWindow();
            f.view->setFocus();
            ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
            ASSERT_TRUE(f.view->hasFocus());
        } else {
            f.view->clearFocus();
            ASSERT_FALSE(f.view->hasFocus());
        }
        f.keys()->showCursor(false);
        f.keys()->showCursor(true);
        // This pointer holds through all the toggles, since blinking only shows and hides the
        // item. It is invalid after the showCursor(false) at the end of the row.
        CursorItem* item = f.keys()->cursorItem();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        // Within half a second nothing changes; the first toggle keeps it visible.
        keyboardcursortest::clockNow += 0.4;
        f.keys()->blinkCursor();
        EXPECT_TRUE(item->isVisible());
        keyboardcursortest::clockNow += 0.2;
        f.keys()->blinkCursor();
        EXPECT_TRUE(item->isVisible());
        keyboardcursortest::clockNow += 0.6;
        f.keys()->blinkCursor();
        EXPECT_EQ(item->isVisible(), !c.hidesAtSecondToggle);
        keyboardcursortest::clockNow += 0.6;
        f.keys()->blinkCursor();
        EXPECT_TRUE(item->isVisible());
        // Removing the cursor deletes the item.
        f.keys()->showCursor(false);
        EXPECT_EQ(f.keys()->cursorItem(), nullptr);
    }
}

// The range runs from object 4 of system 0 to object 4 of system 1. The third system is there for
// the plain cursor that later replaces the range.
TEST(KeyboardCursorTest, RangeOverTwoSystemsGetsTwoFramesAndTwoMarkers)
{
    CursorFixture f({oneBar, oneBar, oneBar});
    TSelection range = f.at(0, 4);
    range.cursor = f.at(1, 4).cursor;
    f.select(range);
    ASSERT_EQ(f.sel().Type(f.score->zoreduvDoc), TSelection::TypeBlock);
    EXPECT_EQ(f.keys()->frameItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SelItem* frame = f.keys()->frameItem(i);
        ASSERT_NE(frame, nullptr);
        // The very low z value keeps the frame behind the other items of the page, so it does not
        // cover the notes.
        EXPECT_EQ(frame->zValue(), -1000000);
        EXPECT_EQ(frame->parentItem(), static_cast<QGraphicsItem*>(f.impl()->pageItem(i))) << "each frame on its system's page";
        EXPECT_FALSE(frame->boundingRect().isEmpty());
    }
    SelAdjustItem* startMarker = f.keys()->marker(0);
    SelAdjustItem* endMarker = f.keys()->marker(1);
    ASSERT_NE(startMarker, nullptr);
    ASSERT_NE(endMarker, nullptr);
    EXPECT_EQ(f.keys()->markerIndex(startMarker), 0);
    EXPECT_EQ(f.keys()->markerIndex(endMarker), 1);
    // An item that is not a marker gives -1, so callers can tell a marker from a frame by the
    // index.
    EXPECT_EQ(f.keys()->markerIndex(f.keys()->frameItem(0)), -1);
    EXPECT_EQ(startMarker->parentItem(), static_cast<QGraphicsItem*>(f.impl()->pageItem(0)));
    EXPECT_EQ(endMarker->parentItem(), static_cast<QGraphicsItem*>(f.impl()->pageItem(1)));
    // The start marker stands above its cursor rectangle, the end marker hangs below its own.
    const QRect startRect = f.keys()->cursorRect(range.anchor);
    const QRect endRect = f.keys()->cursorRect(range.cursor);
    // Scene y grows downwards, so a centre at or less than the top edge lies above the rectangle.
    EXPECT_LE(startMarker->boundingRect().center().y(), startRect.top());
    EXPECT_GE(endMarker->boundingRect().center().y(), endRect.bottom());
    EXPECT_EQ(f.keys()->selectionDisplay(), 2) << "a range recolours its items";
    // The notes inside the range are marked, those outside are not.
    const VozOvudo* first = f.score->System(0)->GetStave(0)->GetVoice(0);
    // The range starts at object 4 in this system: object 5, the last note, is inside, and object
    // 3, one before the start, is outside.
    QGraphicsItem* inside = first->GetNoteObj(5)->findItem(f.impl());
    QGraphicsItem* outside = first->GetNoteObj(3)->findItem(f.impl());
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(inside->isSelected());
    EXPECT_FALSE(outside->isSelected());

    // Back to a plain cursor: frames and markers go.
    f.select(f.at(2, 3));
    EXPECT_EQ(f.keys()->frameItemCount(), 0);
    EXPECT_EQ(f.keys()->marker(0), nullptr);
    EXPECT_EQ(f.keys()->marker(1), nullptr);
    // The note's item is the same one as before; dropping the range only takes its mark away and
    // does not replace the item.
    EXPECT_FALSE(inside->isSelected());
}

// Compares two paths: setSelection does nothing when the selection is equal, while
// refreshSelectionItems rebuilds in any case but sends no signal. The refresh counter shows the
// rebuilds and the spy shows the reports.
TEST(KeyboardCursorTest, EqualSelectionRebuildsNothingUnlessForced)
{
    CursorFixture f({oneBar, oneBar});
    QSignalSpy changed(f.view.get(), &ZoreduvView::si_selectionChanged);
    TSelection range = f.at(0, 3);
    range.cursor.object = 5;
    f.keys()->setSelection(range);
    EXPECT_EQ(changed.count(), 1);
    const int builds = f.keys()->selectionItemsRefreshCount();
    SelItem* frame = f.keys()->frameItem(0);
    ASSERT_NE(frame, nullptr);
    f.keys()->setSelection(range);
    EXPECT_EQ(f.keys()->selectionItemsRefreshCount(), builds);
    EXPECT_EQ(f.keys()->frameItem(0), frame) << "the same frame item stays";
    EXPECT_EQ(changed.count(), 1);
    f.keys()->refreshSelectionItems();
    EXPECT_EQ(f.keys()->selectionItemsRefreshCount(), builds + 1);
    // Only the presence of a frame is checked, since a forced rebuild may replace it. The older
    // frame pointer must not be used from here on.
    EXPECT_NE(f.keys()->frameItem(0), nullptr);
    EXPECT_EQ(changed.count(), 1) << "a forced rebuild reports no change";
}

TEST(KeyboardCursorTest, HistoryKeepsTwentySelectionsByTime)
{
    // A system has 20 objects: clef, meter, 16 notes and two bar lines. Thirty steps from object 2
    // thus cross into the next system without reaching the end of the score, so every move
    // succeeds.
    const QString eighths = QStringLiteral("treble 4/4 c8 d e f g a b c' | c'8 b a g f e d c |");
    CursorFixture f({eighths, eighths, eighths});
    f.select(f.at(0, 2));
    const double start = keyboardcursortest::clockNow;
    for (int i = 0; i < 30; ++i) {
        keyboardcursortest::clockNow += 1.0;
        ASSERT_TRUE(f.keys()->moveCursor(Qt::Key_Right, false, false, false));
        // Checked after each move, so the limit must hold all along and not just at the end.
        EXPECT_LE(f.keys()->historySize(), 20);
    }
    EXPECT_EQ(f.keys()->historySize(), 20);
    // The selection that was current just before a time: moves were at start + 1 .. start + 30.
    const TSelection atTwentyFive = f.keys()->selectionAt(start + 25.5);
    const TSelection now = f.sel();
    // Makes sure the history gave an older place; a selectionAt that just returned the current
    // selection would fail here.
    EXPECT_NE(atTwentyFive, now);
    keyboardcursortest::clockNow += 1.0;
    for (int i = 0; i < 5; ++i)
        f.keys()->moveCursor(Qt::Key_Left, false, false, false);
    // Move 25 came at start + 25 and move 26 at start + 26, so the time 25.5 belongs to the place
    // after 25 moves. Five steps back from the place after 30 lead to the same one.
    EXPECT_EQ(f.sel(), atTwentyFive) << "five steps back are where the cursor stood at 25.5";
    EXPECT_EQ(f.keys()->selectionAt(start - 100.0), f.sel()) << "older than the history: the current selection";
}

// The voice number is added only where the stave has more than one voice, and it counts from 1:
// voice 1 of the first stave reads "2. Stimme". The tip is rich text, so the name's angle brackets
// must arrive escaped.
TEST(KeyboardCursorTest, StaveToolTipNamesTheStaveAndItsVoice)
{
    CursorFixture f({QStringLiteral("treble 4/4 c1 | & r1 | ; bass 4/4 c,1 |")});
    f.score->layout.StaveLayout(0)->name = L"Sopran";
    f.score->layout.StaveLayout(1)->name = L"Bass <B>";
    // The mask covers bits 1, 2 and 8; 1 and 8 are set and 2 is cleared.
    f.view->setCursorFlags(ZoreduvView::CursorFlags(1 | 8), ZoreduvView::CursorFlags(1 | 2 | 8));
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    struct Case
    {
        int stave;
        int voice;
        const char* tip;
    };
    const Case cases[] = {
        {0, 1, "<p style='white-space:pre'>Sopran: 2. Stimme</p>"},
        {1, 0, "<p style='white-space:pre'>Bass &lt;B&gt;</p>"},
        {0, 0, "<p style='white-space:pre'>Sopran: 1. Stimme</p>"},
    };
    for (const Case& c : cases) {
        f.select(f.at(0, 1, c.stave, c.voice));
        EXPECT_EQ(f.keys()->lastStaveToolTip(), QString::fromUtf8(c.tip));
    }
}

TEST(KeyboardCursorTest, PassiveRangeIsFramedWithoutMarkersUntilCleared)
{
    CursorFixture f({oneBar, oneBar});
    QSignalSpy changed(f.view.get(), &ZoreduvView::si_selectionChanged);
    f.select(f.at(1, 3));
    // Drops the report of the select just before, so the zero checked below speaks for
    // setPassiveSelection alone.
    changed.clear();
    TSelection passive = f.at(0, 2);
    passive.cursor.object = 5;
    f.view->setPassiveSelection(passive);
    EXPECT_EQ(f.keys()->frameItemCount(), 1) << "the passive range is shown";
    EXPECT_EQ(f.keys()->marker(0), nullptr) << "no markers to drag on a passive range";
    EXPECT_EQ(f.keys()->marker(1), nullptr);
    EXPECT_EQ(f.keys()->selection().cursor.system, 1) << "the cursor selection stays";
    EXPECT_EQ(changed.count(), 0);

    // A default selection clears the passive range. The plain cursor in system 1 has no frame of
    // its own, so the count falls to 0.
    f.view->setPassiveSelection(TSelection());
    EXPECT_EQ(f.keys()->frameItemCount(), 0);
}

TEST(KeyboardCursorTest, PageDownInAScrollingViewTakesTheCursorAlongAScreenDown)
{
    // A page is less than three quarters of the viewport high: a page key
    // takes the cursor at least one system (one page) further.
    CursorFixture f({oneBar, oneBar, oneBar, oneBar, oneBar, oneBar});
    f.view->setZoom(0.3);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    QScrollBar* bar = f.view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->minimum());
    f.select(f.at(0, 3));
    // Brings the cursor into view first, so that the page key starts from a scroll position that
    // fits the cursor.
    f.view->makeVisible(f.sel(), true);
    const ZoreduvDoc* doc = f.score->zoreduvDoc;
    // cursorRect is relative to its page, so the page origin is added; without it, places on
    // different pages could not be compared.
    const auto sceneY = [&](const TSelection& sel) {
        const int page = sel.cursor.GetPage(doc);
        return f.keys()->cursorRect(sel.cursor).center().y() + f.impl()->pageOrigin(page).y();
    };
    const int before = sceneY(f.sel());
    const int scrollBefore = bar->value();
    f.keys()->pageKey(+1, false);
    // Runs the event loop for a moment, so that scrolling or cursor work left to events or timers
    // is done before the checks.
    QTest::qWait(50);
    EXPECT_GT(bar->value(), scrollBefore) << "the view scrolled";
    EXPECT_GT(sceneY(f.sel()), before) << "the cursor went down with it";
    EXPECT_GT(f.sel().cursor.system, 0);
    EXPECT_TRUE(f.sel().IsEmpty()) << "without Shift no range";
    ASSERT_NE(f.keys()->cursorItem(), nullptr);
    EXPECT_TRUE(f.keys()->cursorItem()->isVisible());

    // Shift+PageUp brings the cursor back up and keeps where the range began.
    f.view->setInteractionFlags(0x20, 0x20);
    const TSelection down = f.sel();
    f.keys()->pageKey(-1, true);
    QTest::qWait(50);
    EXPECT_EQ(f.sel().anchor, down.anchor);
    EXPECT_LT(sceneY(f.sel()), sceneY(down));
}

// Sends real key events through the widget, so the view's own key dispatch is covered too. The
// steps build on each other: the range grows from 2..3 to 2..4 and on to the last system,
// Ctrl+Home collapses it to object 0, and Right goes to 1. Their order must stay.
TEST(KeyboardCursorTest, KeysTypedIntoTheViewMoveExtendAndReportOnce)
{
    CursorFixture f({oneBar, oneBar});
    f.view->show();
    f.view->activateWindow();
    f.view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    f.select(f.at(0, 2));
    QSignalSpy changed(f.view.get(), &ZoreduvView::si_selectionChanged);
    struct Step
    {
        int key;
        Qt::KeyboardModifiers mods;
        // A cursorObject of -1 means that the object is not checked, as for Ctrl+Shift+End, where
        // only the system matters.
        int anchorSystem, anchorObject, cursorSystem, cursorObject;
    };
    const Step steps[] = {
        {Qt::Key_Right, Qt::ShiftModifier, 0, 2, 0, 3},
        {Qt::Key_Right, Qt::ShiftModifier, 0, 2, 0, 4},
        {Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier, 0, 2, 1, -1},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0, 0, 0},
        {Qt::Key_Right, Qt::NoModifier, 0, 1, 0, 1},
    };
    int reports = 0;
    for (const Step& s : steps) {
        QTest::keyClick(f.view.get(), Qt::Key(s.key), s.mods);
        ++reports;
        // The spy is not cleared between steps, so its count must equal the number of keys so far;
        // a key that reported twice or not at all would fail at its own step.
        EXPECT_EQ(changed.count(), reports) << "one report per changed selection";
        EXPECT_EQ(f.sel().anchor.system, s.anchorSystem);
        EXPECT_EQ(f.sel().anchor.object, s.anchorObject);
        EXPECT_EQ(f.sel().cursor.system, s.cursorSystem);
        if (s.cursorObject >= 0)
            EXPECT_EQ(f.sel().cursor.object, s.cursorObject);
        ASSERT_NE(f.keys()->cursorItem(), nullptr);
    }
    EXPECT_EQ(f.keys()->marker(0), nullptr) << "a plain cursor has no markers";
}
