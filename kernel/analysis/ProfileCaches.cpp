/*
 * Builds the objects that ToneRecog's sliding-window caches hold for one spectrum or carpet index.
 * Each creator must have its source set by init before createObject, which reads the sample at the
 * index and returns a new object owned by the caller. The two profile creators also store maximum
 * and norm of their result, while the carpet creator copies level codes into a shifted bin grid.
 */
#include "analysis/ProfileCaches.h"

#include "analysis/CThreadCache.h"
#include "analysis/CToneCarpet.h"
#include "analysis/CWaveRealValuesCalc.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneProfiles.h"
#include "analysis/ToneRecog.h"
#include "codes/ValueCodes.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <cfloat>
#include <cmath>

void CToneProfileCacheCreator::init(const CWaveSpectrum* spectrum, const CWaveSpectrum* spectrumR, int channel,
                                    const COTProfileFormat& scale, bool smoothed)
{
    m_spectrum = spectrum;
    m_spectrumR = spectrumR;
    m_channel = channel;
    m_scale = scale;
    m_smoothed = smoothed;
}

CToneProfileCacheSample* CToneProfileCacheCreator::createObject(int index)
{
    if (!m_spectrum)
        ERR(QStringLiteral("CToneProfileCacheCreator::createObject - Not init"));
    std::unique_ptr<CToneProfileCacheSample> s(new CToneProfileCacheSample);
    // A negative channel means the mean of both spectra; without a right spectrum it falls through
    // to the left one.
    if (m_channel < 0 && m_spectrumR) {
        m_mix.resize(m_spectrum->numFrqs());
        m_spectrum->getMonoSample(m_spectrum->sample(index), m_spectrumR->sample(index), m_mix);
        getToneProfileFromSpectrum(m_spectrum, m_mix, m_scale, s->profile);
    } else {
        const CWaveSpectrum* spec = m_channel == 1 ? m_spectrumR : m_spectrum;
        if (!spec)
            ERR(QStringLiteral("CToneProfileCacheCreator::createObject - Not init"));
        getToneProfileFromSpectrum(spec, spec->sample(index), m_scale, s->profile);
    }
    // Smoothing comes first, so that max and norm describe the stored profile.
    if (m_smoothed)
        smoothToneProfile(s->profile, 2, 1, 2.0);
    s->max = getMax(s->profile);
    s->norm = vectorNorm(s->profile);
    return s.release();
}

// Work memory of the chromatic creator, one per thread.
struct ToneRecog::ChromWork
{
    std::vector<double> smoothed;
    std::vector<int> peakOf;
    std::vector<int> groupStart;
    std::vector<int> groupEnd;
    // Strongest single peak so far per pitch; it decides whose deviation is kept.
    std::vector<double> peakAmpl;
};

// Smooths the amplitudes, splits them into one group per peak, calculates amplitude and frequency
// of each group from the unsmoothed samples and adds the result to the nearest pitch.
CChromProfileCacheSample* CChromProfileCacheCreator::createObject(int index)
{
    if (!m_owner)
        ERR(QStringLiteral("CChromProfileCacheCreator::createObject - Not init"));
    const ToneRecog& r = *m_owner;
    const int numExt = r.numExtPitches(); // fatal with the owner's text when not initialised
    std::unique_ptr<CChromProfileCacheSample> out(new CChromProfileCacheSample);
    out->ampl.assign(size_t(numExt), 0.0f);
    out->dev.assign(size_t(numExt), 0.0f);

    CThreadCache<ToneRecog::ChromWork>::Handle work = ToneRecog::s_chromWork.acquire();
    const CWaveSpectrum* spec = r.m_spectrum;
    const CWaveSpectrum* specR = r.m_spectrumR;
    const CSpecSample& sample = spec->sample(index);
    const CSpecSample* sampleR = specR ? &specR->sample(index) : nullptr;
    spec->getSmoothedAmpl(sample, 2, work->smoothed, sampleR);
    spec->splitAmplInGroups(work->smoothed, work->peakOf, &work->groupStart, &work->groupEnd);
    work->peakAmpl.assign(size_t(numExt), 0.0);

    const int numFrqs = spec->numFrqs();
    const double stdPitch = r.m_stdPitchFrq;
    int lastPeak = -1;
    for (int l = 1; l < numFrqs; ++l) {
        const int g = work->peakOf[size_t(l)];
        // The bins of a group share one peak, so a group is handled at its first bin and skipped
        // afterwards.
        if (g == lastPeak)
            continue;
        lastPeak = g;
        // A border bin may belong to the neighbouring peak; it is then left out, so that it does
        // not count for both.
        int lo = work->groupStart[size_t(l)];
        if (work->peakOf[size_t(lo)] != g)
            ++lo;
        int hi = work->groupEnd[size_t(l)];
        if (work->peakOf[size_t(hi)] != g)
            --hi;
        if (hi < lo)
            continue;
        double a = 0.0;
        double f = 0.0;
        r.m_realValues->calcRealValues(sample, lo, hi, 0, &a, nullptr, &f);
        if (sampleR) {
            double aR = 0.0;
            double fR = f;
            r.m_realValues->calcRealValues(*sampleR, lo, hi, 0, &aR, nullptr, &fR);
            a = (a + aR) * 0.5;
            f = (f + fR) * 0.5;
        }
        // Also catches NaN, and keeps the logarithm below defined.
        if (!(f > 0.0))
            continue;
        // With stdPitch 440, a peak at 450 Hz gives p = 69.39, so it counts for pitch 69 with a
        // deviation of 0.39.
        const double p = 12.0 * std::log2(f / stdPitch) + 69.0;
        const int k = int(std::floor(p + 0.5));
        if (k < r.m_minPitch || k > r.m_maxExtPitch)
            continue;
        const size_t idx = size_t(k - r.m_minPitch);
        out->ampl[idx] += float(a);
        // Amplitudes add up, but the deviation follows the strongest peak: peaks of 3 and 5 give 8
        // with the deviation of the second.
        if (a > work->peakAmpl[idx]) {
            out->dev[idx] = float(p - k);
            work->peakAmpl[idx] = a;
        }
    }
    out->max = getMax(out->ampl);
    out->norm = vectorNorm(out->ampl);
    return out.release();
}

void CCarpetCacheSampleCreator::init(const CToneCarpet* carpet, int numBins, int tenthShift)
{
    m_carpet = carpet;
    m_numBins = numBins;
    m_tenthShift = tenthShift;
}

CCarpetCacheSample* CCarpetCacheSampleCreator::createObject(int index)
{
    if (!m_carpet)
        ERR(QStringLiteral("CCarpetCacheSampleCreator::createObject - Not init"));
    const std::uint8_t zero = cubicCode8::encode(0.0);
    const bool stereo = m_carpet->numChan() == 2;
    std::unique_ptr<CCarpetCacheSample> s(new CCarpetCacheSample);
    s->level.assign(size_t(m_numBins), zero);
    s->onsetLevel.assign(size_t(m_numBins), zero);
    if (stereo) {
        for (int c = 0; c < 2; ++c) {
            s->chanLevel[c].assign(size_t(m_numBins), zero);
            s->chanOnsetLevel[c].assign(size_t(m_numBins), zero);
        }
    }
    for (const CToneCarpetPoint& p : m_carpet->sample(index).points) {
        const int b = p.bin + m_tenthShift;
        // The shift can move a bin off the grid; such points are dropped.
        if (b < 0 || b >= m_numBins)
            continue;
        // A negative decoded second level marks a point with left values alone, which are then
        // used unaveraged.
        const bool hasRight = cubicCode8::decode(p.level[1]) >= 0.0;
        std::uint8_t level = p.level[0];
        std::uint8_t onset = p.onsetLevel[0];
        if (hasRight) {
            level = cubicCode8::mean(p.level[0], p.level[1]);
            // A mean that decodes to 0.0 would look like the fill value of an empty bin, so it is
            // replaced by code 128.
            if (cubicCode8::decode(level) == 0.0)
                level = 128;
            onset = cubicCode8::mean(p.onsetLevel[0], p.onsetLevel[1]);
        }
        s->level[size_t(b)] = level;
        s->onsetLevel[size_t(b)] = onset;
        if (stereo) {
            for (int c = 0; c < 2; ++c) {
                s->chanLevel[c][size_t(b)] = p.level[c];
                s->chanOnsetLevel[c][size_t(b)] = p.onsetLevel[c];
            }
        }
    }
    return s.release();
}

CThreadCache<ToneRecog::ChromWork> ToneRecog::s_chromWork(60);
