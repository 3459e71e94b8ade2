/*
 * Tests MP3 reading with files from the lame tool, with hand-made damaged bytes and with ffmpeg as
 * a second decoder. Timing matters as much as content: samples are compared at lag 0, so a wrongly
 * removed encoder or decoder delay shows up. The LAME library is found through search folders held
 * in static state, which the fixture sets before and restores after each test. Several tests also
 * check that a failed or cancelled read leaves no user of the library behind.
 */
#include "audio/CAudioFileIO.h"
#include "audio/CMp3FileIO.h"
#include "audio/CMp3StreamInfo.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "lame/QLame.h"

#include "AudioReaderTest.h"
#include "AudioTestFiles.h"
#include "RequiredTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// A hand-made ID3v2.3 tag with a body of size zero bytes.
QByteArray mp3TestId3Tag(int size)
{
    // The length is given because the literal contains zero bytes. ID3v2 stores the size in four
    // bytes of 7 bits each, without the 10-byte header. Example: 300 = 2 * 128 + 44 is written as
    // 0, 0, 2, 44.
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag.append(char((size >> 21) & 0x7f));
    tag.append(char((size >> 14) & 0x7f));
    tag.append(char((size >> 7) & 0x7f));
    tag.append(char(size & 0x7f));
    tag.append(QByteArray(size, '\0'));
    return tag;
}

// The bytes after a leading ID3v2 tag.
QByteArray mp3TestWithoutId3(const QByteArray& file)
{
    if (!file.startsWith("ID3") || file.size() < 10)
        return file;
    int size = 0;
    // Reverses the packing of mp3TestId3Tag: 0, 0, 2, 44 becomes 2 * 128 + 44 = 300, and 310 bytes
    // are skipped with the header. Only one tag is removed.
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (uchar(file[i]) & 0x7f);
    return file.mid(10 + size);
}

class Mp3FileIO : public AudioReaderTest
{
protected:
    // Rate and frame count are equal, so the tone lasts exactly one second.
    static constexpr int kRate = 44100;
    static constexpr int kFrames = 44100;

    void SetUp() override
    {
        // The folders are static and outlast the fixture. Without saving and restoring them, the
        // test that replaces them would make later reads fail.
        m_savedFolders = VezEdaviv::QLame::searchFolders();
        VezEdaviv::QLame::setSearchFolders(VezEdaviv::QLame::defaultSearchFolders());
    }
    void TearDown() override { VezEdaviv::QLame::setSearchFolders(m_savedFolders); }

    // Encodes a one-second stereo tone (left 440 Hz, right 660 Hz) with the
    // lame tool, with an ID3v2 tag. Empty when the tool fails.
    QString encodeTone()
    {
        m_source = audiotest::sine16(kFrames, kRate, {440.0, 660.0}, 0.5);
        const QString wav = m_dir.filePath("src.wav");
        EXPECT_TRUE(audiotest::writeFile(wav, audiotest::riffWave({audiotest::fmtChunk(1, 2, kRate, 16),
                                                                   audiotest::dataChunk(audiotest::pcm16(m_source))})));
        const QString mp3 = m_dir.filePath("tone.mp3");
        // An empty path reports the failure to the caller, which must stop there; an ASSERT cannot
        // be used in a function that returns a value.
        if (!audiotest::runTool("lame", {"--quiet", "-b", "192", "--add-id3v2", "--tt", "Tone", wav, mp3}))
            return QString();
        return mp3;
    }

    // Valid only after encodeTone, whose source always has two interleaved channels.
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
    ONDIVO_REQUIRE_TOOLS("lame");
    const QString mp3 = encodeTone();
    ASSERT_FALSE(mp3.isEmpty()) << "lame did not encode the tone";

    ASSERT_TRUE(read(mp3, true)) << m_error.toStdString();
    ASSERT_NE(m_pool1, nullptr);
    EXPECT_EQ(m_pool0->sampleRate(), kRate);
    EXPECT_EQ(m_pool1->sampleRate(), kRate);
    EXPECT_EQ(m_pool0->numSamples(), m_pool1->numSamples());
    // The encoder tag states the delay and padding exactly: the pools hold
    // the source's samples, in time.
    EXPECT_EQ(m_pool0->numSamples(), kFrames);
    // No lag is searched here. At 440 Hz a shift of three samples would already lower the
    // correlation to about 0.98 and fail the test.
    EXPECT_GT(audiotest::correlationAtLag0(channel(0), m_pool0->samples()), 0.99);
    EXPECT_GT(audiotest::correlationAtLag0(channel(1), m_pool1->samples()), 0.99);
    // Copies, since each later read replaces the pools; the rest of the test compares with them.
    const std::vector<float> left = m_pool0->samples();
    const std::vector<float> right = m_pool1->samples();

    // Mixed down: one pool with the truncated mean of both channels.
    ASSERT_TRUE(read(mp3, false));
    EXPECT_EQ(m_pool1, nullptr);
    ASSERT_EQ(m_pool0->samples().size(), left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        // Back to 16-bit integers, so the expected mix uses the same truncation: 3 and -6 give -1.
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
    // Puts 310 bytes in front, a 10-byte header and a 300-byte body, so the reader must skip tags
    // until none follows. The upper-case extension is tested along the way.
    ASSERT_TRUE(audiotest::writeFile(twoTags, mp3TestId3Tag(300) + encoded));
    ASSERT_TRUE(read(twoTags, true)) << m_error.toStdString();
    EXPECT_EQ(m_pool0->samples(), left);
    EXPECT_EQ(m_pool1->samples(), right);

    // A file cut short gives the frames before the cut (the decoder keeps
    // some input back, so cut late enough for it to give any).
    const QString cut = m_dir.filePath("cut.mp3");
    ASSERT_TRUE(audiotest::writeFile(cut, encoded.left(encoded.size() * 3 / 4)));
    ASSERT_TRUE(read(cut, true)) << m_error.toStdString();
    // Two MPEG-1 Layer III frames of 1152 samples may be missing at the cut: 33075 - 2304 = 30771
    // is the lower bound.
    EXPECT_GT(m_pool0->numSamples(), kFrames * 3 / 4 - 2 * 1152);
    EXPECT_LT(m_pool0->numSamples(), left.size());
    // What was decoded must equal the start of the full result sample for sample, so the cut may
    // shorten the output but not shift or alter it.
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + m_pool0->numSamples()), m_pool0->samples());
}

// Files made by the lame tool at every sample rate, mono and stereo, of
// several lengths, with and without ID3v2 tag and encoder tag, decoded by us
// and by ffmpeg. With an encoder tag ffmpeg removes the stated delays and its
// decoder's delay, as we do; without one it keeps its decoder's delay, which
// we remove, so there our samples begin kDecoderDelay samples into its output.
TEST_F(Mp3FileIO, MatchesFfmpegAtAllRatesLengthsAndTags)
{
    ONDIVO_REQUIRE_TOOLS("lame", "ffmpeg");
    struct Case
    {
        QString name;
        int rate;
        int channels;
        bool id3;
        bool noTag;
        // Kept so that tagged files can be compared with their source after all tools have run.
        std::vector<int16_t> source;
    };
    const int rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    const double lengths[] = {0.3, 0.6, 1.3, 4.0};
    std::vector<Case> cases;
    std::vector<QStringList> lameRuns;
    QStringList ffmpegArgs{"-hide_banner", "-loglevel", "error"};
    QStringList ffmpegOutputs;
    for (int r = 0; r < 7; ++r) {
        for (int channels = 1; channels <= 2; ++channels) {
            for (int l = 0; l < 4; ++l) {
                // Every rate and channel count meets all four tag variants.
                const int variant = (r + channels + l) % 4;
                // Bit 0 of the variant asks for an ID3v2 tag, bit 1 suppresses the encoder tag.
                // Example: r = 1, channels = 2 and l = 3 give 6 % 4 = 2, a file with neither tag.
                Case c{QStringLiteral("s%1-%2-%3-%4").arg(rates[r]).arg(channels).arg(l).arg(variant), rates[r],
                       channels, (variant & 1) != 0, (variant & 2) != 0,
                       audiotest::sweep16(int(lengths[l] * rates[r]), rates[r], channels, 0.6)};
                const QString wav = m_dir.filePath(c.name + ".wav");
                const QString mp3 = m_dir.filePath(c.name + ".mp3");
                ASSERT_TRUE(audiotest::writeFile(
                    wav, audiotest::riffWave({audiotest::fmtChunk(1, channels, c.rate, 16),
                                              audiotest::dataChunk(audiotest::pcm16(c.source))})));
                QStringList lameArgs{"--quiet"};
                if (c.noTag)
                    lameArgs << "-t";
                if (c.id3)
                    lameArgs << "--add-id3v2" << "--tt" << "Sweep";
                lameRuns.push_back(lameArgs << wav << mp3);
                ffmpegArgs << "-i" << mp3;
                // The case is appended only below, so cases.size() is the index of the input just
                // added to ffmpegArgs. Moving push_back up would map each output to the wrong
                // input.
                ffmpegOutputs << "-map" << QStringLiteral("%1:a").arg(cases.size()) << "-f" << "f32le" << "-acodec"
                              << "pcm_f32le" << m_dir.filePath(c.name + ".raw");
                cases.push_back(std::move(c));
            }
        }
    }
    // 7 rates, 2 channel counts and 4 lengths make 56 files.
    ASSERT_TRUE(audiotest::runTools("lame", lameRuns));
    // One ffmpeg run decodes all files (its start-up is the slow part).
    ASSERT_TRUE(audiotest::runTool("ffmpeg", ffmpegArgs << "-y" << ffmpegOutputs));

    int seen[2][2] = {{0, 0}, {0, 0}}; // [ID3v2][encoder tag]
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString mp3 = m_dir.filePath(c.name + ".mp3");
        QFile file(mp3);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // At low bitrates the encoder leaves out its tag on its own.
        const QByteArray head = mp3TestWithoutId3(file.readAll()).left(400);
        // Found from the file itself, because skip and the comparison with the source depend on
        // what was really written. A file made with -t must be untagged, but an untagged file need
        // not have been made with it.
        const bool tagged = (head.contains("Info") || head.contains("Xing")) && head.contains("LAME");
        ASSERT_FALSE(c.noTag && tagged);
        ++seen[c.id3][tagged];

        ASSERT_TRUE(read(mp3, true)) << m_error.toStdString();
        EXPECT_EQ(m_pool0->sampleRate(), c.rate);
        ASSERT_EQ(m_pool1 != nullptr, c.channels == 2);
        const std::vector<float> ffmpeg = audiotest::readFloats(m_dir.filePath(c.name + ".raw"));
        // Counted in interleaved values, hence the factor: for stereo, twice the decoder delay is
        // skipped. A multiple of the channel count also keeps the channels in their places.
        const size_t skip = tagged ? 0 : size_t(CMp3StreamInfo::kDecoderDelay) * size_t(c.channels);
        ASSERT_GT(ffmpeg.size(), skip);
        for (int k = 0; k < c.channels; ++k) {
            std::vector<float> theirs;
            for (size_t i = skip + size_t(k); i < ffmpeg.size(); i += size_t(c.channels))
                theirs.push_back(ffmpeg[i]);
            // For k = 1 the second pool exists, as the assertion on the channel count above has
            // made certain.
            const std::vector<float>& ours = (k == 0 ? m_pool0 : m_pool1)->samples();
            // The two decoders may end differently, by at most 1152 samples.
            EXPECT_NEAR(double(ours.size()), double(theirs.size()), 1152.0) << "channel " << k;
            EXPECT_GE(audiotest::correlationAtLag0(theirs, ours), 0.99) << "channel " << k;
            // Tagged files are in time with the source itself.
            if (tagged) {
                // The limit is lower than for ffmpeg because this compares a lossy result with the
                // original, not two decodings of the same bytes.
                EXPECT_GE(audiotest::correlationAtLag0(audiotest::channelOf(c.source, c.channels, k), ours), 0.8)
                    << "channel " << k;
            }
        }
    }
    // Whether lame writes its tag is partly its own choice, so this makes sure that all four
    // combinations really occurred and no branch above went untested.
    for (int id3 = 0; id3 < 2; ++id3) {
        for (int tagged = 0; tagged < 2; ++tagged)
            EXPECT_GT(seen[id3][tagged], 0) << "ID3v2 " << id3 << ", encoder tag " << tagged;
    }
}

TEST_F(Mp3FileIO, RandomBytesAreRefused)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // The standard fixes the output of mt19937 for a given seed, so a failing seed can be
        // repeated. Sizes run from 2000 to 201999 bytes.
        std::mt19937 random(seed);
        const int size = 2000 + int(random() % 200000);
        QByteArray bytes(size, '\0');
        for (char& b : bytes)
            b = char(random() & 0xff);
        const QString path = m_dir.filePath(QStringLiteral("random%1.mp3").arg(seed));
        ASSERT_TRUE(audiotest::writeFile(path, bytes));
        EXPECT_FALSE(read(path, true)) << "seed " << seed;
        EXPECT_EQ(m_error, failure(path, ": Fehler beim Dekodieren.")) << "seed " << seed;
    }
}

#ifdef Q_OS_UNIX
// A damaged stretch makes the decoder complain ("bitstream problem",
// "Can't rewind stream"); none of it reaches the terminal.
TEST_F(Mp3FileIO, LibraryDiagnosticsStayOffTheTerminal)
{
    ONDIVO_REQUIRE_TOOLS("lame");
    const QString mp3 = encodeTone();
    ASSERT_FALSE(mp3.isEmpty()) << "lame did not encode the tone";
    QFile f(mp3);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    std::mt19937 random(3);
    // Overwrites every seventh byte in the second quarter of the file. The start stays intact, so
    // the stream is still recognised, and the second half lets decoding recover.
    for (int i = bytes.size() / 4; i < bytes.size() / 2; i += 7)
        bytes[i] = char(random() & 0xff);
    const QString damaged = m_dir.filePath("damaged.mp3");
    ASSERT_TRUE(audiotest::writeFile(damaged, bytes));

    const QString errPath = m_dir.filePath("stderr.txt");
    // Text buffered so far must go to the real stderr before the descriptor is switched.
    std::fflush(stderr);
    // Redirecting descriptor 2 itself also catches what a library prints directly, which a Qt
    // message handler would not see.
    const int saved = ::dup(2);
    const int capture = ::open(errPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(capture, 0);
    ::dup2(capture, 2);
    // The result is kept and checked only after stderr is restored; otherwise the failure text
    // would land in the captured file.
    bool ok = false;
    {
        AudioTestLogCapture log; // keeps our own debug lines off as well
        ok = read(damaged, true);
    }
    // Pushes out anything still buffered while descriptor 2 points to the file, so that it is
    // counted.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(capture);
    EXPECT_TRUE(ok) << m_error.toStdString();
    QFile err(errPath);
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    // Comparing the contents rather than the size prints the unwanted text when the test fails.
    EXPECT_EQ(err.readAll(), QByteArray());
}
#endif

TEST_F(Mp3FileIO, CancelGivesNoPools)
{
    ONDIVO_REQUIRE_TOOLS("lame");
    const QString mp3 = encodeTone();
    ASSERT_FALSE(mp3.isEmpty()) << "lame did not encode the tone";
    // Cancels at the first and at the third report. The count allowed + 1, so 1 or 3, shows that
    // nothing is reported after the refusal.
    for (int allowed : {0, 2}) {
        AudioTestCancelProt prot(allowed);
        EXPECT_FALSE(read(mp3, true, &prot));
        EXPECT_EQ(m_error, QStringLiteral("CANCEL"));
        EXPECT_EQ(prot.m_calls, allowed + 1);
    }
    // The cancelled read must give up its use of the library, and with no users left the library
    // must be unloaded.
    EXPECT_EQ(VezEdaviv::QLame::userCount(), 0);
    EXPECT_FALSE(VezEdaviv::QLame::isLibraryLoaded());
}

TEST_F(Mp3FileIO, BadFilesGiveTheirMessages)
{
    struct Case { const char* name; QByteArray bytes; QString reason; };
    // Literals with zero bytes need an explicit length. The size 0x0fffffff is the largest that
    // four 7-bit bytes can hold, so that tag claims 268435455 bytes in a file of 40. "Only a tag"
    // is complete with its 30 bytes, but no audio follows.
    const Case cases[] = {
        {"empty", QByteArray(), ": Ungültige Dateigröße."},
        {"two bytes", "ID", ": Fehler beim Lesen von ID3-Tags."},
        {"ends in ID3 header", QByteArray("ID3\x03\x00", 5), ": Fehler beim Lesen von ID3-Tags."},
        {"ends in second ID3 header", mp3TestId3Tag(4) + "ID3\x03", ": Fehler beim Lesen von ID3-Tags."},
        {"tag size beyond end", mp3TestId3Tag(0x0fffffff).left(40), ": Fehler beim Lesen von ID3-Tags."},
        {"only a tag", mp3TestId3Tag(20), ": Fehler beim Lesen von ID3-Tags."},
        {"zeros", QByteArray(20000, '\0'), ": Fehler beim Dekodieren."},
        {"text", QByteArray("not an mp3 file at all, just some text").repeated(100), ": Fehler beim Dekodieren."},
    };
    for (const Case& c : cases) {
        const QString path = m_dir.filePath("bad.mp3");
        // The same path serves all cases, since opening for writing discards the previous
        // contents.
        ASSERT_TRUE(audiotest::writeFile(path, c.bytes));
        EXPECT_FALSE(read(path, true)) << c.name;
        EXPECT_EQ(m_error, failure(path, c.reason)) << c.name << ": " << m_error.toStdString();
    }
    // None of the refused files may leave the library in use.
    EXPECT_EQ(VezEdaviv::QLame::userCount(), 0);

    const QString missing = m_dir.filePath("missing.mp3");
    EXPECT_FALSE(read(missing, false));
    EXPECT_EQ(m_error, failure(missing, ": Die Datei konnte nicht geöffnet werden."));

    // The reader itself checks the extension.
    const QString other = m_dir.filePath("x.wav");
    ASSERT_TRUE(audiotest::writeFile(other, QByteArray(100, '\0')));
    // Calls the MP3 reader directly, because the dispatcher chooses a reader by the file and would
    // not send a .wav here.
    CWavePool* p0 = nullptr;
    CWavePool* p1 = nullptr;
    QString error;
    EXPECT_FALSE(CMp3FileIO::createWavePoolFromMp3File(other, false, &p0, &p1, &error, nullptr));
    EXPECT_EQ(error, failure(other, ": Nicht unterstütztes Format."));
}

TEST_F(Mp3FileIO, LibraryFailureIsAppended)
{
    const QString path = m_dir.filePath("zeros.mp3");
    // These zeros would otherwise end in the decoding error, so the messages below show that the
    // library is looked up before decoding.
    ASSERT_TRUE(audiotest::writeFile(path, QByteArray(2000, '\0')));
    VezEdaviv::QLame::setSearchFolders({});
    EXPECT_FALSE(read(path, false));
    EXPECT_EQ(m_error, failure(path, ": Fehler: Keine Suchpfade für LAME-Bibliothek definiert."));
    // This folder exists but holds only the test file, which separates "not found" from "no
    // folders given". TearDown puts the saved folders back.
    VezEdaviv::QLame::setSearchFolders({m_dir.path()});
    EXPECT_FALSE(read(path, false));
    EXPECT_EQ(m_error, failure(path, ": Fehler: LAME-Bibliothek nicht gefunden."));
}
