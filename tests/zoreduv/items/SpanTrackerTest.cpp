// The trackers of horizontal spans: trills and voltas keep half a line
// distance of length, note lines may be dragged past each other, and a flat
// note-lines object gets an outline 100 units taller than itself.
#include "TrackerTestSupport.h"

#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "items/trackers/SpanTrackers.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"

#include "items/TrackerHandleItem.h"
#include "view/ZoreduvViewImpl.h"

#include <gtest/gtest.h>

TEST(SpanTrackerTest, TrillsAndVoltasKeepHalfALineDistanceNoteLinesDoNot)
{
    TrackerFixture f;
    auto* trill = f.attach<CTrillObj>(f.note(1));
    auto* volta = f.attach<CVoltaObj>(f.note(2));
    auto* octave = f.attach<COctaveClefObj>(f.note(3));
    auto* lines = f.attach<CNotelinesObj>(f.note(4));
    f.show();
    const int ld = f.note(1)->voice->stave->LineDist();
    ASSERT_GT(ld, 0);
    const struct {
        const char* name;
        DrawObj* obj;
        int minimum;   // -1: none
    } cases[] = {
        {"trill", trill, ld / 2},
        {"volta", volta, ld / 2},
        {"octave line", octave, ld / 2},
        {"note lines", lines, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tracker = dynamic_cast<SpanTracker*>(f.track(c.obj));
        ASSERT_NE(tracker, nullptr);
        EXPECT_EQ(tracker->handleCount(), 2);
        EXPECT_TRUE(tracker->isSecondaryHandle(2));
        EXPECT_FALSE(tracker->snapsVertically(1));
        // These values are the baseline for the whole round: each syncFromObject() below returns
        // the tracker to the object's stored geometry, because no drag has been applied yet, so
        // x1, x2 and y stay valid.
        const int x1 = tracker->x1(), x2 = tracker->x2(), y = tracker->y();
        // The left end dragged far to the right, with a vertical wobble: y stays.
        dragHandle(tracker, 1, QPoint(x2 - x1 + 5000, 300));
        EXPECT_EQ(tracker->y(), y);
        EXPECT_EQ(tracker->x2(), x2);
        if (c.minimum >= 0)
            EXPECT_EQ(tracker->x1(), x2 - c.minimum);
        else
            EXPECT_GT(tracker->x1(), x2);
        tracker->syncFromObject();
        // Mirrors the first drag: the offset would put the right end at x1 - 5000.
        dragHandle(tracker, 2, QPoint(x1 - x2 - 5000, 0));
        if (c.minimum >= 0)
            EXPECT_EQ(tracker->x2(), x1 + c.minimum);
        else
            EXPECT_LT(tracker->x2(), x1);
        // The body moves all three from the press.
        tracker->syncFromObject();
        dragHandle(tracker, 0, QPoint(100, -50));
        EXPECT_EQ(tracker->x1(), x1 + 100);
        EXPECT_EQ(tracker->x2(), x2 + 100);
        EXPECT_EQ(tracker->y(), y - 50);
        // Only here is the object changed; the fresh tracker then reads the moved position back
        // from it.
        EXPECT_TRUE(c.obj->ApplyTracker(tracker, f.impl()));
        TrackerItem* fresh = f.track(c.obj);
        // The object stores its grid: the fresh tracker lies within one step of it.
        const int step = c.obj->ScaleValue(1) + 1;
        for (int h = 1; h <= 2; ++h) {
            EXPECT_NEAR(fresh->handlePos(h).x(), tracker->handlePos(h).x(), step);
            EXPECT_NEAR(fresh->handlePos(h).y(), tracker->handlePos(h).y(), step);
        }
    }
}

TEST(SpanTrackerTest, TrillHandlesStandALineDistanceAboveAndAFlatNoteLineGetsATallerOutline)
{
    TrackerFixture f;
    auto* trill = f.attach<CTrillObj>(f.note(1));
    auto* lines = f.attach<CNotelinesObj>(f.note(2));
    lines->lines.SetSingleLine();
    f.show();
    auto* trillTracker = dynamic_cast<TrillTracker*>(f.track(trill));
    ASSERT_NE(trillTracker, nullptr);
    // The handle is raised by one line distance from the trill's own y. The two ends differ only
    // in the x of their anchor, 1 at the left and 0 at the right.
    EXPECT_EQ(trillTracker->handlePos(1), QPoint(trillTracker->x1(), trillTracker->y() - trillTracker->lineDist()));
    EXPECT_EQ(trillTracker->anchorRelPos(1), QPointF(1, 1));
    EXPECT_EQ(trillTracker->anchorRelPos(2), QPointF(0, 1));
    auto* linesTracker = dynamic_cast<NotelinesTracker*>(f.track(lines));
    ASSERT_NE(linesTracker, nullptr);
    QRect bounds;
    lines->BoundingRect(bounds, nullptr);
    const int ld = f.note(1)->voice->stave->LineDist();
    // Below half a line distance the outline is stretched by 100 units in all, so bounds from 0 to
    // 10 give offsets 110 apart; from that height on its top follows the bounds unchanged. Both
    // offsets count from y().
    if (bounds.height() < ld / 2) {
        EXPECT_EQ(linesTracker->bottomOffset() - linesTracker->topOffset(), bounds.bottom() - bounds.top() + 100);
    } else {
        EXPECT_EQ(linesTracker->topOffset(), bounds.top() - linesTracker->y());
    }
    const QRectF outline = linesTracker->outlinePath().boundingRect();
    EXPECT_EQ(outline.top(), linesTracker->y() + linesTracker->topOffset());
    EXPECT_EQ(outline.bottom(), linesTracker->y() + linesTracker->bottomOffset());
}
