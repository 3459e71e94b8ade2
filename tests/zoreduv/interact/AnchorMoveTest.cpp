// Anchor drags of a single selected graphic object in an offscreen score
// view: the start anchor to another chord or the page, the right anchor
// along the voice, continued objects and the part-extract warning. The drags
// run through the tracker as its anchor handles run them.
#include "ManagerSlots.h"
#include "TestSupport.h"

#include "drawobj/CLineObj.h"
#include "view/PageItem.h"

#include <QCoreApplication>
#include <QTest>

#include <climits>

namespace {

// A line on owner that ends range musical objects later.
CLineObj* line(NoteObj* owner, int range)
{
    auto* l = new CLineObj(owner);
    l->point1 = {0, -300};
    l->point2 = {40, -300};
    l->SetNoteRange(range);
    l->noAdjust = true;
    owner->InsertDrawObj(l);
    return l;
}

// The answers given to the modal boxes, and the boxes asked.
struct Boxes
{
    explicit Boxes(DrawObjManager* m, int answer = QMessageBox::Ok) : answer(answer)
    {
        m->setModalBoxHook([this](const ModalBoxRequest& r) {
            asked.append(r);
            return this->answer;
        });
    }
    int answer;
    QList<ModalBoxRequest> asked;
};

QString undoName(Score* score)
{
    QString name;
    return score->UndoName(name) ? name : QString();
}

} // namespace

class AnchorMove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        v.reset(new SnapView);
    }
    void TearDown() override { v.reset(); }

    // Selects obj and returns its tracker with anchors enabled.
    TrackerItem* trackerOf(DrawObj* obj)
    {
        v->rebuild();
        v->select({obj});
        DrawObjManager* m = managerOf(*v);
        if (m->trackers().size() != 1)
            return nullptr;
        TrackerItem* t = m->trackers().first();
        return t->anchorsEnabled() ? t : nullptr;
    }
    // The tracker's point over the note's item.
    QPointF over(TrackerItem* t, NoteObj* note) const
    {
        QGraphicsItem* item = note->findItem(v->impl());
        return item ? item->sceneBoundingRect().center() - t->scenePos() : QPointF();
    }
    // One anchor drag from press to the queued end.
    void drag(TrackerItem* t, int anchor, const QPointF& to)
    {
        t->startAnchorDrag(anchor);
        ASSERT_EQ(t->currentAnchor(), anchor);
        t->moveAnchorDrag(to);
        t->endAnchorDrag();
        QCoreApplication::processEvents();
    }
    NoteObj* at(int chord) const { return v->chord(chord); }
    // The objects anchored to the chord (after an undo the chords are new objects).
    int drawObjsOf(int chord) const { return at(chord)->NDrawObjs(); }

    std::unique_ptr<SnapView> v;
};

TEST_F(AnchorMove, StartAnchorMovesToAnotherChordInOneStepThatUndoReverts)
{
    CLineObj* l = line(at(0), 0);
    TrackerItem* t = trackerOf(l);
    ASSERT_NE(t, nullptr);
    drag(t, 0, over(t, at(3)));
    EXPECT_EQ(l->Owner(), at(3));
    EXPECT_EQ(drawObjsOf(0), 0);
    EXPECT_EQ(undoName(v->score.get()), QStringLiteral("Grafikanker verschieben"));
    // The moved object stays selected, at its new owner.
    const TSelection sel = v->impl()->selection();
    ASSERT_EQ(sel.drawObjs.size(), 1);
    EXPECT_EQ(sel.drawObjs.first().pos.object, at(3)->FindIndex());
    EXPECT_EQ(v->impl()->statusInfo(), v->impl()->editHint());

    TSelection undoSel;
    ASSERT_TRUE(v->score->Undo(undoSel));
    EXPECT_EQ(drawObjsOf(0), 1);
    EXPECT_EQ(drawObjsOf(3), 0);
}

TEST_F(AnchorMove, RightAnchorTakesOnlyLaterMusicalObjectsOfTheOwnersVoice)
{
    v.reset(new SnapView({QStringLiteral("treble 4/4 c4 d e f | g a b c' & c2 c2 | c1")}));
    CLineObj* l = line(at(1), 1);
    TrackerItem* t = trackerOf(l);
    ASSERT_NE(t, nullptr);
    VozOvudo* second = v->score->System(0)->GetStave(0)->GetVoice(1);
    NoteObj* otherVoice = nullptr;
    for (NoteObj* o : second->objects) {
        if (o->IsChord()) {
            otherVoice = o;
            break;
        }
    }
    ASSERT_NE(otherVoice, nullptr);
    NoteObj* clef = v->voice()->objects.first();
    ASSERT_FALSE(clef->IsMusical());

    t->startAnchorDrag(1);
    ASSERT_EQ(t->currentAnchor(), 1);
    struct Case
    {
        const char* what;
        NoteObj* proposed;
        bool taken;
    };
    const QList<Case> cases = {
        {"a chord before the owner", at(0), false},
        {"a chord of another voice", otherVoice, false},
        {"the clef", clef, false},
        {"the owner itself", at(1), true},
        {"a later chord", at(4), true},
    };
    for (const Case& c : cases) {
        NoteObj* p = c.proposed;
        ASSERT_TRUE(QMetaObject::invokeMethod(managerOf(*v), "on_trackAnchorMove", Qt::DirectConnection,
                                              Q_ARG(int, 1), Q_ARG(NoteObj*&, p), Q_ARG(bool, false)));
        EXPECT_EQ(p != nullptr, c.taken) << c.what;
    }
    t->cancelTracking();
    QCoreApplication::processEvents();
    EXPECT_EQ(l->NoteRange(), 1);   // Escape: the start note again, no step
    EXPECT_TRUE(undoName(v->score.get()).isEmpty());

    // Dropped on a later chord, the range counts up to it.
    t = trackerOf(l);
    ASSERT_NE(t, nullptr);
    drag(t, 1, over(t, at(5)));
    EXPECT_EQ(undoName(v->score.get()), QStringLiteral("Rechten Grafikanker verschieben"));
    EXPECT_EQ(l->NoteRange(), v->voice()->MusicalDistance(at(1), at(5)));
    EXPECT_EQ(l->EndNote(), at(5));
}

TEST_F(AnchorMove, StartMovedBeforeTheEndKeepsTheEndNoteElseTheCount)
{
    struct Case
    {
        int newStart;
        int range;
        int endChord;
    };
    // The line runs from chord 0 over two objects to chord 2.
    for (const Case& c : {Case{1, 1, 2}, Case{3, 2, 5}}) {
        SCOPED_TRACE(c.newStart);
        v.reset(new SnapView);
        CLineObj* l = line(at(0), 2);
        ASSERT_EQ(l->EndNote(), at(2));
        TrackerItem* t = trackerOf(l);
        ASSERT_NE(t, nullptr);
        drag(t, 0, over(t, at(c.newStart)));
        EXPECT_EQ(l->Owner(), at(c.newStart));
        EXPECT_EQ(l->NoteRange(), c.range);
        EXPECT_EQ(l->EndNote(), at(c.endChord));
    }
}

TEST_F(AnchorMove, PageAnchorMakesTheObjectManualAndChangesTheWholeScore)
{
    CLineObj* l = line(at(2), 0);
    l->SetPlacement(0);
    TrackerItem* t = trackerOf(l);
    ASSERT_NE(t, nullptr);
    PageItem* page = v->impl()->pageItem(0);
    ASSERT_NE(page, nullptr);
    drag(t, 0, page->anchorRect().center());
    EXPECT_EQ(l->Owner(), v->score->PageBackground());
    EXPECT_EQ(l->GetPlacement(), 2);
    EXPECT_EQ(v->score->changedFirstPage, 0);
    EXPECT_EQ(v->score->changedLastPage, INT_MAX);
    EXPECT_EQ(undoName(v->score.get()), QStringLiteral("Grafikanker verschieben"));
}

TEST_F(AnchorMove, ContinuedObjectAsksFirstAndOkDropsTheProperty)
{
    CLineObj* l = line(at(0), 0);
    l->continued = true;
    TrackerItem* t = trackerOf(l);
    ASSERT_NE(t, nullptr);
    DrawObjManager* m = managerOf(*v);

    for (int answer : {int(QMessageBox::Cancel), int(QMessageBox::Ok)}) {
        SCOPED_TRACE(answer);
        Boxes boxes(m, answer);
        t = m->trackers().value(0);
        ASSERT_NE(t, nullptr);
        t->startAnchorDrag(0);
        EXPECT_EQ(t->currentAnchor(), -1);   // the drag does not start
        EXPECT_TRUE(boxes.asked.isEmpty());  // the question comes from the event loop
        // A busy machine can spend a short wait on other events before the
        // question's timer is due: wait for the question itself.
        ASSERT_TRUE(testsupport::waitUntil([&boxes] { return !boxes.asked.isEmpty(); }, 20000));
        QTest::qWait(20);
        ASSERT_EQ(boxes.asked.size(), 1);
        const ModalBoxRequest& r = boxes.asked.first();
        EXPECT_EQ(r.kind, ModalBoxRequest::Question);
        EXPECT_EQ(r.title, QStringLiteral("Fortgesetztes Grafikobjekt"));
        EXPECT_EQ(r.text, QStringLiteral("Möchten Sie fortfahren?"));
        EXPECT_EQ(r.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(r.defaultButton, QMessageBox::Ok);
        EXPECT_EQ(l->Owner(), at(0));
        if (answer == QMessageBox::Cancel) {
            EXPECT_TRUE(l->continued);
            EXPECT_TRUE(undoName(v->score.get()).isEmpty());
        } else {
            EXPECT_FALSE(l->continued);
            EXPECT_EQ(undoName(v->score.get()), QStringLiteral("%1 Fortsetzung entfernen").arg(l->description()));
        }
    }
}

TEST_F(AnchorMove, PartExtractObjectWarnsOnceThroughTheHook)
{
    CLineObj* l = line(at(0), 0);
    l->anchorMode.onlySingle = true;
    TrackerItem* t = trackerOf(l);
    ASSERT_NE(t, nullptr);
    Boxes boxes(managerOf(*v));
    drag(t, 0, over(t, at(2)));
    EXPECT_EQ(l->Owner(), at(2));
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(boxes.asked.first().kind, ModalBoxRequest::Warning);
    EXPECT_EQ(boxes.asked.first().title, QStringLiteral("Nicht dauerhafte Änderung"));
}
