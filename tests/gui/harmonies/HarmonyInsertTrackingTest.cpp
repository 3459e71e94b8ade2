// Inserting a harmony with I held over the real harmony lane and the
// harmony drags: overlaps while inserting and their return on releasing I,
// the piece's end, copies with Ctrl (from the start and switched on
// mid-drag), the chord recognised anew while dragging a new harmony's end,
// the status texts, the keyboard move, Escape and the texts of the steps.

#include "HarmonyLaneScene.h"

#include "analysis/ToneAreaData.h"
#include "views/HarmonyInserting.h"

#include <gtest/gtest.h>

using harmonytest::LaneScene;
using harmonytest::ranges;
using R = QString;

TEST(HarmonyInsert, OverlappedHarmoniesYieldAndComeBackOnReleasingI)
{
    struct Case {
        const char* name;
        int x;
        const char* whileInserting;
    };
    const Case cases[] = {
        { "over the end of C: C shortened", 60, "0-1/4 1/2-1/1 1/1-2/1 2/1-3/1 9/4-5/2 1/4-1/2" },
        { "over Dm inside F: Dm removed, F split", 460, "0-1/2 1/2-1/1 1/1-2/1 2/1-9/4 9/4-5/2 5/2-3/1" },
    };
    for (const Case& c : cases) {
        LaneScene s;
        ASSERT_TRUE(s.focus());
        const R before = ranges(s.harmonies());
        s.hoverAt(s.at(c.x));
        s.key(Qt::Key_I, true);
        ASSERT_TRUE(s.view->isHarmonyInserting()) << c.name;
        HarmonyInserting* ins = s.view->harmonyInserting();
        ASSERT_TRUE(ins && ins->valid) << c.name;
        EXPECT_TRUE(ObjManagerInst::isKeyTracking()) << c.name;
        EXPECT_EQ(ranges(s.harmonies()), QLatin1String(c.whileInserting)) << c.name;
        // The new harmony is selected and shown on the carpet's scale.
        ASSERT_EQ(s.selected().size(), 1) << c.name;
        EXPECT_EQ(s.harmonies().at(s.selected().first()).begin, ins->harmony.begin) << c.name;
        EXPECT_TRUE(s.view->rhythmTScaleState().onTones) << c.name;
        EXPECT_FALSE(s.view->rhythmTScaleState().onHarmonies) << c.name;
        // An auto-repeated release is no release.
        s.key(Qt::Key_I, false, true);
        EXPECT_TRUE(s.view->isHarmonyInserting()) << c.name;
        s.key(Qt::Key_I, false);
        EXPECT_FALSE(s.view->isHarmonyInserting()) << c.name;
        EXPECT_FALSE(ObjManagerInst::isKeyTracking()) << c.name;
        EXPECT_EQ(ranges(s.harmonies()), before) << c.name;
        EXPECT_EQ(s.stepCount(), 0) << c.name;
        EXPECT_FALSE(s.view->rhythmTScaleState().onTones) << c.name;
    }
}

TEST(HarmonyInsert, NothingPastThePiecesEndAndAClickThereGoesOn)
{
    LaneScene s;
    ASSERT_TRUE(s.focus());
    const R before = ranges(s.harmonies());
    // The last quarter of the piece fits ...
    s.hoverAt(s.at(790));
    s.key(Qt::Key_I, true);
    ASSERT_TRUE(s.view->isHarmonyInserting());
    EXPECT_TRUE(s.view->harmonyInserting()->valid);
    EXPECT_EQ(s.view->harmonyInserting()->harmony.end, CFraction(4, 1));
    // ... beyond it nothing is tentative, nothing selected.
    s.hoverAt(s.at(850));
    EXPECT_FALSE(s.view->harmonyInserting()->valid);
    EXPECT_EQ(ranges(s.harmonies()), before);
    EXPECT_TRUE(s.selected().isEmpty());
    // A right press does nothing; a left click does not end the insert.
    s.press(s.at(850), Qt::RightButton);
    s.release(s.at(850), Qt::RightButton);
    EXPECT_TRUE(s.view->isHarmonyInserting());
    s.press(s.at(850));
    s.release(s.at(850));
    EXPECT_TRUE(s.view->isHarmonyInserting());
    EXPECT_FALSE(s.obj()->tracking());
    EXPECT_EQ(s.stepCount(), 0);
    s.key(Qt::Key_I, false);
    EXPECT_EQ(ranges(s.harmonies()), before);
    EXPECT_EQ(s.stepCount(), 0);
}

TEST(HarmonyInsert, ClickFilesTheHarmonyAndDragsItsEnd)
{
    LaneScene s;
    ASSERT_TRUE(s.focus());
    const QPoint p = s.at(610); // 3 .. 13/4, after F
    s.hoverAt(p);
    s.key(Qt::Key_I, true);
    ASSERT_TRUE(s.view->isHarmonyInserting());
    QTest::mousePress(s.lane, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_FALSE(s.view->isHarmonyInserting());
    ASSERT_EQ(s.stepCount(), 1);
    EXPECT_EQ(s.lastStep(), QStringLiteral("Harmonie eingeben"));
    const int index = s.harmonies().size() - 1;
    EXPECT_EQ(s.harmonies().at(index).begin, CFraction(3, 1));
    HarmonyTracking* drag = s.obj()->tracking();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->mode, 3);
    // The pointer jumped onto the new harmony's end.
    const QRect box = s.obj()->harmonyRect(index, false);
    EXPECT_EQ(QCursor::pos().x(), s.lane->mapToGlobal(QPoint(box.right(), 0)).x());
    // Half a note further right: the end moves by that.
    const QPoint end = s.lane->mapFromGlobal(QCursor::pos()) + QPoint(100, 0);
    s.dragTo(end);
    EXPECT_EQ(drag->statusText(), QStringLiteral("Zeit: +1/2"));
    s.release(end);
    s.key(Qt::Key_I, false);
    ASSERT_EQ(s.stepCount(), 2);
    EXPECT_EQ(s.lastStep(), QStringLiteral("Harmonie ziehen nach Einfügen"));
    EXPECT_EQ(s.harmonies().at(index).end, CFraction(15, 4));
    EXPECT_FALSE(ObjManagerInst::isTracking());
}

TEST(HarmonyTracking, CopiesWithCtrlFromTheStartOrMidDrag)
{
    // Ctrl held from the press: a copy by a quarter wins over its source.
    {
        LaneScene s;
        s.select({ 2 });
        s.holdKey(Qt::Key_Control, Qt::ControlModifier, true);
        s.hoverAt(s.at(300));
        s.press(s.at(300), Qt::LeftButton, Qt::ControlModifier);
        HarmonyTracking* drag = s.obj()->tracking();
        ASSERT_TRUE(drag);
        EXPECT_TRUE(drag->copy);
        s.dragTo(s.at(350));
        EXPECT_EQ(s.harmonies().size(), 6);
        EXPECT_EQ(s.harmonies().at(2).begin, CFraction(5, 4));
        EXPECT_EQ(s.harmonies().at(5).begin, CFraction(1, 1));
        EXPECT_EQ(s.harmonies().at(5).end, CFraction(5, 4));
        s.release(s.at(350), Qt::LeftButton, Qt::ControlModifier);
        s.holdKey(Qt::Key_Control, Qt::NoModifier, false);
        EXPECT_EQ(s.lastStep(), QStringLiteral("Harmonien kopieren"));
    }
    // Ctrl pressed mid-drag: the move turns into a copy at the next step.
    {
        LaneScene s;
        s.select({ 2 });
        s.hoverAt(s.at(300));
        s.press(s.at(300));
        HarmonyTracking* drag = s.obj()->tracking();
        ASSERT_TRUE(drag);
        s.dragTo(s.at(350));
        EXPECT_FALSE(drag->copy);
        EXPECT_EQ(s.harmonies().size(), 5);
        s.holdKey(Qt::Key_Control, Qt::ControlModifier, true);
        EXPECT_FALSE(drag->copy);
        s.dragTo(s.at(351));
        EXPECT_TRUE(drag->copy);
        EXPECT_EQ(s.harmonies().size(), 6);
        s.release(s.at(351));
        s.holdKey(Qt::Key_Control, Qt::NoModifier, false);
        EXPECT_EQ(s.stepCount(), 1);
        EXPECT_EQ(s.lastStep(), QStringLiteral("Harmonien kopieren"));
    }
}

TEST(HarmonyTracking, TheEndDragAfterAnInsertRecognisesTheChordAnew)
{
    // C's end dragged a quarter right: as the end of a new harmony (mode 3)
    // the chord is the one recognised for the new range, as a plain border
    // (mode 2) it stays C. The recording sounds a G major triad throughout.
    for (int mode : { 2, 3 }) {
        LaneScene s;
        ToneAreaData& areas = s.doc->toneAreaData();
        areas.init(areas.minPitch(), areas.maxPitch(), areas.stdPitchFrq(), s.doc->sampleCount());
        for (int pitch : { 55, 59, 62 }) {
            std::vector<float>& cum = areas.m_cumBackgr[size_t(pitch - areas.minPitch())];
            for (size_t i = 0; i < cum.size(); ++i)
                cum[i] = float(i);
        }
        s.select({ 0 });
        const CChord original = s.harmonies().at(0).chord;
        CChord recognised;
        s.doc->recogHarmonies(CFraction(0, 1), CFraction(3, 4), recognised);
        ASSERT_TRUE(recognised.isValid());
        ASSERT_FALSE(recognised == original);
        QCursor::setPos(s.lane->mapToGlobal(s.at(100)));
        HarmonyTracking drag;
        drag.begin(s.view.get(), mode, s.lane, 0, false);
        drag.move(50);
        EXPECT_EQ(s.harmonies().at(0).end, CFraction(3, 4)) << mode;
        EXPECT_TRUE(s.harmonies().at(0).chord == (mode == 3 ? recognised : original)) << mode;
        drag.finish();
        EXPECT_EQ(s.lastStep(), mode == 3 ? QStringLiteral("Harmonie ziehen nach Einfügen")
                                          : QStringLiteral("Harmoniegrenze ziehen"));
    }
}

TEST(HarmonyTracking, StatusTextsAndTheLimitsOfTheOffset)
{
    LaneScene s;
    s.select({ 2 });
    s.hoverAt(s.at(300));
    s.press(s.at(300));
    HarmonyTracking* drag = s.obj()->tracking();
    ASSERT_TRUE(drag);
    struct Step {
        int x;
        QString status;
    };
    const Step steps[] = {
        { 350, QStringLiteral("Zeit: +1/4") },
        { 300, QStringLiteral("Zeit: +0") },
        { 200, QStringLiteral("Zeit: -1/2") },
        // Not before 0: Am starts at 1.
        { -500, QStringLiteral("Zeit: -1/1") },
    };
    for (const Step& st : steps) {
        s.dragTo(s.at(st.x));
        EXPECT_EQ(drag->statusText(), st.status) << st.x;
    }
    s.release(s.at(-500));
    // Am now starts at 0 and has taken the place of C and G.
    ASSERT_EQ(s.selected().size(), 1);
    EXPECT_EQ(s.harmonies().at(s.selected().first()).begin, CFraction(0, 1));
    EXPECT_EQ(harmonytest::ranges(s.harmonies()), QStringLiteral("0-1/1 2/1-3/1 9/4-5/2"));
}

TEST(HarmonyTracking, KeyboardMoveStepsToTheNextSnapPosition)
{
    LaneScene s;
    ASSERT_TRUE(s.focus());
    s.hoverAt(s.at(300));
    s.select({ 0 });
    const R before = ranges(s.harmonies());
    s.key(Qt::Key_O, true);
    ASSERT_EQ(s.view->keyOperation(), RecogView::KeyOpHarmonyMove);
    HarmonyTracking* drag = s.view->harmonyKeyTracking();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->mode, 4);
    // C begins at 0: left changes nothing.
    s.key(Qt::Key_Left, true);
    EXPECT_EQ(drag->delta, CFraction(0, 1));
    EXPECT_EQ(ranges(s.harmonies()), before);
    // Right: a quarter, the nearest step of a border onto the raster.
    s.key(Qt::Key_Right, true);
    EXPECT_EQ(drag->delta, CFraction(1, 4));
    EXPECT_EQ(s.harmonies().at(0).begin, CFraction(1, 4));
    EXPECT_EQ(s.harmonies().at(0).end, CFraction(3, 4));
    s.key(Qt::Key_O, false);
    EXPECT_EQ(s.view->keyOperation(), RecogView::KeyOpNone);
    EXPECT_FALSE(ObjManagerInst::isKeyTracking());
    EXPECT_EQ(s.stepCount(), 1);
    EXPECT_EQ(s.lastStep(), QStringLiteral("Harmonien verschieben"));

    // Left and back right files nothing.
    s.select({ 2 });
    s.key(Qt::Key_P, true);
    s.key(Qt::Key_Left, true);
    s.key(Qt::Key_Right, true);
    s.key(Qt::Key_P, false);
    EXPECT_EQ(s.stepCount(), 1);
}

TEST(HarmonyTracking, EscapeFilesNothing)
{
    LaneScene s;
    s.select({ 2 });
    const R before = ranges(s.harmonies());
    s.hoverAt(s.at(300));
    s.press(s.at(300));
    ASSERT_TRUE(s.obj()->tracking());
    s.dragTo(s.at(400));
    EXPECT_NE(ranges(s.harmonies()), before);
    ASSERT_TRUE(ObjManagerInst::trackingManager());
    ObjManagerInst::trackingManager()->cancelTracking();
    s.release(s.at(400));
    EXPECT_FALSE(s.obj()->tracking());
    EXPECT_EQ(ranges(s.harmonies()), before);
    EXPECT_EQ(s.stepCount(), 0);
    EXPECT_FALSE(ObjManagerInst::isTracking());
}
