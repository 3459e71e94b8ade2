// The legacy native score stream: a score written, read and written again
// byte for byte, the revision markers, and damaged or foreign streams refused
// with a message and no score.
#include "../drawobj/DrawObjFixture.h"
#include "LegacyStreamSupport.h"

#include "drawobj/CGroupObj.h"
#include "drawobj/CSvgObj.h"
#include "layout/CStaveLayout.h"
#include "model/MeterObj.h"
#include "model/NoteObjLegacy.h"
#include "scoredoc/ScoreFileContainer.h"

#include <functional>
#include <string>

namespace scorelegacystreamtest {

using legacystreamsupport::loadScore;
using legacystreamsupport::storeScore;

QStringList messages;

void capture(const QString& text)
{
    messages << text;
}

} // namespace scorelegacystreamtest

class ScoreLegacyStreamTest : public DrawObjTest
{
protected:
    void SetUp() override
    {
        DrawObjTest::SetUp();
        scorelegacystreamtest::messages.clear();
        previous = ScoreFileContainer::setMessageHandler(&scorelegacystreamtest::capture);
    }
    void TearDown() override
    {
        ScoreFileContainer::setMessageHandler(previous);
        LegacyNoteRecords::resetState();
        DrawObjTest::TearDown();
    }

    // A score of two systems with info strings, bar-number settings, margins, a preferred channel
    // and a tagged drawing object.
    void makeRichScore()
    {
        makeScore({"treble 4/4 c4 d4 e4 f4 | ; bass 4/4 c2 g,2 |", "treble g4 a4 b4 c'4 | ; bass c1 |"});
        score->author = L"Anna";
        score->keywords = L"Lied";
        score->comment = L"Abend";
        score->spacingRel = 90;
        score->barNumbersX = -5;
        score->barNumbersY = 20;
        score->barInterval = 4;
        score->barNumbersLineColor = 0x00123456;
        score->firstPageNumber = 3;
        for (int& m : score->marginsOdd)
            m = 1500;
        std::copy(score->marginsOdd, score->marginsOdd + 4, score->marginsEven);
        score->layout.StaveLayout(1)->sounds.first().preferredChannel = 10;
        score->layout.StaveLayout(1)->name = L"Bass";
        // Reading makes equal descriptions unique; these already are.
        score->layout.StaveLayout(0)->description = L"Oben";
        score->layout.StaveLayout(1)->description = L"Unten";
        auto* line = attach<TestRangeObj>(note(1, 3));
        line->SetNoteRange(2);
        line->tag = 2 * 4096 + 3;
        attach<TestPointObj>(note(0, 3))->p1 = QPoint(4, -30);
    }

    ScoreFileContainer::MessageHandler previous = nullptr;
};

TEST_F(ScoreLegacyStreamTest, WrittenReadAndWrittenAgainByteForByte)
{
    using namespace scorelegacystreamtest;
    for (const int fileType : {5, 7}) {
        SCOPED_TRACE(fileType);
        makeRichScore();
        score->fileType = fileType;
        const QStringList music = scoretext::compactSystems(*score);
        const QByteArray first = storeScore(*score);
        EXPECT_EQ(first.left(8), QByteArray(fileType == 7 ? "zrd3-v:b" : "zrd3-v:a"));
        EXPECT_EQ(lostFeatureCount(), 0);

        std::unique_ptr<Score> back(loadScore(first));
        ASSERT_TRUE(back) << messages.join('\n').toStdString();
        EXPECT_EQ(back->fileType, fileType);
        EXPECT_EQ(scoretext::compactSystems(*back), music);
        EXPECT_EQ(back->author, L"Anna");
        EXPECT_EQ(back->comment, L"Abend");
        EXPECT_EQ(back->spacingRel, 90);
        EXPECT_EQ(back->barNumbersX, -5);
        EXPECT_EQ(back->barInterval, 4);
        EXPECT_EQ(back->barNumbersLineColor, 0x00123456u);
        EXPECT_EQ(back->firstPageNumber, 3);
        EXPECT_EQ(back->marginsEven[2], 1500);
        EXPECT_EQ(back->layout.StaveLayout(1)->sounds.first().preferredChannel, 10);
        EXPECT_EQ(back->layout.StaveLayout(1)->name, L"Bass");
        const NoteObj* owner = back->System(1)->GetStave(0)->GetVoice(0)->GetNoteObj(3);
        ASSERT_EQ(owner->NDrawObjs(), 1);
        EXPECT_EQ(owner->GetDrawObj(0)->tag, 2 * 4096 + 3);
        EXPECT_EQ(owner->GetDrawObj(0)->NoteRange(), 2);
        EXPECT_EQ(storeScore(*back).toHex(), first.toHex());
        EXPECT_EQ(back->layout.autoPlacementVersion, 2) << "nothing in it is placed automatically";
        EXPECT_FALSE(back->xmlTree.isEmpty());
    }
}

TEST_F(ScoreLegacyStreamTest, MarkersAndDamageAreChecked)
{
    using namespace scorelegacystreamtest;
    makeRichScore();
    const QByteArray good = storeScore(*score);
    struct Case {
        const char* what;
        QByteArray bytes;
        int fileType;   // -1: refused
    };
    const int half = good.size() / 2;
    const Case cases[] = {
        {"a later letter reads as the latest revision", QByteArray(good).replace(7, 1, "c"), 7},
        {"a capital letter is no revision", QByteArray(good).replace(7, 1, "A"), -1},
        {"an unknown marker", QByteArray(good).replace(4, 4, "/r02"), -1},
        {"a wrong magic word", QByteArray(good).replace(0, 4, "zrd4"), -1},
        {"a stream cut in the middle", good.left(half), -1},
        {"a stream without a body", QByteArray("zrd3-v:a\0\0\0\0", 12), -1},
        {"a stream ending after its systems", good.left(good.size() - 1), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        std::unique_ptr<Score> back(loadScore(c.bytes));
        if (c.fileType < 0) {
            EXPECT_FALSE(back);
            EXPECT_EQ(messages.size(), 1);
        } else {
            ASSERT_TRUE(back);
            EXPECT_EQ(back->fileType, c.fileType);
            EXPECT_TRUE(messages.isEmpty());
        }
    }
}

// The layout's line distances measure everything on a stave: a stream whose layout has one of 0 or
// less is refused like a damaged one (opening it divided by 0 while laying out its chords).
TEST_F(ScoreLegacyStreamTest, LineDistancesOfZeroOrLessAreRefused)
{
    using namespace scorelegacystreamtest;
    struct Case {
        const char* what;
        std::function<void(CScoreLayout&)> change;
    };
    const Case cases[] = {
        {"normal distance 0", [](CScoreLayout& l) { l.normalLineDist = 0; }},
        {"normal distance below 0", [](CScoreLayout& l) { l.normalLineDist = -180; }},
        {"small distance 0", [](CScoreLayout& l) { l.smallLineDist = 0; }},
        {"page objects' distance below 0", [](CScoreLayout& l) { l.pageObjLineDist = -2; }},
    };
    makeScore({"treble 4/4 c4 d4 e4 f4 |"});
    ASSERT_TRUE(loadScore(storeScore(*score)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeScore({"treble 4/4 c4 d4 e4 f4 |"});
        c.change(score->layout);
        messages.clear();
        std::unique_ptr<Score> back(loadScore(storeScore(*score)));
        EXPECT_FALSE(back);
        EXPECT_EQ(messages.size(), 1);
    }
}

// A graphic object's horizontal alignment through the cycle of an opened "-v:b" stream: read, and
// written as "-v:a" (the kind the opening leaves). "-v:b" keeps every alignment; "-v:a" only 0
// and 1, its reader taking any other as 0: such a value is written as 0 and counted as lost, so
// that what is read back is written again byte for byte.
TEST_F(ScoreLegacyStreamTest, AnAlignmentTheOlderRevisionCannotHoldIsWrittenAsItsReaderTakesIt)
{
    using namespace scorelegacystreamtest;
    for (const int align : {0, 1, 2, 0xFE}) {
        SCOPED_TRACE(align);
        makeScore({"treble 4/4 c4 d4 e4 f4 |"});
        int at = 0;
        while (!note(0, at)->IsChord())
            ++at;
        attach<TestPointObj>(note(0, at))->anchorMode.horizAlign = quint8(align);
        const auto alignOf = [at](const Score& s) {
            const NoteObj* owner = s.System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(at);
            return owner->NDrawObjs() == 1 ? int(owner->GetDrawObj(0)->anchorMode.horizAlign) : -1;
        };

        score->fileType = 7;
        const QByteArray newer = storeScore(*score);
        EXPECT_EQ(lostFeatureCount(), 0);
        std::unique_ptr<Score> opened(loadScore(newer));
        ASSERT_TRUE(opened) << messages.join('\n').toStdString();
        EXPECT_EQ(alignOf(*opened), align);
        EXPECT_EQ(storeScore(*opened).toHex().toStdString(), newer.toHex().toStdString());

        opened->fileType = 5;
        const QByteArray older = storeScore(*opened);
        EXPECT_EQ(older.left(8), QByteArray("zrd3-v:a"));
        EXPECT_EQ(lostFeatureCount(), align > 1 ? 1 : 0);
        std::unique_ptr<Score> back(loadScore(older));
        ASSERT_TRUE(back) << messages.join('\n').toStdString();
        EXPECT_EQ(alignOf(*back), align > 1 ? 0 : align);
        EXPECT_EQ(storeScore(*back).toHex().toStdString(), older.toHex().toStdString());
        EXPECT_EQ(lostFeatureCount(), 0) << "nothing more is lost";
    }
}

// The tail names tagged drawing objects by their index among the objects of the stream. An object
// the stream cannot keep is left out of it (and counted as lost): the tail's indices count it no
// more, or a tag read back would land on another object, or on none, and the stream read back
// would be written differently. A group without members is what a stream read can hold (a
// group record of no members), a picture and a kind of the newer formats only what an edited
// score can.
TEST_F(ScoreLegacyStreamTest, TheTailCountsOnlyTheDrawingObjectsTheStreamKeeps)
{
    using namespace scorelegacystreamtest;
    struct Kind {
        const char* what;
        std::function<DrawObj*(NoteObj*)> make;
    };
    const Kind unkept[] = {
        {"a group without members", [](NoteObj* owner) { return new CGroupObj(owner); }},
        {"a picture", [](NoteObj* owner) { return new CSvgObj(owner); }},
        {"a kind of the newer formats only",
         [](NoteObj* owner) {
             auto* obj = new TestPointObj(owner);
             obj->minXmlMode = 4;
             return obj;
         }},
    };
    for (const int fileType : {5, 7}) {
        for (const Kind& kind : unkept) {
            SCOPED_TRACE(std::to_string(fileType) + ": " + kind.what);
            makeScore({"treble 4/4 c4 d4 e4 f4 |", "treble g4 a4 b4 c'4 |"});
            // In each system the first chord holds one object the stream keeps, before it one it
            // cannot keep, and a tagged object that it keeps; the chord after it one it cannot
            // keep and one tagged object.
            int at[2] = {0, 0};
            for (int s = 0; s < 2; ++s) {
                while (!note(s, at[s])->IsChord() || !note(s, at[s] + 1)->IsChord())
                    ++at[s];
                NoteObj* first = note(s, at[s]);
                NoteObj* second = note(s, at[s] + 1);
                attach<TestPointObj>(first);
                first->InsertDrawObj(kind.make(first));
                attach<TestPointObj>(first)->tag = 10 * s + 1;
                second->InsertDrawObj(kind.make(second));
                attach<TestPointObj>(second)->tag = 10 * s + 2;
            }
            const auto tagsOf = [&at](const Score& s) {
                QStringList tags;
                for (int sys = 0; sys < 2; ++sys) {
                    for (int n = 0; n < 2; ++n) {
                        const NoteObj* owner = s.System(sys)->GetStave(0)->GetVoice(0)->GetNoteObj(at[sys] + n);
                        QStringList here;
                        for (int k = 0; k < owner->NDrawObjs(); ++k)
                            here << QString::number(owner->GetDrawObj(k)->tag);
                        tags << here.join(',');
                    }
                }
                return tags.join(' ').toStdString();
            };

            score->fileType = fileType;
            const QByteArray written = storeScore(*score);
            EXPECT_EQ(lostFeatureCount(), 4);
            std::unique_ptr<Score> back(loadScore(written));
            ASSERT_TRUE(back) << messages.join('\n').toStdString();
            EXPECT_EQ(tagsOf(*back), "0,1 2 0,11 12");
            EXPECT_EQ(storeScore(*back).toHex().toStdString(), written.toHex().toStdString());
            EXPECT_EQ(lostFeatureCount(), 0) << "nothing more is lost";
        }
    }
}

// The open-ended bar of a stave's default time and of a time signature is a denominator of 0 in
// the stream, read back with a numerator of 0 and no alla-breve flag. An open-ended meter holding a
// numerator (as the reader makes one of a denominator byte of 0x80) is written so too: what is
// read back is written again byte for byte, and nothing of it counts as lost.
TEST_F(ScoreLegacyStreamTest, AnOpenEndedBarIsWrittenAsItsReaderTakesIt)
{
    using namespace scorelegacystreamtest;
    struct Case {
        int numerator;
        bool allaBreve;
    };
    for (const int fileType : {5, 7}) {
        for (const Case c : {Case{0, false}, Case{64, false}, Case{64, true}, Case{255, false}}) {
            SCOPED_TRACE(std::to_string(fileType) + ": " + std::to_string(c.numerator)
                         + (c.allaBreve ? " alla breve" : ""));
            makeScore({"treble open c4 d4 e4"});
            Meter open(quint8(c.numerator), Meter::INFINITE_LOG2);
            open.SetAllaBreve(c.allaBreve);
            ASSERT_TRUE(open.IsInfinite());
            int at = 0;
            while (note(0, at)->Type() != NoteObj::TypeMeter)
                ++at;
            static_cast<MeterObj*>(note(0, at))->meterValue = open;
            score->System(0)->GetStave(0)->defaultTime = open;
            const QStringList music = scoretext::compactSystems(*score);

            score->fileType = fileType;
            const QByteArray written = storeScore(*score);
            EXPECT_EQ(lostFeatureCount(), 0);
            std::unique_ptr<Score> back(loadScore(written));
            ASSERT_TRUE(back) << messages.join('\n').toStdString();
            EXPECT_EQ(scoretext::compactSystems(*back), music);
            const Meter& defaultTime = back->System(0)->GetStave(0)->defaultTime;
            const NoteObj* meter = back->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(at);
            ASSERT_EQ(meter->Type(), NoteObj::TypeMeter);
            for (const Meter& m : {defaultTime, static_cast<const MeterObj*>(meter)->meterValue}) {
                EXPECT_TRUE(m.IsInfinite());
                EXPECT_EQ(m.Numerator(), 0);
                EXPECT_FALSE(m.IsAllaBreve());
            }
            EXPECT_EQ(storeScore(*back).toHex().toStdString(), written.toHex().toStdString());
        }
    }
}
