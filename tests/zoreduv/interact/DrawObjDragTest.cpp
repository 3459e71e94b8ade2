// Dragging graphic objects with the mouse in a score view: the trackers of a
// selection, moving and deforming as one named undo step, the other selected
// objects moved along, clicks that change nothing, Escape, objects shown on
// several pages, the placement after a drag, hosts refusing handles, and the
// part-extract warning answered through the modal-box hook.
#include "../items/TrackerTestSupport.h"

#include "drawobj/AnchorMode.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/DrawObj.h"
#include "interact/DrawObjManager.h"
#include "interact/KeyboardManager.h"
#include "items/DrawObjItem.h"
#include "items/TrackerHandleItem.h"
#include "items/trackers/TrackerItem.h"
#include "model/NoteObj.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace drawobjdragtest {

// A score view with graphic objects attached before the page is built, with
// the graphic-object editing switched on (interaction flag 0x200).
struct DragFixture : TrackerFixture
{
    explicit DragFixture(const QStringList& systems = {QStringLiteral("treble 4/4 c4 d e f | g a b c' |")})
        : TrackerFixture(systems)
    {
    }
    ~DragFixture() { QCoreApplication::processEvents(); }

    void open(int pages = 1)
    {
        widget()->setInteractionFlags(0x200 | 0xFF);
        show();
        for (int p = 1; p < pages; ++p)
            widget()->forcePageDraw(p);
        widget()->show();
        if (!QTest::qWaitForWindowExposed(widget()))
            ADD_FAILURE() << "the view was not shown";
    }
    ZoreduvView* widget() const { return view.view.get(); }
    QWidget* viewport() const { return widget()->viewport(); }
    DrawObjManager* manager() const { return impl()->drawObjManager(); }

    CRectEllipseObj* rect(NoteObj* owner, QPoint a, QPoint b)
    {
        auto* r = attach<CRectEllipseObj>(owner, 0);
        r->point1 = a;
        r->point2 = b;
        r->filled = true;
        r->noAdjust = true;
        return r;
    }
    template <class T>
    T* line(NoteObj* owner, QPoint a, QPoint b)
    {
        auto* l = attach<T>(owner);
        l->point1 = a;
        l->point2 = b;
        l->noAdjust = true;
        return l;
    }

    // Selects the objects as clicks on their items do (the first alone, the
    // others added with Ctrl).
    void select(const QList<DrawObj*>& objs, int page = 0)
    {
        TSelection sel;
        for (int i = 0; i < objs.size(); ++i) {
            auto* item = dynamic_cast<DrawObjItem*>(objs.at(i)->ItemAt(impl(), page));
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->buildSelection(i > 0, sel, nullptr));
            impl()->setSelection(sel, false, false);
        }
    }

    // Viewport points of a tracker's body and of one of its handles.
    QPoint bodyPoint(TrackerItem* t) const
    {
        return widget()->mapFromScene(t->mapToScene(t->outlinePath().boundingRect().center()));
    }
    QPoint handlePoint(TrackerItem* t, int handle) const
    {
        return widget()->mapFromScene(t->handleItems().at(handle - 1)->sceneBoundingRect().center());
    }
    void moveHeld(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(viewport(), &event);
    }
    // A press at from, two moves to from + delta and a release there; the
    // queued end of the drag runs before it returns.
    void drag(const QPoint& from, const QPoint& delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, mods, from);
        if (!delta.isNull()) {
            moveHeld(from + delta / 2, mods);
            moveHeld(from + delta, mods);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, mods, from + delta);
        QCoreApplication::processEvents();
    }
    QString undoName() const
    {
        QString name;
        return score->zoreduvDoc->undoState(&name) ? name : QString();
    }
    void undo()
    {
        TSelection sel = impl()->selection();
        ASSERT_TRUE(score->zoreduvDoc->doUndo(sel));
        QCoreApplication::processEvents();
    }
    // The live object at the place of obj (undo puts copies in place of the objects).
    DrawObj* objectAt(NoteObj* owner, int index) const { return owner->GetDrawObj(index); }
};

QRect geometry(const DrawObj* obj)
{
    return QRect(obj->GetPos1(), obj->GetPos2());
}

} // namespace drawobjdragtest

using namespace drawobjdragtest;

// A click on an object selects it and shows its tracker; one tracker per
// selected object, parallel lists, on top of the page; a host refusing
// operation 3 or 5 gets trackers without handle or anchor drags.
TEST(DrawObjDragTest, TrackersFollowTheSelectionAndTheHostsAnswers)
{
    DragFixture f;
    auto* a = f.rect(f.note(2), {0, -600}, {300, -400});
    auto* b = f.rect(f.note(4), {0, -600}, {300, -400});
    f.open();
    EXPECT_TRUE(f.manager()->trackers().isEmpty());

    // A click on the item, as the user selects it.
    QGraphicsItem* item = a->ItemAt(f.impl(), 0);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier,
                      f.widget()->mapFromScene(item->sceneBoundingRect().center()));
    QCoreApplication::processEvents();
    ASSERT_EQ(f.manager()->trackers().size(), 1);
    EXPECT_EQ(f.manager()->objects(), QList<DrawObj*>{a});
    EXPECT_EQ(f.manager()->pages(), QList<int>{0});
    EXPECT_EQ(f.manager()->trackers().first()->zValue(), 1000000);
    EXPECT_TRUE(f.manager()->trackers().first()->handlesEnabled());
    EXPECT_TRUE(f.manager()->trackers().first()->anchorsEnabled());
    EXPECT_FALSE(f.manager()->trackerSceneRect().isEmpty());

    f.select({a, b});
    ASSERT_EQ(f.manager()->trackers().size(), 2);
    EXPECT_EQ(f.manager()->objects(), (QList<DrawObj*>{a, b}));
    EXPECT_TRUE(f.manager()->trackers().at(1)->isMultiSelected());
    EXPECT_FALSE(f.manager()->anchorsAllowed());   // anchors only for a single object

    const struct {
        int refused;
        bool handles;
        bool anchors;
    } hosts[] = {{3, false, true}, {5, true, false}};
    for (const auto& h : hosts) {
        QMetaObject::Connection c = QObject::connect(
            f.widget(), &ZoreduvView::si_queryDrawObjOpAllowed,
            [&](const TPos&, int, ZoreduvView::DrawObjOp op, bool& allowed) { allowed = int(op) != h.refused; });
        f.select({a});
        f.impl()->keyboardManager()->refreshSelectionItems();   // the host is asked at every rebuild
        ASSERT_EQ(f.manager()->trackers().size(), 1) << h.refused;
        TrackerItem* t = f.manager()->trackers().first();
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(t->handlesEnabled(), h.handles) << h.refused;
        EXPECT_EQ(t->anchorsEnabled(), h.anchors) << h.refused;
        // Without handles a press on the body starts nothing.
        const QRect before = geometry(a);
        f.drag(f.bodyPoint(t), QPoint(40, 0));
        EXPECT_EQ(geometry(a) != before, h.handles) << h.refused;
        QObject::disconnect(c);
        if (h.handles)
            f.undo();
    }

    // Without the editing flag no trackers.
    f.widget()->setInteractionFlags(0xFF);
    f.manager()->updateTrackers(true);
    EXPECT_TRUE(f.manager()->trackers().isEmpty());
}

// Moving and deforming one object by the mouse: the geometry follows, the
// step carries the object's name, the placement rules apply, and undo brings
// the object back.
TEST(DrawObjDragTest, MoveAndDeformMakeOneNamedStepWithThePlacementRules)
{
    enum Kind { Rect, Line, Slur, PageRect };
    const struct {
        const char* name;
        Kind kind;
        int handle;          // 0 the body
        const char* step;
        int placement;       // after the drag; -1 unchanged
    } cases[] = {
        {"move rectangle", Rect, 0, "%1 verschieben", 2},
        {"deform rectangle", Rect, 3, "%1 verformen", 1},
        {"deform line", Line, 2, "%1 verformen", 2},
        {"move line", Line, 0, "%1 verschieben", 2},
        {"deform slur", Slur, 4, "%1 verformen", 2},
        {"move page object", PageRect, 0, "%1 verschieben", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DragFixture f;
        NoteObj* owner = c.kind == PageRect ? f.pageHolder() : f.note(2);
        DrawObj* obj = nullptr;
        switch (c.kind) {
        case Rect:
        case PageRect:
            obj = c.kind == Rect ? f.rect(owner, {0, -700}, {400, -400}) : f.rect(owner, {3000, 3000}, {5000, 4000});
            break;
        case Line:
            obj = f.line<CLineObj>(owner, {0, -600}, {600, -700});
            break;
        case Slur: {
            auto* s = f.attach<CSlurObj>(owner);
            s->points[0] = QPoint(-32, -400);
            s->points[1] = QPoint(-64, -600);
            s->points[2] = QPoint(300, -600);
            s->points[3] = QPoint(400, -400);
            s->noAdjust = true;
            obj = s;
            break;
        }
        }
        obj->SetPlacement(0);
        const int placementBefore = obj->GetPlacement();
        const int index = owner->DrawObjIndex(obj);
        f.open();
        f.select({obj});
        ASSERT_EQ(f.manager()->trackers().size(), 1);
        TrackerItem* t = f.manager()->trackers().first();
        const QRect before = geometry(obj);
        const QPoint from = c.handle == 0 ? f.bodyPoint(t) : f.handlePoint(t, c.handle);
        QSignalSpy changing(f.score->zoreduvDoc, &ZoreduvDoc::si_docChanging);
        QSignalSpy tracking(f.score->zoreduvDoc, &ZoreduvDoc::si_drawObjTracking);
        f.drag(from, QPoint(40, 30));

        DrawObj* now = f.objectAt(owner, index);
        ASSERT_NE(now, nullptr);
        const QRect after = geometry(now);
        EXPECT_NE(after, before);
        if (c.handle == 0) {   // a move keeps the shape
            EXPECT_EQ(after.size(), before.size());
        }
        EXPECT_EQ(changing.count(), 1);
        EXPECT_GE(tracking.count(), 1);
        EXPECT_EQ(f.undoName(), QCoreApplication::translate("DrawObjManager", c.step).arg(now->description()));
        EXPECT_EQ(now->GetPlacement(), c.placement < 0 ? placementBefore : c.placement);
        EXPECT_FALSE(f.score->changeOpen);
        EXPECT_TRUE(f.score->zoreduvDoc->modified());
        // The trackers were rebuilt and the status line is back to the selection's edit hint.
        ASSERT_EQ(f.manager()->trackers().size(), 1);
        EXPECT_TRUE(f.manager()->trackers().first()->handlesEnabled());
        EXPECT_EQ(f.impl()->statusInfo(), f.impl()->editHint());

        f.undo();
        // Undo puts the owner's copy of the drag's start in its place.
        DrawObj* undone = f.objectAt(c.kind == PageRect ? f.pageHolder() : f.note(2), index);
        ASSERT_NE(undone, nullptr);
        EXPECT_EQ(geometry(undone), before);
        EXPECT_EQ(undone->GetPlacement(), placementBefore);
    }
}

// Moving one of three selected objects moves all three by the same amount in
// one step that undo reverts for every owner; the items are rebuilt at every
// step and the status line says what happens.
TEST(DrawObjDragTest, MovingOneOfThreeMovesAllInOneStep)
{
    DragFixture f;
    QList<DrawObj*> objs = {f.rect(f.note(2), {0, -700}, {300, -500}), f.rect(f.note(5), {0, -700}, {300, -500}),
                            f.line<CLineObj>(f.note(7), {0, -900}, {400, -900})};
    QList<QRect> before;
    for (DrawObj* o : objs)
        before.append(geometry(o));
    f.open();
    f.select(objs);
    ASSERT_EQ(f.manager()->trackers().size(), 3);
    TrackerItem* t = f.manager()->trackers().at(1);
    QSignalSpy status(f.widget(), &ZoreduvView::si_statusInfo);

    const QPoint from = f.bodyPoint(t);
    QTest::mousePress(f.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_TRUE(f.manager()->isTracking());
    EXPECT_FALSE(f.manager()->trackers().at(0)->isVisible());
    EXPECT_TRUE(f.manager()->trackers().at(1)->isVisible());
    EXPECT_EQ(f.impl()->statusInfo(), QStringLiteral("Markierte Objekte bewegen"));
    // The item is marked rather than remembered by address: a new item may
    // well be allocated where the old one was freed.
    constexpr int markKey = 0x6d61726b;
    QGraphicsItem* oldItem = objs.at(0)->ItemAt(f.impl(), 0);
    ASSERT_NE(oldItem, nullptr);
    oldItem->setData(markKey, true);
    f.moveHeld(from + QPoint(30, 20));
    QGraphicsItem* newItem = objs.at(0)->ItemAt(f.impl(), 0);
    ASSERT_NE(newItem, nullptr);
    EXPECT_EQ(newItem->scene(), f.impl()->scene());
    EXPECT_FALSE(newItem->data(markKey).toBool());   // built again from the object
    f.moveHeld(from + QPoint(60, 40));
    QTest::mouseRelease(f.viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 40));
    EXPECT_FALSE(f.manager()->isTracking());
    QCoreApplication::processEvents();

    const QPoint shift = objs.at(1)->GetPos1() - before.at(1).topLeft();
    EXPECT_GT(shift.x(), 0);
    EXPECT_GT(shift.y(), 0);
    for (int i = 0; i < objs.size(); ++i) {
        EXPECT_EQ(geometry(objs.at(i)), before.at(i).translated(shift)) << i;
        EXPECT_EQ(objs.at(i)->GetPlacement(), 2) << i;
    }
    EXPECT_EQ(f.undoName(), QStringLiteral("Markierte Objekte verschieben"));
    EXPECT_EQ(f.impl()->statusInfo(), f.impl()->editHint());

    f.undo();
    const int owners[] = {2, 5, 7};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(geometry(f.objectAt(f.note(owners[i]), 0)), before.at(i)) << i;
}

// A press and release without movement, and Escape during a drag, leave no
// step, no modified document and no open change; with Ctrl or Shift the click
// takes the object out of a multi-selection.
TEST(DrawObjDragTest, ClicksAndEscapeLeaveNoStep)
{
    const struct {
        const char* name;
        Qt::KeyboardModifiers mods;
        bool escape;
        int selectedAfter;
        bool noKeyboard = false;   // interaction flag 8 clear: Escape still ends the drag
    } cases[] = {
        {"click", Qt::NoModifier, false, 2},
        {"ctrl click", Qt::ControlModifier, false, 1},
        {"shift click", Qt::ShiftModifier, false, 1},
        {"escape", Qt::NoModifier, true, 2},
        {"escape without keyboard input", Qt::NoModifier, true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DragFixture f;
        auto* a = f.rect(f.note(2), {0, -700}, {300, -500});
        auto* b = f.rect(f.note(6), {0, -700}, {300, -500});
        f.open();
        if (c.noKeyboard)
            f.widget()->setInteractionFlags(f.widget()->interactionFlags() & ~8);
        f.select({a, b});
        ASSERT_EQ(f.manager()->trackers().size(), 2);
        const QRect beforeA = geometry(a);
        const QRect beforeB = geometry(b);
        QSignalSpy changing(f.score->zoreduvDoc, &ZoreduvDoc::si_docChanging);
        const QPoint from = f.bodyPoint(f.manager()->trackers().first());
        {
            HeldKeys keys(c.mods);
            if (c.mods == Qt::NoModifier)
                keys.release();
            QTest::mousePress(f.viewport(), Qt::LeftButton, c.mods, from);
            if (c.escape) {
                f.moveHeld(from + QPoint(50, 50));
                EXPECT_NE(geometry(a), beforeA);
                QTest::keyClick(f.widget(), Qt::Key_Escape);
                EXPECT_FALSE(f.manager()->isTracking());
            }
            QTest::mouseRelease(f.viewport(), Qt::LeftButton, c.mods, c.escape ? from + QPoint(50, 50) : from);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(geometry(a), beforeA);
        EXPECT_EQ(geometry(b), beforeB);
        EXPECT_TRUE(f.undoName().isEmpty()) << f.undoName().toStdString();
        EXPECT_FALSE(f.score->zoreduvDoc->modified());
        EXPECT_FALSE(f.score->changeOpen);
        EXPECT_EQ(changing.count(), 1);
        EXPECT_EQ(f.impl()->selection().drawObjs.size(), c.selectedAfter);
        EXPECT_EQ(f.manager()->trackers().size(), c.selectedAfter);
        EXPECT_FALSE(f.manager()->isTracking());
    }
}

// Objects on the page-objects anchor are shown on every page: each gets a
// tracker per page, a move applies the displacement once per object and the
// step keeps one snapshot per object, so that undo restores it.
TEST(DrawObjDragTest, AnObjectOnTwoPagesGetsTwoTrackersAndOneSnapshot)
{
    DragFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |")});
    auto* a = f.rect(f.pageHolder(), {3000, 3000}, {5000, 4000});
    auto* b = f.rect(f.pageHolder(), {8000, 3000}, {9000, 4000});
    f.open(2);
    ASSERT_NE(a->ItemAt(f.impl(), 1), nullptr);
    f.select({a, b});
    ASSERT_EQ(f.manager()->trackers().size(), 4);
    EXPECT_EQ(f.manager()->objects().count(a), 2);
    EXPECT_EQ(f.manager()->pages(), (QList<int>{0, 1, 0, 1}));
    const QRect beforeA = geometry(a);
    const QRect beforeB = geometry(b);

    f.drag(f.bodyPoint(f.manager()->trackers().first()), QPoint(40, 0));
    const QPoint shift = a->GetPos1() - beforeA.topLeft();
    EXPECT_GT(shift.x(), 0);
    EXPECT_EQ(geometry(a), beforeA.translated(shift));
    EXPECT_EQ(geometry(b), beforeB.translated(shift));   // once, not once per tracker
    EXPECT_EQ(f.undoName(), QStringLiteral("Markierte Objekte verschieben"));
    EXPECT_FALSE(f.manager()->trackers().isEmpty());

    f.undo();
    EXPECT_EQ(geometry(f.objectAt(f.pageHolder(), 0)), beforeA);
    EXPECT_EQ(geometry(f.objectAt(f.pageHolder(), 1)), beforeB);
}

// An object made only for the part extract still moves; the warning that the
// change does not last appears once, through the hook, after the step.
TEST(DrawObjDragTest, PartExtractObjectWarnsThroughTheHook)
{
    DragFixture f;
    auto* a = f.rect(f.note(2), {0, -700}, {300, -500});
    AnchorMode mode;
    a->GetAnchorMode(mode);
    mode.onlySingle = true;
    a->SetAnchorMode(mode);
    f.open();
    QList<ModalBoxRequest> boxes;
    f.manager()->setModalBoxHook([&](const ModalBoxRequest& box) {
        boxes.append(box);
        return int(QMessageBox::Ok);
    });
    f.select({a});
    const QRect before = geometry(a);
    f.drag(f.bodyPoint(f.manager()->trackers().first()), QPoint(0, 30));
    EXPECT_NE(geometry(f.objectAt(f.note(2), 0)), before);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().kind, ModalBoxRequest::Warning);
    EXPECT_EQ(boxes.first().title, QStringLiteral("Nicht dauerhafte Änderung"));
    EXPECT_EQ(boxes.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // A click without change warns of nothing.
    f.drag(f.bodyPoint(f.manager()->trackers().first()), QPoint());
    EXPECT_EQ(boxes.size(), 1);
}

// The score tool's editing window: a view with every interaction and keyboard
// flag on a score read from a file. A click on a text object of the score
// shows its tracker, and dragging it moves the text in one step.
TEST(DrawObjDragTest, EditingViewMovesATextOfAReadScore)
{
    ViewTestFixture f;
    ZoreduvDoc* doc = f.library.openDoc(QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/directions.musicxml"));
    ASSERT_NE(doc, nullptr);
    ZoreduvView* view = f.view.get();
    view->setPageMode(1);
    view->setInteractionFlags(0xFFF);
    view->setKeyboardFlags(0xFFFF);
    view->resize(1000, 900);
    view->setDoc(doc);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    view->forcePageDraw(0);
    QCoreApplication::processEvents();

    // The dynamic "p" below the fourth note.
    DrawObjItem* text = nullptr;
    for (QGraphicsItem* item : f.impl()->scene()->items()) {
        auto* objItem = dynamic_cast<DrawObjItem*>(item);
        if (objItem && objItem->drawObj() && objItem->drawObj()->objType() == DrawObj::TypeSimpleText
            && objItem->isVisible() && (!text || objItem->sceneBoundingRect().bottom() > text->sceneBoundingRect().bottom()))
            text = objItem;
    }
    ASSERT_NE(text, nullptr);
    DrawObj* obj = text->drawObj();
    view->centerOn(text);
    QCoreApplication::processEvents();
    const QPoint click = view->mapFromScene(text->sceneBoundingRect().center());
    // The pointer comes to the text first, as a real mouse does.
    QMouseEvent hover(QEvent::MouseMove, click, view->viewport()->mapToGlobal(click), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &hover);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    QCoreApplication::processEvents();
    DrawObjManager* manager = f.impl()->drawObjManager();
    ASSERT_TRUE(view->selection().IsDrawObj1());
    ASSERT_EQ(manager->trackers().size(), 1);
    EXPECT_EQ(manager->objects().first(), obj);

    const QPoint before = obj->GetPos1();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    QMouseEvent move(QEvent::MouseMove, click + QPoint(40, 25), view->viewport()->mapToGlobal(click + QPoint(40, 25)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, click + QPoint(40, 25));
    QCoreApplication::processEvents();
    QString name;
    EXPECT_NE(obj->GetPos1(), before);
    ASSERT_TRUE(doc->undoState(&name));
    EXPECT_EQ(name, QCoreApplication::translate("DrawObjManager", "%1 verschieben").arg(obj->description()));
    f.view->setDoc(nullptr);
    f.library.closeDoc(doc);
}
