/*
 * Checks what Score::InsertSignature does to the notes, the existing signatures and the stave
 * default when a clef, key or time signature is put at a position in a voice. Each test builds a
 * score from text and runs the edit through step(), which also undoes and redoes it. The voice is
 * then compared as a string of object kinds, of stored pitches or of sounding pitches. The last
 * two are read separately because a key change can alter one and keep the other. The transpose
 * settings decide which one stays, so the fixture resets them before each test.
 */
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "base/ZoreduvPropsGeneral.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The sounding pitches of every chord of a voice, in order, and the stored head pitches.
QString signaturesTestSound(const VozOvudo& voice)
{
    QStringList out;
    for (const NoteObj* o : voice.objects) {
        // Signatures are skipped, so entry i is the i-th chord and an inserted key does not shift
        // the lists being compared.
        if (o->Type() != NoteObj::TypeChord)
            continue;
        const auto* c = static_cast<const NChord*>(o);
        QStringList heads;
        for (int h = 0; h < c->NHeads(); ++h)
            heads << QString::number(c->ChromaticPitch(h, false));
        out << heads.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char(' '));
}

// Writes step/alteration for each head, with commas inside a chord and spaces between chords. The
// step counts from the tonic of the key in effect: g is 4 in C major but 0 in G major, although it
// sounds the same.
QString signaturesTestPitches(const VozOvudo& voice)
{
    QStringList out;
    for (const NoteObj* o : voice.objects) {
        if (o->Type() != NoteObj::TypeChord)
            continue;
        const auto* c = static_cast<const NChord*>(o);
        QStringList heads;
        for (int h = 0; h < c->NHeads(); ++h)
            heads << QStringLiteral("%1/%2").arg(c->heads[h].Pitch()).arg(c->heads[h].Alter());
        out << heads.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char(' '));
}

// An argument set to unchanged requests no signature of that kind, so a key or a time signature
// can be inserted alone. For keys the tests pass Key::UNCHANGED.
Clef signaturesTestNoClef()
{
    Clef c;
    c.SetUnchanged();
    return c;
}

Meter signaturesTestNoMeter()
{
    Meter m;
    m.SetUnchanged();
    return m;
}

class ScoreSignatures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedProps = lib.propsGeneral();
        savedFillers = lib.fillersActive();
        lib.setFillersActive(Zoreduv::FillerConditions(15));
        // With both flags off a key change keeps the sound; a test that wants transposition has to
        // switch it on itself.
        transpose(false, false);
    }
    void TearDown() override
    {
        lib.setPropsGeneral(savedProps);
        lib.setFillersActive(savedFillers);
    }
    void transpose(bool key, bool clef)
    {
        // Setting the properties replaces the whole set, so the current one is read first and only
        // the two flags differ.
        ZoreduvPropsGeneral props = lib.propsGeneral();
        props.transposeKey = key;
        props.transposeClef = clef;
        lib.setPropsGeneral(props);
    }

    // One undo step around edit, undone and redone with the voices and the kept tree compared.
    void step(Score& score, const std::function<void()>& edit)
    {
        const ScoreCommandTestDump before = scoreCommandTestDump(score);
        const QString shapeBefore = scoretext::shape(*scoreCommandTestVoice(score));
        const QString soundBefore = signaturesTestPitches(*scoreCommandTestVoice(score));
        edit();
        // Closes the step, so that the single Undo below has to take back the whole edit.
        score.CloseUndoCmd(QStringLiteral("Vorzeichen"), 0, 0, 0);
        const ScoreCommandTestDump after = scoreCommandTestDump(score);
        EXPECT_EQ(after.kept.toStdString(), after.model.toStdString());
        const QString shapeAfter = scoretext::shape(*scoreCommandTestVoice(score));
        const QString soundAfter = signaturesTestPitches(*scoreCommandTestVoice(score));
        TSelection sel;
        // An edit that leaves the dump as it was gets only the comparison of kept tree and model
        // above.
        if (after != before) {
            // A failing ASSERT leaves step() only; the calling test still runs on.
            ASSERT_TRUE(score.Undo(sel));
            EXPECT_TRUE(scoreCommandTestDump(score) == before);
            EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(score)).toStdString(), shapeBefore.toStdString());
            EXPECT_EQ(signaturesTestPitches(*scoreCommandTestVoice(score)).toStdString(), soundBefore.toStdString());
            // The redo leaves the score edited, so callers can check the result after step(), and
            // one more Undo takes back the same edit.
            ASSERT_TRUE(score.Redo(sel));
            EXPECT_TRUE(scoreCommandTestDump(score) == after);
            EXPECT_EQ(scoretext::shape(*scoreCommandTestVoice(score)).toStdString(), shapeAfter.toStdString());
            EXPECT_EQ(signaturesTestPitches(*scoreCommandTestVoice(score)).toStdString(), soundAfter.toStdString());
        }
    }

    Zoreduv lib;
    ZoreduvPropsGeneral savedProps;
    Zoreduv::FillerConditions savedFillers;
};

TEST_F(ScoreSignatures, SignaturesAlreadyInEffectDeleteTheRedundantObjects)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | treble key:7 4/4 g a b c' |")});
    VozOvudo* voice = scoreCommandTestVoice(*score);
    ASSERT_EQ(scoretext::shape(*voice).remove(QLatin1Char('\'')).toStdString(), std::string("CMnnnnCKMnnnn"));
    // The position lies behind the repeated clef, key and time signature, so the deletion has to
    // reach back to objects in front of it.
    TPos pos(0, 0, 0, 10, 0, 0, 0);
    // Starts with the opposite of the expected value, which proves that the call writes the flag.
    bool changed = false;
    step(*score, [&] {
        EXPECT_TRUE(score->InsertSignature(pos, Clef::createTreble(), Key(7), Meter(4, 2), -1, -1, &changed));
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(scoretext::shape(*voice).remove(QLatin1Char('\'')).toStdString(), std::string("CMnnnnnnnn"));
}

TEST_F(ScoreSignatures, ATimeSignatureAtTheStartChangesTheStaveDefault)
{
    auto score = scoreCommandTestScore({QStringLiteral("c4 d e f | g a b c' |")});
    Stave* stave = score->systems.at(0)->GetStave(0);
    VozOvudo* voice = scoreCommandTestVoice(*score);
    TPos pos(0, 0, 0, 0, 0, 0, 0);
    step(*score, [&] {
        score->InsertSignature(pos, signaturesTestNoClef(), Key(Key::UNCHANGED), Meter(3, 2), -1, -1, nullptr);
    });
    EXPECT_EQ(stave->defaultTime, Meter(3, 2));
    EXPECT_EQ(voice->GetNoteObj(0)->Type(), int(NoteObj::TypeMeter));
    TSelection sel;
    // step() ended with a redo, so this takes the insertion back again and must also reset the
    // stave default.
    ASSERT_TRUE(score->Undo(sel));
    EXPECT_NE(stave->defaultTime, Meter(3, 2));
}

TEST_F(ScoreSignatures, AKeyChangeKeepsTheSoundOrTransposes)
{
    struct Case
    {
        const char* name;
        bool transposeKey;
        int key;
        const char* pitches;   // stored head pitch/alteration after the change
    };
    // The new step is the old one minus the tonic step. For G major that is 4: g gives 4 - 4 = 0,
    // and f gives 3 - 4 = -1 with alteration -1, as the key has F sharp there. For tonic step 7, g
    // gives 4 - 7 = -3 with alteration 1, a semitone above the key's own note.
    const Case cases[] = {
        // C major to G major: the heads are re-spelt, F becomes the lowered seventh.
        {"kept sound", false, 8, "0/0 1/0 2/0 3/0 0/0 1/0 2/0 -1/-1"},
        // With transposeKey the notes up to the next key change move by seven semitones; the
        // stored steps stay, so their sound rises with the new tonic.
        {"transposed", true, 8, "0/0 1/0 2/0 3/0 4/0 5/0 6/0 3/0"},
        // Into the key with code 0 the tonic step is 7.
        {"tonic step 7", false, 0, "0/0 1/0 2/0 3/0 -3/1 -2/1 -1/1 -4/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transpose(c.transposeKey, false);
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g a b f |")});
        VozOvudo* voice = scoreCommandTestVoice(*score);
        const QString soundBefore = signaturesTestSound(*voice);
        // Clef, time signature and four notes fill 0 to 5, so the key goes in front of g and the
        // first four chords stay as they are.
        TPos pos(0, 0, 0, 6, 0, 0, 0);
        step(*score, [&] {
            score->InsertSignature(pos, signaturesTestNoClef(), Key(static_cast<unsigned char>(c.key)),
                                   signaturesTestNoMeter(), -1, -1, nullptr);
        });
        ASSERT_EQ(voice->GetNoteObj(6)->Type(), int(NoteObj::TypeKey));
        EXPECT_EQ(signaturesTestPitches(*voice).toStdString(), std::string(c.pitches));
        const QString soundAfter = signaturesTestSound(*voice);
        const QStringList before = soundBefore.split(QLatin1Char(' '));
        const QStringList after = soundAfter.split(QLatin1Char(' '));
        ASSERT_EQ(before.size(), after.size());
        for (int i = 0; i < before.size(); ++i) {
            // Chords 0 to 3 stand in front of the new key and never shift. Each chord has one
            // head, so its entry converts to a single number.
            const int shift = c.transposeKey && i >= 4 ? 7 : 0;
            EXPECT_EQ(after.at(i).toInt(), before.at(i).toInt() + (c.key == 8 ? shift : 0)) << i;
        }
    }
}

TEST_F(ScoreSignatures, AChordThatWouldLeaveTheMidiRangeIsLeftWhole)
{
    // The second chord's top head lies above the MIDI range already; the chord keeps every head.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 q:0,60 e f |")});
    VozOvudo* voice = scoreCommandTestVoice(*score);
    TPos pos(0, 0, 0, 2, 0, 0, 0);
    step(*score, [&] {
        score->InsertSignature(pos, signaturesTestNoClef(), Key(8), signaturesTestNoMeter(), -1, -1, nullptr);
    });
    // The other notes are still re-spelt for G major: c becomes 0 - 4 = -4 and e becomes 2 - 4 =
    // -2. The chord between them keeps its stored steps 0 and 60, including the lower head.
    EXPECT_EQ(signaturesTestPitches(*voice).toStdString(), std::string("-4/0 0/0,60/0 -2/0 -1/-1"));
}

TEST_F(ScoreSignatures, AGroupKeepsTheOrderClefKeyTime)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d e f | g a b c' |")});
    VozOvudo* voice = scoreCommandTestVoice(*score);
    const QString soundBefore = signaturesTestSound(*voice);
    TPos pos(0, 0, 0, 6, 0, 0, 0);
    bool changed = true;
    step(*score, [&] { score->InsertSignature(pos, Clef::createBass(), Key(6), Meter(3, 2), -1, -1, &changed); });
    EXPECT_FALSE(changed);
    // Ten letters reach just past the new group: two signatures, four notes, the three inserted
    // objects and the first note behind them.
    EXPECT_EQ(scoretext::shape(*voice).remove(QLatin1Char('\'')).left(10).toStdString(), std::string("CMnnnnCKMn"));
    // Every note keeps its sound under the new key and the bass clef.
    EXPECT_EQ(signaturesTestSound(*voice).toStdString(), soundBefore.toStdString());
}

} // namespace
