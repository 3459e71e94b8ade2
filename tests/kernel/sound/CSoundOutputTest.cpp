// The audio output: configuration, streams, mixing into the ring and the
// transfer to the device, checked on what the capture device plays.

#include "SoundTestAudio.h"

#include "../FatalTest.h"

#include "audio/CWavePool.h"
#include "audioout/CCaptureSink.h"
#include "sound/CSoundOutput.h"
#include "tools/Tools.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// A producer thread that keeps a stream one latency ahead, block by block;
// fill(block, absolute frame of its first sample) makes each block.
class Producer
{
public:
    // Receives the block to overwrite and the absolute frame of its first sample. It runs in the
    // producer thread, so whatever it captures must stay valid until stop() has joined that
    // thread.
    typedef std::function<void(std::vector<float>&, std::int64_t)> Fill;
    // The thread starts in the constructor body, when all members, the atomics included, are
    // already initialised. The output is held by reference and must outlive the producer, so the
    // tests declare it first.
    Producer(CSoundOutput& out, int id, int blockLen, Fill fill)
        : m_out(out), m_id(id), m_block(static_cast<size_t>(blockLen)), m_fill(std::move(fill))
    {
        m_thread = std::thread([this] { loop(); });
    }
    ~Producer() { stop(); }
    // May be called more than once: a test can stop the producer itself and the destructor then
    // finds nothing left to join. After the return no further call reaches the output from this
    // thread.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::int64_t maxLead() const { return m_maxLead.load(); }
    std::int64_t blocks() const { return m_blocks.load(); }

private:
    void loop()
    {
        while (!m_stop) {
            // Writes until the stream is one latency ahead, then polls again every millisecond.
            // The flag is tested here too, so that stop() does not have to wait for the stream to
            // fill up.
            while (!m_stop && m_out.needsData(m_id)) {
                const std::int64_t pos = m_out.writePosition(m_id);
                m_fill(m_block, pos);
                m_out.writeBufferData(m_id, &m_block, nullptr);
                // The lead is taken straight after the write, where it is largest: the latency
                // that was still missing is filled by a whole block, so it can exceed one latency
                // by up to one block.
                const std::int64_t lead = m_out.writePosition(m_id) - m_out.playPosition();
                // The first eleven blocks, counted 0 to 10, are left out, so the maximum describes
                // steady playback and not the start.
                if (m_blocks > 10 && lead > m_maxLead)
                    m_maxLead = lead;
                ++m_blocks;
            }
            QThread::msleep(1);
        }
    }
    CSoundOutput& m_out;
    int m_id;
    std::vector<float> m_block;
    Fill m_fill;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_maxLead{0};
    std::atomic<std::int64_t> m_blocks{0};
    std::thread m_thread;
};

// Waits until the device has played at least frames.
bool waitPlayed(CSoundOutput& out, std::int64_t frames, int timeoutMs = 4000)
{
    // On a timeout the function returns false instead of failing itself; callers wrap it in
    // ASSERT_TRUE so that they do not go on to examine a capture that is too short.
    const double end = getTime() + timeoutMs / 1000.0;
    while (out.playPosition() < frames) {
        if (getTime() > end)
            return false;
        QThread::msleep(5);
    }
    QThread::msleep(30);
    return true;
}

// The 16-bit code of a captured sample.
int code(const CWavePool& p, int i)
{
    // Samples are scaled by 32768 here but by 32767 in the expected values of the mixing test:
    // full scale is captured as 32767/32768 and gives code 32767, not 32768.
    return static_cast<int>(std::lround(p.samples()[static_cast<size_t>(i)] * 32768.0));
}

// The sink options are static and outlive a test, so they are reset before and after each one; a
// refused format or failing start would otherwise carry over into the next test.
class soundout_Capture : public ::testing::Test
{
protected:
    void SetUp() override { CCaptureSink::setOptions(CCaptureSink::Options()); }
    void TearDown() override { CCaptureSink::setOptions(CCaptureSink::Options()); }
    CaptureFolder capture;
};

} // namespace

TEST(soundout_Output, ConfigurationIsClamped)
{
    // The first three fields are the request, the others the resulting sample rate, ring length
    // and latency in frames.
    struct Case
    {
        int rate;
        double ring, latency;
        int wantRate, wantRing, wantLatency;
    };
    // Lengths are seconds times the clamped rate, at least one frame, and the latency is at most
    // the ring. Rate 0 becomes 1, so 0.2 s is a fifth of a frame and is raised to 1. In the last
    // row 0.1 s would be 800 frames, but the ring of 0 s has become 1 frame and limits it.
    const Case cases[] = {
        {44100, 10.0, 0.2, 44100, 441000, 8820},
        {0, 10.0, 0.2, 1, 10, 1},
        {1, 10.0, 0.2, 1, 10, 1},
        {8000, 1.0, 5.0, 8000, 8000, 8000},   // latency longer than the ring
        {8000, 1.0, 0.0, 8000, 8000, 1},
        {8000, 1.0, -0.3, 8000, 8000, 1},
        {8000, 0.0, 0.1, 8000, 1, 1},
    };
    CSoundOutput out;
    EXPECT_EQ(out.sampleRate(), 44100);
    EXPECT_TRUE(out.isStereo());
    EXPECT_EQ(out.latencyFrames(), 8820);
    // 8820 frames of two channels with 2 bytes each.
    EXPECT_EQ(out.deviceBufferBytes(), 35280);
    for (const Case& c : cases) {
        out.setConfig(QString(), true, c.rate, c.ring, c.latency);
        EXPECT_EQ(out.sampleRate(), c.wantRate) << c.rate;
        EXPECT_EQ(out.ringLength(), c.wantRing) << c.rate << " " << c.ring;
        EXPECT_EQ(out.latencyFrames(), c.wantLatency) << c.latency;
        // The latency in seconds is derived from the clamped frames, not from the request: 5.0 s
        // asked of a 1 s ring reads back as 8000 / 8000 = 1.0 s.
        EXPECT_DOUBLE_EQ(out.latency(), double(c.wantLatency) / c.wantRate);
    }
}

TEST(soundout_Output, StreamIdsAndUnknownIds)
{
    CSoundOutput out;
    EXPECT_EQ(out.addStream(), 1);
    EXPECT_EQ(out.addStream(), 2);
    EXPECT_EQ(out.addStream(), 3);
    // Stopping empties the stream table even if the output was never started, and numbering begins
    // at 1 again. An id kept from before may then name another stream. setConfig has the same
    // effect below.
    out.stop();
    EXPECT_EQ(out.addStream(), 1);
    EXPECT_EQ(out.addStream(), 2);
    out.setConfig(QString(), false, 8000, 1.0, 0.1);
    EXPECT_EQ(out.addStream(), 1);

    // Unknown ids: ignored, false, or the written position.
    out.setStreamActive(7, true);
    EXPECT_FALSE(out.needsData(7));
    EXPECT_EQ(out.writePosition(7), 0);
    std::vector<float> block(10, 0.5f);
    out.writeBufferData(7, &block, nullptr);
    EXPECT_TRUE(out.needsData(1));
    out.writeBufferData(1, &block, nullptr);
    // Exactly 10 frames: the block sent to the unknown id 7 has not ended up in stream 1.
    EXPECT_EQ(out.writePosition(1), 10);
}

// The suite name ends in DeathTest because googletest runs such suites before all others, when
// fewer threads are likely to exist in the process.
TEST(soundout_OutputDeathTest, MisusedWriteIsFatal)
{
    CSoundOutput out;
    const int id = out.addStream();
    std::vector<float> a(4), b(5);
    // One null vector is a valid call, as the mixing test shows with left only and right only;
    // both null, or two vectors of different length, are fatal.
    EXPECT_FATAL(out.writeBufferData(id, nullptr, nullptr), "No data specified");
    EXPECT_FATAL(out.writeBufferData(id, &a, &b), "Different vector sizes");
}

TEST(soundout_Output, UnknownDeviceFailsStart)
{
    // No capture: the system's device list, which holds no such name.
    CSoundOutput out;
    out.setConfig(QStringLiteral("no such device 0815"), true, 44100, 10.0, 0.2);
    EXPECT_FALSE(out.start());
    EXPECT_EQ(out.errorText(),
              QStringLiteral("Fehler beim Öffnen von Sound-Ausgabe: 'no such device 0815' ist kein gültiges "
                             "Gerät."));
    EXPECT_FALSE(out.isRunning());
}

TEST_F(soundout_Capture, DeviceListAndOpeningFailures)
{
    EXPECT_EQ(CSoundOutput::deviceNames(), QStringList{QStringLiteral("capture")});

    struct Case
    {
        const char* device;
        bool stereo;
        CCaptureSink::Options options;
        QString text;
    };
    // A refusal applies to a channel count and a rate together. All cases open at 22050, so the
    // channel count decides which of them is refused.
    CCaptureSink::Options refuseStereo;
    refuseStereo.refusedChannels = 2;
    refuseStereo.refusedRate = 22050;
    CCaptureSink::Options refuseMono;
    refuseMono.refusedChannels = 1;
    refuseMono.refusedRate = 22050;
    CCaptureSink::Options failing;
    failing.failStart = true;
    // An empty name selects the default device, which has its own error text without a name. Names
    // are compared with case: 'Capture' is not 'capture'.
    const Case cases[] = {
        {"", true, refuseStereo,
         QStringLiteral("Fehler beim Öffnen von Sound-Ausgabe: Das gewünschte Format (Stereo, Sample-Rate 22050) "
                        "wird nicht unterstützt.")},
        {"capture", false, refuseMono,
         QStringLiteral("Fehler beim Öffnen von Sound-Ausgabe: Das gewünschte Format (Mono, Sample-Rate 22050) "
                        "wird nicht unterstützt.")},
        {"", true, failing, QStringLiteral("Fehler beim Öffnen von Standard-Sound-Ausgabe-Gerät.")},
        {"capture", true, failing, QStringLiteral("Fehler beim Öffnen von Sound-Ausgabe-Gerät 'capture'.")},
        {"Capture", true, CCaptureSink::Options(),
         QStringLiteral("Fehler beim Öffnen von Sound-Ausgabe: 'Capture' ist kein gültiges Gerät.")},
    };
    CSoundOutput out;
    for (const Case& c : cases) {
        // The options must be in place before start() opens the device. The same output object is
        // used for all cases, so each failed start must also leave it ready for the next
        // configuration.
        CCaptureSink::setOptions(c.options);
        out.setConfig(QString::fromLatin1(c.device), c.stereo, 22050, 10.0, 0.2);
        EXPECT_FALSE(out.start()) << c.device;
        EXPECT_EQ(out.errorText(), c.text);
        EXPECT_FALSE(out.isRunning());
    }
    // The refused format of another channel count opens.
    CCaptureSink::setOptions(refuseMono);
    out.setConfig(QStringLiteral("capture"), true, 22050, 10.0, 0.2);
    EXPECT_TRUE(out.start());
    // Starting a running output succeeds as well.
    EXPECT_TRUE(out.start());   // already running
    out.stop();
    EXPECT_FALSE(out.isRunning());
}

TEST_F(soundout_Capture, MixingRulesReachTheDevice)
{
    // Each case writes its blocks into one stream and compares the first
    // frames the device played with the expected 16-bit codes.
    const std::vector<float> a = {0.1f, -0.2f, 0.3f, 1.5f, -1.5f, 0.0f, 0.25f, -0.5f};
    const std::vector<float> b = {0.3f, 0.2f, -0.1f, 0.5f, 0.5f, 0.4f, -0.25f, 0.5f};
    struct Case
    {
        const char* name;
        bool stereo;
        const std::vector<float>* left;
        const std::vector<float>* right;
        std::function<int(int i, int ch)> expect;
    };
    // The expected code: clip to -1..1 first, then scale by 32767 and round, so 0.1 gives 3277 and
    // both 1.5 and 1.0 give 32767.
    auto c16 = [](double v) { return roundToInt(std::max(-1.0, std::min(1.0, v)) * 32767.0); };
    // Mono output is the mean of two vectors, but a single vector is not halved. The mean is taken
    // before clipping: frame 3 of a and b is (1.5 + 0.5) / 2 = 1.0, where clipping first would
    // give 0.75. In stereo a missing side is silent.
    const Case cases[] = {
        {"mono, the same vector twice", false, &a, &a, [&](int i, int) { return c16(a[i]); }},
        {"mono, two vectors", false, &a, &b, [&](int i, int) { return c16((a[i] + b[i]) * 0.5); }},
        {"mono, right only", false, nullptr, &b, [&](int i, int) { return c16(b[i]); }},
        {"stereo, left only", true, &a, nullptr, [&](int i, int ch) { return ch == 0 ? c16(a[i]) : 0; }},
        {"stereo, both", true, &a, &b, [&](int i, int ch) { return c16(ch == 0 ? a[i] : b[i]); }},
    };
    for (const Case& c : cases) {
        CSoundOutput out;
        out.setConfig(QString(), c.stereo, 8000, 1.0, 0.2);
        ASSERT_TRUE(out.start()) << out.errorText().toStdString();
        const int id = out.addStream();
        out.writeBufferData(id, c.left, c.right);
        // The eight frames under test are too few to wait for; with the padding the stream holds
        // 808, more than the 400 waited for.
        std::vector<float> pad(800, 0.0f);
        out.writeBufferData(id, &pad, c.stereo ? &pad : nullptr);
        // Activated only after both writes: without an active stream nothing is output, so the
        // device starts with frame 0 of the complete data.
        out.setStreamActive(id, true);
        ASSERT_TRUE(waitPlayed(out, 400)) << c.name;
        out.stop();
        const auto wave = capture.readWave();
        ASSERT_EQ(wave.size(), c.stereo ? 2u : 1u) << c.name;
        for (int ch = 0; ch < int(wave.size()); ++ch)
            for (int i = 0; i < int(a.size()); ++i)
                EXPECT_NEAR(code(*wave[ch], i), c.expect(i, ch), 1) << c.name << " frame " << i << " channel " << ch;
        // 1.5 and -1.5 are clipped, never wrapped.
        if (c.left == &a && (c.right == &a || c.right == nullptr)) {
            // The exact codes are checked only where channel 0 carries a alone. The negative limit
            // is -32767 because the scale is symmetric.
            EXPECT_EQ(code(*wave[0], 3), 32767) << c.name;
            EXPECT_EQ(code(*wave[0], 4), -32767) << c.name;
        }
    }
}

TEST_F(soundout_Capture, InactiveDataWaitsForAnActiveStream)
{
    CSoundOutput out;
    out.setConfig(QString(), false, 8000, 2.0, 0.2);
    ASSERT_TRUE(out.start());
    const int quiet = out.addStream();
    const std::vector<float> tone = sine(500.0, 0.5, 4000, 8000);
    out.writeBufferData(quiet, &tone, nullptr);
    // Long enough for 1200 frames to play, if the inactive stream could drive the output.
    QThread::msleep(150);
    EXPECT_EQ(out.writtenFrames(), 0);   // nothing without an active stream

    const int driver = out.addStream();
    // The new stream starts at the written position, still 0, so its silence is mixed with the
    // tone from the first frame on.
    EXPECT_EQ(out.writePosition(driver), 0);
    const std::vector<float> silence(2000, 0.0f);
    out.writeBufferData(driver, &silence, nullptr);
    out.setStreamActive(driver, true);
    ASSERT_TRUE(waitPlayed(out, 2000));
    // Only the active stream decides how far output goes: it holds 2000 frames, so the device gets
    // 2000, although the tone reaches to 4000.
    EXPECT_EQ(out.writtenFrames(), 2000);
    EXPECT_EQ(out.writePosition(quiet), 4000);   // ahead of the device: kept
    // Lets the device run dry for a while, so that the capture has at least 400 frames after the
    // underrun in which a leftover of the tone would show.
    QThread::msleep(100);
    out.stop();
    ASSERT_EQ(CCaptureSink::lastReport(QStringLiteral("wave")).firstUnderrun, 2000);
    const auto wave = capture.readWave();
    ASSERT_EQ(wave.size(), 1u);
    const CWavePool& w = *wave[0];
    ASSERT_GE(w.numSamples(), 2400);
    // The tone is heard although its stream is inactive: being inactive only means not driving the
    // output. The tolerance is about two 16-bit steps.
    for (int i = 0; i < 2000; ++i)
        ASSERT_NEAR(w.samples()[i], tone[i], 1.0 / 16000) << i;
    EXPECT_EQ(peakAbs(w.samples(), 2000, w.numSamples() - 2000), 0.0);   // the rest of the tone never played
}

TEST_F(soundout_Capture, LateStreamMovesOnWithoutReplay)
{
    CSoundOutput out;
    out.setConfig(QString(), false, 8000, 2.0, 0.1);
    ASSERT_TRUE(out.start());
    const int late = out.addStream();
    const int keeper = out.addStream();
    out.setStreamActive(late, true);
    out.setStreamActive(keeper, true);
    const std::vector<float> burst(400, 0.25f);
    // Written before the keeper's producer starts, so the burst occupies frames 0 to 399.
    out.writeBufferData(late, &burst, nullptr);
    {
        Producer silence(out, keeper, 80,
                         [](std::vector<float>& b, std::int64_t) { std::fill(b.begin(), b.end(), 0.0f); });
        // Silent for far longer than the device buffer (800 frames).
        QThread::msleep(500);
        // Every pass moves the late stream to the written position.
        const std::int64_t writtenBefore = out.writtenFrames();
        // Read after writtenBefore, since the written position only grows while the output runs;
        // in the reverse order the comparison below could fail by chance.
        const std::int64_t moved = out.writePosition(late);
        EXPECT_GT(moved, 2400);
        EXPECT_GE(moved, writtenBefore);
        // The next block lands on the next frame to be output: the written
        // position at the time of writing.
        const std::vector<float> marker(80, -0.5f);
        // The output thread may advance during the write, so the exact landing frame is unknown.
        // Reading the written position before and after encloses it.
        const std::int64_t landFrom = out.writtenFrames();
        out.writeBufferData(late, &marker, nullptr);
        const std::int64_t landTo = out.writtenFrames();
        ASSERT_TRUE(waitPlayed(out, moved + 1000));
        // The output stops before the producer. The other way round the device could run dry first
        // and the check for no underruns would fail.
        out.stop();
        silence.stop();
        ASSERT_EQ(CCaptureSink::lastReport(QStringLiteral("wave")).underruns, 0);
        const auto wave = capture.readWave();
        ASSERT_EQ(wave.size(), 1u);
        const std::vector<float>& s = wave[0]->samples();
        ASSERT_GT(int(s.size()), moved + 400);
        // The burst once at the start; the marker whole at the next frame
        // that was to be output when it was written, nothing else.
        for (int i = 0; i < 400; ++i)
            ASSERT_NEAR(s[i], 0.25f, 1.0 / 16000) << i;
        // The keeper writes exact zeros, so the first nonzero sample after the burst is the start
        // of the marker.
        int markerAt = -1;
        for (int i = 400; i < int(s.size()) && markerAt < 0; ++i)
            if (s[i] != 0.0f)
                markerAt = i;
        ASSERT_GE(markerAt, landFrom);
        EXPECT_LE(markerAt, landTo);
        for (int i = 400; i < int(s.size()); ++i) {
            const float want = i >= markerAt && i < markerAt + 80 ? -0.5f : 0.0f;
            ASSERT_NEAR(s[i], want, 1.0 / 16000) << "frame " << i << ", marker at " << markerAt;
        }
    }
}

TEST_F(soundout_Capture, RingKeepsEveryFrameOnceAndInOrder)
{
    // Blocks of 123 frames (no multiple of the 80-frame period) through a
    // ring of 0.5 s, wrapped many times: every captured frame must be the
    // frame of that index, so a lost, doubled or reordered block shows.
    auto value = [](std::int64_t k) { return float(((k * 7919) % 2001) - 1000) / 1100.0f; };
    CSoundOutput out;
    // The ring has 4000 frames, which is no multiple of 123, so blocks also have to be split at
    // its end. The 1.5 s below send about 12000 frames through it, three times round.
    out.setConfig(QString(), false, 8000, 0.5, 0.2);
    ASSERT_TRUE(out.start());
    const int id = out.addStream();
    out.setStreamActive(id, true);
    Producer p(out, id, 123, [&](std::vector<float>& b, std::int64_t pos) {
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = value(pos + std::int64_t(i));
    });
    QThread::msleep(1500);
    out.stop();   // during playback; the producer still runs
    EXPECT_FALSE(out.isRunning());
    EXPECT_FALSE(out.needsData(id));   // the stream table is empty
    // Up to here the producer may still call the output. That is harmless because its id is now
    // unknown, and writes to unknown ids are ignored.
    p.stop();
    ASSERT_EQ(CCaptureSink::lastReport(QStringLiteral("wave")).underruns, 0);
    const auto wave = capture.readWave();
    ASSERT_EQ(wave.size(), 1u);
    const std::vector<float>& s = wave[0]->samples();
    ASSERT_GT(s.size(), 8000u);
    for (size_t k = 0; k < s.size(); ++k)
        ASSERT_NEAR(s[k], value(std::int64_t(k)), 1.0 / 16000) << "frame " << k;

    // The output starts again, with fresh ids.
    ASSERT_TRUE(out.start());
    EXPECT_EQ(out.addStream(), 1);
}

TEST_F(soundout_Capture, ToneStaysAheadAndPositionFollowsTheDevice)
{
    CSoundOutput out;   // 44.1 kHz stereo, latency 0.2 s
    ASSERT_TRUE(out.start());
    const int id = out.addStream();
    out.setStreamActive(id, true);
    Producer p(out, id, 441, [](std::vector<float>& b, std::int64_t pos) {
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(pos + std::int64_t(i)) / 44100.0));
    });
    QThread::msleep(300);
    std::vector<double> errors;
    // The steady clock time of the first captured frame; elapsed time since then, times the rate,
    // is the position the device should have reached.
    const double t0 = capture.firstFrameTime();
    ASSERT_GT(t0, 0.0);
    for (int i = 0; i < 20; ++i) {
        const double clock = (steadySeconds() - t0) * 44100.0;
        const double estimate = double(out.playPosition());
        errors.push_back(std::fabs(estimate - clock) / 44100.0);
        QThread::msleep(37);
    }
    out.stop();
    p.stop();
    std::sort(errors.begin(), errors.end());
    // The median of the 20 errors is tested, so single readings delayed by a busy machine do not
    // matter. 20 ms are 882 frames.
    EXPECT_LT(errors[errors.size() / 2], 0.020) << "largest " << errors.back();
    // About one latency ahead, never more than one latency plus one block.
    EXPECT_LE(p.maxLead(), 8820 + 441);
    EXPECT_GE(p.maxLead(), 8820 - 441);
    // 8820 frames of 4 bytes: the device was opened with the buffer size that deviceBufferBytes()
    // reports.
    EXPECT_EQ(CCaptureSink::lastReport(QStringLiteral("wave")).bufferFrames * 4, 35280);

    const auto wave = capture.readWave();
    ASSERT_EQ(wave.size(), 2u);
    const std::vector<float>& left = wave[0]->samples();
    const std::vector<float>& right = wave[1]->samples();
    ASSERT_GT(left.size(), 44100u);
    EXPECT_NEAR(peakFrequency(left, 8820, 22050, 44100), 440.0, 1.0);
    // The producer passes no right vector, so this channel must be exactly zero.
    EXPECT_EQ(peakAbs(right, 0, int(right.size())), 0.0);
    // A block of 441 frames holds more than four periods of the tone and so nearly reaches the
    // amplitude 0.5; a block missing from the tone would have a peak near 0.
    for (int b = 8820; b + 441 <= int(left.size()); b += 441)
        ASSERT_GT(peakAbs(left, b, 441), 0.4) << "10 ms block at frame " << b;
}

TEST_F(soundout_Capture, DestroyedWhileRunning)
{
    auto* out = new CSoundOutput;
    out->setConfig(QString(), true, 8000, 1.0, 0.2);
    ASSERT_TRUE(out->start());
    const int id = out->addStream();
    std::vector<float> block(800, 0.1f);
    out->writeBufferData(id, &block, &block);
    out->setStreamActive(id, true);
    // The 800 frames last 100 ms, so the output is deleted in the middle of playback with its
    // stream still active.
    QThread::msleep(60);
    delete out;
    const auto wave = capture.readWave();
    ASSERT_EQ(wave.size(), 2u);   // the file was completed
    EXPECT_GT(wave[0]->numSamples(), 0);
}

TEST_F(soundout_Capture, StoppedDeviceGetsNothing)
{
    CCaptureSink::Options o;
    // Set before start(), like the other options; TearDown resets it.
    o.reportStopped = true;
    CCaptureSink::setOptions(o);
    CSoundOutput out;
    out.setConfig(QString(), false, 8000, 1.0, 0.05);
    ASSERT_TRUE(out.start());
    const int id = out.addStream();
    std::vector<float> block(800, 0.1f);
    out.writeBufferData(id, &block, nullptr);
    out.setStreamActive(id, true);
    // Data is ready, the stream is active and 100 ms would be time for all 800 frames, so only the
    // stopped state of the device can keep the count at 0.
    QThread::msleep(100);
    EXPECT_EQ(out.writtenFrames(), 0);
    out.stop();
}
