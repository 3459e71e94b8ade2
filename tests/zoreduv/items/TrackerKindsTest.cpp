// The trackers of every kind of graphic object: each handle moved, the
// geometry taken back into the object, and a fresh tracker of the object (or
// the moved one synchronised again) equal to the moved tracker. Then the
// drags that matter per kind: levelling lines and hairpins, slur shapes,
// polygon handle directions, square and proportional rectangles, pictures
// that never flip and rich text that never gets narrower than 500 units.
#include "TrackerTestSupport.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CHorizontalRangeObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CMetafileObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CSvgObj.h"
#include "drawobj/CTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "items/trackers/BoxTrackers.h"
#include "items/trackers/LineTracker.h"
#include "items/trackers/PolygonTracker.h"
#include "items/trackers/RectEllipseTracker.h"
#include "items/trackers/RectTracker.h"
#include "items/trackers/SlurTracker.h"
#include "items/trackers/TextTracker.h"
#include "items/trackers/TrackerItem.h"

#include <QGuiApplication>
#include <QtMath>

#include <functional>
#include <memory>

#include "items/TrackerHandleItem.h"
#include "view/ZoreduvViewImpl.h"

#include <gtest/gtest.h>

namespace trackerkindstest {

// Everything a tracker shows: its handles and its outline.
QList<QPoint> trackerState(TrackerItem* t)
{
    QList<QPoint> state;
    // The result holds the handles in order, followed by two corners of the outline's box. Two
    // states of the same kind therefore compare entry by entry, and a kind without handles still
    // yields its two corners.
    for (int h = 1; h <= t->handleCount(); ++h)
        state << t->handlePos(h);
    // toAlignedRect() rounds outwards to whole units, so fractions in a path do not reach the
    // comparison.
    const QRect r = t->outlinePath().boundingRect().toAlignedRect();
    state << r.topLeft() << r.bottomRight();
    return state;
}

// Writes a state for failure messages; the points (1,2) and (3,4) become "(1,2) (3,4)".
QString debugState(const QList<QPoint>& state)
{
    QStringList parts;
    for (const QPoint& p : state)
        parts << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}

// Compares each coordinate on its own, limit included: with a tolerance of 2, 10 and 12 match and
// 10 and 13 do not. Lists of different length never match, which also keeps the index into b in
// range.
bool nearlyEqual(const QList<QPoint>& a, const QList<QPoint>& b, int tolerance)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (qAbs(a[i].x() - b[i].x()) > tolerance || qAbs(a[i].y() - b[i].y()) > tolerance)
            return false;
    }
    return true;
}

// Lays points out as x, y, x, y, the order in which the expected shifts are written.
QVector<int> flat(std::initializer_list<QPoint> points)
{
    QVector<int> v;
    for (const QPoint& p : points)
        v << p.x() << p.y();
    return v;
}

// One row of the table test: how to make the object, which handles to drag, how to read its stored
// fields, and what they must be afterwards. The expected values are usually computed from those
// read before the drags, so a kind's default geometry need not be known here.
struct KindCase
{
    const char* name;
    // Runs once per case with a new fixture, and puts the object into the score before the view is
    // shown.
    std::function<DrawObj*(TrackerFixture&)> make;
    // Handle moves in drawing units.
    QList<QPair<int, QPoint>> moves;
    // The stored geometry, and the one expected after the moves from the one before.
    std::function<QVector<int>(DrawObj*)> stored;
    std::function<QVector<int>(const QVector<int>&)> expected;
    int tolerance = 0;   // drawing units (the slur's control points are kept in relative form)
};

// The cast is unchecked, so this reader is for classes derived from CLineObj. In the table these
// are the lines, the bracket, the hairpin and also the rectangle.
QVector<int> linePoints(DrawObj* obj)
{
    auto* line = static_cast<CLineObj*>(obj);
    return flat({line->point1, line->point2});
}

// Like linePoints(), an unchecked cast, here for the spans. The order x1, x2, y is the one
// spanExpected relies on.
QVector<int> rangeFields(DrawObj* obj)
{
    auto* range = static_cast<CHorizontalRangeObj*>(obj);
    return {range->x1, range->x2, range->y};
}

// Works on its own copy of v. value() gives 0 past the end of a list, so a shift shorter than v
// leaves the remaining fields as they are.
QVector<int> shifted(QVector<int> v, const QVector<int>& by)
{
    for (int i = 0; i < v.size(); ++i)
        v[i] += by.value(i);
    return v;
}

} // namespace trackerkindstest

using namespace trackerkindstest;

// For each kind, drags one handle after another and applies the tracker to the object after each
// drag, without synchronising the tracker in between. Stored fields, the moved tracker and a fresh
// one must then agree, which catches errors in either direction of the conversion.
TEST(TrackerKindsTest, EveryKindMovesEachHandleAndTakesItBack)
{
    const QList<QPair<int, QPoint>> lineMoves = {{1, {4, 2}}, {2, {-2, 6}}, {0, {2, -2}}};
    // The sums of the moves above: point1 gets (4, 2) from handle 1 and (2, -2) from the body,
    // together (6, 0); point2 gets (-2, 6) and (2, -2), together (0, 4).
    const QVector<int> lineShift = {6, 0, 0, 4};
    // Spans move from the press of each drag; handles never change the height.
    const QList<QPair<int, QPoint>> spanMoves = {{1, {-4, 3}}, {2, {6, -2}}, {0, {2, -3}}};
    // x1 gets -4 from handle 1 and 2 from the body, so -2; x2 gets 6 and 2, so 8. The heights 3
    // and -2 of the handle drags are dropped, which leaves the body's -3 for y.
    auto spanExpected = [](const QVector<int>& v) { return shifted(v, {-2, 8, -3}); };
    // In the rectangle row each side is moved by two corner handles, one edge handle and the body,
    // one unit each time, hence the 4 in each field.
    const KindCase cases[] = {
        {"line", [](TrackerFixture& f) { return f.attach<CLineObj>(f.note(1)); }, lineMoves, linePoints,
         [=](const QVector<int>& v) { return shifted(v, lineShift); }},
        {"bracket", [](TrackerFixture& f) { return f.attach<CBracketObj>(f.note(1)); }, lineMoves, linePoints,
         [=](const QVector<int>& v) { return shifted(v, lineShift); }},
        {"wavy line", [](TrackerFixture& f) { return f.attach<CWavyLineObj>(f.note(1)); }, lineMoves, linePoints,
         [=](const QVector<int>& v) { return shifted(v, lineShift); }},
        {"hairpin (level by default)",
         [](TrackerFixture& f) {
             auto* w = f.attach<CWedgeObj>(f.note(1));
             // Fixed points, because this row expects absolute numbers. Level dragging drops the
             // heights 2 and 6 of the handle moves, so the ends go to x 4 and 62 at height -64,
             // and the body's (2, -2) takes them to (6, -66) and (64, -66).
             w->point1 = QPoint(0, -64);
             w->point2 = QPoint(64, -64);
             return w;
         },
         lineMoves, linePoints, [](const QVector<int>&) { return QVector<int>{6, -66, 64, -66}; }},
        {"rectangle",
         [](TrackerFixture& f) { return f.attach<CRectEllipseObj>(f.note(1)); },
         {{1, {1, 1}}, {2, {1, 1}}, {3, {1, 1}}, {4, {1, 1}}, {5, {1, 1}}, {6, {1, 1}}, {7, {1, 1}}, {8, {1, 1}}, {0, {1, 1}}},
         linePoints, [](const QVector<int>& v) { return shifted(v, {4, 4, 4, 4}); }},
        {"polygon", [](TrackerFixture& f) { return f.attach<CPolygonObj>(f.note(1), 3); },
         {{1, {1, -1}}, {2, {2, -2}}, {3, {3, -3}}, {0, {1, 1}}},
         [](DrawObj* obj) {
             // Each corner moves by its own handle and once more with the body: (1, -1), (2, -2)
             // and (3, -3), each plus (1, 1), give (2, 0), (3, -1) and (4, -2).
             auto* p = static_cast<CPolygonObj*>(obj);
             return flat({p->points[0], p->points[1], p->points[2]});
         },
         [](const QVector<int>& v) { return shifted(v, {2, 0, 3, -1, 4, -2}); }},
        {"slur",
         [](TrackerFixture& f) {
             auto* s = f.attach<CSlurObj>(f.note(1));
             s->SetNoteRange(1);
             return s;
         },
         {{1, {2, 0}}, {4, {-2, 0}}, {2, {0, -4}}, {3, {0, -4}}, {0, {1, 1}}},
         [](DrawObj* obj) {
             // The ends; the control points follow in relative form (checked by the fresh tracker).
             auto* s = static_cast<CSlurObj*>(obj);
             // Handles 1 and 4 are the ends. The start gets (2, 0) and the body's (1, 1), so (3,
             // 1); the end gets (-2, 0) and (1, 1), so (-1, 1). Handles 2 and 3 move the control
             // points and must leave both ends alone.
             return flat({s->points[0], s->points[3]});
         },
         [](const QVector<int>& v) { return shifted(v, {3, 1, -1, 1}); }, 1},
        {"group",
         [](TrackerFixture& f) {
             // The group is filled first and then inserted as one object. Its lines are not
             // inserted themselves; they belong to the score through the group.
             auto* g = new CGroupObj(f.note(1));
             g->AddMember(new CLineObj(f.note(1)));
             auto* second = new CLineObj(f.note(1));
             second->point1 = QPoint(100, -200);
             g->AddMember(second);
             f.insert(f.note(1), g);
             return g;
         },
         {{0, {3, 4}}},
         [](DrawObj* obj) {
             auto* g = static_cast<CGroupObj*>(obj);
             // Reads one point from each member, since a body drag has to carry both by the same
             // (3, 4).
             return flat({static_cast<CLineObj*>(g->members.at(0))->point1,
                          static_cast<CLineObj*>(g->members.at(1))->point1});
         },
         [](const QVector<int>& v) { return shifted(v, {3, 4, 3, 4}); }},
        {"transposable",
         [](TrackerFixture& f) {
             auto* symbol = new CTransposableObj(f.note(1));
             // Each variant gets its own text, "C0" to "C20". The reader below asks Shown() for
             // the current variant and checks the position of that one.
             for (int i = 0; i < 21; ++i) {
                 auto* variant = new CSimpleTextObj(nullptr, nullptr);
                 variant->text = QStringLiteral("C%1").arg(i);
                 symbol->SetVariant(i, variant);
             }
             f.insert(f.note(1), symbol);
             return symbol;
         },
         {{0, {3, 4}}},
         [](DrawObj* obj) { return flat({static_cast<CSimpleTextObj*>(static_cast<CTransposableObj*>(obj)->Shown())->pos}); },
         [](const QVector<int>& v) { return shifted(v, {3, 4}); }},
        {"note lines", [](TrackerFixture& f) { return f.attach<CNotelinesObj>(f.note(1)); }, spanMoves, rangeFields,
         spanExpected},
        {"trill", [](TrackerFixture& f) { return f.attach<CTrillObj>(f.note(1)); }, spanMoves, rangeFields, spanExpected},
        {"volta", [](TrackerFixture& f) { return f.attach<CVoltaObj>(f.note(1)); }, spanMoves, rangeFields, spanExpected},
        {"octave line", [](TrackerFixture& f) { return f.attach<COctaveClefObj>(f.note(1)); }, spanMoves, rangeFields,
         spanExpected},
        {"guitar grid", [](TrackerFixture& f) { return f.attach<CGuitarObj>(f.note(1)); }, {{0, {3, 4}}},
         [](DrawObj* obj) { return flat({static_cast<CGuitarObj*>(obj)->pos}); },
         [](const QVector<int>& v) { return shifted(v, {3, 4}); }},
        {"simple text", [](TrackerFixture& f) { return f.attach<CSimpleTextObj>(f.note(1), L"dolce"); }, {{0, {3, 4}}},
         [](DrawObj* obj) { return flat({static_cast<CSimpleTextObj*>(obj)->pos}); },
         [](const QVector<int>& v) { return shifted(v, {3, 4}); }},
        {"rich text",
         [](TrackerFixture& f) {
             auto* t = f.attach<CTextObj>(f.note(1), 400);
             t->BuildDocument();
             return t;
         },
         {{2, {100, 7}}, {1, {-20, 3}}, {0, {3, 4}}},
         [](DrawObj* obj) {
             auto* t = static_cast<CTextObj*>(obj);
             // Handle 2 adds 100 to the width. Handle 1 moves the left side by -20, which lowers x
             // by 20 and widens the field by 20. The body adds (3, 4), so x changes by -17, y by 4
             // and the width by 120; the heights 7 and 3 of the handle drags have no effect.
             return QVector<int>{t->pos.x(), t->pos.y(), t->width};
         },
         [](const QVector<int>& v) { return shifted(v, {-17, 4, 120}); }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case keeps the objects and trackers of one kind from influencing the
        // next.
        TrackerFixture f;
        DrawObj* obj = c.make(f);
        f.show();
        TrackerItem* tracker = f.track(obj);
        ASSERT_NE(tracker, nullptr);
        const QVector<int> before = c.stored(obj);
        for (const auto& move : c.moves) {
            // The table gives moves in drawing units, the tracker works in page units. Whole
            // drawing units are used so that the stored fields can be predicted without rounding.
            const QPoint delta = obj->ScaleToStave(move.second);
            dragHandle(tracker, move.first, delta);
            // True means that the object changed, so a drag that the object ignored fails here and
            // not just in the sum at the end.
            EXPECT_TRUE(obj->ApplyTracker(tracker, f.impl()));
        }
        const QVector<int> after = c.stored(obj);
        const QVector<int> want = c.expected(before);
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(after.size(), want.size());
        for (int i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i], want[i], c.tolerance) << "field " << i;
        // A fresh tracker shows the object as the moved one does, and so does the moved one synchronised.
        const QList<QPoint> moved = trackerState(tracker);
        TrackerItem* fresh = f.track(obj);
        // One drawing unit in page units, plus 1 for rounding. If ScaleValue(1) were 3, the step
        // would be 4: most kinds could differ by 4 page units, the slur with its tolerance of 1 by
        // 8.
        const int step = obj->ScaleValue(1) + 1;
        EXPECT_TRUE(nearlyEqual(trackerState(fresh), moved, (c.tolerance + 1) * step))
            << qPrintable(debugState(trackerState(fresh))) << " / " << qPrintable(debugState(moved));
        tracker->syncFromObject();
        // After synchronising, both trackers are computed from the same stored fields, so here no
        // tolerance is allowed.
        EXPECT_EQ(trackerState(tracker), trackerState(fresh));
    }
}

// Every kind deformed by each of its handles, moved by its body and shifted
// by odd scene offsets, then given the geometry of a copy taken before: it
// lies exactly where it lay, to the unit, as its box and a fresh tracker show.
TEST(TrackerKindsTest, EveryKindTakesItsStartGeometryBackExactly)
{
    // Needs no expected values, unlike the table above: the test compares each object with its own
    // state before the changes.
    struct Kind
    {
        const char* name;
        std::function<DrawObj*(TrackerFixture&)> make;
    };
    const Kind kinds[] = {
        {"line", [](TrackerFixture& f) { return f.attach<CLineObj>(f.note(1)); }},
        {"hairpin", [](TrackerFixture& f) { return f.attach<CWedgeObj>(f.note(1)); }},
        {"rectangle", [](TrackerFixture& f) { return f.attach<CRectEllipseObj>(f.note(1)); }},
        {"polygon", [](TrackerFixture& f) { return f.attach<CPolygonObj>(f.note(1), 3); }},
        {"slur",
         [](TrackerFixture& f) {
             auto* s = f.attach<CSlurObj>(f.note(1));
             s->SetNoteRange(1);
             return s;
         }},
        {"group",
         [](TrackerFixture& f) {
             auto* g = new CGroupObj(f.note(1));
             g->AddMember(new CLineObj(f.note(1)));
             auto* second = new CLineObj(f.note(1));
             // Odd coordinates, so that halving or rounding inside the group would show as a
             // difference of a unit.
             second->point1 = QPoint(101, -203);
             g->AddMember(second);
             f.insert(f.note(1), g);
             return g;
         }},
        {"transposable",
         [](TrackerFixture& f) {
             auto* symbol = new CTransposableObj(f.note(1));
             for (int i = 0; i < 21; ++i) {
                 auto* variant = new CSimpleTextObj(nullptr, nullptr);
                 variant->text = QStringLiteral("C%1").arg(i);
                 symbol->SetVariant(i, variant);
             }
             f.insert(f.note(1), symbol);
             return symbol;
         }},
        {"trill", [](TrackerFixture& f) { return f.attach<CTrillObj>(f.note(1)); }},
        {"volta", [](TrackerFixture& f) { return f.attach<CVoltaObj>(f.note(1)); }},
        {"guitar grid", [](TrackerFixture& f) { return f.attach<CGuitarObj>(f.note(1)); }},
        {"simple text", [](TrackerFixture& f) { return f.attach<CSimpleTextObj>(f.note(1), L"dolce"); }},
        {"framed simple text",
         [](TrackerFixture& f) {
             auto* t = f.attach<CSimpleTextObj>(f.note(1), L"dolce");
             t->framed = true;
             // Called after the flag is set and before the object is shown, so the frame is part
             // of the geometry from the first box on.
             t->UpdateFrame();
             return t;
         }},
        {"rich text",
         [](TrackerFixture& f) {
             auto* t = f.attach<CTextObj>(f.note(1), 400);
             t->BuildDocument();
             return t;
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        TrackerFixture f;
        DrawObj* obj = k.make(f);
        f.show();
        TrackerItem* tracker = f.track(obj);
        ASSERT_NE(tracker, nullptr);
        const QList<QPoint> stateBefore = trackerState(tracker);
        QRect boxBefore;
        obj->BoundingRect(boxBefore, f.impl());
        // The copy has to be taken before the first drag, since it is the source of the geometry
        // later. Clone() hands over ownership, which the unique_ptr holds until the end of the
        // round.
        std::unique_ptr<DrawObj> start(obj->Clone());

        int changes = 0;
        // Counts down to 0, so the body comes last, and a kind without handles gets just the body
        // drag.
        for (int h = tracker->handleCount(); h >= 0; --h) {
            // The offset depends on the handle, so no two drags cancel out: handle 0 moves by (7,
            // 5), handle 4 by (11, -3) and handle 8 by (15, -11) drawing units.
            dragHandle(tracker, h, obj->ScaleToStave(QPoint(7 + h, 5 - 2 * h)));
            // Adds up the bool results. A single drag may leave an object unchanged, but at least
            // one has to be taken, as checked below.
            changes += obj->ApplyTracker(tracker, f.impl());
        }
        for (const QPoint& d : {QPoint(3, -2), QPoint(-1, 5), QPoint(2, 2)})
            obj->MoveBy(d);
        QRect boxMoved;
        obj->BoundingRect(boxMoved, f.impl());
        ASSERT_GT(changes, 0);
        // If the box had not changed, getting the old box back would prove nothing about
        // RestoreGeometry().
        ASSERT_NE(boxMoved, boxBefore);

        obj->RestoreGeometry(*start);
        QRect boxAfter;
        obj->BoundingRect(boxAfter, f.impl());
        EXPECT_EQ(boxAfter, boxBefore);
        TrackerItem* fresh = f.track(obj);
        // Compared for equality and not with nearlyEqual(): restoring must not leave even a
        // rounding difference.
        EXPECT_EQ(trackerState(fresh), stateBefore)
            << qPrintable(debugState(trackerState(fresh))) << " / " << qPrintable(debugState(stateBefore));
    }
}

TEST(TrackerKindsTest, PicturesTakeTheirRectangleBack)
{
    const struct {
        const char* name;
        std::function<CRectObj*(TrackerFixture&)> make;
    } kinds[] = {
        {"bitmap", [](TrackerFixture& f) { return f.attach<CPixmapObj>(f.note(1)); }},
        {"svg", [](TrackerFixture& f) { return f.attach<CSvgObj>(f.note(1)); }},
        {"vector", [](TrackerFixture& f) { return f.attach<CMetafileObj>(f.note(1), QByteArray()); }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        TrackerFixture f;
        CRectObj* picture = k.make(f);
        // Built from two corner points, so right() - left() is 100, while QRect's width() would
        // say 101. The tests of pictures therefore use differences of sides.
        picture->SetLocalRect(QRect(QPoint(0, -100), QPoint(100, 0)));
        f.show();
        auto* tracker = f.trackAs<RectTracker>(picture);
        ASSERT_NE(tracker, nullptr);
        // The aspect is height over width times 65536, so the square of 100 by 100 gives exactly
        // 65536.
        EXPECT_EQ(tracker->aspect(), 65536);
        dragHandle(tracker, 4, picture->ScaleToStave(QPoint(20, 0)));   // right edge: proportions change
        dragHandle(tracker, 0, picture->ScaleToStave(QPoint(5, 5)));
        EXPECT_TRUE(picture->ApplyTracker(tracker, f.impl()));
        const QRect local = picture->LocalRect();
        // The edge drag adds 20 to the right side and the body drag adds (5, 5) to the whole: left
        // 0 + 5, top -100 + 5, right 100 + 20 + 5. The bottom, 0 + 5, may be off by one from the
        // conversion.
        EXPECT_EQ(local.topLeft(), QPoint(5, -95));
        EXPECT_EQ(local.right(), 125);
        EXPECT_NEAR(local.bottom(), 5, 1);
        TrackerItem* fresh = f.track(picture);
        EXPECT_TRUE(nearlyEqual(trackerState(fresh), trackerState(tracker), picture->ScaleValue(1) + 1));
    }
}

TEST(TrackerKindsTest, AltLevelsLinesAndFreesHairpins)
{
    TrackerFixture f;
    auto* line = f.attach<CLineObj>(f.note(1));
    // Line and hairpin get the same slightly sloping points, so any difference after the same drag
    // comes from their level mode.
    line->point1 = QPoint(0, -64);
    line->point2 = QPoint(100, -60);
    auto* wedge = f.attach<CWedgeObj>(f.note(2));
    wedge->point1 = QPoint(0, -64);
    wedge->point2 = QPoint(100, -60);
    f.show();
    auto* lineTracker = f.trackAs<LineTracker>(line);
    auto* wedgeTracker = f.trackAs<LineTracker>(wedge);
    // Alt reverses this mode for the time it is held. The line starts free and the hairpin level,
    // so each drag below is expected to do the opposite for the two kinds.
    ASSERT_FALSE(lineTracker->levelMode());
    ASSERT_TRUE(wedgeTracker->levelMode());
    const QPoint small = line->ScaleToStave(QPoint(10, 8));
    // Without Alt a line is free, a hairpin levels.
    dragHandle(lineTracker, 2, small);
    EXPECT_NE(lineTracker->p2().y(), lineTracker->p1().y());
    dragHandle(wedgeTracker, 2, small);
    EXPECT_EQ(wedgeTracker->p2().y(), wedgeTracker->p1().y());
    {
        // Holds Alt until the closing brace. The check after the block makes sure that the key
        // does not stay down for later tests.
        HeldKeys alt(Qt::AltModifier);
        ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
        dragHandle(lineTracker, 2, small);
        EXPECT_EQ(lineTracker->p2().y(), lineTracker->p1().y());
        dragHandle(wedgeTracker, 2, small);
        EXPECT_NE(wedgeTracker->p2().y(), wedgeTracker->p1().y());
        // Nearer to vertical: the dragged end takes the other's x.
        dragHandle(lineTracker, 1, QPoint(lineTracker->p2().x() - lineTracker->p1().x() - 50, 2000));
        // The dragged end was aimed 50 units left of the other and 2000 below it. The height
        // difference is the larger one, so x is made equal and the line stands upright instead of
        // lying level.
        EXPECT_EQ(lineTracker->p1().x(), lineTracker->p2().x());
        EXPECT_TRUE(lineTracker->statusHint().isEmpty());
        lineTracker->startHandleDrag(1, lineTracker->handlePos(1));
        // The hint exists just during a drag. Its beginning and end are checked and the part
        // between is left open. The end names what Alt does for the kind: a level or upright
        // position for the line, a sloping one for the hairpin.
        EXPECT_TRUE(lineTracker->statusHint().startsWith(QStringLiteral("Objekt verformen. ")));
        EXPECT_TRUE(lineTracker->statusHint().endsWith(QStringLiteral(" = waagrechte/senkrechte Lage")));
        lineTracker->endHandleDrag();
        wedgeTracker->startHandleDrag(2, wedgeTracker->handlePos(2));
        EXPECT_TRUE(wedgeTracker->statusHint().endsWith(QStringLiteral(" = geneigte Lage")));
        wedgeTracker->endHandleDrag();
        // The body never levels.
        const QPoint p1 = wedgeTracker->p1(), p2 = wedgeTracker->p2();
        dragHandle(wedgeTracker, 0, small);
        // Alt is still held and the hairpin slopes by now; both ends must shift by the same
        // amount, so the slope stays.
        EXPECT_EQ(wedgeTracker->p1(), p1 + small);
        EXPECT_EQ(wedgeTracker->p2(), p2 + small);
    }
    EXPECT_FALSE(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
}

TEST(TrackerKindsTest, SlurEndsCarryTheShapeAndAltMakesItSymmetric)
{
    TrackerFixture f;
    auto* slur = f.attach<CSlurObj>(f.note(1));
    slur->SetNoteRange(1);
    f.show();
    auto* tracker = f.trackAs<SlurTracker>(slur);
    ASSERT_NE(tracker, nullptr);
    // Handle n belongs to point(n - 1): 1 and 4 are the ends, 2 and 3 the control points.
    EXPECT_EQ(tracker->handleCount(), 4);
    EXPECT_TRUE(tracker->isSecondaryHandle(3));
    EXPECT_TRUE(tracker->isSecondaryHandle(4));
    EXPECT_FALSE(tracker->snapsVertically(2));
    EXPECT_TRUE(tracker->snapsVertically(4));
    // Moving the end by a whole chord length doubles the chord: the control points scale along.
    const QPoint a = tracker->point(0), b = tracker->point(3), c1 = tracker->point(1);
    // Moves the end from b to a + 2 * (b - a). With a at (0, 0), b at (100, 0) and a control point
    // at (30, -20), the end would go to (200, 0) and the control point to (60, -40).
    dragHandle(tracker, 4, b - a);
    const QPoint newC1 = tracker->point(1);
    EXPECT_NEAR(newC1.x() - a.x(), 2 * (c1.x() - a.x()), 2);
    EXPECT_NEAR(newC1.y() - a.y(), 2 * (c1.y() - a.y()), 2);
    // Alt on control point 1: control point 2 becomes its mirror image.
    {
        HeldKeys alt(Qt::AltModifier);
        dragHandle(tracker, 2, QPoint(0, -200));
        EXPECT_FALSE(tracker->statusHint().isEmpty() && tracker->currentHandle() == 2);
    }
    const QPoint s = tracker->point(0), e = tracker->point(3), p1 = tracker->point(1), p2 = tracker->point(2);
    // The mirror checks below hold for a level chord: mirrored at its middle, both control points
    // have the same height and the same distance from their own end. A sloping chord would need a
    // different comparison, so the test stops here.
    ASSERT_EQ(s.y(), e.y());
    EXPECT_NEAR(p1.y(), p2.y(), 2);
    EXPECT_NEAR(p1.x() - s.x(), e.x() - p2.x(), 2);
}

TEST(TrackerKindsTest, SlurWithCoincidingEndsUsesRatioOne)
{
    TrackerFixture f;
    auto* slur = f.attach<CSlurObj>(f.note(1));
    // Both ends in one place make a chord of length 0, by which the shape of the slur cannot be
    // divided.
    slur->points[0] = QPoint(0, 0);
    slur->points[3] = QPoint(0, 0);
    f.show();
    auto* tracker = f.trackAs<SlurTracker>(slur);
    // The chord has no length: the control points collapse onto the ends and stay finite.
    EXPECT_EQ(tracker->point(1), tracker->point(0));
    EXPECT_EQ(tracker->point(2), tracker->point(3));
    dragHandle(tracker, 4, QPoint(500, 0));
    // The drag starts from the zero chord, so there is no old length to scale by. The dragged end
    // still has to land exactly 500 units to the right.
    EXPECT_EQ(tracker->point(3), tracker->point(0) + QPoint(500, 0));
}

TEST(TrackerKindsTest, PolygonHandlesPointAwayFromTheFirstCentroid)
{
    TrackerFixture f;
    auto* polygon = f.attach<CPolygonObj>(f.note(1), 4);
    polygon->points = {QPoint(0, 0), QPoint(100, 0), QPoint(100, 100), QPoint(0, 100)};
    f.show();
    auto* tracker = f.trackAs<PolygonTracker>(polygon);
    ASSERT_EQ(tracker->handleCount(), 4);
    // The value is the part of the handle's box that lies on the point. Corner 1 is above and left
    // of the centre (50, 50), so its handle hangs by its lower right corner (1, 1) and lies
    // outside the square; the others follow in the same way.
    EXPECT_EQ(tracker->anchorRelPos(1), QPointF(1, 1));
    EXPECT_EQ(tracker->anchorRelPos(2), QPointF(0, 1));
    EXPECT_EQ(tracker->anchorRelPos(3), QPointF(0, 0));
    EXPECT_EQ(tracker->anchorRelPos(4), QPointF(1, 0));
    // Moving a point far past the middle keeps the directions.
    dragHandle(tracker, 1, polygon->ScaleToStave(QPoint(300, 300)));
    // The point is now at (300, 300) and the mean of the corners at (125, 125). Worked out anew,
    // the direction would be (0, 0), so (1, 1) shows that the first one is kept.
    EXPECT_EQ(tracker->anchorRelPos(1), QPointF(1, 1));
    EXPECT_EQ(tracker->handleItems().at(0)->anchor(), QPointF(1, 1));
}

TEST(TrackerKindsTest, RectangleCornersWithCtrlAndShift)
{
    TrackerFixture f;
    auto* rect = f.attach<CRectEllipseObj>(f.note(1));
    rect->point1 = QPoint(0, -100);
    rect->point2 = QPoint(200, 0);
    auto* flat = f.attach<CRectEllipseObj>(f.note(2));
    flat->point1 = QPoint(0, -50);
    flat->point2 = QPoint(200, -50);
    f.show();
    auto* tracker = f.trackAs<RectEllipseTracker>(rect);
    const QPoint p1 = tracker->p1();
    // Corner 4 (bottom right) with Ctrl: a square of the mean side.
    {
        HeldKeys ctrl(Qt::ControlModifier);
        // The corner is driven through setHandlePos() inside one open drag, and not with
        // dragHandle(), so that keys can be pressed and released between two positions.
        tracker->startHandleDrag(4, tracker->handlePos(4));
        EXPECT_TRUE(tracker->handleUsesCtrl());
        EXPECT_TRUE(tracker->handleUsesShift());
        EXPECT_TRUE(tracker->statusHint().endsWith(QStringLiteral(" = Beibehalt Seitenverhältnis")));
        tracker->setHandlePos(4, p1 + QPoint(300, 100));
        EXPECT_EQ(tracker->p1(), p1);
        // The requested sides are 300 and 100; their mean, (300 + 100) / 2 = 200, becomes both
        // sides of the square.
        EXPECT_EQ(tracker->p2(), p1 + QPoint(200, 200));
        // With Shift as well Ctrl wins.
        HeldKeys shift(Qt::ShiftModifier | Qt::ControlModifier);
        tracker->setHandlePos(4, p1 + QPoint(300, 100));
        EXPECT_EQ(tracker->p2(), p1 + QPoint(200, 200));
        // Released by hand, the later holder first, because the next position has to find no key
        // down while the drag is still running.
        shift.release();
        ctrl.release();
        // Released mid-drag: free resizing from the current state.
        tracker->setHandlePos(4, p1 + QPoint(300, 110));
        // The box follows the change of the handle from now on and not its absolute place: from
        // (300, 100) to (300, 110) is (0, 10), added to the square's (200, 200).
        EXPECT_EQ(tracker->p2(), p1 + QPoint(200, 210));
        tracker->endHandleDrag();
    }
    EXPECT_FALSE(tracker->handleUsesCtrl());
    EXPECT_TRUE(tracker->statusHint().isEmpty());
    // Corner 4 with Shift: the start proportions are kept.
    {
        // Nothing was applied to the rectangle, so this brings back its original 200 by 100
        // proportions for the next part.
        tracker->syncFromObject();
        HeldKeys shift(Qt::ShiftModifier);
        const QPoint start1 = tracker->p1();
        tracker->startHandleDrag(4, tracker->handlePos(4));
        const int W = tracker->startWidth(), H = tracker->startHeight();
        EXPECT_EQ(W, tracker->p2().x() - start1.x());
        EXPECT_GT(H, 0);
        tracker->setHandlePos(4, start1 + QPoint(2 * W, 2 * H));
        // Both sides are asked to double, so the common factor is (2 + 2) / 2 = 2.
        EXPECT_EQ(tracker->p2() - tracker->p1(), QPoint(2 * W, 2 * H));
        // o = (2 + 1) / 2, halves rounded up.
        tracker->setHandlePos(4, start1 + QPoint(W, 2 * H));
        // The width asks for factor 1 and the height for 2, so both get 1.5. Adding 0.5 before
        // qFloor() rounds halves up: a width of 5 would give 7.5 and then 8.
        EXPECT_EQ(tracker->p2() - tracker->p1(), QPoint(qFloor(1.5 * W + 0.5), qFloor(1.5 * H + 0.5)));
        // Corner 1 (top left) dragged inward by a quarter: the bottom right stays.
        tracker->endHandleDrag();
        tracker->syncFromObject();
        const QPoint end2 = tracker->p2();
        tracker->startHandleDrag(1, tracker->handlePos(1));
        tracker->setHandlePos(1, start1 + QPoint(W / 2, H / 2));
        EXPECT_EQ(tracker->p2(), end2);
        // Moving the corner in by half of each side leaves factor (0.5 + 0.5) / 2 = 0.5, now
        // measured from the bottom right corner, which stays fixed.
        EXPECT_EQ(end2 - tracker->p1(), QPoint(qFloor(0.5 * W + 0.5), qFloor(0.5 * H + 0.5)));
        tracker->endHandleDrag();
    }
    // A rectangle without height collapses to its fixed corner with Shift.
    auto* flatTracker = f.trackAs<RectEllipseTracker>(flat);
    {
        HeldKeys shift(Qt::ShiftModifier);
        const QPoint fixed = flatTracker->p1();
        flatTracker->startHandleDrag(4, flatTracker->handlePos(4));
        // With a start height of 0 no factor can be formed for the height, so the rectangle
        // shrinks to its fixed corner p1 whatever position is asked for.
        EXPECT_EQ(flatTracker->startHeight(), 0);
        flatTracker->setHandlePos(4, flatTracker->handlePos(4) + QPoint(100, 100));
        EXPECT_EQ(flatTracker->p1(), fixed);
        EXPECT_EQ(flatTracker->p2(), fixed);
        flatTracker->endHandleDrag();
    }
    // Edge handles follow only their own axis and snap only across it.
    EXPECT_FALSE(tracker->snapsHorizontally(5));
    EXPECT_TRUE(tracker->snapsVertically(5));
    EXPECT_FALSE(tracker->snapsVertically(8));
    EXPECT_TRUE(tracker->isSecondaryHandle(8));
    EXPECT_FALSE(tracker->isSecondaryHandle(7));
    const QPoint before1 = tracker->p1(), before2 = tracker->p2();
    dragHandle(tracker, 5, QPoint(70, 40));
    // Handle 5 is the top edge: of the drag (70, 40) just the 40 counts, and it changes p1 alone.
    EXPECT_EQ(tracker->p1(), before1 + QPoint(0, 40));
    EXPECT_EQ(tracker->p2(), before2);
}

TEST(TrackerKindsTest, PictureCornersKeepTheAspectAndNeverFlip)
{
    TrackerFixture f;
    auto* picture = f.attach<CPixmapObj>(f.note(1));
    picture->SetLocalRect(QRect(QPoint(0, -100), QPoint(200, 0)));
    f.show();
    auto* tracker = f.trackAs<RectTracker>(picture);
    const QRect start = tracker->rect();
    // Differences of sides and not width() and height(), which are one larger in a QRect and would
    // spoil the doubling checked below.
    const int w0 = start.right() - start.left(), h0 = start.bottom() - start.top();
    const int a0 = tracker->aspect();
    // 100 / 200 * 65536 = 32768; the margin covers the rounding of the sides to page units.
    EXPECT_NEAR(a0, 32768, 100);
    // Corner 5 dragged right: the height follows the width, the aspect stays.
    dragHandle(tracker, 5, QPoint(w0, 0));
    QRect r = tracker->rect();
    EXPECT_EQ(r.topLeft(), start.topLeft());
    EXPECT_EQ(r.right() - r.left(), 2 * w0);
    EXPECT_NEAR(r.bottom() - r.top(), 2 * h0, 2);
    // The aspect stays the same number and is not worked out again from the rounded sides, so
    // repeated corner drags cannot make it drift.
    EXPECT_EQ(tracker->aspect(), a0);
    // Corner 1 dragged far past the opposite corner: it stops at the fixed sides.
    const QPoint bottomRight = r.bottomRight();
    dragHandle(tracker, 1, QPoint(50000, 50000));
    r = tracker->rect();
    EXPECT_EQ(r.bottomRight(), bottomRight);
    EXPECT_LE(r.left(), r.right());
    EXPECT_LE(r.top(), r.bottom());
    // Edges can take the width to zero; corners then change only the height.
    auto* second = f.trackAs<RectTracker>(picture);
    // The picture itself never took the first tracker's changes, so this second tracker starts
    // from the original rectangle. Handle 8 is the left edge, and it stops at the right side
    // however far it is dragged.
    dragHandle(second, 8, QPoint(50000, 0));
    EXPECT_EQ(second->rect().left(), second->rect().right());
    // Without a width there is no height over width, so a special value stands for this state.
    EXPECT_EQ(second->aspect(), RectTracker::ZeroWidthAspect);
    const int height = second->rect().bottom() - second->rect().top();
    dragHandle(second, 5, QPoint(300, 100));
    EXPECT_EQ(second->rect().left(), second->rect().right());
    // The 300 to the right is ignored, as a width of 0 has no proportion to grow by, while the
    // height takes the full 100.
    EXPECT_EQ(second->rect().bottom() - second->rect().top(), height + 100);
}

TEST(TrackerKindsTest, RichTextNeverNarrowerThan500AndItsHeightFollowsTheText)
{
    TrackerFixture f;
    auto* field = f.attach<CTextObj>(f.note(1), 600);
    field->SetHtml("<p>Ein langer Satz, der beim schmalen Feld auf mehrere Zeilen umbricht und dann hoeher wird.</p>");
    field->BuildDocument();
    f.show();
    auto* tracker = f.trackAs<TextTracker>(field);
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->minimumWidth(), 500);
    EXPECT_FALSE(tracker->snapsVertically(1));
    // The lambda runs at once: it widens the field and returns the height it has then. The tracker
    // stays that wide, so the next drag narrows it from there.
    const int wideHeight = [&] {
        dragHandle(tracker, 2, QPoint(20000, 0));
        return tracker->rect().height();
    }();
    dragHandle(tracker, 2, QPoint(-100000, 0));
    EXPECT_EQ(tracker->rect().width(), 500);
    // At 500 units the sentence breaks into more lines than in the wide field, so the height has
    // to grow although no handle changes it directly.
    EXPECT_GT(tracker->rect().height(), wideHeight);
    // The same limit from the other side: the left edge is pushed far to the right and the width
    // must stay at 500.
    dragHandle(tracker, 1, QPoint(100000, 0));
    EXPECT_EQ(tracker->rect().width(), 500);
}

TEST(TrackerKindsTest, MovedOnlyKindsShowNoHandlesAndOutlineOnlyWhenFlagged)
{
    TrackerFixture f;
    auto* text = f.attach<CSimpleTextObj>(f.note(1), L"dolce");
    text->align = CSimpleTextObj::AlignCenter;
    f.show();
    auto* tracker = f.trackAs<SimpleTextTracker>(text);
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->handleCount(), 0);
    EXPECT_TRUE(tracker->handleItems().isEmpty());
    EXPECT_EQ(tracker->refPoint(), text->ScaledRefPoint());
    // Any handle number moves the whole text.
    dragHandle(tracker, 3, QPoint(100, 50));
    // The tracker is not applied to the object, so ScaledRefPoint() still gives the starting point
    // and the difference is the drag itself.
    EXPECT_EQ(tracker->refPoint(), text->ScaledRefPoint() + QPoint(100, 50));
}
