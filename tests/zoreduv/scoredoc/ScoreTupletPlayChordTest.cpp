/*
 * Turns short music text into scores and checks four things on them: how a voice is split into
 * tuplet groups and brackets, what Score::SetTuplet leaves behind, how Key maps semitone counts to
 * intervals, and what Score::PlayChord sends out. Clef and time signature take the first two
 * places of a first voice, so its music starts at index 2. Planned and real brackets are written
 * out as strings, so one comparison covers place, span, number and orientation. SetTuplet runs
 * inside a recorded undo step, while PlayChord is observed through the signal of the library's
 * site object.
 */
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "ScoreEditStepCheck.h"
#include "api/Zoreduv.h"
#include "base/Key.h"
#include "base/ScoreSoundChord.h"
#include "drawobj/CBracketObj.h"
#include "layout/CStaveLayout.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/TupletGrouping.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvQObjSite.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Anchor and cursor take the indices as given, so from may lie behind to. The larger index is
// exclusive: a selection from 4 back to 2 changes objects 2 and 3 and leaves 4 alone.
TSelection tupletTestRange(int system, int stave, int voice, int from, int toStave, int toVoice, int to)
{
    TSelection sel;
    sel.anchor = TPos(system, stave, voice, from, 0, 0, 0);
    sel.cursor = TPos(system, toStave, toVoice, to, 0, 0, 0);
    return sel;
}

// A plan prints as start, further objects covered, number and orientation: "2+2 n3 o0" starts at
// object 2, reaches object 4 and shows a 3. "2+0" covers a single object, and no plans at all give
// an empty string.
std::string tupletTestPlans(const QVector<TupletBracketPlan>& plans)
{
    QStringList out;
    for (const TupletBracketPlan& p : plans)
        out << QStringLiteral("%1+%2 n%3 o%4").arg(p.index).arg(p.noteRange).arg(p.number).arg(p.orientation);
    return out.join(QStringLiteral(", ")).toStdString();
}

TEST(TupletGrouping, GroupCountsAndBrackets)
{
    struct Case
    {
        const char* music;   // after "treble 4/4": the objects from index 2 on
        int end;             // selection end index
        int groups;
        const char* brackets;
    };
    // An eighth counts 128 units and a quarter 256, so the first case has 6 * 128 = 768 units and
    // makes two groups of 384. "c4 d8" is 256 + 128 = 384, one group with only two objects. The
    // end index is exclusive and leaves out the closing rest.
    const Case cases[] = {
        {"c8 d e f g a r4 |", 8, 2, "2+2 n3 o0, 5+2 n3 o0"},
        {"c4 d8 r8 r2 |", 4, 1, "2+1 n3 o0"},
        {"c8 d e f g a b c' d' r8 |", 11, 3, "2+2 n3 o0, 5+2 n3 o0, 8+2 n3 o0"},
        // 768 units: the half of the group length would fall inside the quarter.
        {"c8 d e4 f8 g r4 |", 7, 1, "2+4 n3 o0"},
        // Three dots and a breve count no units: one bracket, never a division by zero.
        {"c4... d64 e8 f8 r4 |", 6, 1, "2+3 n3 o0"},
        {"c0 d8 e8 |", 5, 1, "2+2 n3 o0"},
    };
    // The first flag asks for the bracket line, the second for the number.
    const bool both[2] = {true, true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 ") + QLatin1String(c.music)});
        const VozOvudo* voice = scoreCommandTestVoice(*score);
        EXPECT_EQ(tupletGroupCount(voice, 2, c.end), c.groups);
        EXPECT_EQ(tupletTestPlans(tupletBracketPlans(voice, 2, c.end, Tuplet(3), both, false)), c.brackets);
    }
}

TEST(TupletGrouping, UnitsAndShowFlags)
{
    std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 d2. e4.. f8... g0 |")});
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    // The cast is unchecked, so the index must be that of a durational object, here 2 to 6.
    auto units = [voice](int i) { return tupletGroupingUnits(static_cast<const DurationalObj*>(voice->GetNoteObj(i))); };
    EXPECT_EQ(units(2), 1024);
    // One dot adds half the value: 512 + 256 = 768.
    EXPECT_EQ(units(3), 512 * 6 / 4);
    // Two dots add a half and a quarter of the value: 256 + 128 + 64 = 448.
    EXPECT_EQ(units(4), 64 * 7);
    // Three dots give 0, not the sum of the parts, so code that divides by units has to expect a
    // zero.
    EXPECT_EQ(units(5), 0);
    EXPECT_EQ(units(6), 0);

    std::unique_ptr<Score> eighths = scoreCommandTestScore({QStringLiteral("treble 4/4 c8 d e f g a r4 |")});
    const VozOvudo* v = scoreCommandTestVoice(*eighths);
    // A hidden number is planned as number 1, a hidden line as orientation 2. With both hidden
    // there is nothing to draw and no plan is made.
    const bool noNumber[2] = {true, false};
    const bool noLine[2] = {false, true};
    const bool nothing[2] = {false, false};
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 8, Tuplet(3), noNumber, false)), "2+2 n1 o0, 5+2 n1 o0");
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 8, Tuplet(3), noLine, false)), "2+2 n3 o2, 5+2 n3 o2");
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 8, Tuplet(3), nothing, false)), "");
    // A head selection gets no triplet brackets.
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 8, Tuplet(3), noLine, true)), "");
    // Other tuplets: one bracket with their count; one object alone has no bracket line.
    const bool both[2] = {true, true};
    // The five objects 2 to 6 get one bracket, although the same range as triplets would be looked
    // at group by group.
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 7, Tuplet(5), both, false)), "2+4 n5 o0");
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 7, Tuplet(5), noLine, false)), "2+4 n5 o2");
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 3, Tuplet(3), both, false)), "2+0 n3 o2");
    // The single object has already lost its line, so hiding the number too leaves no bracket.
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 3, Tuplet(3), noNumber, false)), "");
    // A regular value has no count, so no bracket.
    EXPECT_EQ(tupletTestPlans(tupletBracketPlans(v, 2, 8, Tuplet(0), both, false)), "");
}

// Applies SetTuplet the way an edit does and reads the outcome back from the voice as strings. The
// two readers are static and only look at the voice they are given.
class ScoreSetTuplet : public ::testing::Test
{
protected:
    // SetTuplet as its caller records it, checked as one undo step (undo gives back the whole score).
    void setTuplet(Score& score, const TSelection& sel, const Tuplet& tuplet, bool line = true, bool number = true)
    {
        // SetTuplet expects the line flag first and the number flag second, the same order as in
        // the parameters above.
        const bool show[2] = {line, number};
        EXPECT_TRUE(scoreEditStepCheck(score, [&] {
            score.prepareDocChange(true, false);
            // The command is built from the score and the selection while the old values are still
            // in place, so it has to come before SetTuplet. It is added after the change and
            // before the step is closed.
            auto* cmd = new CmdEditSelection(&score, sel);
            score.SetTuplet(sel, tuplet, show);
            score.AddCommand(cmd);
            return score.CloseUndoCmd(QStringLiteral("Triolen"), 0, 0, 0);
        }, "Triolen"));
    }

    // The brackets of the voice as "index:range/number/orientation", blank-separated.
    static QString brackets(const VozOvudo* voice)
    {
        // Walks through the drawing objects of the whole voice, not just the selected part. A
        // bracket left over from an earlier call would therefore show up as an extra entry.
        QStringList out;
        for (int i = 0; i < voice->NNoteObjs(); ++i) {
            const NoteObj* obj = voice->GetNoteObj(i);
            for (int k = 0; k < obj->NDrawObjs(); ++k) {
                const auto* b = dynamic_cast<const CBracketObj*>(obj->GetDrawObj(k));
                if (b)
                    out << QStringLiteral("%1:%2/%3/%4").arg(i).arg(b->NoteRange()).arg(b->number).arg(b->orientation);
            }
        }
        return out.join(' ');
    }

    // Writes one digit per durational object and skips clefs, time signatures and bar lines, so
    // the first digit belongs to object 2 in these scores. The callers cut the string with left()
    // to look at the leading notes only.
    static QString tuplets(const VozOvudo* voice)
    {
        QString out;
        for (const NoteObj* obj : voice->objects) {
            if (obj->IsDurational())
                out += QString::number(int(static_cast<const DurationalObj*>(obj)->GetTuplet()));
        }
        return out;
    }

    // As a fixture member it is constructed before the test body makes its scores and destroyed
    // after they are gone.
    Zoreduv lib;
};

TEST_F(ScoreSetTuplet, OneVoiceGetsTheValueAndShorterTimes)
{
    std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c8 d e f g a r4 |")});
    setTuplet(*score, tupletTestRange(0, 0, 0, 2, 0, 0, 8), Tuplet(3));
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    EXPECT_EQ(tuplets(voice).left(6), QStringLiteral("333333"));
    // Six triplet eighths last a half note.
    EXPECT_EQ(int(voice->GetNoteObj(8)->time), 8192);
}

TEST_F(ScoreSetTuplet, TripletGroupsGetBracketsThatReplaceOldOnes)
{
    struct Case {
        const char* what;
        bool line;
        bool number;
        const char* brackets;
    };
    // Six eighths: two triplet groups of three, a bracket on the first of each.
    const Case cases[] = {
        {"line and number", true, true, "2:2/3/0 5:2/3/0"},
        {"number hidden", true, false, "2:2/1/0 5:2/1/0"},
        {"line hidden", false, true, "2:2/3/2 5:2/3/2"},
        {"neither", false, false, ""},
    };
    // A fresh score per case keeps the brackets of one case out of the next, so the string shows
    // just what the two calls below have done.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c8 d e f g a r4 |")});
        setTuplet(*score, tupletTestRange(0, 0, 0, 2, 0, 0, 8), Tuplet(3), c.line, c.number);
        EXPECT_EQ(brackets(scoreCommandTestVoice(*score)), QString::fromLatin1(c.brackets));
        // Setting it again replaces the brackets instead of adding to them.
        setTuplet(*score, tupletTestRange(0, 0, 0, 2, 0, 0, 8), Tuplet(3), c.line, c.number);
        EXPECT_EQ(brackets(scoreCommandTestVoice(*score)), QString::fromLatin1(c.brackets));
    }
    {
        SCOPED_TRACE("automatic placement");
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c8 d e r8 r2 |")});
        // The flag is set ahead of the recorded step, so it belongs to the state that undo has to
        // restore.
        score->useAutoPlacement = true;
        score->UpdateScoreNode(6);
        setTuplet(*score, tupletTestRange(0, 0, 0, 2, 0, 0, 5), Tuplet(3));
        const NoteObj* first = scoreCommandTestVoice(*score)->GetNoteObj(2);
        // Fatal on purpose: GetDrawObj(0) below needs the one bracket to be there.
        ASSERT_EQ(first->NDrawObjs(), 1);
        EXPECT_TRUE(first->GetDrawObj(0)->IsAutoPlacement());
    }
}

TEST_F(ScoreSetTuplet, BackwardsSelectionAndAcrossStaves)
{
    {
        SCOPED_TRACE("backwards");
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d8 e8 r2 |")});
        setTuplet(*score, tupletTestRange(0, 0, 0, 4, 0, 0, 2), Tuplet(3));
        EXPECT_EQ(tuplets(scoreCommandTestVoice(*score)).left(4), QStringLiteral("3300"));
    }
    {
        SCOPED_TRACE("two staves");
        std::unique_ptr<Score> score =
            scoreCommandTestScore({QStringLiteral("treble 4/4 c8 d e r8 r2 | ; bass 4/4 c8 d e r8 r2 |")});
        // The anchor lies in stave 0 and the cursor in stave 1, so one call, and one undo step,
        // has to reach both voices.
        setTuplet(*score, tupletTestRange(0, 0, 0, 2, 1, 0, 5), Tuplet(3));
        EXPECT_EQ(tuplets(scoreCommandTestVoice(*score, 0, 0)).left(3), QStringLiteral("333"));
        EXPECT_EQ(tuplets(scoreCommandTestVoice(*score, 0, 1)).left(3), QStringLiteral("333"));
    }
    {
        SCOPED_TRACE("the indefinite value changes no value");
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        Tuplet indefinite;
        indefinite.SetIndefinite();
        setTuplet(*score, tupletTestRange(0, 0, 0, 2, 0, 0, 4), indefinite);
        // The notes were regular before, so four zeros mean that the old values were kept.
        EXPECT_EQ(tuplets(scoreCommandTestVoice(*score)).left(4), QStringLiteral("0000"));
    }
}

TEST(KeyRadios, RadiosFromChromaticFollowsTheIntervalTable)
{
    // Interval index, quality (0 diminished .. 4 augmented) and number (0 unison .. 7 octave) per semitone count.
    const int expected[13][3] = {
        {0, 2, 0}, {3, 1, 1}, {4, 3, 1}, {7, 1, 2}, {8, 3, 2}, {11, 2, 3}, {12, 4, 3},
        {14, 2, 4}, {17, 1, 5}, {18, 3, 5}, {21, 1, 6}, {22, 3, 6}, {25, 2, 7},
    };
    for (int s = 0; s <= 12; ++s) {
        // No row contains -1, so an output that is never written fails the comparison.
        int interval = -1, quality = -1, number = -1;
        Key::RadiosFromChromatic(s, &interval, &quality, &number);
        EXPECT_EQ(interval, expected[s][0]) << s;
        EXPECT_EQ(quality, expected[s][1]) << s;
        EXPECT_EQ(number, expected[s][2]) << s;
    }
}

// Plays one chord of a two-voice score and compares the emitted sound with the stave layout's
// settings. Tests may change the layout before they call play().
class ScorePlayChord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first chord stands at index 2 of the first voice. The second voice has no clef or
        // time signature of its own, so its chord is at index 0.
        score = scoreCommandTestScore({QStringLiteral("treble 4/4 <c e g>4 r4 r2 | & <d f>2 r2 |")});
        layout = score->layout.StaveLayout(0);
        // The numbers differ from one another, and so do the strings, so fields that were mixed up
        // on the way would show. There is one entry for two voices.
        StaveSound first;
        first.instr = 40;
        first.volume = 90;
        first.panorama = -20;
        first.device = L"Gerät";
        first.sample = L"Geige";
        first.genericSound = L"strings";
        first.preferredChannel = 3;
        layout->sounds = {first};
    }

    // Returns the chord of the emitted signal and puts its duration and reason into the two
    // outputs. Without exactly one signal it returns a default chord and leaves both outputs as
    // they were.
    ScoreSoundChord play(int system, int stave, int voice, int index, int ms, int value, int* msOut, int* valueOut)
    {
        // The spy records only what is emitted after its construction, so it must exist before
        // PlayChord is called.
        QSignalSpy spy(qobject_cast<ZoreduvQObjSite*>(lib.qobj()), &ZoreduvQObjSite::si_playChord);
        score->PlayChord(static_cast<DurationalObj*>(scoreCommandTestVoice(*score, system, stave, voice)->GetNoteObj(index)),
                         ms, value);
        EXPECT_EQ(spy.count(), 1);
        // Google Test's fatal assertions need a void function, so the early return is written out
        // to keep spy.at(0) off an empty list.
        if (spy.count() != 1)
            return ScoreSoundChord();
        *msOut = spy.at(0).at(1).toInt();
        *valueOut = int(spy.at(0).at(2).value<Zoreduv::PlayChordReason>());
        return spy.at(0).at(0).value<ScoreSoundChord>();
    }

    // Declared before the score, so it is destroyed after it.
    Zoreduv lib;
    std::unique_ptr<Score> score;
    // Points into the score's own layout and is valid only as long as the score lives.
    CStaveLayout* layout = nullptr;
};

TEST_F(ScorePlayChord, PitchesInHeadOrderWithTheVoiceSound)
{
    int ms = 0, value = 0;
    const ScoreSoundChord c = play(0, 0, 0, 2, -1, 2, &ms, &value);
    const auto* chord = static_cast<const NChord*>(scoreCommandTestVoice(*score)->GetNoteObj(2));
    const QVector<int> heads = {chord->ChromaticPitch(0, true), chord->ChromaticPitch(1, true),
                                chord->ChromaticPitch(2, true)};
    // From c to e are 4 semitones and from c to g 7, which confirms that the heads run upwards
    // from index 0.
    EXPECT_EQ(heads.at(1) - heads.at(0), 4);
    EXPECT_EQ(heads.at(2) - heads.at(0), 7);
    EXPECT_EQ(c.pitches, heads);
    EXPECT_EQ(c.scorePitches, heads);
    // The call passed -1, and 350 arrives: a duration of -1 is replaced by this default, while the
    // 1200 of the next test goes through unchanged.
    EXPECT_EQ(ms, 350);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(c.sound.instr, 40);
    EXPECT_EQ(c.sound.volume, 90);
    EXPECT_EQ(c.sound.panorama, -20);
    EXPECT_EQ(c.sound.device, QStringLiteral("Gerät"));
    EXPECT_EQ(c.sound.sample, QStringLiteral("Geige"));
    EXPECT_EQ(c.sound.genericSound, QStringLiteral("strings"));
    EXPECT_EQ(c.sound.preferredChannel, 3);
    EXPECT_FALSE(c.sound.percussion);
}

TEST_F(ScorePlayChord, LastSoundEntryMapAndTransposition)
{
    // The second voice is past the one sound entry: it takes the last one.
    layout->percussion = true;
    layout->transpose = -2;
    // The map mirrors the pitch range, so a mapped pitch is easily told from an unmapped one: 60
    // becomes 67.
    for (int p = 0; p < 128; ++p)
        layout->outputMap[p] = quint8(127 - p);
    layout->outputMapUsed = true;
    int ms = 0, value = 0;
    const ScoreSoundChord c = play(0, 0, 1, 0, 1200, 0, &ms, &value);
    const auto* chord = static_cast<const NChord*>(scoreCommandTestVoice(*score, 0, 0, 1)->GetNoteObj(0));
    ASSERT_EQ(c.scorePitches.size(), 2);
    // The score pitch already includes the transposition but not the output map.
    EXPECT_EQ(c.scorePitches.at(0), chord->ChromaticPitch(0, false) - 2);
    EXPECT_EQ(c.scorePitches.at(1), chord->ChromaticPitch(1, false) - 2);
    // The map is applied to the transposed pitch. Mapping first and transposing afterwards would
    // give a result 4 lower: 127 - p - 2 instead of 127 - (p - 2).
    EXPECT_EQ(c.pitches, QVector<int>({127 - c.scorePitches.at(0), 127 - c.scorePitches.at(1)}));
    EXPECT_EQ(ms, 1200);
    EXPECT_EQ(c.sound.instr, 40);
    EXPECT_TRUE(c.sound.percussion);
}

} // namespace
