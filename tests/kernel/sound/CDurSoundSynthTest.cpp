// The resynthesis engine: its start checks and geometry, and what it plays
// through the capture device.

#include "SoundTestAudio.h"

#include "../FatalTest.h"

#include "analysis/CFilterKernel.h"
#include "analysis/CWaveSpectrum.h"
#include "audio/CWavePool.h"
#include "audioout/CCaptureSink.h"
#include "sound/CDurSoundSynth.h"
#include "sound/CSoundOutput.h"
#include "tools/Tools.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs CDurSoundSynth against a capture device and checks its start conditions, its derived
// geometry and the recorded samples. The playing tests keep one order: start the output, add a
// stream, start the synth on a spectrum, activate the stream, sleep while it plays in real time,
// stop the output and read the captured wave. The expected numbers rest mainly on a sample rate of
// 22050 with 50 steps a second, which gives blocks of 441 frames, and on a latency of 0.2 s, which
// gives 4410 frames.
typedef CDurSoundSynth::OvertoneStructure Overtones;

// Arguments of one start call. The defaults pass the checks once output, spectrum and s0 are set,
// so a test case states just what it changes.
struct StartArgs
{
    CSoundOutput* output = nullptr;
    bool stereo = false;
    CWaveSpectrum* spectrum = nullptr;
    double rate = 50.0;
    const CSpecSample* s0 = nullptr;
    Overtones overtones;
    const CSpecSample* s1 = nullptr;
    bool fft = true;
    CWavePool* cyclic = nullptr;
    double period = 1.0;
    double volume = 1.0;
};

bool startWith(CDurSoundSynth& synth, const StartArgs& a, int stream)
{
    return synth.start(a.output, stream, a.stereo, a.spectrum, a.rate, 2, 1, a.s0, a.overtones, a.s1, a.fft,
                       a.cyclic, a.period, a.volume);
}

// Runs the engine on a silent spectrum into the capture device, asks for a
// one-shot pool of 200 samples of 0.5 and returns the frame where it began.
int oneShotStart(CaptureFolder& capture, bool fftMode)
{
    CSoundOutput out;
    out.setConfig(QString(), false, 22050, 10.0, 0.2);
    EXPECT_TRUE(out.start());
    const int stream = out.addStream();
    // The samples stay silent, so any non-zero frame in the recording comes from the pool.
    auto spectrum = makeFftSpectrum(1, 1025, 22050, 100.0);
    CDurSoundSynth synth;
    EXPECT_TRUE(synth.start(&out, stream, false, spectrum.get(), 50.0, 2, 1, &spectrum->sample(0), Overtones(), nullptr,
                            fftMode, nullptr, 1.0, 1.0))
        << synth.errorText().toStdString();
    out.setStreamActive(stream, true);
    // Lets the engine run for about six blocks of 20 ms, so that the pool is requested in the
    // middle of playing.
    QThread::msleep(120);
    CWavePool click(200);
    click.setSampleRate(22050);
    std::fill(click.samples().begin(), click.samples().end(), 0.5f);
    synth.playWavePool(&click, 1.0);
    // It sounds one latency (and in FFT mode half an FFT) later.
    QThread::msleep(500);
    // The device stops before the engine; otherwise it could go on playing a stream that is no
    // longer filled, and the underrun check below might count that.
    out.stop();
    synth.stopEngine();
    const CCaptureSink::Report report = CCaptureSink::lastReport(QStringLiteral("wave"));
    EXPECT_EQ(report.underruns, 0) << "first at frame " << report.firstUnderrun << " of " << report.framesPlayed;
    // A mono run must yield exactly one wave. The -1 returned otherwise fails the caller's check
    // for a positive frame.
    const auto wave = capture.readWave();
    if (wave.size() != 1)
        return -1;
    const std::vector<float>& s = wave[0]->samples();
    int first = -1;
    for (int i = 0; i < int(s.size()); ++i) {
        if (s[i] != 0.0f) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return -1;
    // The pool was requested with volume 1.0, so it must arrive whole and at its own level.
    for (int i = first; i < first + 200 && i < int(s.size()); ++i)
        EXPECT_NEAR(s[i], 0.5f, 1.0 / 16000) << i;
    // Exact silence after the 200 frames shows that the pool is neither repeated nor faded out.
    for (int i = first + 200; i < int(s.size()); ++i)
        EXPECT_EQ(s[i], 0.0f) << i;
    return first;
}

} // namespace

TEST(soundout_Synth, StartChecksInOrder)
{
    CSoundOutput out;
    out.setConfig(QString(), false, 22050, 10.0, 0.2);
    // The output is configured and has a stream but is not started; the successful start at the
    // end shows that the synth does not need an open device.
    const int stream = out.addStream();
    auto spectrum = makeFftSpectrum(2, 1025, 22050, 100.0);
    auto other = makeFftSpectrum(2, 1025, 44100, 100.0);
    auto plain = makeFftSpectrum(2, 1025, 22050, 100.0);
    plain->setFFT(false);
    auto small = makeFftSpectrum(2, 65, 22050, 100.0);
    CSpecSample s0 = spectrum->sample(0);
    CSpecSample wrongSize;
    wrongSize.resize(100);
    CSpecSample smallSample = small->sample(0);
    CWavePool pool(10);
    pool.setSampleRate(22050);

    // Each case works on a copy of this valid set, so its message can be traced to its own change.
    StartArgs good;
    good.output = &out;
    good.spectrum = spectrum.get();
    good.s0 = &s0;
    struct Case
    {
        const char* text;
        // A std::function rather than a function pointer, because some of the changes capture
        // local spectra and samples.
        std::function<void(StartArgs&)> change;
    };
    // Two of the rate cases aim at the block length: 22050 / 50000 leaves no whole frame, and a
    // rate of 22050 / 200 gives blocks of 200 frames, more than the 128 of an FFT with 65 bins.
    // smallSample goes along with the small spectrum because a sample has to fit its spectrum.
    const Case cases[] = {
        {"Fehler: Kein Sound-Gerät angegeben.", [](StartArgs& a) { a.output = nullptr; }},
        {"Fehler: Kein Wave-Spektrum angegeben.", [](StartArgs& a) { a.spectrum = nullptr; }},
        {"Fehler: Spektrum ist kein FFT-Spektrum.", [&](StartArgs& a) { a.spectrum = plain.get(); }},
        {"Fehler: Spektrum hat andere Sample-Rate als Sound-Gerät.", [&](StartArgs& a) { a.spectrum = other.get(); }},
        {"Fehler: Kein Wave-Sample angegeben.", [](StartArgs& a) { a.s0 = nullptr; }},
        {"Fehler: Angegebenes Sample passt nicht zum Spektrum.", [&](StartArgs& a) { a.s1 = &wrongSize; }},
        {"Fehler: Obertonstruktur kann nur im Nicht-FFT-Modus abgespielt werden.",
         [](StartArgs& a) { a.overtones.resize(1025); }},
        {"Fehler: Obertonstruktur nur im Mono-Modus und einem Sample verwendbar.",
         [](StartArgs& a) { a.overtones.resize(1025); a.fft = false; a.stereo = true; }},
        {"Fehler: Obertonstruktur nur im Mono-Modus und einem Sample verwendbar.",
         [&](StartArgs& a) { a.overtones.resize(1025); a.fft = false; a.s1 = &s0; }},
        {"Fehler: Angegebene Obertonstruktur passt nicht zum Spektrum.",
         [](StartArgs& a) { a.overtones.resize(1024); a.fft = false; }},
        {"Fehler: Ungültige zyklische Einmischzeit.", [&](StartArgs& a) { a.cyclic = &pool; a.period = 0.0; }},
        {"Fehler: Ungültige Lautstärkeskalierung für zyklisches Einmischen.",
         [&](StartArgs& a) { a.cyclic = &pool; a.volume = -0.1; }},
        {"Fehler: Ungültige Syntheserate.", [](StartArgs& a) { a.rate = 0.0; }},
        {"Fehler: Ungültige Syntheserate.", [](StartArgs& a) { a.rate = 50000.0; }},   // block 0
        {"Fehler: Wave-Blöcke werden durch iFFT nicht vollständig überdeckt.",
         [&](StartArgs& a) { a.spectrum = small.get(); a.s0 = &smallSample; a.rate = 22050.0 / 200; }},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that the error text cannot be left over from an earlier
        // one.
        CDurSoundSynth synth;
        StartArgs a = good;
        c.change(a);
        EXPECT_FALSE(startWith(synth, a, stream)) << c.text;
        EXPECT_EQ(synth.errorText(), QString::fromUtf8(c.text));
        EXPECT_FALSE(synth.isEngineRunning());
    }
    // Small FFT, block covered: starts.
    CDurSoundSynth synth;
    StartArgs a = good;
    a.spectrum = small.get();
    a.s0 = &smallSample;
    // Blocks of 128 frames are exactly as long as the FFT, 2 * (65 - 1), so covering them without
    // any overlap is enough.
    a.rate = 22050.0 / 128;
    EXPECT_TRUE(startWith(synth, a, stream)) << synth.errorText().toStdString();
}

TEST(soundout_Synth, GeometryWindowAndPriming)
{
    CSoundOutput out;
    out.setConfig(QString(), true, 22050, 10.0, 0.2);
    const int stream = out.addStream();
    auto spectrum = makeFftSpectrum(2, 1025, 22050, 100.0);
    CDurSoundSynth synth;
    ASSERT_TRUE(synth.start(&out, stream, true, spectrum.get(), 50.0, 2, 1, &spectrum->sample(0), Overtones(),
                            &spectrum->sample(1), true, nullptr, 10.0, 1.0));
    // 22050 / 50 = 441 frames a step, and 1025 bins belong to an FFT of 2 * (1025 - 1) = 2048
    // frames.
    EXPECT_EQ(synth.blockLength(), 441);
    EXPECT_EQ(synth.fftSize(), 2048);
    EXPECT_DOUBLE_EQ(synth.stepRate(), 50.0);
    // The FFT spans about 4.6 blocks here, which leaves room for a triangle two blocks wide: 2 *
    // 441 = 882.
    EXPECT_EQ(synth.windowKind(), int(CFilterKernel::Triangular));
    EXPECT_DOUBLE_EQ(synth.windowParam(), 882.0);
    // The ring has (0.2 + 2) * 50 + 10 = 120 slots, and the overlap buffer holds one block for
    // each: 120 * 441 = 52920.
    EXPECT_EQ(synth.ringSlots(), 120);
    EXPECT_EQ(synth.overlapLength(), 52920);
    // One latency of silence was written before the thread started; with
    // the device closed the engine waits.
    EXPECT_EQ(out.writePosition(stream), 4410);
    // 30 ms is longer than one step of 20 ms, so an engine that did not wait for the device would
    // have moved the position by now.
    QThread::msleep(30);
    EXPECT_EQ(out.writePosition(stream), 4410);
    synth.stopEngine();
    EXPECT_FALSE(synth.isEngineRunning());

    // Longer blocks: Gaussian; no window in the spectrum: rectangular.
    auto shortFft = makeFftSpectrum(2, 129, 22050, 100.0);
    // The same object starts again after stopEngine. An FFT of 256 frames spans just 2.9 blocks of
    // 88, against 4.6 before, and this selects the Gaussian.
    ASSERT_TRUE(synth.start(&out, stream, false, shortFft.get(), 22050.0 / 88, 0, 0, &shortFft->sample(0),
                            Overtones(), nullptr, true, nullptr, 10.0, 1.0));
    EXPECT_EQ(synth.windowKind(), int(CFilterKernel::Gaussian));
    EXPECT_DOUBLE_EQ(synth.windowParam(), 2.5);
    auto unwindowed = makeFftSpectrum(2, 1025, 22050, 100.0, 0);
    // Starts again with no stopEngine in between, which start has to accept.
    ASSERT_TRUE(synth.start(&out, stream, false, unwindowed.get(), 50.0, 0, 0, &unwindowed->sample(0),
                            Overtones(), nullptr, true, nullptr, 10.0, 1.0));
    EXPECT_EQ(synth.windowKind(), int(CFilterKernel::Rectangular));
    // Additive mode: no FFT; the ring keeps latency + 2 s of steps + 10.
    ASSERT_TRUE(synth.start(&out, stream, false, spectrum.get(), 50.0, 0, 0, &spectrum->sample(0), Overtones(), nullptr,
                            false, nullptr, 10.0, 1.0));
    // The last start went back to spectrum, which is declared before synth and so outlives it;
    // shortFft and unwindowed are destroyed before synth.
    EXPECT_EQ(synth.fftSize(), 0);
    EXPECT_EQ(synth.ringSlots(), 120);
}

TEST(soundout_Synth, OneShotPoolStartsAfterHalfTheFftOrAtTheBlock)
{
    for (bool fftMode : {true, false}) {
        // The options are static, so those set by an earlier test would otherwise still apply.
        CCaptureSink::setOptions(CCaptureSink::Options());
        CaptureFolder capture;
        // In FFT mode the pool begins in the middle of the 2048-frame FFT, 1024 frames after the
        // start of its block. A first frame of 7639, for example, leaves 6615 = 15 * 441.
        const int first = oneShotStart(capture, fftMode);
        ASSERT_GT(first, 0) << fftMode;
        // Blocks of 441 frames start at multiples of 441 (the engine wrote
        // the stream from frame 0 on).
        EXPECT_EQ((first - (fftMode ? 1024 : 0)) % 441, 0) << "FFT mode " << fftMode << ", first frame " << first;
    }
}

TEST(soundout_Synth, AdditiveZeroBinIsAnOffsetAndMonoPlaysTheMix)
{
    CaptureFolder capture;
    CSoundOutput out;
    out.setConfig(QString(), false, 22050, 10.0, 0.2);
    ASSERT_TRUE(out.start());
    const int stream = out.addStream();
    auto spectrum = makeFftSpectrum(2, 1025, 22050, 100.0);
    setBin(spectrum->sample(0), 0, 0.25);
    // Read back from the sample, so that the expected level is the amplitude it really holds.
    const double offset = spectrum->sample(0).ampl(0);
    {
        // The inner scope ends the synth while out and spectrum still exist, and before the report
        // and the wave are read.
        CDurSoundSynth synth;
        ASSERT_TRUE(synth.start(&out, stream, false, spectrum.get(), 50.0, 2, 1, &spectrum->sample(0), Overtones(),
                                nullptr, false, nullptr, 10.0, 1.0));
        out.setStreamActive(stream, true);
        QThread::msleep(500);
        out.stop();
    }
    EXPECT_EQ(CCaptureSink::lastReport(QStringLiteral("wave")).underruns, 0);
    auto wave = capture.readWave();
    ASSERT_EQ(wave.size(), 1u);
    const std::vector<float>& s = wave[0]->samples();
    // The priming: one latency of 0.2 s, 10 blocks of 441.
    ASSERT_GT(s.size(), 6000u);
    for (int i = 0; i < 4410; ++i)
        ASSERT_EQ(s[i], 0.0f) << i;
    // Bin 0 has frequency 0 and so plays as a constant. It must have its full level from the first
    // frame after the priming, without a fade-in.
    for (int i = 4410; i < int(s.size()); ++i)
        ASSERT_NEAR(s[i], offset, 1.0 / 16000) << i;

    // Mono with both samples: the mix of both, not channel 0 alone.
    auto two = makeFftSpectrum(2, 1025, 22050, 100.0);
    setBin(two->sample(0), 41, 0.4);
    setBin(two->sample(1), 61, 0.4);
    const double f41 = two->frq(41), f61 = two->frq(61);
    ASSERT_TRUE(out.start());
    const int stream2 = out.addStream();
    {
        CDurSoundSynth synth;
        ASSERT_TRUE(synth.start(&out, stream2, false, two.get(), 50.0, 2, 1, &two->sample(0), Overtones(),
                                &two->sample(1), true, nullptr, 10.0, 1.0));
        out.setStreamActive(stream2, true);
        QThread::msleep(700);
        out.stop();
    }
    wave = capture.readWave();
    ASSERT_EQ(wave.size(), 1u);
    const std::vector<float>& m = wave[0]->samples();
    ASSERT_GT(m.size(), 8000u);
    // Measuring starts at frame 4410 to skip the silent priming.
    const double a41 = toneAmplitude(m, 4410, 4410, f41, 22050);
    const double a61 = toneAmplitude(m, 4410, 4410, f61, 22050);
    // Each level is checked before the ratio, because two tones lost in silence could also have a
    // ratio near 1. Channel 0 alone would leave a61 near 0.
    EXPECT_GT(a41, 0.05);
    EXPECT_GT(a61, 0.05);
    EXPECT_NEAR(a41 / a61, 1.0, 0.2);
}

TEST(soundout_SynthDeathTest, MisuseOfARunningEngineIsFatal)
{
    CSoundOutput out;
    out.setConfig(QString(), false, 22050, 10.0, 0.2);
    const int stream = out.addStream();
    auto spectrum = makeFftSpectrum(2, 1025, 22050, 100.0);
    CSpecSample wrong;
    wrong.resize(10);
    CDurSoundSynth synth;
    ASSERT_TRUE(synth.start(&out, stream, false, spectrum.get(), 50.0, 2, 1, &spectrum->sample(0), Overtones(), nullptr,
                            true, nullptr, 10.0, 1.0));
    // The engine was started with a first sample and no second, and later changes must keep that
    // choice; this call has it the other way round.
    EXPECT_FATAL(synth.changeSamples(nullptr, Overtones(), &spectrum->sample(1)), "Inconsistency error with init");
    EXPECT_FATAL(synth.changeSamples(&wrong, Overtones(), nullptr), "Invalid sample size");
    // 1025 entries would fit the spectrum, so the FFT mode is the one thing that rules them out.
    EXPECT_FATAL(synth.changeSamples(&spectrum->sample(0), Overtones(1025), nullptr), "only possible in none-fft-mode");
    EXPECT_FATAL(synth.playWavePool(nullptr, 1.0), "No wave pool specified");
}

namespace {

// Plays one spectrum sample (a tone in bin 40, or silence) for 1.3 s into
// the capture device, with the cyclic pool when one is given; returns the
// captured samples (empty when nothing could be read).
std::vector<float> cyclicRun(bool tone, CWavePool* cyclic, double period)
{
    CaptureFolder capture;
    CSoundOutput out;
    out.setConfig(QString(), false, 22050, 10.0, 0.2);
    EXPECT_TRUE(out.start());
    const int stream = out.addStream();
    auto spectrum = makeFftSpectrum(1, 1025, 22050, 100.0);
    if (tone)
        setBin(spectrum->sample(0), 40, 0.2);
    CDurSoundSynth synth;
    EXPECT_TRUE(synth.start(&out, stream, false, spectrum.get(), 50.0, 2, 1, &spectrum->sample(0), Overtones(), nullptr,
                            true, cyclic, period, 1.0))
        << synth.errorText().toStdString();
    out.setStreamActive(stream, true);
    // Leaves room for the 0.2 s of priming and several periods of 0.2 s after it.
    QThread::msleep(1300);
    out.stop();
    synth.stopEngine();
    const auto wave = capture.readWave();
    if (wave.size() != 1)
        return {};
    return wave[0]->samples();
}

} // namespace

TEST(soundout_Synth, CyclicPoolSoundsAtItsPeriodAndFollowsTheSignal)
{
    CCaptureSink::setOptions(CCaptureSink::Options());
    CWavePool click(100);
    click.setSampleRate(22050);
    std::fill(click.samples().begin(), click.samples().end(), 0.3f);
    const double period = 0.2;

    // Over silence the pool's loudness follows the signal: nothing sounds.
    const std::vector<float> silent = cyclicRun(false, &click, period);
    ASSERT_GT(silent.size(), 22050u);
    EXPECT_EQ(peakAbs(silent, 0, int(silent.size())), 0.0);

    // Over a tone the pool is mixed in once a period: the difference to the
    // same tone without it starts every period (to within one 20 ms block).
    const std::vector<float> with = cyclicRun(true, &click, period);
    const std::vector<float> without = cyclicRun(true, nullptr, period);
    // The runs can be compared frame by frame because both begin with the same priming. Their
    // lengths depend on how long the sleep really took, so just the common part is used.
    const int n = int(std::min(with.size(), without.size()));
    ASSERT_GT(n, 22050);
    EXPECT_GT(peakAbs(without, 0, n), 0.01);
    std::vector<int> starts;
    bool inClick = false;
    for (int i = 0; i < n; ++i) {
        // A click counts once, at the frame where the difference begins; inClick stays set while
        // the frames go on differing.
        const bool differs = std::fabs(with[size_t(i)] - without[size_t(i)]) > 1e-4f;
        if (differs && !inClick)
            starts.push_back(i);
        inClick = differs;
    }
    ASSERT_GE(starts.size(), 3u) << "clicks found: " << starts.size();
    // 0.2 s are 4410 frames, or ten blocks, so the tolerance of 441 below lets the distance be off
    // by one block.
    const int periodFrames = int(period * 22050);
    for (size_t k = 1; k < starts.size(); ++k)
        EXPECT_NEAR(starts[k] - starts[k - 1], periodFrames, 441) << "between clicks " << k - 1 << " and " << k;
}
