// The score view under the mouse, the wheel and the pinch: click selection
// and its extension, dragging the cursor end, the rubber band, the export
// rectangle, short clicks, page turning by wheel, the pinch that undoes the
// first finger's tap, and scrolling at the viewport's edges.
#include "ViewTestSupport.h"

#include "base/ZoreduvTools.h"
#include "interact/KeyboardManager.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/ExportRectangle.h"
#include "view/PageAnimManager.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace viewmousetest {

double viewMouseNow = 500.0;
double viewMouseClock()
{
    return viewMouseNow;
}

// A shown 800 x 600 view of a three-page score in page mode 1 at zoom 1, so
// that the first system lies in the viewport with its notes well apart.
struct MouseFixture : ViewTestFixture
{
    explicit MouseFixture(int pageMode = 1, double zoom = 1.0)
    {
        viewMouseNow = 500.0;
        setLibraryClockSource(&viewMouseClock);
        score = viewTestScore(3);
        view->resize(800, 600);
        view->setPageMode(pageMode);
        view->setDoc(score->zoreduvDoc);
        // These tests drive the view's own mouse handling on the pages: the
        // pages stay without their music items, which take presses themselves.
        for (int p = 0; p < impl()->pageCount(); ++p)
            impl()->setPageBuilt(p);
        view->setZoom(zoom);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            ADD_FAILURE() << "the view was not shown";
        QCoreApplication::processEvents();
        VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
        for (int i = 0; i < voice->NNoteObjs(); ++i) {
            if (voice->GetNoteObj(i)->IsDurational())
                notes.append(i);
        }
    }
    ~MouseFixture()
    {
        QApplication::restoreOverrideCursor();
        view.reset();
        setLibraryClockSource(nullptr);
    }

    QWidget* viewport() const { return view->viewport(); }
    // The viewport point of the note with that object index in system 0.
    QPoint notePoint(int object) const
    {
        const TPos pos(0, 0, 0, object, 0, 0, 0);
        const QRectF rect = QRectF(impl()->keyboardManager()->cursorRect(pos))
                                .translated(QPointF(impl()->pageOrigin(0)));
        return view->mapFromScene(rect.center());
    }
    void press(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(viewport(), b, mods, p);
    }
    void release(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(viewport(), b, mods, p);
    }
    void move(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, held, mods);
        QApplication::sendEvent(viewport(), &event);
    }
    void click(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(p, mods);
        release(p, mods);
    }
    // Where a plain click at the note puts the cursor.
    TPos hitOf(int object)
    {
        click(notePoint(object));
        return view->selection().cursor;
    }

    std::unique_ptr<Score> score;
    QVector<int> notes;
};

// Sends a wheel event to the viewport; answers whether the view kept it.
bool sendWheel(QWidget* target, const QPoint& at, int deltaY, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(0, 0), QPoint(0, deltaY), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    return wheel.isAccepted();
}

TEST(ViewMouseTest, ClicksSelectAndShiftClicksExtendAsTheFlagsAllow)
{
    MouseFixture f;
    ASSERT_GE(f.notes.size(), 4);
    const int undoIndex = f.score->UndoRedoTotalIndex();
    const TPos a = f.hitOf(f.notes[0]);
    const TPos b = f.hitOf(f.notes[3]);
    ASSERT_GE(a.system, 0);
    ASSERT_FALSE(a == b);

    const int all = 255 | 0x100;
    const struct {
        const char* name;
        int flags;
        Qt::KeyboardModifiers mods;
        bool moves;        // the click changes the selection
        bool extends;      // the anchor stays at a
        bool allStaves;
    } cases[] = {
        {"plain", all, Qt::NoModifier, true, false, false},
        {"shift extends", all, Qt::ShiftModifier, true, true, false},
        {"shift+alt extends over all staves", all, Qt::ShiftModifier | Qt::AltModifier, true, true, true},
        {"shift without fine selection moves the cursor", all & ~0x10, Qt::ShiftModifier, true, false, false},
        {"ctrl is the host's", all, Qt::ControlModifier, false, false, false},
        {"ctrl selects without the host bit", all & ~0x100, Qt::ControlModifier, true, false, false},
        {"no click selection", all & ~0x4, Qt::NoModifier, false, false, false},
    };
    for (const auto& c : cases) {
        f.view->setInteractionFlags(all);
        f.click(f.notePoint(f.notes[0]));
        ASSERT_EQ(f.view->selection().cursor, a) << c.name;
        f.view->setInteractionFlags(c.flags);
        QSignalSpy changed(f.view.get(), &ZoreduvView::si_selectionChanged);
        f.click(f.notePoint(f.notes[3]), c.mods);
        const TSelection sel = f.view->selection();
        EXPECT_EQ(sel.cursor, c.moves ? b : a) << c.name;
        EXPECT_EQ(sel.anchor, c.extends ? a : sel.cursor) << c.name;
        EXPECT_EQ(sel.allStaves, c.allStaves) << c.name;
        EXPECT_EQ(changed.count(), c.moves ? 1 : 0) << c.name;
        EXPECT_EQ(f.impl()->draggedSelEnd(), -1) << c.name;
        EXPECT_EQ(f.impl()->pressedButtons(), Qt::NoButton) << c.name;
    }
    // Selecting by mouse records nothing to undo.
    EXPECT_EQ(f.score->UndoRedoTotalIndex(), undoIndex);
}

TEST(ViewMouseTest, DraggingMovesTheCursorEndUntilTheRelease)
{
    MouseFixture f;
    const TPos a = f.hitOf(f.notes[0]);
    const TPos c = f.hitOf(f.notes[2]);
    QSignalSpy status(f.view.get(), &ZoreduvView::si_statusInfo);

    f.press(f.notePoint(f.notes[0]));
    EXPECT_EQ(f.impl()->draggedSelEnd(), 1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.impl()->statusInfo().contains(QStringLiteral("ALLE Stimmen")));
    f.move(f.notePoint(f.notes[2]), Qt::AltModifier);
    TSelection sel = f.view->selection();
    EXPECT_EQ(sel.anchor, a);
    EXPECT_EQ(sel.cursor, c);
    EXPECT_TRUE(sel.allStaves);
    f.move(f.notePoint(f.notes[2]));
    EXPECT_FALSE(f.view->selection().allStaves);

    f.release(f.notePoint(f.notes[2]));
    EXPECT_EQ(f.impl()->draggedSelEnd(), -1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.impl()->statusInfo().isEmpty());
    EXPECT_GE(status.count(), 2);
    // Moves without a drag leave the selection alone.
    f.move(f.notePoint(f.notes[0]), Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(f.view->selection().cursor, c);

    // With the host's Ctrl bit a Ctrl drag starts nothing.
    f.view->setInteractionFlags(255 | 0x100);
    const TSelection before = f.view->selection();
    f.press(f.notePoint(f.notes[1]), Qt::ControlModifier);
    f.move(f.notePoint(f.notes[3]), Qt::ControlModifier);
    EXPECT_EQ(f.impl()->draggedSelEnd(), -1);
    EXPECT_FALSE(f.impl()->isRubberBandActive());
    EXPECT_EQ(f.view->selection(), before);
    f.release(f.notePoint(f.notes[3]), Qt::ControlModifier);
}

TEST(ViewMouseTest, ASecondPressOfAHeldButtonIsSwallowedUntilTheTickDropsIt)
{
    MouseFixture f;
    const TPos b = f.hitOf(f.notes[3]);
    const TPos a = f.hitOf(f.notes[0]);
    // The button goes down at a; its release happens outside the view (the
    // application holds no button when the view's timer ticks).
    QMouseEvent first(QEvent::MouseButtonPress, f.notePoint(f.notes[0]), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(f.viewport(), &first);
    EXPECT_EQ(f.impl()->pressedButtons(), Qt::LeftButton);
    QMouseEvent again(QEvent::MouseButtonPress, f.notePoint(f.notes[3]), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(f.viewport(), &again);
    EXPECT_EQ(f.view->selection().cursor, a);
    ASSERT_EQ(QApplication::mouseButtons(), Qt::NoButton);
    f.impl()->on_timer();
    EXPECT_EQ(f.impl()->pressedButtons(), Qt::NoButton);
    f.click(f.notePoint(f.notes[3]));
    EXPECT_EQ(f.view->selection().cursor, b);
}

TEST(ViewMouseTest, AShiftCtrlDragDrawsARubberBand)
{
    MouseFixture f;
    const QPoint from = f.notePoint(f.notes[3]) + QPoint(0, 40);
    const QPoint to = f.notePoint(f.notes[0]) - QPoint(0, 40);
    f.view->setInteractionFlags(255);
    f.press(from, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_TRUE(f.impl()->isRubberBandActive());
    EXPECT_TRUE(f.impl()->rubberBand()->isVisible());
    EXPECT_EQ(f.impl()->draggedSelEnd(), -1);
    f.move(to, Qt::ShiftModifier | Qt::ControlModifier);
    const QRect band = f.impl()->rubberBand()->geometry();
    EXPECT_NEAR(band.left(), to.x(), 2);
    EXPECT_NEAR(band.top(), to.y(), 2);
    EXPECT_NEAR(band.right(), from.x(), 2);
    EXPECT_NEAR(band.bottom(), from.y(), 2);
    // Nothing but notes lies under the band: no graphic object is selected.
    EXPECT_FALSE(f.view->selection().IsDrawObj());
    f.release(to, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(f.impl()->isRubberBandActive());
    EXPECT_FALSE(f.impl()->rubberBand()->isVisible());
}

TEST(ViewMouseTest, TheExportRectangleDrawnBackwardsEndsNormalised)
{
    MouseFixture f;
    f.view->setExportRectangleBegin();
    ExportRectangle* rect = f.impl()->exportRectangle();
    QSignalSpy sized(f.view.get(), &ZoreduvView::si_exportRectangleSizeChanged);
    const QPoint from(500, 400);
    const QPoint to(200, 150);
    f.press(from);
    ASSERT_TRUE(f.impl()->isExportRectDrawn());
    f.move(QPoint(300, 250));
    f.move(to);
    EXPECT_GE(sized.count(), 2);
    f.release(to);
    EXPECT_FALSE(f.impl()->isExportRectDrawn());
    const QRectF expected = QRectF(f.view->mapToScene(to), f.view->mapToScene(from));
    const QRectF got = rect->rect();
    EXPECT_GT(got.width(), 0.0);
    EXPECT_GT(got.height(), 0.0);
    EXPECT_NEAR(got.left(), expected.left(), 1e-6);
    EXPECT_NEAR(got.top(), expected.top(), 1e-6);
    EXPECT_NEAR(got.right(), expected.right(), 1e-6);
    EXPECT_NEAR(got.bottom(), expected.bottom(), 1e-6);
    ASSERT_FALSE(sized.isEmpty());
    const QSizeF last = sized.last().at(0).toSizeF();
    EXPECT_NEAR(last.width(), got.width(), 1e-6);
    EXPECT_NEAR(last.height(), got.height(), 1e-6);
    f.view->setExportRectangleEnd();
}

TEST(ViewMouseTest, WithWheelScrollingOffTheWheelIsLeftToTheParent)
{
    MouseFixture f;
    QScrollBar* bar = f.view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->minimum());
    bar->setValue(bar->minimum());

    EXPECT_TRUE(sendWheel(f.viewport(), QPoint(100, 100), -120));
    EXPECT_GT(bar->value(), bar->minimum());

    // Ignored, the event goes on to the parent widget.
    f.view->enableWheelScroll(false);
    const int value = bar->value();
    EXPECT_FALSE(sendWheel(f.viewport(), QPoint(100, 100), -120));
    EXPECT_EQ(bar->value(), value);
}

TEST(ViewMouseTest, OneWheelNotchTurnsOnePageInSinglePageMode)
{
    MouseFixture f(3, 0.2);
    ASSERT_EQ(f.view->verticalScrollBar()->maximum(), f.view->verticalScrollBar()->minimum());
    f.view->enableMousePageSingleAnim(true);
    const struct {
        int start;
        int delta;
        Qt::KeyboardModifiers mods;
        int expected;
    } cases[] = {
        {0, -120, Qt::NoModifier, 1},      // towards the user: next page
        {1, 120, Qt::NoModifier, 0},       // away from the user: previous page
        {0, 120, Qt::NoModifier, 0},       // not before the first page
        {2, -120, Qt::NoModifier, 2},      // not beyond the last page
        {0, -120, Qt::ControlModifier, 0}, // Ctrl and Shift keep the page
        {0, -120, Qt::ShiftModifier, 0},
        {1, 0, Qt::NoModifier, 1},
    };
    for (const auto& c : cases) {
        f.view->setPageSingleNumber(c.start);
        f.impl()->pageAnimManager()->stopAnimation();
        sendWheel(f.viewport(), QPoint(100, 100), c.delta, c.mods);
        EXPECT_EQ(f.view->pageSingleNumber(), c.expected) << c.start << " " << c.delta;
    }
}

TEST(ViewMouseTest, APinchRightAfterATapRestoresTheEarlierSelection)
{
    const struct {
        double tapAgo;        // seconds between the tap and the pinch
        bool longClick;
        bool restored;
    } cases[] = {
        {0.2, false, true},
        {0.5, false, false},  // too long after the tap
        {0.2, true, false},   // long clicks keep taps apart from gestures
    };
    for (const auto& c : cases) {
        MouseFixture f;
        const TPos a = f.hitOf(f.notes[0]);
        viewMouseNow += 5.0;
        // The tap of the first finger moved the cursor.
        f.click(f.notePoint(f.notes[3]));
        const TPos b = f.view->selection().cursor;
        ASSERT_FALSE(a == b);
        f.view->enableLongMouseClick(c.longClick);
        f.impl()->setLastPressTime(viewMouseNow);
        viewMouseNow += c.tapAgo;

        const QPointF centre = f.viewport()->mapToGlobal(QPoint(400, 300));
        const double zoom = f.view->zoom();
        f.impl()->pinchStep(Qt::GestureStarted, centre, 1.0);
        EXPECT_TRUE(f.impl()->isPinchActive());
        EXPECT_EQ(f.view->selection().cursor, c.restored ? a : b) << c.tapAgo << " " << c.longClick;
        // The zoom follows the gesture around its centre.
        const QPointF under = f.view->mapToScene(QPoint(400, 300));
        f.impl()->pinchStep(Qt::GestureUpdated, centre, 1.5);
        EXPECT_NEAR(f.view->zoom(), zoom * 1.5, 1e-9);
        EXPECT_NEAR(f.view->mapToScene(QPoint(400, 300)).x(), under.x(), 60.0);
        EXPECT_NEAR(f.view->mapToScene(QPoint(400, 300)).y(), under.y(), 60.0);
        // Mouse presses are swallowed while the pinch lasts.
        const TSelection during = f.view->selection();
        f.click(f.notePoint(f.notes[1]));
        EXPECT_EQ(f.view->selection(), during);
        f.impl()->pinchStep(Qt::GestureFinished, centre, 1.0);
        EXPECT_FALSE(f.impl()->isPinchActive());
    }
}

TEST(ViewMouseTest, QuickPressesOfTheGestureButtonAreShortClicks)
{
    MouseFixture f;
    const TPos a = f.hitOf(f.notes[0]);
    f.view->enableLongMouseClick(true);
    QSignalSpy shortClicks(f.view.get(), &ZoreduvView::si_shortMouseClick);
    const double delay = f.impl()->pressDelay();

    // The page-turn manager sees the press first; reaching the view at once
    // it is a short click that selects nothing.
    f.click(f.notePoint(f.notes[3]));
    EXPECT_EQ(shortClicks.count(), 1);
    EXPECT_EQ(f.view->selection().cursor, a);

    // A press that reaches the view later than that (the kinetic scroller
    // held it back while the button stayed down) is an ordinary press.
    f.impl()->setLastPressTime(viewMouseNow - delay);
    QMouseEvent late(QEvent::MouseButtonPress, f.notePoint(f.notes[3]), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    EXPECT_FALSE(f.impl()->mousePressEvent1(&late));
    EXPECT_EQ(shortClicks.count(), 1);
    QMouseEvent lateRelease(QEvent::MouseButtonRelease, f.notePoint(f.notes[3]), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
    f.impl()->mouseReleaseEvent(&lateRelease);

    // Without long clicks every press is ordinary.
    f.view->enableLongMouseClick(false);
    f.impl()->setLastPressTime(viewMouseNow);
    f.click(f.notePoint(f.notes[0]));
    EXPECT_EQ(shortClicks.count(), 1);
    EXPECT_EQ(f.view->selection().cursor, a);
}

TEST(ViewMouseTest, DragsNearAnEdgeScrollTheView)
{
    MouseFixture f;
    QScrollBar* bar = f.view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->minimum());
    bar->setValue(bar->minimum());
    const QSize size = f.viewport()->size();

    // Without a drag the mouse at the edge scrolls nothing.
    f.move(QPoint(size.width() / 2, size.height() - 5), Qt::NoModifier, Qt::NoButton);
    f.impl()->edgeAutoScrollStep();
    EXPECT_FALSE(f.impl()->isAutoScrollActive());
    EXPECT_EQ(bar->value(), bar->minimum());

    // Drawing a rubber band: 15 pixels into the bottom band, 15 pixels a tick.
    f.press(QPoint(size.width() / 2, 100), Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_TRUE(f.impl()->isRubberBandActive());
    f.move(QPoint(size.width() / 2, size.height() - 5), Qt::ShiftModifier | Qt::ControlModifier);
    f.impl()->edgeAutoScrollStep();
    EXPECT_TRUE(f.impl()->isAutoScrollActive());
    EXPECT_EQ(bar->value(), bar->minimum() + 15);
    // Far beyond the edge the step is at most 20 pixels.
    f.move(QPoint(size.width() / 2, size.height() + 200), Qt::ShiftModifier | Qt::ControlModifier);
    f.impl()->edgeAutoScrollStep();
    EXPECT_EQ(bar->value(), bar->minimum() + 35);
    // The option off stops it.
    ScoreScrollOptions options = f.view->scrollOptions();
    options.edgeAutoScroll = false;
    f.view->setScrollOptions(options);
    f.impl()->edgeAutoScrollStep();
    EXPECT_FALSE(f.impl()->isAutoScrollActive());
    EXPECT_EQ(bar->value(), bar->minimum() + 35);
    f.release(QPoint(size.width() / 2, size.height() + 200), Qt::ShiftModifier | Qt::ControlModifier);
}

TEST(ViewMouseTest, SwitchesSetDragModeAndScrollerGesture)
{
    MouseFixture f;
    EXPECT_FALSE(f.view->isDragScrollEnabled());
    f.view->enableDragScroll(true);
    EXPECT_EQ(f.view->dragMode(), QGraphicsView::ScrollHandDrag);
    f.view->enableDragScroll(false);
    EXPECT_EQ(f.view->dragMode(), QGraphicsView::NoDrag);
    f.view->setDragMode(QGraphicsView::RubberBandDrag);
    f.view->enableDragScroll(true);
    f.view->setDragMode(QGraphicsView::RubberBandDrag);
    f.view->enableDragScroll(false);   // another drag mode is left alone
    EXPECT_EQ(f.view->dragMode(), QGraphicsView::RubberBandDrag);

    EXPECT_FALSE(QScroller::hasScroller(f.viewport()));
    f.view->enableKinScroll(true);
    ASSERT_TRUE(f.view->isKinScrollEnabled());
    const Qt::GestureType left = QScroller::grabbedGesture(f.viewport());
    EXPECT_NE(left, Qt::GestureType(0));
    f.view->setKinGestureMouseButton(Qt::RightButton);
    EXPECT_TRUE(f.view->isKinScrollEnabled());
    EXPECT_NE(QScroller::grabbedGesture(f.viewport()), left);
    const QScrollerProperties props = QScroller::scroller(f.viewport())->scrollerProperties();
    EXPECT_EQ(props.scrollMetric(QScrollerProperties::MinimumVelocity).toDouble(), 0.0);
    EXPECT_EQ(props.scrollMetric(QScrollerProperties::MaximumClickThroughVelocity).toDouble(), 0.0);
    f.view->enableKinScroll(false);
    EXPECT_FALSE(f.view->isKinScrollEnabled());

    f.view->enableTouchZoom(true);
    EXPECT_TRUE(f.view->isTouchZoomEnabled());
    f.view->enableTouchZoom(false);
    EXPECT_FALSE(f.view->isTouchZoomEnabled());
}

} // namespace viewmousetest
