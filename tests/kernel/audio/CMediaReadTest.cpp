/*
 * Tests reading WMA, ASF and WMV files by making them with the ffmpeg tool and loading them
 * through the dispatcher. Decoded pools are checked twice: loosely against the source tone,
 * because the codec is lossy, and exactly against ffmpeg's own decoding. Further tests cover the
 * error messages, truncated input and cancelling. All files live in a temporary folder that goes
 * away with the fixture.
 */
#include "audio/CAudioFileIO.h"
#include "audio/CMediaRead.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"

#include "AudioReaderTest.h"
#include "AudioTestFiles.h"
#include "RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The fixture remembers the source of the latest encode call, and channel() reads from it. Compare
// with the source before encoding another file.
class MediaRead : public AudioReaderTest
{
protected:
    void SetUp() override
    {
        ONDIVO_REQUIRE_TOOLS("ffmpeg");
    }

    // Writes a stereo tone (left 440 Hz, right 660 Hz) as WAV and encodes it
    // with the ffmpeg tool into the given file.
    QString encode(const QString& name, int rate, int channels, double seconds, const QStringList& codecArgs)
    {
        const int frames = int(rate * seconds);
        // sine16 writes one channel per frequency, so the channel count must be 1 or 2 to agree
        // with the WAV header.
        const std::vector<double> freqs = channels == 2 ? std::vector<double>{440.0, 660.0} : std::vector<double>{440.0};
        m_source = audiotest::sine16(frames, rate, freqs, 0.5);
        m_channels = channels;
        const QString wav = m_dir.filePath(name + ".src.wav");
        EXPECT_TRUE(audiotest::writeFile(wav, audiotest::riffWave({audiotest::fmtChunk(1, channels, rate, 16),
                                                                   audiotest::dataChunk(audiotest::pcm16(m_source))})));
        const QString out = m_dir.filePath(name);
        // ffmpeg applies options to the file named after them, so the codec arguments must stand
        // between the input and the output name.
        QStringList args{"-v", "error", "-y", "-i", wav};
        args << codecArgs << out;
        EXPECT_TRUE(audiotest::runTool("ffmpeg", args)) << name.toStdString();
        return out;
    }

    std::vector<float> channel(int c) const
    {
        std::vector<float> out;
        for (size_t i = size_t(c); i < m_source.size(); i += size_t(m_channels))
            out.push_back(m_source[i] / 32768.0f);
        return out;
    }

    // The tool's own decoding of path as interleaved 16-bit samples.
    std::vector<int16_t> decodeWithTool(const QString& path, int channels)
    {
        const QString raw = path + ".raw";
        EXPECT_TRUE(audiotest::runTool("ffmpeg", {"-v", "error", "-y", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le",
                                                  "-ac", QString::number(channels), raw}));
        QFile f(raw);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Two bytes per sample; the channels stay interleaved, as expectSameAsTool expects them.
        std::vector<int16_t> out(size_t(bytes.size()) / 2);
        std::memcpy(out.data(), bytes.constData(), out.size() * 2);
        return out;
    }

    // Pool samples against the tool's decoding, which uses the same decoder.
    void expectSameAsTool(const std::vector<int16_t>& tool, int channels, int c, const CWavePool& pool)
    {
        // The pool counts samples per channel, the tool's output counts all channels together. An
        // ASSERT that fails here leaves only this helper; the calling test goes on and is still
        // marked as failed.
        ASSERT_EQ(size_t(pool.numSamples()) * size_t(channels), tool.size());
        // Exact comparison works because a 16-bit value divided by 32768, a power of two, has an
        // exact float representation.
        for (size_t i = 0; i < size_t(pool.numSamples()); ++i)
            ASSERT_EQ(pool.samples()[i], tool[i * size_t(channels) + size_t(c)] / 32768.0f) << i;
    }

    QTemporaryDir m_dir;
    std::vector<int16_t> m_source;
    int m_channels = 2;
};

} // namespace

TEST_F(MediaRead, DecodesStereoWmaWithinCodecTolerance)
{
    const QString wma = encode("tone.wma", 44100, 2, 1.0, {"-c:a", "wmav2", "-b:a", "192k"});
    ASSERT_TRUE(read(wma, true)) << m_error.toStdString();
    ASSERT_NE(m_pool1, nullptr);
    EXPECT_EQ(m_pool0->sampleRate(), 44100);
    EXPECT_EQ(m_pool1->sampleRate(), 44100);
    EXPECT_EQ(m_pool0->numSamples(), m_pool1->numSamples());
    // The codec works in blocks and may add samples at the ends, so a tenth of a second, 4410
    // samples, is allowed either way.
    EXPECT_NEAR(m_pool0->numSamples() / 44100.0, 1.0, 0.1);
    int lag = 0;
    // Searching lags up to 4096 allows for a delay added by encoding and decoding; the exact
    // position is checked against the tool below.
    EXPECT_GT(audiotest::bestCorrelation(channel(0), m_pool0->samples(), 4096, &lag), 0.95);
    EXPECT_GT(audiotest::bestCorrelation(channel(1), m_pool1->samples(), 4096, &lag), 0.95);
    const std::vector<int16_t> tool = decodeWithTool(wma, 2);
    expectSameAsTool(tool, 2, 0, *m_pool0);
    expectSameAsTool(tool, 2, 1, *m_pool1);
    // Copies, because the next read frees these pools.
    const std::vector<float> left = m_pool0->samples();
    const std::vector<float> right = m_pool1->samples();

    ASSERT_TRUE(read(wma, false)) << m_error.toStdString();
    EXPECT_EQ(m_pool1, nullptr);
    ASSERT_EQ(m_pool0->samples().size(), left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        // Scaling back by 32768 restores the 16-bit integers, so the mix can be checked in integer
        // arithmetic. The division truncates towards zero: l = 3 and r = -6 give -1, not -2.
        const int l = int(std::lround(left[i] * 32768.0f));
        const int r = int(std::lround(right[i] * 32768.0f));
        ASSERT_EQ(m_pool0->samples()[i], ((l + r) / 2) / 32768.0f) << i;
    }
}

TEST_F(MediaRead, MonoAsfAndVideoWithAudio)
{
    // The upper-case extension checks that the file type is recognised whatever the case.
    const QString asf = encode("mono.ASF", 22050, 1, 0.5, {"-c:a", "wmav2", "-f", "asf"});
    ASSERT_TRUE(read(asf, true)) << m_error.toStdString();
    // A mono file gives one pool even though separate channels were asked for.
    EXPECT_EQ(m_pool1, nullptr);
    EXPECT_EQ(m_pool0->sampleRate(), 22050);
    EXPECT_NEAR(m_pool0->numSamples() / 22050.0, 0.5, 0.1);
    int lag = 0;
    EXPECT_GT(audiotest::bestCorrelation(channel(0), m_pool0->samples(), 4096, &lag), 0.9);
    expectSameAsTool(decodeWithTool(asf, 1), 1, 0, *m_pool0);

    // A video file with a sound track: the audio output is found after the
    // video output.
    const QString wmv = m_dir.filePath("av.wmv");
    ASSERT_TRUE(audiotest::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=32x32:d=0.5:r=10",
                                              "-f", "lavfi", "-i", "sine=frequency=500:sample_rate=16000:duration=0.5",
                                              "-map", "0:v", "-map", "1:a", "-c:v", "wmv2", "-c:a", "wmav2", wmv}));
    ASSERT_TRUE(read(wmv, true)) << m_error.toStdString();
    // The generated sine is mono, so there is no second pool here either.
    EXPECT_EQ(m_pool1, nullptr);
    EXPECT_EQ(m_pool0->sampleRate(), 16000);
    EXPECT_NEAR(m_pool0->numSamples() / 16000.0, 0.5, 0.1);
}

TEST_F(MediaRead, RefusedFilesGiveTheirMessages)
{
    const QString wmv = m_dir.filePath("video.wmv");
    // The option -an leaves out the sound track, so the file opens properly but has nothing to
    // read.
    ASSERT_TRUE(audiotest::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=32x32:d=0.5:r=10",
                                              "-c:v", "wmv2", "-an", wmv}));
    EXPECT_FALSE(read(wmv, true));
    EXPECT_EQ(m_error, failure(wmv, ": Datei enthält keine Audiodaten."));

    // Four channels: the reader hands them out as they are, the check refuses them.
    const QString quad = m_dir.filePath("quad.wma");
    ASSERT_TRUE(audiotest::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=500:duration=0.3",
                                              "-ac", "4", "-c:a", "pcm_s16le", "-f", "asf", quad}));
    EXPECT_FALSE(read(quad, false));
    EXPECT_EQ(m_error, failure(quad, ": Ungültiges WAV-Format. Anzahl Kanäle der Datei ist 4, muss aber 1 (Mono) oder 2 (Stereo) sein."));

    // Every file that cannot be opened gives the same message; the log
    // tells why.
    struct Case { const char* name; QString path; QString logged; };
    // The logged text is matched as a prefix, so further detail may follow it. The "missing" path
    // is deliberately absent from the set-up below.
    const Case cases[] = {
        {"garbage", m_dir.filePath("garbage.wma"), "unknown or damaged format"},
        {"empty", m_dir.filePath("empty.asf"), "the file is empty"},
        {"missing", m_dir.filePath("missing.wma"), "the file does not exist"},
        {"folder", m_dir.filePath("folder.wma"), "not a regular file"},
    };
    ASSERT_TRUE(audiotest::writeFile(cases[0].path, QByteArray("\x01\x02 no media here ").repeated(50)));
    ASSERT_TRUE(audiotest::writeFile(cases[1].path, QByteArray()));
    // A folder with a media extension passes any check by name and has to be refused as a file.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.wma"));
    for (const Case& c : cases) {
        // A new capture per case starts with an empty list, so the count of one belongs to this
        // file alone.
        AudioTestLogCapture log;
        EXPECT_FALSE(read(c.path, true)) << c.name;
        EXPECT_EQ(m_error, failure(c.path, ": Fehler beim Öffnen.")) << c.name;
        ASSERT_EQ(log.warnings().size(), 1) << c.name;
        EXPECT_TRUE(log.warnings().first().startsWith(
            QStringLiteral("CMediaRead::read - cannot open '%1': %2").arg(c.path, c.logged)))
            << log.warnings().first().toStdString();
    }

    // A file cut short still gives what it holds, or a reading error; never a crash.
    const QString wma = encode("tone.wma", 44100, 2, 1.0, {"-c:a", "wmav2"});
    QFile f(wma);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    const QString cut = m_dir.filePath("cut.wma");
    ASSERT_TRUE(audiotest::writeFile(cut, all.left(all.size() / 2)));
    // Either outcome is accepted. On success there must be fewer samples than the 44100 of the
    // one-second source; on failure only the start of the message is compared, since the empty
    // reason leaves the rest open.
    if (read(cut, true))
        EXPECT_LT(m_pool0->numSamples(), 44100);
    else
        EXPECT_TRUE(m_error.startsWith(failure(cut, QString()))) << m_error.toStdString();
}

TEST_F(MediaRead, CancelGivesNoPools)
{
    const QString wma = encode("long.wma", 44100, 2, 30.0, {"-c:a", "wmav2"});
    // With 0 allowed reports the first one already answers "cancel".
    AudioTestCancelProt prot(0);
    EXPECT_FALSE(read(wma, true, &prot));
    EXPECT_EQ(m_error, QStringLiteral("CANCEL"));
    // A count of one shows that the reader stops asking after the refusal. That both pools are
    // null is checked inside read().
    EXPECT_EQ(prot.m_calls, 1);
}
