// Removal of signatures that change nothing, directly and as undoable commands of a score.
#include "ScoreText.h"

#include "document/Score.h"
#include "edit/TPos.h"
#include "edit/TSelection.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString redundantSignaturesTypes(const VozOvudo& voice)
{
    return scoretext::shape(voice).remove(QLatin1Char('\''));
}

} // namespace

TEST(VoiceRedundantSignaturesTest, RemovesAdjacentAndUnchangedSignatures)
{
    struct Case {
        const char* text;
        const char* before;
        const char* after;
        bool changed;
    };
    const Case cases[] = {
        // C major at the start is the starting key; the meter at the start stays even when it is the
        // stave's default meter.
        {"treble key:7 4/4 c4", "CKMn", "CMn", true},
        // Two clefs in a row: the first goes; then a clef equal to the one in effect goes.
        {"treble bass c4 bass d", "CCnCn", "Cnn", true},
        // A common-time symbol after 4/4 further on changes nothing.
        {"treble 4/4 c4 d e f C g", "CMnnnnMn", "CMnnnnn", true},
        // Adjacent keys: the later stays, and is compared with the key before the pair.
        {"treble key:8 c4 key:9 key:8 d", "CKnKKn", "CKnn", true},
        // Nothing to remove.
        {"treble c4 d e", "Cnnn", "Cnnn", false},
    };
    for (const Case& c : cases) {
        Score score;
        std::unique_ptr<System> sys(scoretext::system(QString::fromLatin1(c.text), &score));
        scoretext::staveLayouts(&score, 1);
        VozOvudo* voice = sys->staves.at(0)->voices.at(0);
        ASSERT_EQ(redundantSignaturesTypes(*voice), QString::fromLatin1(c.before)) << c.text;
        bool changed = !c.changed;
        VozOvudo::RemoveRedundantSignatures(voice, nullptr, TPos(), &changed);
        EXPECT_EQ(redundantSignaturesTypes(*voice), QString::fromLatin1(c.after)) << c.text;
        EXPECT_EQ(changed, c.changed) << c.text;
    }
}

TEST(VoiceRedundantSignaturesTest, CMajorUnderAPercussionClefStays)
{
    Score score;
    std::unique_ptr<System> sys(scoretext::system(QStringLiteral("key:7 c4"), &score));
    VozOvudo* voice = sys->staves.at(0)->voices.at(0);
    voice->InsertElem(new ClefObj(Clef(Clef::FORM_PERCUSSION)), 0);
    voice->CalcTimes();
    ASSERT_EQ(voice->objects.at(1)->clef.Form(), int(Clef::FORM_PERCUSSION));
    bool changed = true;
    VozOvudo::RemoveRedundantSignatures(voice, nullptr, TPos(), &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(redundantSignaturesTypes(*voice), QStringLiteral("CKn"));
}

TEST(VoiceRedundantSignaturesTest, KeyOfAnotherModeStays)
{
    Score score;
    std::unique_ptr<System> sys(scoretext::system(QStringLiteral("treble c4 d"), &score));
    VozOvudo* voice = sys->staves.at(0)->voices.at(0);
    voice->InsertElem(new KeyObj(Key(Key::NEUTRAL, Key::MINOR)), 2);   // A minor after C major
    bool changed = true;
    VozOvudo::RemoveRedundantSignatures(voice, nullptr, TPos(), &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(redundantSignaturesTypes(*voice), QStringLiteral("CnKn"));
}

TEST(VoiceRedundantSignaturesTest, WithAScoreEveryRemovalIsUndoneWithTheStep)
{
    Score score;
    System* sys = scoretext::system(QStringLiteral("treble key:7 4/4 c4 d e f | bass bass g a b c' |"), &score);
    sys->score = &score;
    score.systems.append(sys);
    scoretext::staveLayouts(&score, 1);
    score.Synchronize(0);
    score.UpdateScoreNode(6);
    VozOvudo* voice = sys->staves.at(0)->voices.at(0);
    const QString before = redundantSignaturesTypes(*voice);
    ASSERT_EQ(before, QStringLiteral("CKMnnnnCCnnnn"));
    const QByteArray treeBefore = score.xmlTree.toByteArray();

    bool changed = false;
    VozOvudo::RemoveRedundantSignatures(voice, &score, TPos(0, 0, 0, 0, 0, 0, 0), &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(redundantSignaturesTypes(*voice), QStringLiteral("CMnnnnCnnnn"));
    score.CloseUndoCmd(QStringLiteral("Aufräumen"), 0, 0, 0);

    TSelection sel;
    ASSERT_TRUE(score.Undo(sel));
    score.UpdateSystemsFrom(0, false);
    EXPECT_EQ(redundantSignaturesTypes(*voice), before);
    EXPECT_EQ(score.xmlTree.toByteArray(), treeBefore);
    ASSERT_TRUE(score.Redo(sel));
    EXPECT_EQ(redundantSignaturesTypes(*voice), QStringLiteral("CMnnnnCnnnn"));
}
