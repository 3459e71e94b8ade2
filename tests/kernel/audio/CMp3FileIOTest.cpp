#include "audio/CAudioFileIO.h"
#include "audio/CMp3FileIO.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "lame/QLame.h"

#include "AudioReaderTest.h"
#include "AudioTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A hand-made ID3v2.3 tag with a body of size zero bytes.
QByteArray mp3TestId3Tag(int size)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag.append(char((size >> 21) & 0x7f));
    tag.append(char((size >> 14) & 0x7f));
    tag.append(char((size >> 7) & 0x7f));
    tag.append(char(size & 0x7f));
    tag.append(QByteArray(size, '\0'));
    return tag;
}

class Mp3FileIO : public AudioReaderTest
{
protected:
    static constexpr int kRate = 44100;
    static constexpr int kFrames = 44100;

    void SetUp() override
    {
        m_savedFolders = VezEdaviv::QLame::searchFolders();
        VezEdaviv::QLame::setSearchFolders(VezEdaviv::QLame::defaultSearchFolders());
    }
    void TearDown() override { VezEdaviv::QLame::setSearchFolders(m_savedFolders); }

    // Encodes a one-second stereo tone (left 440 Hz, right 660 Hz) with the
    // lame tool, with an ID3v2 tag. Empty when the tool is missing.
    QString encodeTone()
    {
        if (!audiotest::haveTool("lame"))
            return QString();
        m_source = audiotest::sine16(kFrames, kRate, {440.0, 660.0}, 0.5);
        const QString wav = m_dir.filePath("src.wav");
        EXPECT_TRUE(audiotest::writeFile(wav, audiotest::riffWave({audiotest::fmtChunk(1, 2, kRate, 16),
                                                                   audiotest::dataChunk(audiotest::pcm16(m_source))})));
        const QString mp3 = m_dir.filePath("tone.mp3");
        if (!audiotest::runTool("lame", {"--quiet", "-b", "192", "--add-id3v2", "--tt", "Tone", wav, mp3}))
            return QString();
        return mp3;
    }

    std::vector<float> channel(int c) const
    {
        std::vector<float> out;
        for (int i = 0; i < kFrames; ++i)
            out.push_back(m_source[size_t(2 * i + c)] / 32768.0f);
        return out;
    }

    QTemporaryDir m_dir;
    QStringList m_savedFolders;
    std::vector<int16_t> m_source;
};

} // namespace

TEST_F(Mp3FileIO, DecodesTaggedFileWithinCodecTolerance)
{
    const QString mp3 = encodeTone();
    if (mp3.isEmpty())
        GTEST_SKIP() << "lame tool not available";

    ASSERT_TRUE(read(mp3, true)) << m_error.toStdString();
    ASSERT_NE(m_pool1, nullptr);
    EXPECT_EQ(m_pool0->sampleRate(), kRate);
    EXPECT_EQ(m_pool1->sampleRate(), kRate);
    EXPECT_EQ(m_pool0->numSamples(), m_pool1->numSamples());
    // The decoder adds the encoder delay and pads the last frame.
    EXPECT_GE(m_pool0->numSamples(), kFrames);
    EXPECT_LE(m_pool0->numSamples(), kFrames + 4 * 1152);
    int lag0 = 0, lag1 = 0;
    EXPECT_GT(audiotest::bestCorrelation(channel(0), m_pool0->samples(), 3000, &lag0), 0.99);
    EXPECT_GT(audiotest::bestCorrelation(channel(1), m_pool1->samples(), 3000, &lag1), 0.99);
    const std::vector<float> left = m_pool0->samples();
    const std::vector<float> right = m_pool1->samples();

    // Mixed down: one pool with the truncated mean of both channels.
    ASSERT_TRUE(read(mp3, false));
    EXPECT_EQ(m_pool1, nullptr);
    ASSERT_EQ(m_pool0->samples().size(), left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        const int l = int(std::lround(left[i] * 32768.0f));
        const int r = int(std::lround(right[i] * 32768.0f));
        ASSERT_EQ(m_pool0->samples()[i], ((l + r) / 2) / 32768.0f) << i;
    }

    // A second ID3v2 tag in front changes nothing.
    QFile f(mp3);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray encoded = f.readAll();
    ASSERT_TRUE(encoded.startsWith("ID3"));
    const QString twoTags = m_dir.filePath("two-tags.MP3");
    ASSERT_TRUE(audiotest::writeFile(twoTags, mp3TestId3Tag(300) + encoded));
    ASSERT_TRUE(read(twoTags, true)) << m_error.toStdString();
    EXPECT_EQ(m_pool0->samples(), left);
    EXPECT_EQ(m_pool1->samples(), right);

    // A file cut short gives the frames before the cut (the decoder keeps
    // some input back, so cut late enough for it to give any).
    const QString cut = m_dir.filePath("cut.mp3");
    ASSERT_TRUE(audiotest::writeFile(cut, encoded.left(encoded.size() * 3 / 4)));
    ASSERT_TRUE(read(cut, true)) << m_error.toStdString();
    EXPECT_GT(m_pool0->numSamples(), kFrames / 4);
    EXPECT_LT(m_pool0->numSamples(), left.size());
}

TEST_F(Mp3FileIO, CancelGivesNoPools)
{
    const QString mp3 = encodeTone();
    if (mp3.isEmpty())
        GTEST_SKIP() << "lame tool not available";
    for (int allowed : {0, 2}) {
        AudioTestCancelProt prot(allowed);
        EXPECT_FALSE(read(mp3, true, &prot));
        EXPECT_EQ(m_error, QStringLiteral("CANCEL"));
        EXPECT_EQ(prot.m_calls, allowed + 1);
    }
    EXPECT_EQ(VezEdaviv::QLame::userCount(), 0);
    EXPECT_FALSE(VezEdaviv::QLame::isLibraryLoaded());
}

TEST_F(Mp3FileIO, BadFilesGiveTheirMessages)
{
    struct Case { const char* name; QByteArray bytes; QString reason; };
    const Case cases[] = {
        {"empty", QByteArray(), ": Ungültige Dateigröße."},
        {"two bytes", "ID", ": Fehler beim Lesen von ID3-Tags."},
        {"ends in ID3 header", QByteArray("ID3\x03\x00", 5), ": Fehler beim Lesen von ID3-Tags."},
        {"ends in second ID3 header", mp3TestId3Tag(4) + "ID3\x03", ": Fehler beim Lesen von ID3-Tags."},
        {"tag size beyond end", mp3TestId3Tag(0x0fffffff).left(40), ": Fehler beim Lesen von ID3-Tags."},
        {"only a tag", mp3TestId3Tag(20), ": Fehler beim Lesen von ID3-Tags."},
        {"zeros", QByteArray(20000, '\0'), ": Keine Daten enthalten."},
        {"text", QByteArray("not an mp3 file at all, just some text").repeated(100), ": Keine Daten enthalten."},
    };
    for (const Case& c : cases) {
        const QString path = m_dir.filePath("bad.mp3");
        ASSERT_TRUE(audiotest::writeFile(path, c.bytes));
        EXPECT_FALSE(read(path, true)) << c.name;
        EXPECT_EQ(m_error, failure(path, c.reason)) << c.name << ": " << m_error.toStdString();
    }
    EXPECT_EQ(VezEdaviv::QLame::userCount(), 0);

    const QString missing = m_dir.filePath("missing.mp3");
    EXPECT_FALSE(read(missing, false));
    EXPECT_EQ(m_error, failure(missing, ": Die Datei konnte nicht geöffnet werden."));

    // The reader itself checks the extension.
    const QString other = m_dir.filePath("x.wav");
    ASSERT_TRUE(audiotest::writeFile(other, QByteArray(100, '\0')));
    CWavePool* p0 = nullptr;
    CWavePool* p1 = nullptr;
    QString error;
    EXPECT_FALSE(CMp3FileIO::createWavePoolFromMp3File(other, false, &p0, &p1, &error, nullptr));
    EXPECT_EQ(error, failure(other, ": Nicht unterstütztes Format."));
}

TEST_F(Mp3FileIO, LibraryFailureIsAppended)
{
    const QString path = m_dir.filePath("zeros.mp3");
    ASSERT_TRUE(audiotest::writeFile(path, QByteArray(2000, '\0')));
    VezEdaviv::QLame::setSearchFolders({});
    EXPECT_FALSE(read(path, false));
    EXPECT_EQ(m_error, failure(path, ": Fehler: Keine Suchpfade für LAME-Bibliothek definiert."));
    VezEdaviv::QLame::setSearchFolders({m_dir.path()});
    EXPECT_FALSE(read(path, false));
    EXPECT_EQ(m_error, failure(path, ": Fehler: LAME-Bibliothek nicht gefunden."));
}
