// Removal of redundant clef, key and time signatures from a voice, directly and
// as undoable deletions of a score.
#include "ScoreText.h"

#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The signatures of a voice written out: clefs by name, keys by code and mode, meters with the display flag.
std::string redundantSignsText(const VozOvudo& voice)
{
    QStringList out;
    for (const NoteObj* o : voice.objects) {
        switch (o->Type()) {
        case NoteObj::TypeClef:
            out << QStringLiteral("clef:") + static_cast<const ClefObj*>(o)->clefValue.toQString();
            break;
        case NoteObj::TypeKey: {
            const Key k = static_cast<const KeyObj*>(o)->keyValue;
            out << QStringLiteral("key:%1%2").arg(int(k.Code())).arg(k.IsMinor() ? "m" : "");
            break;
        }
        case NoteObj::TypeMeter: {
            const Meter m = static_cast<const MeterObj*>(o)->meterValue;
            out << QStringLiteral("%1/%2%3").arg(m.Numerator()).arg(m.Denominator()).arg(m.IsAllaBreve() ? "C" : "");
            break;
        }
        default:
            out << QStringLiteral("n");
            break;
        }
    }
    return out.join(QLatin1Char(' ')).toStdString();
}

} // namespace

TEST(VoiceRedundantSignatures, RemovesWhatChangesNothingAndKeepsTheRest)
{
    struct Case
    {
        const char* text;
        const char* after;
        bool changed;
        std::function<void(VozOvudo&)> prepare;   // objects the text form cannot write
    };
    const Case cases[] = {
        // C major is the starting key; the meter at the start stays even when it is the default.
        {"treble key:7 4/4 c4 d e f", "clef:treble 4/4 n n n n", true, nullptr},
        // Under a percussion clef C major stays.
        {"clef:P3 key:7 4/4 c4", "clef:P3 key:7 4/4 n", false, nullptr},
        // Of two clefs in a row the earlier goes; the later then equals the clef before it.
        {"treble c4 bass treble d4", "clef:treble n n", true, nullptr},
        {"treble bass c4", "clef:bass n", true, nullptr},
        // A repeated key, a repeated meter further on and adjacent meters.
        {"treble key:8 c4 key:8 d", "clef:treble key:8 n n", true, nullptr},
        {"treble 3/4 c4 d e 3/4 f g a", "clef:treble 3/4 n n n n n n", true, nullptr},
        {"treble 3/4 2/4 c4 d", "clef:treble 2/4 n n", true, nullptr},
        // Two meters at the start both stay: only the adjacent pair rule applies there.
        {"treble 3/4 key:8 3/4 c4", "clef:treble 3/4 key:8 3/4 n", false, nullptr},
        // The common-time symbol after 4/4, further on, is the same meter.
        {"treble 4/4 c4 d e f g a b c'", "clef:treble 4/4 n n n n n n n n", true,
         [](VozOvudo& v) {
             Meter common(4, 2);
             common.SetAllaBreve(true);
             v.InsertElem(new MeterObj(common), 6);
             v.CalcTimes();
         }},
        // A minor after C major is a different key.
        {"treble c4 d", "clef:treble n key:7m n", false,
         [](VozOvudo& v) {
             v.InsertElem(new KeyObj(Key(Key::NEUTRAL, Key::MINOR)), 2);
             v.CalcTimes();
         }},
        // Nothing to remove.
        {"treble key:9 3/4 c4 d e", "clef:treble key:9 3/4 n n n", false, nullptr},
        {"c4 d e", "n n n", false, nullptr},
        {"", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VozOvudo voice(nullptr);
        scoretext::fillCompact(&voice, QString::fromLatin1(c.text));
        if (c.prepare)
            c.prepare(voice);
        bool changed = !c.changed;
        VozOvudo::RemoveRedundantSignatures(&voice, nullptr, TPos(), &changed);
        EXPECT_EQ(redundantSignsText(voice), std::string(c.after));
        EXPECT_EQ(changed, c.changed);
        for (int i = 0; i < voice.NNoteObjs(); ++i)
            EXPECT_EQ(voice.GetNoteObj(i)->voice, &voice);
    }
}

TEST(VoiceRedundantSignatures, TheStartingMeterIsTheStaveDefault)
{
    auto sys = std::unique_ptr<System>(scoretext::system(QStringLiteral("treble c4 d e | 3/4 f g a |")));
    VozOvudo* voice = sys->staves.at(0)->voices.at(0);
    sys->staves.at(0)->defaultTime = Meter(3, 2);
    voice->CalcTimes();
    bool changed = false;
    // A 3/4 after notes in a stave that starts in 3/4 changes nothing.
    VozOvudo::RemoveRedundantSignatures(voice, nullptr, TPos(), &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(redundantSignsText(*voice), std::string("clef:treble n n n n n n"));
}

TEST(VoiceRedundantSignatures, OnlyAChangeReformatsTheSystem)
{
    // Without barline marks the voice has no implicit barlines until it is formatted.
    Score score;
    score.paperWidth = 21000;
    for (const char* text : {"treble 4/4 c4 d e f g a b c'", "treble key:7 4/4 c4 d e f g a b c'"}) {
        SCOPED_TRACE(text);
        System* sys = scoretext::system(QString::fromLatin1(text), &score);
        sys->kind = System::KindNormal;
        score.systems.append(sys);
        VozOvudo* voice = sys->staves.at(0)->voices.at(0);
        bool changed = false;
        VozOvudo::RemoveRedundantSignatures(voice, nullptr, TPos(), &changed);
        EXPECT_EQ(scoretext::shape(*voice), changed ? QString("CMnnnn'nnnn'") : QString("CMnnnnnnnn"));
    }
}

TEST(VoiceRedundantSignatures, WithAScoreEveryRemovalIsUndoneWithTheStep)
{
    std::unique_ptr<Score> score(new Score);
    System* sys = scoretext::system(QStringLiteral("treble key:7 4/4 c4 d e f | bass bass 4/4 g a b c' |"), score.get());
    score->systems.append(sys);
    scoretext::staveLayouts(score.get(), 1);
    score->Synchronize(0);
    score->UpdateScoreNode(6);
    VozOvudo* voice = sys->staves.at(0)->voices.at(0);
    const std::string before = redundantSignsText(*voice);
    const QByteArray treeBefore = score->xmlTree.toByteArray();

    bool changed = false;
    VozOvudo::RemoveRedundantSignatures(voice, score.get(), TPos(0, 0, 0, 0, 0, 0, 0), &changed);
    score->CloseUndoCmd(QStringLiteral("Löschen"), 0, 0, 0);
    EXPECT_TRUE(changed);
    // key:7 and one of the bass clefs and the repeated 4/4 go.
    EXPECT_EQ(redundantSignsText(*voice), std::string("clef:treble 4/4 n n n n clef:bass n n n n"));
    // One delete command per removal, all in the one step.
    ASSERT_EQ(score->undoList.steps.size(), 1);
    EXPECT_EQ(score->undoList.steps.at(0)->commands.size(), 3);

    TSelection sel;
    ASSERT_TRUE(score->Undo(sel));
    EXPECT_EQ(redundantSignsText(*voice), before);
    EXPECT_EQ(score->xmlTree.toByteArray(), treeBefore);
    ASSERT_TRUE(score->Redo(sel));
    EXPECT_EQ(redundantSignsText(*voice), std::string("clef:treble 4/4 n n n n clef:bass n n n n"));
}
