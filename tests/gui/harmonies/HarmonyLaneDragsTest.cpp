// The chord boxes of the real harmony lane driven with QTest: what the
// mouse hits (borders against boxes, overlapping boxes, the selection's
// group drag), presses with Ctrl and the right button, the lane without
// editing, and the highlights of a hovered harmony.

#include "HarmonyLaneScene.h"

#include "edit/RhythmTScaleState.h"

#include <QCursor>

#include <algorithm>

#include <gtest/gtest.h>

using harmonytest::LaneScene;

TEST(HarmonyLane, HitsBordersBoxesAndTheSelectionsGroup)
{
    LaneScene s;
    ASSERT_TRUE(s.lane);
    ASSERT_TRUE(s.lane->isVisible());
    // The x values in the tables rest on this scale of 200 pixels to a whole note: the harmony
    // from 1/2 begins at 100 and the one from 9/4 at 450.
    ASSERT_EQ(s.box(1).left(), 100);
    ASSERT_EQ(s.box(4).left(), 450);
    struct Case {
        const char* name;
        QVector<int> selection;
        int x;
        // Part and index of the harmony. Part 0 is the box, 1 the begin border and 2 the end
        // border.
        ObjHarmoniesHD expected;
    };
    const Case cases[] = {
        { "one selected: its begin border is offered", { 1 }, 103, { 1, 1 } },
        { "two selected: the border of one drags the group", { 0, 1 }, 103, { 0, 1 } },
        { "nothing selected: the nearer border", {}, 98, { 2, 0 } },
        { "nothing selected: the other nearer border", {}, 103, { 1, 1 } },
        { "overlapping boxes: the smaller wins", {}, 475, { 0, 4 } },
        { "a border within 5 pixels beats the boxes", {}, 454, { 1, 4 } },
        { "an end border within 5 pixels", {}, 495, { 2, 4 } },
        { "the middle of a box", {}, 300, { 0, 2 } },
    };
    for (const Case& c : cases) {
        // The selection decides first. At x 103 the begin border of harmony 1 is hit if it alone
        // is selected, but with 0 and 1 selected the same point means the box, so that the group
        // can be dragged. Without a selection the nearer border counts: 98 belongs to the end of
        // 0, 103 to the begin of 1.
        s.select(c.selection);
        s.hoverAt(s.at(c.x));
        EXPECT_EQ(s.manager()->hoveredObj(), s.obj()) << c.name;
        EXPECT_EQ(s.hovered(), c.expected) << c.name << ": got part " << s.hovered().part << " of "
                                           << s.hovered().index;
    }
    // Nothing beyond the client area.
    EXPECT_TRUE(s.obj()->hitTest(QPoint(s.lane->width() + 5, 10)).isEmpty());
}

TEST(HarmonyLane, PressesSelectAndStartTheRightDrag)
{
    struct Case {
        const char* name;
        QVector<int> before;
        int x;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        QVector<int> afterPress;
        int dragMode;               // -1: no drag
        // Ctrl on a selected harmony shows why press and release are listed apart. The press keeps
        // 0 and 2, since a drag of both may follow, and only the release without movement takes 2
        // out.
        QVector<int> afterRelease;  // a release without movement
    };
    const Case cases[] = {
        { "plain click selects alone", { 0 }, 300, Qt::LeftButton, Qt::NoModifier, { 2 }, 0, { 2 } },
        { "Ctrl on an unselected one adds it and drags", { 0 }, 300, Qt::LeftButton, Qt::ControlModifier,
          { 0, 2 }, 0, { 0, 2 } },
        { "Ctrl on a selected one deselects at the release", { 0, 2 }, 300, Qt::LeftButton, Qt::ControlModifier,
          { 0, 2 }, 0, { 0 } },
        { "Shift extends", { 0 }, 300, Qt::LeftButton, Qt::ShiftModifier, { 0, 1, 2 }, 0, { 0, 1, 2 } },
        { "right click on an unselected one selects it alone", { 0, 1 }, 300, Qt::RightButton, Qt::NoModifier,
          { 2 }, -1, { 2 } },
        { "right click on a selected one keeps the selection", { 0, 2 }, 300, Qt::RightButton, Qt::NoModifier,
          { 0, 2 }, -1, { 0, 2 } },
        { "with two selected a border press drags the group", { 1, 2 }, 203, Qt::LeftButton, Qt::NoModifier,
          { 1, 2 }, 0, { 1, 2 } },
        { "with one selected its border is dragged", { 2 }, 203, Qt::LeftButton, Qt::NoModifier, { 2 }, 1, { 2 } },
        { "an end border", { 2 }, 398, Qt::LeftButton, Qt::NoModifier, { 2 }, 2, { 2 } },
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps selection and step count free of the cases before.
        LaneScene s;
        s.select(c.before);
        const QPoint p = s.at(c.x);
        if (c.mods & Qt::ControlModifier)
            s.holdKey(Qt::Key_Control, Qt::ControlModifier, true);
        if (c.mods & Qt::ShiftModifier)
            s.holdKey(Qt::Key_Shift, Qt::ShiftModifier, true);
        s.hoverAt(p);
        s.press(p, c.button, c.mods);
        // The order in which harmonies were selected does not matter here. The expected lists are
        // written in ascending order, so the actual ones are sorted to match.
        auto sorted = [](QVector<int> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(sorted(s.selected()), c.afterPress) << c.name;
        HarmonyTracking* drag = s.obj()->tracking();
        // The drag modes follow the hit parts: 0 moves boxes, 1 drags a begin border and 2 an end
        // border.
        EXPECT_EQ(drag ? drag->mode : -1, c.dragMode) << c.name;
        s.release(p, c.button, c.mods);
        // The modifier key goes up only after the mouse button, so Ctrl still counts when the
        // release decides about deselecting.
        if (c.mods & Qt::ControlModifier)
            s.holdKey(Qt::Key_Control, Qt::NoModifier, false);
        if (c.mods & Qt::ShiftModifier)
            s.holdKey(Qt::Key_Shift, Qt::NoModifier, false);
        EXPECT_EQ(sorted(s.selected()), c.afterRelease) << c.name;
        EXPECT_FALSE(ObjManagerInst::isTracking()) << c.name;
        // A press and release without movement files nothing.
        EXPECT_EQ(s.stepCount(), 0) << c.name;
    }
}

TEST(HarmonyLane, WithoutEditingNoPressNoBorderNoHandCursor)
{
    LaneScene s;
    s.select({ 2 });
    ASSERT_TRUE(s.view->canEditHarmonies());
    QCursor c;
    const auto boxHit = s.obj()->hitTest(s.at(300));
    ASSERT_FALSE(boxHit.isEmpty());
    EXPECT_TRUE(s.obj()->cursor(boxHit.first(), c));
    EXPECT_EQ(c.shape(), Qt::PointingHandCursor);
    // The box, its begin border and the end border of the unselected G.
    EXPECT_EQ(s.obj()->hitTest(s.at(203)).size(), 3);

    // Editing off (the harmony editing gate closed): the overlay still shows
    // the boxes but offers no border, no hand, and a press changes nothing.
    RecogViewSettings vs = s.view->viewSettings();
    // Hiding the harmonies in the settings is what closes the gate, as the check of
    // canEditHarmonies() below confirms.
    vs.showHarmonies = false;
    s.view->setViewSettings(vs);
    ASSERT_FALSE(s.view->canEditHarmonies());
    const auto hits = s.obj()->hitTest(s.at(203));
    // The same point gave three hits before. Both borders are gone and only the box, part 0, is
    // left.
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(ObjHarmoniesHD::fromVariant(hits.first().data).part, 0);
    EXPECT_FALSE(s.obj()->cursor(hits.first(), c));
    // The hover is set by hand to harmony 3, which is not the selected one. A press that still
    // selected would then show as a changed selection.
    s.manager()->setHover(s.obj(), ObjHoverInfo(1, ObjHarmoniesHD{ 0, 3 }.toVariant()));
    const RecogSel before = s.view->selection();
    QMouseEvent press(QEvent::MouseButtonPress, s.at(500), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QPoint offset;
    // The press is reported as handled even though it has no effect.
    EXPECT_EQ(s.obj()->mousePress(&press, offset), ManagedObj::PressHandled);
    EXPECT_EQ(s.view->selection(), before);
    EXPECT_FALSE(s.obj()->tracking());
}

TEST(HarmonyLane, HoverLightsTheHarmonyAndHighlightsItsBorders)
{
    LaneScene s;
    struct Case {
        const char* name;
        int x;
        QVector<CFraction> highlights;
    };
    const Case cases[] = {
        { "the box: begin and end", 300, { CFraction(1, 1), CFraction(2, 1) } },
        { "the begin border", 203, { CFraction(1, 1) } },
        { "the end border", 397, { CFraction(2, 1) } },
    };
    for (const Case& c : cases) {
        // A selection would change which part is hit at the borders, so each case starts without
        // one.
        s.select({});
        s.hoverAt(s.at(c.x));
        ASSERT_EQ(s.hovered().index, 2) << c.name;
        EXPECT_EQ(s.view->lightingHarmonies(), QVector<int>{ 2 }) << c.name;
        EXPECT_EQ(s.view->lightingHarmoniesColor(), QColor(QStringLiteral("#20000000"))) << c.name;
        // The scale spans the whole harmony from 1 to 2 whichever part is hovered. Only the
        // highlights depend on the part.
        const RhythmTScaleState st = s.view->rhythmTScaleState();
        EXPECT_TRUE(st.onTones) << c.name;
        EXPECT_FALSE(st.onHarmonies) << c.name;
        EXPECT_EQ(st.from, CFraction(1, 1)) << c.name;
        EXPECT_EQ(st.to, CFraction(2, 1)) << c.name;
        EXPECT_EQ(st.highlights, c.highlights) << c.name;
        // The marks are the harmony snap positions of those bars.
        EXPECT_FALSE(st.marks.isEmpty()) << c.name;
    }
    // The inserted harmony's end highlights the end only.
    s.manager()->setHover(s.obj(), s.obj()->insertedHarmonyHover(2));
    // The hover of an inserted harmony stands for its end, where the drag after inserting takes
    // hold, so the begin is not highlighted.
    EXPECT_EQ(s.view->rhythmTScaleState().highlights, QVector<CFraction>{ CFraction(2, 1) });
    // Leaving the lane clears the lighting and hides the scale.
    QEvent leave(QEvent::Leave);
    // The leave event is delivered directly, so the result does not depend on where the real
    // pointer is.
    QApplication::sendEvent(s.lane, &leave);
    EXPECT_TRUE(s.view->lightingHarmonies().isEmpty());
    EXPECT_FALSE(s.view->rhythmTScaleState().onTones);
}

TEST(HarmonyLane, DragsMoveCopyAndResizeWithOverlapsResolved)
{
    using harmonytest::ranges;
    struct Case {
        const char* name;
        QVector<int> selection;
        int from;
        // In pixels: 50 are a quarter at 200 pixels to the whole note.
        int dx;
        bool ctrl;
        QString step;
        // The ranges in list order, not in order of time. Copying Am from 1-2 to 5/4-9/4 puts the
        // copy at its old index 2, while the uncovered rest of the source, 1 to 5/4, is appended
        // as a sixth harmony. F, which began at 2, is cut to begin at 9/4.
        const char* expected;
    };
    const Case cases[] = {
        { "move Am a quarter right: F loses its first quarter", { 2 }, 300, 50, false,
          QStringLiteral("Harmonien verschieben"), "0-1/2 1/2-1/1 5/4-9/4 9/4-3/1 9/4-5/2" },
        { "copy Am a quarter right: the copy wins over its source", { 2 }, 300, 50, true,
          QStringLiteral("Harmonien kopieren"), "0-1/2 1/2-1/1 5/4-9/4 9/4-3/1 9/4-5/2 1/1-5/4" },
        { "the end border of C a quarter right: G shortened", { 0 }, 99, 50, false,
          QStringLiteral("Harmoniegrenze ziehen"), "0-3/4 3/4-1/1 1/1-2/1 2/1-3/1 9/4-5/2" },
    };
    for (const Case& c : cases) {
        LaneScene s;
        s.select(c.selection);
        if (c.ctrl)
            s.holdKey(Qt::Key_Control, Qt::ControlModifier, true);
        s.drag(s.at(c.from), s.at(c.from + c.dx), c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        if (c.ctrl)
            s.holdKey(Qt::Key_Control, Qt::NoModifier, false);
        // The drag and the shortening of its neighbours must form a single step, or undoing once
        // would bring back only part of the old state.
        EXPECT_EQ(s.stepCount(), 1) << c.name;
        EXPECT_EQ(s.lastStep(), c.step) << c.name;
        EXPECT_EQ(ranges(s.harmonies()), QLatin1String(c.expected)) << c.name;
        // One step that undo reverts.
        s.doc->editor()->setIndex(s.doc->editor()->index() - 1, nullptr);
        // After undoing, the copy's sixth harmony has to be gone again and Am has to begin at 1.
        EXPECT_EQ(s.harmonies().size(), 5) << c.name;
        EXPECT_EQ(s.harmonies().at(2).begin, CFraction(1, 1)) << c.name;
    }
}
