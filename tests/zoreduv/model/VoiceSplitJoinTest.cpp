// Splitting a voice into the voice of the next system and joining it back.
#include "../fileformat/XmlStateFixture.h"
#include "ScoreText.h"

#include "fileformat/XmlNode.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

namespace {

const int splitJoinQuarter = TTime::WHOLE / 4;

} // namespace

// A score of two systems: the music and an empty system that the split fills.
class VoiceSplitJoin : public XmlStateTest
{
protected:
    VoiceSplitJoin() { score.paperWidth = 21000; }

    System* add(const QString& text)
    {
        System* sys = scoretext::system(text, &score);
        sys->kind = System::KindNormal;
        score.systems.append(sys);
        scoretext::staveLayouts(&score, 1);
        return sys;
    }

    static VozOvudo* voice(System* sys, int stave = 0, int v = 0) { return sys->staves.at(stave)->voices.at(v); }

    // Everything the voice holds: its stored form, and per object the time, the
    // signatures in effect, the ties and the attached barlines.
    static QByteArray dump(const VozOvudo& v)
    {
        XmlNode top = XmlNode::createTopNode("dump");
        const_cast<VozOvudo&>(v).WriteZRDX(top, nullptr, -1);
        QByteArray out = top.toByteArray(false);
        for (const NoteObj* o : v.objects) {
            out += QStringLiteral("\n%1 t=%2 clef=%3 key=%4 meter=%5")
                       .arg(o->Type())
                       .arg(o->time.Value())
                       .arg(int((unsigned char)o->clef))
                       .arg(int(o->key.Code()))
                       .arg(o->meter.Word())
                       .toUtf8();
            if (o->IsChord()) {
                const auto* c = static_cast<const NChord*>(o);
                out += QStringLiteral(" ties=%1%2").arg(c->TieFlag(false)).arg(c->TieFlag(true)).toUtf8();
            }
        }
        return out + "\n" + scoretext::shape(v).toUtf8();
    }

    Score score;
};

TEST_F(VoiceSplitJoin, SplitThenJoinGivesBackTheVoice)
{
    struct Case
    {
        const char* text;
        int quarters;   // split time
        int order;
        const char* first;    // shapes after the split
        const char* second;
    };
    const Case cases[] = {
        {"treble 4/4 c4 d e f | g a b c' |", 4, 7, "CMnnnn'", "Cnnnn'"},
        // A tie across the split and a key other than C: the key goes along.
        {"treble key:8 3/4 c4 d e~ | e f g |", 3, 7, "CKMnnn'", "CKnnn'"},
        // A repEndBegin barline: repEnd stays, repBegin begins the next system.
        {"treble 4/4 c4 d e f :|: g a b c' |", 4, 7, "CMnnnn|", "C|nnnn'"},
        // A repEnd barline at the split stays; a repBegin before it goes along.
        {"treble 4/4 c4 d e f :| g a b c' |", 4, 0, "CMnnnn|", "Cnnnn'"},
        {"treble 4/4 c4 d e f |: g a b c' |", 4, 7, "CMnnnn", "C|nnnn'"},
        // A clef change before the split point stays with the first part; the next
        // system starts with its own clef.
        // (The formatting hangs the bar line on a clef that stands at it.)
        {"treble 4/4 c2 d2 | bass e1 |", 4, 7, "CMnnC'", "Cn'"},
        {"treble 4/4 c2 d2 | bass e1 |", 4, 0, "CMnn", "Cn'"},
        // At time 0 behind a leading clef: the clef stays.
        {"treble 4/4 c4 d e f |", 0, 0, "C", "Mnnnn'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        System* one = add(QString::fromLatin1(c.text));
        System* two = add(QString());
        one->SynchVoices(false, false);
        const QByteArray before = dump(*voice(one));

        voice(one)->Split(TTime::FromValue(c.quarters * splitJoinQuarter), c.order, voice(two));
        EXPECT_EQ(scoretext::shape(*voice(one)), QString::fromLatin1(c.first));
        EXPECT_EQ(scoretext::shape(*voice(two)), QString::fromLatin1(c.second));
        EXPECT_EQ(int(voice(one)->endTime), c.quarters * splitJoinQuarter);
        for (const NoteObj* o : voice(two)->objects)
            EXPECT_EQ(o->voice, voice(two));

        voice(one)->Join(voice(two));
        one->SynchVoices(false, false);
        EXPECT_EQ(voice(two)->NNoteObjs(), 0);
        EXPECT_EQ(dump(*voice(one)), before);
        qDeleteAll(score.systems);
        score.systems.clear();
    }
}

TEST_F(VoiceSplitJoin, SplitInsideAFillerCutsItAtTheTime)
{
    const int eighth = splitJoinQuarter / 2;
    struct Case
    {
        int eighths;                  // split time
        QVector<int> firstFillers;    // eighths of the fillers left behind, in order
        QVector<int> secondFillers;   // eighths of the fillers moved
    };
    const Case cases[] = {
        // A filler whole rest split at beat 3: a half on each side.
        {12, {4}, {4}},
        // At beat 2: a quarter stays and a dotted half moves.
        {10, {2}, {6}},
        // Five eighths need two rests; both stay before the split.
        {13, {4, 1}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eighths);
        System* one = add(QStringLiteral("treble 4/4 c1 | s1 |"));
        System* two = add(QString());
        voice(one)->Split(TTime::FromValue(c.eighths * eighth), 7, voice(two));
        QVector<int> first;
        QVector<int> second;
        for (const NoteObj* o : voice(one)->objects) {
            if (o->IsFiller())
                first << int(o->Duration()) / eighth;
        }
        int at = 0;
        for (const NoteObj* o : voice(two)->objects) {
            if (o->IsFiller()) {
                EXPECT_EQ(int(o->time), at);
                at += int(o->Duration());
                second << int(o->Duration()) / eighth;
            }
        }
        EXPECT_EQ(first, c.firstFillers);
        EXPECT_EQ(second, c.secondFillers);
        EXPECT_EQ(int(voice(one)->endTime), c.eighths * eighth);
        // The next system opens with the clef and, after the clean-up, no C-major key.
        EXPECT_EQ(scoretext::shape(*voice(two)).left(2), QString("Cf"));
        qDeleteAll(score.systems);
        score.systems.clear();
    }
}

TEST_F(VoiceSplitJoin, TheNextSystemTakesTheSignaturesInEffect)
{
    System* one = add(QStringLiteral("alto key:5 3/8 c8 d e | f g a |"));
    System* two = add(QString());
    voice(one)->Split(TTime::FromValue(3 * splitJoinQuarter / 2), 7, voice(two));
    VozOvudo* next = voice(two);
    ASSERT_EQ(scoretext::shape(*next), QString("CKnnn'"));
    EXPECT_TRUE(static_cast<ClefObj*>(next->GetNoteObj(0))->clefValue.IsAlto());
    EXPECT_FALSE(static_cast<ClefObj*>(next->GetNoteObj(0))->invisible);
    EXPECT_EQ(static_cast<KeyObj*>(next->GetNoteObj(1))->keyValue.Code(), 5);
    // No meter object: the stave takes the meter as its default.
    EXPECT_EQ(next->stave->defaultTime, Meter(3, 3));
    EXPECT_EQ(next->GetNoteObj(2)->meter, Meter(3, 3));
}

TEST_F(VoiceSplitJoin, JoinKeepsTheSignaturesOfTheNextSystemAtTheSeam)
{
    struct Case
    {
        const char* next;
        int key;      // code of the key object after the seam
    };
    const Case cases[] = {
        // No signatures of its own: a key and a meter object are made after the clef.
        {"treble c4 d e f |", 8},
        // Its own key object stays; the meter follows it.
        {"treble key:9 c4 d e f |", 9},
        // Its own meter: only the key is made, before it.
        {"treble 4/4 c4 d e f |", 8},
        // Nothing at the start at all: the key object goes to index 0.
        {"c4 d e f |", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        System* one = add(QStringLiteral("treble 3/4 c4 d e |"));
        System* two = add(QString::fromLatin1(c.next));
        // The next system starts in G major and 4/4.
        two->staves.at(0)->defaultKey = Key(8);
        two->staves.at(0)->defaultTime = Meter(4, 2);
        voice(two)->CalcTimes();
        voice(one)->Join(voice(two));
        const VozOvudo* v = voice(one);
        // The clef of the next system goes as redundant; whether the formatting ran
        // (it runs after a removal) decides only where the bar lines hang.
        EXPECT_EQ(scoretext::shape(*v).remove(QLatin1Char('\'')), QString("CMnnnKMnnnn"));
        EXPECT_EQ(static_cast<const KeyObj*>(v->GetNoteObj(5))->keyValue.Code(), c.key);
        EXPECT_EQ(static_cast<const MeterObj*>(v->GetNoteObj(6))->meterValue, Meter(4, 2));
        // The notes after the seam stand in the next system's key and 4/4.
        EXPECT_EQ(v->objects.last()->key.Code(), c.key);
        EXPECT_EQ(v->objects.last()->meter, Meter(4, 2));
        qDeleteAll(score.systems);
        score.systems.clear();
    }
}

TEST_F(VoiceSplitJoin, JoinMergesTheRepeatBarlines)
{
    System* one = add(QStringLiteral("treble 4/4 c4 d e f :|"));
    System* two = add(QStringLiteral("treble |: g4 a b c' |"));
    VozOvudo* next = voice(two);
    voice(one)->Join(next);
    const VozOvudo* v = voice(one);
    EXPECT_EQ(scoretext::shape(*v), QString("CMnnnn|nnnn'"));
    EXPECT_EQ(static_cast<const ExplicitBarline*>(v->GetNoteObj(6))->type, ExplicitBarline::RepEndBegin);
    EXPECT_EQ(int(v->endTime), 8 * splitJoinQuarter);
    EXPECT_TRUE(next->objects.isEmpty());
    EXPECT_EQ(int(next->endTime), 0);
}

TEST(VoiceJoin, TakesTheLyricSettingsAndStemDirectionWhereItHasNone)
{
    struct Case
    {
        int firstVerse, lastVerse;   // of this voice
        int stemDir;
        bool takesSettings;
        int expectFirst, expectLast, expectStem;
    };
    const Case cases[] = {
        {9, -1, 0, true, 1, 2, -1},    // no verses in use: everything from next
        {0, 0, 1, false, 0, 2, 1},     // own verses and stem direction stay
    };
    for (const Case& c : cases) {
        VozOvudo a(nullptr);
        VozOvudo b(nullptr);
        scoretext::fillCompact(&a, QStringLiteral("treble c4"));
        scoretext::fillCompact(&b, QStringLiteral("d4"));
        a.firstVerse = c.firstVerse;
        a.lastVerse = c.lastVerse;
        a.stemDir = qint8(c.stemDir);
        b.firstVerse = 1;
        b.lastVerse = 2;
        b.firstLine = 14;
        b.lineDist = 5;
        b.stemDir = -1;
        a.Join(&b);
        EXPECT_EQ(a.firstVerse, c.expectFirst);
        EXPECT_EQ(a.lastVerse, c.expectLast);
        EXPECT_EQ(a.stemDir, c.expectStem);
        EXPECT_EQ(a.firstLine, c.takesSettings ? 14 : 10);
        EXPECT_EQ(a.lineDist, c.takesSettings ? 5 : 3);
        EXPECT_EQ(scoretext::shape(a), QString("Cnn"));
        EXPECT_EQ(a.GetNoteObj(2)->voice, &a);
        EXPECT_EQ(int(a.endTime), 2 * splitJoinQuarter);
    }
}

TEST_F(VoiceSplitJoin, StaveSplitsEveryVoiceIntoTheTargetStave)
{
    System* one = add(QStringLiteral("treble 4/4 c4 d e f | g a b c' | & treble 4/4 c2 e | g1 |"));
    System* two = add(QString());
    voice(one, 0, 1)->stemDir = -1;
    one->staves.at(0)->SplitVoices(TTime::FromValue(4 * splitJoinQuarter), 7, two->staves.at(0));
    ASSERT_EQ(two->staves.at(0)->NVoices(), 2);
    EXPECT_EQ(scoretext::shape(*voice(one, 0, 0)), QString("CMnnnn'"));
    EXPECT_EQ(scoretext::shape(*voice(one, 0, 1)), QString("CMnn'"));
    EXPECT_EQ(scoretext::shape(*voice(two, 0, 0)), QString("Cnnnn'"));
    EXPECT_EQ(scoretext::shape(*voice(two, 0, 1)), QString("Cn'"));
    // A voice the target lacked comes with the settings of its source.
    EXPECT_EQ(voice(two, 0, 1)->stemDir, -1);
    EXPECT_EQ(voice(two, 0, 1)->stave, two->staves.at(0));
    one->staves.at(0)->Join(two->staves.at(0));
    EXPECT_EQ(scoretext::shape(*voice(one, 0, 1)), QString("CMnn'n'"));
}
