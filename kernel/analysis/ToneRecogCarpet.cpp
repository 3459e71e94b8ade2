// The tone carpet computation of ToneRecog.
#include "analysis/ToneRecog.h"

#include "analysis/CThreadCache.h"
#include "analysis/CToneCarpet.h"
#include "analysis/ParallelFor.h"
#include "tools/Err.h"

// Work memory of one carpet sample, one per thread (kept between samples, so
// that the loop allocates nothing after a thread's first sample).
struct ToneRecog::CarpetWork
{
    // Input, smoothed fine and coarse profiles: [0], [1] channels, [2] their mean.
    std::vector<double> P[3];
    std::vector<double> P3[3];
    COTRows plaus;
    COTRows plausChan;
    COTRows filtered;
    COTRows next;
    // OT rows of the tone pass (A) and the onset pass (B) per channel.
    COTRows A[2];
    COTRows B[2];
};

CThreadCache<ToneRecog::CarpetWork> ToneRecog::s_carpetWork(60);

bool ToneRecog::calcCarpet(int first, int last, CBackgrWorkProt* prot)
{
    checkInit("calcCarpet");
    if (first < 0 || last >= m_numSamples || last < first)
        ERR(QStringLiteral("ToneRecog::calcCarpet - Invalid sample area"));
    // The cached carpet samples derive from the carpet that is about to be overwritten, so they
    // are dropped before the first new sample is computed.
    m_carpetCache.clear();
    return parallelFor(
        first, last, [this](int i) { calcCarpetSample(i); }, prot);
}

void ToneRecog::filterPlausibility(const COTRows& plaus, COTRows& filtered, CarpetWork&) const
{
    // Each row through the harmonic filter (CEffFilter over the 16 values),
    // applied as its matrix column by column, skipping zero harmonics.
    constexpr int H = COTProfileFormat::numHarmonics;
    filtered.resize(plaus.size());
    for (size_t r = 0; r < plaus.size(); ++r) {
        const COTRow& x = plaus[r];
        COTRow y{};
        for (int j = 0; j < H; ++j) {
            const double v = x[size_t(j)];
            if (v == 0.0)
                continue;
            const COTRow& column = m_harmonicFilterMatrix[size_t(j)];
            for (int p = 0; p < H; ++p)
                y[size_t(p)] += column[size_t(p)] * v;
        }
        filtered[r] = y;
    }
}

// Each step filters the current rows and derives new ones from the same coarse profile P3, so the
// rows change from step to step while the input stays fixed. plaus is both input and result; it
// must not be work.filtered or work.next, which every step overwrites.
void ToneRecog::refineCoarse(const std::vector<double>& P3, int steps, COTRows& plaus, CarpetWork& work)
{
    for (int s = 0; s < steps; ++s) {
        filterPlausibility(plaus, work.filtered, work);
        getOTProfileFromToneProfileMapOT(m_coarse, m_coarse, m_otMapCoarse, P3, 1, work.filtered, work.next,
                                         nullptr);
        // The swap makes the new rows current and leaves the old buffer in work.next for the next
        // step, so no rows are copied.
        plaus.swap(work.next);
    }
}

// The harmonic split is worked out on the coarse scale first and then applied once to the fine T0
// profile. Mono runs 9 coarse steps; stereo runs 8 on the mean of both channels and 1 more on each
// channel, so either way 9 steps precede the fine one.
void ToneRecog::carpetPass(int sample, bool onset, CarpetWork& work, COTRows* out[2])
{
    const COTResidualParams residual{5.0, m_T0.binOfPitch(48), m_T0.binOfPitch(60)};
    for (int c = 0; c < m_numChan; ++c) {
        if (onset) {
            getOnsetProfile(sample, c, work.P[c]);
        } else {
            // The profile is copied because the smoothing below works in place. The lock ends with
            // this block, so the cached sample is not held during the refinement.
            CEnvCacheLock<CToneProfileCacheSample> lock(m_toneCaches[c * 4], sample);
            work.P[c] = lock->profile;
        }
    }
    if (m_numChan == 1) {
        std::vector<double>& P = work.P[0];
        smoothToneProfile(P, 2, 1, 2.0);
        toCoarseProfile(P, work.P3[0]);
        getOTProfileFromToneProfile(m_coarse, work.P3[0], work.plaus);
        refineCoarse(work.P3[0], 9, work.plaus, work);
        filterPlausibility(work.plaus, work.filtered, work);
        getOTProfileFromToneProfileMapOT(m_T0, m_coarse, m_otMapFine, P, 1, work.filtered, *out[0], &residual);
        cleanOTProfiles(*out[0]);
        return;
    }
    getMonoToneProfile(work.P[0], work.P[1], work.P[2]);
    for (int c = 0; c < 3; ++c) {
        smoothToneProfile(work.P[c], 2, 1, 2.0);
        toCoarseProfile(work.P[c], work.P3[c]);
    }
    getOTProfileFromToneProfile(m_coarse, work.P3[2], work.plaus);
    refineCoarse(work.P3[2], 8, work.plaus, work);
    for (int c = 0; c < 2; ++c) {
        // Both channels start from the rows of the mean. The copy is needed because refineCoarse
        // changes its rows, and channel 1 would otherwise start from channel 0's result.
        work.plausChan = work.plaus;
        refineCoarse(work.P3[c], 1, work.plausChan, work);
        filterPlausibility(work.plausChan, work.filtered, work);
        getOTProfileFromToneProfileMapOT(m_T0, m_coarse, m_otMapFine, work.P[c], 1, work.filtered, *out[c],
                                         &residual);
        cleanOTProfiles(*out[c]);
    }
}

void ToneRecog::calcCarpetSample(int sample)
{
    checkInit("calcCarpetSample");
    if (sample < 0 || sample >= m_numSamples)
        ERR(QStringLiteral("ToneRecog::calcCarpetSample - Invalid sample index"));
    CThreadCache<CarpetWork>::Handle work = s_carpetWork.acquire();
    // The two passes share the profiles and plausibility rows in work but write to separate result
    // rows, since setFromProfiles needs the tone and the onset rows together.
    COTRows* A[2] = {&work->A[0], &work->A[1]};
    COTRows* B[2] = {&work->B[0], &work->B[1]};
    carpetPass(sample, false, *work, A);
    carpetPass(sample, true, *work, B);
    const bool stereo = m_numChan == 2;
    m_carpet->sample(sample).setFromProfiles({A[0], stereo ? A[1] : nullptr}, {B[0], stereo ? B[1] : nullptr});
}
