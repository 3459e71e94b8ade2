// The score view widget: binding a score, the routing of keys and context
// menus, the scene's activation, size hints, the library's mode signals, the
// links between documents and views, and a shown view on screen.
#include "ViewTestSupport.h"

#include "../scoreedit/ScoreCommandTestSupport.h"

#include "api/Zoreduv.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ExportRectangle.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace viewcoretest {

// An unbound scene holds nothing but the view's hidden export rectangle and its handles.
bool viewcoretestOnlyExportRectangle(const ViewTestFixture& f)
{
    // A null rectangle or a visible one fails at once, so the loop below only runs with a valid
    // item to compare against.
    ExportRectangle* rect = f.impl()->exportRectangle();
    if (!rect || rect->isVisible())
        return false;
    // items() also lists children, so each item is judged by its topLevelItem(): the handles lead
    // back to the rectangle, while a page item or anything on it does not.
    for (QGraphicsItem* item : f.view->scene()->items()) {
        if (item->topLevelItem() != rect)
            return false;
    }
    return true;
}

} // namespace viewcoretest

using viewcoretest::viewcoretestOnlyExportRectangle;

TEST(ViewCoreTest, BindingAScoreAndBindingItAgain)
{
    ViewTestFixture f;
    auto score = viewTestScore(3);
    f.view->setPageMode(1);
    f.view->setPageSingleNumber(0);
    // The spy is created after setPageSingleNumber(0), so it counts only what the later calls
    // emit.
    QSignalSpy single(f.view.get(), &ZoreduvView::si_pageSingleNumberChanged);

    // Unbound: neutral answers, an empty scene rectangle of one unit.
    EXPECT_EQ(f.view->doc(), nullptr);
    EXPECT_EQ(f.view->currentPage(), -1);
    EXPECT_EQ(f.view->scene()->sceneRect(), QRectF(0, 0, 1, 1));

    f.view->setDoc(score->zoreduvDoc);
    ASSERT_EQ(f.view->doc(), score->zoreduvDoc);
    EXPECT_TRUE(score->views.contains(f.view.get()));
    EXPECT_EQ(f.view->currentPage(), 0);
    const TSelection sel = f.view->selection();
    // The pointer is kept for comparison: if binding the same score rebuilt the page items,
    // pageItem(0) would normally differ.
    PageItem* first = f.impl()->pageItem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(single.count(), 0);   // the single page number was 0 already

    // The same score again changes nothing: same items, same selection.
    QSignalSpy selChanged(f.view.get(), &ZoreduvView::si_selectionChanged);
    f.view->setDoc(score->zoreduvDoc);
    EXPECT_EQ(f.impl()->pageItem(0), first);
    EXPECT_EQ(f.view->selection(), sel);
    EXPECT_EQ(selChanged.count(), 0);

    // Binding another score resets the single page number once.
    f.view->setPageMode(3);
    f.view->setPageSingleNumber(2);
    auto other = viewTestScore(3);
    // Drops whatever setPageSingleNumber(2) emitted, so the count of 1 below belongs to setDoc()
    // alone, which takes the number from 2 back to 0.
    single.clear();
    f.view->setDoc(other->zoreduvDoc);
    EXPECT_EQ(f.view->pageSingleNumber(), 0);
    EXPECT_EQ(single.count(), 1);
    // The link has two ends: the view's doc() moves to the new score, and the old score must drop
    // the view from its views.
    EXPECT_FALSE(score->views.contains(f.view.get()));

    // Unbinding empties the scene.
    f.view->setDoc(nullptr);
    EXPECT_EQ(f.view->doc(), nullptr);
    EXPECT_TRUE(viewcoretestOnlyExportRectangle(f));
    EXPECT_TRUE(other->views.isEmpty());
    EXPECT_EQ(f.view->currentPage(), -1);
}

TEST(ViewCoreTest, TabReachesTheKeyboardManagerAndKeepsTheFocus)
{
    ViewTestFixture f;
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    // Ownership leaves the fixture here and f.view becomes null, so the rest of the test uses the
    // raw pointer and must delete the view itself.
    ZoreduvView* view = f.view.release();
    layout->addWidget(view);
    // A second widget that takes focus: without it Tab would have nowhere to go, and the check
    // that the focus stays would prove nothing.
    QLineEdit* next = new QLineEdit(&window);
    layout->addWidget(next);
    window.show();
    view->setFocus();
    QApplication::setActiveWindow(&window);
    KeyboardManager* keyboard = ZoreduvView::impl(view)->keyboardManager();
    // Counted relative to the current value, so key presses seen earlier do not matter.
    const int before = keyboard->keyPressCount();
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(keyboard->keyPressCount(), before + 1);
    QTest::keyClick(view, Qt::Key_Backtab);
    EXPECT_EQ(keyboard->keyPressCount(), before + 2);
    EXPECT_FALSE(next->hasFocus());
    // Deleting a layout leaves its widgets alive. The view, now a child of the window, is then
    // deleted by hand; it removes itself from the window's children, so the window does not delete
    // it again.
    delete layout;
    delete view;
}

TEST(ViewCoreTest, ContextMenuWithTheLeftButtonHeldIsIgnored)
{
    ViewTestFixture f;
    auto score = viewTestScore(1);
    f.view->setDoc(score->zoreduvDoc);
    f.view->resize(400, 300);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_contextClicked);
    QWidget* viewport = f.view->viewport();
    const QPoint p(5, 5);

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, p);
    // The test stands on this precondition: the simulated press must show up in the application's
    // global button state, or the event below would not meet a held button.
    ASSERT_TRUE(QApplication::mouseButtons() & Qt::LeftButton);
    // Built and sent by hand, because a simulated mouse press does not produce a context menu
    // event by itself.
    QContextMenuEvent held(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
    QApplication::sendEvent(viewport, &held);
    EXPECT_EQ(clicked.count(), 0);
    // The release has to come before the second event. Both events carry the same position and
    // reason, so the button state is the only difference between the ignored and the reported one.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, p);

    QContextMenuEvent free(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
    QApplication::sendEvent(viewport, &free);
    ASSERT_EQ(clicked.count(), 1);
    // With a score bound the empty area reports the cursor selection.
    EXPECT_EQ(clicked.at(0).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_EMPTY);
}

TEST(ViewCoreTest, TheSceneStaysActiveOnceActivated)
{
    ViewTestFixture f;
    QGraphicsScene* scene = f.view->scene();
    // The events go straight to the scene, so the test needs no shown window. A plain
    // QGraphicsScene would become inactive again on the deactivation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(scene, &activate);
    ASSERT_TRUE(scene->isActive());
    QApplication::sendEvent(scene, &deactivate);
    EXPECT_TRUE(scene->isActive());
    // A later activation is swallowed too: the activation is not counted twice.
    QApplication::sendEvent(scene, &activate);
    QApplication::sendEvent(scene, &deactivate);
    EXPECT_TRUE(scene->isActive());
}

TEST(ViewCoreTest, SizeHints)
{
    ViewTestFixture f;
    EXPECT_EQ(f.view->sizeHint(), QSize(640, 400));
    // The qualified call bypasses the view's own override and yields Qt's hint as the reference
    // value.
    const QSize qtHint = f.view->QGraphicsView::minimumSizeHint();
    EXPECT_EQ(f.view->minimumSizeHint(), qtHint);
    f.view->setSizeHint(QSize(300, 200));
    EXPECT_EQ(f.view->sizeHint(), QSize(300, 200));
    // A negative component means not set: with (120, -1) the width becomes 120 and the height
    // still comes from Qt's hint.
    f.view->setMinimumSizeHint(QSize(120, -1));
    EXPECT_EQ(f.view->minimumSizeHint(), QSize(120, qtHint.height()));
}

TEST(ViewCoreTest, MouseModeSignalReachesTheViewsAfterTheEventLoop)
{
    ViewTestFixture f;
    // The signal is named by its text, so the signature here must match the declared one exactly;
    // a mismatch shows only at run time.
    QSignalSpy modes(f.library.qobj(), SIGNAL(si_mouseModeChanged(bool)));
    MouseInputManager* mouse = f.impl()->mouseInputManager();
    const bool mode = f.library.mouseMode();

    // Setting the mode it already has is no change, so no signal may follow even after the events
    // are processed.
    f.library.setMouseMode(mode);
    QCoreApplication::processEvents();
    EXPECT_EQ(modes.count(), 0);
    const int before = mouse->refreshCount(1);
    // Reading the counter must not raise it, otherwise the comparisons below would be off by one.
    EXPECT_EQ(before, mouse->refreshCount(1));

    f.library.setMouseMode(!mode);
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(mouse->refreshCount(1), before);   // queued: not during the setter
    QCoreApplication::processEvents();
    EXPECT_EQ(mouse->refreshCount(1), before + 1);
    // Puts the old mode back and runs the queued notification while the view still exists.
    f.library.setMouseMode(mode);
    QCoreApplication::processEvents();
}

TEST(ViewCoreTest, AnEditRebuildsExactlyItsPagesInEveryView)
{
    ViewTestFixture f;
    ZoreduvView second;
    auto score = viewTestScore(3);
    f.view->setDoc(score->zoreduvDoc);
    second.setDoc(score->zoreduvDoc);
    ZoreduvViewImpl* impls[2] = {f.impl(), ZoreduvView::impl(&second)};
    QVector<PageItem*> before[2];
    for (int v = 0; v < 2; ++v) {
        for (int p = 0; p < 3; ++p) {
            // Marks each page as built in both views, so a cleared flag on page 1 afterwards can
            // only come from the edit.
            impls[v]->setPageBuilt(p);
            before[v].append(impls[v]->pageItem(p));
        }
    }
    // A change of page 1 only (a colour of a note of its system).
    score->prepareDocChange(true, false);
    VozOvudo* voice = scoreCommandTestVoice(*score, 1);
    NoteObj* live = voice->GetNoteObj(1);
    score->AddCommand(new CmdEditNoteObj(score.get(), voice, live, 1));
    live->color = 0xFF;
    score->UpdateNoteObjNode(live, nullptr);
    score->CloseUndoCmd(QStringLiteral("Farbe"), 1, 1, 0);
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(impls[v]->pageItem(0), before[v].at(0));
        // Page 1 must have an item, but whether it is the old one or a new one is left open; what
        // counts is that its built flag is gone while page 0 keeps its own.
        EXPECT_NE(impls[v]->pageItem(1), nullptr);
        EXPECT_EQ(impls[v]->pageItem(2), before[v].at(2));
        EXPECT_FALSE(impls[v]->isPageBuilt(1));
        EXPECT_TRUE(impls[v]->isPageBuilt(0));
    }
}

TEST(ViewCoreTest, ClosingOrDeletingAScoreUnbindsItsViews)
{
    ViewTestFixture f;
    ZoreduvDoc* doc = f.library.createEmptyDoc(QStringLiteral("Leer"));
    ASSERT_NE(doc, nullptr);
    f.view->setDoc(doc);
    ASSERT_EQ(f.view->doc(), doc);
    f.library.closeDoc(doc);
    EXPECT_EQ(f.view->doc(), nullptr);
    EXPECT_TRUE(viewcoretestOnlyExportRectangle(f));

    auto score = viewTestScore(2);
    f.view->setDoc(score->zoreduvDoc);
    // Destroys the score while the view is still bound to it. The view must drop its document
    // pointer, or later calls such as pageRect() would reach into freed memory.
    score.reset();
    EXPECT_EQ(f.view->doc(), nullptr);
    EXPECT_EQ(f.view->pageRect(0), QRect());
}

TEST(ViewCoreTest, AShownViewPaintsPaperOnTheGround)
{
    ViewTestFixture f;
    auto score = viewTestScore(3);
    f.view->setPixPerMm(1.0);
    f.view->setPageMode(1);
    f.view->setPageMultiNumCols(3);
    f.view->setGroundColor(QColor(10, 20, 30));
    f.view->setPaperColor(QColor(250, 240, 230));
    f.view->setDoc(score->zoreduvDoc);
    f.view->resize(800, 400);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    // grab() paints the widget into a pixmap of its own, so windows lying over the view do not
    // affect the colours.
    const QImage image = f.view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    int paper = 0;
    int ground = 0;
    // Every fourth pixel in both directions is enough: 800 x 400 gives 200 x 100 = 20,000 samples
    // at a device pixel ratio of 1.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            // Only exact matches count; notes, lines and blended edges fall into neither group.
            if (c == QColor(250, 240, 230))
                ++paper;
            else if (c == QColor(10, 20, 30))
                ++ground;
        }
    }
    // The limits are far below the sample count, so the test asks only that both colours are
    // clearly present, not how the pages are laid out.
    EXPECT_GT(paper, 100);
    EXPECT_GT(ground, 10);
}
