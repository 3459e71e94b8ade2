/*
 * Checks the score-wide settings record and the per-system record of a ZoreduvDoc, including which
 * commands their setters put into an undo step. When systems or notes in a selection disagree, the
 * getter reports a marker, INT_MIN for numbers and -1 for switches. In the other direction, a
 * freshly built system record means "change nothing", so a test sets just the fields it wants
 * written. The tests therefore look at three things: the values in the model, the markers in the
 * record, and the makeup and name of the last step.
 */
#include "DocEditTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "model/DurationalObj.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdBarNumbers.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/CmdScoreFormat.h"
#include "scoreedit/ScorePropsScore.h"
#include "scoreedit/ScorePropsSys.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Selects from an object in one system to an object in another. The system settings go by the
// systems touched, so the object indexes matter little here.
TSelection settingsTestRange(int fromSystem, int fromObject, int toSystem, int toObject)
{
    TSelection sel;
    sel.anchor = TPos(fromSystem, 0, 0, fromObject, 0, 0, 0);
    sel.cursor = TPos(toSystem, 0, 0, toObject, 0, 0, 0);
    return sel;
}

QString settingsTestLastStepName(const Score& score)
{
    QString name;
    score.UndoName(name);
    return name;
}

// The current index stands just behind the last step done, so that step is at current - 1. With
// nothing left to undo the result is null, and the pointer belongs to the undo list, not to the
// caller.
const UndoRedoStep* settingsTestLastStep(const Score& score)
{
    const int current = score.undoList.current;
    return current > 0 ? score.undoList.steps.at(current - 1) : nullptr;
}

class ZoreduvDocScoreSettings : public ::testing::Test
{
protected:
    Zoreduv lib;
};

// The record has no switch for the fill. An unfilled background is read as a colour with alpha 0,
// and writing alpha 0 must leave the fill off, or a plain read and write would turn it on.
TEST_F(ZoreduvDocScoreSettings, UnfilledBarNumbersComeBackUnfilled)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    score->barNumbersFilled = false;
    ScorePropsScore props;
    doc->getScoreProps(props);
    EXPECT_EQ(props.barNum.fillColor.alpha(), 0);
    doc->setScoreProps(props, QString());
    EXPECT_FALSE(score->barNumbersFilled);

    // A visible fill comes back with its colour and opacity.
    props.barNum.atSystems = 1;
    // Colour and opacity are stored apart. 10, 20, 30 are 0A, 14, 1E in hexadecimal and with red
    // in the lowest byte give 0x001E140A, while the alpha of 128 goes into the opacity field.
    props.barNum.fillColor = QColor(10, 20, 30, 128);
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setScoreProps(props, QString()); }));
    EXPECT_TRUE(score->barNumbersFilled);
    EXPECT_EQ(score->barNumbersFillColor, 0x001E140Au);
    EXPECT_EQ(score->barNumbersFillOpacity, 128);
    ScorePropsScore again;
    doc->getScoreProps(again);
    EXPECT_EQ(again.barNum.fillColor, QColor(10, 20, 30, 128));
    EXPECT_EQ(settingsTestLastStepName(*score), QStringLiteral("Partiturformat"));
}

// Values below 2, including 0 and negative ones, become 1, while 2 and 7 pass unchanged. The
// interval itself stays switched on in all these cases.
TEST_F(ZoreduvDocScoreSettings, BarNumberIntervalBelowTwoIsStoredAsOne)
{
    struct Case { int given; int stored; };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{-3, 1}, Case{2, 2}, Case{7, 7}}) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d1")});
        ScorePropsScore props;
        score->zoreduvDoc->getScoreProps(props);
        props.barNum.atInterval = 1;
        props.barNum.nBarCountInterval = c.given;
        score->zoreduvDoc->setScoreProps(props, QStringLiteral("Takte"));
        EXPECT_EQ(score->barInterval, c.stored) << c.given;
        EXPECT_TRUE(score->barIntervalOn);
        EXPECT_EQ(settingsTestLastStepName(*score), QStringLiteral("Takte"));
    }
}

// Writing back an unchanged record still makes one step. It holds the bar number command first and
// the format command second, and a layout command joins them only when a layout value differs.
TEST_F(ZoreduvDocScoreSettings, AnUnchangedRecordRecordsBarNumbersAndFormatButNoLayout)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    ScorePropsScore props;
    doc->getScoreProps(props);
    const int steps = score->UndoRedoIndex();
    doc->setScoreProps(props, QString());
    ASSERT_EQ(score->UndoRedoIndex(), steps + 1);
    const UndoRedoStep* step = settingsTestLastStep(*score);
    ASSERT_TRUE(step);
    ASSERT_EQ(step->commands.size(), 2);
    EXPECT_TRUE(dynamic_cast<CmdBarNumbers*>(step->commands.at(0)));
    EXPECT_TRUE(dynamic_cast<CmdScoreFormat*>(step->commands.at(1)));
    const ScoreCommandTestDump after = scoreCommandTestDump(*score);
    // The commands are recorded, but the content of the score must be the same as before.
    EXPECT_EQ(after.model.toStdString(), before.model.toStdString());
    EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());

    // A changed compatibility switch adds the layout snapshot; undo takes it back.
    props.legacy.setCompMode(true);
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setScoreProps(props, QString()); }));
    // Bar numbers, format and now the layout snapshot.
    EXPECT_EQ(settingsTestLastStep(*score)->commands.size(), 3);
    EXPECT_TRUE(score->layout.noStemShortening);
}

// The getter gathers the tempos of the selected systems and of the notes in them. One common value
// is reported as a whole number, so 92.5 becomes 93, and two different values give INT_MIN.
TEST_F(ZoreduvDocScoreSettings, TempoOfTheSystemsOfASelection)
{
    struct Case {
        const char* what;
        QVector<float> first;     // tempo values of system 0
        QVector<float> second;    // of system 1
        float noteTempo;          // a tempo mark on the second chord of system 0 (0: none)
        bool acrossSystems;
        int expected;
    };
    const Case cases[] = {
        {"one value", {120.0f}, {90.0f}, 0.0f, false, 120},
        {"rounded half away from zero", {92.5f}, {90.0f}, 0.0f, false, 93},
        {"two systems, two tempos", {120.0f}, {90.0f}, 0.0f, true, INT_MIN},
        {"two systems, one tempo", {120.0f}, {120.0f}, 0.0f, true, 120},
        {"a note with its own tempo", {120.0f}, {90.0f}, 90.0f, false, INT_MIN},
        {"a note with the same tempo", {120.0f}, {90.0f}, 120.0f, false, 120},
        {"two tempo values", {120.0f, 60.0f}, {90.0f}, 0.0f, false, INT_MIN},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f"), QStringLiteral("treble 4/4 g1")});
        // The 90 of system 1 counts only in the cases that select across both systems.
        score->System(0)->tempo = c.first;
        score->System(1)->tempo = c.second;
        if (c.noteTempo > 0)
            static_cast<DurationalObj*>(scoreCommandTestVoice(*score, 0)->GetNoteObj(3))->tempo = {c.noteTempo};
        ScorePropsSys props;
        // Anchor and cursor both stand at object 2, while the tempo mark is on object 3. The mark
        // still counts, because the whole system is examined and not just the selected objects.
        score->zoreduvDoc->getSysProps(settingsTestRange(0, 2, c.acrossSystems ? 1 : 0, 2), props);
        EXPECT_EQ(props.general.tempo, c.expected) << c.what;
    }
}

TEST_F(ZoreduvDocScoreSettings, SettingATempoReplacesTheTempoMarksOfTheNotes)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f"), QStringLiteral("treble 4/4 g1")});
    // Two values, so that the test shows the list being replaced by a single one and not merely
    // its first entry changed.
    score->System(0)->tempo = {120.0f, 60.0f};
    auto* marked = static_cast<DurationalObj*>(scoreCommandTestVoice(*score, 0)->GetNoteObj(3));
    marked->tempo = {80.0f};
    score->UpdateScoreNode(6);
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = settingsTestRange(0, 2, 0, 2);
    ScorePropsSys props;
    // The only field set. The others keep their defaults and so leave the system's remaining
    // settings alone.
    props.general.tempo = 100;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setSysProps(sel, props, QString()); }));
    EXPECT_EQ(score->System(0)->tempo, QVector<float>{100.0f});
    // The 80 on the second chord has to go, or the system would keep a second tempo and the read
    // at the end would give INT_MIN. The note is fetched again after the step.
    EXPECT_EQ(static_cast<DurationalObj*>(scoreCommandTestVoice(*score, 0)->GetNoteObj(3))->NTempos(), 0);
    // System 1 is outside the selection and keeps its tempo.
    EXPECT_EQ(score->System(1)->tempo, QVector<float>{120.0f});
    EXPECT_EQ(settingsTestLastStepName(*score), QStringLiteral("Systemformat"));
    ScorePropsSys read;
    doc->getSysProps(sel, read);
    EXPECT_EQ(read.general.tempo, 100);
}

// A stored indent of -1 means none. 5 and -1 disagree about having an indent, so the switch reads
// -1 and the value 0. 5 and 7 agree on that but not on the size, so the switch reads 1 and the
// size INT_MIN.
TEST_F(ZoreduvDocScoreSettings, LeftIndentsOfSeveralSystems)
{
    struct Case { int first; int second; int on; int indent; };
    for (const Case c : {Case{5, -1, -1, 0}, Case{-1, -1, 0, 0}, Case{5, 5, 1, 5}, Case{5, 7, 1, INT_MIN}}) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1"), QStringLiteral("treble 4/4 d1")});
        score->System(0)->leftIndent = c.first;
        score->System(1)->leftIndent = c.second;
        ScorePropsSys props;
        score->zoreduvDoc->getSysProps(settingsTestRange(0, 1, 1, 1), props);
        EXPECT_EQ(props.indent.normal.leftIndentOn, c.on) << c.first << " " << c.second;
        EXPECT_EQ(props.indent.normal.leftIndent, c.indent) << c.first << " " << c.second;
        EXPECT_EQ(props.indent.normal.isCoda, -1);
    }
}

// A selection within one system is recorded as a system command, one that spans two systems as a
// selection command. Both must put the same values into each selected system.
TEST_F(ZoreduvDocScoreSettings, OneSystemIsKeptAloneSeveralWithTheSelection)
{
    struct Case { int toSystem; bool systemCommand; };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1"), QStringLiteral("treble 4/4 d1")});
        ZoreduvDoc* doc = score->zoreduvDoc;
        TSelection sel = settingsTestRange(0, 1, c.toSystem, 1);
        ScorePropsSys props;
        props.general.beamMode = 1;
        props.barNum.addBarCount = 3;
        EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setSysProps(sel, props, QStringLiteral("Balken")); }));
        const UndoRedoStep* step = settingsTestLastStep(*score);
        ASSERT_TRUE(step);
        ASSERT_EQ(step->commands.size(), 1);
        // Both casts are checked, so that the step holds exactly the expected kind of command and
        // not simply something other than the first.
        EXPECT_EQ(dynamic_cast<CmdEditSystem*>(step->commands.first()) != nullptr, c.systemCommand);
        EXPECT_EQ(dynamic_cast<CmdEditSelection*>(step->commands.first()) != nullptr, !c.systemCommand);
        EXPECT_EQ(step->name, QStringLiteral("Balken"));
        for (int i = 0; i <= c.toSystem; ++i) {
            EXPECT_EQ(score->System(i)->beamGrouping, 1);
            EXPECT_EQ(score->System(i)->nAdd, 3);
        }
    }
}

// The indent and the page break are set beforehand so that a default record that overwrote
// anything would show in the dumps. The step is recorded even though nothing changes.
TEST_F(ZoreduvDocScoreSettings, ADefaultSystemRecordChangesNothingButIsAStep)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f"), QStringLiteral("treble 4/4 g1")});
    score->System(0)->leftIndent = 4;
    score->System(1)->flags |= System::PageBreakFlag;
    score->UpdateScoreNode(6);
    ZoreduvDoc* doc = score->zoreduvDoc;
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    const int steps = score->UndoRedoIndex();
    TSelection sel = settingsTestRange(0, 0, 1, 1);
    doc->setSysProps(sel, ScorePropsSys(), QString());
    EXPECT_EQ(score->UndoRedoIndex(), steps + 1);
    const ScoreCommandTestDump after = scoreCommandTestDump(*score);
    EXPECT_EQ(after.model.toStdString(), before.model.toStdString());
    EXPECT_EQ(after.kept.toStdString(), before.kept.toStdString());

    // A background selection is refused without a step.
    TSelection background;
    // System index -1 makes this a background selection, which the assertion below confirms before
    // the refusal is tested.
    background.cursor = TPos(-1, 0, 0, 0, 0, 0, 0);
    background.anchor = background.cursor;
    ASSERT_TRUE(background.IsBackgr());
    EXPECT_FALSE(doc->canSysProps(background));
    doc->setSysProps(background, ScorePropsSys(), QString());
    // Still the count from the first call, so the refused one added nothing.
    EXPECT_EQ(score->UndoRedoIndex(), steps + 1);
}

} // namespace
