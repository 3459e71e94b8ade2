/*
 * Checks how a score is divided anew into systems: by width, by a number of bars, or as one system
 * for each section. The tests build a small score or open one, call divideScore on its document
 * and read back the bars of each system, the justification flags, the selection and the undo
 * history. Further tests cover what bounds a division, such as page breaks, codas and selected
 * systems, and the selections that are refused. Where the systems change, the music itself has to
 * stay as it was, apart from whole-bar rests that may be merged.
 */
#include "DocEditTestSupport.h"
#include "../view/DrawnSystemsSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "base/ScoreDivisionParams.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QVector<int> divisionTestBars(const Score& score)
{
    QVector<int> bars;
    for (const System* system : score.systems)
        bars.append(system->NBars());
    return bars;
}

// The pitches of every chord, stave by stave, through the systems in order.
QVector<QVector<int>> divisionTestPitches(const Score& score)
{
    QVector<QVector<int>> pitches;
    for (const System* system : score.systems) {
        // The outer list grows to the largest number of staves met so far and never shrinks, so a
        // system with fewer staves leaves the lists of the others untouched.
        pitches.resize(qMax(pitches.size(), system->NStaves()));
        for (int s = 0; s < system->NStaves(); ++s) {
            for (const VozOvudo* voice : system->GetStave(s)->voices) {
                for (const NoteObj* obj : voice->objects) {
                    if (obj->IsChord())
                        pitches[s].append(static_cast<const NChord*>(obj)->ChromaticPitch(0, false));
                }
            }
        }
    }
    return pitches;
}

// Mode 0 divides by width, 1 puts nBars bars into each system and 2 makes one system of each
// section. The fields not set here keep their defaults, and rests are merged unless a test clears
// mergeRests.
ScoreDivisionParams divisionTestParams(int mode, int bars, bool justify = true)
{
    ScoreDivisionParams p;
    p.mode = mode;
    p.nBars = bars;
    p.justify = justify;
    return p;
}

// Anchor and cursor coincide, so this is a cursor without a range. A division called with false as
// its last argument goes beyond the cursor's system and takes in the whole score.
TSelection divisionTestCursor(int system, int object)
{
    TSelection sel;
    sel.cursor = TPos(system, 0, 0, object, 0, 0, 0);
    sel.anchor = sel.cursor;
    return sel;
}

// The library is a member, so it exists before each test body starts and outlives the scores that
// the body creates.
class ZoreduvDocDivision : public ::testing::Test
{
protected:
    Zoreduv lib;
};

TEST_F(ZoreduvDocDivision, FourBarsPerSystemOnTenBars)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d | e | f | g |"),
                                        QStringLiteral("treble 4/4 a1 | b | c' | d' | e' |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = divisionTestCursor(1, 4);
    // Time is taken from the start of the score: the time within the system plus the system's own
    // start. That sum can still be compared once the bars have moved to other systems.
    const int before = sel.cursor.GetSysTime(doc, false) + doc->systemAbsTime0(1);
    QSignalSpy overflow(doc, &ZoreduvDoc::si_systemOverUnderFlow);
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->divideScore(sel, divisionTestParams(1, 4), false); }));
    // Ten bars at four to a system give 4 + 4 and a remainder of 2. The short last system is
    // justified like the others.
    EXPECT_EQ(divisionTestBars(*score), QVector<int>({4, 4, 2}));
    EXPECT_EQ(overflow.count(), 0);
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name.toStdString(), std::string("Partituraufteilung"));
    for (const System* system : score->systems)
        EXPECT_EQ(system->flags & (System::JustifiedFlag | System::JustifiedSingleFlag),
                  quint32(System::JustifiedFlag | System::JustifiedSingleFlag));
    // The cursor keeps its place in time: the third note of the second system is bar 8, the fourth
    // of the second system now.
    EXPECT_EQ(sel.cursor.GetSysTime(doc, false) + doc->systemAbsTime0(sel.cursor.system), before);
    EXPECT_EQ(sel.cursor.system, 1);
}

TEST_F(ZoreduvDocDivision, UndoRestoresTheSelectionFromBefore)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d | e | f | g |"),
                                        QStringLiteral("treble 4/4 a1 | b | c' | d' | e' |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = divisionTestCursor(1, 5);
    // The cursor's column follows its object, as undo restores it.
    sel.cursor.MakeValid(doc);
    sel.anchor = sel.cursor;
    const TSelection original = sel;
    doc->divideScore(sel, divisionTestParams(1, 3), false);
    EXPECT_EQ(divisionTestBars(*score), QVector<int>({3, 3, 3, 1}));
    const TSelection divided = sel;
    // Undo and redo write the selection into their argument. A copy is passed so that the one
    // after the division remains for the comparison with redo.
    TSelection history = sel;
    ASSERT_TRUE(score->Undo(history));
    EXPECT_EQ(history.cursor, original.cursor);
    EXPECT_EQ(divisionTestBars(*score), QVector<int>({5, 5}));
    ASSERT_TRUE(score->Redo(history));
    EXPECT_EQ(history.cursor, divided.cursor);
}

TEST_F(ZoreduvDocDivision, ByWidthKeepsTheMusic)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d | e |"), QStringLiteral("treble 4/4 f1 | g |"),
                                        QStringLiteral("treble 4/4 a1 | b | c' | d' | e' |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = divisionTestCursor(0, 2);
    // The breaks depend on the widths, so the test counts just the ten bars (3 + 2 + 5).
    // Justification is switched off, which must leave both flags clear in each system.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->divideScore(sel, divisionTestParams(0, 4, false), false); }));
    EXPECT_EQ(score->NumBars(), 10);
    for (const System* system : score->systems)
        EXPECT_EQ(system->flags & (System::JustifiedFlag | System::JustifiedSingleFlag), 0u);
}

TEST_F(ZoreduvDocDivision, SectionsEndAtPageBreaksAndModeTwoKeepsThem)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d |"), QStringLiteral("treble 4/4 e1 | f |"),
                                        QStringLiteral("treble 4/4 g1 | a |"), QStringLiteral("treble 4/4 b1 |")});
    // The page break acts at the end of its system, so systems 0 and 1 make a section of 2 + 2
    // bars and the others one of 2 + 1. The flag is set directly on the model, hence the update on
    // the next line.
    score->systems.at(1)->flags |= System::PageBreakFlag;
    score->UpdateSystemsNode(0, score->NSystems() - 1);
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = divisionTestCursor(0, 2);
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->divideScore(sel, divisionTestParams(2, 1), false); }));
    // One system per section: systems 0 and 1 up to the page break, then 2 and 3.
    EXPECT_EQ(divisionTestBars(*score), QVector<int>({4, 3}));
    // Mode 2 leaves the systems unjustified, although divisionTestParams asks for justification by
    // default.
    for (const System* system : score->systems)
        EXPECT_EQ(system->flags & System::JustifiedFlag, 0u);

    // A restarting bar count begins a section of its own.
    auto restart = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d |"), QStringLiteral("treble 4/4 e1 | f |"),
                                          QStringLiteral("treble 4/4 g1 | a |")});
    // Unlike the page break, reset takes effect before its system: system 0 stands alone with 2
    // bars, and systems 1 and 2 join to 4.
    restart->systems.at(1)->reset = true;
    TSelection cursor = divisionTestCursor(0, 2);
    restart->zoreduvDoc->divideScore(cursor, divisionTestParams(2, 1), false);
    EXPECT_EQ(divisionTestBars(*restart), QVector<int>({2, 4}));
}

TEST_F(ZoreduvDocDivision, TheSystemBeforeACodaAndTheCodaRunStayAsTheyAre)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d |"), QStringLiteral("treble 4/4 e1 | f |"),
                                        QStringLiteral("treble 4/4 g1 | a |"), QStringLiteral("treble 4/4 b1 | c' |")});
    // System 2 is the coda. With one bar to a system, system 0 splits into 1 and 1, the system
    // before the coda and the coda keep their 2 bars each, and system 3 splits again. The coda
    // moves from index 2 to 3.
    score->systems.at(2)->isCoda = true;
    score->UpdateSystemsNode(0, score->NSystems() - 1);
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = divisionTestCursor(0, 2);
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->divideScore(sel, divisionTestParams(1, 1), false); }));
    EXPECT_EQ(divisionTestBars(*score), QVector<int>({1, 1, 2, 2, 1, 1}));
    EXPECT_TRUE(score->systems.at(3)->IsCoda());

    // A coda run at the end of the range: its last system is divided alone.
    auto end = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d |"), QStringLiteral("treble 4/4 e1 | f |"),
                                      QStringLiteral("treble 4/4 g1 | a |")});
    end->systems.at(2)->isCoda = true;
    TSelection cursor = divisionTestCursor(0, 2);
    end->zoreduvDoc->divideScore(cursor, divisionTestParams(1, 1), false);
    EXPECT_EQ(divisionTestBars(*end), QVector<int>({1, 1, 2, 1, 1}));
}

TEST_F(ZoreduvDocDivision, OnlyTheSelectedSystems)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d |"), QStringLiteral("treble 4/4 e1 | f |"),
                                        QStringLiteral("treble 4/4 g1 | a |"), QStringLiteral("treble 4/4 b1 |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = divisionTestCursor(1, 2);
    // The anchor stays in system 1, so the selection spans systems 1 and 2. Their four bars are
    // divided at three to a system into 3 and 1, and the lone bar does not take in the bar of the
    // system that follows.
    sel.cursor = TPos(2, 0, 0, 3, 0, 0, 0);
    doc->divideScore(sel, divisionTestParams(1, 3), true);
    EXPECT_EQ(divisionTestBars(*score), QVector<int>({2, 3, 1, 1}));
    EXPECT_EQ(score->systems.at(0)->flags & System::JustifiedFlag, 0u);
    EXPECT_NE(score->systems.at(1)->flags & System::JustifiedFlag, 0u);
}

TEST_F(ZoreduvDocDivision, WholeBarRestsAreMerged)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | r1*1 | r1*1 |"),
                                        QStringLiteral("treble 4/4 r1*1 | d1 |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = divisionTestCursor(0, 2);
    // The limit of ten bars puts all five into one system. The rests of 2 bars and 1 bar, parted
    // by the old system break, then meet and become one rest of 3 bars.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->divideScore(sel, divisionTestParams(1, 10), false); }));
    ASSERT_EQ(score->NSystems(), 1);
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    EXPECT_EQ(scoretext::shape(*voice).remove(QLatin1Char('\'')).toStdString(), std::string("CMnrn"));
    EXPECT_EQ(static_cast<const Rest*>(voice->GetNoteObj(3))->NBars(), 3);

    auto kept = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | r1*1 | r1*1 |")});
    ScoreDivisionParams params = divisionTestParams(1, 10);
    // With merging off, the two one-bar rests stay separate objects, which shows as two r in a
    // row.
    params.mergeRests = false;
    TSelection cursor = divisionTestCursor(0, 2);
    kept->zoreduvDoc->divideScore(cursor, params, false);
    EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(*kept)).remove(QLatin1Char('\'')).toStdString(),
              std::string("CMnrr"));
}

// A transcribed piano etude as the export has it before dividing it: one
// system of a pickup, a bar and two bars of thirty-seconds beamed in both
// staves. At full spacing the two dense bars take less than half again the
// room of a system, so the division by width kept them together, counting
// on the justification to take them in; at the tightest spacing they still
// need more than the room, and their system ran 10 mm past the margin.
// Divided as the export divides, every system ends within the right margin.
TEST_F(ZoreduvDocDivision, DenseBarsOfATranscriptionStayWithinTheMargins)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList messages;
    ZoreduvDoc* doc =
        drawnsystems::openHandWritten(lib, dir.path(), QStringLiteral("transcription-dense-bars.xml"), messages);
    ASSERT_NE(doc, nullptr) << messages.join('\n').toStdString();
    Score* score = ZoreduvDoc::score(doc);
    ASSERT_EQ(score->NSystems(), 1);
    const QVector<QVector<int>> pitches = divisionTestPitches(*score);

    ScoreDivisionParams params = divisionTestParams(0, 4);
    params.mergeRests = false;
    TSelection all;
    doc->divideScore(all, params, false);

    // There is one overhang for each system, so the sizes must agree before the loop pairs them
    // up. Requiring two systems makes sure that the single system was in fact broken.
    const QVector<double> overhangs = drawnsystems::overhangs(doc);
    ASSERT_EQ(overhangs.size(), score->NSystems());
    ASSERT_GE(score->NSystems(), 2);
    // A justified system's lines end at the margin, to a hundredth of a millimetre.
    for (int k = 0; k < overhangs.size(); ++k)
        EXPECT_LE(overhangs.at(k), 1.0) << "system " << k << " of " << overhangs.size();
    // Nothing lost or reordered, and the first system still holds the pickup and the first bar.
    EXPECT_EQ(divisionTestPitches(*score), pitches);
    EXPECT_EQ(score->systems.at(0)->NBars(), 1);
    // The document was opened through the library and is closed through it. Neither doc nor score
    // may be used after this.
    lib.closeDoc(doc);
}

TEST_F(ZoreduvDocDivision, RefusedSelectionsAndSinglePartMode)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | d |"), QStringLiteral("treble 4/4 e1 | f |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);

    TSelection drawObjs = divisionTestCursor(0, 2);
    drawObjs.drawObjs.append(SelDrawObjEntry());
    TSelection backgr = divisionTestCursor(0, 2);
    backgr.cursor.SetBackgr(0);
    EXPECT_TRUE(doc->canDivideScore(divisionTestCursor(0, 2)));
    EXPECT_FALSE(doc->canDivideScore(drawObjs));
    EXPECT_FALSE(doc->canDivideScore(backgr));
    // The call is made in spite of the refusal, to show that divideScore checks the selection
    // itself and leaves the score as it was.
    doc->divideScore(drawObjs, divisionTestParams(1, 1), false);

    EXPECT_TRUE(scoreCommandTestDump(*score) == before);

    score->layout.singlePart = true;
    score->UpdateLayoutNode();
    // A second dump is taken because the switch to single-part mode is itself a change to the
    // layout. The cursor accepted above must now be refused.
    const ScoreCommandTestDump singlePart = scoreCommandTestDump(*score);
    TSelection sel = divisionTestCursor(0, 2);
    EXPECT_FALSE(doc->canDivideScore(sel));
    doc->divideScore(sel, divisionTestParams(1, 1), false);
    EXPECT_EQ(changing.count(), 0);
    EXPECT_TRUE(scoreCommandTestDump(*score) == singlePart);

    // The proposal is the caller's.
    ScoreDivisionParams params = divisionTestParams(1, 7, false);
    doc->getScoreDivisionParams(sel, params);
    EXPECT_EQ(params.mode, 1);
    EXPECT_EQ(params.nBars, 7);
    EXPECT_FALSE(params.justify);
}

} // namespace
