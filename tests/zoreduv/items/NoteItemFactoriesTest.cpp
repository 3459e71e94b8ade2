// The note objects' factories build one item per object and view under the
// voice's row; items outlive their objects inert.
#include "ItemTestSupport.h"

#include "drawobj/CWedgeObj.h"
#include "items/BarlineItem.h"
#include "items/BeamItem.h"
#include "items/ChordItem.h"
#include "items/HarmonyItem.h"
#include "items/RestItem.h"
#include "items/SignatureItems.h"
#include "model/HarmonyObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace noteitemfactoriestest {

// The casts are tried in order and the first that fits names the item. An item that fits none, or
// a null pointer, gives "?", so an unexpected kind shows up in the joined string of the first test
// instead of being dropped.
const char* typeName(const QGraphicsItem* item)
{
    if (dynamic_cast<const ChordItem*>(item))
        return "chord";
    if (dynamic_cast<const RestItem*>(item))
        return "rest";
    if (dynamic_cast<const ClefItem*>(item))
        return "clef";
    if (dynamic_cast<const MeterItem*>(item))
        return "meter";
    if (dynamic_cast<const KeyItem*>(item))
        return "key";
    if (dynamic_cast<const ImplicitBarlineItem*>(item))
        return "implicit";
    if (dynamic_cast<const ExplicitBarlineItem*>(item))
        return "explicit";
    return "?";
}

} // namespace noteitemfactoriestest

TEST(NoteItemFactoriesTest, OneItemPerObjectUnderTheVoiceRow)
{
    ItemFixture f({QStringLiteral("treble key:8 4/4 c8 d e f r4 g4 | a1 ||")});
    f.build();
    VozOvudo* voice = f.voice();
    QGraphicsItem* row = voice->voiceItems.value(f.impl());
    ASSERT_NE(row, nullptr);
    QStringList kinds;
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        // Linked objects hang on the object at this index and have no index of their own here, so
        // the inner loop follows the chain and checks an item for each of them too.
        for (NoteObj* obj = voice->GetNoteObj(i); obj; obj = obj->LinkedObj()) {
            QGraphicsItem* item = obj->items.value(f.impl());
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(item->parentItem(), row);
            // The map is keyed by view; a count of 1 means this view got no second item for the
            // object.
            EXPECT_EQ(obj->items.count(f.impl()), 1);
            EXPECT_DOUBLE_EQ(item->pos().y(), 0.0);
            kinds << QString::fromLatin1(noteitemfactoriestest::typeName(item));
        }
    }
    // Single notes count as chords: c8 d e f give four, then the rest and g4. The plain bar after
    // them is the implicit barline, the closing double bar the explicit one.
    EXPECT_EQ(kinds.join(' '), QStringLiteral("clef key meter chord chord chord chord rest chord implicit chord explicit"));
    // The first eighth starts a beam group: its beam item sits beside the chord item.
    auto* first = static_cast<DurationalObj*>(f.object(3));
    BeamItem* beam = first->FindBeamItem(f.impl());
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->parentItem(), row);
    EXPECT_EQ(beam->pos(), f.item(3)->pos());
    // The group is c8 d e f; the quarter rest ends it, so g4 is not counted.
    EXPECT_EQ(beam->noteCount(), 4);

    // Building again replaces the items; deleting an item takes it out of its object's map.
    f.build();
    EXPECT_EQ(f.object(3)->items.count(f.impl()), 1);
    delete f.item(4);
    EXPECT_FALSE(f.object(4)->items.contains(f.impl()));
}

TEST(NoteItemFactoriesTest, ItemsOutlivingTheirObjectsAreInert)
{
    ItemFixture f({QStringLiteral("treble 4/4 c8 d e f g4 a |")});
    f.build();
    // The items are collected while the voice still has its objects, because f.item() asks by
    // object index and the voice is empty later on.
    QList<NoteObjItem*> items;
    for (int i = 0; i < f.voice()->NNoteObjs(); ++i)
        items << f.item(i);
    BeamItem* beam = static_cast<DurationalObj*>(f.object(2))->FindBeamItem(f.impl());
    ASSERT_NE(beam, nullptr);
    // Remove the objects from the voice and delete them: their items stay in the scene.
    VozOvudo* voice = f.voice();
    // takeLast() removes the pointer from the list before delete runs, so the voice never holds a
    // deleted object.
    while (voice->NNoteObjs() > 0)
        delete voice->objects.takeLast();
    for (NoteObjItem* item : items) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->noteObj(), nullptr);
        EXPECT_TRUE(item->toolTipText().isEmpty());
        // No particular colour is expected, only that updateColors() changes nothing once the
        // object is gone.
        const QColor before = item->foregroundColor();
        item->updateColors(true);
        EXPECT_EQ(item->foregroundColor(), before);
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        // The event starts out accepted, so a false afterwards can only come from its handling.
        // sendEvent() delivers it straight to the item, without a hit test by position.
        press.setAccepted(true);
        f.impl()->scene()->sendEvent(item, &press);
        EXPECT_FALSE(press.isAccepted());
        QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
        menu.setAccepted(true);
        f.impl()->scene()->sendEvent(item, &menu);
        EXPECT_FALSE(menu.isAccepted());
    }
    EXPECT_EQ(beam->firstNote(), nullptr);
    // Deleting the items now touches nothing of the deleted objects.
    f.clear();
}

TEST(NoteItemFactoriesTest, RenderedVoiceHasInkInEveryItem)
{
    ItemFixture f({QStringLiteral("treble key:9 3/4 c8 d e f g a | <c e g>2. | r4 b4. a8 |: c'4 c'2 :|")});
    f.build(false);
    VozOvudo* voice = f.voice();
    QList<QGraphicsItem*> items;
    QRectF source;
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        for (NoteObj* obj = voice->GetNoteObj(i); obj; obj = obj->LinkedObj()) {
            if (QGraphicsItem* item = obj->items.value(f.impl())) {
                items.append(item);
                // A null rectangle united with another gives the other, so source needs no special
                // first step and ends up enclosing all collected items.
                source = source.united(item->sceneBoundingRect());
            }
        }
    }
    // Clef, key, meter and the twelve notes, chords and rests already make 15; barlines come on
    // top. Without this check an empty list would pass the ink loop unnoticed.
    ASSERT_GE(items.size(), 15);
    // Only the voice's own ink counts: the stave lines are hidden.
    for (QGraphicsItem* row : f.staveRows) {
        // Stave lines run through the items' rectangles and would count as ink even where a symbol
        // drew nothing.
        for (QGraphicsItem* child : row->childItems()) {
            if (dynamic_cast<NotelineItem*>(child))
                child->setVisible(false);
        }
    }
    const double scale = 0.1;   // pixels per scene unit
    // toSize() rounds, so two spare pixels each way keep the edge in the image: 5004 by 904 units
    // become 500 by 90, then 502 by 92.
    QImage image((source.size() * scale).toSize() + QSize(2, 2), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Source's top left lands on pixel (0, 0) at the same scale both ways. The loop below
        // relies on this: an item 300 units right of source's left edge starts at pixel 30.
        f.impl()->scene()->render(&painter, QRectF(QPointF(0, 0), source.size() * scale), source);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("voice.png"));
    ASSERT_TRUE(image.save(file));
    const QImage png(file);
    ASSERT_FALSE(png.isNull());
    for (QGraphicsItem* item : items) {
        const QRectF r = item->sceneBoundingRect().translated(-source.topLeft());
        // Clipping keeps pixel() inside the image. If nothing remains, the loops do not run, ink
        // stays 0 and the item fails.
        const QRect pixels = QRectF(r.topLeft() * scale, r.size() * scale).toRect().intersected(png.rect());
        int ink = 0;
        // QRect's bottom() and right() are the last row and column inside, hence <=.
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ink += qGray(png.pixel(x, y)) < 128 ? 1 : 0;
        }
        EXPECT_GT(ink, 0) << noteitemfactoriestest::typeName(item) << " at " << item->scenePos().x();
    }
}

TEST(NoteItemFactoriesTest, BarlinesWithHairpinsAndHarmoniesBuildWithoutEnding)
{
    // A hairpin on an explicit barline (as older files keep them) and a harmony symbol in the voice.
    ItemFixture f({QStringLiteral("treble 4/4 c2 d2 bar e2 f2")});
    NoteObj* barline = f.object(4);
    ASSERT_EQ(barline->Type(), NoteObj::TypeExplicitBarline);
    auto* hairpin = new CWedgeObj(barline, false);
    barline->InsertDrawObj(hairpin);
    hairpin->SetNoteRange(1);
    auto* harmony = new HarmonyObj(2, 0);
    // Inserting into the plain list sets no back pointer, so the harmony is told its voice by
    // hand.
    harmony->voice = f.voice();
    // Everything from position 3 on moves up by one; the barline is therefore reached through its
    // pointer below, not by its old index.
    f.voice()->objects.insert(3, harmony);
    NoteObj::SetItemPasses(true, true, true);
    f.build();
    // The passes are set on the class, not on an object or view, so the first one is switched off
    // right after the build and does not carry over into later tests.
    NoteObj::SetItemPasses(false, true, true);
    // value() gives null for a missing entry and the cast gives null for a wrong type, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<ExplicitBarlineItem*>(barline->items.value(f.impl())), nullptr);
    EXPECT_NE(dynamic_cast<HarmonyItem*>(harmony->items.value(f.impl())), nullptr);
    EXPECT_NE(f.item(5), nullptr);
}
