// The stave placement as the view's page building runs it: a page with
// dynamics, hairpins, slurs, chord symbols and lyrics on four staves whose two
// lower staves share a brace.
#include "../view/ViewTestSupport.h"

#include "VirtualScreen.h"

#include "RequiredTools.h"
#include "TestSupport.h"
#include "base/ScoreCollisionOptions.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CWedgeObj.h"
#include "fileformat/XmlValues.h"
#include "items/BaseItem.h"
#include "layout/CScoreLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "placement/CollisionRecord.h"
#include "placement/StavePlacement.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace staveplacementpage {

// Decorates a score of two systems, lets the view build its pages and checks where the placement
// leaves the automatic objects. PageFixture prepares the score and gives it to the view;
// forcePageDraw then builds a page, which moves the objects, and positions() reads the result from
// the model. Several tests instead compare collidingItems and item areas with and without a
// CollisionQueryCache. The last two tests belong together: one starts a virtual screen and runs
// the other on it, and the environment variable named here tells them which side they are on.
const char* const kOnScreenChild = "ONDIVO_STAVE_PLACEMENT_ON_SCREEN_CHILD";

// The object is handed to its note with InsertDrawObj and not deleted here. Without that call
// automaticObjectsOf would not find it, since it walks the notes' own lists.
CSimpleTextObj* text(NoteObj* owner, const wchar_t* content, int hint, int yPlacement, int scope = 0)
{
    auto* obj = new CSimpleTextObj(owner, content);
    obj->anchorMode.placement = AnchorMode::PlacementAuto;
    obj->anchorMode.placementHint = hint;
    obj->anchorMode.yPlacement = yPlacement;
    obj->anchorMode.scope = scope;
    owner->InsertDrawObj(obj);
    return obj;
}

// Every automatic drawing object of a score, system by system, stave by stave.
QList<DrawObj*> automaticObjectsOf(const Score& score)
{
    // The order follows from the structure of the score alone, so the lists of two scores with the
    // same content can be compared index by index. Only voice 0 is walked, which is where the
    // fixture hangs its objects.
    QList<DrawObj*> found;
    for (int s = 0; s < score.NSystems(); ++s) {
        for (int k = 0; k < score.System(s)->NStaves(); ++k) {
            for (NoteObj* obj : score.System(s)->GetStave(k)->GetVoice(0)->objects) {
                for (int d = 0; d < obj->NDrawObjs(); ++d) {
                    if (obj->GetDrawObj(d)->IsAutoPlacement())
                        found.append(obj->GetDrawObj(d));
                }
            }
        }
    }
    return found;
}

// Two systems of four staves, decorated bar by bar.
struct PageFixture : ViewTestFixture
{
    explicit PageFixture(bool colorMode = false)
    {
        const QString voices = QStringLiteral("treble 4/4 c' d' e' f' | g' a' b' c'' | & 4/4 c2 e2 | g1 |");
        const QString system = voices + QLatin1Char(';') + voices + QLatin1Char(';') + voices + QLatin1Char(';') + voices;
        score = viewTestScore({system, system});
        // The list holds plain pointers: they are deleted first, and the list is emptied so that
        // none of them is left dangling when the new bracket is set.
        qDeleteAll(score->layout.brackets);
        score->layout.brackets.clear();
        score->layout.SetBracket(2, 3, 2);
        score->layout.autoPlacementVersion = 2;
        for (int s = 0; s < score->NSystems(); ++s) {
            for (int k = 0; k < 4; ++k) {
                Stave* stave = score->System(s)->GetStave(k);
                VozOvudo* upper = stave->GetVoice(0);
                // Eight syllables for the eight notes of the upper voice.
                upper->SyllablesFromText(QStringLiteral("Kom-/men/und/sin-/gen/wir/al-/le/"), 0, 0, nullptr, nullptr,
                                         false, -1);
                upper->placement = 0;
                // The voice's objects also hold clef, meter and barlines, so the chords are
                // collected first and can then be counted four to a bar.
                QList<NoteObj*> chords;
                for (NoteObj* obj : upper->objects) {
                    if (obj->IsChord())
                        chords.append(obj);
                }
                // With eight chords this runs for 0 and 4; a last bar with fewer than four chords
                // would be left out, because the body reaches up to bar + 3.
                for (int bar = 0; bar + 3 < chords.size(); bar += 4) {
                    text(chords.at(bar), L"p", 4, AnchorMode::YPlacementBelow);
                    // The hairpin starts on the same note as the dynamic and on the same side, so
                    // the two can form a chain.
                    auto* hairpin = new CWedgeObj(chords.at(bar), false);
                    hairpin->point1 = QPoint(0, 200);
                    hairpin->point2 = QPoint(160, 200);
                    hairpin->anchorMode.placement = AnchorMode::PlacementAuto;
                    hairpin->anchorMode.yPlacement = AnchorMode::YPlacementBelow;
                    hairpin->SetNoteRange(2);
                    chords.at(bar)->InsertDrawObj(hairpin);
                    auto* slur = new CSlurObj(chords.at(bar + 1));
                    slur->anchorMode.placement = AnchorMode::PlacementAuto;
                    slur->SetNoteRange(1);
                    chords.at(bar + 1)->InsertDrawObj(slur);
                    if (k == 0)
                        text(chords.at(bar + 3), L"C7", 11, AnchorMode::YPlacementAbove);
                    // Stave 3 is the lower one of the brace, so a text above it with the scope of
                    // the brace concerns the space between the two braced staves.
                    if (k == 3)
                        text(chords.at(bar + 1), L"mf", 4, AnchorMode::YPlacementAbove, AnchorMode::ScopeBrace);
                }
            }
        }
        score->Synchronize(0);
        // The kept tree holds the decorated score, as after opening it from a file.
        score->UpdateScoreNode(6);
        view->resize(900, 700);
        view->setPageMode(1);
        view->setColorMode(colorMode);
        ScoreCollisionOptions options;
        options.showCollisionMarkers = true;
        options.collisionHighlightMask = 7;
        options.colorObjPlacement = true;
        options.colorLyricsPlacement = true;
        view->setCollisionOptions(options);
        // The view gets the document last, when the decorations, the page mode and the collision
        // options are already in place.
        view->setDoc(score->zoreduvDoc);
    }
    // The score is a member of this class and would be destroyed before the view, which belongs to
    // the base class. The view shows the score's document, so it has to go first.
    ~PageFixture() { view.reset(); }

    QList<DrawObj*> automaticObjects() const { return automaticObjectsOf(*score); }

    std::unique_ptr<Score> score;
};

// Copies the points, so that a list taken before a layout still holds the old positions after it.
QVector<QPoint> positions(const QList<DrawObj*>& objects)
{
    QVector<QPoint> points;
    for (DrawObj* obj : objects)
        points.append(obj->GetPos1());
    return points;
}

} // namespace staveplacementpage

using namespace staveplacementpage;

TEST(StavePlacementPage, PlacedObjectsClearTheirNotesAndASecondLayoutMovesNothing)
{
    PageFixture f;
    ZoreduvViewImpl* impl = f.impl();
    ASSERT_GE(impl->pageCount(), 1);
    const QList<DrawObj*> objects = f.automaticObjects();
    ASSERT_FALSE(objects.isEmpty());
    // Must be taken before the first page is drawn, since drawing changes the positions in the
    // model.
    const QVector<QPoint> before = positions(objects);
    f.view->forcePageDraw(0);
    const QVector<QPoint> placed = positions(objects);
    EXPECT_NE(placed, before) << "the placement moved objects";

    int checked = 0;
    for (DrawObj* obj : objects) {
        QGraphicsItem* item = obj->Item(impl);
        auto* base = dynamic_cast<BaseItem*>(item);
        // Slurs are passed over, and so are objects whose marks have bit 1 set and objects without
        // an item of this view.
        if (!base || obj->effObjType() == DrawObj::TypeSlur || (base->collisionMarks() & 1) != 0)
            continue;
        ++checked;
        const Stave* own = obj->owner->voice->stave;
        for (const CollisionRecord& record : collidingItems(item, nullptr)) {
            // Barlines come as records of kind 0 too, like notes, but an object may touch them.
            const bool barline = record.noteObj && (record.noteObj->Type() == NoteObj::TypeExplicitBarline
                                                    || record.noteObj->Type() == NoteObj::TypeImplicitBarline);
            EXPECT_FALSE(record.kind == 0 && record.stave == own && !barline)
                << qPrintable(obj->description()) << " touches a note of its stave";
        }
    }
    // Guards against a loop that skipped all the objects and so proved nothing.
    EXPECT_GT(checked, 0);

    // The positions were committed; building the page again moves nothing.
    impl->invalidatePages(0, 0);
    f.view->forcePageDraw(0);
    // Compared one by one, so that a failure names the object that moved.
    const QVector<QPoint> second = positions(objects);
    for (int i = 0; i < objects.size(); ++i)
        EXPECT_EQ(second.at(i), placed.at(i)) << qPrintable(objects.at(i)->description()) << " " << i;
    // And a third time, after the second layout committed its own result.
    impl->invalidatePages(0, 0);
    f.view->forcePageDraw(0);
    EXPECT_EQ(positions(objects), second);
}

// The placement's queries walk the page themselves and pass over voice rows
// that lie outside the area asked for; they must give what the scene gives,
// for every placed object where it stands and moved up and down through the
// staves (into notes, verse rows, other objects and empty space).
TEST(StavePlacementPage, CachedQueriesGiveWhatTheSceneGives)
{
    PageFixture f;
    ZoreduvViewImpl* impl = f.impl();
    f.view->forcePageDraw(0);
    const QList<DrawObj*> objects = f.automaticObjects();
    // One cache serves all objects and all moves, so that later queries run on areas kept from
    // earlier ones.
    CollisionQueryCache cache;
    // The order counts as well: the same records in another order are a difference.
    auto same = [](const QList<CollisionRecord>& a, const QList<CollisionRecord>& b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a.at(i).item != b.at(i).item || a.at(i).kind != b.at(i).kind || a.at(i).stave != b.at(i).stave)
                return false;
        }
        return true;
    };
    int compared = 0;
    int touching = 0;
    for (DrawObj* obj : objects) {
        QGraphicsItem* item = obj->Item(impl);
        if (!item)
            continue;
        const QPointF home = item->pos();
        // This gives 21 positions for each object, from 1500 units above its place to 1500 below
        // it.
        for (int dy = -1500; dy <= 1500; dy += 150) {
            item->setPos(home + QPointF(0, dy));
            // The answer without a cache is the reference; the same query with the cache must
            // match it at the same position.
            const QList<CollisionRecord> scene = collidingItems(item, nullptr);
            EXPECT_TRUE(same(collidingItems(item, nullptr, &cache), scene))
                << qPrintable(obj->description()) << " moved by " << dy;
            ++compared;
            touching += scene.isEmpty() ? 0 : 1;
        }
        // The item goes back before the next object is tried, otherwise that one would meet it at
        // the last moved place.
        item->setPos(home);
    }
    // At 21 positions each, this needs at least five objects with items.
    EXPECT_GT(compared, 100);
    EXPECT_GT(touching, 10) << "the moves reach notes and other items";
}

// The items under the voice rows of a page and their areas as the cache keeps
// them, compared with areas found afresh: the items whose kept area no longer
// matches.
int staleAreas(QGraphicsItem* item, CollisionQueryCache& kept, bool still, int& compared)
{
    int stale = 0;
    // Once a row is reached the flag stays set for everything beneath it; items outside such rows
    // are walked through but not compared.
    still = still || CollisionQueryCache::isStillRow(item);
    if (still) {
        // A new cache for each item, so that its area is worked out from the present state and
        // from nothing found earlier in this walk.
        CollisionQueryCache fresh;
        const CollisionQueryCache::Area a = kept.area(item);
        const CollisionQueryCache::Area b = fresh.area(item);
        // Lets the caller tell a walk without stale areas from one that met no rows at all.
        ++compared;
        if (a.own != b.own || a.covered != b.covered || a.bounded != b.bounded)
            ++stale;
    }
    for (QGraphicsItem* child : item->childItems())
        stale += staleAreas(child, kept, still, compared);
    return stale;
}

// The front passes of a page share the page's query cache: what the first
// stave's placement learnt of the voice rows of the page must still hold
// after the placement of the other staves, which builds and moves their
// objects and lyrics.
TEST(StavePlacementPage, ThePageCacheStaysTrueThroughTheFrontPasses)
{
    PageFixture f;
    ZoreduvViewImpl* impl = f.impl();
    int first = 0;
    // Starts below first, so that the assertion fails if no range of systems is given back.
    int last = -1;
    f.score->GetPageSystems(0, first, last);
    ASSERT_LE(first, last);
    ItemBuildContext context = impl->buildContext(0);
    ASSERT_NE(context.pageItem, nullptr);
    // Modes 0 and 1 go through all systems of the page before the cache is switched on. Mode 2 is
    // the front pass, and the cache has to hold from its first system to its last.
    for (int mode = 0; mode < 2; ++mode) {
        for (int s = first; s <= last; ++s)
            f.score->System(s)->UpdateItems(context, mode);
    }
    context.pageItem->keepPlacementQueries(true);
    CollisionQueryCache* cache = context.pageItem->placementQueries();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->size(), 0);
    for (int s = first; s <= last; ++s)
        f.score->System(s)->UpdateItems(context, 2);
    EXPECT_GT(cache->size(), 0) << "the placement asked the scene through the page's cache";
    // If nothing had moved, finding no stale area would say nothing about the cache.
    EXPECT_FALSE(context.adjustedDrawObjs.isEmpty()) << "the placement moved objects";
    int compared = 0;
    // The kept areas are checked only after the last system, so an area learnt for the first stave
    // has outlived the placement of the others.
    EXPECT_EQ(staleAreas(context.pageItem, *cache, false, compared), 0);
    EXPECT_GT(compared, 100);
    // This test runs the passes by hand and so has to switch the cache off itself.
    context.pageItem->keepPlacementQueries(false);
    EXPECT_EQ(context.pageItem->placementQueries(), nullptr);
}

// The page keeps a cache only while its front passes run: a built page keeps
// none, and one switched on again starts empty.
TEST(StavePlacementPage, ThePageKeepsItsCacheOnlyForTheFrontPasses)
{
    PageFixture f;
    f.view->forcePageDraw(0);
    PageItem* page = f.impl()->pageItem(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->placementQueries(), nullptr) << "a built page keeps nothing";
    const QList<DrawObj*> objects = f.automaticObjects();
    ASSERT_FALSE(objects.isEmpty());
    page->keepPlacementQueries(true);
    ASSERT_NE(page->placementQueries(), nullptr);
    // The result does not matter here; the query is made to put something into the cache, so that
    // the empty one further down is a real change.
    collidingItems(objects.first()->Item(f.impl()), nullptr, page->placementQueries());
    EXPECT_GT(page->placementQueries()->size(), 0);
    page->keepPlacementQueries(false);
    EXPECT_EQ(page->placementQueries(), nullptr);
    page->keepPlacementQueries(true);
    ASSERT_NE(page->placementQueries(), nullptr);
    // Switching off drops the contents: the areas of the earlier query do not come back.
    EXPECT_EQ(page->placementQueries()->size(), 0);
    page->keepPlacementQueries(false);
    // Built again, the page leaves its cache off.
    f.impl()->invalidatePages(0, 0);
    f.view->forcePageDraw(0);
    page = f.impl()->pageItem(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->placementQueries(), nullptr);
}

// A cache kept while an item under a voice row moves gives what the scene
// gave before the move; emptied, it gives what the scene gives now.
TEST(StavePlacementPage, AnEmptiedCacheSeesMovedNotes)
{
    PageFixture f;
    ZoreduvViewImpl* impl = f.impl();
    f.view->forcePageDraw(0);
    const QList<DrawObj*> objects = f.automaticObjects();
    ASSERT_FALSE(objects.isEmpty());
    QGraphicsItem* probe = objects.first()->Item(impl);
    ASSERT_NE(probe, nullptr);
    // A note of the last stave of the first system, far from the probe.
    Stave* far = f.score->System(0)->GetStave(3);
    QGraphicsItem* note = nullptr;
    for (NoteObj* obj : far->GetVoice(0)->objects) {
        // Items are kept per view. A chord without an item in this one leaves note null and the
        // search goes on; if none has one, the assertion after the loop stops the test.
        if (obj->IsChord() && (note = obj->items.value(impl, nullptr)))
            break;
    }
    ASSERT_NE(note, nullptr);
    auto touchesNote = [note](const QList<CollisionRecord>& records) {
        for (const CollisionRecord& record : records) {
            if (record.item == note)
                return true;
        }
        return false;
    };
    CollisionQueryCache cache;
    // Besides the check itself, this first query fills the cache while the note is still at its
    // old place.
    EXPECT_FALSE(touchesNote(collidingItems(probe, nullptr, &cache)));
    // The note moved onto the probe.
    const QPointF offset = probe->sceneBoundingRect().center() - note->sceneBoundingRect().center();
    // The offset is measured in the scene but added to a position in the parent's coordinates,
    // which fits as long as the parents are neither scaled nor turned.
    note->setPos(note->pos() + offset);
    // The query without a cache proves that the move worked, so a miss in the last check can only
    // come from the cache.
    ASSERT_TRUE(touchesNote(collidingItems(probe, nullptr))) << "the scene sees the moved note";
    // The move goes past the cache, which is not told of it; without this call the areas learnt
    // before could still be used.
    cache.clear();
    EXPECT_TRUE(touchesNote(collidingItems(probe, nullptr, &cache)));
}

TEST(StavePlacementPage, SavedScoreKeepsThePlacedPositions)
{
    PageFixture f;
    const QList<DrawObj*> objects = f.automaticObjects();
    ASSERT_FALSE(objects.isEmpty());
    const QVector<QPoint> before = positions(objects);
    // Objects get their place when their page is built, so each page is drawn before the positions
    // are taken.
    for (int p = 0; p < f.impl()->pageCount(); ++p)
        f.view->forcePageDraw(p);
    const QVector<QPoint> placed = positions(objects);
    ASSERT_NE(placed, before) << "the placement moved objects";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Platzierung.zrdx"));
    ASSERT_TRUE(f.score->SaveScoreFile(file, -1, -1));
    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(file, QString())) << reopened.lastError.toStdString();
    setCurrentXmlScore(nullptr);
    const QList<DrawObj*> read = automaticObjectsOf(reopened);
    // The loop below pairs the objects by index, which needs equally long lists.
    ASSERT_EQ(read.size(), objects.size());
    for (int i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(qPrintable(objects.at(i)->description()));
        EXPECT_EQ(read.at(i)->GetPos1(), placed.at(i));
        // Only objects over a range of notes have their second point compared. It was not part of
        // the stored positions, so it is read from the placed objects themselves.
        if (objects.at(i)->HasNoteRange()) {
            ASSERT_TRUE(read.at(i)->HasNoteRange());
            EXPECT_EQ(read.at(i)->GetPos2(), objects.at(i)->GetPos2());
        }
    }
}

TEST(StavePlacementPageOnScreen, ColourModeViewOfTheFixtureDrawsOnAVirtualScreen)
{
    // Inside the virtual screen this test must not start another one.
    if (qEnvironmentVariableIsSet(kOnScreenChild))
        GTEST_SKIP() << "inside the virtual screen";
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(690, 694)) << qPrintable(screen.errorText());
    EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("StavePlacementPageOnScreenChild.*"), kOnScreenChild, 1, {},
                                        60000));
}

TEST(StavePlacementPageOnScreenChild, ShownViewGrabsAPicture)
{
    if (!qEnvironmentVariableIsSet(kOnScreenChild))
        GTEST_SKIP() << "runs only on the virtual screen of StavePlacementPageOnScreen";
    // On another platform than X11 the grab would not show what the virtual screen is there to
    // test.
    ASSERT_EQ(QStringLiteral("xcb"), QGuiApplication::platformName());
    PageFixture f(true);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    ASSERT_TRUE(f.view->colorMode());
    f.view->viewport()->update();
    QTest::qWait(200);
    QImage grab;
    QElapsedTimer waited;
    waited.start();
    // Grabs at least once, then again every 100 ms until the picture shows two colours or 20
    // seconds have passed, since painting may come some time after the window is exposed.
    do {
        if (!grab.isNull())
            QTest::qWait(100);
        grab = f.view->viewport()->grab().toImage();
    } while (testsupport::sampledColourCount(grab) < 2 && waited.elapsed() < 20000);
    ASSERT_FALSE(grab.isNull());
    // A picture in a single colour is an empty view; the loop above may also have ended by its
    // time limit, so the count is checked again.
    EXPECT_GE(testsupport::sampledColourCount(grab), 2);
}
