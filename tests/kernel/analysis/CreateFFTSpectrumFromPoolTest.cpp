/*
 * Creates spectra from synthetic sine pools and checks them against values that follow from the
 * chosen rates, window sizes and frequencies. The tests fill an FftSpecArgs and pass it to
 * fftSpecCreate, which forwards the fields to Wave_createFFTSpectrumFromPool and hands back the
 * spectrum or null with an error text. FftSpecTestProt records the progress reports and refuses
 * them after a set number, which drives the cancellation test. The pools are owned by the tests
 * and must outlive the call, since the arguments hold plain pointers.
 */
#include "analysis/CreateFFTSpectrumFromPool.h"

#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "backgrwork/CBackgrWorkProtWorker.h"
#include "codes/ValueCodes.h"
#include "analysis/CWaveSpectrum.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kCreatePi = 3.141592653589793;

// A pool of seconds of a sum of sines (frequency, amplitude).
std::unique_ptr<CWavePool> fftSpecSinePool(int rate, double seconds, const std::vector<std::pair<double, double>>& sines)
{
    std::unique_ptr<CWavePool> pool(new CWavePool(static_cast<int>(rate * seconds)));
    pool->setSampleRate(rate);
    std::vector<float>& x = pool->samples();
    for (size_t i = 0; i < x.size(); ++i) {
        double v = 0.0;
        // The amplitudes simply add up and nothing is clipped, so a partial of 0.5 should appear
        // in the spectrum with about 0.5.
        for (const auto& s : sines)
            v += s.second * std::sin(2.0 * kCreatePi * s.first * double(i) / rate);
        x[i] = float(v);
    }
    return pool;
}

// The defaults describe an ordinary mono analysis with everything switched on. A test must at
// least set a pool and the last index to, which is inclusive, hence numSamples() - 1 in the
// callers.
struct FftSpecArgs
{
    CWavePool* pool0 = nullptr;
    CWavePool* pool1 = nullptr;
    int stereoMode = 1;
    int from = 0;
    int to = 0;
    int fftSize = 4096;
    double sampleRate = 100.0;
    int windowKind = 1;
    double windowParam = 2.0;
    bool calcDeviations = true;
    bool regroup = true;
    double maxFrq = 5000.0;
};

std::unique_ptr<CWaveSpectrum> fftSpecCreate(const FftSpecArgs& a, QString* error = nullptr,
                                              CBackgrWorkProt* prot = nullptr)
{
    // The creating function always gets a valid string, even if the caller does not want the text.
    QString text;
    std::unique_ptr<CWaveSpectrum> s(Wave_createFFTSpectrumFromPool(
        a.pool0, a.pool1, a.stereoMode, a.from, a.to, a.fftSize, a.sampleRate, a.windowKind, a.windowParam,
        a.calcDeviations, a.regroup, a.maxFrq, &text, prot));
    if (error)
        *error = text;
    return s;
}

// The index of the largest amplitude of sample i above index 2.
int fftSpecPeakIndex(const CWaveSpectrum& s, int i)
{
    // The search begins with index 2 itself, which keeps the two lowest bins out. The strict
    // comparison lets the lower index win when amplitudes are equal.
    int best = 2;
    for (int k = 3; k < s.numFrqs(); ++k)
        if (s.sample(i).ampl(k) > s.sample(i).ampl(best))
            best = k;
    return best;
}

// Accepts the first calls, then cancels.
class FftSpecTestProt : public CBackgrWorkProt
{
public:
    explicit FftSpecTestProt(int acceptedCalls) : m_accepted(acceptedCalls) {}
    bool progress(double x) override
    {
        // The value is stored before the decision, so a refused report is recorded too. With 2
        // accepted calls the third is refused and values ends with 3 entries.
        values.push_back(x);
        return static_cast<int>(values.size()) <= m_accepted;
    }
    std::vector<double> values;

private:
    int m_accepted;
};

} // namespace

TEST(CreateFFTSpectrum, FftSizeForWindow)
{
    // The duration becomes a count of n samples, and the power of two with the smaller absolute
    // distance wins: 3073 is 1025 away from 2048 but 1023 from 4096. The result never falls below
    // 2 in these cases, even for a duration of 0.
    struct Case { double seconds; int rate; int size; };
    const Case cases[] = {
        {0.1, 22050, 2048},   // 2205 is nearer 2048
        {3.072, 1000, 2048},  // 3072: a tie gives the lower power
        {3.073, 1000, 4096},
        {0.1, 44100, 4096},   // 4410
        {0.0, 44100, 2},
        {0.00005, 44100, 2},  // n = 2
        {1.024, 1000, 1024},  // an exact power
        {0.003, 1000, 2},     // n = 3: a tie between 2 and 4
        {0.007, 1000, 8},     // n = 7
    };
    for (const Case& c : cases)
        EXPECT_EQ(fftSizeForWindow(c.seconds, c.rate), c.size) << c.seconds << " " << c.rate;
}

TEST(CreateFFTSpectrum, ArgumentErrors)
{
    auto mono = fftSpecSinePool(8000, 0.5, {{440.0, 0.5}});
    auto other = fftSpecSinePool(11025, 0.5, {{440.0, 0.5}});
    // A valid set of arguments that each case spoils in its own way; the successful call with an
    // unchanged copy at the end proves that the base itself is valid.
    FftSpecArgs base;
    base.pool0 = mono.get();
    base.to = mono->numSamples() - 1;
    base.fftSize = 512;
    base.maxFrq = 0.0;

    struct Case { const char* text; FftSpecArgs args; };
    std::vector<Case> cases;
    {
        FftSpecArgs a = base;
        a.stereoMode = 4;
        // Two things are wrong at once here, and the message must name the mode: it is checked
        // before the pools.
        a.pool0 = nullptr;
        cases.push_back({"Fehler: Ungültiger Stereomodus.", a});
        a.stereoMode = -1;
        cases.push_back({"Fehler: Ungültiger Stereomodus.", a});
    }
    {
        FftSpecArgs a = base;
        a.pool0 = nullptr;
        cases.push_back({"Fehler: Kein Wave-Pool 0 angegeben.", a});
        a.stereoMode = 0;
        // In mode 0 both pools are needed, and having pool 1 does not make up for the lack of pool
        // 0.
        a.pool1 = mono.get();
        cases.push_back({"Fehler: Kein Wave-Pool 0 angegeben.", a});
    }
    {
        FftSpecArgs a = base;
        a.stereoMode = 3;
        cases.push_back({"Fehler: Kein Wave-Pool 1 angegeben.", a});
    }
    {
        FftSpecArgs a = base;
        a.from = 100;
        // As to is inclusive, 100 .. 99 is the empty range; 100 .. 100 would hold one sample.
        a.to = 99;
        cases.push_back({"Fehler: Ungültiger Bereich im Wave-Pool.", a});
    }
    {
        FftSpecArgs a = base;
        a.stereoMode = 0;
        a.pool1 = other.get();
        cases.push_back({"Fehler: Wave-Sample-Rate der beiden Pools stimmt nicht überein.", a});
    }
    // A size must be a power of two and at least 2, so 1 is refused although it is a power of two.
    for (int size : {0, 1, 3, 500, -512}) {
        FftSpecArgs a = base;
        a.fftSize = size;
        cases.push_back({"Fehler: Unzulässige Größe für FFT-Fenster.", a});
    }
    for (double rate : {0.0, -10.0}) {
        FftSpecArgs a = base;
        a.sampleRate = rate;
        cases.push_back({"Fehler: Unzulässige Sample-Rate für Spektrum-Samples.", a});
    }
    {
        FftSpecArgs a = base;
        // Indices 0 .. 510 are 511 samples, one too few for a window of 512.
        a.to = 510;
        cases.push_back({"Fehler: Bereich des Wave-Pools ist zu klein, so dass sich kein einziges Spektrum-Sample "
                         "bilden lässt.",
                         a});
    }
    for (const Case& c : cases) {
        // The old text must be replaced entirely, which the exact comparison below would notice.
        QString error = QStringLiteral("previous text");
        EXPECT_EQ(fftSpecCreate(c.args, &error), nullptr) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.text));
    }

    // Mode 1 without pool 1 and mode 2 without pool 0 are valid.
    FftSpecArgs left = base;
    EXPECT_NE(fftSpecCreate(left), nullptr);
    FftSpecArgs right = base;
    right.stereoMode = 2;
    right.pool0 = nullptr;
    right.pool1 = mono.get();
    EXPECT_NE(fftSpecCreate(right), nullptr);
}

TEST(CreateFFTSpectrum, LayoutDecimationAndSampleTimes)
{
    struct Case { int rate; double maxFrq; int decimation; };
    // The decimation D is the largest power of two that keeps half the reduced rate at or above
    // maxFrq. For 44100 Hz, D = 4 gives 5512.5 Hz, enough for 5000 but not for 6000, which
    // therefore gets D = 2. A limit of 0 switches decimation off.
    const Case cases[] = {{44100, 5000.0, 4}, {44100, 6000.0, 2}, {22050, 5000.0, 2}, {44100, 0.0, 1}, {44100, 20000.0, 1}};
    for (const Case& c : cases) {
        auto pool = fftSpecSinePool(c.rate, 0.3, {{440.0, 0.5}});
        FftSpecArgs a;
        a.pool0 = pool.get();
        // A start other than 0 shows whether times count from the start of the range or of the
        // pool.
        a.from = 100;
        a.to = pool->numSamples() - 1;
        a.fftSize = 2048;
        a.sampleRate = 100.0;
        a.maxFrq = c.maxFrq;
        auto s = fftSpecCreate(a);
        ASSERT_NE(s, nullptr);
        // Decimation shortens the window in samples but not in seconds, so the bin distance stays:
        // 11025 / 512 is the same 21.53 Hz as 44100 / 2048. Only the number of bins shrinks, to
        // 257 for D = 4.
        const int kept = 2048 / c.decimation;
        EXPECT_EQ(s->numFrqs(), kept / 2 + 1) << c.maxFrq;
        EXPECT_TRUE(s->isFFT());
        EXPECT_EQ(s->waveSampleRate(), c.rate / c.decimation);
        EXPECT_DOUBLE_EQ(s->frq(1), double(c.rate / c.decimation) / kept);
        EXPECT_DOUBLE_EQ(s->maxFrq(), c.rate * 0.5 / c.decimation);
        // The time step is half the window length at the original rate and does not depend on the
        // distance of the spectrum samples, which is about 0.01 s here.
        EXPECT_DOUBLE_EQ(s->timeStep(), 1024.0 / c.rate);
        EXPECT_EQ(s->window(), std::make_pair(1, 2.0));

        // Sample u starts at a multiple of D near u / 100 s; every sample fits.
        int expected = 0;
        for (int u = 0;; ++u) {
            // Rounds to the nearest wave sample first and then down to a multiple of D. For u = 1
            // at 44100 Hz that is 441, then 440 with D = 4.
            const int start = c.decimation * (int(std::floor(u * 0.01 * c.rate + 0.5)) / c.decimation);
            // The last index of the window must not exceed to; the first window that does ends the
            // count, as later ones start no earlier.
            if (a.from + start + 2047 > a.to)
                break;
            // The offset from is not part of the time, so sample 0 lies at 0 s.
            EXPECT_DOUBLE_EQ(s->sample(u).time, double(start) / c.rate) << u;
            ++expected;
        }
        EXPECT_EQ(s->numSamples(), expected);
    }
}

TEST(CreateFFTSpectrum, SineOf443HzIsFoundByTheRefinedFrequency)
{
    auto pool = fftSpecSinePool(44100, 2.0, {{443.0, 0.5}});
    FftSpecArgs a;
    a.pool0 = pool.get();
    a.to = pool->numSamples() - 1;
    a.fftSize = fftSizeForWindow(0.1, 44100);
    ASSERT_EQ(a.fftSize, 4096);
    auto s = fftSpecCreate(a);
    ASSERT_NE(s, nullptr);
    const int bin = s->frqToIndex(443.0);
    // The bins are 44100 / 4096 = 10.77 Hz apart, so 443 Hz falls on 41.15 and is assigned to bin
    // 41. The default limit of 5000 Hz decimates by 4, which does not move the bin.
    ASSERT_EQ(bin, 41);
    for (int i = 0; i < s->numSamples(); ++i) {
        ASSERT_EQ(fftSpecPeakIndex(*s, i), bin) << i;
        // Bin 41 stands for 441.4 Hz, about 1.6 Hz too low. The tolerance of 0.5 Hz can only be
        // met if dev supplies the missing part.
        EXPECT_NEAR(s->frq(bin) + s->sample(i).dev(bin), 443.0, 0.5) << i;
        EXPECT_NEAR(s->sample(i).ampl(bin), 0.5, 0.05) << i; // the window has mean weight 1
    }
}

TEST(CreateFFTSpectrum, StereoModes)
{
    // Each channel has a tone the other lacks, so the peaks in the result tell which channels went
    // into it.
    auto left = fftSpecSinePool(22050, 1.0, {{443.0, 0.6}});
    auto right = fftSpecSinePool(22050, 1.0, {{1200.0, 0.6}});
    FftSpecArgs a;
    a.pool0 = left.get();
    a.pool1 = right.get();
    a.to = left->numSamples() - 1;
    a.fftSize = 2048;
    a.maxFrq = 0.0;
    // Without regrouping the amplitudes come straight from the long window, so the levels of the
    // modes can be compared directly.
    a.regroup = false;
    a.calcDeviations = false;

    struct Case { int mode; bool has443; bool has1200; };
    // Mode 0 mixes both channels, 1 and 2 take a single one, and 3 takes the difference.
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, true, true}};
    std::vector<double> level443(4), level1200(4);
    for (const Case& c : cases) {
        a.stereoMode = c.mode;
        auto s = fftSpecCreate(a);
        ASSERT_NE(s, nullptr) << c.mode;
        const int mid = s->numSamples() / 2;
        const double p443 = s->sample(mid).ampl(s->frqToIndex(443.0));
        const double p1200 = s->sample(mid).ampl(s->frqToIndex(1200.0));
        // The limit of 0.1 lies well below the smallest level expected for a tone that is present,
        // 0.3 in the modes that halve it.
        EXPECT_EQ(p443 > 0.1, c.has443) << c.mode;
        EXPECT_EQ(p1200 > 0.1, c.has1200) << c.mode;
        level443[static_cast<size_t>(c.mode)] = p443;
        level1200[static_cast<size_t>(c.mode)] = p1200;
    }
    // The mean and the half difference carry each channel at half level.
    EXPECT_NEAR(level443[0], 0.5 * level443[1], 0.05 * level443[1]);
    EXPECT_NEAR(level1200[0], 0.5 * level1200[2], 0.05 * level1200[2]);
    // An amplitude has no sign, so a tone found in only one channel is equally strong in the mean
    // and in the half difference.
    EXPECT_NEAR(level443[3], level443[0], 0.02);

    // The difference of two equal channels is silent.
    a.pool1 = left.get();
    // Both pointers name the same pool, so every difference is exactly 0 and the codes can be
    // compared without a tolerance.
    a.stereoMode = 3;
    auto silent = fftSpecCreate(a);
    ASSERT_NE(silent, nullptr);
    for (int i = 0; i < silent->numSamples(); ++i)
        for (int k = 0; k < silent->numFrqs(); ++k)
            ASSERT_EQ(silent->sample(i).values[static_cast<size_t>(k)].ampl, cubicCode8::zeroCode);
}

TEST(CreateFFTSpectrum, RegroupingBlendsAndFillsTheLastSample)
{
    // A rising tone so that neighbouring samples differ.
    auto pool = fftSpecSinePool(22050, 0.6, {{300.0, 0.3}, {2500.0, 0.3}});
    std::vector<float>& x = pool->samples();
    // The phase is (1000 + 2000 t) t, so the momentary frequency rises by 4000 Hz per second, from
    // 1000 Hz to about 3400 Hz after 0.6 s.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += float(0.2 * std::sin(2.0 * kCreatePi * (1000.0 + 2000.0 * i / 22050.0) * i / 22050.0));
    FftSpecArgs a;
    a.pool0 = pool.get();
    a.to = pool->numSamples() - 1;
    a.fftSize = 512;
    a.maxFrq = 0.0;

    struct Case { int fftSize; double maxFrq; bool regroups; };
    // 512 with D = 2 keeps 256 bins (on); 256 with D = 2 keeps 128 (off).
    const Case cases[] = {{512, 5000.0, true}, {256, 5000.0, false}, {2048, 0.0, true}};
    for (const Case& c : cases) {
        a.fftSize = c.fftSize;
        a.maxFrq = c.maxFrq;
        a.regroup = true;
        auto with = fftSpecCreate(a);
        // The second run differs only in the flag, which isolates the effect of regrouping for
        // each window size.
        a.regroup = false;
        auto without = fftSpecCreate(a);
        ASSERT_NE(with, nullptr);
        ASSERT_NE(without, nullptr);
        const int n = with->numSamples();
        // With at least three samples, n / 2 is not the last one, so the comparisons in the middle
        // are not touched by the copying at the end.
        ASSERT_GT(n, 2);
        bool lastEqualsBefore = true;
        int changedHigh = 0;
        for (int k = 0; k < with->numFrqs(); ++k) {
            // The rising tone makes neighbouring samples differ, so equal amplitudes in all bins
            // of the last two mean that the copy took place.
            lastEqualsBefore = lastEqualsBefore && with->sample(n - 1).values[static_cast<size_t>(k)].ampl ==
                                                       with->sample(n - 2).values[static_cast<size_t>(k)].ampl;
            // From bin 80 on the blend has its full weight, which is where a change shows best.
            // The 256 case has only 65 frequencies and never gets here, so lastEqualsBefore is
            // what shows that regrouping is off.
            if (k >= 80 && with->sample(n / 2).values[static_cast<size_t>(k)].ampl !=
                               without->sample(n / 2).values[static_cast<size_t>(k)].ampl)
                ++changedHigh;
        }
        EXPECT_EQ(lastEqualsBefore, c.regroups) << c.fftSize;
        EXPECT_EQ(changedHigh > 0, c.regroups) << c.fftSize;
        // The lowest bins get no blend weight.
        for (int k = 0; k <= 10; ++k)
            EXPECT_EQ(with->sample(n / 2).values[static_cast<size_t>(k)].ampl,
                      without->sample(n / 2).values[static_cast<size_t>(k)].ampl)
                << k;
    }

    // A single spectrum sample: nothing to regroup with, nothing copied.
    a.fftSize = 2048;
    // The second window would start at 221 and end at 2268, beyond 2147, so only one spectrum
    // sample fits.
    a.to = 2047 + 100;
    a.regroup = true;
    auto one = fftSpecCreate(a);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->numSamples(), 1);
    a.regroup = false;
    auto plain = fftSpecCreate(a);
    for (int k = 0; k < one->numFrqs(); ++k)
        EXPECT_EQ(one->sample(0).values[static_cast<size_t>(k)].ampl, plain->sample(0).values[static_cast<size_t>(k)].ampl);
}

TEST(CreateFFTSpectrum, ProgressAndCancellation)
{
    auto pool = fftSpecSinePool(44100, 4.0, {{443.0, 0.5}, {880.0, 0.2}});
    FftSpecArgs a;
    a.pool0 = pool.get();
    a.to = pool->numSamples() - 1;

    // An accepting protocol sees non-decreasing values in 0 .. 1.
    FftSpecTestProt accepting(1 << 30);
    QString error;
    auto full = fftSpecCreate(a, &error, &accepting);
    ASSERT_NE(full, nullptr);
    // A run that ends before its first report leaves values empty, which is accepted; only the
    // reports that do arrive are checked for range and order.
    for (size_t i = 0; i < accepting.values.size(); ++i) {
        EXPECT_GE(accepting.values[i], 0.0);
        EXPECT_LE(accepting.values[i], 1.0);
        if (i > 0) {
            EXPECT_GE(accepting.values[i], accepting.values[i - 1]);
        }
    }

    // Cancelled at the first poll, and at the second and third (a long
    // recording, so that the computation is still running then).
    auto longPool = fftSpecSinePool(44100, 240.0, {{443.0, 0.5}});
    a.pool0 = longPool.get();
    a.to = longPool->numSamples() - 1;
    // Covers a refusal at the first report and after one or two accepted ones, when parts of the
    // work may already be done.
    for (int accepted : {0, 1, 2}) {
        FftSpecTestProt cancelling(accepted);
        auto s = fftSpecCreate(a, &error, &cancelling);
        EXPECT_EQ(s, nullptr) << accepted;
        // A null result alone could also mean bad arguments; the text tells a cancellation apart
        // from them.
        EXPECT_EQ(error, QStringLiteral("CANCEL")) << accepted;
        // The refused report must be the last: work that went on polling after it would add
        // further entries.
        EXPECT_EQ(static_cast<int>(cancelling.values.size()), accepted + 1);
    }

    // Back to the short pool, because the comparison at the end needs the same input that full was
    // computed from.
    a.pool0 = pool.get();
    a.to = pool->numSamples() - 1;

    // The worker protocol of the program: cancelled before the start.
    CBackgrWorkProtWorker worker;
    // The request is already there when the computation begins, so it must be noticed without any
    // call from another thread.
    worker.cancel();
    auto s = fftSpecCreate(a, &error, &worker);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(error, QStringLiteral("CANCEL"));

    // The tasks have stopped: a computation right afterwards gives the same result.
    auto again = fftSpecCreate(a);
    ASSERT_NE(again, nullptr);
    // Equal counts are asserted first because the loop indexes both spectra with the bounds of
    // full.
    ASSERT_EQ(again->numSamples(), full->numSamples());
    // Every 37th sample is enough to spread the check over the whole recording, and for those all
    // bins are compared. The codes must match exactly, as the same input has to give the same
    // result after a cancelled run.
    for (int i = 0; i < full->numSamples(); i += 37)
        for (int k = 0; k < full->numFrqs(); ++k) {
            const auto& p = full->sample(i).values[static_cast<size_t>(k)];
            const auto& q = again->sample(i).values[static_cast<size_t>(k)];
            ASSERT_EQ(p.ampl, q.ampl);
            ASSERT_EQ(p.phase, q.phase);
            ASSERT_EQ(p.dev, q.dev);
        }
}
