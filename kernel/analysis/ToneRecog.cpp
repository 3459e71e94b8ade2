/*
 * Sets up and serves cached tone, chroma and carpet profiles for a mono or stereo spectrum, and
 * derives onset, cleaned and coarse profiles from such data. init must come first: it checks that
 * the spectra and the carpet fit together, builds the pitch scales and connects each cache to the
 * creator that fills it. Later calls pick a cache by channel, scale and smoothing, and an object
 * obtained from a get method is handed back through the matching unlock method. Methods that
 * depend on this state go through checkInit, while cleanOTProfiles and carpetPointLevel work on
 * their arguments alone.
 */
#include "analysis/ToneRecog.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveRealValuesCalc.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/PitchHelpers.h"
#include "codes/ValueCodes.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int toneRecogToneCacheCapacity = 2000;
constexpr int toneRecogChromCacheCapacity = 2000;
constexpr int toneRecogCarpetCacheCapacity = 10000;
// Also the size of the fixed arrays in ToneRecogLockSet and getOnsetProfile, so the history loop
// must not run longer than this.
constexpr int toneRecogOnsetHistory = 20;
// Five bins to each side make a window of 11 bins.
constexpr int toneRecogOnsetHalfWidth = 5;
} // namespace

ToneRecog::ToneRecog() : m_realValues(new CWaveRealValuesCalc)
{
}

ToneRecog::~ToneRecog() = default;

void ToneRecog::checkInit(const char* method) const
{
    if (!m_initialised)
        ERR(QStringLiteral("ToneRecog::%1 - Not init").arg(QLatin1String(method)));
}

bool ToneRecog::init(const CWaveSpectrum* spectrum, const CWaveSpectrum* spectrumR, CToneCarpet* carpet,
                     int minPitch, int maxPitch, double stdPitchFrq, const CWaveSpectrum* highspeedSpectrum,
                     const CWaveSpectrum* highspeedSpectrumR)
{
    if (!spectrum)
        ERR(QStringLiteral("ToneRecog::init - No wave spectrum specified"));
    if (spectrumR &&
        (spectrumR->numFrqs() != spectrum->numFrqs() || spectrumR->numSamples() != spectrum->numSamples()))
        ERR(QStringLiteral("ToneRecog::init - Stereo spectrum format inconsistency"));
    if (!highspeedSpectrum && highspeedSpectrumR)
        ERR(QStringLiteral("ToneRecog::init - Stereo highspeed spectrum inconsistency"));
    // The highspeed pair may have a different number of frequencies from the main spectrum, but it
    // must agree in sample count and in being mono or stereo.
    if (highspeedSpectrum) {
        if ((highspeedSpectrumR != nullptr) != (spectrumR != nullptr))
            ERR(QStringLiteral("ToneRecog::init - Stereo highspeed spectrum inconsistency"));
        if (highspeedSpectrum->numSamples() != spectrum->numSamples())
            ERR(QStringLiteral("ToneRecog::init - Stereo highspeed spectrum sample count inconsistency"));
        if (highspeedSpectrumR && (highspeedSpectrumR->numFrqs() != highspeedSpectrum->numFrqs() ||
                                   highspeedSpectrumR->numSamples() != highspeedSpectrum->numSamples()))
            ERR(QStringLiteral("ToneRecog::init - Stereo highspeed spectrum format inconsistency"));
    }
    if (!carpet)
        ERR(QStringLiteral("ToneRecog::init - No tone carpet specified"));
    if (carpet->numSamples() != spectrum->numSamples())
        ERR(QStringLiteral("ToneRecog::init - Tone carpet format inconsistency"));
    if (carpet->numChan() != (spectrumR ? 2 : 1))
        ERR(QStringLiteral("ToneRecog::init - Tone carpet stereo format inconsistency"));
    if (maxPitch < minPitch)
        ERR(QStringLiteral("ToneRecog::init - Invalid pitch area"));
    // Written as a negation so that NaN is rejected as well.
    if (!(stdPitchFrq > 0.0))
        ERR(QStringLiteral("ToneRecog::init - Invalid std-pitch-frequency"));

    if (m_initialised && spectrum == m_spectrum && spectrumR == m_spectrumR && carpet == m_carpet &&
        minPitch == m_minPitch && maxPitch == m_maxPitch && stdPitchFrq == m_stdPitchFrq &&
        spectrum->numFrqs() == m_numFrqs && spectrum->numSamples() == m_numSamples)
        return false;

    // The flag stays false until everything below is built, so checkInit stops any use of a
    // half-built state.
    m_initialised = false;
    m_spectrum = spectrum;
    m_spectrumR = spectrumR;
    m_highspeed = highspeedSpectrum;
    m_highspeedR = highspeedSpectrumR;
    m_numChan = spectrumR ? 2 : 1;
    m_carpet = carpet;
    m_minPitch = minPitch;
    m_maxPitch = maxPitch;
    m_numPitches = maxPitch - minPitch + 1;
    // The highest harmonic has 16 times the fundamental's frequency, which is 48 semitones up.
    // With maxPitch 96 the extended range ends at 96 + 2 + 48 = 146, so harmonics of the top
    // pitches still find bins.
    m_maxExtPitch = maxPitch + 2 + roundToInt(semitonesFromRatio(16.0));
    m_numExtPitches = m_maxExtPitch - minPitch + 1;
    m_stdPitchFrq = stdPitchFrq;
    // Distance between the 440 Hz reference and the chosen one in tenths of a semitone. For 415 Hz
    // it is about 1.013 semitones, which gives 10; a reference above 440 Hz gives zero or a
    // negative shift.
    m_tenthShift = roundToInt(10.0 * semitonesFromRatio(440.0 / stdPitchFrq));
    m_numFrqs = spectrum->numFrqs();
    m_numSamples = spectrum->numSamples();

    // The two scales differ only in their reference frequency: T0 is fixed at 440 Hz and T1
    // follows stdPitchFrq.
    m_T0.initExtToneScala(minPitch, maxPitch, m_maxExtPitch, 10, 440.0);
    m_T1.initExtToneScala(minPitch, maxPitch, m_maxExtPitch, 10, stdPitchFrq);
    m_numBins0 = m_T0.numBins;
    m_numExtBins0 = m_T0.numExtBins;

    const int last = m_numSamples - 1;
    for (int group = 0; group < 3; ++group) {
        const int channel = group == 2 ? -1 : group;
        for (int t1 = 0; t1 < 2; ++t1) {
            for (int sm = 0; sm < 2; ++sm) {
                // Groups 0 and 1 are the single channels and group 2 is channel -1. Scale T1
                // without smoothing in group 2 gives 2 * 4 + 2 + 0 = 10. toneCacheIndex computes
                // the same number, so both formulas must change together.
                const int i = group * 4 + t1 * 2 + sm;
                // The creator of channel 1 stays unusable for a mono recogniser.
                const CWaveSpectrum* main = channel == 1 && !spectrumR ? nullptr : spectrum;
                m_toneCreators[i].init(main, spectrumR, channel, t1 ? m_T1 : m_T0, sm != 0);
                m_toneCaches[i].init(0, last, toneRecogToneCacheCapacity, &m_toneCreators[i]);
            }
        }
    }
    m_chromCreator.init(this);
    m_chromCache.init(0, last, toneRecogChromCacheCapacity, &m_chromCreator);
    m_realValues->init(spectrum, std::vector<double>{0.0});
    m_carpetCreator.init(carpet, m_numBins0, m_tenthShift);
    m_carpetCache.init(0, last, toneRecogCarpetCacheCapacity, &m_carpetCreator);

    m_coarse.initExtToneScala(minPitch, maxPitch, m_maxExtPitch, 3, 440.0);
    m_numBinsC = m_coarse.numBins;
    m_numExtBinsC = m_coarse.numExtBins;
    // Precomputed so that toCoarseProfile needs no pitch arithmetic. An entry can lie outside the
    // coarse scale, which is why that method checks the range.
    m_fineToCoarse.resize(size_t(m_numExtBins0));
    for (int i = 0; i < m_numExtBins0; ++i)
        m_fineToCoarse[size_t(i)] = m_coarse.binOfPitch(m_T0.binCenter(i));
    buildOTMap(m_coarse, m_coarse, m_otMapCoarse);
    // The source scale is fine and the target scale coarse, so a read-out through this map takes
    // its plausibilities from rows of the coarse scale.
    buildOTMap(m_T0, m_coarse, m_otMapFine);
    m_harmonicFilter.init(COTProfileFormat::numHarmonics, 5, 1.4, true);
    // Feeds the filter a single 1 at each harmonic in turn and stores the response as row j of the
    // matrix. The 1 is taken back after each call, otherwise later rows would contain the
    // responses of earlier harmonics too.
    std::vector<double> unit(COTProfileFormat::numHarmonics, 0.0);
    std::vector<double> response;
    for (int j = 0; j < COTProfileFormat::numHarmonics; ++j) {
        unit[size_t(j)] = 1.0;
        m_harmonicFilter.filter(unit, response);
        unit[size_t(j)] = 0.0;
        for (int p = 0; p < COTProfileFormat::numHarmonics; ++p)
            m_harmonicFilterMatrix[size_t(j)][size_t(p)] = response[size_t(p)];
    }
    m_initialised = true;
    return true;
}

int ToneRecog::minPitch() const
{
    checkInit("minPitch");
    return m_minPitch;
}

int ToneRecog::maxPitch() const
{
    checkInit("maxPitch");
    return m_maxPitch;
}

int ToneRecog::numPitches() const
{
    checkInit("numPitches");
    return m_numPitches;
}

int ToneRecog::maxExtPitch() const
{
    checkInit("maxExtPitch");
    return m_maxExtPitch;
}

int ToneRecog::numExtPitches() const
{
    checkInit("numExtPitches");
    return m_numExtPitches;
}

int ToneRecog::numSamples() const
{
    checkInit("numSamples");
    return m_numSamples;
}

int ToneRecog::numSpecs() const
{
    checkInit("numSpecs");
    return m_numChan;
}

const CWaveSpectrum* ToneRecog::waveSpectrum(int channel) const
{
    checkInit("waveSpectrum");
    if (channel < 0 || channel >= m_numChan)
        ERR(QStringLiteral("ToneRecog::waveSpectrum - Invalid channel"));
    return channel == 0 ? m_spectrum : m_spectrumR;
}

double ToneRecog::stdPitchFrq() const
{
    checkInit("stdPitchFrq");
    return m_stdPitchFrq;
}

int ToneRecog::tenthShift() const
{
    checkInit("tenthShift");
    return m_tenthShift;
}

const COTProfileFormat& ToneRecog::otFormatT0() const
{
    checkInit("otFormatT0");
    return m_T0;
}

const COTProfileFormat& ToneRecog::otFormatT1() const
{
    checkInit("otFormatT1");
    return m_T1;
}

const COTProfileFormat& ToneRecog::otFormatCoarse() const
{
    checkInit("otFormatCoarse");
    return m_coarse;
}

int ToneRecog::tickL(double seconds) const
{
    checkInit("tickL");
    // Adding 0.5 before the floor rounds to the nearest tick with halves going up, also below
    // zero: -2.5 becomes -2.
    return int(std::floor(seconds / (1.0 / m_spectrum->sampleRate()) + 0.5));
}

// The argument type alone picks the direction: tickL(1) converts one tick to seconds, tickL(1.0)
// converts one second to ticks.
double ToneRecog::tickL(int ticks) const
{
    checkInit("tickL");
    return ticks * (1.0 / m_spectrum->sampleRate());
}

// The analysis window's length in seconds: the inverse bin spacing of an FFT
// spectrum, else twice the offset of the window's centre (0 when unstated).
static double toneRecog_windowSeconds(const CWaveSpectrum& spectrum)
{
    if (spectrum.isFFT() && spectrum.numFrqs() > 1 && spectrum.frq(1) > 0.0)
        return spectrum.windowDuration();
    return 2.0 * std::max(0.0, spectrum.timeStep());
}

int ToneRecog::windowCentreTicks() const
{
    checkInit("windowCentreTicks");
    return std::max(0, tickL(0.5 * toneRecog_windowSeconds(*m_spectrum)));
}

int ToneRecog::windowTicks() const
{
    checkInit("windowTicks");
    // The lower limit of one tick keeps the length positive even when the window is unstated and
    // its duration comes out as 0.
    return std::max(1, tickL(toneRecog_windowSeconds(*m_spectrum)));
}

// --- caches -------------------------------------------------------------------

int ToneRecog::toneCacheIndex(int channel, bool scaleT1, bool smoothed, const char* method) const
{
    checkInit(method);
    if (channel < -1 || channel >= m_numChan)
        ERR(QStringLiteral("ToneRecog::%1 - Invalid channel").arg(QLatin1String(method)));
    int group = channel;
    // For a mono recogniser channel -1 shares the caches of channel 0, so the same profile is not
    // held twice. The check above already rejects channel 1 there, so group 1 is reached only with
    // two channels.
    if (channel < 0)
        group = m_numChan == 2 ? 2 : 0;
    return group * 4 + (scaleT1 ? 2 : 0) + (smoothed ? 1 : 0);
}

CEnvCache<CToneProfileCacheSample>& ToneRecog::toneProfileCache(int channel, bool scaleT1, bool smoothed)
{
    return m_toneCaches[toneCacheIndex(channel, scaleT1, smoothed, "toneProfileCache")];
}

CEnvCache<CChromProfileCacheSample>& ToneRecog::chromProfileCache()
{
    checkInit("chromProfileCache");
    return m_chromCache;
}

CEnvCache<CCarpetCacheSample>& ToneRecog::carpetCache()
{
    checkInit("carpetCache");
    return m_carpetCache;
}

const CToneProfileCacheSample* ToneRecog::getToneProfileCacheSample(int sample, int channel, bool scaleT1,
                                                                    bool smoothed)
{
    const int i = toneCacheIndex(channel, scaleT1, smoothed, "getToneProfileCacheSample");
    return m_toneCaches[i].getObject(sample, true);
}

void ToneRecog::unlockToneProfileCacheSample(const CToneProfileCacheSample* object, int channel, bool scaleT1,
                                             bool smoothed)
{
    // The three selectors must equal those of the get call, because they decide which cache
    // receives the object.
    const int i = toneCacheIndex(channel, scaleT1, smoothed, "unlockToneProfileCacheSample");
    m_toneCaches[i].unlockObject(const_cast<CToneProfileCacheSample*>(object));
}

const CChromProfileCacheSample* ToneRecog::getChromProfileCacheSample(int sample)
{
    checkInit("getChromProfileCacheSample");
    return m_chromCache.getObject(sample, true);
}

void ToneRecog::unlockChromProfileCacheSample(const CChromProfileCacheSample* object)
{
    checkInit("unlockChromProfileCacheSample");
    m_chromCache.unlockObject(const_cast<CChromProfileCacheSample*>(object));
}

const CCarpetCacheSample* ToneRecog::getCarpetEcoCacheSample(int sample)
{
    checkInit("getCarpetEcoCacheSample");
    return m_carpetCache.getObject(sample, true);
}

void ToneRecog::unlockCarpetEcoCacheSample(const CCarpetCacheSample* object)
{
    checkInit("unlockCarpetEcoCacheSample");
    m_carpetCache.unlockObject(const_cast<CCarpetCacheSample*>(object));
}

namespace {
// Locks up to toneRecogOnsetHistory cached objects and unlocks them on every path.
template <typename T>
class ToneRecogLockSet
{
public:
    explicit ToneRecogLockSet(CEnvCache<T>& cache) : m_cache(cache) {}
    ~ToneRecogLockSet()
    {
        for (int i = 0; i < m_count; ++i)
            m_cache.unlockObject(m_objects[i]);
    }
    // A copy would unlock the same objects a second time in its destructor.
    ToneRecogLockSet(const ToneRecogLockSet&) = delete;
    ToneRecogLockSet& operator=(const ToneRecogLockSet&) = delete;

    const T* lock(int index)
    {
        // The count grows only after the object has been obtained, so the destructor touches
        // filled slots only. There is no bounds check: callers may lock at most
        // toneRecogOnsetHistory objects per set.
        T* o = m_cache.getObject(index, true);
        m_objects[m_count++] = o;
        return o;
    }

private:
    CEnvCache<T>& m_cache;
    T* m_objects[toneRecogOnsetHistory];
    int m_count = 0;
};
} // namespace

void ToneRecog::getOnsetProfile(int sample, int channel, std::vector<double>& out)
{
    checkInit("getOnsetProfile");
    if (sample < 0 || sample >= m_numSamples)
        ERR(QStringLiteral("ToneRecog::getOnsetProfile - Invalid sample index"));
    if (channel < 0 || channel >= m_numChan)
        ERR(QStringLiteral("ToneRecog::getOnsetProfile - Invalid channel"));
    // Offset 0 within a channel's four caches is the unsmoothed profile on scale T0.
    CEnvCache<CToneProfileCacheSample>& cache = m_toneCaches[channel * 4];
    {
        // The profile is copied so that this lock can end with the block, before the history is
        // locked; the filter then works on the caller's copy.
        CEnvCacheLock<CToneProfileCacheSample> current(cache, sample);
        out = current->profile;
    }
    // Must outlive the filter call, since previous holds pointers into the locked objects.
    ToneRecogLockSet<CToneProfileCacheSample> locks(cache);
    const std::vector<double>* previous[toneRecogOnsetHistory];
    int count = 0;
    // Sample 30 uses samples 29 down to 10, sample 3 uses 2 down to 0. Sample 0 has no history and
    // returns its profile unfiltered.
    for (int n = sample - 1; n >= 0 && n >= sample - toneRecogOnsetHistory; --n)
        previous[count++] = &locks.lock(n)->profile;
    if (count == 0)
        return;
    filterOnsetToneProfile(previous, count, out, toneRecogOnsetHalfWidth);
}

// --- profile helpers -------------------------------------------------------------

void ToneRecog::cleanOTProfiles(COTRows& rows)
{
    const COTRow& templ = harmonicTemplate();
    constexpr int H = COTProfileFormat::numHarmonics;
    for (COTRow& r : rows) {
        double mean = 0.0;
        for (double v : r)
            mean += v;
        mean /= H;
        double n2 = 0.0;
        double dot = 0.0;
        for (int h = 0; h < H; ++h) {
            const double c = r[size_t(h)] - mean;
            n2 += c * c;
            dot += c * templ[size_t(h)];
        }
        const double n = std::sqrt(n2);
        // Correlation of the row with the falling harmonic template. A flat or nearly empty row
        // has no usable norm and counts as 0, and rows that do not fall towards higher harmonics
        // overall are cleared. The others are scaled by rho, so a poor fit also weakens the row.
        const double rho = n > 0.0001 ? dot / n : 0.0;
        if (rho <= 0.0) {
            r.fill(0.0);
            continue;
        }
        double sum = 0.0;
        for (double& v : r) {
            v *= rho;
            sum += v;
        }
        bool flag[H];
        for (int h = 0; h < H; ++h) {
            const double p = sum > 0.0001 ? r[size_t(h)] / sum : (h == 0 ? 1.0 : 0.0);
            // One sixteenth is the average share of a harmonic, so the flag marks those above
            // average. If the row's sum is negligible, only the fundamental is flagged.
            flag[h] = p > 0.0625;
        }
        int first = H;
        for (int h = 0; h < H; ++h) {
            if (flag[h]) {
                first = h;
                break;
            }
        }
        // The strongest evidence may start no later than index 3; first is still H when nothing
        // was flagged, so that case is cleared here too.
        if (first > 3) {
            r.fill(0.0);
            continue;
        }
        if (first >= 1) {
            int set = 0;
            for (int h = first; h < H; ++h)
                set += flag[h] ? 1 : 0;
            // The later the first flagged harmonic, the more of them are required: three when it
            // is index 1, five when it is index 3.
            if (set < first + 2) {
                r.fill(0.0);
                continue;
            }
        }
        const double half = sum / 2.0;
        // Both passes below compare against this unchanged copy, so a value lowered by one step
        // cannot influence the next. With 4, 1, 12, 2, 1 and zeros the sum is 20 and half is 10:
        // index 2 is cut to the smaller neighbour, 1. The fundamental is exempt, as the loop
        // starts at 1.
        const COTRow o = r;
        for (int h = 1; h < H; ++h) {
            if (o[size_t(h)] > half) {
                const double m = h < H - 1 ? std::min(o[size_t(h - 1)], o[size_t(h + 1)]) : 0.0;
                r[size_t(h)] = std::min(r[size_t(h)], m);
            }
        }
        // The same limit for two adjacent harmonics that jointly hold more than half. In the
        // example above, 12 + 2 exceeds 10, so both end at min(1, 1) = 1. The last pair has no
        // upper neighbour and drops to at most 0.
        for (int h = 2; h <= H - 2; ++h) {
            if (o[size_t(h)] + o[size_t(h + 1)] > half) {
                const double m = h < H - 2 ? std::min(o[size_t(h - 1)], o[size_t(h + 2)]) : 0.0;
                r[size_t(h)] = std::min(r[size_t(h)], m);
                r[size_t(h + 1)] = std::min(r[size_t(h + 1)], m);
            }
        }
        double norm2 = 0.0;
        for (double v : r)
            norm2 += v * v;
        // Clipping may leave next to nothing, and such a remainder is turned into an exact zero
        // row.
        if (std::sqrt(norm2) <= 0.0001)
            r.fill(0.0);
    }
}

std::vector<double> ToneRecog::toCoarseProfile(const std::vector<double>& fine) const
{
    std::vector<double> coarse;
    toCoarseProfile(fine, coarse);
    return coarse;
}

void ToneRecog::toCoarseProfile(const std::vector<double>& fine, std::vector<double>& coarse) const
{
    checkInit("toCoarseProfile");
    if (int(fine.size()) != m_numExtBins0)
        ERR(QStringLiteral("ToneRecog::toCoarseProfile - Invalid tone profile size"));
    coarse.assign(size_t(m_numExtBinsC), 0.0);
    for (int j = 0; j < m_numExtBins0; ++j) {
        const int c = m_fineToCoarse[size_t(j)];
        // Fine bins without a coarse counterpart are dropped. The others are added up, not
        // averaged, so a coarse bin holds the total amplitude of its fine bins.
        if (c >= 0 && c < m_numExtBinsC)
            coarse[size_t(c)] += fine[size_t(j)];
    }
}

double ToneRecog::carpetPointLevel(const CToneCarpetPoint& point, int levelSelector)
{
    if (levelSelector < 0) {
        // A negative decoded second level means that only the first one counts, so it must be
        // tested before the two are averaged.
        if (cubicCode8::decode(point.level[1]) < 0.0)
            return cubicCode8::decode(point.level[0]);
        std::uint8_t code = cubicCode8::mean(point.level[0], point.level[1]);
        if (cubicCode8::decode(code) == 0.0)
            code = 128;
        return cubicCode8::decode(code);
    }
    // A selector of 0 or more is a byte offset into the point, not an index into level. The caller
    // must pass an offset inside the structure at which a cubicCode8 value is stored.
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&point);
    return cubicCode8::decode(bytes[levelSelector]);
}
