// Context clicks as the host sees them: which kind and selection a click on
// an object reports against the current selection, the double-click and
// tool-tip requests, and the item the hide-item command would act on.
#include "../drawobj/DrawObjFixture.h"
#include "../interact/SnapTestSupport.h"
#include "ViewTestSupport.h"

#include "interact/DrawObjManager.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/ClickThrough.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace contextclicktest {

// The object indexes of the durational objects (the notes) of a voice.
QVector<int> noteIndexes(VozOvudo* voice)
{
    QVector<int> found;
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        if (voice->GetNoteObj(i)->IsDurational())
            found.append(i);
    }
    return found;
}

TPos notePos(int object)
{
    return TPos(0, 0, 0, object, 0, 0, 0);
}

TSelection rangeSel(int first, int last)
{
    TSelection sel;
    sel.anchor = notePos(first);
    sel.cursor = notePos(last);
    return sel;
}

struct ContextFixture : ViewTestFixture
{
    ContextFixture()
    {
        score = viewTestScore(QStringList{QStringLiteral("treble 4/4 c4 d e f | g a b c5 |")});
        view->setDoc(score->zoreduvDoc);
        notes = noteIndexes(score->System(0)->GetStave(0)->GetVoice(0));
    }
    ~ContextFixture() { view->setDoc(nullptr); }

    std::unique_ptr<Score> score;
    QVector<int> notes;
};

ZoreduvView::ClickContext kindOf(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<ZoreduvView::ClickContext>();
}


// Clicks against a selection of several notes: a note inside it, the empty
// area and a bar number report the selection (kind 3); a note outside it
// reports itself.
TEST(ViewContextClickTest, ClicksAgainstANoteRangeReportTheRangeOrTheObject)
{
    ContextFixture f;
    ASSERT_GE(f.notes.size(), 6);
    ZoreduvViewImpl* impl = f.impl();
    const TSelection range = rangeSel(f.notes[1], f.notes[3]);
    impl->setSelection(range, false, false);
    const TSelection current = impl->selection();
    ASSERT_FALSE(current.IsEmpty());

    const struct {
        ZoreduvView::ClickContext kind;
        int object;      // the clicked object index (-1: the selection is the cursor)
        ZoreduvView::ClickContext reported;
        bool reportsCurrent;
    } cases[] = {
        {ZoreduvView::CLICK_NOTEOBJ, f.notes[2], ZoreduvView::CLICK_SELECTION, true},
        {ZoreduvView::CLICK_NOTEOBJ, f.notes[1], ZoreduvView::CLICK_SELECTION, true},
        {ZoreduvView::CLICK_LYRICS, f.notes[2], ZoreduvView::CLICK_SELECTION, true},
        {ZoreduvView::CLICK_NOTEOBJ, f.notes[5], ZoreduvView::CLICK_NOTEOBJ, false},
        {ZoreduvView::CLICK_EMPTY, -1, ZoreduvView::CLICK_SELECTION, true},
        {ZoreduvView::CLICK_BARNUMBER, f.notes[5], ZoreduvView::CLICK_SELECTION, true},
        {ZoreduvView::CLICK_STAVENAME, f.notes[5], ZoreduvView::CLICK_STAVENAME, false},
    };
    for (const auto& c : cases) {
        QSignalSpy clicked(f.view.get(), &ZoreduvView::si_contextClicked);
        // An enabled command from an earlier click must not survive a click on the selection.
        impl->setClickCandidate(impl->pageItem(0));
        const TSelection sel = c.object < 0 ? current : rangeSel(c.object, c.object);
        impl->contextClick(c.kind, sel, QPoint(7, 8), nullptr);
        ASSERT_EQ(clicked.count(), 1) << c.kind;
        EXPECT_EQ(kindOf(clicked, 0), c.reported) << c.kind << " " << c.object;
        EXPECT_EQ(clicked.at(0).at(1).value<TSelection>(), c.reportsCurrent ? current : sel) << c.kind;
        EXPECT_EQ(clicked.at(0).at(2).toPoint(), QPoint(7, 8));
        auto* action = clicked.at(0).at(3).value<QAction*>();
        EXPECT_EQ(action, impl->hideItemAction());
        EXPECT_FALSE(action->isEnabled()) << c.kind;
        EXPECT_EQ(impl->clickCandidate(), nullptr);
    }
}

// With a head (or nothing but the cursor) selected, a click reports what was clicked.
TEST(ViewContextClickTest, ACursorSelectionReportsTheClickedObject)
{
    ContextFixture f;
    ZoreduvViewImpl* impl = f.impl();
    TSelection cursor;
    cursor.anchor = cursor.cursor = notePos(f.notes[0]);
    impl->setSelection(cursor, false, false);
    QSignalSpy clicked(f.view.get(), &ZoreduvView::si_contextClicked);

    const TSelection other = rangeSel(f.notes[4], f.notes[4]);
    impl->contextClick(ZoreduvView::CLICK_BEAM, other, QPoint(1, 2), nullptr);
    impl->contextClick(ZoreduvView::CLICK_EMPTY, impl->selection(), QPoint(1, 2), nullptr);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(kindOf(clicked, 0), ZoreduvView::CLICK_BEAM);
    EXPECT_EQ(clicked.at(0).at(1).value<TSelection>(), other);
    EXPECT_EQ(kindOf(clicked, 1), ZoreduvView::CLICK_EMPTY);
}

TEST(ViewContextClickTest, DoubleClicksAndToolTipsGoToTheHost)
{
    ContextFixture f;
    ZoreduvViewImpl* impl = f.impl();
    const TSelection sel = rangeSel(f.notes[2], f.notes[2]);

    QSignalSpy doubled(f.view.get(), &ZoreduvView::si_contextDblClicked);
    impl->contextDblClick(ZoreduvView::CLICK_STAVENAME, sel);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).value<ZoreduvView::ClickContext>(), ZoreduvView::CLICK_STAVENAME);
    EXPECT_EQ(doubled.at(0).at(1).value<TSelection>(), sel);

    // Without a host answer the text is empty, whatever it held before.
    QString tip = QStringLiteral("old");
    impl->contextToolTip(ZoreduvView::CLICK_NOTEOBJ, sel, tip);
    EXPECT_TRUE(tip.isEmpty());

    QObject host;
    QObject::connect(f.view.get(), &ZoreduvView::si_contextToolTip, &host,
                     [](ZoreduvView::ClickContext kind, const TSelection& s, QString& text) {
                         text = QStringLiteral("Akkord %1 in Takt %2").arg(int(kind)).arg(s.cursor.object);
                     });
    impl->contextToolTip(ZoreduvView::CLICK_NOTEOBJ, sel, tip);
    EXPECT_EQ(tip, QStringLiteral("Akkord 8 in Takt %1").arg(f.notes[2]));
}

// The candidate search over plain scene items; "note items" are those the
// predicate names, as the view's note-object items will be.
TEST(ViewContextClickTest, TheCandidateIsTheCoveringContainerAboveANoteItem)
{
    QGraphicsScene scene;
    auto* page = new QGraphicsRectItem(0, 0, 1000, 1000);
    page->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    scene.addItem(page);
    // A chord row (container) with a chord, and a text layer with a text.
    auto* chordRow = new QGraphicsRectItem(0, 0, 1000, 200, page);
    chordRow->setZValue(1.0);
    auto* chord = new QGraphicsRectItem(100, 100, 40, 40, chordRow);
    auto* textLayer = new QGraphicsRectItem(0, 0, 1000, 1000, page);
    textLayer->setZValue(2.0);
    auto* text = new QGraphicsRectItem(90, 90, 100, 30, textLayer);
    auto* farText = new QGraphicsRectItem(600, 600, 50, 50, textLayer);
    auto* lowLayer = new QGraphicsRectItem(0, 0, 1000, 1000, page);
    lowLayer->setZValue(0.5);
    auto* lowText = new QGraphicsRectItem(90, 90, 100, 30, lowLayer);
    // An item reaching over the page's edge still covers the chord there.
    auto* outside = new QGraphicsRectItem(-50, 110, 200, 10, textLayer);
    const auto isNote = [chord](const QGraphicsItem* item) { return item == chord; };

    EXPECT_EQ(itemContainer(page), nullptr);
    EXPECT_EQ(itemContainer(chordRow), chordRow);
    EXPECT_EQ(itemContainer(chord), chordRow);
    EXPECT_EQ(itemContainer(text), textLayer);

    const struct {
        QGraphicsItem* item;
        QGraphicsItem* candidate;
    } cases[] = {
        {text, textLayer},        // above the chord's row
        {outside, textLayer},
        {lowText, nullptr},       // below the chord's row
        {farText, nullptr},       // covers no note
        {page, nullptr},          // top-level: no container
        {nullptr, nullptr},       // empty space
    };
    for (const auto& c : cases)
        EXPECT_EQ(clickThroughCandidate(c.item, isNote), c.candidate) << (c.item ? c.item->boundingRect().x() : -1);
    EXPECT_TRUE(page->flags() & QGraphicsItem::ItemClipsChildrenToShape);
}

// Graphic objects selected: a click on one of them or on the empty area is
// reported for the selected objects (kind 4).
class ViewContextDrawObjTest : public DrawObjTest
{
protected:
    void SetUp() override
    {
        DrawObjTest::SetUp();
        makeScore({"treble c4 d4 e4 f4"});
        fixture.reset(new ViewTestFixture);
        fixture->view->setDoc(score->zoreduvDoc);
    }
    void TearDown() override
    {
        fixture->view->setDoc(nullptr);
        fixture.reset();
        DrawObjTest::TearDown();
    }

    std::unique_ptr<ViewTestFixture> fixture;
};

TEST_F(ViewContextDrawObjTest, SelectedGraphicObjectsAreReportedAsKindFour)
{
    ZoreduvViewImpl* impl = fixture->impl();
    attach<TestPointObj>(note(0, 1));
    attach<TestPointObj>(note(0, 2));
    const TPos first = TPos(0, 0, 0, 1, 0, 0, 0);
    const TPos second = TPos(0, 0, 0, 2, 0, 0, 0);
    TSelection objects;
    objects.anchor = objects.cursor = first;
    objects.drawObjs = {SelDrawObjEntry{first, 0}};
    impl->setSelection(objects, false, false);
    const TSelection current = impl->selection();
    ASSERT_TRUE(current.IsDrawObj());
    QSignalSpy clicked(fixture->view.get(), &ZoreduvView::si_contextClicked);

    TSelection onSelected = objects;
    TSelection onOther;
    onOther.anchor = onOther.cursor = second;
    onOther.drawObjs = {SelDrawObjEntry{second, 0}};
    impl->contextClick(ZoreduvView::CLICK_DRAWOBJ, onSelected, QPoint(3, 4), nullptr);
    impl->contextClick(ZoreduvView::CLICK_EMPTY, impl->selection(), QPoint(5, 6), nullptr);
    impl->contextClick(ZoreduvView::CLICK_DRAWOBJ, onOther, QPoint(7, 8), nullptr);
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(kindOf(clicked, 0), ZoreduvView::CLICK_DRAWOBJ);
    EXPECT_EQ(clicked.at(0).at(1).value<TSelection>(), current);
    EXPECT_EQ(kindOf(clicked, 1), ZoreduvView::CLICK_DRAWOBJ);
    EXPECT_EQ(clicked.at(1).at(1).value<TSelection>(), current);
    // These kinds make no tracker: the menu opens at the click.
    EXPECT_TRUE(impl->drawObjManager()->trackerSceneRect().isNull());
    EXPECT_EQ(clicked.at(1).at(2).toPoint(), QPoint(5, 6));
    // The other object is reported as itself.
    EXPECT_EQ(kindOf(clicked, 2), ZoreduvView::CLICK_DRAWOBJ);
    EXPECT_EQ(clicked.at(2).at(1).value<TSelection>(), onOther);
    EXPECT_EQ(clicked.at(2).at(2).toPoint(), QPoint(7, 8));
}

// The menu of selected graphic objects, asked for on the empty area, opens
// 10 pixels right of and below their top-left corner: the corner of the
// tracker that the editing of graphic objects shows for them (a kind that
// makes one, on a view with the editing flag).
TEST(ViewContextDrawObjMenu, TheEmptyAreaPlacesTheMenuBesideTheSelectedObjects)
{
    SnapView v;
    CRectEllipseObj* rect = v.rect(v.chord(1), {0, -400}, {60, -360});
    v.rebuild();
    v.select({rect});
    ZoreduvViewImpl* impl = v.impl();
    ASSERT_TRUE(impl->selection().IsDrawObj());
    ASSERT_EQ(impl->drawObjManager()->trackers().size(), 1);
    const QRectF bounds = impl->drawObjManager()->trackerSceneRect();
    ASSERT_TRUE(bounds.isValid());
    QSignalSpy clicked(v.f.view.get(), &ZoreduvView::si_contextClicked);
    impl->contextClick(ZoreduvView::CLICK_EMPTY, impl->selection(), QPoint(5, 6), nullptr);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(kindOf(clicked, 0), ZoreduvView::CLICK_DRAWOBJ);
    EXPECT_EQ(clicked.at(0).at(1).value<TSelection>(), impl->selection());
    const QPoint corner = v.f.view->viewport()->mapToGlobal(v.f.view->mapFromScene(bounds.topLeft()));
    EXPECT_EQ(clicked.at(0).at(2).toPoint(), corner + QPoint(10, 10));
}

} // namespace contextclicktest
