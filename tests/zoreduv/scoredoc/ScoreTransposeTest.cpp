/*
 * Checks transposition from the selection down to the resulting pitches. A score is built from
 * compact text, a TransposeJob receives a selection and a mode, and the edit runs inside an undo
 * step check before the voices are compared as strings of pitch numbers. Most cases depend on two
 * rules: a range leaves out the object at its cursor, and a job that one note cannot follow is
 * refused as a whole. The later tests call ShiftChordPitch and ToggleHead directly, which work on
 * a single chord and carry the change along its ties.
 */
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "ScoreEditStepCheck.h"
#include "api/Zoreduv.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/TransposeJob.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The chromatic pitches of a voice's chords in order (heads joined by "/"), without the stave transposition.
std::string transposeTestPitches(const VozOvudo* voice)
{
    QStringList out;
    for (const NoteObj* obj : voice->objects) {
        // Clefs, meters, rests and keys are passed over, so keys put in by a transposition do not
        // disturb the comparison. A chord of c and e reads "72/76".
        if (obj->Type() != NoteObj::TypeChord)
            continue;
        const auto* chord = static_cast<const NChord*>(obj);
        QStringList heads;
        for (int i = 0; i < chord->NHeads(); ++i)
            heads << QString::number(chord->ChromaticPitch(i, false));
        out << heads.join(QLatin1Char('/'));
    }
    return out.join(QLatin1Char(' ')).toStdString();
}

// Sets just the two ends. Tests that need a head, single notes or whole staves fill in those
// members afterwards, and together they decide what Type returns.
TSelection transposeTestSel(const TPos& anchor, const TPos& cursor)
{
    TSelection sel;
    sel.anchor = anchor;
    sel.cursor = cursor;
    return sel;
}

// Object indices count every object of the voice: after "treble 4/4" the clef is 0, the meter 1
// and the first note 2.
TPos transposeTestPos(int system, int stave, int voice, int object)
{
    return TPos(system, stave, voice, object, 0, 0, 0);
}

// The kept tree written anew after a test changed the layout.
void transposeTestRewriteTree(Score& score)
{
    // Emptied first, so that nothing written under the earlier layout flags can remain.
    score.xmlTree = XmlNode();
    score.UpdateScoreNode(6);
}

class ScoreTranspose : public ::testing::Test
{
protected:
    // The name has to match the one under which the edit closes its undo step; the default fits
    // Transpose as called below. A false result stands for a refused edit.
    bool step(Score& score, const std::function<bool()>& edit, const char* name = "Transponieren")
    {
        return scoreEditStepCheck(score, edit, name);
    }

    bool transpose(Score& score, TransposeJob& job)
    {
        return step(score, [&] { return score.Transpose(job, QStringLiteral("Transponieren")); });
    }

    // The remaining members keep their defaults, so each test shows just the settings it depends
    // on.
    static TransposeJob job(const TSelection& sel, int mode)
    {
        TransposeJob j;
        j.sel = sel;
        j.mode = mode;
        return j;
    }

    // Created with the fixture, so it is there before a test body builds its first score and
    // outlives the scores local to that body.
    Zoreduv lib;
};

TEST_F(ScoreTranspose, EveryModeOnARangeOfOneVoice)
{
    // How the settings combine: mode 1 moves chords by diatonic steps when useSteps is set, with
    // semitones as the number of steps, and otherwise by an interval. Mode 2 moves chords
    // chromatically by chromStepsMinus1 + 1. Mode 0 moves voices, by semitones when chromaticMode
    // is set and otherwise by an interval. In an interval, intervalC counts diatonic steps and
    // intervalB gives the quality: 1 minor, 2 perfect, 3 major. Thus 2 and 3 make a major third,
    // taking d from 74 to 78.
    struct Case
    {
        const char* what;
        std::function<void(TransposeJob&)> set;
        const char* pitches;
    };
    // c d e f g in C major; the range holds d, e and f.
    const Case cases[] = {
        {"chords by a diatonic step up", [](TransposeJob& j) { j.mode = 1; j.useSteps = true; j.semitones = 1; },
         "72 76 77 79 79"},
        {"chords by two diatonic steps down",
         [](TransposeJob& j) { j.mode = 1; j.useSteps = true; j.semitones = 2; j.down = true; }, "72 71 72 74 79"},
        {"chords by a major third", [](TransposeJob& j) { j.mode = 1; j.intervalC = 2; j.intervalB = 3; },
         "72 78 80 81 79"},
        {"chords by a minor second down",
         [](TransposeJob& j) { j.mode = 1; j.intervalC = 1; j.intervalB = 1; j.down = true; }, "72 73 75 76 79"},
        {"chords by one chromatic step down", [](TransposeJob& j) { j.mode = 2; j.chromDown = true; },
         "72 73 75 76 79"},
        {"chords by three chromatic steps", [](TransposeJob& j) { j.mode = 2; j.chromStepsMinus1 = 2; },
         "72 77 79 80 79"},
        {"voices by two semitones", [](TransposeJob& j) { j.chromaticMode = 1; j.semitones = 2; },
         "72 76 78 79 79"},
        {"voices by three semitones down, second mode",
         [](TransposeJob& j) { j.chromaticMode = 2; j.semitones = 3; j.down = true; }, "72 71 73 74 79"},
        {"voices by a perfect fifth", [](TransposeJob& j) { j.intervalC = 4; j.intervalB = 2; },
         "72 81 83 84 79"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g1 |")});
        // Objects 3 to 5 are d, e and f. The cursor at 6 is on g, which is not moved, so 72 and 79
        // frame every expected result.
        TransposeJob j = job(transposeTestSel(transposeTestPos(0, 0, 0, 3), transposeTestPos(0, 0, 0, 6)), 0);
        c.set(j);
        EXPECT_TRUE(transpose(*score, j));
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score)), c.pitches);
    }
}

TEST_F(ScoreTranspose, TheUnisonJobRestoresTheJob)
{
    std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    TransposeJob j = job(transposeTestSel(transposeTestPos(0, 0, 0, 2), transposeTestPos(0, 0, 0, 6)), 0);
    j.kind = TransposeJob::KindUnison;
    j.useSteps = true;
    j.semitones = 5;
    j.intervalB = 3;
    j.intervalC = 2;
    // Counts as a successful edit although no pitch changes.
    EXPECT_TRUE(transpose(*score, j));
    EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score)), "72 74 76 77");
    // The mode and the intervals come back as they went in, so the caller can go on using the job.
    // useSteps does not: it was true and returns as false.
    EXPECT_EQ(j.mode, 0);
    EXPECT_EQ(j.semitones, 5);
    EXPECT_EQ(j.intervalB, 3);
    EXPECT_EQ(j.intervalC, 2);
    EXPECT_FALSE(j.useSteps);
}

TEST_F(ScoreTranspose, ARefusalChangesNothing)
{
    // The second chord cannot go an octave higher.
    const std::string pitches = "72 120 76 77";
    struct Case
    {
        const char* what;
        std::function<void(TransposeJob&)> set;
    };
    const Case cases[] = {
        {"chords by an octave", [](TransposeJob& j) { j.mode = 1; j.intervalC = 7; j.intervalB = 2; }},
        {"chords by eight steps", [](TransposeJob& j) { j.mode = 1; j.useSteps = true; j.semitones = 8; }},
        {"chords by twelve chromatic steps", [](TransposeJob& j) { j.mode = 2; j.chromStepsMinus1 = 11; }},
        {"voice by twelve semitones", [](TransposeJob& j) { j.chromaticMode = 1; j.semitones = 12; }},
        {"voice by an octave", [](TransposeJob& j) { j.intervalC = 7; j.intervalB = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 c'''' e f |")});
        // Makes sure that the note really starts at 120; from a lower one the refusals below would
        // prove nothing.
        ASSERT_EQ(transposeTestPitches(scoreCommandTestVoice(*score)), pitches);
        TransposeJob j = job(transposeTestSel(transposeTestPos(0, 0, 0, 2), transposeTestPos(0, 0, 0, 6)), 0);
        c.set(j);
        EXPECT_FALSE(transpose(*score, j));
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score)), pitches);
    }
}

TEST_F(ScoreTranspose, APercussionStaveInASectionIsLeftAlone)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<Score> score =
            scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; treble 4/4 c4 d e f |")});
        score->layout.StaveLayout(1)->percussion = true;
        transposeTestRewriteTree(*score);
        TransposeJob j = job(transposeTestSel(transposeTestPos(0, 0, 0, 2), transposeTestPos(0, 1, 0, 6)), mode);
        // The ends lie in different staves of one system, which makes the selection a section and
        // brings the percussion stave into it.
        ASSERT_EQ(j.sel.Type(score->zoreduvDoc), TSelection::TypeSystem);
        j.chromaticMode = 1;
        j.useSteps = true;
        // One job serves both modes: mode 0 follows chromaticMode and adds 2 semitones, mode 1
        // follows useSteps and goes one diatonic step. They differ at e, which becomes 78 in the
        // first and 77 in the second.
        j.semitones = mode == 0 ? 2 : 1;
        EXPECT_TRUE(transpose(*score, j));
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 0)), mode == 0 ? "74 76 78 79" : "74 76 77 79");
        // Skipping the stave is no failure: the call succeeds and the other stave moves.
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 1)), "72 74 76 77");
    }
    {
        SCOPED_TRACE("a range inside the percussion stave's voice");
        std::unique_ptr<Score> score =
            scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; treble 4/4 c4 d e f |")});
        score->layout.StaveLayout(1)->percussion = true;
        transposeTestRewriteTree(*score);
        // The range holds objects 2 and 3. Chord mode works on the notes chosen, so here they do
        // move in spite of the percussion flag.
        TransposeJob chords = job(transposeTestSel(transposeTestPos(0, 1, 0, 2), transposeTestPos(0, 1, 0, 4)), 1);
        chords.useSteps = true;
        chords.semitones = 1;
        EXPECT_TRUE(transpose(*score, chords));
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 1)), "74 76 76 77");
        // A voice transposition refuses the excluded stave.
        TransposeJob voices = job(chords.sel, 0);
        voices.chromaticMode = 1;
        voices.semitones = 2;
        EXPECT_FALSE(transpose(*score, voices));
    }
}

TEST_F(ScoreTranspose, OneVoiceThatCannotMoveStopsEveryVoice)
{
    // A single c'''' in the lower stave of the first system is the obstacle; the notes in the
    // other voices could go up an octave.
    const QStringList music = {QStringLiteral("treble 4/4 c4 d e f | ; treble 4/4 c4 c'''' e f |"),
                               QStringLiteral("treble 4/4 g4 a b c' | ; treble 4/4 g4 a b c' |")};
    {
        SCOPED_TRACE("a section");
        std::unique_ptr<Score> score = scoreCommandTestScore(music);
        TransposeJob j = job(transposeTestSel(transposeTestPos(0, 0, 0, 2), transposeTestPos(0, 1, 0, 6)), 0);
        j.chromaticMode = 1;
        j.semitones = 12;
        EXPECT_FALSE(transpose(*score, j));
    }
    {
        SCOPED_TRACE("a block over two systems");
        std::unique_ptr<Score> score = scoreCommandTestScore(music);
        // From d in the upper stave of the first system to just before b in the lower stave of the
        // second.
        TransposeJob j = job(transposeTestSel(transposeTestPos(0, 0, 0, 3), transposeTestPos(1, 1, 0, 4)), 0);
        ASSERT_EQ(j.sel.Type(score->zoreduvDoc), TSelection::TypeBlock);
        j.chromaticMode = 1;
        j.semitones = 12;
        EXPECT_FALSE(transpose(*score, j));
        // The marker has to be reset on the refused path too, not just after a completed
        // transposition.
        EXPECT_FALSE(score->isTransposing);
        // Without the high note the same block moves.
        j.semitones = 1;
        EXPECT_TRUE(transpose(*score, j));
        EXPECT_FALSE(score->isTransposing);
        // The c before the anchor keeps its 72 and the rest of the voice rises by one.
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 0)), "72 75 77 78");
        // In the last voice g and a move from 79 and 81, while b and c' from the cursor on keep 83
        // and 84.
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 1, 1)), "80 82 83 84");
    }
}

TEST_F(ScoreTranspose, SinglePartModeWithAndWithoutAllVoices)
{
    // Stave 1 is hidden in the single-part view, and the second voice of stave 0 too.
    const QStringList music = {QStringLiteral("treble 4/4 c4 d e f | & c1 | ; treble 4/4 c4 d e f |"),
                               QStringLiteral("treble 4/4 c4 d e f | & c1 | ; treble 4/4 c4 d e f |")};
    // A new score for each combination, since every run alters its music. The flags are set
    // directly on the layout, which makes the rewritten tree necessary.
    auto prepare = [&music]() {
        std::unique_ptr<Score> score = scoreCommandTestScore(music);
        score->layout.singlePart = true;
        score->layout.StaveLayout(1)->suppressSingle = true;
        score->layout.StaveLayout(0)->voiceSuppressed[1] = true;
        transposeTestRewriteTree(*score);
        return score;
    };
    for (bool allVoices : {false, true}) {
        for (bool section : {true, false}) {
            SCOPED_TRACE(std::string(allVoices ? "all voices" : "shown voices") + (section ? ", section" : ", systems"));
            std::unique_ptr<Score> score = prepare();
            // Two ways to reach the same staves: a section inside the first system, or both
            // systems in full with allStaves set. Hidden voices have to be treated alike in both.
            TSelection sel = section ? transposeTestSel(transposeTestPos(0, 0, 0, 2), transposeTestPos(0, 1, 0, 6))
                                     : transposeTestSel(transposeTestPos(0, 0, 0, 0), transposeTestPos(1, 1, 0, 6));
            sel.allStaves = !section;
            TransposeJob j = job(sel, 0);
            j.allVoices = allVoices;
            j.chromaticMode = 1;
            j.semitones = 2;
            EXPECT_TRUE(transpose(*score, j));
            EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 0, 0)), "74 76 78 79");
            // Without allVoices what the view hides keeps its pitches, both the suppressed stave
            // and the second voice of the visible one. With it everything goes up by 2.
            const std::string hidden = allVoices ? "74 76 78 79" : "72 74 76 77";
            EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 1, 0)), hidden);
            EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 0, 1)), allVoices ? "74" : "72");
        }
    }
}

TEST_F(ScoreTranspose, ASelectionOverThreeSystems)
{
    std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |"),
                                                          QStringLiteral("treble 4/4 c4 d e f |"),
                                                          QStringLiteral("treble 4/4 c4 d e f |")});
    TransposeJob j = job(transposeTestSel(transposeTestPos(0, 0, 0, 4), transposeTestPos(2, 0, 0, 4)), 0);
    j.chromaticMode = 1;
    j.semitones = 2;
    // Times are noted before the edit because they outlast it. A key put in ahead of a note shifts
    // its object index but not its time.
    j.startTime = scoreCommandTestVoice(*score, 0)->GetNoteObj(4)->time;
    j.endTime = scoreCommandTestVoice(*score, 2)->GetNoteObj(4)->time;
    EXPECT_TRUE(transpose(*score, j));
    // The first system moves from e onward, the middle one completely and the last one up to the e
    // at the cursor.
    EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0)), "72 74 78 79");
    EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 1)), "74 76 78 79");
    EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 2)), "74 76 76 77");
    // The selection finds its objects again by time, past the keys put in.
    const NoteObj* start = scoreCommandTestVoice(*score, 0)->GetNoteObj(j.sel.anchor.object);
    const NoteObj* end = scoreCommandTestVoice(*score, 2)->GetNoteObj(j.sel.cursor.object);
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->time, j.startTime);
    EXPECT_EQ(end->time, j.endTime);
}

TEST_F(ScoreTranspose, ScopeThreeWidensToTheSystem)
{
    std::unique_ptr<Score> score =
        scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |")});
    // Taken beforehand, as the check on the lower stave is simply that its pitches differ
    // afterwards.
    const std::string lower = transposeTestPitches(scoreCommandTestVoice(*score, 0, 1));
    TransposeJob j = job(transposeTestSel(transposeTestPos(0, 0, 0, 3), transposeTestPos(0, 0, 0, 4)), 1);
    // The selection covers d alone, but with this scope the whole upper voice rises by a major
    // second, from c to f, and the stave below changes as well.
    j.scope = 3;
    j.intervalC = 1;
    j.intervalB = 3;
    EXPECT_TRUE(transpose(*score, j));
    EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 0)), "74 76 78 79");
    EXPECT_NE(transposeTestPitches(scoreCommandTestVoice(*score, 0, 1)), lower);
}

TEST_F(ScoreTranspose, SingleNotesByAnInterval)
{
    std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
    TSelection sel = transposeTestSel(transposeTestPos(0, 0, 0, 3), transposeTestPos(0, 0, 0, 5));
    // Listed notes replace the range: d and f move by a major second, while e between them stays
    // at 76.
    sel.notes = {transposeTestPos(0, 0, 0, 3), transposeTestPos(0, 0, 0, 5)};
    TransposeJob j = job(sel, 0);
    j.intervalC = 1;
    j.intervalB = 3;
    ASSERT_EQ(j.sel.Type(score->zoreduvDoc), TSelection::TypeNotesMulti);
    EXPECT_TRUE(transpose(*score, j));
    EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score)), "72 76 76 79");
    // A note that cannot move keeps the others where they are.
    std::unique_ptr<Score> high = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e c'''' |")});
    sel.notes = {transposeTestPos(0, 0, 0, 3), transposeTestPos(0, 0, 0, 5)};
    TransposeJob octave = job(sel, 0);
    octave.intervalC = 7;
    octave.intervalB = 2;
    EXPECT_FALSE(transpose(*high, octave));
}

TEST_F(ScoreTranspose, AHeadAndTheStavesOfOneLayout)
{
    {
        SCOPED_TRACE("a selected head moves its chord alone");
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        TSelection sel = transposeTestSel(transposeTestPos(0, 0, 0, 3), transposeTestPos(0, 0, 0, 3));
        // Anchor and cursor are the same chord; the head index is what turns the selection into a
        // single head. The d goes from 74 to 76 and its neighbours stay.
        sel.head = 0;
        TransposeJob j = job(sel, 0);
        ASSERT_EQ(j.sel.Type(score->zoreduvDoc), TSelection::TypeHead);
        j.chromaticMode = 1;
        j.semitones = 2;
        EXPECT_TRUE(transpose(*score, j));
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score)), "72 76 76 77");
    }
    const QStringList music = {QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |"),
                               QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |")};
    // Both ends lie on stave 1 and allStaves is set, which selects the staves of that layout
    // through both systems and leaves out the upper ones.
    TSelection lower = transposeTestSel(transposeTestPos(0, 1, 0, 0), transposeTestPos(1, 1, 0, 6));
    lower.allStaves = true;
    {
        SCOPED_TRACE("the lower staves of two systems");
        std::unique_ptr<Score> score = scoreCommandTestScore(music);
        const std::string upper = transposeTestPitches(scoreCommandTestVoice(*score, 0, 0));
        const std::string bass = transposeTestPitches(scoreCommandTestVoice(*score, 1, 1));
        TransposeJob j = job(lower, 0);
        ASSERT_EQ(j.sel.Type(score->zoreduvDoc), TSelection::TypeLayoutStaves);
        j.chromaticMode = 1;
        j.semitones = 1;
        EXPECT_TRUE(transpose(*score, j));
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score, 0, 0)), upper);
        EXPECT_NE(transposeTestPitches(scoreCommandTestVoice(*score, 1, 1)), bass);
    }
    {
        SCOPED_TRACE("an excluded layout refuses");
        std::unique_ptr<Score> score = scoreCommandTestScore(music);
        // The selection now consists of nothing but the percussion layout. Unlike in a section, no
        // other stave is left to move, so the job is refused.
        score->layout.StaveLayout(1)->percussion = true;
        transposeTestRewriteTree(*score);
        TransposeJob j = job(lower, 0);
        j.chromaticMode = 1;
        j.semitones = 1;
        EXPECT_FALSE(transpose(*score, j));
    }
}

TEST_F(ScoreTranspose, ShiftChordPitchFollowsTheTies)
{
    // ShiftChordPitch is called here without the frame that Transpose brings along, so the lambda
    // prepares the change, updates the systems and closes the undo step itself. continues receives
    // the direct result of the call, whereas the return value tells whether anything was recorded.
    auto shift = [this](Score& score, int index, bool chromatic, int steps, bool* continues) {
        VozOvudo* voice = scoreCommandTestVoice(score);
        return step(score, [&] {
            score.prepareDocChange(true, false);
            TSelection sel = transposeTestSel(transposeTestPos(0, 0, 0, index), transposeTestPos(0, 0, 0, index));
            // The position in the undo list before the call. If it is unchanged and the step is
            // still closed, the shift recorded no command, and closing a step would be pointless.
            const int steps0 = score.UndoRedoIndex();
            *continues = score.ShiftChordPitch(sel, voice, static_cast<NChord*>(voice->GetNoteObj(index)),
                                               chromatic, steps);
            if (score.UndoStepClosed() && score.UndoRedoIndex() == steps0)
                return false;   // refused: nothing recorded
            score.UpdateSystemsFrom(0, false);
            score.CloseUndoCmd(QStringLiteral("Tonhöhe"), 0, 0, 0);
            return true;
        }, "Tonhöhe");
    };
    {
        SCOPED_TRACE("a chain to the voice's end");
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d~ d~ d~ |")});
        // Starts with the opposite of the expected value here and in the blocks below, so the
        // check fails if the result is never written.
        bool continues = false;
        EXPECT_TRUE(shift(*score, 3, true, 1, &continues));
        // The last d has a tie that leads out of the voice, so the chain may go on beyond it. The
        // three tied notes went from 74 to 75 together.
        EXPECT_TRUE(continues);
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score)), "72 75 75 75");
    }
    {
        SCOPED_TRACE("a chain that ends");
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4~ c d e |")});
        bool continues = true;
        EXPECT_TRUE(shift(*score, 2, false, 1, &continues));
        EXPECT_FALSE(continues);
        // One diatonic step takes both tied c up to 74. The third 74 is the untouched d, which the
        // tie does not reach.
        EXPECT_EQ(transposeTestPitches(scoreCommandTestVoice(*score)), "74 74 74 76");
    }
    {
        SCOPED_TRACE("a shift out of range");
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c'''' d e f |")});
        bool continues = true;
        EXPECT_FALSE(shift(*score, 2, true, 12, &continues));
        EXPECT_FALSE(continues);
    }
}

TEST_F(ScoreTranspose, HeadsAlongTiesAndTheHeadLimit)
{
    {
        SCOPED_TRACE("a tied chord takes the head along");
        std::unique_ptr<Score> score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4~ c d e |")});
        VozOvudo* voice = scoreCommandTestVoice(*score);
        TSelection sel = transposeTestSel(transposeTestPos(0, 0, 0, 2), transposeTestPos(0, 0, 0, 2));
        int result = -1;
        step(*score, [&] {
            // Position 2 is two diatonic steps above the c, hence e, and the result is the pitch
            // of the new head, 76. The closing true extends the edit to the tied chord, which gets
            // the same head.
            result = score->ToggleHead(sel, voice, static_cast<NChord*>(voice->GetNoteObj(2)), 2, 0, true);
            score->CloseUndoCmd(QStringLiteral("Notenkopf einfügen"), 0, 0, 0);
            return true;
        }, "Notenkopf einfügen");
        EXPECT_EQ(result, 76);
        EXPECT_EQ(transposeTestPitches(voice), "72/76 72/76 74 76");
    }
    {
        SCOPED_TRACE("no sixteenth head");
        std::unique_ptr<Score> score = scoreCommandTestScore(
            {QStringLiteral("treble 4/4 <c d e f g a b c' d' e' f' g' a' b' c''>1 |")});
        // Two octaves of neighbouring steps from c to c'' fill positions 0 to 14, so the chord
        // already has the most heads allowed.
        VozOvudo* voice = scoreCommandTestVoice(*score);
        auto* chord = static_cast<NChord*>(voice->GetNoteObj(2));
        ASSERT_EQ(chord->NHeads(), 15);
        TSelection sel = transposeTestSel(transposeTestPos(0, 0, 0, 2), transposeTestPos(0, 0, 0, 2));
        // Position 15 would be a new head above the top one. The negative result becomes false,
        // which marks the edit as refused.
        step(*score, [&] { return score->ToggleHead(sel, voice, chord, 15, 0, false) >= 0; });
        EXPECT_EQ(chord->NHeads(), 15);
        // Taking one away is allowed and named.
        step(*score, [&] { return score->ToggleHead(sel, voice, chord, 14, 0, false) == -1; }, "Notenkopf entfernen");
        // Read from the voice again and not through the earlier pointer, in case undo and redo
        // have replaced the object.
        EXPECT_EQ(static_cast<NChord*>(voice->GetNoteObj(2))->NHeads(), 14);
    }
}

} // namespace
