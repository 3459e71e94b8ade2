// Clicks, hover and context clicks on note items in an offscreen view, as
// the user makes them: the view's selection and the host's signals.
#include "ItemTestSupport.h"

#include "interact/MouseInputManager.h"
#include "items/BeamItem.h"
#include "items/ChordItem.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include "Wait.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace noteiteminteractiontest {

// A view showing the fixture's first system at a readable zoom, with the
// items the view built for its page itself: those are the ones the mouse
// meets. (Items built by the fixture as well would lie under them at the
// same places and never be hovered.) Each test asserts shown first.
struct ShownFixture : ItemFixture
{
    explicit ShownFixture(const QString& music) : ItemFixture({music})
    {
        view.view->resize(1200, 800);
        view.view->show();
        shown = testsupport::waitTrue(
            "the view shows the items of its page",
            [this] { return view.view->isVisible() && view.view->windowHandle()->isExposed() && rawItem(0, 0, 0); },
            10000);
    }
    ::testing::AssertionResult shown = ::testing::AssertionFailure();
    QPoint pointOf(const QGraphicsItem* item, const QPointF& local) const
    {
        view.view->ensureVisible(item, 10, 10);
        return view.view->mapFromScene(item->mapToScene(local));
    }
    QPoint centreOf(const QGraphicsItem* item) const { return pointOf(item, item->boundingRect().center()); }
    void click(const QGraphicsItem* item, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::mouseClick(view.view->viewport(), Qt::LeftButton, mods, centreOf(item));
    }
    TPos posOf(int index) const
    {
        TPos p;
        object(index)->GetPos(p);
        return p;
    }
};

// The same object (the view completes the column of a position).
bool samePlace(const TPos& a, const TPos& b)
{
    return a.system == b.system && a.stave == b.stave && a.voice == b.voice && a.object == b.object;
}

} // namespace noteiteminteractiontest

using noteiteminteractiontest::ShownFixture;
using noteiteminteractiontest::samePlace;

TEST(NoteItemInteractionTest, PlainShiftAndCtrlShiftClicks)
{
    ShownFixture f(QStringLiteral("treble 4/4 r4 r4 r4 r4 | r4 r4 r2"));
    ASSERT_TRUE(f.shown);
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x10 | 0x40);
    // A plain click selects the object alone.
    f.click(f.item(3));
    TSelection sel = f.impl()->selection();
    EXPECT_TRUE(samePlace(sel.cursor, f.posOf(3)));
    EXPECT_EQ(sel.anchor.object, sel.cursor.object);
    EXPECT_FALSE(sel.IsNotesMulti());
    // Shift extends from the old start.
    f.click(f.item(5), Qt::ShiftModifier);
    sel = f.impl()->selection();
    EXPECT_EQ(sel.anchor.object, f.posOf(3).object);
    EXPECT_TRUE(samePlace(sel.cursor, f.posOf(5)));
    // Ctrl+Shift makes a multiple selection of the old notes (3 and 4: the range ends before 5) and the clicked one.
    f.click(f.item(7), Qt::ShiftModifier | Qt::ControlModifier);
    sel = f.impl()->selection();
    ASSERT_TRUE(sel.IsNotesMulti());
    QVector<int> objects;
    for (const TPos& p : sel.notes)
        objects.append(p.object);
    EXPECT_EQ(objects, (QVector<int>{f.posOf(3).object, f.posOf(4).object, f.posOf(7).object}));
    // A plain click on a listed note takes it out; on another it goes in at its place.
    f.click(f.item(4));
    objects.clear();
    for (const TPos& p : f.impl()->selection().notes)
        objects.append(p.object);
    EXPECT_EQ(objects, (QVector<int>{f.posOf(3).object, f.posOf(7).object}));
    f.click(f.item(6));
    objects.clear();
    for (const TPos& p : f.impl()->selection().notes)
        objects.append(p.object);
    EXPECT_EQ(objects, (QVector<int>{f.posOf(3).object, f.posOf(6).object, f.posOf(7).object}));
}

TEST(NoteItemInteractionTest, ShiftClickWithoutExtendedSelectionAndCtrlClickPassOn)
{
    ShownFixture f(QStringLiteral("treble 4/4 r4 r4 r4 r4"));
    ASSERT_TRUE(f.shown);
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4);
    f.click(f.item(2));
    f.click(f.item(4), Qt::ShiftModifier);
    TSelection sel = f.impl()->selection();
    EXPECT_EQ(sel.anchor.object, sel.cursor.object) << "no extension without flag 0x10";
    EXPECT_TRUE(samePlace(sel.cursor, f.posOf(4)));
    // With flag 0x100 a Ctrl+click is left to the items below.
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x100);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setModifiers(Qt::ControlModifier);
    press.setAccepted(true);
    f.impl()->scene()->sendEvent(f.item(3), &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_TRUE(samePlace(f.impl()->selection().cursor, f.posOf(4)));
}

TEST(NoteItemInteractionTest, HeadClicksSelectHeadsOrHandThemToMouseInput)
{
    ShownFixture f(QStringLiteral("treble 4/4 <c e g>2 r2"));
    ASSERT_TRUE(f.shown);
    auto* chord = f.itemAs<ChordItem>(2);
    ASSERT_NE(chord, nullptr);
    qRegisterMetaType<Qt::MouseButton>("Qt::MouseButton");
    qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");
    QSignalSpy clicked(f.view.view.get(), &ZoreduvView::si_chordClicked);
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x10);
    const QRect head = chord->chord()->HeadRect(1);
    QTest::mouseClick(f.view.view->viewport(), Qt::LeftButton, Qt::NoModifier, f.pointOf(chord, QRectF(head).center()));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().at(1).toInt(), 1);
    TSelection sel = f.impl()->selection();
    EXPECT_EQ(sel.head, 1);
    EXPECT_TRUE(samePlace(sel.cursor, f.posOf(2)));

    // With editing and head dragging mouse input takes the head; released without a
    // vertical step, the click changes nothing and selects that head.
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x10 | 0x200 | 0x400);
    const int refreshes = f.impl()->mouseInputManager()->refreshCount(1);
    const int steps = f.score->UndoRedoTotalIndex();
    QTest::mouseClick(f.view.view->viewport(), Qt::LeftButton, Qt::NoModifier, f.pointOf(chord, QRectF(head).center()));
    EXPECT_EQ(f.impl()->selection().head, 1);
    EXPECT_EQ(f.score->UndoRedoTotalIndex(), steps);
    EXPECT_TRUE(samePlace(f.impl()->selection().cursor, f.posOf(2)));
    EXPECT_GT(f.impl()->mouseInputManager()->refreshCount(1), refreshes);
}

TEST(NoteItemInteractionTest, HoverReachesTheHost)
{
    ShownFixture f(QStringLiteral("treble 4/4 <c e g>2 r2"));
    ASSERT_TRUE(f.shown);
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x10);
    QSignalSpy noteEnter(f.view.view.get(), &ZoreduvView::si_noteObjHoverEnter);
    QSignalSpy noteLeave(f.view.view.get(), &ZoreduvView::si_noteObjHoverLeave);
    QSignalSpy chordEnter(f.view.view.get(), &ZoreduvView::si_chordHoverEnter);
    auto* chord = f.itemAs<ChordItem>(2);
    const QRect head = chord->chord()->HeadRect(2);
    QTest::mouseMove(f.view.view->viewport(), f.pointOf(chord, QRectF(head).center()));
    ONDIVO_ASSERT_WAIT_TRUE(chord->isHovered(), 10000);
    EXPECT_GE(noteEnter.count(), 1);
    EXPECT_TRUE(samePlace(noteEnter.first().at(0).value<TPos>(), f.posOf(2)));
    // The chord reports the whole chord first, then the head under the mouse.
    ONDIVO_ASSERT_WAIT_TRUE(!chordEnter.isEmpty() && chordEnter.last().at(1).toInt() == 2, 10000);
    EXPECT_EQ(chordEnter.first().at(1).toInt(), -1);
    EXPECT_EQ(ChordItem::hoveredHead(), 2);
    EXPECT_EQ(f.impl()->statusInfo(), chord->statusInfo());
    // Leaving for the rest ends the chord's hover.
    QTest::mouseMove(f.view.view->viewport(), f.centreOf(f.item(3)));
    ONDIVO_ASSERT_WAIT_TRUE(!chord->isHovered(), 10000);
    EXPECT_GE(noteLeave.count(), 1);
    // hoverOff ends the rest's hover and tells the host.
    ONDIVO_ASSERT_WAIT_TRUE(f.item(3)->isHovered(), 10000);
    const int leaves = noteLeave.count();
    f.item(3)->hoverOff();
    EXPECT_FALSE(f.item(3)->isHovered());
    EXPECT_EQ(noteLeave.count(), leaves + 1);
}

TEST(NoteItemInteractionTest, ContextClicksAndDoubleClicksReachTheHost)
{
    ShownFixture f(QStringLiteral("treble 4/4 c8 d e f r2"));
    ASSERT_TRUE(f.shown);
    QSignalSpy context(f.view.view.get(), &ZoreduvView::si_contextClicked);
    QSignalSpy doubleClick(f.view.view.get(), &ZoreduvView::si_contextDblClicked);
    NoteObjItem* item = f.item(3);
    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    menu.setScenePos(item->sceneBoundingRect().center());
    menu.setPos(item->boundingRect().center());
    f.impl()->scene()->sendEvent(item, &menu);
    EXPECT_TRUE(menu.isAccepted());
    ASSERT_EQ(context.count(), 1);
    EXPECT_EQ(context.first().at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_NOTEOBJ);

    // The beam's context click addresses the gap right of the point.
    BeamItem* beam = static_cast<DurationalObj*>(f.object(2))->FindBeamItem(f.impl());
    ASSERT_NE(beam, nullptr);
    QGraphicsSceneContextMenuEvent beamMenu(QEvent::GraphicsSceneContextMenu);
    beamMenu.setPos(QPointF((beam->noteX(1) + beam->noteX(2)) / 2.0, 0));
    f.impl()->scene()->sendEvent(beam, &beamMenu);
    ASSERT_EQ(context.count(), 2);
    EXPECT_EQ(context.last().at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_BEAM);

    // A double click on the note reports kind 8 with the note's selection.
    QTest::mouseDClick(f.view.view->viewport(), Qt::LeftButton, Qt::NoModifier, f.centreOf(item));
    ONDIVO_ASSERT_WAIT_TRUE(!doubleClick.isEmpty(), 10000);
    bool noteKind = false;
    for (const QList<QVariant>& args : doubleClick) {
        if (args.at(0).value<ZoreduvView::ClickContext>() == ZoreduvView::CLICK_NOTEOBJ) {
            noteKind = true;
            EXPECT_TRUE(samePlace(args.at(1).value<TSelection>().cursor, f.posOf(3)));
        }
    }
    EXPECT_TRUE(noteKind);
}
