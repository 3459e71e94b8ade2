/*
 * Exercises ToneRecog from recording to tuning and key. Two kinds of input feed the tests:
 * synthesised notes, which ToneRecogScene renders and turns into a spectrum and then a carpet, and
 * hand-placed carpet points over a content-free spectrum, whose expected bins and levels can be
 * worked out on paper. The recogniser works on the spectrum and carpet given to init, so both must
 * stay alive while it is used, and init must precede the computing calls. Cache samples are handed
 * out locked; the tests return them with the matching unlock call or a scoped CEnvCacheLock.
 */
#include "ToneTestAudio.h"

#include "../FatalTest.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/PitchHelpers.h"
#include "analysis/ToneProfiles.h"
#include "analysis/ToneRecog.h"
#include "audio/CWavePool.h"
#include "codes/ValueCodes.h"
#include "tools/Tools.h"

#include "../CancelAfterProt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A small FFT spectrum layout without content (for hand-made carpets).
std::unique_ptr<CWaveSpectrum> toneRecogEmptySpectrum(int samples)
{
    // A 512-point FFT yields 512 / 2 + 1 = 257 bins, spaced 11025 / 512 = 21.5 Hz apart. The two
    // sample rates differ in meaning: setSampleRate is spectrum samples per second (index 50 is
    // 0.5 s), setWaveSampleRate is that of the audio.
    std::unique_ptr<CWaveSpectrum> s(new CWaveSpectrum);
    s->setSize(samples, 257);
    s->setFrqsFFT(11025, 512);
    s->setSampleRate(100.0);
    s->setWaveSampleRate(11025);
    s->setFFT(true);
    return s;
}

// A carpet point at bin with the level code of value (onset of the same value).
CToneCarpetPoint toneRecogPoint(int bin, double level, bool stereo = false, double right = 0.0)
{
    CToneCarpetPoint p;
    p.bin = std::int16_t(bin);
    p.level[0] = cubicCode8::encode(level);
    p.onsetLevel[0] = cubicCode8::encode(level);
    // Without stereo the right level is the raw code 0, not the code of level 0. Code 0 decodes to
    // a negative value, and the carpets that calcCarpet fills for mono input hold the same byte
    // there.
    p.level[1] = stereo ? cubicCode8::encode(right) : 0;
    p.onsetLevel[1] = stereo ? cubicCode8::encode(right) : 0;
    return p;
}

// A recording with its spectrum, carpet and recogniser, tuned at stdPitch
// (the carpet is computed with the recogniser at 440 Hz, as the document does).
struct ToneRecogScene
{
    // Declared in order of dependence: recog comes last and is destroyed first, before the carpet
    // and spectra it was given by address. For the same reason a scene must not be moved once
    // build has run.
    std::unique_ptr<CWavePool> left;
    std::unique_ptr<CWavePool> right;
    std::unique_ptr<CWaveSpectrum> spectrum;
    std::unique_ptr<CWaveSpectrum> spectrumR;
    CToneCarpet carpet;
    ToneRecog recog;

    // Returns void because the ASSERT macros need that. A failed ASSERT leaves build but not the
    // calling test, which then goes on with an incomplete scene.
    void build(const std::vector<ToneTestNote>& notes, double seconds, double stdPitch, bool stereo = false)
    {
        left = toneTestRender(notes, seconds, 22050, stdPitch, 0.003, 1);
        spectrum = toneTestSpectrum(left.get());
        if (stereo) {
            // The right channel plays the same notes at 0.6 of the amplitude and with another
            // noise seed, so the channels differ in level and noise but agree in pitch and time.
            // In mono, spectrumR stays null, which is how init is told that there is one channel.
            std::vector<ToneTestNote> quieter = notes;
            for (ToneTestNote& n : quieter)
                n.ampl *= 0.6;
            right = toneTestRender(quieter, seconds, 22050, stdPitch, 0.003, 2);
            spectrumR = toneTestSpectrum(right.get());
        }
        // Channel and sample counts must be set before init, which treats a carpet that does not
        // match the spectrum as a fatal error.
        carpet.setNumChan(stereo ? 2 : 1);
        carpet.setNumSamples(spectrum->numSamples());
        ASSERT_TRUE(recog.init(spectrum.get(), spectrumR.get(), &carpet, 21, 108, 440.0));
        ASSERT_TRUE(recog.calcCarpet(0, spectrum->numSamples() - 1, nullptr));
    }

    // Sample ranges are inclusive at both ends, so this is the value to pass as the end of a full
    // range.
    int last() const { return spectrum->numSamples() - 1; }
};

// Scale from 0 to 2 s, then the chords C, F, G and C up to 4.1 s. No note lies outside the C major
// scale, so the key is unambiguous.
std::vector<ToneTestNote> toneRecogCMajor()
{
    std::vector<ToneTestNote> notes;
    toneTestMelody(notes, {60, 62, 64, 65, 67, 69, 71, 72}, 0.0, 0.25);
    toneTestChord(notes, {48, 60, 64, 67}, 2.0, 0.5);
    toneTestChord(notes, {53, 60, 65, 69}, 2.5, 0.5);
    toneTestChord(notes, {55, 59, 62, 67}, 3.0, 0.5);
    toneTestChord(notes, {48, 60, 64, 67}, 3.5, 0.6);
    return notes;
}

// The E major chord at 1.2 s and pitch 80 near the end of the melody bring in G sharp. It is not
// in the scale of C major, which otherwise shares its notes with A minor.
std::vector<ToneTestNote> toneRecogAMinor()
{
    std::vector<ToneTestNote> notes;
    toneTestChord(notes, {45, 57, 60, 64}, 0.0, 0.6);
    toneTestChord(notes, {50, 57, 62, 65}, 0.6, 0.6);
    toneTestChord(notes, {52, 56, 59, 64}, 1.2, 0.6);
    toneTestChord(notes, {45, 57, 60, 64}, 1.8, 0.8);
    toneTestMelody(notes, {69, 71, 72, 74, 76, 77, 80, 81}, 2.6, 0.2, 0.15);
    return notes;
}

// The melody runs over the chords G, C, D and G, which start with it at 0 s. F sharp (pitches 54,
// 66 and 78) is what sets the piece apart from C major.
std::vector<ToneTestNote> toneRecogGMajor()
{
    std::vector<ToneTestNote> notes;
    toneTestMelody(notes, {67, 71, 74, 72, 71, 69, 66, 67, 74, 79, 78, 76, 74}, 0.0, 0.2);
    toneTestChord(notes, {43, 55, 59}, 0.0, 1.2);
    toneTestChord(notes, {48, 55, 60, 64}, 1.2, 0.6);
    toneTestChord(notes, {50, 54, 57, 62}, 1.8, 0.6);
    toneTestChord(notes, {43, 55, 59, 67}, 2.4, 0.8);
    return notes;
}

} // namespace

TEST(ToneRecog, InitSizesAndShifts)
{
    auto spec = toneRecogEmptySpectrum(30);
    CToneCarpet carpet;
    carpet.setNumSamples(30);
    ToneRecog recog;
    EXPECT_FALSE(recog.isInit());
    EXPECT_TRUE(recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0));
    // Pitches 21 to 108 are 88 semitones. The extended range goes 50 semitones further, to 158,
    // which makes 138. With 10 bins per semitone that gives 880 and 1380 bins, with the coarse
    // format's 3 bins 264 and 414.
    EXPECT_EQ(recog.numPitches(), 88);
    EXPECT_EQ(recog.maxExtPitch(), 158);
    EXPECT_EQ(recog.numExtPitches(), 138);
    EXPECT_EQ(recog.numSamples(), 30);
    EXPECT_EQ(recog.numSpecs(), 1);
    EXPECT_EQ(recog.otFormatT0().numBins, 880);
    EXPECT_EQ(recog.otFormatT0().numExtBins, 1380);
    EXPECT_EQ(recog.otFormatCoarse().numBins, 264);
    EXPECT_EQ(recog.otFormatCoarse().numExtBins, 414);
    EXPECT_EQ(recog.tenthShift(), 0);
    // At 440 Hz there is nothing to shift, so the tuned format T1 equals T0, which stays on the
    // 440 Hz grid.
    EXPECT_EQ(recog.otFormatT1(), recog.otFormatT0());
    // Seconds are rounded to ticks of 10 ms with halves going up: -0.5 becomes 0 and 1.5 becomes
    // 2. The integer overload goes the other way, from ticks to seconds.
    EXPECT_EQ(recog.tickL(-0.005), 0);
    EXPECT_EQ(recog.tickL(0.015), 2);
    EXPECT_DOUBLE_EQ(recog.tickL(3), 0.03);

    // The shift is the tuning's distance from 440 Hz in tenths of a semitone, rounded and with its
    // sign reversed, as it moves carpet bins back onto the standard grid. 446 Hz is 2.3 tenths
    // sharp, giving -2; 435 Hz is 2.0 tenths flat, giving +2. The last case is 2.5 tenths sharp
    // and must give -3.
    struct Shift { double frq; int tenths; };
    for (const Shift& s : {Shift{446.0, -2}, Shift{435.0, 2}, Shift{440.0 * std::pow(2.0, 0.25 / 12.0), -3}}) {
        EXPECT_TRUE(recog.init(spec.get(), nullptr, &carpet, 21, 108, s.frq));
        EXPECT_EQ(recog.tenthShift(), s.tenths) << s.frq;
        EXPECT_EQ(recog.otFormatT1().stdPitchFrq, s.frq);
        EXPECT_NE(recog.otFormatT1(), recog.otFormatT0());
    }

    // The smallest pitch range is a single semitone: 10 bins, and with the 50 extra semitones 51 *
    // 10 = 510.
    EXPECT_TRUE(recog.init(spec.get(), nullptr, &carpet, 60, 60, 440.0));
    EXPECT_EQ(recog.numPitches(), 1);
    EXPECT_EQ(recog.otFormatT0().numBins, 10);
    EXPECT_EQ(recog.otFormatT0().numExtBins, 510);
}

TEST(ToneRecog, WindowCentreFromTheSpectrum)
{
    // 100 spectrum samples per second; the spectrum is changed in place.
    struct Case
    {
        const char* name;
        bool fft;
        int rate;
        int size;
        double timeStep;
        int centre;
        int window;
    };
    // The FFT rows use size / rate: 512 / 11025 is 4.64 ticks, so the window is 5 and its half,
    // 2.32, gives centre 2. 2048 / 22050 is 9.29 ticks, window 9, and the half 4.64 gives centre
    // 5, so the half is taken before rounding. Without an FFT the centre is the time step, and the
    // window is at least 1 tick.
    const Case cases[] = {
        {"512 at 11025 Hz (46 ms)", true, 11025, 512, 0.0, 2, 5},
        {"2048 at 22050 Hz (93 ms)", true, 22050, 2048, 0.0464, 5, 9},
        {"4096 at 44100 Hz (93 ms)", true, 44100, 4096, 0.0464, 5, 9},
        {"no FFT: twice the time step", false, 11025, 512, 0.03, 3, 6},
        {"no FFT, no time step", false, 11025, 512, 0.0, 0, 1},
    };
    auto spec = toneRecogEmptySpectrum(30);
    CToneCarpet carpet;
    carpet.setNumSamples(30);
    ToneRecog recog;
    ASSERT_TRUE(recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0));
    for (const Case& c : cases) {
        // No init follows these changes, so the window must be derived from the spectrum at the
        // time of the call and not stored by init.
        spec->setFFT(c.fft);
        spec->setFrqsFFT(c.rate, c.size);
        spec->setTimeStep(c.timeStep);
        EXPECT_EQ(recog.windowCentreTicks(), c.centre) << c.name;
        EXPECT_EQ(recog.windowTicks(), c.window) << c.name;
    }
}

TEST(ToneRecog, SecondInitKeepsOrEmptiesTheCaches)
{
    auto spec = toneRecogEmptySpectrum(30);
    CToneCarpet carpet;
    carpet.setNumSamples(30);
    ToneRecog recog;
    ASSERT_TRUE(recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0));
    // Fetching and unlocking at once leaves the object in the cache as held but not locked, which
    // is the state the next init has to keep or drop.
    recog.unlockToneProfileCacheSample(recog.getToneProfileCacheSample(3, 0, false, false), 0, false, false);
    recog.unlockCarpetEcoCacheSample(recog.getCarpetEcoCacheSample(4));
    EXPECT_EQ(recog.toneProfileCache(0, false, false).heldCount(), 1);
    // False here means that nothing changed, not that init failed: the arguments equal those of
    // the first call, so the cached results still hold.
    EXPECT_FALSE(recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0));
    EXPECT_EQ(recog.toneProfileCache(0, false, false).heldCount(), 1);
    EXPECT_EQ(recog.carpetCache().heldCount(), 1);
    // A locked object survives the re-initialisation.
    const CToneProfileCacheSample* locked = recog.getToneProfileCacheSample(3, -1, false, false);
    // Copied before the re-init so that the content behind the locked pointer can be compared
    // afterwards.
    const std::vector<double> copy = locked->profile;
    // A standard pitch of 441 Hz changes the tuned format, so cached results are stale. The caches
    // count as empty at once, yet the locked object must stay readable until its unlock, which has
    // to work although the cache no longer holds it.
    EXPECT_TRUE(recog.init(spec.get(), nullptr, &carpet, 21, 108, 441.0));
    EXPECT_EQ(recog.toneProfileCache(0, false, false).heldCount(), 0);
    EXPECT_EQ(recog.carpetCache().heldCount(), 0);
    EXPECT_EQ(locked->profile, copy);
    recog.unlockToneProfileCacheSample(locked, -1, false, false);
    EXPECT_EQ(recog.toneProfileCache(0, false, false).lockedCount(), 0);
}

TEST(ToneRecog, FatalUse)
{
    auto spec = toneRecogEmptySpectrum(30);
    auto other = toneRecogEmptySpectrum(31);
    CToneCarpet carpet;
    carpet.setNumSamples(30);
    CToneCarpet stereoCarpet;
    stereoCarpet.setNumChan(2);
    stereoCarpet.setNumSamples(30);
    ToneRecog recog;
    // Before init, even plain getters are fatal; isInit is the call that may be made at that
    // point.
    EXPECT_FATAL(recog.minPitch(), "ToneRecog::minPitch - Not init");
    EXPECT_FATAL(recog.otFormatT1(), "ToneRecog::otFormatT1 - Not init");
    EXPECT_FATAL(recog.tickL(1), "ToneRecog::tickL - Not init");
    EXPECT_FATAL(recog.calcCarpet(0, 1, nullptr), "ToneRecog::calcCarpet - Not init");
    EXPECT_FATAL(recog.getCarpetEcoCacheSample(0), "ToneRecog::getCarpetEcoCacheSample - Not init");
    EXPECT_FATAL(recog.init(nullptr, nullptr, &carpet, 21, 108, 440.0), "ToneRecog::init - No wave spectrum specified");
    EXPECT_FATAL(recog.init(spec.get(), other.get(), &stereoCarpet, 21, 108, 440.0),
                 "ToneRecog::init - Stereo spectrum format inconsistency");
    // The seventh and eighth arguments are the left and right highspeed spectra. A right one
    // without a left one is refused, and below so is a left one whose sample count (31) differs
    // from the main spectrum's 30.
    EXPECT_FATAL(recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0, nullptr, spec.get()),
                 "ToneRecog::init - Stereo highspeed spectrum inconsistency");
    EXPECT_FATAL(recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0, other.get()),
                 "ToneRecog::init - Stereo highspeed spectrum sample count inconsistency");
    EXPECT_FATAL(recog.init(spec.get(), nullptr, nullptr, 21, 108, 440.0), "ToneRecog::init - No tone carpet specified");
    EXPECT_FATAL(recog.init(other.get(), nullptr, &carpet, 21, 108, 440.0),
                 "ToneRecog::init - Tone carpet format inconsistency");
    EXPECT_FATAL(recog.init(spec.get(), nullptr, &stereoCarpet, 21, 108, 440.0),
                 "ToneRecog::init - Tone carpet stereo format inconsistency");
    // 21 to 20 is an empty range; equal limits are valid and give one semitone.
    EXPECT_FATAL(recog.init(spec.get(), nullptr, &carpet, 21, 20, 440.0), "ToneRecog::init - Invalid pitch area");
    EXPECT_FATAL(recog.init(spec.get(), nullptr, &carpet, 21, 108, 0.0), "ToneRecog::init - Invalid std-pitch-frequency");
    ASSERT_TRUE(recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0));
    // The end index is inclusive, so with 30 samples the last valid one is 29.
    EXPECT_FATAL(recog.calcCarpet(0, 30, nullptr), "ToneRecog::calcCarpet - Invalid sample area");
    EXPECT_FATAL(recog.calcCarpetSample(-1), "ToneRecog::calcCarpetSample - Invalid sample index");
    std::vector<double> out;
    EXPECT_FATAL(recog.getHighspeedSemitoneAmpl(0, 0, out), "ToneRecog::getHighspeedSemitoneAmpl - Missing highspeed spectum");
    // The window must hold at least one sample, and k is a rank inside it: a window of 3 allows k
    // from 0 to 2.
    EXPECT_FATAL(recog.getCarpetBackgrAmpl(0, -1, 0, 0, out), "ToneRecog::getCarpetBackgrAmpl - Invalid window size");
    EXPECT_FATAL(recog.getCarpetBackgrAmpl(0, -1, 3, 3, out), "ToneRecog::getCarpetBackgrAmpl - Invalid k value");
    EXPECT_FATAL(recog.getOnsetProfile(0, 1, out), "ToneRecog::getOnsetProfile - Invalid channel");
}

// Recomputes each profile with the free functions and demands exact equality, so the cached path
// must do the same arithmetic in the same order. It covers left (0), right (1) and the mix (-1),
// both grids, plain and smoothed.
TEST(ToneRecog, CachedProfilesEqualDirectOnes)
{
    ToneRecogScene scene;
    scene.build(toneRecogCMajor(), 1.2, 440.0, true);
    ToneRecog& r = scene.recog;
    for (int sample : {0, 17, 60, scene.last()}) {
        for (int channel : {0, 1, -1}) {
            for (bool t1 : {false, true}) {
                for (bool smoothed : {false, true}) {
                    const COTProfileFormat& scale = t1 ? r.otFormatT1() : r.otFormatT0();
                    std::vector<double> direct;
                    if (channel < 0) {
                        // The mix is made from the two spectrum samples before the profile is
                        // taken, not by averaging two finished profiles. The target is sized first
                        // to the spectrum's number of frequencies.
                        CSpecSample mix;
                        mix.resize(scene.spectrum->numFrqs());
                        scene.spectrum->getMonoSample(scene.spectrum->sample(sample), scene.spectrumR->sample(sample),
                                                      mix);
                        getToneProfileFromSpectrum(scene.spectrum.get(), mix, scale, direct);
                    } else {
                        const CWaveSpectrum* s = channel == 0 ? scene.spectrum.get() : scene.spectrumR.get();
                        getToneProfileFromSpectrum(s, s->sample(sample), scale, direct);
                    }
                    // Smoothing works in place on the finished profile, so the expected max and
                    // norm below are those of the smoothed values.
                    if (smoothed)
                        smoothToneProfile(direct, 2, 1, 2.0);
                    const CToneProfileCacheSample* cached = r.getToneProfileCacheSample(sample, channel, t1, smoothed);
                    EXPECT_EQ(cached->profile, direct) << sample << " " << channel << " " << t1 << " " << smoothed;
                    EXPECT_DOUBLE_EQ(cached->max, getMax(direct));
                    EXPECT_DOUBLE_EQ(cached->norm, vectorNorm(direct));
                    // The unlock needs the same channel, grid and smoothing flags as the get,
                    // since these select the cache the object belongs to.
                    r.unlockToneProfileCacheSample(cached, channel, t1, smoothed);
                }
            }
        }
    }
    // The onset profile of sample 0 is the plain profile; later it is what is
    // new compared with the 20 samples before.
    std::vector<double> onset;
    r.getOnsetProfile(0, 1, onset);
    {
        // The block ends the scoped lock, so nothing is still locked when the counts are checked
        // at the end of the test.
        CEnvCacheLock<CToneProfileCacheSample> plain(r.toneProfileCache(1, false, false), 0);
        EXPECT_EQ(onset, plain->profile);
    }
    r.getOnsetProfile(40, 0, onset);
    std::vector<double> expected;
    {
        CEnvCacheLock<CToneProfileCacheSample> plain(r.toneProfileCache(0, false, false), 40);
        expected = plain->profile;
    }
    std::vector<std::vector<double>> previous;
    // Runs backwards from sample 39 to 20, the nearest predecessor first, and copies each profile
    // because its lock ends with the loop pass.
    for (int n = 39; n >= 20; --n) {
        CEnvCacheLock<CToneProfileCacheSample> p(r.toneProfileCache(0, false, false), n);
        previous.push_back(p->profile);
    }
    // Filled in a second loop on purpose: growing the outer vector moves its elements, so pointers
    // taken during the first loop would dangle.
    std::vector<const std::vector<double>*> list;
    for (const auto& p : previous)
        list.push_back(&p);
    // Changes expected in place: the plain profile of sample 40 goes in, and what is left after
    // comparison with the predecessors comes out.
    filterOnsetToneProfile(list, expected, 5);
    EXPECT_EQ(onset, expected);
    for (int c : {0, 1, -1})
        EXPECT_EQ(r.toneProfileCache(c, false, false).lockedCount(), 0);
}

TEST(ToneRecog, ChromaticProfileFindsThePitch)
{
    std::vector<ToneTestNote> notes{{69.0, 0.0, 1.0, 0.3}, {76.3, 0.0, 1.0, 0.2}};
    ToneRecogScene scene;
    scene.build(notes, 1.0, 440.0);
    // Sample 50 lies at 0.5 s, in the middle of both one-second tones and away from attack and
    // release.
    const CChromProfileCacheSample* c = scene.recog.getChromProfileCacheSample(50);
    ASSERT_EQ(int(c->ampl.size()), scene.recog.numExtPitches());
    // Index 0 stands for pitch 21, so 21 is added to an index to get a pitch and subtracted to go
    // back.
    int top = -1;
    getMax(c->ampl, &top);
    EXPECT_EQ(top + 21, 69);
    EXPECT_NEAR(c->dev[size_t(69 - 21)], 0.0, 0.05);
    EXPECT_GT(c->ampl[size_t(76 - 21)], 0.0);
    // The note 76.3 is counted under semitone 76, and its distance of 0.3 from the centre is
    // reported as the deviation.
    EXPECT_NEAR(c->dev[size_t(76 - 21)], 0.3, 0.08);
    EXPECT_GT(c->ampl[size_t(81 - 21)], 0.0); // the second harmonic of 69
    EXPECT_DOUBLE_EQ(c->norm, vectorNorm(c->ampl));
    scene.recog.unlockChromProfileCacheSample(c);
}

TEST(ToneRecog, CarpetOfTonesAndSilence)
{
    std::vector<ToneTestNote> notes;
    toneTestChord(notes, {57, 64}, 0.2, 0.6, 0.2);
    ToneRecogScene scene;
    scene.build(notes, 1.2, 440.0);
    const CToneCarpet& carpet = scene.carpet;
    // Before the chord: only the faint noise; in the chord: points near the
    // bins of 57 and 64, mono bytes 1 and 3 at code 0.
    const CToneCarpetSample& mid = carpet.sample(50);
    ASSERT_FALSE(mid.points.empty());
    // Both start at 0, so the checks after the loop fail when no point lies near the pitch as well
    // as when its level is not positive.
    double best57 = 0.0;
    double best64 = 0.0;
    for (const CToneCarpetPoint& p : mid.points) {
        EXPECT_EQ(p.level[1], 0);
        EXPECT_EQ(p.onsetLevel[1], 0);
        // binCenter gives a pitch, so the tolerance of 0.3 is in semitones, or three bins of a
        // tenth each.
        const double pitch = scene.recog.otFormatT0().binCenter(p.bin);
        const double v = cubicCode8::decode(p.level[0]);
        if (std::fabs(pitch - 57.0) < 0.3)
            best57 = std::max(best57, v);
        if (std::fabs(pitch - 64.0) < 0.3)
            best64 = std::max(best64, v);
    }
    EXPECT_GT(best57, 0.0);
    EXPECT_GT(best64, 0.0);
    // Strictly rising bins mean that the points are sorted and that no bin occurs twice.
    for (size_t k = 1; k < mid.points.size(); ++k)
        EXPECT_LT(mid.points[k - 1].bin, mid.points[k].bin);

    // The onset level is high at the attack and lower while the chord holds.
    auto onsetSum = [&](int s) {
        double sum = 0.0;
        for (const CToneCarpetPoint& p : carpet.sample(s).points)
            sum += cubicCode8::decode(p.onsetLevel[0]);
        return sum;
    };
    // The chord starts at 0.2 s, so sample 24 is 40 ms into it. At sample 60 the chord has sounded
    // for 0.4 s, longer than the 20 samples an onset profile looks back, so little of it is new.
    EXPECT_GT(onsetSum(24), onsetSum(60));

    // Silence gives no points at all.
    auto silent = toneTestRender({}, 0.5, 22050, 440.0, 0.0, 1);
    auto spec = toneTestSpectrum(silent.get());
    CToneCarpet empty;
    empty.setNumSamples(spec->numSamples());
    ToneRecog recog;
    recog.init(spec.get(), nullptr, &empty, 21, 108, 440.0);
    // Here a single sample is computed without calcCarpet. The noise amplitude of 0 matters, as
    // faint noise could leave points of its own.
    recog.calcCarpetSample(10);
    EXPECT_TRUE(empty.sample(10).points.empty());
}

TEST(ToneRecog, StereoCarpetHasBothChannels)
{
    std::vector<ToneTestNote> notes;
    toneTestChord(notes, {60, 67}, 0.1, 0.8, 0.2);
    ToneRecogScene scene;
    scene.build(notes, 1.0, 440.0, true);
    const CToneCarpetSample& s = scene.carpet.sample(50);
    ASSERT_FALSE(s.points.empty());
    double left = 0.0;
    double right = 0.0;
    // Sums over all points are compared, since noise may tip the balance between the channels at a
    // single weak point.
    for (const CToneCarpetPoint& p : s.points) {
        left += cubicCode8::decode(p.level[0]);
        right += cubicCode8::decode(p.level[1]);
    }
    EXPECT_GT(left, 0.0);
    EXPECT_GT(right, 0.0);
    EXPECT_GT(left, right); // the right channel plays at 0.6 of the level
    // The cached sample holds the code mean of both channels and the raw codes.
    const CCarpetCacheSample* c = scene.recog.getCarpetEcoCacheSample(50);
    // The tuning is 440 Hz, so the tenth shift is 0 and a point's bin can index the cached sample
    // directly.
    const CToneCarpetPoint& p = s.points[s.points.size() / 2];
    EXPECT_EQ(c->chanLevel[0][size_t(p.bin)], p.level[0]);
    EXPECT_EQ(c->chanLevel[1][size_t(p.bin)], p.level[1]);
    // The mean is formed by the code class from the two codes, not by averaging decoded levels. A
    // mean that decodes to 0 is expected as the single code 128, so the result does not depend on
    // which code with that value came out.
    std::uint8_t mean = cubicCode8::mean(p.level[0], p.level[1]);
    if (cubicCode8::decode(mean) == 0.0)
        mean = 128;
    EXPECT_EQ(c->level[size_t(p.bin)], mean);
    scene.recog.unlockCarpetEcoCacheSample(c);
}

// Guards two promises of a cancelled run: a carpet sample is replaced as a whole or not at all,
// and every cache lock is released on the early exit.
TEST(ToneRecog, CancelledCarpetKeepsSamplesWholeAndUnlocked)
{
    std::vector<ToneTestNote> notes = toneRecogCMajor();
    ToneRecogScene reference;
    reference.build(notes, 4.0, 440.0);

    CToneCarpet carpet;
    // The marker bin 12345 lies far beyond the 1380 bins of the extended range, so no computed
    // point can be mistaken for it.
    carpet.setNumSamples(reference.spectrum->numSamples());
    // A marker point in every sample: a sample the loop never reached keeps it.
    for (int s = 0; s < carpet.numSamples(); ++s)
        carpet.sample(s).points.assign(1, toneRecogPoint(12345, 0.5));
    ToneRecog recog;
    recog.init(reference.spectrum.get(), nullptr, &carpet, 21, 108, 440.0);
    // With 0 the cancellation comes at the first poll; with 1, as in KeyEdgeCases, the first poll
    // passes and the second one cancels.
    CancelAfterProt prot(0);
    EXPECT_FALSE(recog.calcCarpet(0, carpet.numSamples() - 1, &prot));
    // How many samples the loop reached before the first poll depends on the
    // machine: each is either untouched or complete.
    for (int s = 0; s < carpet.numSamples(); ++s) {
        const auto& points = carpet.sample(s).points;
        if (points.size() == 1 && points[0].bin == 12345)
            continue;
        // The scene computed the same spectrum without interruption, so a sample that was reached
        // must match it byte for byte, in the number of points as well as in their content.
        const auto& full = reference.carpet.sample(s).points;
        ASSERT_EQ(points.size(), full.size()) << s;
        EXPECT_EQ(std::memcmp(points.data(), full.data(), points.size() * sizeof(CToneCarpetPoint)), 0) << s;
    }
    for (int c : {0, -1})
        for (bool t1 : {false, true})
            for (bool sm : {false, true})
                EXPECT_EQ(recog.toneProfileCache(c, t1, sm).lockedCount(), 0);
    EXPECT_EQ(recog.carpetCache().lockedCount(), 0);
    EXPECT_EQ(recog.chromProfileCache().lockedCount(), 0);
}

TEST(ToneRecog, TuningOfHandMadeCarpets)
{
    auto spec = toneRecogEmptySpectrum(4);
    CToneCarpet carpet;
    carpet.setNumSamples(4);
    ToneRecog recog;
    recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0);
    double frq = -1.0;
    double dev = -1.0;
    // The carpet has no points yet. The return value 1 stands for no usable level, 0 for success
    // and 2 for cancellation; on 1 and 2 the outputs keep the caller's values.
    EXPECT_EQ(recog.calcStdPitchFrq(-1, 0, 3, frq, dev, nullptr), 1);
    EXPECT_EQ(frq, -1.0);
    EXPECT_EQ(dev, -1.0);

    // Pairs of equal level around the semitone centres of the 440 Hz grid
    // (pitch p lies between bins 10 (p - 21) + 4 and + 5).
    for (int s = 0; s < 4; ++s) {
        // The points are added after init and read without another one, so the tuning works on the
        // live carpet. Pitch 45, for example, gets bins 244 and 245 with centres 44.95 and 45.05;
        // at equal level their deviations cancel and the result is exactly 440 Hz.
        for (int p : {45, 52, 60 + s, 69}) {
            const int b = 10 * (p - 21) + 4;
            carpet.sample(s).points.push_back(toneRecogPoint(b, 0.2 + 0.01 * p));
            carpet.sample(s).points.push_back(toneRecogPoint(b + 1, 0.2 + 0.01 * p));
        }
    }
    EXPECT_EQ(recog.calcStdPitchFrq(-1, 0, 3, frq, dev, nullptr), 0);
    EXPECT_NEAR(frq, 440.0, 1e-9);
    EXPECT_NEAR(dev, 0.0, 1e-9);

    // One point: its own semitone, deviation 0.
    CToneCarpet single;
    single.setNumSamples(4);
    // Bin 487 is the eighth bin of semitone 69, whose bins start at 68.5, so its centre is 68.5 +
    // 7.5 / 10 = 69.25.
    single.sample(2).points.push_back(toneRecogPoint(10 * (69 - 21) + 7, 0.3));
    recog.init(spec.get(), nullptr, &single, 21, 108, 440.0);
    EXPECT_EQ(recog.calcStdPitchFrq(0, 0, 3, frq, dev, nullptr), 0);
    EXPECT_NEAR(dev, 0.0, 1e-12);
    // Bin centre 69.25: every shift that keeps it in one semitone says so.
    EXPECT_NEAR(frq, 440.0 * std::pow(2.0, 0.25 / 12.0), 1e-9);

    // Switches the recogniser back from the single-point carpet to the filled one, so that
    // returning 2 can come from nothing but the cancellation.
    recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0);
    CancelAfterProt prot(0);
    frq = -1.0;
    EXPECT_EQ(recog.calcStdPitchFrq(-1, 0, 3, frq, dev, &prot), 2);
    EXPECT_EQ(frq, -1.0);
    EXPECT_EQ(prot.values.size(), 1u);
    // Level selector 1 of a mono carpet reads code 0 (-1): no positive level.
    EXPECT_EQ(recog.calcStdPitchFrq(1, 0, 3, frq, dev, nullptr), 1);
}

TEST(ToneRecog, TuningOfSynthesisedRecordings)
{
    // Bin centres lie at odd multiples of 0.05 semitone from the semitone centre, so the tunings
    // at 0.25 fall on one. 446 and 435 Hz do not and get more room: 1.5 Hz there is about 0.06
    // semitone, close to half a bin.
    struct Case { double frq; double tolerance; };
    const Case cases[] = {
        {440.0 * std::pow(2.0, 0.25 / 12.0), 0.5},  // 446.4 Hz, on a bin centre
        {440.0 * std::pow(2.0, -0.25 / 12.0), 0.5}, // 433.7 Hz
        {446.0, 1.5},
        {435.0, 1.5},
        {440.0, 0.5},
    };
    for (const Case& c : cases) {
        ToneRecogScene scene;
        // The carpet is computed on the 440 Hz grid whatever tuning is rendered, so a mistuned
        // recording shows up as points shifted within their semitones. That shift is what the
        // measurement has to find.
        scene.build(toneRecogCMajor(), 4.2, c.frq);
        double frq = 0.0;
        double dev = 0.0;
        ASSERT_EQ(scene.recog.calcStdPitchFrq(-1, 0, scene.last(), frq, dev, nullptr), 0);
        EXPECT_NEAR(frq, c.frq, c.tolerance);
        EXPECT_LT(dev, 0.15);
    }
}

TEST(ToneRecog, KeysOfSynthesisedPieces)
{
    // KeyCandidate holds mode and fifths: mode 0 is major and 1 minor, and fifths counts the
    // sharps, so A minor is {1, 0} and G major {0, 1}.
    struct Case { const char* name; std::vector<ToneTestNote> notes; double frq; KeyCandidate key; };
    const Case cases[] = {
        {"C major scale and cadence", toneRecogCMajor(), 440.0, {0, 0}},
        {"A minor cadence with G sharp", toneRecogAMinor(), 440.0, {1, 0}},
        {"G major piece", toneRecogGMajor(), 440.0, {0, 1}},
        {"G major piece at 446 Hz", toneRecogGMajor(), 446.0, {0, 1}},
        {"C major at 433.7 Hz", toneRecogCMajor(), 440.0 * std::pow(2.0, -0.25 / 12.0), {0, 0}},
    };
    for (const Case& c : cases) {
        ToneRecogScene scene;
        scene.build(c.notes, 3.6, c.frq);
        double frq = 440.0;
        double dev = 0.0;
        ASSERT_EQ(scene.recog.calcStdPitchFrq(-1, 0, scene.last(), frq, dev, nullptr), 0) << c.name;
        // The second init passes the measured pitch before the key is sought. At 446 Hz this sets
        // the tenth shift that maps the carpet's bins back onto the standard semitones. The carpet
        // itself is kept and not recomputed.
        scene.recog.init(scene.spectrum.get(), nullptr, &scene.carpet, 21, 108, frq);
        std::vector<KeyCandidate> keys;
        std::vector<double> rel;
        ASSERT_EQ(scene.recog.calcKey(-1, 0, scene.last(), 3, keys, rel, nullptr), 0) << c.name;
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys[0], c.key) << c.name << ": " << keys[0].mode << " " << keys[0].fifths;
        // Scores are relative to the best candidate, so the first entry is exactly 1.
        EXPECT_EQ(rel[0], 1.0);
    }
}

TEST(ToneRecog, KeyEdgeCases)
{
    auto spec = toneRecogEmptySpectrum(3);
    CToneCarpet carpet;
    carpet.setNumSamples(3);
    ToneRecog recog;
    recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0);
    // Filled beforehand to show that calcKey empties its result vectors even when it finds
    // nothing. This differs from calcStdPitchFrq, which leaves its outputs alone.
    std::vector<KeyCandidate> keys{{0, 1}};
    std::vector<double> rel{1.0};
    EXPECT_EQ(recog.calcKey(-1, 0, 2, 2, keys, rel, nullptr), 1);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(rel.empty());

    // At 446 Hz (tenth shift -2) the points of the two lowest bins do not
    // count.
    recog.init(spec.get(), nullptr, &carpet, 21, 108, 446.0);
    carpet.sample(0).points = {toneRecogPoint(0, 0.9), toneRecogPoint(1, 0.9)};
    EXPECT_EQ(recog.calcKey(-1, 0, 2, 2, keys, rel, nullptr), 1);
    // The shift of -2 turns bins 2, 42, 72 and 112 into 0, 40, 70 and 110, the first bins of
    // semitones 0, 4, 7 and 11 above pitch 21, which is an A. Bin 2 is thus the lowest bin that
    // still counts.
    carpet.sample(1).points = {toneRecogPoint(2, 0.5), toneRecogPoint(10 * 4 + 2, 0.5), toneRecogPoint(10 * 7 + 2, 0.5),
                               toneRecogPoint(10 * 11 + 2, 0.5)};
    // A, C sharp, E, G sharp in the standard-pitch grid: A major first (E
    // major scores the same but comes later).
    ASSERT_EQ(recog.calcKey(-1, 0, 2, 1, keys, rel, nullptr), 0);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], (KeyCandidate{0, 3}));

    CancelAfterProt prot(1);
    // Stale entries again, this time to show that cancelling clears them too.
    keys = {{0, 1}};
    EXPECT_EQ(recog.calcKey(-1, 0, 2, 2, keys, rel, &prot), 2);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(rel.empty());
    EXPECT_EQ(prot.values.size(), 2u);
}

TEST(ToneRecog, CarpetCacheSampleIsInTheStandardPitchGrid)
{
    auto spec = toneRecogEmptySpectrum(2);
    CToneCarpet carpet;
    carpet.setNumSamples(2);
    // The points cover both ends of the 880 bins, so a shift in either direction pushes something
    // over an edge.
    carpet.sample(0).points = {toneRecogPoint(0, 0.2), toneRecogPoint(1, 0.3), toneRecogPoint(500, 0.4),
                               toneRecogPoint(879, 0.5)};
    ToneRecog recog;
    recog.init(spec.get(), nullptr, &carpet, 21, 108, 446.0); // shift -2
    const CCarpetCacheSample* c = recog.getCarpetEcoCacheSample(0);
    ASSERT_EQ(c->level.size(), 880u);
    EXPECT_EQ(c->level[498], cubicCode8::encode(0.4));
    EXPECT_EQ(c->onsetLevel[498], cubicCode8::encode(0.4));
    EXPECT_EQ(c->level[877], cubicCode8::encode(0.5));
    int nonZero = 0;
    // Empty bins hold the code of level 0, which is why the count compares with encode(0.0) and
    // not with the byte 0. Of four points two survive the shift: 500 moves to 498 and 879 to 877.
    for (std::uint8_t v : c->level)
        nonZero += v != cubicCode8::encode(0.0) ? 1 : 0;
    EXPECT_EQ(nonZero, 2); // bins 0 and 1 fall below 0
    EXPECT_TRUE(c->chanLevel[0].empty());
    recog.unlockCarpetEcoCacheSample(c);
    // The same carpet under the opposite shift. The new pitch empties the cache, so sample 0 is
    // built afresh: bin 0 now lands on 2, and the top point drops out instead of wrapping round or
    // writing past the end.
    recog.init(spec.get(), nullptr, &carpet, 21, 108, 435.0); // shift +2
    c = recog.getCarpetEcoCacheSample(0);
    EXPECT_EQ(c->level[2], cubicCode8::encode(0.2));
    EXPECT_EQ(c->level[879], cubicCode8::encode(0.0)); // 879 + 2 is beyond the range
    recog.unlockCarpetEcoCacheSample(c);
}

TEST(ToneRecog, SemitoneReadOuts)
{
    auto spec = toneRecogEmptySpectrum(5);
    CToneCarpet carpet;
    carpet.setNumSamples(5);
    // Bins 480 to 489 form semitone index 48, pitch 69. One point climbs from bin 480 to 484 and
    // grows from 0.1 to 0.5, while bin 485 stays at 0.3, so moving and steady content can be told
    // apart.
    for (int s = 0; s < 5; ++s)
        carpet.sample(s).points = {toneRecogPoint(480 + s, 0.1 * (s + 1)), toneRecogPoint(485, 0.3)};
    ToneRecog recog;
    recog.init(spec.get(), nullptr, &carpet, 21, 108, 440.0, spec.get());

    std::vector<double> out;
    recog.getCarpetBackgrAmpl(1, -1, 1, 0, out);
    ASSERT_EQ(out.size(), 88u);
    // A semitone's value is the sum of its bins. Expected levels go through encode and decode
    // because the carpet stores them as 8-bit codes and 0.2 need not come back exactly.
    EXPECT_NEAR(out[48], cubicCode8::decode(cubicCode8::encode(0.2)) + cubicCode8::decode(cubicCode8::encode(0.3)),
                1e-12);
    EXPECT_EQ(out[47], 0.0);
    // Window 3 from sample 1, the minimum: bin 485 sounds in all three.
    recog.getCarpetBackgrAmpl(1, -1, 3, 0, out);
    // The rank is applied to each bin before summing. Bins 481, 482 and 483 sound in one of the
    // samples 1 to 3 each, so their minimum is 0 and only the steady 0.3 remains. Summing first
    // would have let the moving point through.
    EXPECT_NEAR(out[48], cubicCode8::decode(cubicCode8::encode(0.3)), 1e-12);
    // Near the end fewer than w samples remain: the missing ones count as 0.
    recog.getCarpetBackgrAmpl(4, -1, 3, 1, out);
    // From sample 4 the window holds one real value x and two zeros, sorted 0, 0, x. Ranks 0 and 1
    // therefore give 0, and rank 2, the maximum, gives x.
    EXPECT_EQ(out[48], 0.0);
    recog.getCarpetBackgrAmpl(4, -1, 3, 2, out);
    EXPECT_NEAR(out[48], cubicCode8::decode(cubicCode8::encode(0.5)) + cubicCode8::decode(cubicCode8::encode(0.3)),
                1e-12);
    EXPECT_EQ(recog.carpetCache().lockedCount(), 0);

    // Highspeed read-out: the amplitudes of the bins inside each semitone.
    CSpecSample& s = spec->sample(2);
    s.values[20].ampl = cubicCode8::encode(0.25); // 430.7 Hz: pitch 68.6, semitone 69
    recog.getHighspeedSemitoneAmpl(2, 0, out);
    // This read-out covers the 138 extended pitches, unlike the 88 of the background read-out
    // above.
    ASSERT_EQ(out.size(), 138u);
    // Semitone 69 reaches from 427.5 to 452.9 Hz, half a semitone to each side. The two limits are
    // found with different index functions and both bins are included in the sum.
    const int lo = spec->frqToFftIndex(440.0 * std::pow(2.0, -0.5 / 12.0));
    const int hi = spec->frqToIndex(440.0 * std::pow(2.0, 0.5 / 12.0));
    double expected = 0.0;
    for (int j = lo; j <= hi; ++j)
        expected += s.ampl(j);
    EXPECT_DOUBLE_EQ(out[48], expected);
    EXPECT_GT(out[48], 0.2);
}
