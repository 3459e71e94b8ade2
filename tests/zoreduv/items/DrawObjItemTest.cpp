// Graphic-object items: the slur item, groups, draw-object selection by
// mouse, hover forwarding with the chain line, and inert items.
#include "ItemTestSupport.h"

#include "drawobj/CGroupObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "items/ChordItem.h"
#include "items/DrawObjItem.h"
#include "items/MusicGlyphs.h"
#include "items/SlurItem.h"
#include "items/TieSlurItem.h"
#include "model/NChord.h"
#include "model/VozOvudo.h"
#include "scoreedit/TSelection.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

namespace drawobjitemtest {

// A voice whose chords 2 and 3 carry a slur each; chord 4 carries a group of two slurs.
struct SlurFixture : ItemFixture
{
    // The clef and the time signature take indexes 0 and 1 of the voice, so object(2) is the c4,
    // object(3) the d and object(4) the e. The constructor only attaches the graphic objects; a
    // test has to call build() before itemOf() can find their items in the view.
    SlurFixture() : ItemFixture({QStringLiteral("treble 4/4 c4 d e f | & c1")})
    {
        first = new CSlurObj(object(2));
        object(2)->InsertDrawObj(first);
        second = new CSlurObj(object(3));
        object(3)->InsertDrawObj(second);
        group = new CGroupObj(object(4));
        // Members are handed to the group alone and never inserted into the chord, so chord 4 has
        // a single graphic object, the group at index 0.
        group->AddMember(new CSlurObj(object(4)));
        group->AddMember(new CSlurObj(object(4)));
        object(4)->InsertDrawObj(group);
    }
    DrawObjItem* itemOf(DrawObj* obj) const
    {
        // Items are looked up per view and page, here the page of build context 0. The cast turns
        // a missing item or one of another class into null, which is why tests assert on the
        // result before they use it.
        return dynamic_cast<DrawObjItem*>(obj->ItemAt(impl(), impl()->buildContext(0).page));
    }
    void press(QGraphicsItem* item, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        // The event goes straight to the given item, without the scene's search for what lies
        // under the mouse. That is why no position is set, and why a member of a group can be
        // pressed on purpose. No release follows.
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setButton(Qt::LeftButton);
        event.setModifiers(mods);
        impl()->scene()->sendEvent(item, &event);
    }
    // Plain pointers that the fixture itself never deletes. A test that deletes one takes it off
    // its chord first and must not use the pointer afterwards.
    CSlurObj* first;
    CSlurObj* second;
    CGroupObj* group;
};

} // namespace drawobjitemtest

using drawobjitemtest::SlurFixture;

TEST(DrawObjItemTest, SlurItemDrawsItsCurveAndHitsOnItsOutline)
{
    SlurFixture f;
    // Colour mode with a voice other than the slur's as the active one; the grey expected further
    // down depends on these arguments.
    f.build(true, 1);
    auto* item = dynamic_cast<SlurItem*>(f.itemOf(f.first));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->slur(), f.first);
    EXPECT_EQ(item->statusInfo(), f.first->description());
    // With this flag Qt cuts painting off at shape() and limits mouse hits to it. An outline that
    // did not contain the curve would therefore leave parts of the slur undrawn, which the
    // containment checks below guard against.
    EXPECT_TRUE(item->flags() & QGraphicsItem::ItemClipsToShape);
    EXPECT_EQ(item->pos(), QPointF(f.first->AbsolutePoint(0)));
    ASSERT_EQ(childCount<TieSlurItem>(item), 1);
    // Curve points are compared with the item's shape without any mapping, so the checks also rely
    // on the curve sitting at its item's origin.
    auto* curve = static_cast<TieSlurItem*>(item->childItems().first());
    // The hit outline is thicker than the curve and contains it.
    for (double t : {0.1, 0.25, 0.4})
        EXPECT_TRUE(item->shape().contains(curve->path().pointAtPercent(t))) << t;
    EXPECT_TRUE(item->boundingRect().contains(curve->boundingRect()));
    // In colour mode the slur of a voice that is not the active one is grey.
    EXPECT_EQ(curve->color(), libraryColor(3));
    item->setChildColor(QColor(10, 20, 30), true);
    EXPECT_EQ(curve->color(), QColor(10, 20, 30));
}

TEST(DrawObjItemTest, ClicksSelectAndToggleGraphicObjects)
{
    SlurFixture f;
    // Bit 0x10 of the second argument switches extended selection on. The end of this test drops
    // it, and the same press is then ignored.
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x10);
    f.build();
    DrawObjItem* first = f.itemOf(f.first);
    DrawObjItem* second = f.itemOf(f.second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    f.press(first);
    // sel is a copy of the selection, so it has to be read anew after each press.
    TSelection sel = f.impl()->selection();
    ASSERT_EQ(sel.drawObjs.size(), 1);
    // pos.object is the chord's index in the voice, while index counts the graphic objects of that
    // one chord.
    EXPECT_EQ(sel.drawObjs.first().pos.object, 2);
    EXPECT_EQ(sel.drawObjs.first().index, 0);
    // Ctrl adds the second in position order, Shift on the first takes it out again.
    f.press(second, Qt::ControlModifier);
    sel = f.impl()->selection();
    ASSERT_EQ(sel.drawObjs.size(), 2);
    EXPECT_EQ(sel.drawObjs.at(0).pos.object, 2);
    EXPECT_EQ(sel.drawObjs.at(1).pos.object, 3);
    f.press(first, Qt::ShiftModifier);
    sel = f.impl()->selection();
    ASSERT_EQ(sel.drawObjs.size(), 1);
    EXPECT_EQ(sel.drawObjs.first().pos.object, 3);

    // A host may refuse the selection.
    QObject::connect(f.view.view.get(), &ZoreduvView::si_queryDrawObjOpAllowed,
                     [](TPos, int, ZoreduvView::DrawObjOp, bool& allowed) { allowed = false; });
    // Unrefused, this plain press would make chord 2's slur the whole selection. The refusal must
    // keep the old selection, chord 3's slur, and not clear it.
    f.press(first);
    EXPECT_EQ(f.impl()->selection().drawObjs.size(), 1);
    EXPECT_EQ(f.impl()->selection().drawObjs.first().pos.object, 3);

    // Without extended selection the press is the note item's, which a graphic object ignores.
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4);
    // Built by hand because press() keeps its event to itself, and here the accepted flag is what
    // matters.
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setButton(Qt::LeftButton);
    // Accepted beforehand, so that the false below can only come from the press being ignored on
    // its way through the item.
    event.setAccepted(true);
    f.impl()->scene()->sendEvent(first, &event);
    EXPECT_FALSE(event.isAccepted());
}

TEST(DrawObjItemTest, GroupsHoldTheirMembersAndAreSelectedWhole)
{
    SlurFixture f;
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x10);
    QSignalSpy context(f.view.view.get(), &ZoreduvView::si_contextClicked);
    f.build();
    auto* group = dynamic_cast<GroupObjItem*>(f.itemOf(f.group));
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->selectionFollowsDisplayMode());
    const DrawObjList members = f.group->Members();
    ASSERT_EQ(members.size(), 2);
    for (DrawObj* member : members) {
        DrawObjItem* item = f.itemOf(member);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parentItem(), group);
        EXPECT_FALSE(item->isChainEnabled());
        // The member's rectangle is in its own coordinates and must be mapped into the group's
        // before comparing. The margin of 0.01 absorbs rounding.
        EXPECT_TRUE(group->boundingRect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(item->mapRectToParent(item->boundingRect())));
    }
    // A member's click selects the group; its context click reports the group's item.
    f.press(f.itemOf(members.at(1)));
    const TSelection sel = f.impl()->selection();
    ASSERT_EQ(sel.drawObjs.size(), 1);
    EXPECT_EQ(sel.drawObjs.first().pos.object, 4);
    // Member 1 was pressed, so index 0 shows that the entry names the group and not the member's
    // place inside it.
    EXPECT_EQ(sel.drawObjs.first().index, 0);
    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    f.impl()->scene()->sendEvent(f.itemOf(members.at(0)), &menu);
    EXPECT_TRUE(menu.isAccepted());
    ASSERT_FALSE(context.isEmpty());
    EXPECT_EQ(context.last().at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_DRAWOBJ);
}

TEST(DrawObjItemTest, HoverForwardsToTheNoteAndDrawsTheChainLine)
{
    SlurFixture f;
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x10);
    f.build();
    DrawObjItem* slur = f.itemOf(f.first);
    NoteObjItem* chord = f.item(2);
    QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
    enter.setScenePos(slur->sceneBoundingRect().center());
    // Only the slur receives the event, so the chord's hovered state can come from nowhere but the
    // slur passing it on.
    f.impl()->scene()->sendEvent(slur, &enter);
    EXPECT_TRUE(slur->isHovered());
    EXPECT_TRUE(chord->isHovered());
    ASSERT_NE(slur->chainLine(), nullptr);
    const QLineF line = slur->chainLine()->line();
    EXPECT_EQ(line.p1(), slur->scenePos());
    // The line's own end points are compared with scene positions, so the chain line must not be
    // offset in the scene. The anchor point is relative to the slur's top-level item, hence the
    // added scenePos().
    EXPECT_EQ(line.p2(), slur->topLevelItem()->scenePos() + QPointF(f.first->AnchorPointForNote(f.object(2))));
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    // The position is still that of the enter event: the event's type ends the hover, not where
    // the mouse is.
    leave.setScenePos(enter.scenePos());
    f.impl()->scene()->sendEvent(slur, &leave);
    EXPECT_FALSE(slur->isHovered());
    EXPECT_FALSE(chord->isHovered());
    EXPECT_EQ(slur->chainLine(), nullptr);
    // Selection shows the chain line too.
    slur->setSelected(true);
    EXPECT_NE(slur->chainLine(), nullptr);
    slur->setSelected(false);
    EXPECT_EQ(slur->chainLine(), nullptr);
}

TEST(DrawObjItemTest, ItemsOfDeletedObjectsAreInert)
{
    SlurFixture f;
    f.impl()->setInteractionFlags(0xFFF, 0x1 | 0x4 | 0x10);
    f.build();
    // Fetched while the object still exists, since itemOf() goes through the object. The item
    // outlives it and from then on has a null drawObj().
    DrawObjItem* slur = f.itemOf(f.first);
    ASSERT_NE(slur, nullptr);
    f.object(2)->RemoveDrawObj(f.first);
    delete f.first;
    EXPECT_EQ(slur->drawObj(), nullptr);
    QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
    f.impl()->scene()->sendEvent(slur, &menu);
    EXPECT_FALSE(menu.isAccepted());
    // For a live slur this would bring up the chain line, but without an object there is no anchor
    // to draw it to.
    slur->setSelected(true);
    EXPECT_EQ(slur->chainLine(), nullptr);
    TSelection sel;
    EXPECT_FALSE(slur->buildSelection(false, sel, nullptr));
}

TEST(DrawObjItemTest, TheViewTellsNoteItemsFromGraphicObjectItems)
{
    SlurFixture f;
    f.build();
    EXPECT_TRUE(ZoreduvViewImpl::isNoteObjectItem(f.item(2)));
    EXPECT_FALSE(ZoreduvViewImpl::isNoteObjectItem(f.itemOf(f.first)));
    // A voice's item is neither a note item nor a graphic object's, so the check has to do more
    // than rule out graphic objects.
    EXPECT_FALSE(ZoreduvViewImpl::isNoteObjectItem(f.voice()->voiceItems.value(f.impl())));
    SelDrawObjEntry entry;
    ASSERT_TRUE(ZoreduvViewImpl::drawObjEntryOfItem(f.itemOf(f.second), entry));
    EXPECT_EQ(entry.pos.object, 3);
    EXPECT_EQ(entry.pos.column, 0);
    EXPECT_EQ(entry.index, 0);
    // entry still holds the values of the second slur; only the return value tells that a note
    // item has no entry.
    EXPECT_FALSE(ZoreduvViewImpl::drawObjEntryOfItem(f.item(3), entry));
}

TEST(DrawObjItemTest, AnObjectMakesAFreeItemForACallersKey)
{
    SlurFixture f;
    // Declared before the two item pointers, so it is destroyed after them: the items go first,
    // then their key, and the fixture with the objects last.
    QObject key;
    // A slur gives its item under the caller's key, in no scene and not selectable.
    std::unique_ptr<QGraphicsItem> slurItem(f.first->Wrapper()->createItem(&key));
    ASSERT_NE(slurItem, nullptr);
    EXPECT_NE(dynamic_cast<SlurItem*>(slurItem.get()), nullptr);
    EXPECT_EQ(slurItem->scene(), nullptr);
    EXPECT_EQ(slurItem->parentItem(), nullptr);
    EXPECT_FALSE(slurItem->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_EQ(f.first->Item(&key), slurItem.get());
    // A group brings its members' items along.
    std::unique_ptr<QGraphicsItem> groupItem(f.group->Wrapper()->createItem(&key));
    ASSERT_NE(groupItem, nullptr);
    EXPECT_NE(dynamic_cast<GroupObjItem*>(groupItem.get()), nullptr);
    EXPECT_FALSE(groupItem->flags() & QGraphicsItem::ItemIsSelectable);
    // Deleting the item makes the object forget it; items of other keys stay.
    f.build();
    // The first slur now has two items, one from build() for the view and this one under key. Only
    // the second is destroyed here.
    slurItem.reset();
    EXPECT_EQ(f.first->Item(&key), nullptr);
    EXPECT_NE(f.itemOf(f.first), nullptr);
    // No key, no item.
    EXPECT_EQ(f.second->Wrapper()->createItem(nullptr), nullptr);
}
