/*
 * Inserts clefs, keys, meters and fixed barlines at a cursor through the document interface and
 * checks what reaches the other voices and staves. Each test builds a score from text, places a
 * collapsed selection, edits, and compares voices as strings of one letter per object. The
 * position is a moment in time: a filler rest across it is split, while a note across it keeps the
 * insertion out. The canInsert queries report through their second argument whether every stave is
 * open, and the last argument of the insert calls asks for all staves instead of the cursor's
 * alone.
 */
#include "DocEditTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "layout/CStaveLayout.h"
#include "model/ExplicitBarline.h"
#include "model/KeyObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsFixedBarline.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Anchor and cursor are equal, which makes this a bare insertion point; new objects go in before
// the given index.
TSelection signTestCursor(int system, int stave, int voice, int object)
{
    TSelection sel;
    sel.cursor = TPos(system, stave, voice, object, 0, 0, 0);
    sel.anchor = sel.cursor;
    return sel;
}

// The letters are C clef, M meter, K key, n note, f filler rest and | fixed barline. A plain | in
// the score text leaves no object, but || does, so a bar of quarters followed by || reads CMnnnn|.
QString signTestShape(Score& score, int stave, int voice = 0)
{
    return scoretext::shape(*scoreCommandTestVoice(score, 0, stave, voice)).remove(QLatin1Char('\''));
}

Clef signTestNoClef()
{
    Clef c;
    c.SetUnchanged();
    return c;
}

Meter signTestNoMeter()
{
    Meter m;
    m.SetUnchanged();
    return m;
}

// Gives -1 for a missing object as well as for one that is not a key, so tests can also assert
// that no key went in.
int signTestKeyAt(Score& score, int stave, int voice, int index)
{
    const NoteObj* obj = scoreCommandTestVoice(score, 0, stave, voice)->GetNoteObj(index);
    return obj && obj->Type() == NoteObj::TypeKey ? static_cast<const KeyObj*>(obj)->keyValue.Code() : -1;
}

class ZoreduvDocSignatures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before it is changed, so that TearDown can put it back. The scores are local to the
        // test bodies and already gone by then.
        savedFillers = lib.fillersActive();
        lib.setFillersActive(Zoreduv::FillerConditions(15));
    }
    void TearDown() override { lib.setFillersActive(savedFillers); }

    Zoreduv lib;
    Zoreduv::FillerConditions savedFillers;
};

TEST_F(ZoreduvDocSignatures, AKeyGoesIntoEveryVoiceOfTheStave)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g a b c' | & c2 d | e f |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Object 6 is g, the first note of bar two, after clef, meter and four quarters. The half
    // notes of the second voice end at the same moment, so nothing has to be split.
    TSelection sel = signTestCursor(0, 0, 0, 6);
    bool all = false;
    ASSERT_TRUE(doc->canInsertSignature(sel, all));
    EXPECT_TRUE(all);
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        doc->insertSignature(sel, signTestNoClef(), Key(8), signTestNoMeter(), -1, -1, false);
    }));
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name.toStdString(), std::string("Schlüssel/Tonart/Takt"));
    EXPECT_EQ(signTestKeyAt(*score, 0, 0, 6), 8);
    EXPECT_EQ(signTestShape(*score, 0, 1).count(QLatin1Char('K')), 1);
    // The key took index 6, so the insertion point moves behind it and stays collapsed.
    EXPECT_EQ(sel.cursor.object, 7);
    EXPECT_EQ(sel.anchor, sel.cursor);
}

TEST_F(ZoreduvDocSignatures, AFillerRestStraddlingTheMomentIsSplit)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & s1 |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Object 4 is e, half a bar in, where the second voice holds one filler rest for the whole
    // bar. The key divides it, and the remaining half at index 2 starts at WHOLE / 2.
    TSelection sel = signTestCursor(0, 0, 0, 4);
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        doc->insertSignature(sel, signTestNoClef(), Key(6), signTestNoMeter(), -1, -1, false);
    }));
    EXPECT_EQ(signTestShape(*score, 0, 1).toStdString(), std::string("fKf"));
    VozOvudo* second = scoreCommandTestVoice(*score, 0, 0, 1);
    EXPECT_EQ(int(second->GetNoteObj(2)->time), TTime::WHOLE / 2);
}

TEST_F(ZoreduvDocSignatures, AStraddlingNoteKeepsItsVoiceFree)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f ; bass 4/4 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = signTestCursor(0, 0, 0, 4);
    // Preset to true so that the call has to clear it: the cursor's stave can take the key, but
    // the whole note of the bass runs across the moment.
    bool all = true;
    ASSERT_TRUE(doc->canInsertSignature(sel, all));
    EXPECT_FALSE(all);
    const QString lower = signTestShape(*score, 1);
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        doc->insertSignature(sel, signTestNoClef(), Key(9), signTestNoMeter(), -1, -1, true);
    }));
    EXPECT_EQ(signTestKeyAt(*score, 0, 0, 4), 9);
    EXPECT_EQ(signTestShape(*score, 1).toStdString(), lower.toStdString());

    // With its key the upper stave reads CMnnKnn, so object 6 is the last note. The barline goes
    // in after the first six letters, and the bass stays as it was although all staves were asked
    // for.
    sel = signTestCursor(0, 0, 0, 6);
    const QString upper = signTestShape(*score, 0);
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        doc->insertFixedBarline(sel, ScorePropsFixedBarline{ExplicitBarline::Double, 0}, true);
    }));
    EXPECT_EQ(signTestShape(*score, 0).toStdString(), (upper.left(6) + QStringLiteral("|n")).toStdString());
    EXPECT_EQ(signTestShape(*score, 1).toStdString(), lower.toStdString());
}

TEST_F(ZoreduvDocSignatures, ATransposingStaveReadsTheKeyInItsOwnNotation)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f ; treble 4/4 c4 d e f")});
    score->layout.StaveLayout(0)->transpose = -2;   // a B-flat instrument
    score->UpdateLayoutNode();
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = signTestCursor(0, 0, 0, 4);
    // The key is meant as written in the cursor's stave. Two semitones down are two steps back in
    // the circle of fifths, so the other stave gets 8 - 2 = 6.
    docEditTestStep(*score, [&] {
        doc->insertSignature(sel, signTestNoClef(), Key(8), signTestNoMeter(), -1, -1, true);
    });
    // G major in the B-flat stave sounds as F major.
    EXPECT_EQ(signTestKeyAt(*score, 0, 0, 4), 8);
    EXPECT_EQ(signTestKeyAt(*score, 1, 0, 4), 6);

    // Only the cursor's stave: its key is stored as given.
    auto single = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f ; treble 4/4 c4 d e f")});
    single->layout.StaveLayout(0)->transpose = -2;
    TSelection cursor = signTestCursor(0, 0, 0, 4);
    single->zoreduvDoc->insertSignature(cursor, signTestNoClef(), Key(12), signTestNoMeter(), -1, -1, false);
    EXPECT_EQ(signTestKeyAt(*single, 0, 0, 4), 12);
    EXPECT_EQ(signTestKeyAt(*single, 1, 0, 4), -1);
}

TEST_F(ZoreduvDocSignatures, UnchangedMarkersRecordNothing)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g a b c' |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    TSelection sel = signTestCursor(0, 0, 0, 6);
    // Clef, key and meter are all unchanged markers, so even a request for all staves must leave
    // no step, no signal and the same dump.
    doc->insertSignature(sel, signTestNoClef(), Key(Key::UNCHANGED), signTestNoMeter(), -1, -1, true);
    EXPECT_EQ(score->UndoRedoIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(scoreCommandTestDump(*score) == before);
}

TEST_F(ZoreduvDocSignatures, BothTestsAgree)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g2 a | & c2 d | e1 | ; bass 4/4 c1 | d2 e |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    struct Case
    {
        const char* name;
        TSelection sel;
        bool result;
        bool all;
    };
    // The anchor stays at 2 while the cursor moves to 4, which makes this a real range.
    TSelection range = signTestCursor(0, 0, 0, 2);
    range.cursor.object = 4;
    TSelection emptyRange = signTestCursor(0, 0, 0, 3);
    emptyRange.allStaves = true;
    TSelection lyrics = signTestCursor(0, 0, 0, 2);
    lyrics.lyricsMode = true;
    TSelection backgr = signTestCursor(0, 0, 0, 2);
    backgr.cursor.SetBackgr(0);
    const Case cases[] = {
        {"bar start, every stave open", signTestCursor(0, 0, 0, 6), true, true},
        // The half note of the second voice straddles, and the next one starts later.
        {"second quarter", signTestCursor(0, 0, 0, 3), false, false},
        {"third quarter: the half notes agree, the bass straddles", signTestCursor(0, 0, 0, 4), true, false},
        {"a range with objects", range, false, false},
        {"all staves", emptyRange, false, false},
        {"lyrics", lyrics, false, false},
        {"background", backgr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to the opposite of the expected value, so a query that leaves the flag unwritten
        // fails, even where it refuses.
        bool allSignature = !c.all;
        bool allBarline = !c.all;
        const bool signature = doc->canInsertSignature(c.sel, allSignature);
        const bool barline = doc->canInsertFixedBarline(c.sel, allBarline);
        EXPECT_EQ(signature, c.result);
        EXPECT_EQ(barline, signature);
        EXPECT_EQ(allSignature, c.all);
        EXPECT_EQ(allBarline, allSignature);
    }
}

TEST_F(ZoreduvDocSignatures, AReplacedBarlineIsOneUndoStep)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f || g a b c' |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Object 7 is g, directly behind the double barline at 6. The new barline replaces that one
    // instead of standing beside it, so the shape keeps a single |.
    TSelection sel = signTestCursor(0, 0, 0, 7);
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        doc->insertFixedBarline(sel, ScorePropsFixedBarline{ExplicitBarline::RepEnd, ExplicitBarline::RangeFull}, false);
    }));
    QString name;
    score->UndoName(name);
    EXPECT_EQ(name.toStdString(), std::string("Festen Taktstrich einsetzen"));
    EXPECT_EQ(signTestShape(*score, 0).toStdString(), std::string("CMnnnn|nnnn"));
    const auto* bar = static_cast<const ExplicitBarline*>(scoreCommandTestVoice(*score)->GetNoteObj(6));
    EXPECT_EQ(int(bar->type), int(ExplicitBarline::RepEnd));
    EXPECT_EQ(int(bar->range), int(ExplicitBarline::RangeFull));
    TSelection undo;
    ASSERT_TRUE(score->Undo(undo));
    // Fetched again, because the undo may have put another object at this index.
    bar = static_cast<const ExplicitBarline*>(scoreCommandTestVoice(*score)->GetNoteObj(6));
    EXPECT_EQ(int(bar->type), int(ExplicitBarline::Double));
}

TEST_F(ZoreduvDocSignatures, AnEndBarlineFillsAShortVoiceFirst)
{
    // The short stave comes first, so it is still short when its turn comes.
    auto score = scoreCommandTestScore({QStringLiteral("bass 4/4 c1 | ; treble 4/4 c4 d e f | g a b c' |")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Object 10 is the end of the treble, after clef, meter and eight quarters. The bass ends one
    // bar earlier, so it needs a rest up to 2 * WHOLE before its barline can stand at the same
    // moment.
    TSelection sel = signTestCursor(0, 1, 0, 10);
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        doc->insertFixedBarline(sel, ScorePropsFixedBarline{ExplicitBarline::End, 0}, true);
    }));
    // The step just made lies at current - 1. Its first command has to be the one that edits the
    // system, followed by at least one more.
    const UndoRedoStep* step = score->undoList.steps.at(score->undoList.current - 1);
    ASSERT_GE(step->commands.size(), 2);
    EXPECT_TRUE(dynamic_cast<CmdEditSystem*>(step->commands.first()) != nullptr);
    EXPECT_EQ(signTestShape(*score, 1).toStdString(), std::string("CMnnnnnnnn|"));
    const VozOvudo* lower = scoreCommandTestVoice(*score, 0, 0, 0);
    EXPECT_EQ(int(lower->endTime), 2 * TTime::WHOLE);
    EXPECT_EQ(lower->objects.last()->Type(), int(NoteObj::TypeExplicitBarline));
    EXPECT_EQ(lower->objects.at(lower->NNoteObjs() - 2)->Type(), int(NoteObj::TypeRest));
}

TEST_F(ZoreduvDocSignatures, ABarlineSplitsAFillerRest)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & s1 |")});
    // Object 4 is again half a bar in; both voices take the barline, and only the filler rest has
    // to be divided for it.
    TSelection sel = signTestCursor(0, 0, 0, 4);
    EXPECT_TRUE(docEditTestStep(*score, [&] {
        score->zoreduvDoc->insertFixedBarline(sel, ScorePropsFixedBarline{ExplicitBarline::Dashed, 0}, false);
    }));
    EXPECT_EQ(signTestShape(*score, 0, 1).toStdString(), std::string("f|f"));
    EXPECT_EQ(signTestShape(*score, 0, 0).toStdString(), std::string("CMnn|nn"));
}

} // namespace
