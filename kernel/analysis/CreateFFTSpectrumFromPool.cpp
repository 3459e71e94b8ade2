/*
 * Computes the short-time spectrum of a range of wave samples held in one or two pools, using FFTs
 * spread over the global thread pool. The entry function checks the arguments, works out the
 * reduced bin count and the number of spectrum samples, sizes one shared spectrum and gives each
 * task record a range of sample indices. Tasks write to their own samples without a lock and
 * report progress through a counter under one mutex, while the calling thread polls, passes on
 * cancellation and waits for them to stop. Steps that need the finished neighbouring samples, such
 * as the deviations, run afterwards on the calling thread.
 */
#include "analysis/CreateFFTSpectrumFromPool.h"

#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "codes/ValueCodes.h"
#include "analysis/CFilterKernel.h"
#include "analysis/CFourierTransform.h"
#include "analysis/CWaveSpectrum.h"
#include "tools/Tools.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

// The work of one task of the spectrum computation: all tasks are built from
// one template and differ only in their area and counters.
class CCreateFFTSpectrumFromPool_Data
{
public:
    // With the divisor 4, an FFT of 1024 gets a regrouping window of 256 samples. The shorter
    // window resolves time better and frequency more coarsely than the main one.
    int regroupDivisor = 4;
    int regroupSmooth = 1;
    int blendStartBin = 10;
    int blendEndBin = 80;
    double blendMax = 0.5;

    const CWavePool* pool0 = nullptr;
    const CWavePool* pool1 = nullptr;
    int stereoMode = 0;
    // Pool indices of the range, both ends included. Sample times in the spectrum count from this
    // start, not from the start of the pool.
    int from = 0;
    int to = 0;
    int fftSize = 0;
    double sampleRate = 0.0;
    int windowKind = 0;
    double windowParam = 0.0;
    bool calcDeviations = false;
    bool regroup = false;
    double maxFrq = 0.0;
    int waveRate = 0;
    int decimation = 1;
    int keptFftSize = 0;
    double wavePeriod = 0.0;
    double specPeriod = 0.0;
    int numSamples = 0;
    int fullBins = 0;
    int numFrqs = 0;
    // Shared by the tasks and owned by the calling function. It is sized before the tasks start,
    // so writing different samples needs no lock; a task must not write outside areaStart ..
    // areaEnd.
    CWaveSpectrum* spectrum = nullptr;
    QRecursiveMutex* mutex = nullptr;

    int areaStart = 0;
    int areaEnd = -1;
    // Shared with the polling thread.
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};
    int done = 0; // guarded by mutex

    // Copies the template's settings (not the area and the counters).
    void setUp(const CCreateFFTSpectrumFromPool_Data& t);
    // The task body.
    static void run(CCreateFFTSpectrumFromPool_Data* data);

private:
    void compute();
    // count mono samples from pool index index on (getWavePoolStToMoSample).
    void readMono(int index, int count, float* out) const;
    // Windowed, mean-free input of one FFT; returns the mean.
    static double prepareInput(const float* x, int n, const CFilterKernel& window,
                               std::vector<std::complex<double>>& input);
};

// The atomic members make a record non-copyable, so settings are copied field by field and a new
// setting has to be added here too. The tuning values regroupDivisor to blendMax are not copied:
// each record takes them from their initialisers.
void CCreateFFTSpectrumFromPool_Data::setUp(const CCreateFFTSpectrumFromPool_Data& t)
{
    pool0 = t.pool0;
    pool1 = t.pool1;
    stereoMode = t.stereoMode;
    from = t.from;
    to = t.to;
    fftSize = t.fftSize;
    sampleRate = t.sampleRate;
    windowKind = t.windowKind;
    windowParam = t.windowParam;
    calcDeviations = t.calcDeviations;
    regroup = t.regroup;
    maxFrq = t.maxFrq;
    waveRate = t.waveRate;
    decimation = t.decimation;
    keptFftSize = t.keptFftSize;
    wavePeriod = t.wavePeriod;
    specPeriod = t.specPeriod;
    numSamples = t.numSamples;
    fullBins = t.fullBins;
    numFrqs = t.numFrqs;
    spectrum = t.spectrum;
    mutex = t.mutex;
}

void CCreateFFTSpectrumFromPool_Data::readMono(int index, int count, float* out) const
{
    // The same values as getWavePoolStToMoSample, without its per-sample
    // checks: samples outside a pool count as 0.
    const float* l = pool0 ? pool0->samples().data() : nullptr;
    const float* r = pool1 ? pool1->samples().data() : nullptr;
    const int ln = pool0 ? pool0->numSamples() : 0;
    const int rn = pool1 ? pool1->numSamples() : 0;
    for (int j = 0; j < count; ++j) {
        const int i = index + j;
        const float a = (i >= 0 && i < ln) ? l[i] : 0.0f;
        const float b = (i >= 0 && i < rn) ? r[i] : 0.0f;
        // Mode 1 takes the first pool, 2 the second, 3 half the difference and 0 the mean. With a
        // = 0.6 and b = 0.2, mode 0 gives 0.4 and mode 3 gives 0.2.
        switch (stereoMode) {
        case 1:
            out[j] = a;
            break;
        case 2:
            out[j] = b;
            break;
        case 3:
            out[j] = (a - b) * 0.5f;
            break;
        default:
            out[j] = (a + b) * 0.5f;
            break;
        }
    }
}

double CCreateFFTSpectrumFromPool_Data::prepareInput(const float* x, int n, const CFilterKernel& window,
                                                     std::vector<std::complex<double>>& input)
{
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        sum += x[j];
    const double mean = sum / n;
    // The mean is removed before weighting, because a constant under a tapering window would
    // spread into the bins next to bin 0. The caller writes the returned mean into bin 0 instead.
    for (int j = 0; j < n; ++j)
        input[static_cast<size_t>(j)] = std::complex<double>(window.weight(j) * (x[j] - mean), 0.0);
    return mean;
}

void CCreateFFTSpectrumFromPool_Data::run(CCreateFFTSpectrumFromPool_Data* data)
{
    data->compute();
    // Last access to the record: the caller may release it once this is seen.
    data->running = false;
}

// Sample f - 1 can be regrouped only when the short spectrum at f exists, because real frequencies
// come from the phase change between the two. The loop therefore runs one step past areaEnd: that
// step computes just the short spectrum and finishes sample areaEnd, leaving the next area's
// sample untouched. The short spectrum at an area border is thus computed by both neighbours.
void CCreateFFTSpectrumFromPool_Data::compute()
{
    const int D = decimation;
    CFourierTransform fft(fftSize);
    CFilterKernel window;
    window.init(fftSize, windowKind, windowParam);
    std::vector<float> x(static_cast<size_t>(fftSize));
    std::vector<std::complex<double>> buffer(static_cast<size_t>(fftSize));

    // The second, shorter window of the regrouping.
    const int small = fftSize / regroupDivisor;
    const int smallKept = keptFftSize / regroupDivisor;
    // Puts both windows around the same instant. For fftSize 1024 and small 256 the offset is 512
    // - 128 = 384, so the short window covers 384 .. 639 around 512.
    const int centreOffset = fftSize / 2 - small / 2;
    std::unique_ptr<CFourierTransform> smallFft;
    CFilterKernel smallWindow;
    std::vector<float> xs;
    std::vector<std::complex<double>> smallBuffer;
    CWaveSpectrum work;
    std::vector<double> blend;
    std::vector<double> saved;
    CSpecSample output;
    if (regroup) {
        smallFft.reset(new CFourierTransform(small));
        smallWindow.init(small, windowKind, windowParam);
        xs.resize(static_cast<size_t>(small));
        smallBuffer.resize(static_cast<size_t>(small));
        work.setSize(2, smallKept / 2 + 1);
        work.setSampleRate(sampleRate);
        work.setFrqsFFT(waveRate / D, smallKept);
        work.setWaveSampleRate(waveRate / D);
        work.setFFT(true);
        work.setWindow(windowKind, windowParam);
        // With a time step of half the window length, the stored phase refers to the middle of the
        // window and not to its start. The main spectrum is set up the same way with its own
        // length.
        if (windowKind == 1)
            work.setTimeStep(small * 0.5 * wavePeriod);
        blend.resize(static_cast<size_t>(numFrqs));
        // Weight of the regrouped amplitude per bin: 0 up to bin 10, then a linear rise to 0.5
        // from bin 80 on. Bin 45 gets 35 / 70 x 0.5 = 0.25. Low bins thus keep the long window's
        // finer frequency resolution.
        for (int j = 0; j < numFrqs; ++j) {
            double w = 0.0;
            if (j >= blendEndBin)
                w = blendMax;
            else if (j > blendStartBin)
                w = double(j - blendStartBin) / double(blendEndBin - blendStartBin) * blendMax;
            blend[static_cast<size_t>(j)] = w;
        }
        saved.resize(static_cast<size_t>(numFrqs));
        output.resize(numFrqs);
    }

    const double* amplValue = cubicCode8::decodeTable();
    for (int f = areaStart; f <= areaEnd + 1; ++f) {
        const int pos = roundToInt(f * specPeriod / wavePeriod);
        const int start = pos - pos % D;
        if (f <= areaEnd) {
            CSpecSample& s = spectrum->sample(f);
            readMono(from + start, fftSize, x.data());
            const double mean = prepareInput(x.data(), fftSize, window, buffer);
            fft.forward(buffer);
            // The FFT covers the full window; passing keptFftSize codes just the lower keptFftSize
            // / 2 + 1 bins, which is how the limit maxFrq takes effect.
            spectrum->fillFromFFT(s, buffer, keptFftSize);
            s.values[0].ampl = cubicCode8::encode(mean);
            s.time = start * wavePeriod;
        }
        if (f < numSamples && regroup) {
            CSpecSample& w0 = work.sample(0);
            CSpecSample& w1 = work.sample(1);
            // The short spectrum of the previous step moves to row 0 before row 1 is overwritten,
            // so rows 0 and 1 hold f - 1 and f.
            if (f > areaStart)
                w0.copyFrom(w1);
            readMono(from + start + centreOffset, small, xs.data());
            const double meanS = prepareInput(xs.data(), small, smallWindow, smallBuffer);
            smallFft->forward(smallBuffer);
            work.fillFromFFT(w1, smallBuffer, smallKept);
            w1.values[0].ampl = cubicCode8::encode(meanS);
            if (f > areaStart) {
                // Sample 0 keeps the unset time (read as 0): sample 1's time is
                // the step between the two.
                w1.time = start * wavePeriod - spectrum->sample(f - 1).time;

                CSpecSample& prev = spectrum->sample(f - 1);
                for (int j = 0; j < numFrqs; ++j)
                    saved[static_cast<size_t>(j)] = amplValue[prev.values[static_cast<size_t>(j)].ampl];
                work.computeRowDeviations(0);
                spectrum->regroupRealFrqs(work, w0, output, regroupSmooth);
                // Mixes decoded amplitudes, not their codes. Only amplitudes are written back: the
                // phases of the long window stay, and the later deviation step relies on them.
                for (int j = 0; j < numFrqs; ++j) {
                    const double w = blend[static_cast<size_t>(j)];
                    prev.values[static_cast<size_t>(j)].ampl = cubicCode8::encode(
                        (1.0 - w) * saved[static_cast<size_t>(j)] +
                        w * amplValue[output.values[static_cast<size_t>(j)].ampl]);
                }
            }
        }
        if (cancel)
            break;
        // The extra step past areaEnd is not counted, so the counters add up to numSamples. A
        // sample is counted before its regrouping, which happens one step later.
        if (f <= areaEnd) {
            QMutexLocker locker(mutex);
            ++done;
        }
    }
}

namespace {
QString waveCreateFFTSpectrumText(const char* text)
{
    return QCoreApplication::translate("Wave_createFFTSpectrumFromPool", text);
}
} // namespace

CWaveSpectrum* Wave_createFFTSpectrumFromPool(CWavePool* pool0, CWavePool* pool1, int stereoMode, int from, int to,
                                              int fftSize, double sampleRate, int windowKind, double windowParam,
                                              bool calcDeviations, bool regroup, double maxFrq, QString* errorText,
                                              CBackgrWorkProt* prot)
{
    return Wave_createFFTSpectrumFromPoolInAreas(pool0, pool1, stereoMode, from, to, fftSize, sampleRate, windowKind,
                                                 windowParam, calcDeviations, regroup, maxFrq, errorText, prot, 0);
}

// Returns a new spectrum that the caller owns, or null with the reason in errorText, if given. An
// areaCount below 1 means one area per ideal thread. The pools are read by the tasks without a
// lock, so they must not change until this returns.
CWaveSpectrum* Wave_createFFTSpectrumFromPoolInAreas(CWavePool* pool0, CWavePool* pool1, int stereoMode, int from,
                                                     int to, int fftSize, double sampleRate, int windowKind,
                                                     double windowParam, bool calcDeviations, bool regroup,
                                                     double maxFrq, QString* errorText, CBackgrWorkProt* prot,
                                                     int areaCount)
{
    auto fail = [errorText](const char* text) -> CWaveSpectrum* {
        if (errorText)
            *errorText = waveCreateFFTSpectrumText(text);
        return nullptr;
    };
    // A negative mode would stop the program in the tasks: it is refused here.
    if (stereoMode > 3 || stereoMode < 0)
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool", "Fehler: Ungültiger Stereomodus."));
    // Mode 1 reads just pool 0 and mode 2 just pool 1; the mixing modes 0 and 3 need both, at
    // equal rates.
    if (stereoMode != 2 && !pool0)
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool", "Fehler: Kein Wave-Pool 0 angegeben."));
    if (stereoMode != 1 && !pool1)
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool", "Fehler: Kein Wave-Pool 1 angegeben."));
    if (to < from)
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool", "Fehler: Ungültiger Bereich im Wave-Pool."));
    const CWavePool* reference = stereoMode == 2 ? pool1 : pool0;
    if ((stereoMode == 0 || stereoMode == 3) && pool0->sampleRate() != pool1->sampleRate())
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool",
                                      "Fehler: Wave-Sample-Rate der beiden Pools stimmt nicht überein."));
    if (fftSize <= 1 || !isPowerOf(2, fftSize))
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool", "Fehler: Unzulässige Größe für FFT-Fenster."));
    // Written as a negation so that NaN is refused as well.
    if (!(sampleRate > 0.0))
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool",
                                      "Fehler: Unzulässige Sample-Rate für Spektrum-Samples."));
    // Without a positive pool rate every sample would start at the range start.
    if (reference->sampleRate() <= 0)
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool", "Fehler: Ungültige Wave-Sample-Rate."));

    CCreateFFTSpectrumFromPool_Data t;
    t.pool0 = pool0;
    t.pool1 = pool1;
    t.stereoMode = stereoMode;
    t.from = from;
    t.to = to;
    t.fftSize = fftSize;
    t.sampleRate = sampleRate;
    t.windowKind = windowKind;
    t.windowParam = windowParam;
    t.calcDeviations = calcDeviations;
    t.maxFrq = maxFrq;
    t.waveRate = reference->sampleRate();
    t.wavePeriod = 1.0 / t.waveRate;
    t.specPeriod = 1.0 / sampleRate;

    // Keep only the bins up to maxFrq (at least two): the decimation factor.
    int D = 1;
    int kept = fftSize;
    if (maxFrq != 0.0 && fftSize != 2) {
        // Each round halves the upper frequency limit while it still reaches maxFrq and the rate
        // divides evenly. With rate 44100, maxFrq 5000 and fftSize 4096, D goes to 2 and then 4
        // and stops there, as 44100 is not divisible by 8. That leaves kept = 1024, 513 bins and a
        // rate of 11025. The bin spacing is unchanged: 11025 / 1024 = 44100 / 4096.
        while (t.waveRate % (2 * D) == 0 && maxFrq <= t.waveRate * 0.5 / D * 0.5) {
            D *= 2;
            kept /= 2;
            if (kept == 2)
                break;
        }
    }
    t.decimation = D;
    t.keptFftSize = kept;
    t.fullBins = fftSize / 2 + 1;
    t.numFrqs = kept / 2 + 1;

    // Start offset of sample u, rounded down to a multiple of D so that it is a whole sample at
    // the reduced rate: 441 becomes 440 for D = 4. It must match the start computed by the tasks,
    // or they would read beyond the checked range.
    auto startOf = [&](int u) { return D * (roundToInt(u * t.specPeriod / t.wavePeriod) / D); };
    int numSamples = 0;
    // Counts the windows that fit completely; the 64-bit sum cannot overflow near the top of the
    // int range. With range 0 .. 999, fftSize 512 and starts 100 apart, start 400 ends at 911 and
    // start 500 at 1011, giving 5 samples.
    while (qint64(from) + startOf(numSamples) + fftSize - 1 <= to)
        ++numSamples;
    if (numSamples == 0)
        return fail(QT_TRANSLATE_NOOP("Wave_createFFTSpectrumFromPool",
                                      "Fehler: Bereich des Wave-Pools ist zu klein, so dass sich kein einziges "
                                      "Spektrum-Sample bilden lässt."));
    t.numSamples = numSamples;
    // As kept is a power of two, regrouping needs at least 256: 128 has just 64 bins above bin 0
    // and would not reach blendEndBin.
    t.regroup = regroup && !(kept < 8 || kept / 2 < 80);

    std::unique_ptr<CWaveSpectrum> spectrum(new CWaveSpectrum);
    // The size comes first, because setFrqsFFT fills only the frequency entries that already
    // exist.
    spectrum->setSize(numSamples, t.numFrqs);
    spectrum->setSampleRate(sampleRate);
    spectrum->setFrqsFFT(t.waveRate / D, kept);
    spectrum->setWaveSampleRate(t.waveRate / D);
    spectrum->setFFT(true);
    spectrum->setWindow(windowKind, windowParam);
    if (windowKind == 1)
        spectrum->setTimeStep(fftSize * 0.5 * t.wavePeriod);
    t.spectrum = spectrum.get();

    QRecursiveMutex mutex;
    t.mutex = &mutex;
    std::vector<int> starts;
    std::vector<int> ends;
    partitionAreas(0, numSamples - 1, areaCount >= 1 ? areaCount : idealThreadCount(), starts, ends);
    const size_t count = starts.size();
    // Created at its final size, since the tasks hold pointers to the elements; the vector must
    // not be resized afterwards.
    std::vector<CCreateFFTSpectrumFromPool_Data> records(count);
    for (size_t i = 0; i < count; ++i) {
        CCreateFFTSpectrumFromPool_Data& r = records[i];
        r.setUp(t);
        r.areaStart = starts[i];
        r.areaEnd = ends[i];
        // Set before the start, not by the task, so that a task still queued in the pool counts as
        // running and its record is kept.
        r.running = true;
        r.cancel = false;
        r.done = 0;
    }
    for (CCreateFFTSpectrumFromPool_Data& r : records)
        QtConcurrent::run(QThreadPool::globalInstance(), &CCreateFFTSpectrumFromPool_Data::run, &r);

    bool cancelled = false;
    for (;;) {
        int sum = 0;
        {
            QMutexLocker locker(&mutex);
            for (const CCreateFFTSpectrumFromPool_Data& r : records)
                sum += r.done;
        }
        // A full count does not mean that the tasks have ended: with regrouping they may still be
        // finishing the last sample of their area. The wait on the running flags below is
        // therefore needed here too, not just after a cancellation.
        if (sum == numSamples)
            break;
        if (prot && !prot->setProgress(double(sum) / double(numSamples))) {
            for (CCreateFFTSpectrumFromPool_Data& r : records)
                r.cancel = true;
            cancelled = true;
            break;
        }
        QThread::msleep(20);
    }
    // The records live here until every task has stopped.
    for (;;) {
        bool anyRunning = false;
        for (const CCreateFFTSpectrumFromPool_Data& r : records)
            anyRunning = anyRunning || r.running;
        if (!anyRunning)
            break;
        QThread::msleep(50);
    }

    if (cancelled) {
        // A fixed, untranslated word, so callers can tell cancellation from the translated error
        // messages.
        if (errorText)
            *errorText = QStringLiteral("CANCEL");
        spectrum->clear();
        return nullptr;
    }

    // The last sample has no successor to regroup with.
    if (t.regroup && numSamples > 1) {
        const CSpecSample& before = spectrum->sample(numSamples - 2);
        CSpecSample& last = spectrum->sample(numSamples - 1);
        for (int j = 0; j < t.numFrqs; ++j)
            last.values[static_cast<size_t>(j)].ampl = before.values[static_cast<size_t>(j)].ampl;
    }
    // Needs the phases of neighbouring samples across area borders, hence after all tasks have
    // stopped.
    if (calcDeviations)
        spectrum->computeDeviations();
    return spectrum.release();
}

// Power of two nearest to the window length in samples, at least 2; a tie goes to the smaller one.
// For 0.04 s at 44100, n = 1764 lies between 1024 and 2048 and gives 2048 (distance 284 against
// 740), while n = 1536 is a tie and gives 1024.
int fftSizeForWindow(double seconds, int rate)
{
    const int n = roundToInt(rate * seconds);
    if (n <= 2)
        return 2;
    const int lo = 1 << int(std::floor(std::log2(double(n))));
    const int hi = lo == n ? n : lo * 2;
    return hi - n < n - lo ? hi : lo;
}
