// Snapping of dragged graphic objects and the guide lines, in an offscreen
// score view: tolerance in screen pixels at two zoom levels, which lines meet,
// the modes the modifier keys choose, and the guide items.
#include "ManagerSlots.h"

#include "base/ZoreduvTools.h"
#include "interact/SnapElem.h"
#include "interact/SnapItems.h"
#include "view/PageItem.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace {

// Sets the keyboard state the manager asks for, as a key press does.
void holdModifiers(Qt::KeyboardModifiers mods)
{
    QWidget sink;
    QTest::keyPress(&sink, Qt::Key_A, mods);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), mods);
}

int snapCountOf(const DrawObjManager* m)
{
    int n = 0;
    for (QObject* o : m->crossSnapItems())
        n += o != nullptr;
    return n;
}

} // namespace

class DrawObjSnap : public ::testing::Test
{
protected:
    void TearDown() override { holdModifiers(Qt::NoModifier); }
};

// A target rectangle and a dragged one of the same size on the same chord,
// the dragged one u object units to the right and far above the stave, so
// that only the x lines can meet. The gap is measured on the scene.
TEST_F(DrawObjSnap, EdgeSnapsWithinFivePixelsAtTwoZoomLevels)
{
    SnapView v;
    NoteObj* owner = v.chord(0);
    CRectEllipseObj* target = v.rect(owner, {0, -400}, {60, -360});
    CRectEllipseObj* dragged = v.rect(owner, {0, -600}, {60, -560});
    v.rebuild();
    v.select({dragged});
    DrawObjManager* m = managerOf(v);
    ASSERT_EQ(m->trackers().size(), 1);
    ASSERT_EQ(m->objects().first(), dragged);
    ASSERT_FALSE(m->snapElems().isEmpty());
    updateCrossSnapMode(m, 0);
    ASSERT_EQ(m->snapMode(), 1);
    auto placeAt = [&](int u) {
        dragged->point1 = {u, -600};
        dragged->point2 = {60 + u, -560};
        return SnapElem(dragged, dragged).rect.left() - SnapElem(target, dragged).rect.left();
    };

    for (double zoom : {0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        v.f.view->setZoom(zoom);
        const double px = viewSizeToScene(v.f.view.get(), QSize(1, 0)).width();
        // The farthest grid place within 4 pixels and the nearest at 5 pixels or more.
        int u4 = 0;
        while (placeAt(u4 + 1) <= 4 * px)
            ++u4;
        int u5 = u4;
        while (placeAt(u5) < 5 * px)
            ++u5;
        ASSERT_GT(placeAt(u4), 3 * px);
        for (int u : {u4, -u4, u5, -u5}) {
            const double gap = placeAt(u);
            int dx = 99, dy = 99;
            findSnap(m, dragged, m->trackers().first(), 0, dx, dy);
            EXPECT_EQ(dx, std::abs(gap) < 5 * px ? -int(gap) : 0) << u << " units, " << gap / px << " pixels";
            EXPECT_EQ(dy, 0);
        }
    }
}

TEST_F(DrawObjSnap, CentresMeetOnlyCentresAndEdgesOnlyLikeEdges)
{
    SnapView v;
    NoteObj* owner = v.chord(0);
    CRectEllipseObj* target = v.rect(owner, {0, -400}, {60, -360});   // centre x 30 units
    CRectEllipseObj* dragged = v.rect(owner, {0, -600}, {20, -560});
    v.rebuild();
    v.select({dragged});
    DrawObjManager* m = managerOf(v);
    ASSERT_EQ(m->trackers().size(), 1);
    updateCrossSnapMode(m, 0);
    v.f.view->setZoom(4.0);
    const double px = viewSizeToScene(v.f.view.get(), QSize(1, 0)).width();
    ASSERT_LT(5 * px, dragged->ScaleValue(10));   // ten units are far
    struct Case
    {
        const char* what;
        int left;
        bool snaps;
    };
    const QList<Case> cases = {
        // Dragged 20 wide: its centre one unit right of the target's, its edges 10 units from it.
        {"centre near the target's centre", 21, true},
        // Its left edge one unit right of the target's right edge (60): a left never meets a right.
        {"left edge near the target's right edge", 61, false},
        // Its right edge one unit right of the target's left edge (0).
        {"right edge near the target's left edge", -19, false},
    };
    for (const Case& c : cases) {
        dragged->point1 = {c.left, -600};
        dragged->point2 = {c.left + 20, -560};
        const double centreGap = SnapElem(target, dragged).xLines.at(1).value - SnapElem(dragged, dragged).xLines.at(1).value;
        int dx = 99, dy = 99;
        findSnap(m, dragged, m->trackers().first(), 0, dx, dy);
        EXPECT_EQ(dx, c.snaps ? int(centreGap) : 0) << c.what;
        if (c.snaps)
            EXPECT_NE(dx, 0);
    }
}

TEST_F(DrawObjSnap, StaffLinesAttractTopsButNotCentres)
{
    SnapView v;
    NoteObj* owner = v.chord(1);
    CRectEllipseObj* dragged = v.rect(owner, {0, 0}, {40, 20});
    v.rebuild();
    v.select({dragged});
    DrawObjManager* m = managerOf(v);
    ASSERT_EQ(m->trackers().size(), 1);
    updateCrossSnapMode(m, 0);
    const Stave* stave = owner->voice->stave;
    const int top = stave->Pos().y() - 2 * stave->LineDist();   // the top staff line
    // The rectangle's top two object units below the top line: it snaps up
    // onto the line. Its centre two units below the line: nothing, as long
    // as its top and bottom are far from every line and space.
    const int rel = dragged->UnscaleValue(top - dragged->AnchorPoint(false).y());
    dragged->point1 = {0, rel + 2};
    dragged->point2 = {40, rel + 2 + 20};
    int dx = 99, dy = 99;
    findSnap(m, dragged, m->trackers().first(), 0, dx, dy);
    const int lineOnGrid = dragged->ScaleValue(dragged->UnscaleValue(top));
    EXPECT_LT(dy, 0);
    EXPECT_EQ(dy, lineOnGrid - int(SnapElem(dragged, dragged).rect.top()));
    dragged->point1 = {0, rel - 200 + 2};
    dragged->point2 = {40, rel + 200 + 2};
    v.f.view->setZoom(4.0);
    findSnap(m, dragged, m->trackers().first(), 0, dx, dy);
    EXPECT_EQ(dy, 0);
}

// The table of the modifier keys: flag 0x800, Ctrl, Shift, and a corner handle
// of a rectangle that uses both keys itself.
TEST_F(DrawObjSnap, ModifierKeysChooseCrossLinesAndSnapping)
{
    SnapView v;
    CRectEllipseObj* dragged = v.rect(v.chord(0), {0, -600}, {60, -560});
    v.rebuild();
    v.select({dragged});
    DrawObjManager* m = managerOf(v);
    ASSERT_EQ(m->trackers().size(), 1);
    TrackerItem* t = m->trackers().first();
    struct Case
    {
        bool snapFlag;
        Qt::KeyboardModifiers mods;
        bool corner;
        int cross, snap;
    };
    const QList<Case> cases = {
        {true, Qt::NoModifier, false, 1, 1},
        {true, Qt::ControlModifier, false, 1, 0},
        {true, Qt::ShiftModifier, false, 0, 0},
        {true, Qt::ControlModifier | Qt::ShiftModifier, false, 0, 0},
        {true, Qt::ControlModifier, true, 1, 0},
        {true, Qt::ShiftModifier, true, 1, 0},
        {true, Qt::NoModifier, true, 1, 1},
        {false, Qt::NoModifier, false, 0, 0},
        {false, Qt::ControlModifier, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.snapFlag << " mods " << int(c.mods) << " corner " << c.corner);
        v.impl()->setInteractionFlags(0x800, c.snapFlag ? 0x800 : 0);
        if (c.corner) {
            t->startHandleDrag(1, t->handlePos(1));
            ASSERT_TRUE(t->handleUsesCtrl());
        }
        holdModifiers(c.mods);
        updateCrossSnapMode(m, c.corner ? 1 : 0);
        EXPECT_EQ(m->crossMode(), c.cross);
        EXPECT_EQ(m->snapMode(), c.snap);
        EXPECT_NE(m->snapMode(), 2);
        holdModifiers(Qt::NoModifier);
        if (c.corner) {
            m->cancelTracking();
            QCoreApplication::processEvents();
            t = m->trackers().value(0);
            ASSERT_NE(t, nullptr);
        }
    }
}

// Aligned left edges: two blue segments per aligned line pair, each reaching
// 12 pixels beyond its object, a yellow frame on each of the two objects, and
// the cross lines through the dragged object across the page.
TEST_F(DrawObjSnap, GuideLinesShowTheAlignmentAndAreDeletedAgain)
{
    SnapView v;
    NoteObj* owner = v.chord(0);
    CRectEllipseObj* target = v.rect(owner, {0, -400}, {60, -360});
    CRectEllipseObj* dragged = v.rect(owner, {0, -600}, {30, -560});   // left edges aligned only
    v.rebuild();
    v.select({dragged});
    DrawObjManager* m = managerOf(v);
    ASSERT_EQ(m->trackers().size(), 1);
    v.f.view->setZoom(1.0);
    updateCrossSnapMode(m, 0);
    updateCrossSnapItems(m, 0, m->trackers().first(), dragged);

    const QRectF targetRect = SnapElem(target, dragged).rect;
    const QRectF draggedRect = SnapElem(dragged, dragged).rect;
    const double px = viewSizeToScene(v.f.view.get(), QSize(1, 0)).width();
    PageItem* page = v.impl()->pageItem(0);
    QList<SnapLineItem*> guides, crosses;
    QList<SnapRectItem*> frames;
    for (QObject* o : m->crossSnapItems()) {
        auto* g = dynamic_cast<QGraphicsItem*>(o);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->parentItem(), page);
        if (auto* r = qobject_cast<SnapRectItem*>(o)) {
            frames.append(r);
        } else if (auto* l = qobject_cast<SnapLineItem*>(o)) {
            if (l->pen().color() == QColor(0, 63, 255))
                guides.append(l);
            else if (l->pen().style() == Qt::DotLine)
                crosses.append(l);
        }
    }
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.first()->rect(), draggedRect);   // the dragged object's frame comes first
    EXPECT_EQ(frames.last()->rect(), targetRect);
    EXPECT_EQ(frames.first()->brush().color(), QColor(255, 234, 0, 64));
    // Left edge with left edge, shape and bounding rectangle in mode 1: the shape pair only.
    ASSERT_EQ(guides.size(), 2);
    for (SnapLineItem* g : guides)
        EXPECT_EQ(g->line().x1(), draggedRect.left());
    EXPECT_NEAR(guides.at(0)->line().y1(), draggedRect.top() - 12 * px, 0.01);
    EXPECT_NEAR(guides.at(0)->line().y2(), draggedRect.bottom() + 12 * px, 0.01);
    EXPECT_NEAR(guides.at(1)->line().y1(), targetRect.top() - 12 * px, 0.01);
    EXPECT_NEAR(guides.at(1)->line().y2(), targetRect.bottom() + 12 * px, 0.01);
    // Cross lines through the left and right edges and the top and bottom
    // (the centres are left out when both edges are there).
    EXPECT_EQ(crosses.size(), 4);

    // The next update without modes removes them all.
    const int before = snapCountOf(m);
    EXPECT_GT(before, 0);
    holdModifiers(Qt::ShiftModifier);
    updateCrossSnapMode(m, 0);
    updateCrossSnapItems(m, 0, m->trackers().first(), dragged);
    EXPECT_TRUE(m->crossSnapItems().isEmpty());
}

// After a keyboard move the guides come through showCrossSnapItems; while
// the view shows its tiles they are hidden in the scene and painted over the
// tiles instead.
TEST_F(DrawObjSnap, GuidesAfterKeyboardMovesArePaintedOverTheTiles)
{
    SnapView v;
    NoteObj* owner = v.chord(0);
    v.rect(owner, {0, -400}, {60, -360});
    CRectEllipseObj* dragged = v.rect(owner, {0, -600}, {60, -560});
    v.rebuild();
    v.select({dragged});
    DrawObjManager* m = managerOf(v);
    ASSERT_EQ(m->trackers().size(), 1);

    v.f.view->enablePixCache(true);
    v.f.view->startAnim(false);
    ASSERT_TRUE(v.impl()->isTilesShown());
    m->showCrossSnapItems();
    EXPECT_EQ(m->crossMode(), 1);
    EXPECT_EQ(m->snapMode(), 1);
    ASSERT_FALSE(m->crossSnapItems().isEmpty());
    for (QObject* o : m->crossSnapItems())
        EXPECT_FALSE(dynamic_cast<QGraphicsItem*>(o)->isVisible());

    QImage image(v.f.view->viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        m->paintCrossSnapItems(&painter);
    }
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 100;
        }
    }
    EXPECT_GT(blue, 0);
    v.f.view->stopAnim();

    // Without flag 0x800 nothing is shown.
    v.impl()->setInteractionFlags(0x800, 0);
    m->showCrossSnapItems();
    updateCrossSnapItems(m, 0, nullptr, nullptr);
    EXPECT_EQ(m->crossMode(), 0);
    EXPECT_TRUE(m->crossSnapItems().isEmpty());
}

// The status line of a drag names Ctrl and Shift only where the dragged
// handle keeps a snap line and does not use the key itself; a rectangle's
// corner handles use both keys.
TEST_F(DrawObjSnap, StatusHintsNameTheKeysOnlyWhereTheHandleLeavesThemFree)
{
    SnapView v;
    CRectEllipseObj* dragged = v.rect(v.chord(0), {0, -600}, {60, -560});
    v.rebuild();
    v.select({dragged});
    DrawObjManager* m = managerOf(v);
    ASSERT_EQ(m->trackers().size(), 1);
    struct Case
    {
        int handle;
        bool hints;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.handle);
        TrackerItem* t = m->trackers().value(0);
        ASSERT_NE(t, nullptr);
        t->startHandleDrag(c.handle, t->handlePos(c.handle));
        const QString status = v.impl()->statusInfo();
        EXPECT_FALSE(status.isEmpty());
        EXPECT_EQ(status.contains(QStringLiteral("ohne Schnappen")), c.hints) << status.toStdString();
        EXPECT_EQ(status.contains(QStringLiteral("ohne Hilfslinien")), c.hints) << status.toStdString();
        m->cancelTracking();
        QCoreApplication::processEvents();
    }
}

// The whole drag: a rectangle dragged with the mouse so that its left edge
// ends 3 pixels from a target's left edge lands exactly on it; with Shift
// held, or ending 7 pixels away, it stays where the mouse put it.
TEST_F(DrawObjSnap, MouseDragLandsTheEdgeOnTheTarget)
{
    struct Case
    {
        int pixels;
        Qt::KeyboardModifiers mods;
        bool snaps;
    };
    for (const Case& c : {Case{3, Qt::NoModifier, true}, Case{3, Qt::ShiftModifier, false},
                          Case{7, Qt::NoModifier, false}}) {
        SCOPED_TRACE(testing::Message() << c.pixels << " pixels, mods " << int(c.mods));
        SnapView v;
        NoteObj* owner = v.chord(0);
        CRectEllipseObj* target = v.rect(owner, {0, -400}, {60, -360});
        CRectEllipseObj* dragged = v.rect(owner, {200, -600}, {260, -560});
        v.rebuild();
        v.f.view->setZoom(0.5);
        v.select({dragged});
        DrawObjManager* m = managerOf(v);
        ASSERT_EQ(m->trackers().size(), 1);
        auto gap = [&] { return SnapElem(dragged, dragged).rect.left() - SnapElem(target, dragged).rect.left(); };
        const double px = viewSizeToScene(v.f.view.get(), QSize(1, 0)).width();
        ASSERT_GT(gap(), 10 * px);

        TrackerItem* t = m->trackers().first();
        v.f.view->centerOn(t);
        QWidget* vp = v.f.view->viewport();
        const QPoint from = v.f.view->mapFromScene(t->mapToScene(t->outlinePath().boundingRect().center()));
        const QPoint to = from - QPoint(int(std::lround(gap() / px)) - c.pixels, 0);
        QTest::mousePress(vp, Qt::LeftButton, c.mods, from);
        for (const QPoint& p : {(from + to) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, c.mods);
            QCoreApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, c.mods, to);
        QCoreApplication::processEvents();
        if (c.snaps) {
            EXPECT_EQ(gap(), 0);
        } else {
            EXPECT_NE(gap(), 0);
            EXPECT_NEAR(gap(), c.pixels * px, 1.5 * px);
        }
        EXPECT_TRUE(m->crossSnapItems().isEmpty());   // the guides end with the drag
        holdModifiers(Qt::NoModifier);
    }
}
