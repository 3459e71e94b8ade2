// The scene-item base (status text, tool tip, hover status) and the collision
// queries on scene items: which items an item touches and what they stand for.
#include "../items/ItemTestSupport.h"

#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "items/BarNumberItem.h"
#include "items/BaseItem.h"
#include "items/BeamItem.h"
#include "items/DrawObjItem.h"
#include "items/NoteObjItem.h"
#include "items/SignatureItems.h"
#include "items/TempoItem.h"
#include "items/TieSlurItem.h"
#include "model/KeyObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "placement/CollisionRecord.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPen>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace collisionqueriestest {

// A plain rectangle on the scene-item base: the item whose collisions are asked for.
class ProbeItem : public BaseItem
{
public:
    // A probe is neither moved nor given a parent, so its rectangle is in scene coordinates as
    // well as its own.
    explicit ProbeItem(const QRectF& rect) : m_rect(rect) {}
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

private:
    QRectF m_rect;
};

// A built page of a score with a key, a tie, beamed eighths and two verses,
// and an empty test page far below it on which the tests stand items of
// their own.
struct QueryScene
{
    // Objects are addressed by their index in this text: the key is object 1, the tied c4 is 3,
    // the c4 after it is 4, and the beamed eighths are 5 and 6. Changing the text shifts the
    // indexes the tests use.
    QueryScene()
        : f({QStringLiteral("treble key:8 4/4 c4~ c4 d8 e8 f4 | g2 a4 b4 |")})
    {
        VozOvudo* voice = f.voice();
        voice->SyllablesFromText(QStringLiteral("la/le/li/lo/lu/ma/me/mi/\nna/ne/ni/no/nu/pa/pe/pi/"), 0, 0, nullptr,
                                 nullptr, false, -1);
        // The lyrics are in place before the score is synchronized and arranged, and page 0 is
        // drawn last. The tests look up verse, tie and beam items, which exist only once the page
        // has been drawn.
        f.score->Synchronize(0);
        f.score->ArrangeSystems(true);
        f.view.view->setInteractionFlags(0xFFF);
        f.view.view->forcePageDraw(0);
        scene = f.impl()->scene();
        // At y 500000 the test page, 29700 high, lies clear of the built page, so items placed by
        // hand cannot touch the engraved ones.
        page = new PageItem(f.impl(), 99, 0.0, QPointF(0.0, 500000.0), QRectF(0, 0, 21000, 29700),
                            QRectF(0, 0, 21000, 29700), 0.0, 0, nullptr);
        scene->addItem(page);
        context.host = f.impl();
    }
    // The body runs before the members are destroyed. Deleting the page takes its child items
    // along while the view, the score and the unlisted drawing objects they were made from still
    // exist. The probes have no parent, so they are deleted one by one.
    ~QueryScene()
    {
        qDeleteAll(probes);
        delete page;
    }

    // A probe at a scene rectangle.
    ProbeItem* probe(const QRectF& sceneRect)
    {
        // The fixture keeps the probe until the end of the test, so earlier probes remain in the
        // scene during later queries.
        auto* p = new ProbeItem(sceneRect);
        scene->addItem(p);
        probes.append(p);
        return p;
    }
    // The test page's rectangle at page coordinates as a scene rectangle.
    QRectF onPage(const QRectF& r) const { return r.translated(page->scenePos()); }
    // A note-object item of obj standing on parent (the test page by default) at rect.
    NoteObjItem* noteItem(NoteObj* obj, const QRectF& rect, QGraphicsItem* parent = nullptr)
    {
        auto* item = new NoteObjItem(obj, f.impl());
        item->addRect(rect);
        // Setting the parent also puts the item into the parent's scene and hands over its
        // ownership. The rectangle is in the parent's coordinates as long as the item is not
        // moved.
        item->setParentItem(parent ? parent : page);
        return item;
    }
    DrawObjItem* drawItem(DrawObj* obj, const QRectF& rect, QGraphicsItem* parent = nullptr)
    {
        auto* item = new DrawObjItem(obj, context);
        item->addRect(rect);
        item->setParentItem(parent ? parent : page);
        return item;
    }
    // With listed false the object still names its owner but is missing from the owner's list. The
    // fixture then holds it, and frees it only after the test page and its items are gone.
    CSimpleTextObj* text(NoteObj* owner, bool listed = true)
    {
        auto* obj = new CSimpleTextObj(owner, nullptr);
        obj->text = QStringLiteral("t");
        if (listed)
            owner->InsertDrawObj(obj);
        else
            unlisted.emplace_back(obj);
        return obj;
    }
    // Searches the whole scene from the bottom of the stacking order up and passes over whatever
    // stands on the test page, so an item made by a test is not mistaken for an engraved one.
    // Gives null when the page has no such item, so callers check the result.
    template <class T>
    T* firstOnPage0() const
    {
        for (QGraphicsItem* item : scene->items(Qt::AscendingOrder)) {
            if (auto* found = dynamic_cast<T*>(item)) {
                if (!page->isAncestorOf(item))
                    return found;
            }
        }
        return nullptr;
    }
    // Null when the object at this index is not a chord.
    NChord* chord(int index) const { return dynamic_cast<NChord*>(f.object(index)); }

    ItemFixture f;
    QGraphicsScene* scene = nullptr;
    PageItem* page = nullptr;
    ItemBuildContext context;
    QList<ProbeItem*> probes;
    std::vector<std::unique_ptr<DrawObj>> unlisted;
};

// The record of item among records, if there is one.
std::optional<CollisionRecord> recordOf(const QList<CollisionRecord>& records, const QGraphicsItem* item)
{
    // Compares by pointer and stops at the first match, so an item reported twice looks the same
    // as one reported once. Tests that care about repeats walk the list themselves.
    for (const CollisionRecord& r : records) {
        if (r.item == item)
            return r;
    }
    return std::nullopt;
}

} // namespace collisionqueriestest

using namespace collisionqueriestest;

TEST(SceneItemBase, StatusTextAndToolTip)
{
    ProbeItem item(QRectF(0, 0, 10, 10));
    EXPECT_TRUE(item.statusInfo().isEmpty());
    EXPECT_TRUE(item.toolTipText().isEmpty());
    EXPECT_EQ(item.collisionMarks(), 0);
    item.setStatusInfo(QStringLiteral("a  <&> b"), true);
    EXPECT_EQ(item.statusInfo(), QStringLiteral("a  <&> b"));
    // The status text stays raw, but the tool tip is rich text: the markup characters have to be
    // escaped, and the pre style keeps the two spaces from collapsing into one.
    EXPECT_EQ(item.toolTip(), QStringLiteral("<p style='white-space:pre'>a  &lt;&amp;&gt; b</p>"));
    // Without asToolTip the tool tip stays as it was.
    item.setStatusInfo(QStringLiteral("other"), false);
    EXPECT_EQ(item.statusInfo(), QStringLiteral("other"));
    EXPECT_EQ(item.toolTip(), QStringLiteral("<p style='white-space:pre'>a  &lt;&amp;&gt; b</p>"));
    // The placement only adds marks.
    item.addCollisionMarks(4);
    item.addCollisionMarks(1);
    item.addCollisionMarks(4);
    // Marks combine as bits: 4, 1 and 4 again give 5, where a sum would give 9.
    EXPECT_EQ(item.collisionMarks(), 5);
}

// Each case gets a view of its own and goes through two rounds: a push with a matching pop, then a
// push whose item is changed and deleted without a pop. Both rounds have to end with the entry
// that was on the stack before.
TEST(SceneItemBase, HoverStatusGoesOnTheViewsStackOnlyWithATextAndActiveHoverFeedback)
{
    struct Case
    {
        const char* name;
        QString text;
        int flags;       // the view's interaction flags (bit 0: hover feedback)
        bool inScene;
        bool shown;
    };
    const Case cases[] = {
        {"text, feedback", QStringLiteral("Probe <1>"), 0xFFF, true, true},
        {"empty text", QString(), 0xFFF, true, false},
        {"no hover feedback", QStringLiteral("Probe <2>"), 0xFFE, true, false},
        {"no view", QStringLiteral("Probe <3>"), 0xFFF, false, false},
    };
    for (const Case& c : cases) {
        ViewTestFixture v;
        v.view->setInteractionFlags(c.flags);
        ZoreduvViewImpl* impl = v.impl();
        // With an entry already underneath, a pop that removes too much shows up as a missing
        // "below", and a push that should not happen shows up as a covered one.
        impl->pushStatusInfo(QStringLiteral("below"));
        auto* item = new ProbeItem(QRectF(0, 0, 10, 10));
        item->setStatusInfo(c.text, false);
        // This scene belongs to no view, so an item in it has no status stack to reach. The item
        // is deleted at the end of the loop body, before the scene goes out of scope.
        QGraphicsScene detached;
        (c.inScene ? impl->scene() : &detached)->addItem(item);
        // The spy starts after "below" was pushed, so it counts only what the item causes: one
        // signal for the push and one for the pop, or none at all.
        QSignalSpy status(v.view.get(), &ZoreduvView::si_statusInfo);
        item->pushStatusInfo();
        EXPECT_EQ(impl->statusInfo(), c.shown ? c.text : QStringLiteral("below")) << c.name;
        // Where nothing was pushed, the pop has to leave the foreign entry alone.
        item->popStatusInfo();
        EXPECT_EQ(impl->statusInfo(), QStringLiteral("below")) << c.name;
        EXPECT_EQ(status.count(), c.shown ? 2 : 0) << c.name;
        // A pushed text leaves the stack when its item goes, even after the
        // item's text changed.
        item->pushStatusInfo();
        // Changing the text between push and deletion shows that the removal does not depend on
        // the item's current text. A search for "changed" would find nothing and leave the old
        // text on the stack.
        item->setStatusInfo(QStringLiteral("changed"), false);
        delete item;
        EXPECT_EQ(impl->statusInfo(), QStringLiteral("below")) << c.name;
    }
}

// Each probe is placed so that it touches exactly one thing of interest, and each answer is
// checked twice: by the direct question about the parent and by the parent's presence among the
// probe's records.
TEST(CollisionQueries, ChildrenStandForTheirParentExceptTempoAndSignatureFrames)
{
    QueryScene s;
    // A chord item drawn through a small glyph child, with a tempo display child
    // and a plain child further inside its rectangle.
    NoteObjItem* chordItem = s.noteItem(s.chord(4), QRectF(0, 0, 6000, 6000));
    auto* glyph = new QGraphicsRectItem(QRectF(0, 0, 200, 200), chordItem);
    auto* tempo = new TempoItem(chordItem, {96.0f}, 0, 0, 180, s.context);
    tempo->setParentItem(chordItem);
    // The bounding rectangle's centre is in the tempo item's own coordinates, so subtracting it
    // from the wanted point puts the centre at (4000, 4000) of the chord, far from the glyph.
    tempo->setPos(QPointF(4000, 4000) - tempo->boundingRect().center());
    const QPointF tempoMid = tempo->sceneBoundingRect().center();
    ProbeItem* onTempo = s.probe(QRectF(tempoMid - QPointF(5, 5), QSizeF(10, 10)));
    // Shrinking by 50 on each side keeps the probe well inside the glyph, away from its pen
    // outline.
    ProbeItem* onGlyph = s.probe(glyph->sceneBoundingRect().adjusted(50, 50, -50, -50));
    ProbeItem* inRectOnly = s.probe(s.onPage(QRectF(1000, 1000, 100, 100)));
    // The probe lies on the tempo display and inside the chord's rectangle, yet neither makes the
    // chord count as touched.
    EXPECT_FALSE(collidesWithItemOrChildren(onTempo, chordItem));
    EXPECT_TRUE(collidesWithItemOrChildren(onGlyph, chordItem));
    EXPECT_FALSE(collidesWithItemOrChildren(inRectOnly, chordItem)) << "the parent is not tested when it has children";
    EXPECT_FALSE(recordOf(collidingItems(onTempo, nullptr), chordItem).has_value());
    EXPECT_FALSE(recordOf(collidingItems(onTempo, nullptr), tempo).has_value()) << "a tempo display inside a chord";
    const std::optional<CollisionRecord> hit = recordOf(collidingItems(onGlyph, nullptr), chordItem);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->kind, 0);
    // Without children the item's own shape counts.
    NoteObjItem* bare = s.noteItem(s.chord(5), QRectF(8000, 0, 1000, 1000));
    // The probe at 8500 lies in the middle of the bare item's 8000 to 9000. With no child to ask,
    // the rectangle that was ignored above now decides.
    EXPECT_TRUE(collidesWithItemOrChildren(s.probe(s.onPage(QRectF(8500, 500, 10, 10))), bare));

    // A key signature framed by a rectangle child far from its glyphs.
    auto* keyObj = dynamic_cast<KeyObj*>(s.f.object(1));
    ASSERT_NE(keyObj, nullptr);
    auto* key = new KeyItem(keyObj, s.context);
    // Measured before the frame is added, because childrenBoundingRect() would take the frame in
    // as well and the two probes could no longer be told apart.
    const QRectF glyphs = key->childrenBoundingRect();
    ASSERT_TRUE(glyphs.isValid());
    const QRectF frameRect(glyphs.right() + 1000, glyphs.top(), 1000, glyphs.height());
    // The frame area is given to the key item itself and to a rectangle child. A probe on it would
    // therefore hit if either the parent's rectangle or the frame child were counted.
    key->addRect(frameRect);
    auto* frame = new QGraphicsRectItem(frameRect, key);
    key->setParentItem(s.page);
    key->setPos(12000, 3000);
    ProbeItem* onFrame = s.probe(frame->sceneBoundingRect().adjusted(100, 5, -100, -5));
    // Mapped only after the key has its parent and position; earlier the probe would end up in the
    // wrong place.
    ProbeItem* onKey = s.probe(key->mapRectToScene(glyphs));
    EXPECT_FALSE(collidesWithItemOrChildren(onFrame, key));
    EXPECT_FALSE(recordOf(collidingItems(onFrame, nullptr), key).has_value());
    EXPECT_TRUE(collidesWithItemOrChildren(onKey, key));
    ASSERT_TRUE(recordOf(collidingItems(onKey, nullptr), key).has_value());
    EXPECT_EQ(recordOf(collidingItems(onKey, nullptr), key)->noteObj, keyObj);
}

// One drawing object per way of being reported or left out. The items stand apart from each other,
// so a missing record comes from the object's state and not from a neighbour.
TEST(CollisionQueries, DrawingObjectItemsCountOnlyStandingOnAPageInFrontOfTheNotes)
{
    QueryScene s;
    NChord* owner = s.chord(4);
    ASSERT_NE(owner, nullptr);
    CSimpleTextObj* front = s.text(owner);
    CSimpleTextObj* behind = s.text(owner);
    // The assertion after the two settings makes sure that the object really counts as behind the
    // notes before the table relies on it.
    behind->anchorMode.placement = AnchorMode::PlacementManual;
    behind->flags |= DrawObj::BehindNotesFlag;
    ASSERT_TRUE(behind->IsBehindNotes());
    CSimpleTextObj* nested = s.text(owner);
    CSimpleTextObj* gone = s.text(owner, false);
    // Owned by the page background instead of a chord. Its record is expected with the drawing
    // object alone: no note object, stave or voice.
    CSimpleTextObj* pageObject = s.text(s.f.score->PageBackground());
    ASSERT_TRUE(pageObject->IsPageObject());
    // Stands at x 20000, beyond the places used by the loop, and serves only as a parent that is
    // not the page.
    NoteObjItem* host = s.noteItem(s.chord(5), QRectF(20000, 0, 10, 10));

    struct Case
    {
        const char* name;
        DrawObj* obj;
        QGraphicsItem* parent;
        bool reported;
        NoteObj* noteObj;
        Stave* stave;
        VozOvudo* voice;
    };
    VozOvudo* voice = owner->voice;
    const Case cases[] = {
        {"in front, on the page", front, nullptr, true, owner, voice->stave, voice},
        {"page object", pageObject, nullptr, true, nullptr, nullptr, nullptr},
        {"behind the notes", behind, nullptr, false, nullptr, nullptr, nullptr},
        {"inside another item", nested, host, false, nullptr, nullptr, nullptr},
        {"no longer listed by its owner", gone, nullptr, false, nullptr, nullptr, nullptr},
    };
    double x = 0;
    for (const Case& c : cases) {
        // Items are 1000 wide and start 2000 apart, at 2000, 4000 and so on, which leaves a gap of
        // 1000 between neighbours.
        x += 2000;
        DrawObjItem* item = s.drawItem(c.obj, QRectF(0, 0, 1000, 1000), c.parent);
        // Positions are relative to the parent, which is the page for some cases and the host item
        // for one. Going through scene coordinates puts them all in the same row.
        item->setPos(item->parentItem()->mapFromScene(s.onPage(QRectF(x, 10000, 1, 1)).topLeft()));
        const QList<CollisionRecord> records =
            collidingItems(s.probe(item->sceneBoundingRect().adjusted(100, 100, -100, -100)), nullptr);
        const std::optional<CollisionRecord> r = recordOf(records, item);
        // A fatal check, since the lines below read the record; cases that expect none end at the
        // continue.
        ASSERT_EQ(r.has_value(), c.reported) << c.name;
        if (!r)
            continue;
        EXPECT_EQ(r->kind, 4) << c.name;
        EXPECT_EQ(r->drawObj, c.obj) << c.name;
        EXPECT_EQ(r->noteObj, c.noteObj) << c.name;
        EXPECT_EQ(r->stave, c.stave) << c.name;
        EXPECT_EQ(r->voice, c.voice) << c.name;
        // Only lyrics verses carry a verse number; other records hold -1.
        EXPECT_EQ(r->verse, -1) << c.name;
    }
}

// Asks about items the view built itself, so the objects in each record can be compared with what
// the item says about itself, such as a beam's first note or a tie's note.
TEST(CollisionQueries, ItemsOfABuiltPageAreClassifiedByWhatTheyShow)
{
    QueryScene s;
    VozOvudo* voice = s.f.voice();
    Stave* stave = voice->stave;
    auto* tie = s.firstOnPage0<TieItem>();
    auto* beam = s.firstOnPage0<BeamItem>();
    auto* verse = s.firstOnPage0<LyricsVerseItem>();
    ASSERT_NE(tie, nullptr);
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(verse, nullptr);
    // A stave keeps its row items by view, so the lookup needs this view as its key.
    StaveItem* row = stave->staveItems.value(s.f.impl(), nullptr);
    ASSERT_NE(row, nullptr);
    NoteObjItem* chordItem = s.f.item(3);
    ASSERT_NE(chordItem, nullptr);

    struct Case
    {
        const char* name;
        QGraphicsItem* item;
        // The kinds checked in these tests are 0 for note-object items, 1 for beams, 2 for ties, 3
        // for stave rows, 4 for drawing objects, 5 for lyrics verses and 6 for bar numbers.
        int kind;
        NoteObj* noteObj;
        VozOvudo* voice;
        int verse;
    };
    const Case cases[] = {
        {"chord", chordItem, 0, s.f.object(3), voice, -1},
        {"beam", beam, 1, beam->firstNote(), voice, -1},
        {"tie", tie, 2, tie->note(), voice, -1},
        {"lyrics verse", verse, 5, nullptr, voice, verse->verse()},
    };
    for (const Case& c : cases) {
        // The probe covers the item's whole rectangle and so may touch neighbours too. That is why
        // the item's record is looked up by pointer instead of being expected first or alone.
        ProbeItem* probe = s.probe(c.item->sceneBoundingRect());
        const QList<CollisionRecord> records = collidingItems(probe, nullptr);
        const std::optional<CollisionRecord> r = recordOf(records, c.item);
        ASSERT_TRUE(r.has_value()) << c.name;
        EXPECT_EQ(r->kind, c.kind) << c.name;
        EXPECT_EQ(r->noteObj, c.noteObj) << c.name;
        EXPECT_EQ(r->voice, c.voice) << c.name;
        EXPECT_EQ(r->stave, stave) << c.name;
        EXPECT_EQ(r->verse, c.verse) << c.name;
        EXPECT_EQ(r->drawObj, nullptr) << c.name;
        // The stave row is reported as such; voice rows never are.
        const std::optional<CollisionRecord> rowRecord = recordOf(records, row);
        // Whether the row is touched depends on where the item stands, so its record is checked
        // only if present. A probe over the row itself demands it after the loop.
        if (rowRecord) {
            EXPECT_EQ(rowRecord->kind, 3) << c.name;
            EXPECT_EQ(rowRecord->stave, stave) << c.name;
            EXPECT_EQ(rowRecord->voice, nullptr) << c.name;
        }
        for (const CollisionRecord& other : records)
            EXPECT_TRUE(!dynamic_cast<VozOvudoItem*>(other.item) || dynamic_cast<LyricsVerseItem*>(other.item))
                << c.name;
    }
    const std::optional<CollisionRecord> rowRecord = recordOf(collidingItems(s.probe(row->sceneBoundingRect()), nullptr), row);
    ASSERT_TRUE(rowRecord.has_value());
    EXPECT_EQ(rowRecord->kind, 3);
    // Skipped when the page shows no bar number. A bar number belongs to the stave only, hence no
    // note object and no voice in its record.
    if (auto* number = s.firstOnPage0<BarNumberItem>()) {
        const std::optional<CollisionRecord> r = recordOf(collidingItems(s.probe(number->sceneBoundingRect()), nullptr), number);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->kind, 6);
        EXPECT_EQ(r->noteObj, nullptr);
        EXPECT_EQ(r->stave, stave);
        EXPECT_EQ(r->voice, nullptr);
    }
}

TEST(CollisionQueries, RecordsComeInDescendingStackingOrderWithoutTheItemAndTheExcluded)
{
    QueryScene s;
    const QRectF spot(0, 20000, 1000, 1000);
    NoteObjItem* low = s.noteItem(s.chord(3), spot);
    NoteObjItem* high = s.noteItem(s.chord(4), spot);
    NoteObjItem* middle = s.noteItem(s.chord(5), spot);
    // The stacking values 1, 3 and 2 differ from the order of creation, so the expected order
    // high, middle, low cannot come about by insertion order.
    low->setZValue(1);
    high->setZValue(3);
    middle->setZValue(2);
    ProbeItem* probe = s.probe(s.onPage(spot.adjusted(100, 100, -100, -100)));
    QList<QGraphicsItem*> order;
    for (const CollisionRecord& r : collidingItems(probe, nullptr))
        order << r.item;
    EXPECT_EQ(order, (QList<QGraphicsItem*>{high, middle, low}));
    order.clear();
    // The probe still lies on the same spot and touches this item as well, but as a plain base
    // item it gets no record. Only the lowest item remains.
    for (const CollisionRecord& r : collidingItems(high, middle))
        order << r.item;
    EXPECT_EQ(order, (QList<QGraphicsItem*>{low})) << "the item itself and the excluded one are left out";
    // Belongs to no scene, so there is nothing it could collide with, and the answer is an empty
    // list instead of a failure.
    ProbeItem outside(QRectF(0, 0, 10, 10));
    EXPECT_TRUE(collidingItems(&outside, nullptr).isEmpty());
}

// The tree has three children that all lie over the target: a note item at x 0 to 500, a rectangle
// at 1000 to 1500 and a tempo display around 2000. The number of records for the target tells
// which of them were asked.
TEST(CollisionQueries, TreeQueriesAskTheChildrenWithoutTheirParent)
{
    QueryScene s;
    // A target the tree's two children both touch.
    NoteObjItem* target = s.noteItem(s.chord(6), QRectF(0, 30000, 3000, 1000));
    NoteObjItem* tree = s.noteItem(s.chord(3), QRectF(0, 30000, 3000, 1000));
    auto* left = new NoteObjItem(s.chord(4), s.f.impl());
    left->addRect(QRectF(0, 30000, 500, 500));
    left->setParentItem(tree);
    auto* tempo = new TempoItem(tree, {96.0f}, 0, 0, 180, s.context);
    tempo->setParentItem(tree);
    tempo->setPos(QPointF(2000, 30500) - tempo->boundingRect().center());
    // A rectangle child is asked here because its parent is a chord; it is left out only under
    // signature items. The parent owns it, so no pointer is kept.
    new QGraphicsRectItem(QRectF(1000, 30000, 500, 500), tree);
    const QList<CollisionRecord> records = collidingItemsOfTree(tree);
    int targets = 0;
    for (const CollisionRecord& r : records) {
        EXPECT_NE(r.item, tree);
        // Counted instead of looked up, because the list is not freed of repeats: each child that
        // touches the target adds a record of its own.
        targets += r.item == target ? 1 : 0;
    }
    // From the two plain children; the tempo display is not asked.
    EXPECT_EQ(targets, 2);
    // Without children the item's own query.
    QList<QGraphicsItem*> a, b;
    for (const CollisionRecord& r : collidingItemsOfTree(target))
        a << r.item;
    for (const CollisionRecord& r : collidingItems(target, nullptr))
        b << r.item;
    EXPECT_EQ(a, b);
    // The tree is reported to the target although its own rectangle is not tested; its children
    // reach the target.
    EXPECT_TRUE(a.contains(tree));
}

// Rebuilds the expected answer for each engraved item from single queries of its children and
// compares the whole lists, so order and repeats have to agree as well as the items.
TEST(CollisionQueries, TreeQueryOfEveryItemOfABuiltPageEqualsItsChildrensQueries)
{
    QueryScene s;
    int trees = 0;
    for (QGraphicsItem* item : s.scene->items(Qt::AscendingOrder)) {
        auto* noteItem = dynamic_cast<NoteObjItem*>(item);
        // Items without children take the other path, their own query, and items on the test page
        // were not built by the view.
        if (!noteItem || noteItem->childItems().isEmpty() || s.page->isAncestorOf(item))
            continue;
        ++trees;
        QList<QGraphicsItem*> expected;
        QList<int> expectedKinds;
        for (QGraphicsItem* child : noteItem->childItems()) {
            // A tempo child is left out under any parent, a rectangle child only under a meter or
            // key item, where it is the frame.
            if (dynamic_cast<TempoItem*>(child)
                || (child->type() == QGraphicsRectItem::Type
                    && (dynamic_cast<MeterItem*>(noteItem) || dynamic_cast<KeyItem*>(noteItem))))
                continue;
            // The parent is passed as the excluded item; otherwise a child could report the very
            // tree it belongs to.
            for (const CollisionRecord& r : collidingItems(child, noteItem)) {
                expected << r.item;
                expectedKinds << r.kind;
            }
        }
        QList<QGraphicsItem*> found;
        QList<int> foundKinds;
        for (const CollisionRecord& r : collidingItemsOfTree(noteItem)) {
            found << r.item;
            foundKinds << r.kind;
        }
        EXPECT_EQ(found, expected);
        EXPECT_EQ(foundKinds, expectedKinds);
    }
    // Without this the test would pass even if the loop had found nothing to compare.
    EXPECT_GT(trees, 5);
}

namespace collisionqueriestest {

// A line item that draws a wider frame than its line: its own rectangle counts.
class FramedLineItem : public QGraphicsLineItem
{
public:
    using QGraphicsLineItem::QGraphicsLineItem;
    // The inherited type() still names a plain line item. A cache that went by the type alone
    // would return the line's own rectangle, 50 too small on each side.
    QRectF boundingRect() const override { return QGraphicsLineItem::boundingRect().adjusted(-50, -50, 50, 50); }
};

} // namespace collisionqueriestest

// The query cache keeps the rectangles of plain line items with the line and
// pen they were found for: a changed line or pen gives the new rectangle.
TEST(CollisionQueries, KeptLineRectanglesFollowTheirLineAndPen)
{
    using collisionqueriestest::FramedLineItem;
    CollisionQueryCache cache;
    QGraphicsLineItem line(QLineF(0, 0, 300, 40));
    line.setPen(QPen(Qt::black, 12));
    EXPECT_EQ(cache.localRect(&line), line.boundingRect());
    // Asked a second time with nothing changed, so this is the kept rectangle; it is compared
    // again after the changes.
    const QRectF first = cache.localRect(&line);
    // The changes build on one another, since all are applied to the same line. Each step
    // therefore meets an entry kept for the step before. The second moves one end by only
    // 0.000001, which a coarse comparison of old and new line would miss.
    const struct
    {
        const char* change;
        std::function<void(QGraphicsLineItem&)> apply;
    } changes[] = {
        {"line moved", [](QGraphicsLineItem& l) { l.setLine(QLineF(10, 0, 310, 40)); }},
        {"line a hair longer", [](QGraphicsLineItem& l) { l.setLine(QLineF(10, 0, 310.000001, 40)); }},
        {"pen wider", [](QGraphicsLineItem& l) { l.setPen(QPen(Qt::black, 30)); }},
        {"square cap", [](QGraphicsLineItem& l) {
             // The copy keeps the width of 30 from the step before, so the cap is the only
             // difference the cache can notice.
             QPen pen = l.pen();
             pen.setCapStyle(Qt::SquareCap);
             l.setPen(pen);
         }},
        {"cosmetic pen", [](QGraphicsLineItem& l) { l.setPen(QPen(Qt::black, 0)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.apply(line);
        EXPECT_EQ(cache.localRect(&line), line.boundingRect());
    }
    // Shows that the changes did move the rectangle; if it had stayed the same, an outdated entry
    // would have passed unnoticed.
    EXPECT_NE(line.boundingRect(), first);
    // Items other than plain line items give their own rectangle.
    FramedLineItem framed(QLineF(0, 0, 300, 40));
    EXPECT_EQ(cache.localRect(&framed), framed.boundingRect());
    QGraphicsRectItem box(0, 0, 20, 30);
    EXPECT_EQ(cache.localRect(&box), box.boundingRect());
    // Emptied, the cache finds them again.
    cache.clear();
    EXPECT_EQ(cache.localRect(&line), line.boundingRect());
}
