/*
 * Writes small WAV files built from RIFF chunks to a temporary directory, reads them back and
 * compares the samples or the exact error text. The read() calls leave their result in m_pool0,
 * m_pool1 and m_error, so the expectations for one file must come before the next read. The flag
 * of read() selects two pools for a stereo file, left in m_pool0 and right in m_pool1, or one pool
 * with the mean of both channels. A progress object passed as the third argument counts the blocks
 * and can cancel the reading.
 */
#include "audio/CAudioFileIO.h"
#include "audio/CWaveFileIO.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"

#include "AudioReaderTest.h"
#include "AudioTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using audiotest::Chunk;

// gtest creates a new fixture object for every test, so each test gets a directory of its own and
// file names can repeat between tests.
class WaveFileIO : public AudioReaderTest
{
protected:
    // Returns the full path even when writing fails, because EXPECT_TRUE records the failure and
    // carries on; the read that follows then fails as well.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(audiotest::writeFile(path, bytes));
        return path;
    }

    // The directory and its files are removed when the fixture is destroyed, so paths from write()
    // must not be used beyond the test.
    QTemporaryDir m_dir;
};

} // namespace

// Integer samples become floats by dividing by the full negative range, and 8-bit bytes are first
// shifted by 128: 64 gives (64 - 128) / 128 = -0.5. These quotients are exact in a float, so the
// vectors can be compared with == and need no tolerance.
TEST_F(WaveFileIO, SampleFormatsMonoAndStereo)
{
    // 8-bit mono and stereo
    const QString m8 = write("m8.wav", audiotest::riffWave({audiotest::fmtChunk(1, 1, 8000, 8),
                                                            audiotest::dataChunk(audiotest::pcm8({0, 128, 255, 64}))}));
    ASSERT_TRUE(read(m8, true)) << m_error.toStdString();
    // A mono file gives one pool even though separate channels were asked for.
    EXPECT_EQ(m_pool1, nullptr);
    EXPECT_EQ(m_pool0->sampleRate(), 8000);
    EXPECT_EQ(m_pool0->samples(), (std::vector<float>{-1.0f, 0.0f, 127 / 128.0f, -0.5f}));

    // The bytes are interleaved: frame 0 is left 0 and right 255, frame 1 is left 1 and right 2.
    const QByteArray st8 = audiotest::pcm8({0, 255, 1, 2});
    const QString s8 = write("s8.wav", audiotest::riffWave({audiotest::fmtChunk(1, 2, 11025, 8),
                                                            audiotest::dataChunk(st8)}));
    ASSERT_TRUE(read(s8, false));
    EXPECT_EQ(m_pool1, nullptr);
    // (0 + 255) >> 1 = 127 -> -1/128; (1 + 2) >> 1 = 1 -> -127/128
    EXPECT_EQ(m_pool0->samples(), (std::vector<float>{-1 / 128.0f, -127 / 128.0f}));
    ASSERT_TRUE(read(s8, true));
    ASSERT_NE(m_pool1, nullptr);
    EXPECT_EQ(m_pool0->samples(), (std::vector<float>{-1.0f, -127 / 128.0f}));
    EXPECT_EQ(m_pool1->samples(), (std::vector<float>{127 / 128.0f, -126 / 128.0f}));
    EXPECT_EQ(m_pool1->sampleRate(), 11025);

    // 16-bit stereo: (-32768, -1) mixes to -32769 / 2 = -16384 (toward zero)
    const QString s16 = write("s16.wav", audiotest::riffWave({audiotest::fmtChunk(1, 2, 44100, 16),
                                                              audiotest::dataChunk(audiotest::pcm16({-32768, -1, 3, 0, 32767, 32767}))}));
    // The last frame adds 32767 + 32767 = 65534, which does not fit in 16 bits, so the sum must be
    // formed in a wider type before halving. The middle frame, (3 + 0) / 2 = 1, shows the fraction
    // being dropped.
    ASSERT_TRUE(read(s16, false));
    EXPECT_EQ(m_pool0->samples(), (std::vector<float>{-0.5f, 1 / 32768.0f, 32767 / 32768.0f}));
    ASSERT_TRUE(read(s16, true));
    EXPECT_EQ(m_pool0->samples(), (std::vector<float>{-1.0f, 3 / 32768.0f, 32767 / 32768.0f}));
    EXPECT_EQ(m_pool1->samples(), (std::vector<float>{-1 / 32768.0f, 0.0f, 32767 / 32768.0f}));

    // 16-bit mono
    const QString m16 = write("m16.wav", audiotest::riffWave({audiotest::fmtChunk(1, 1, 48000, 16),
                                                              audiotest::dataChunk(audiotest::pcm16({16384, -16384}))}));
    ASSERT_TRUE(read(m16, true));
    EXPECT_EQ(m_pool0->samples(), (std::vector<float>{0.5f, -0.5f}));
    // The stereo read before this one filled m_pool1, so this also shows that no pool of an
    // earlier file is left behind.
    EXPECT_EQ(m_pool1, nullptr);

    // float stereo, values beyond [-1, 1) are kept
    const QString sf = write("sf.wav", audiotest::riffWave({audiotest::fmtChunk(3, 2, 96000, 32),
                                                            audiotest::dataChunk(audiotest::pcmFloat({0.25f, 0.75f, -1.5f, 0.5f}))}));
    // Float channels are averaged without rounding: (0.25 + 0.75) / 2 = 0.5 and (-1.5 + 0.5) / 2 =
    // -0.5.
    ASSERT_TRUE(read(sf, false));
    EXPECT_EQ(m_pool0->samples(), (std::vector<float>{0.5f, -0.5f}));
    ASSERT_TRUE(read(sf, true));
    EXPECT_EQ(m_pool0->samples(), (std::vector<float>{0.25f, -1.5f}));
    EXPECT_EQ(m_pool1->samples(), (std::vector<float>{0.75f, 0.5f}));
    EXPECT_EQ(m_pool0->sampleRate(), 96000);
}

TEST_F(WaveFileIO, LargeFileAcrossBlocksWithProgress)
{
    // 120000 frames: three blocks of at most 50000 frames.
    const int frames = 120000;
    const std::vector<int16_t> pcm = audiotest::sine16(frames, 44100, {440.0, 660.0}, 0.8);
    const QString path = write("long.WAV", audiotest::riffWave({audiotest::fmtChunk(1, 2, 44100, 16),
                                                                audiotest::dataChunk(audiotest::pcm16(pcm))}));
    // A limit of 1000 calls is far above what the file needs, so the object only counts here and
    // does not cancel.
    AudioTestCancelProt prot(1000);
    ASSERT_TRUE(read(path, true, &prot)) << m_error.toStdString();
    // One call per block: 50000 + 50000 + 20000 frames.
    EXPECT_EQ(prot.m_calls, 3);
    ASSERT_EQ(m_pool0->numSamples(), frames);
    ASSERT_EQ(m_pool1->numSamples(), frames);
    // The step 997 shares no factor with the block size of 50000, so the checked frames fall at
    // different offsets in the blocks. Frame i is at 2 * i (left) and 2 * i + 1 (right) in the
    // interleaved source.
    for (int i = 0; i < frames; i += 997) {
        ASSERT_EQ(m_pool0->samples()[size_t(i)], pcm[size_t(2 * i)] / 32768.0f) << i;
        ASSERT_EQ(m_pool1->samples()[size_t(i)], pcm[size_t(2 * i + 1)] / 32768.0f) << i;
    }
    // The loop ends at frame 997 * 120 = 119640, so the last frame, 119999, needs its own check.
    EXPECT_EQ(m_pool0->samples().back(), pcm[size_t(2 * frames - 2)] / 32768.0f);
}

TEST_F(WaveFileIO, ChunkOrderAndOddSizedChunks)
{
    const Chunk fmt = audiotest::fmtChunk(1, 1, 22050, 16);
    const Chunk data = audiotest::dataChunk(audiotest::pcm16({100, -200, 300}));
    // RIFF pads chunks of odd size to an even length, so these 7 bytes take up 8. A reader that
    // advances by 7 would look for the next chunk header one byte too early.
    const Chunk oddList{"LIST", QByteArray("INFOabc", 7)};
    const Chunk junk{"JUNK", QByteArray(10, 'x')};
    struct Case { const char* name; std::vector<Chunk> chunks; };
    // With the data chunk first, the sample format is still unknown when the samples go by, so the
    // reader has to find fmt wherever it stands and then get back to the data. All orders must
    // give the same three samples.
    const Case cases[] = {
        {"plain", {fmt, data}},
        {"data first", {data, fmt}},
        {"other chunk before fmt", {junk, fmt, data}},
        {"odd LIST before fmt", {oddList, fmt, data}},
        {"odd LIST between fmt and data", {fmt, oddList, data}},
        {"data first then odd chunk", {data, oddList, fmt}},
    };
    for (const Case& c : cases) {
        const QString path = write("order.wav", audiotest::riffWave(c.chunks));
        ASSERT_TRUE(read(path, false)) << c.name << ": " << m_error.toStdString();
        EXPECT_EQ(m_pool0->samples(), (std::vector<float>{100 / 32768.0f, -200 / 32768.0f, 300 / 32768.0f})) << c.name;
        EXPECT_EQ(m_pool0->sampleRate(), 22050) << c.name;
    }
}

TEST_F(WaveFileIO, RefusedFilesGiveTheirMessages)
{
    // Eight bytes, which are two frames of 16-bit stereo.
    const QByteArray samples = audiotest::pcm16({1, 2, 3, 4});
    const Chunk data = audiotest::dataChunk(samples);
    const QByteArray good = audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16), data});
    QByteArray wrongRiff = good;
    wrongRiff.replace(0, 4, "RIFX");
    // 0xFFFE is the tag of the extensible format, whose fmt chunk has 40 bytes: the usual 16 and
    // the 24 appended below. It is refused like the unsupported tag 2.
    Chunk extensible = audiotest::fmtChunk(0xFFFE, 2, 8000, 16);
    extensible.data.append(QByteArray(24, '\0'));
    // fmt chunk cut after 10 of its 16 bytes at the end of the file
    const QByteArray shortFmt = audiotest::riffWave({data, Chunk{"fmt ", QByteArray(10, '\1'), 16}});

    // The reason is the part of the message after the file name. The texts are compared letter by
    // letter, so changing a message in the reader means changing it here too.
    struct Case { const char* name; QByteArray bytes; QString reason; };
    // A 16-bit stereo frame takes 4 bytes, so a block align of 2 is too small and two data bytes
    // hold 0 frames. The size 0xFFFFFFF0 is -16 as a signed 32-bit value and counts as no samples,
    // while 0x7FFFFFF0 is positive and fails only when reading. The LIST size 0x7FFFFFFF is odd,
    // and its pad byte takes it past the signed 32-bit range; the search must still end with an
    // error.
    const Case cases[] = {
        {"empty", QByteArray(), ": Fehler beim Lesen des RIFF-Chunks."},
        {"11 bytes", good.left(11), ": Fehler beim Lesen des RIFF-Chunks."},
        {"no RIFF", wrongRiff, ": RIFF-Chunk nicht gefunden."},
        {"no WAVE", audiotest::riffWave({data}, "AVI "), ": Datei enhält keine WAV-Daten."},
        {"no fmt", audiotest::riffWave({data}), ": Fehler beim Suchen des Format-Chunks."},
        {"header cut", good.left(16), ": Fehler beim Suchen des Format-Chunks."},
        {"fmt cut", shortFmt, ": Fehler beim Lesen des Formats."},
        {"extensible", audiotest::riffWave({extensible, data}), ": Ungültiges WAV-Format."},
        {"tag 2", audiotest::riffWave({audiotest::fmtChunk(2, 1, 8000, 16), data}), ": Ungültiges WAV-Format."},
        {"3 channels", audiotest::riffWave({audiotest::fmtChunk(1, 3, 8000, 16), data}),
         ": Ungültiges WAV-Format. Anzahl Kanäle der Datei ist 3, muss aber 1 (Mono) oder 2 (Stereo) sein."},
        {"0 channels", audiotest::riffWave({audiotest::fmtChunk(1, 0, 8000, 16), data}),
         ": Ungültiges WAV-Format. Anzahl Kanäle der Datei ist 0, muss aber 1 (Mono) oder 2 (Stereo) sein."},
        {"24 bit", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 24), data}),
         ": Ungültiges WAV-Format. Bittiefe der Datei (PCM) ist 24, muss aber 8 oder 16 sein."},
        {"float 64", audiotest::riffWave({audiotest::fmtChunk(3, 1, 8000, 64), data}),
         ": Ungültiges WAV-Format. Bittiefe der Datei (IEEE_FLOAT) ist 64, muss aber 32 sein."},
        {"block align 0", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16, 0), data}), ": Ungültiges WAV-Format."},
        {"block align too small", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16, 2), data}),
         ": Ungültiges WAV-Format."},
        {"no data", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16)}), ": Fehler beim Suchen des Daten-Chunks."},
        {"data size 0", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16), audiotest::dataChunk(QByteArray())}),
         ": Sample-Anzahl ist 0."},
        {"data less than a frame", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16), audiotest::dataChunk("ab")}),
         ": Sample-Anzahl ist 0."},
        {"data size negative", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16), audiotest::dataChunk(samples, 0xFFFFFFF0ll)}),
         ": Sample-Anzahl ist 0."},
        {"data cut inside the first frame", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16), Chunk{"data", samples.left(3), 16, false}}),
         ": Kann Daten nicht lesen."},
        {"data size huge, no frame", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16), audiotest::dataChunk(QByteArray(), 0x7FFFFFF0ll)}),
         ": Kann Daten nicht lesen."},
        {"odd chunk skips past end", audiotest::riffWave({Chunk{"LIST", "abc", 0x7FFFFFFF}, audiotest::fmtChunk(1, 2, 8000, 16), data}),
         ": Fehler beim Suchen des Format-Chunks."},
    };
    for (const Case& c : cases) {
        const QString path = write("bad.wav", c.bytes);
        EXPECT_FALSE(read(path, true)) << c.name;
        EXPECT_EQ(m_error, failure(path, c.reason)) << c.name << ": " << m_error.toStdString();
    }

    // No file is written under this name, so opening itself fails.
    const QString missing = m_dir.filePath("missing.wav");
    EXPECT_FALSE(read(missing, false));
    EXPECT_EQ(m_error, failure(missing, ": Die Datei konnte nicht geöffnet werden."));
}

// An interrupted recording: the data chunk claims more than the file holds.
// Such a file cannot be read and gives no pools, wherever it was cut.
TEST_F(WaveFileIO, DataCutShortFailsWithoutPools)
{
    const int frames = 120000; // more than two read blocks
    const QByteArray bytes = audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16),
                                                  audiotest::dataChunk(audiotest::pcm16(std::vector<int16_t>(2 * size_t(frames), 5)))});
    struct Case { const char* name; int cutFrames; int extraBytes; qint64 declared; };
    // The first case leaves 20001 frames of the second block and 3 bytes of another frame; the
    // second lacks just one frame at the end. A declared value of -1 keeps the true size of 480000
    // bytes in the header. The last case keeps all the frames and enlarges the size field instead.
    const Case cases[] = {
        {"cut in the middle, inside a frame", 70001, 3, -1},
        {"cut in the last block", frames - 1, 0, -1},
        {"cut after the first frame", 1, 0, -1},
        {"cut inside the first frame", 0, 2, -1},
        {"size field far beyond the file", frames, 0, 0x7FFFFFF0ll},
    };
    for (const Case& c : cases) {
        // Header (44 bytes) plus the frames that remain.
        QByteArray cut = bytes.left(44 + 4 * c.cutFrames + c.extraBytes);
        if (c.declared >= 0) {
            // The data size is at offset 40, after the RIFF header (12 bytes), the fmt chunk (8 +
            // 16) and the "data" id (4), with its lowest byte first.
            for (int i = 0; i < 4; ++i)
                cut[40 + i] = char((c.declared >> (8 * i)) & 0xff);
        }
        const QString path = write("cut.wav", cut);
        for (bool separate : {true, false}) {
            EXPECT_FALSE(read(path, separate)) << c.name;
            // Blocks that were read before the cut must not come out as a shorter pool: with the
            // cut at frame 70001, the first 50000 frames are complete in the file and are still
            // discarded.
            EXPECT_EQ(m_pool0, nullptr) << c.name;
            EXPECT_EQ(m_pool1, nullptr) << c.name;
            EXPECT_EQ(m_error, failure(path, ": Kann Daten nicht lesen.")) << c.name << ": " << m_error.toStdString();
        }
    }
    // The whole file still reads.
    ASSERT_TRUE(read(write("whole.wav", bytes), true)) << m_error.toStdString();
    EXPECT_EQ(m_pool0->numSamples(), frames);
}

TEST_F(WaveFileIO, CancelGivesNoPools)
{
    const QString path = write("c.wav", audiotest::riffWave({audiotest::fmtChunk(1, 2, 8000, 16),
                                                             audiotest::dataChunk(audiotest::pcm16(std::vector<int16_t>(2 * 120000, 7)))}));
    // 120000 frames make three blocks, so these limits cancel at the first, second and last call.
    // Even at the last one the read must fail.
    for (int allowed : {0, 1, 2}) {
        AudioTestCancelProt prot(allowed);
        EXPECT_FALSE(read(path, true, &prot)) << allowed;
        EXPECT_EQ(m_error, QStringLiteral("CANCEL"));
        // The refused call is counted too, and no further call may follow it.
        EXPECT_EQ(prot.m_calls, allowed + 1);
    }
}

TEST_F(WaveFileIO, DirectCallAndDispatcherByExtension)
{
    const QByteArray bytes = audiotest::riffWave({audiotest::fmtChunk(1, 1, 8000, 16),
                                                  audiotest::dataChunk(audiotest::pcm16({8192}))});
    // The mixed case shows that the extension is matched without regard to case.
    const QString upper = write("UP.WaV", bytes);
    ASSERT_TRUE(read(upper, false));
    EXPECT_EQ(m_pool0->samples(), std::vector<float>{0.25f});

    // The WAV reader itself does not look at the extension.
    const QString other = write("file.dat", bytes);
    CWavePool* p0 = nullptr;
    CWavePool* p1 = nullptr;
    QString error;
    ASSERT_TRUE(CWaveFileIO::createWavePoolFromWaveFile(other, true, &p0, &p1, &error, nullptr));
    // The caller owns the pools returned through the raw pointers. A mono file gives only p0, so
    // one owner is enough.
    std::unique_ptr<CWavePool> own0(p0);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p0->numSamples(), 1);

    // The dispatcher refuses it by its extension, with its own text.
    m_error = QStringLiteral("previous text");
    EXPECT_FALSE(read(other, false));
    EXPECT_EQ(m_error, QStringLiteral("Fehler beim Lesen von Audio-Datei '%1': Nicht unterstütztes Format.").arg(other));
    // This name has no dot and therefore no extension, although it reads "wav".
    const QString noExt = write("wav", bytes);
    EXPECT_FALSE(read(noExt, false));
}
