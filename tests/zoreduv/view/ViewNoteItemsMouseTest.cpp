// The score view's mouse over the items of a page's music: the rubber band
// over graphic objects and note items, a graphic object over a chord made
// transparent to clicks, dragging a selection end by its marker and note
// input by mouse handed over to a selection drag.
#include "../drawobj/TestDrawObjKinds.h"
#include "../items/ItemTestSupport.h"

#include "base/ZoreduvTools.h"
#include "interact/DrawObjManager.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "items/DrawObjItem.h"
#include "items/NoteObjItem.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/SelDrawObjEntry.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace viewnoteitemsmousetest {

double noteItemsMouseNow = 300.0;
double noteItemsMouseClock()
{
    return noteItemsMouseNow;
}

// Two bars of quarter notes with their items built on page 0, in a shown
// 800 x 600 view centred on the first bar; the library clock is the test's.
struct NoteItemsMouseFixture : ItemFixture
{
    NoteItemsMouseFixture() : ItemFixture({QStringLiteral("treble 4/4 c4 d e f | g a b c5 |")})
    {
        noteItemsMouseNow = 300.0;
        setLibraryClockSource(&noteItemsMouseClock);
        widget()->setInteractionFlags(255);
        widget()->show();
        if (!QTest::qWaitForWindowExposed(widget()))
            ADD_FAILURE() << "the view was not shown";
        build();
        for (int i = 0; i < voice()->NNoteObjs(); ++i) {
            if (object(i)->IsDurational())
                notes.append(i);
        }
        if (notes.size() >= 3)
            widget()->centerOn(sceneRectOf(notes[2]).center());
        QCoreApplication::processEvents();
        // Context clicks right after a scroll are dropped: the scroll lies back.
        noteItemsMouseNow += 1.0;
    }
    ~NoteItemsMouseFixture()
    {
        QApplication::restoreOverrideCursor();
        clear();
        setLibraryClockSource(nullptr);
    }

    ZoreduvView* widget() const { return view.view.get(); }
    QWidget* viewport() const { return widget()->viewport(); }
    QRectF sceneRectOf(int object) const { return item(object)->sceneBoundingRect(); }
    QPoint toViewport(const QPointF& scenePoint) const { return widget()->mapFromScene(scenePoint); }
    // The viewport point of an object's item.
    QPoint itemPoint(int object) const { return toViewport(sceneRectOf(object).center()); }
    // The viewport point of the cursor's place at an object of voice 0.
    QPoint cursorPoint(int object) const
    {
        const TPos pos(0, 0, 0, object, 0, 0, 0);
        const QRectF rect =
            QRectF(impl()->keyboardManager()->cursorRect(pos)).translated(QPointF(impl()->pageOrigin(0)));
        return toViewport(rect.center());
    }

    // A graphic object of the test kind attached to owner, shown by an item of
    // its own over sceneRect with the z value given, on the page or under parent.
    DrawObjItem* placeObj(NoteObj* owner, const QRectF& sceneRect, double z, QGraphicsItem* parent = nullptr)
    {
        auto* obj = new TestPointObj(owner);
        owner->InsertDrawObj(obj);
        ItemBuildContext context = impl()->buildContext(0);
        if (parent)
            context.parentItem = parent;
        auto* made = new DrawObjItem(obj, context);
        registerDrawObjItem(obj, made, context);
        made->addRect(QRectF(QPointF(0, 0), sceneRect.size()));
        made->setPos(made->parentItem()->mapFromScene(sceneRect.topLeft()));
        made->setZValue(z);
        return made;
    }

    void press(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, mods, p);
    }
    void release(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(viewport(), Qt::LeftButton, mods, p);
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
    // The context-menu request of a right click at p.
    void rightClick(const QPoint& p)
    {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, viewport()->mapToGlobal(p));
        QApplication::sendEvent(viewport(), &menu);
    }

    QVector<int> notes;
};

// Where an entry of a rubber-band selection stands: the note object's voice
// position and the object's index among that note object's graphic objects.
struct BandEntry
{
    int object;
    int index;
};

QVector<BandEntry> bandEntries(const TSelection& sel)
{
    QVector<BandEntry> found;
    for (const SelDrawObjEntry& entry : sel.drawObjs) {
        EXPECT_EQ(entry.pos.system, 0);
        EXPECT_EQ(entry.pos.stave, 0);
        EXPECT_EQ(entry.pos.voice, 0);
        EXPECT_EQ(entry.pos.column, 0);
        found.append(BandEntry{entry.pos.object, entry.index});
    }
    return found;
}

std::string describeEntries(const QVector<BandEntry>& entries)
{
    std::string text;
    for (const BandEntry& e : entries)
        text += "(" + std::to_string(e.object) + "," + std::to_string(e.index) + ") ";
    return text;
}

bool sameEntries(const QVector<BandEntry>& a, const QVector<BandEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].object != b[i].object || a[i].index != b[i].index)
            return false;
    }
    return true;
}

} // namespace viewnoteitemsmousetest

// Under the band lie chords, graphic objects of two chords (collected in the
// reverse of their order), an object anchored to the page and the member item
// of an object: only the graphic objects of note objects whose own items lie
// on the page are selected, in the order of their positions and indexes, and
// the band's last extent decides.
TEST(ViewNoteItemsMouseTest, TheRubberBandSelectsOnlyGraphicObjectsOfNoteObjects)
{
    using namespace viewnoteitemsmousetest;
    NoteItemsMouseFixture f;
    ASSERT_GE(f.notes.size(), 5);
    const int n0 = f.notes[0];
    const int n1 = f.notes[1];
    const QRectF first = f.sceneRectOf(n0);
    const QRectF second = f.sceneRectOf(n1);
    const QRectF far = f.sceneRectOf(f.notes.last());
    const QSizeF box(300, 300);
    const QPointF up(0, -1000);
    DrawObjItem* onFirst = f.placeObj(f.object(n0), QRectF(first.topLeft() + up, box), 1.1);
    // Two objects of the second chord; the later one lies on top.
    f.placeObj(f.object(n1), QRectF(second.topLeft() + up, box), 1.2);
    f.placeObj(f.object(n1), QRectF(second.topLeft() + up / 2, box), 1.3);
    // Out of the band, on the page, and inside another object's item.
    f.placeObj(f.object(f.notes.last()), QRectF(far.topLeft() + up, box), 1.4);
    f.placeObj(f.score->PageBackground(), QRectF(second.topLeft() + up / 2 + QPointF(400, 0), box), 1.5);
    f.placeObj(f.object(n0), QRectF(first.topLeft() + up, box), 0.5, onFirst);
    ASSERT_EQ(f.object(n0)->DrawObjMatching(onFirst->drawObj()), 0);
    // The chords lie far enough apart for bands around one of them.
    ASSERT_LT(first.left() + 300, second.left() - 50);
    ASSERT_GT(far.left(), second.right() + 500);

    // The band starts below the stave, where no item takes the press, and is
    // drawn upwards to the left.
    const QPointF below(second.right() + 500, second.bottom() + 3000);
    const QPoint from = f.toViewport(below);
    const Qt::KeyboardModifiers band = Qt::ShiftModifier | Qt::ControlModifier;
    f.press(from, band);
    ASSERT_TRUE(f.impl()->isRubberBandActive());

    const struct {
        const char* name;
        QPointF to;
        QVector<BandEntry> expected;
    } moves[] = {
        {"both chords", QPointF(first.left() - 200, first.top() - 1500), {{n0, 0}, {n1, 0}, {n1, 1}}},
        {"the second chord", QPointF(second.left() - 50, second.top() - 1500), {{n1, 0}, {n1, 1}}},
        {"the lower object of the second chord only", QPointF(second.left() - 50, second.top() - 650), {{n1, 1}}},
        {"nothing but notes", QPointF(second.left() - 50, second.top() + 10), {}},
    };
    for (const auto& m : moves) {
        f.move(f.toViewport(m.to), band);
        const TSelection sel = f.widget()->selection();
        const QVector<BandEntry> got = bandEntries(sel);
        EXPECT_TRUE(sameEntries(got, m.expected)) << m.name << ": " << describeEntries(got);
        EXPECT_EQ(sel.IsDrawObj(), !m.expected.isEmpty()) << m.name;
    }
    f.release(f.toViewport(moves[0].to), band);
    EXPECT_FALSE(f.impl()->isRubberBandActive());
}

// A graphic object lying over a chord, on a layer above the chord's stave
// row, takes the clicks; the right click on it offers the hide command, which
// dims it and lets the next click reach the chord. An object below the rows
// offers nothing.
TEST(ViewNoteItemsMouseTest, AGraphicObjectOverAChordIsMadeClickThrough)
{
    using namespace viewnoteitemsmousetest;
    NoteItemsMouseFixture f;
    ASSERT_GE(f.notes.size(), 6);
    ZoreduvViewImpl* impl = f.impl();
    QAction* action = impl->hideItemAction();
    const int chord = f.notes[2];
    const QRectF chordRect = f.sceneRectOf(chord);
    DrawObjItem* text = f.placeObj(f.object(f.notes[1]), chordRect.adjusted(-100, -100, 100, 100), 5.0);
    DrawObjItem* low = f.placeObj(f.object(f.notes[1]), f.sceneRectOf(f.notes[4]).adjusted(-100, -100, 100, 100), -5.0);
    const QPoint at = f.toViewport(chordRect.center());
    QSignalSpy clicked(f.widget(), &ZoreduvView::si_contextClicked);

    // The object takes the left click and selects itself.
    f.click(at);
    EXPECT_TRUE(f.widget()->selection().IsDrawObj());

    f.rightClick(at);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_DRAWOBJ);
    EXPECT_EQ(clicked.at(0).at(3).value<QAction*>(), action);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(impl->clickCandidate(), text);

    action->trigger();
    EXPECT_DOUBLE_EQ(text->opacity(), 0.2);
    EXPECT_TRUE(impl->isPassThroughItem(text));
    EXPECT_FALSE(f.widget()->selection().IsDrawObj());
    // The chord below answers the click now.
    f.click(at);
    const TSelection sel = f.widget()->selection();
    EXPECT_FALSE(sel.IsDrawObj());
    EXPECT_EQ(sel.cursor.object, chord);
    EXPECT_EQ(sel.cursor.system, 0);
    // A right click there is the chord's: nothing more to make transparent.
    f.rightClick(at);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_NOTEOBJ);
    EXPECT_FALSE(action->isEnabled());

    // Below the stave rows the object hides nothing.
    impl->setClickCandidate(text);
    QGraphicsSceneContextMenuEvent onLow(QEvent::GraphicsSceneContextMenu);
    onLow.setScenePos(low->sceneBoundingRect().center());
    onLow.setPos(low->boundingRect().center());
    impl->scene()->sendEvent(low, &onLow);
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked.at(2).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_DRAWOBJ);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(impl->clickCandidate(), nullptr);
}

// Grabbing the marker at either end of a note range and dragging it moves
// that end to the note under the marker; Alt takes in all staves.
TEST(ViewNoteItemsMouseTest, DraggingASelectionMarkerMovesItsEnd)
{
    using namespace viewnoteitemsmousetest;
    NoteItemsMouseFixture f;
    ASSERT_GE(f.notes.size(), 6);
    ZoreduvViewImpl* impl = f.impl();
    KeyboardManager* keyboard = impl->keyboardManager();
    // Where a plain click puts the cursor at each note.
    QVector<TPos> hits;
    for (int n : f.notes) {
        f.click(f.cursorPoint(n), Qt::NoModifier);
        hits.append(f.widget()->selection().cursor);
    }
    TSelection range;
    range.anchor = hits[1];
    range.cursor = hits[3];
    const auto markerOf = [&](int end) -> QGraphicsItem* {
        impl->setSelection(range, false, false);
        keyboard->updateSelectionItems(0, true);
        for (QGraphicsItem* item : impl->scene()->items()) {
            if (keyboard->markerIndex(item) == end)
                return item;
        }
        return nullptr;
    };
    // A range shows a marker at each end.
    ASSERT_NE(markerOf(0), nullptr);
    ASSERT_NE(markerOf(1), nullptr);

    const struct {
        int end;
        int target;   // index into the notes
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {0, 0, Qt::NoModifier},
        {1, 5, Qt::AltModifier},
    };
    for (const auto& c : cases) {
        QGraphicsItem* marker = markerOf(c.end);
        ASSERT_NE(marker, nullptr) << c.end;
        const QPoint grip = f.toViewport(marker->sceneBoundingRect().center());
        f.press(grip);
        EXPECT_EQ(impl->draggedSelEnd(), c.end);
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        // The end follows the marker, not the mouse point: the mouse moves by
        // the distance between the end's place and the target's.
        const int from = c.end == 0 ? f.notes[1] : f.notes[3];
        f.move(grip + f.cursorPoint(f.notes[c.target]) - f.cursorPoint(from), c.mods);
        TSelection sel = f.widget()->selection();
        EXPECT_EQ(sel.GetPos(c.end), hits[c.target]) << c.end;
        EXPECT_EQ(sel.GetPos(1 - c.end), c.end == 0 ? range.cursor : range.anchor) << c.end;
        EXPECT_EQ(sel.allStaves, c.mods == Qt::AltModifier) << c.end;
        f.release(grip);
        EXPECT_EQ(impl->draggedSelEnd(), -1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Note input by mouse: a press on the input target starts it; moving out of
// the note's column turns it into a drag of the selection's cursor from the
// input's place (fine selection on, the host's Ctrl not held), which inserts
// nothing; otherwise the release inserts the note as one undo step.
TEST(ViewNoteItemsMouseTest, NoteInputTurnsIntoASelectionDragSideways)
{
    using namespace viewnoteitemsmousetest;
    const struct {
        const char* name;
        int flags;
        Qt::KeyboardModifiers mods;
        bool handedOver;
    } cases[] = {
        {"fine selection", 255 | 0x200, Qt::NoModifier, true},
        {"without fine selection", (255 & ~0x10) | 0x200, Qt::NoModifier, false},
        {"the host's Ctrl", 255 | 0x100 | 0x200, Qt::ControlModifier, false},
    };
    for (const auto& c : cases) {
        NoteItemsMouseFixture f;
        ASSERT_GE(f.notes.size(), 6);
        ZoreduvViewImpl* impl = f.impl();
        MouseInputManager* input = impl->mouseInputManager();
        f.click(f.cursorPoint(f.notes[4]));
        const TPos target = f.widget()->selection().cursor;
        f.view.library.setMouseMode(true);
        QCoreApplication::processEvents();
        f.widget()->setInteractionFlags(c.flags);
        const QPoint start = f.cursorPoint(f.notes[1]);
        f.move(start, Qt::NoModifier, Qt::NoButton);
        // In mouse mode the input target lies under the mouse.
        ASSERT_TRUE(input->hasInputItem()) << c.name;
        const int undoIndex = f.score->UndoRedoTotalIndex();
        f.press(start, c.mods);
        EXPECT_TRUE(input->isDragging()) << c.name;
        const TPos inputPos = input->inputPos();
        f.move(f.cursorPoint(f.notes[4]), c.mods);
        EXPECT_EQ(impl->draggedSelEnd(), c.handedOver ? 1 : -1) << c.name;
        if (c.handedOver) {
            const TSelection sel = f.widget()->selection();
            EXPECT_EQ(sel.anchor, inputPos) << c.name;
            EXPECT_EQ(sel.cursor, target) << c.name;
            EXPECT_FALSE(input->isDragging()) << c.name;
        }
        f.release(f.cursorPoint(f.notes[4]), c.mods);
        EXPECT_EQ(impl->draggedSelEnd(), -1) << c.name;
        EXPECT_EQ(f.score->UndoRedoTotalIndex(), undoIndex + (c.handedOver ? 0 : 1)) << c.name;
        // An insertion builds the page again: the rows built by the fixture went
        // with the old page item (the scene owns whatever is left of them).
        f.staveRows.clear();
        f.view.library.setMouseMode(false);
    }
}

// A double click on a selected graphic object reports kind 4 with the selection; on a chord, with
// no graphic object selected, the view adds nothing to the chord's own report.
TEST(ViewNoteItemsMouseTest, ADoubleClickOnAGraphicObjectRunsItsAction)
{
    using namespace viewnoteitemsmousetest;
    NoteItemsMouseFixture f;
    ASSERT_GE(f.notes.size(), 4);
    const QRectF chord = f.sceneRectOf(f.notes[1]);
    DrawObjItem* obj = f.placeObj(f.object(f.notes[1]), QRectF(chord.topLeft() - QPointF(0, 1000), QSizeF(300, 300)), 5.0);
    QSignalSpy doubled(f.widget(), &ZoreduvView::si_contextDblClicked);

    const struct {
        const char* name;
        QPoint at;
        bool onObject;
    } cases[] = {
        {"graphic object", f.toViewport(obj->sceneBoundingRect().center()), true},
        {"chord", f.itemPoint(f.notes[3]), false},
    };
    for (const auto& c : cases) {
        doubled.clear();
        // A double click as the window system delivers it: a click, then the
        // second press as a double click, then its release.
        f.click(c.at);
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, c.at);
        f.release(c.at);
        const TSelection sel = f.widget()->selection();
        EXPECT_EQ(sel.IsDrawObj(), c.onObject) << c.name;
        int kindFour = 0;
        for (const QList<QVariant>& signal : doubled) {
            if (signal.at(0).value<ZoreduvView::ClickContext>() == ZoreduvView::CLICK_DRAWOBJ) {
                ++kindFour;
                EXPECT_EQ(signal.at(1).value<TSelection>(), sel) << c.name;
            }
        }
        EXPECT_EQ(kindFour, c.onObject ? 1 : 0) << c.name;
    }
}
