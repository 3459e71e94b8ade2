// Moving several selected graphic objects at once when they stand on staves
// of different sizes: Escape gives every object its start geometry back to
// the unit, and a completed move puts every object where the pointer says.
#include "ManagerSlots.h"

#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

// A normal treble stave over a small one, each with rectangles on its first chord.
struct TwoSizeView
{
    TwoSizeView() : v({QStringLiteral("treble 4/4 c4 d e f || ; treble 4/4 c1 ||")})
    {
        v.score->layout.StaveLayout(1)->small = true;
        // Odd places, so that scaling to the scene and back rounds.
        normal = v.rect(chordOn(0), {3, -601}, {67, -555});
        small = v.rect(chordOn(1), {-5, -413}, {41, -371});
        smallToo = v.rect(chordOn(1), {29, -297}, {83, -251});
        v.rebuild();
    }

    NoteObj* chordOn(int stave) const
    {
        for (NoteObj* obj : v.voice(0, stave)->objects) {
            if (obj->IsChord())
                return obj;
        }
        return nullptr;
    }
    QList<CRectEllipseObj*> objects() const { return {normal, small, smallToo}; }

    SnapView v;
    CRectEllipseObj* normal = nullptr;
    CRectEllipseObj* small = nullptr;
    CRectEllipseObj* smallToo = nullptr;
};

struct Geometry
{
    QPoint p1, p2;
};

Geometry geometryOf(const CRectEllipseObj* obj)
{
    return {obj->point1, obj->point2};
}

std::string text(const QPoint& p)
{
    return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
}

// The pointer's way in steps, in units of the dragged object.
const QPoint kSteps[] = {{5, 3}, {-2, 7}, {9, -4}, {3, 3}, {-6, 1}, {4, -8}, {1, 5}};

struct Case
{
    int draggedStave;   // 0 normal, 1 small
    int steps;
    bool snapping;
};

// Starts a move of dragged by its tracker and takes the pointer the given
// number of steps along; returns the way gone in the dragged object's units.
::testing::AssertionResult dragSteps(TwoSizeView& w, CRectEllipseObj* dragged, int steps, QPoint& way)
{
    DrawObjManager* m = managerOf(w.v);
    const int index = m->objects().indexOf(dragged);
    if (index < 0)
        return ::testing::AssertionFailure() << "the dragged object has no tracker";
    TrackerItem* t = m->trackers().at(index);
    const QPoint start = dragged->UnscaleFromStave(t->outlinePath().boundingRect().center().toPoint());
    t->startHandleDrag(0, QPointF(dragged->ScaleToStave(start)));
    if (!m->isTracking())
        return ::testing::AssertionFailure() << "the drag did not start";
    way = QPoint();
    for (int i = 0; i < steps; ++i) {
        way += kSteps[i];
        t->moveHandleDrag(QPointF(dragged->ScaleToStave(start + way)));
    }
    return ::testing::AssertionSuccess();
}

std::string describe(const Case& c)
{
    return std::string(c.draggedStave == 0 ? "normal" : "small") + " stave dragged, " + std::to_string(c.steps)
           + " steps, snapping " + (c.snapping ? "on" : "off");
}

} // namespace

TEST(DrawObjDragScale, TheStavesHaveDifferentScales)
{
    TwoSizeView w;
    ASSERT_NE(w.normal->StaveScale(), w.small->StaveScale());
    EXPECT_EQ(w.small->StaveScale(), w.smallToo->StaveScale());
}

TEST(DrawObjDragScale, EscapeBringsEveryObjectBackExactly)
{
    QList<Case> cases;
    for (int stave : {0, 1})
        for (int steps : {1, 3, 7})
            for (bool snapping : {false, true})
                cases.append({stave, steps, snapping});
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c));
        TwoSizeView w;
        w.v.impl()->setInteractionFlags(0x800, c.snapping ? 0x800 : 0);
        w.v.select({w.normal, w.small, w.smallToo});
        DrawObjManager* m = managerOf(w.v);
        ASSERT_EQ(m->objects().size(), 3);
        QList<Geometry> before;
        for (const CRectEllipseObj* obj : w.objects())
            before.append(geometryOf(obj));

        CRectEllipseObj* dragged = c.draggedStave == 0 ? w.normal : w.small;
        QPoint way;
        ASSERT_TRUE(dragSteps(w, dragged, c.steps, way));
        ASSERT_NE(geometryOf(dragged).p1, before.at(c.draggedStave).p1);   // the drag moved it

        QTest::keyClick(w.v.f.view.get(), Qt::Key_Escape);
        EXPECT_FALSE(m->isTracking());
        QCoreApplication::processEvents();

        const QList<CRectEllipseObj*> objects = w.objects();
        for (int i = 0; i < objects.size(); ++i) {
            const Geometry after = geometryOf(objects.at(i));
            EXPECT_EQ(after.p1, before.at(i).p1) << "object " << i;
            EXPECT_EQ(after.p2, before.at(i).p2) << "object " << i;
        }
    }
}

TEST(DrawObjDragScale, ACompletedMoveLandsWhereThePointerSays)
{
    for (int stave : {0, 1}) {
        for (int steps : {1, 3, 7}) {
            const Case c{stave, steps, false};
            SCOPED_TRACE(describe(c));
            TwoSizeView w;
            w.v.impl()->setInteractionFlags(0x800, 0);
            w.v.select({w.normal, w.small, w.smallToo});
            DrawObjManager* m = managerOf(w.v);
            ASSERT_EQ(m->objects().size(), 3);
            QList<Geometry> before;
            for (const CRectEllipseObj* obj : w.objects())
                before.append(geometryOf(obj));

            CRectEllipseObj* dragged = stave == 0 ? w.normal : w.small;
            QPoint way;
            ASSERT_TRUE(dragSteps(w, dragged, steps, way));
            m->trackers().at(m->objects().indexOf(dragged))->endHandleDrag();
            QCoreApplication::processEvents();
            EXPECT_FALSE(m->isTracking());

            // The way on the scene, and what it is in each object's own units.
            const QPoint sceneWay = dragged->ScaleToStave(way);
            const QList<CRectEllipseObj*> objects = w.objects();
            for (int i = 0; i < objects.size(); ++i) {
                const CRectEllipseObj* obj = objects.at(i);
                const QPoint expected = obj->UnscaleFromStave(sceneWay);
                const Geometry after = geometryOf(obj);
                const QPoint moved1 = after.p1 - before.at(i).p1;
                const QPoint moved2 = after.p2 - before.at(i).p2;
                EXPECT_LE(std::abs(moved1.x() - expected.x()), 1) << "object " << i << " moved " << text(moved1) << " not " << text(expected);
                EXPECT_LE(std::abs(moved1.y() - expected.y()), 1) << "object " << i << " moved " << text(moved1) << " not " << text(expected);
                EXPECT_LE(std::abs(moved2.x() - expected.x()), 1) << "object " << i << " moved " << text(moved2) << " not " << text(expected);
                EXPECT_LE(std::abs(moved2.y() - expected.y()), 1) << "object " << i << " moved " << text(moved2) << " not " << text(expected);
            }
        }
    }
}
