#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "model/DurationalObj.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One voice as its objects with their durations in 1/16384 of a whole note:
// "C M n4096 f12288" (clef, meter, a quarter chord, a dotted half filler).
QString fillersTestVoice(const VozOvudo& voice)
{
    QStringList out;
    const QString shape = scoretext::shape(voice).remove(QLatin1Char('\''));
    for (int i = 0; i < voice.NNoteObjs(); ++i) {
        const NoteObj* o = voice.GetNoteObj(i);
        QString token(shape.at(i));
        if (o->IsDurational())
            token += QString::number(o->Duration().Value()) + (o->Duration().IsIrregular() ? QStringLiteral("/") + QString::number(o->Duration().Divisor()) : QString());
        if (o->IsFiller() && !static_cast<const DurationalObj*>(o)->IsInvisible())
            token += QLatin1Char('v');
        out << token;
    }
    return out.join(QLatin1Char(' '));
}

std::string fillersTestSystem(Score& score, int system = 0)
{
    QStringList voices;
    const System* sys = score.systems.at(system);
    for (const Stave* s : sys->staves)
        for (const VozOvudo* v : s->voices)
            voices << fillersTestVoice(*v);
    return voices.join(QStringLiteral(" & ")).toStdString();
}

// Every test sets the library-wide filler conditions it needs and puts the old ones back.
class ScoreFillers : public ::testing::Test
{
protected:
    void SetUp() override { saved = lib.fillersActive(); }
    void TearDown() override { lib.setFillersActive(saved); }
    void conditions(int flags) { lib.setFillersActive(Zoreduv::FillerConditions(flags)); }

    // Runs edit as one undo step on score; checks that undo gives back the voices and the kept tree
    // exactly and that redo gives the state after. Returns the system's voices after the edit.
    std::string step(Score& score, const std::function<void()>& edit)
    {
        const ScoreCommandTestDump before = scoreCommandTestDump(score);
        const std::string voicesBefore = fillersTestSystem(score);
        edit();
        score.CloseUndoCmd(QStringLiteral("Einfügen"), 0, 0, 0);
        const ScoreCommandTestDump after = scoreCommandTestDump(score);
        EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
        const std::string voicesAfter = fillersTestSystem(score);
        TSelection sel;
        if (voicesAfter != voicesBefore) {
            EXPECT_TRUE(score.Undo(sel));
            EXPECT_TRUE(scoreCommandTestDump(score) == before);
            EXPECT_EQ(fillersTestSystem(score), voicesBefore);
            EXPECT_TRUE(score.Redo(sel));
            EXPECT_TRUE(scoreCommandTestDump(score) == after);
            EXPECT_EQ(fillersTestSystem(score), voicesAfter);
        }
        return voicesAfter;
    }

    // The column of the system's time table at time t (in 1/16384), -1 when there is none.
    static int columnAt(Score& score, int ticks)
    {
        const System* sys = score.systems.at(0);
        for (int i = 0; i < sys->_systemPositions.size(); ++i)
            if (sys->_systemPositions.at(i).time == TTime::FromValue(ticks))
                return i;
        return -1;
    }

    Zoreduv lib;
    Zoreduv::FillerConditions saved;
};

TEST_F(ScoreFillers, InsertionUnderEachFillerCondition)
{
    struct Case
    {
        const char* name;
        int flags;
        const char* music;
        int voice;
        int index;
        const char* object;
        const char* expected;
        int cursor;   // the object index after the step
    };
    const Case cases[] = {
        // The quarter is taken out of the fillers of the voice; no other voice changes.
        {"absorbed", 15, "treble 4/4 c4 d e f | & s1 |", 1, 0, "q:0",
         "C M n4096 n4096 n4096 n4096 & n4096 f12288", 1},
        {"absorbed over two fillers", 15, "treble 4/4 c4 d e f | & s4 s4 s2 |", 1, 0, "h:0",
         "C M n4096 n4096 n4096 n4096 & n8192 f8192", 1},
        // Not absorbed: condition 1 pushes the other voice by the quarter.
        {"pushed", 1, "treble 4/4 c4 d e f | & c2 e2 |", 0, 3, "q:4",
         "C M n4096 n4096 n4096 n4096 n4096 & n8192 f4096 n8192", 4},
        // Condition 2 pads the shorter voice up to the new object's end.
        {"padded", 2, "treble 4/4 c4 d e f | & c2 |", 0, 6, "q:4",
         "C M n4096 n4096 n4096 n4096 n4096 & n8192 f12288", 7},
        {"no condition", 0, "treble 4/4 c4 d e f | & c2 |", 0, 6, "q:4",
         "C M n4096 n4096 n4096 n4096 n4096 & n8192", 7},
        // A single voice never touches anything else.
        {"single voice", 15, "treble 4/4 c4 d e f |", 0, 3, "q:4", "C M n4096 n4096 n4096 n4096 n4096", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conditions(c.flags);
        auto score = scoreCommandTestScore({QString::fromLatin1(c.music)});
        TPos pos(0, 0, c.voice, c.index, 0, 0, 0);
        const std::string after = step(*score, [&] {
            score->DoInsert(pos, scoretext::parseObject(QString::fromLatin1(c.object)), false);
        });
        EXPECT_EQ(after, std::string(c.expected));
        EXPECT_EQ(pos.object, c.cursor);
    }
}

TEST_F(ScoreFillers, InsertionInsideAFillerKeepsItsPartsBeforeAndAfter)
{
    conditions(15);
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | & s1 |")});
    const int column = columnAt(*score, 4096);
    ASSERT_GE(column, 0);
    TPos pos(0, 0, 1, 0, column, 0, 0);
    const std::string after = step(*score, [&] { score->DoInsert(pos, scoretext::parseObject(QStringLiteral("e:0")), true); });
    // The part behind the eighth (five eighths) is filled with decreasing values.
    EXPECT_EQ(after, std::string("C M n4096 n4096 n4096 n4096 & f4096 n2048 f8192 f2048"));
    EXPECT_EQ(pos.object, 1);
}

TEST_F(ScoreFillers, AMultiBarFillerIsLeftWhole)
{
    conditions(0);
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g a b c' | & s1*2 |")});
    const int column = columnAt(*score, 4096);
    ASSERT_GE(column, 0);
    TPos pos(0, 0, 1, 0, column, 0, 0);
    const std::string after = step(*score, [&] { score->DoInsert(pos, scoretext::parseObject(QStringLiteral("q:0")), true); });
    // The warning is logged and the note goes in before the rest, which keeps its two bars.
    EXPECT_EQ(after, std::string("C M n4096 n4096 n4096 n4096 n4096 n4096 n4096 n4096 & n4096 f32768"));
}

TEST_F(ScoreFillers, DeletionLeavesAFillerOrClosesTheSpan)
{
    struct Case
    {
        const char* name;
        int flags;
        const char* music;
        int index;
        const char* expected;
    };
    const Case cases[] = {
        // The other voice runs on: a filler quarter takes the note's place.
        {"filler", 15, "treble 4/4 c4 d e f | & c1 |", 3, "C M n4096 f4096 n4096 n4096 & n16384"},
        {"no condition 4", 11, "treble 4/4 c4 d e f | & c1 |", 3, "C M n4096 n4096 n4096 & n16384"},
        // The other voice ends before the note: nothing to keep in step.
        {"other voice ends", 15, "treble 4/4 c4 d e f | & c4 |", 5, "C M n4096 n4096 n4096 & n4096"},
        // A multi-bar rest leaves none.
        {"multi-bar rest", 15, "treble 4/4 r1*2 | c1 | & c1 | d1 | e1 |", 2, "C M n16384 & n16384 n16384 n16384"},
        // Only fillers in the other voice over the span: the span is taken out of them.
        {"span taken", 15, "treble 4/4 c4 d e f | & s1 |", 3, "C M n4096 n4096 n4096 & f12288"},
        {"span over fillers", 15, "treble 4/4 c4 d e f | & s4 s4 s2 |", 3, "C M n4096 n4096 n4096 & f4096 f8192"},
        // A filler that would have to be cut to five eighths makes that voice not free:
        // it stays as it is and the deleted note leaves its filler.
        {"filler not cut", 15, "treble 4/4 c2 c8 d4 e8 | c1 | & s2. s4 | c1 |", 4,
         "C M n8192 n2048 f4096 n2048 n16384 & f12288 f4096 n16384"},
        // The same span where the filler can be cut: the fillers close the gap instead.
        {"filler cut", 15, "treble 4/4 c2 c8 d4 e8 | & s2 s4 s4 |", 4, "C M n8192 n2048 n2048 & f8192 f2048 f2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conditions(c.flags);
        auto score = scoreCommandTestScore({QString::fromLatin1(c.music)});
        TPos pos(0, 0, 0, c.index, 0, 0, 0);
        const std::string after = step(*score, [&] { score->DoDelete(pos, false); });
        EXPECT_EQ(after, std::string(c.expected));
    }
}

TEST_F(ScoreFillers, EditFillersGivesTheLargestValueAndFillsTheRest)
{
    struct Case
    {
        const char* name;
        int value;
        bool result;
        const char* expected;
        int next;
    };
    const Case cases[] = {
        {"dotted quarter", 6144, true, "C M f6144 f8192", 3},
        {"five eighths", 10240, true, "C M f8192 f2048 f8192", 4},
        {"no note value", 0, false, "C M f8192 f8192", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conditions(15);
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 s2 s2 |")});
        TPos pos(0, 0, 0, 2, 0, 0, 0);
        bool result = false;
        const std::string after = step(*score, [&] {
            result = score->EditFillers(pos, TTime::FromValue(c.value));
            score->UpdateSystemsFrom(0, false);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(after, std::string(c.expected));
        EXPECT_EQ(pos.object, c.next);
    }
}

TEST_F(ScoreFillers, InsertRestsForDurationFillsWithDecreasingValues)
{
    conditions(15);
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 |")});
    TPos pos(0, 0, 0, 3, 0, 0, 0);
    bool result = false;
    const std::string after = step(*score, [&] {
        TTime start = TTime::FromValue(4096);
        result = score->InsertRestsForDuration(pos, TTime::FromValue(10240), &start);
        score->UpdateSystemsFrom(0, false);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(after, std::string("C M n4096 f8192 f2048"));
    EXPECT_EQ(pos.object, 5);
}

TEST_F(ScoreFillers, ClearDurationAtStopsAtANoteAndCutsMultiBarRests)
{
    conditions(15);
    {
        SCOPED_TRACE("stops at a note");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 s4 s4 c4 d4 |")});
        TPos pos(0, 0, 0, 2, 0, 0, 0);
        TTime remaining = TTime::FromValue(12288);
        bool result = false;
        const std::string after = step(*score, [&] {
            result = score->ClearDurationAt(scoreCommandTestVoice(*score), pos, remaining);
            score->UpdateSystemsFrom(0, false);
        });
        EXPECT_TRUE(result);
        EXPECT_EQ(remaining, TTime::FromValue(4096));
        EXPECT_EQ(after, std::string("C M n4096 n4096"));
    }
    {
        SCOPED_TRACE("shortens the last filler");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 s4 s2. |")});
        TPos pos(0, 0, 0, 2, 0, 0, 0);
        TTime remaining = TTime::FromValue(8192);
        const std::string after = step(*score, [&] {
            EXPECT_TRUE(score->ClearDurationAt(scoreCommandTestVoice(*score), pos, remaining));
            score->UpdateSystemsFrom(0, false);
        });
        EXPECT_EQ(remaining, TTime());
        EXPECT_EQ(after, std::string("C M f8192"));
    }
    {
        SCOPED_TRACE("multi-bar rest gives up one bar");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 s1*3 |")});
        TPos pos(0, 0, 0, 2, 0, 0, 0);
        TTime remaining = TTime::FromValue(4096);
        const std::string after = step(*score, [&] {
            EXPECT_TRUE(score->ClearDurationAt(scoreCommandTestVoice(*score), pos, remaining));
            score->UpdateSystemsFrom(0, false);
        });
        EXPECT_EQ(remaining, TTime());
        EXPECT_EQ(after, std::string("C M f12288 f32768"));
    }
}

TEST_F(ScoreFillers, ClearSpanInOtherVoicesTestsBeforeItChangesAnything)
{
    conditions(15);
    struct Case
    {
        const char* name;
        const char* music;
        int start;
        int duration;
        bool free;
        const char* expected;
    };
    const Case cases[] = {
        {"inside one filler", "treble 4/4 c1 | & s1 | ; treble 4/4 s2 s2 |", 4096, 4096, true,
         "C M n16384 & f12288 & C M f4096 f8192"},
        {"a note in the span", "treble 4/4 c1 | & s4 c4 s2 |", 4096, 4096, false, "C M n16384 & f4096 n4096 f8192"},
        {"fillers end early", "treble 4/4 c1 | & s2 |", 4096, 8192, false, "C M n16384 & f8192"},
        {"five eighths left", "treble 4/4 c1 | & s2. s4 |", 10240, 4096, false, "C M n16384 & f12288 f4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto score = scoreCommandTestScore({QString::fromLatin1(c.music)});
        const TPos pos(0, 0, 0, 2, 0, 0, 0);
        const TTime start = TTime::FromValue(c.start);
        const TTime duration = TTime::FromValue(c.duration);
        const std::string before = fillersTestSystem(*score);
        EXPECT_EQ(score->ClearSpanInOtherVoices(pos, start, duration, false), c.free);
        EXPECT_EQ(fillersTestSystem(*score), before);
        const std::string after = step(*score, [&] {
            if (c.free) {
                EXPECT_TRUE(score->ClearSpanInOtherVoices(pos, start, duration, true));
            }
            score->UpdateSystemsFrom(0, false);
        });
        EXPECT_EQ(after, std::string(c.expected));
    }
}

} // namespace
