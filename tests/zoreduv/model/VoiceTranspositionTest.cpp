// Transposing a range of a voice by an interval or by semitones, with the
// check-only entries, and the removal of redundant signatures that follows it.
#include "ScoreText.h"

#include "base/Interval.h"
#include "model/KeyObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The key codes of the key objects of a voice, in order.
QVector<int> voiceTransposeKeys(const VozOvudo& voice)
{
    QVector<int> out;
    for (const NoteObj* o : voice.objects) {
        if (o->Type() == NoteObj::TypeKey)
            out.append(static_cast<const KeyObj*>(o)->keyValue.Code());
    }
    return out;
}

// The lowest head pitch of every chord of a voice, in order.
QVector<int> voiceTransposePitches(const VozOvudo& voice)
{
    QVector<int> out;
    for (const NoteObj* o : voice.objects) {
        if (o->IsChord())
            out.append(static_cast<const NChord*>(o)->heads[0].Pitch());
    }
    return out;
}

// The object types of a voice without the implicit barlines that formatting adds.
QString voiceTransposeTypes(const VozOvudo& voice)
{
    return scoretext::shape(voice).remove(QLatin1Char('\''));
}

class VoiceTranspositionTest : public ::testing::Test
{
protected:
    VozOvudo* make(const QString& text)
    {
        System* sys = scoretext::system(text, &score);
        sys->score = &score;
        score.systems.append(sys);
        scoretext::staveLayouts(&score, sys->NStaves());
        return sys->staves.at(0)->voices.at(0);
    }

    Score score;
};

const Interval voiceTransposeMajorSecondUp(1, Interval::MAJOR, true);
const Interval voiceTransposeMinorSecondUp(1, Interval::MINOR, true);

} // namespace

TEST_F(VoiceTranspositionTest, WholeVoiceKeyInsertedOrTransposedAndHeadsFollowTheTonic)
{
    struct Case {
        const char* text;
        Interval interval;
        const char* types;
        QVector<int> keys;
        QVector<int> pitches;
    };
    const Case cases[] = {
        // C major up a major second: D major after the clef, the stored pitches stay, no key at the end.
        {"treble c4 d e f", voiceTransposeMajorSecondUp, "CKnnnn", {9}, {0, 1, 2, 3}},
        // B major up a minor second: C major, every pitch one octave of steps higher; the C major key
        // at the start is redundant and goes.
        {"treble key:12 q:0 q:1 q:2 q:3", voiceTransposeMinorSecondUp, "Cnnnn", {}, {7, 8, 9, 10}},
        // A key object at the start is transposed instead of a new one.
        {"treble key:8 q:0 q:1", voiceTransposeMajorSecondUp, "CKnn", {10}, {0, 1}},
        // No clef: the key goes to the front.
        {"c4 d", voiceTransposeMajorSecondUp, "Knn", {9}, {0, 1}},
    };
    for (const Case& c : cases) {
        VozOvudo* voice = make(QString::fromLatin1(c.text));
        EXPECT_TRUE(voice->Transpose(0, voice->NNoteObjs(), c.interval, false)) << c.text;
        EXPECT_EQ(voiceTransposeTypes(*voice), QString::fromLatin1(c.types)) << c.text;
        EXPECT_EQ(voiceTransposeKeys(*voice), c.keys) << c.text;
        EXPECT_EQ(voiceTransposePitches(*voice), c.pitches) << c.text;
    }
}

TEST_F(VoiceTranspositionTest, MiddleBarsGetTheTransposedKeyAndTheOldKeyAfterThem)
{
    VozOvudo* voice = make(QStringLiteral("treble 4/4 c4 d e f | g a b c' | d' e' f' g' |"));
    ASSERT_EQ(voiceTransposeTypes(*voice), QStringLiteral("CMnnnnnnnnnnnn"));
    EXPECT_TRUE(voice->Transpose(6, 10, voiceTransposeMajorSecondUp, false));
    EXPECT_EQ(voiceTransposeTypes(*voice), QStringLiteral("CMnnnnKnnnnKnnnn"));
    EXPECT_EQ(voiceTransposeKeys(*voice), QVector<int>({9, 7}));
    EXPECT_EQ(voiceTransposePitches(*voice), QVector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(VoiceTranspositionTest, KeyChangeInsideTheRangeSetsTheShiftOfTheHeadsAfterIt)
{
    // C major up a minor second is D flat major (shift 0); B major up a minor second is C major (shift 7).
    VozOvudo* voice = make(QStringLiteral("treble c4 d key:12 q:2 q:3"));
    EXPECT_TRUE(voice->Transpose(0, voice->NNoteObjs(), voiceTransposeMinorSecondUp, false));
    EXPECT_EQ(voiceTransposeTypes(*voice), QStringLiteral("CKnnKnn"));
    EXPECT_EQ(voiceTransposeKeys(*voice), QVector<int>({2, 7}));
    EXPECT_EQ(voiceTransposePitches(*voice), QVector<int>({0, 1, 9, 10}));
}

TEST_F(VoiceTranspositionTest, KeyChangeAtTheRangeEndStaysUnlessTheScoreTransposesTheStave)
{
    // A range that ends with a key change: left alone unless the score's transposition works through
    // the stave (it then carries on into the following music itself).
    for (const bool transposing : {false, true}) {
        score.isTransposing = transposing;
        VozOvudo* voice = make(QStringLiteral("treble c4 d key:12"));
        EXPECT_TRUE(voice->Transpose(0, voice->NNoteObjs(), voiceTransposeMinorSecondUp, false));
        EXPECT_EQ(voiceTransposeTypes(*voice), QStringLiteral("CKnnK")) << transposing;
        EXPECT_EQ(voiceTransposeKeys(*voice), QVector<int>({2, transposing ? 7 : 12})) << transposing;
    }
    score.isTransposing = false;

    // Inside a voice the restored key before an untouched key change is redundant and goes.
    VozOvudo* voice = make(QStringLiteral("treble c4 d key:12 q:2 q:3"));
    EXPECT_TRUE(voice->Transpose(0, 4, voiceTransposeMinorSecondUp, false));
    EXPECT_EQ(voiceTransposeTypes(*voice), QStringLiteral("CKnnKnn"));
    EXPECT_EQ(voiceTransposeKeys(*voice), QVector<int>({2, 12}));
    EXPECT_EQ(voiceTransposePitches(*voice), QVector<int>({0, 1, 2, 3}));
}

TEST_F(VoiceTranspositionTest, BySemitonesSpellsTheKeyAndShiftsTheHeads)
{
    struct Case {
        int amount;
        int stepCode;
        int key;
        int shift;
    };
    const Case cases[] = {
        {2, 0, 9, 0},     // D major
        {1, 0, 2, 0},     // D flat major
        {1, 1, 14, 0},    // C sharp major with the sharp spelling
        {6, 0, 1, 0},     // G flat major
        {6, 1, 13, 0},    // F sharp major
        {-1, 0, 0, -7},   // C flat major, one octave of steps down
        {-1, 1, 12, -7},  // B major
        {12, 0, 7, 7},    // an octave up: C major again, the heads one octave up (the key is redundant)
    };
    for (const Case& c : cases) {
        VozOvudo* voice = make(QStringLiteral("treble c4 e"));
        EXPECT_TRUE(voice->TransposeSteps(0, voice->NNoteObjs(), c.amount, c.stepCode, false)) << c.amount;
        EXPECT_EQ(voiceTransposeKeys(*voice), c.key == 7 ? QVector<int>() : QVector<int>({c.key}))
            << c.amount << " " << c.stepCode;
        EXPECT_EQ(voiceTransposePitches(*voice), QVector<int>({c.shift, 2 + c.shift})) << c.amount;
    }
}

TEST_F(VoiceTranspositionTest, ChordLeavingThePitchRangeFailsTheCheckAndCheckingChangesNothing)
{
    // In treble clef pitch 0 is MIDI 72 and pitch 32 is MIDI 127: an octave up, the head at 26 leaves
    // the range, the one at 24 does not.
    VozOvudo* voice = make(QStringLiteral("treble c4 q:24,26 d"));
    const QString types = voiceTransposeTypes(*voice);
    EXPECT_FALSE(voice->TransposeStepsWrapper(0, voice->NNoteObjs(), 12, 0));
    EXPECT_FALSE(voice->TransposeSteps(0, voice->NNoteObjs(), 12, 0, true));
    EXPECT_EQ(voiceTransposeTypes(*voice), types);
    EXPECT_EQ(voiceTransposePitches(*voice), QVector<int>({0, 24, 1}));
    // A range without that chord passes, and so does a step that keeps it inside.
    EXPECT_TRUE(voice->TransposeStepsWrapper(0, 2, 12, 0));
    EXPECT_TRUE(voice->TransposeByInterval(0, voice->NNoteObjs(), voiceTransposeMajorSecondUp));
    EXPECT_EQ(voiceTransposeTypes(*voice), types);

    // Applied anyway, the chord keeps its pitch from the first head that would leave the range on;
    // its heads stay in pitch order.
    EXPECT_TRUE(voice->TransposeSteps(0, voice->NNoteObjs(), 12, 0, false));
    EXPECT_EQ(voiceTransposeKeys(*voice), QVector<int>());
    EXPECT_EQ(voiceTransposePitches(*voice), QVector<int>({7, 26, 8}));
    const auto* chord = static_cast<const NChord*>(voice->objects.at(2));
    EXPECT_EQ(scoretext::pitchesOf(*chord), QVector<int>({26, 31}));
}
