/*
 * Exercises cutting one system of a score in two, joining a system to the one above it, and
 * breaking up systems too wide for the page. The helpers joinSplitSplit and joinSplitJoin perform
 * an edit as one undo step, changing the voices first and the kept tree after them, and
 * joinSplitCheckUndo then runs that step back and forth and compares dumps. Tests that look only
 * at the resulting music call the Score methods directly and record no step. The page-width tests
 * set a paper size, call Synchronize so that natural widths are current, split, and then check bar
 * counts, widths and pitch order.
 */
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "api/ZoreduvImpl.h"
#include "layout/CStaveLayout.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreOverfullSplit.h"
#include "scoreedit/CmdJoinSystems.h"
#include "scoreedit/CmdSplitSystem.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Index of the n-th durational object, counted from 0, or -1 when the voice has fewer. Fillers
// count as well as chords; clefs and meters do not. In "treble 4/4 c d e f | g" the clef and meter
// take indices 0 and 1, so n = 4 gives index 6, the g.
int joinSplitDurational(const VozOvudo* voice, int n)
{
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        // The && keeps n from being decremented on objects without a duration, so the order of the
        // two tests matters.
        if (voice->GetNoteObj(i)->IsDurational() && n-- == 0)
            return i;
    }
    return -1;
}

// Anchor and cursor are the same position, so the selection covers no range.
TSelection joinSplitSel(const TPos& pos)
{
    TSelection sel;
    sel.anchor = pos;
    sel.cursor = pos;
    return sel;
}

// A user split of the system of pos as the document interface records it: the command takes its
// snapshot, the split runs, the kept tree follows, the step is closed.
void joinSplitSplit(Score& score, TPos& pos)
{
    // SplitSystem moves pos into the new system, so the old position is copied first; the node
    // updates and the selection before the step need it.
    const TPos before = pos;
    auto* cmd = new CmdSplitSystem(&score, pos.system);
    // ASSERT_TRUE leaves only this helper on failure, and needs it to return void; the calling
    // test carries on.
    ASSERT_TRUE(score.SplitSystem(pos, false));
    // The shortened system's node is refreshed at its old index and the new one goes in right
    // behind it, so that node indices match score.systems again.
    score.UpdateSystemsNode(before.system, before.system);
    score.InsertSystemNode(before.system + 1);
    cmd->SetSelections(joinSplitSel(before), joinSplitSel(pos));
    score.AddCommand(cmd);
    score.CloseUndoCmd(QStringLiteral("System trennen"), 0, 0, 0);
}

// Joins the system of pos to the one above it, so pos.system must be at least 1. As in
// joinSplitSplit, the command is created while the systems are still untouched.
void joinSplitJoin(Score& score, TPos& pos)
{
    const TPos before = pos;
    auto* cmd = new CmdJoinSystems(&score, pos.system);
    ASSERT_TRUE(score.JoinSystems(pos, false));
    // The later system's node goes first; the node above keeps its index. With before.system = 1,
    // node 1 is removed and node 0 is rebuilt with the joined music.
    score.RemoveSystemNode(before.system);
    score.UpdateSystemsNode(before.system - 1, before.system - 1);
    cmd->SetSelections(joinSplitSel(before), joinSplitSel(pos));
    score.AddCommand(cmd);
    score.CloseUndoCmd(QStringLiteral("Systeme verbinden"), 0, 0, 0);
}

// Undo gives back the state before (voices and kept tree), redo the state after, twice over.
void joinSplitCheckUndo(Score& score, const ScoreCommandTestDump& before)
{
    // Must be called right after the step is closed: this dump is what each redo is measured
    // against, and before has to be the state just ahead of that one step.
    const ScoreCommandTestDump after = scoreCommandTestDump(score);
    EXPECT_EQ(after.kept, after.model);
    TSelection sel;
    // The second round starts from a redone state, which shows that redo leaves the step ready to
    // be undone again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(score.Undo(sel));
        EXPECT_TRUE(scoreCommandTestDump(score) == before);
        ASSERT_TRUE(score.Redo(sel));
        EXPECT_TRUE(scoreCommandTestDump(score) == after);
    }
}

// Layout indices of the staves from top to bottom, written without a separator, so the text is
// unambiguous only for indices below 10.
QString joinSplitLayouts(const System* system)
{
    QString out;
    for (const Stave* s : system->staves)
        out += QString::number(s->layoutIndex);
    return out;
}

} // namespace

TEST(ScoreJoinSplit, SplitAtAnObjectAndUndo)
{
    // In these score texts each list entry makes one system, a semicolon starts the next stave and
    // an ampersand the next voice of the same stave.
    auto score = scoreCommandTestScore({"4/4 c d e f | g a b c' | ; 4/4 c1 | d1 |"});
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    ASSERT_EQ(before.kept, before.model);
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    // Durational 4 is the g that opens bar 2. The lower stave's d1 starts at the same time, so the
    // cut falls between objects in both staves.
    TPos pos(0, 0, 0, joinSplitDurational(voice, 4), 0, 0, 0);
    joinSplitSplit(*score, pos);
    ASSERT_EQ(score->NSystems(), 2);
    EXPECT_EQ(score->systems.at(0)->NBars(), 1);
    EXPECT_EQ(score->systems.at(1)->NBars(), 1);
    // Both staves moved their second bar; the cursor stands on the new system's first note.
    EXPECT_EQ(pos.system, 1);
    const VozOvudo* moved = scoreCommandTestVoice(*score, 1, 0, 0);
    EXPECT_TRUE(moved->GetNoteObj(pos.object)->IsDurational());
    EXPECT_EQ(joinSplitDurational(moved, 0), pos.object);
    EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(*score, 1, 1, 0)).count(QLatin1Char('n')), 1);
    // One bar stayed behind in system 0, so the new system starts with bar 2.
    EXPECT_EQ(score->systems.at(1)->firstBarNumber, 2);
    EXPECT_EQ(score->pageLastSystem.last(), 1);
    joinSplitCheckUndo(*score, before);
}

TEST(ScoreJoinSplit, SplitAtAFillerUsesTheCursorsColumn)
{
    // The lower voice is a single rest as long as the bar, so its object index alone cannot say
    // where to cut; the column in pos supplies the time.
    auto score = scoreCommandTestScore({"4/4 c d e f & 4/4 s1"});
    const System* system = score->systems.at(0);
    const VozOvudo* filler = scoreCommandTestVoice(*score, 0, 0, 1);
    const int f = joinSplitDurational(filler, 0);
    ASSERT_TRUE(filler->GetNoteObj(f)->IsFiller());
    // The cursor inside the rest on the column of the "e".
    const VozOvudo* notes = scoreCommandTestVoice(*score);
    TPos pos(0, 0, 1, f, system->PositionIndexOf(notes->GetNoteObj(joinSplitDurational(notes, 2))), 0, 0);
    // TTime(1, 0) is a half note, the length of the c and d before the e.
    ASSERT_EQ(system->_systemPositions.at(pos.column).time, TTime(1, 0));
    ASSERT_TRUE(score->SplitSystem(pos, false));
    ASSERT_EQ(score->NSystems(), 2);
    EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(*score, 0, 0, 0)).count(QLatin1Char('n')), 2);
    EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(*score, 1, 0, 0)).count(QLatin1Char('n')), 2);
    // The rest is cut at the column: the part left in the first system ends at the half note,
    // level with the two quarters above it.
    EXPECT_EQ(scoreCommandTestVoice(*score, 0, 0, 1)->endTime, TTime(1, 0));
}

TEST(ScoreJoinSplit, SplitAtTheEndOfTheOnlyVoiceMovesNothing)
{
    auto score = scoreCommandTestScore({"4/4 c d e f |"});
    const QString shape = scoretext::shape(*scoreCommandTestVoice(*score));
    // The object index is one past the last object, so nothing stands at or behind the cursor. A
    // second system is still created, with no notes in its voice.
    TPos pos(0, 0, 0, scoreCommandTestVoice(*score)->NNoteObjs(), 0, 0, 0);
    ASSERT_TRUE(score->SplitSystem(pos, true));
    ASSERT_EQ(score->NSystems(), 2);
    EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(*score)), shape);
    EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(*score, 1)).count(QLatin1Char('n')), 0);
}

TEST(ScoreJoinSplit, SplitThenJoinGivesBackTheSystem)
{
    // The split repeats the clef in effect at the start of the new system; the join drops it again.
    auto score = scoreCommandTestScore(
        {"treble 4/4 c d e f | g a b c' | ; bass 4/4 c1 | d1 |", "treble 4/4 c1 | ; bass 4/4 e1 |"});
    const ScoreCommandTestDump original = scoreCommandTestDump(*score);
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    const int g = joinSplitDurational(voice, 4);
    TPos pos(0, 0, 0, g, 0, 0, 0);
    joinSplitSplit(*score, pos);
    ASSERT_EQ(score->NSystems(), 3);
    // The join is the last step recorded, so this state between the two edits is what one undo has
    // to give back, not the original.
    const ScoreCommandTestDump split = scoreCommandTestDump(*score);
    // After the split pos stands in system 1, which is just what the join needs to merge it back
    // into system 0.
    joinSplitJoin(*score, pos);
    ASSERT_EQ(score->NSystems(), 2);
    EXPECT_EQ(pos.system, 0);
    EXPECT_EQ(pos.object, g);
    // Only the model text is compared with the original here; joinSplitCheckUndo then checks that
    // the kept tree agrees with the model.
    EXPECT_EQ(scoreCommandTestDump(*score).model, original.model);
    joinSplitCheckUndo(*score, split);
}

TEST(ScoreJoinSplit, JoinUnitesTheStavesAndKeepsThePositionOnItsStave)
{
    // The earlier system has layouts 0 and 1, the later one layout 1 only.
    auto score = scoreCommandTestScore({"4/4 c1 | ; 4/4 e1 |", "4/4 g1 |"});
    score->systems.at(1)->GetStave(0)->layoutIndex = 1;
    // The layout index was set directly in the model, so the kept tree has to be brought up to
    // date before the dump that undo is compared with.
    score->UpdateScoreNode(6);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    TPos pos(1, 0, 0, joinSplitDurational(scoreCommandTestVoice(*score, 1), 0), 0, 0, 0);
    joinSplitJoin(*score, pos);
    ASSERT_EQ(score->NSystems(), 1);
    // Staves are matched by layout index and not by their place in the system: the later system's
    // stave 0 has layout 1 and so continues stave 1.
    EXPECT_EQ(joinSplitLayouts(score->systems.at(0)), "01");
    EXPECT_EQ(pos.stave, 1);
    const VozOvudo* voice = scoreCommandTestVoice(*score, 0, 1, 0);
    // TTime(0, 0) is a whole note: the g1 starts right after the e1 of the earlier system.
    EXPECT_EQ(voice->TimeAt(pos.object), TTime(0, 0));
    // Stave 0 got the rests of the bar it had no music for.
    EXPECT_EQ(scoreCommandTestVoice(*score, 0, 0, 0)->endTime, TTime(-1, 0));
    joinSplitCheckUndo(*score, before);
}

TEST(ScoreJoinSplit, JoinFillsAShorterVoiceAndCarriesTheTempo)
{
    struct Case
    {
        float laterTempo;
        bool tempoSet;
    };
    // With 120 the join leaves no tempo mark behind; with 90 it puts one on the first note that
    // came from the later system.
    for (const Case& c : {Case{120.0f, false}, Case{90.0f, true}}) {
        SCOPED_TRACE(c.laterTempo);
        auto score = scoreCommandTestScore({"4/4 c d e f | ; 4/4 c2 ", "4/4 g1 | ; 4/4 e1 |"});
        score->systems.at(1)->tempo = {c.laterTempo};
        TPos pos(1, 1, 0, 0, 0, 0, 0);
        ASSERT_TRUE(score->JoinSystems(pos, false));
        const VozOvudo* lower = scoreCommandTestVoice(*score, 0, 1, 0);
        // The half note was filled up to the whole bar before the later music came.
        int last = -1;
        // Finds the last chord, the e1 of the later system. The c2 ends at a half note, so the e1
        // can start at the whole note only if a half was filled in between.
        for (int i = 0; i < lower->NNoteObjs(); ++i) {
            if (lower->GetNoteObj(i)->IsChord())
                last = i;
        }
        EXPECT_EQ(lower->TimeAt(last), TTime(0, 0));
        EXPECT_EQ(lower->endTime, TTime(-1, 0));
        const VozOvudo* upper = scoreCommandTestVoice(*score, 0, 0, 0);
        // Durationals 0 to 3 are c d e f, so 4 is the g1 from the later system.
        const auto* g = static_cast<const DurationalObj*>(upper->GetNoteObj(joinSplitDurational(upper, 4)));
        EXPECT_EQ(g->NTempos() > 0, c.tempoSet);
        if (c.tempoSet) {
            EXPECT_EQ(g->Tempo(0), c.laterTempo);
        }
    }
}

TEST(ScoreJoinSplit, OverfullSystems)
{
    // Twelve bars of quarters are far wider than a page; a bar or two fit in half of it.
    QString twelve = QStringLiteral("4/4");
    for (int i = 0; i < 12; ++i)
        twelve += QStringLiteral(" c d e f |");
    // An A4 page.
    auto a4 = [](Score& score) {
        // Paper sizes are in hundredths of a millimetre: 210 by 297 mm. Synchronize has to follow,
        // since the widths read afterwards come from the layout.
        score.paperWidth = 21000;
        score.paperHeight = 29700;
        score.Synchronize(0);
    };
    {
        auto score = scoreCommandTestScore({"4/4 c d e f |"});
        a4(*score);
        // A system that already fits counts as success although nothing is split.
        EXPECT_TRUE(score->SplitOverfullSystem(0));
        EXPECT_EQ(score->NSystems(), 1);
    }
    {
        auto score = scoreCommandTestScore({twelve});
        a4(*score);
        const int width = score->PageContentWidth(0);
        ASSERT_GT(score->systems.at(0)->naturalWidth, width);
        score->SplitOverfullSystem(0);
        EXPECT_GT(score->NSystems(), 1);
        int bars = 0;
        for (int i = 0; i < score->NSystems(); ++i) {
            const System* s = score->systems.at(i);
            bars += s->NBars();
            // The last system is left out of the width checks because it takes whatever bars
            // remain and may be short.
            if (i + 1 < score->NSystems()) {
                EXPECT_LE(s->naturalWidth, width * 3 / 2) << i;
                EXPECT_GE(s->naturalWidth, width / 2) << i;
            }
        }
        EXPECT_EQ(bars, 12);
    }
    {
        auto score = scoreCommandTestScore({twelve});
        a4(*score);
        EXPECT_TRUE(score->SplitSystemEvery(0, 4));
        ASSERT_EQ(score->NSystems(), 3);
        for (const System* s : score->systems)
            EXPECT_EQ(s->NBars(), 4);
        // System 2 already holds just four bars, so there is nothing to cut and the result is
        // false, unlike SplitOverfullSystem on a system that fits.
        EXPECT_FALSE(score->SplitSystemEvery(2, 4));
        EXPECT_EQ(score->NSystems(), 3);
    }
}

// Splitting takes its bars from the voices shown: a longer stave hidden in the
// single-part view does not decide where (or whether) a system is split.
TEST(ScoreJoinSplit, SplittingFollowsTheVoicesShownInTheSinglePartView)
{
    auto bars = [](int n) {
        QString text = QStringLiteral("4/4");
        for (int i = 0; i < n; ++i)
            text += QStringLiteral(" c d e f |");
        return text;
    };
    // Builds one system with 8 bars above 12. The view settings are made before Synchronize so
    // that the layout already knows which stave is shown.
    auto make = [&](bool hidden) {
        auto score = scoreCommandTestScore({bars(8) + QStringLiteral(" ; ") + bars(12)});
        score->paperWidth = 21000;
        score->paperHeight = 29700;
        score->layout.singlePart = hidden;
        score->layout.StaveLayout(1)->suppressSingle = hidden;
        score->Synchronize(0);
        return score;
    };
    // Counts bars in the first stave only, since System::NBars would not show which stave the bars
    // belong to.
    auto barsOf = [](const Score& score) {
        QVector<int> counts;
        for (const System* s : score.systems) {
            QVector<int> ends;
            counts.append(s->GetStave(0)->GetVoice(0)->NBars(&ends, false));
        }
        return counts;
    };
    {
        // Shown: every four bars of the longer stave.
        auto score = make(false);
        // The 12 bars of the lower stave decide: 12 / 4 gives three systems, although the upper
        // stave has music for only two.
        EXPECT_TRUE(score->SplitSystemEvery(0, 4));
        EXPECT_EQ(score->NSystems(), 3);
    }
    {
        // Hidden: every four bars of the stave shown; its eight bars make two systems.
        auto score = make(true);
        EXPECT_TRUE(score->SplitSystemEvery(0, 4));
        ASSERT_EQ(score->NSystems(), 2);
        EXPECT_EQ(barsOf(*score), (QVector<int>{4, 4}));
    }
}

namespace {

// The first note of each bar runs through six names, so bar 0 starts with c, bar 5 with a and bar
// 6 with c again. Neighbouring bars therefore differ, and swapping them shows in joinSplitPitches.
QString joinSplitBars(int bars)
{
    QString text = QStringLiteral("treble 4/4");
    const char* names[] = {"c", "d", "e", "f", "g", "a"};
    for (int i = 0; i < bars; ++i)
        text += QStringLiteral(" %1 d e f |").arg(QLatin1String(names[i % 6]));
    return text;
}

std::unique_ptr<Score> joinSplitA4(int bars)
{
    auto score = scoreCommandTestScore({joinSplitBars(bars)});
    score->paperWidth = 21000;
    score->paperHeight = 29700;
    score->Synchronize(0);
    return score;
}

// The pitches of every chord of the first voice of every system, in order.
QVector<int> joinSplitPitches(const Score& score)
{
    // Takes the pitch at index 0 of each chord and skips rests, so the list stays the same when a
    // split only moves bars to other systems.
    QVector<int> pitches;
    for (const System* system : score.systems) {
        const VozOvudo* voice = system->GetStave(0)->GetVoice(0);
        for (const NoteObj* obj : voice->objects) {
            if (obj->IsChord())
                pitches.append(static_cast<const NChord*>(obj)->ChromaticPitch(0, false));
        }
    }
    return pitches;
}

} // namespace

TEST(ScoreJoinSplit, AnOverfullSystemIsSplitInOnePassIntoLaidOutPieces)
{
    for (const int bars : {24, 120}) {
        SCOPED_TRACE(bars);
        auto score = joinSplitA4(bars);
        const QVector<int> pitches = joinSplitPitches(*score);
        ASSERT_EQ(pitches.size(), 4 * bars);
        // The room for music begins at the system's left edge, so Left() is taken off the content
        // width.
        const int width = score->PageContentWidth(0) - score->systems.at(0)->Left();
        // More than three times the room, so a single cut in the middle could not be enough.
        ASSERT_GT(score->systems.at(0)->naturalWidth, 3 * width);
        EXPECT_TRUE(score->SplitOverfullSystem(0));
        // A loose lower bound: 24 bars must give more than 2 systems, 120 bars more than 10.
        ASSERT_GT(score->NSystems(), bars / 12);
        int total = 0;
        for (int i = 0; i < score->NSystems(); ++i) {
            System* s = score->systems.at(i);
            total += s->NBars();
            EXPECT_GE(s->NBars(), 1) << i;
            // Each piece is laid out with what it holds: laying it out again changes nothing.
            const int natural = s->naturalWidth;
            // The width is read before this second layout; a piece still carrying a width from
            // before the cut would change here.
            s->SynchVoices(false, false);
            EXPECT_EQ(s->naturalWidth, natural) << i;
            if (i + 1 < score->NSystems()) {
                EXPECT_LE(s->naturalWidth, width * 3 / 2) << i;
                EXPECT_GE(s->naturalWidth, width / 2) << i;
            }
        }
        EXPECT_EQ(total, bars);
        // Nothing is lost or reordered on the way.
        EXPECT_EQ(joinSplitPitches(*score), pitches);
    }
}

TEST(ScoreJoinSplit, ContentThatCompressesIsSplitOnlyWhenAsked)
{
    // Find a bar count whose natural width lies between the room and half again the room.
    int bars = 2;
    int width = 0;
    // Tries lengths until one is 10 to 30 per cent too wide: for a room of 10000, a natural width
    // between 11000 and 13000. Both bars and width keep their values for the checks below; bars
    // reaching 40 means that none was found.
    for (; bars < 40; ++bars) {
        auto score = joinSplitA4(bars);
        width = score->PageContentWidth(0) - score->systems.at(0)->Left();
        const int natural = score->systems.at(0)->naturalWidth;
        if (natural > width + width / 10 && natural < width * 13 / 10)
            break;
    }
    ASSERT_LT(bars, 40) << "no bar count overfills the room by 10 to 30 per cent";
    {
        auto score = joinSplitA4(bars);
        // With false, content this little over the room stays whole, and the call still returns
        // true.
        EXPECT_TRUE(splitOverfullSystem(*score, 0, false));
        EXPECT_EQ(score->NSystems(), 1);
    }
    {
        auto score = joinSplitA4(bars);
        EXPECT_TRUE(splitOverfullSystem(*score, 0, true));
        ASSERT_EQ(score->NSystems(), 2);
        // When asked to split, the first piece has to fit the room itself; the half again allowed
        // in the other tests does not apply.
        EXPECT_LE(score->systems.at(0)->naturalWidth, width);
        EXPECT_EQ(score->systems.at(0)->NBars() + score->systems.at(1)->NBars(), bars);
    }
}

TEST(ScoreJoinSplit, JustifyingLeavesNoSystemOfSeveralBarsPastTheMargin)
{
    // Plain quarters compress into the room; bars of accidental-laden chords
    // in thirty-seconds do not always, and a system of them that is less than
    // half again too wide stayed past the margin.
    const QString plain = QStringLiteral(" c d e f |");
    const QString dense = QStringLiteral(
        " <cis eis gis>32 <dis fis ais> <fis ais cis'> <gis bis dis'> <ais cis' eis'> <ces es ges> <des f as>"
        " <ges b des'> <cis eis gis> <dis fis ais> <fis ais cis'> <gis bis dis'> <ais cis' eis'> <ces es ges>"
        " <des f as> <ges b des'> r2 |");
    // Counts the lengths that start between the full room and one and a half times it, the range
    // the test is about.
    int pastBefore = 0;
    for (const QString& bar : {plain, dense}) {
        for (int bars = 2; bars <= (bar == plain ? 40 : 14); ++bars) {
            SCOPED_TRACE(bars);
            QString text = QStringLiteral("treble 4/4");
            for (int i = 0; i < bars; ++i)
                text += bar;
            auto score = scoreCommandTestScore({text});
            score->paperWidth = 21000;
            score->paperHeight = 29700;
            score->Synchronize(0);
            const QVector<int> pitches = joinSplitPitches(*score);
            const System* whole = score->systems.at(0);
            const int width = score->PageContentWidth(0) - whole->Left();
            if (whole->naturalWidth > width && whole->naturalWidth <= width * 3 / 2)
                ++pastBefore;
            // Read before the call below, which may cut this very system and leave it with fewer
            // bars.
            const int wholeBars = whole->NBars();
            ZoreduvImpl::justifyAndSplitSystems(score.get());
            int total = 0;
            for (int i = 0; i < score->NSystems(); ++i) {
                const System* s = score->systems.at(i);
                total += s->NBars();
                // last() needs a non-empty table, so an empty one ends the test here.
                ASSERT_FALSE(s->_systemPositions.isEmpty()) << i;
                // A system of one bar has no barline inside it to be split at, so it may run past
                // the margin.
                if (s->NBars() > 1)
                    EXPECT_LE(s->_systemPositions.last().x, s->justifyWidth) << i << " of " << score->NSystems();
            }
            EXPECT_EQ(total, wholeBars);
            EXPECT_EQ(joinSplitPitches(*score), pitches);
        }
    }
    // Without such lengths the loop would pass without ever meeting the case, so at least three
    // must have occurred.
    EXPECT_GT(pastBefore, 2) << "some lengths overfill the room by less than half";
}
