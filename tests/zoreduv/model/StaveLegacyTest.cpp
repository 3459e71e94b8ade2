#include "ScoreText.h"
#include "../fileformat/XmlStateFixture.h"

#include "core/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObjLegacy.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class StaveLegacyTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        LegacyNoteRecords::resetState();
    }
    void TearDown() override
    {
        LegacyNoteRecords::resetState();
        XmlStateTest::TearDown();
    }

    static QByteArray write(Stave& stave, int revision)
    {
        setXmlWriteMode(revision);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        stave.Serialize(ar);
        ar.flush();
        return bytes;
    }

    static void read(QByteArray bytes, Stave& stave, int revision)
    {
        setXmlWriteMode(revision);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        stave.Serialize(ar);
    }
};

} // namespace

TEST_F(StaveLegacyTest, RoundTripsAtEveryRevision)
{
    for (int revision = 1; revision <= 3; ++revision) {
        std::unique_ptr<System> sys(scoretext::system("treble key:8 3/4 c4 d8 e8 f4 | r2. & r2. |"));
        Stave* stave = sys->staves.at(0);
        stave->defaultTime = Meter(3, 2);
        stave->extraDistTop = -3;
        stave->extraDistBottom = 200;
        stave->lineColor = 0x00336699;
        stave->GetVoice(1)->stemDir = -1;
        stave->GetVoice(0)->firstLine = 12;
        setLostFeatureCount(0);
        const QByteArray bytes = write(*stave, revision);
        EXPECT_EQ(lostFeatureCount(), 0) << revision;

        System target(nullptr, System::KindEmpty);
        Stave back(&target);
        read(bytes, back, revision);
        ASSERT_EQ(back.NVoices(), 2) << revision;
        EXPECT_EQ(back.defaultTime, Meter(3, 2));
        EXPECT_EQ(back.extraDistTop, -3);
        EXPECT_EQ(back.extraDistBottom, 200);
        EXPECT_EQ(back.lineColor, 0x00336699u);
        EXPECT_EQ(back.GetVoice(1)->stemDir, -1);
        EXPECT_EQ(back.GetVoice(0)->firstLine, 12);
        for (int v = 0; v < 2; ++v) {
            VozOvudo* voice = back.GetVoice(v);
            EXPECT_EQ(voice->stave, &back);
            voice->CalcTimes();
            // Implicit barlines are never stored.
            QString expected = scoretext::shape(*stave->GetVoice(v));
            expected.remove(QLatin1Char('\''));
            EXPECT_EQ(scoretext::shape(*voice), expected) << revision;
            EXPECT_EQ(voice->endTime, stave->GetVoice(v)->endTime);
        }
    }
}

TEST_F(StaveLegacyTest, LostVoiceSettingsAreCountedAndInfiniteMeterKept)
{
    std::unique_ptr<System> sys(scoretext::system("c4"));
    Stave* stave = sys->staves.at(0);
    stave->defaultTime = Meter(0, Meter::INFINITE_LOG2);
    VozOvudo* voice = stave->GetVoice(0);
    voice->fonts.resize(3);
    voice->centerY = true;
    setLostFeatureCount(0);
    const QByteArray bytes = write(*stave, 1);
    EXPECT_EQ(lostFeatureCount(), 3);   // two fonts and centerY
    System target(nullptr, System::KindEmpty);
    Stave back(&target);
    read(bytes, back, 1);
    ASSERT_EQ(back.NVoices(), 1);
    EXPECT_TRUE(back.defaultTime.IsInfinite());
    EXPECT_EQ(back.GetVoice(0)->fonts.size(), 1);
    EXPECT_FALSE(back.GetVoice(0)->centerY);
    EXPECT_EQ(back.GetVoice(0)->placement, 1);
}

TEST_F(StaveLegacyTest, VoiceCountIsCappedByTheData)
{
    std::unique_ptr<System> sys(scoretext::system("c4"));
    QByteArray bytes = write(*sys->staves.at(0), 3);
    // Cut the stream inside the first voice and claim a huge voice count.
    System target(nullptr, System::KindEmpty);
    Stave back(&target);
    QByteArray cut = bytes.left(12);
    read(cut, back, 3);
    EXPECT_LE(back.NVoices(), 2);
}
