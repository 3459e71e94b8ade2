// The recording played back by resynthesis from its spectrum, through the
// playback thread, the engine and the audio output into the capture device.

#include "SoundTestAudio.h"

#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "audio/CWavePool.h"
#include "audioout/CCaptureSink.h"
#include "sound/CDurSoundSynthX.h"
#include "sound/CSoundOutput.h"
#include "tools/Tools.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

const int kRate = 22050;

// The document's spectrum of one channel: FFT 2048 (1025 bins), 100 samples
// a second, Gaussian window, deviations, all bins.
std::unique_ptr<CWaveSpectrum> spectrumOf(CWavePool* left, CWavePool* right, int mode)
{
    QString error;
    std::unique_ptr<CWaveSpectrum> s(Wave_createFFTSpectrumFromPool(
        left, right, mode, 0, left->numSamples() - 1, 2048, 100.0, 1, 2.0, true, false, 0.0, &error, nullptr));
    EXPECT_TRUE(s) << error.toStdString();
    return s;
}

std::unique_ptr<CWavePool> pool(const std::vector<float>& samples)
{
    auto p = std::make_unique<CWavePool>(int(samples.size()));
    p->setSampleRate(kRate);
    p->samples() = samples;
    return p;
}

// Plays spectra (one for mono, two for stereo) from index 0 at tempo through
// the capture device for seconds, the engine taking up synthRate samples a
// second (the program's default: 50).
// Returns the steady-clock time (s) of the call of play.
double playThrough(CWaveSpectrum* s0, CWaveSpectrum* s1, double tempo, double seconds, double synthRate = 50.0)
{
    double called = -1.0;
    CSoundOutput out;
    out.setConfig(QString(), s1 != nullptr, kRate, 10.0, 0.2);
    EXPECT_TRUE(out.start()) << out.errorText().toStdString();
    const int stream = out.addStream();
    CDurSoundSynthX x;
    EXPECT_TRUE(x.setup(&out, stream, s0, synthRate, 2, 1, 0, s0->numSamples() - 1, s1 != nullptr, true,
                        s1 != nullptr, s0, s1, nullptr, nullptr, 1.0 / synthRate))
        << x.errorText().toStdString();
    called = steadySeconds();
    x.play(0, tempo, 0, -1, getTime(), 0.0, 0.0);
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    x.stop();
    out.stop();
    return called;
}

// The time (s) from which on 550 Hz is stronger than 440 Hz for at least
// 100 ms, measured in windows of 40 ms every 2 ms (the windows' centres).
double stepTime(const std::vector<float>& s)
{
    const int win = kRate / 25, hop = kRate / 500, needed = 50;
    int run = 0;
    for (int from = 0; from + win <= int(s.size()); from += hop) {
        const double a440 = toneAmplitude(s, from, win, 440.0, kRate);
        const double a550 = toneAmplitude(s, from, win, 550.0, kRate);
        run = a550 > a440 && a550 > 0.02 ? run + 1 : 0;
        if (run == needed)
            return (from - (needed - 1) * hop + win / 2) / double(kRate);
    }
    return -1.0;
}

} // namespace

TEST(soundout_Resynthesis, StereoToneKeepsPitchAndLevelPerChannel)
{
    CaptureFolder capture;
    CCaptureSink::setOptions(CCaptureSink::Options());
    const int n = 3 * kRate;
    auto left = pool(sine(440.0, 0.3, n, kRate));
    auto right = pool(sine(660.0, 0.3, n, kRate, 1.0));
    auto sl = spectrumOf(left.get(), right.get(), 1);
    auto sr = spectrumOf(left.get(), right.get(), 2);
    ASSERT_TRUE(sl && sr);
    ASSERT_EQ(sl->numFrqs(), 1025);
    playThrough(sl.get(), sr.get(), 1.0, 2.5);
    const auto wave = capture.readWave();
    ASSERT_EQ(wave.size(), 2u);
    const double originalDb = levelDb(left->samples(), kRate / 2, kRate);
    const double freq[2] = {440.0, 660.0};
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float>& s = wave[ch]->samples();
        ASSERT_GE(int(s.size()), kRate * 3 / 2);
        // One second from 0.5 s on (after the priming latency).
        EXPECT_NEAR(peakFrequency(s, kRate / 2, kRate, kRate), freq[ch], 1.0) << "channel " << ch;
        EXPECT_NEAR(levelDb(s, kRate / 2, kRate), originalDb, 2.0) << "channel " << ch;
    }
}

TEST(soundout_Resynthesis, PitchStepHeardOnTimeAtBothTempos)
{
    // 440 Hz up to 1.0 s, then 550 Hz, with a continuous phase.
    const int n = 3 * kRate;
    std::vector<float> samples(static_cast<size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        samples[static_cast<size_t>(i)] = float(0.3 * std::sin(phase));
        phase += 2.0 * M_PI * (i < kRate ? 440.0 : 550.0) / kRate;
    }
    auto rec = pool(samples);
    auto spectrum = spectrumOf(rec.get(), nullptr, 1);
    ASSERT_TRUE(spectrum);
    // Tempo 1 makes the engine's half window of delay and the half window
    // by which a sample's sound stands after its time cancel; the other
    // tempi show whether the walk through the samples keeps them apart. A
    // walk that hands over the sample of the position played now (not the
    // one whose sound is due) is off by the half window times
    // (1 - 1 / tempo): 46 ms early at 0.5, 23 ms late at 2, 35 ms at 4.
    // The engine takes up a new sample every 20 ms at the program's rate of
    // 50 a second, and where the step is heard depends on how those steps
    // fall against it: single plays scatter by up to about 20 ms either way.
    // At tempo 4 a step covers 80 ms of the recording (that wrong walk was
    // heard anywhere from 14 to 39 ms late), so at tempi 4 and 0.5 the engine
    // takes up 200 samples a second: in 5 ms steps the right walk is heard
    // within about 11 ms of its time, the wrong one 25 to 36 ms late at 4 and
    // over 40 ms early at 0.5. Tempo 2 plays at the program's rate; the wrong
    // walk's 23 ms there lie within a single play's scatter of the 20 ms
    // limit, so the mean of three plays is held to 12 ms: for the right walk
    // it stays within 6 ms, for the wrong one it is 18 to 23 ms late.
    const struct
    {
        double tempo;
        double synthRate;
        int plays;
        double meanLimit;   // of the plays' offsets (s)
    } cases[] = { { 0.5, 200.0, 1, 0.02 }, { 2.0, 50.0, 3, 0.012 }, { 4.0, 200.0, 1, 0.02 } };
    for (const auto& c : cases) {
        const double tempo = c.tempo;
        double sum = 0.0;
        for (int i = 0; i < c.plays; ++i) {
            CaptureFolder capture;
            const double called = playThrough(spectrum.get(), nullptr, tempo, 1.0 / tempo + 0.6, c.synthRate);
            const auto wave = capture.readWave();
            ASSERT_EQ(wave.size(), 1u);
            // Counted from the first captured frame after one latency of
            // priming, and from there back to the call of play (the playback
            // thread's first pass may come late on a busy machine).
            const double late = capture.firstFrameTime() - called;
            EXPECT_GE(late, 0.0);
            const double heard = stepTime(wave[0]->samples()) - 0.2 + late;
            // The step of the recording at 1 s, heard 1 / tempo after the
            // start.
            const double expected = 1.0 / tempo;
            EXPECT_NEAR(heard, expected, 0.02) << "tempo " << tempo << ", first frame " << late
                                               << " s after the call";
            sum += heard - expected;
            std::printf("tempo %.1f (%.0f steps a second): step heard at %.4f s (%.4f expected, %+.1f ms), first "
                        "frame %.3f s after the call\n",
                        tempo, c.synthRate, heard, expected, (heard - expected) * 1000, late);
        }
        if (c.plays > 1) {
            EXPECT_NEAR(sum / c.plays, 0.0, c.meanLimit) << "tempo " << tempo << ": the mean of " << c.plays
                                                         << " plays";
            std::printf("tempo %.1f: mean of %d plays %+.1f ms\n", tempo, c.plays, sum / c.plays * 1000);
        }
    }
}
