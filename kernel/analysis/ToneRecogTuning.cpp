// Standard pitch, key suggestions and semitone read-outs of ToneRecog.
#include "analysis/ToneRecog.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/PitchHelpers.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "codes/ValueCodes.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <cmath>

namespace {
// Level selectors address the level and onset bytes and the 16 shape bytes.
constexpr int toneRecogMaxLevelSelector = 19;
} // namespace

// Tries ten positions of the semitone borders on the bin grid, measures for each how far the tones
// scatter, and keeps the position with the smallest spread. One fixed position would not do: a
// tone spread over bins 9 and 10 is split between semitones 0 and 1 at g = 0, but at g = -5 it
// lies in bins 4 and 5 of semitone 0. The outputs are written only when 0 is returned.
int ToneRecog::calcStdPitchFrq(int levelSelector, int first, int last, double& stdPitchFrq, double& deviation,
                               CBackgrWorkProt* prot)
{
    checkInit("calcStdPitchFrq");
    if (first < 0 || last >= m_numSamples || last < first)
        ERR(QStringLiteral("ToneRecog::calcStdPitchFrq - Invalid sample area"));
    if (levelSelector > toneRecogMaxLevelSelector)
        ERR(QStringLiteral("ToneRecog::calcStdPitchFrq - Invalid level selector"));

    const int n = last - first + 1;
    std::vector<double> sum(static_cast<size_t>(m_numPitches));
    std::vector<double> weight(static_cast<size_t>(m_numPitches));
    std::vector<double> values;
    std::vector<double> weights;
    double mean[10];
    std::vector<double> sd(10, 0.0);
    for (int g = -5; g <= 4; ++g) {
        values.clear();
        weights.clear();
        for (int s = first; s <= last; ++s) {
            std::fill(sum.begin(), sum.end(), 0.0);
            std::fill(weight.begin(), weight.end(), 0.0);
            for (const CToneCarpetPoint& p : m_carpet->sample(s).points) {
                const int l = p.bin + g;
                // The shift can move points off either end of the pitch range. The test must
                // precede the division, because l = -3 would be truncated to semitone 0.
                if (l < 0 || l >= m_numBins0)
                    continue;
                const double v = carpetPointLevel(p, levelSelector);
                const int j = l / 10;
                sum[size_t(j)] += m_T0.binCenter(l) * v;
                weight[size_t(j)] += v;
            }
            for (int j = 0; j < m_numPitches; ++j) {
                if (weight[size_t(j)] > 0.0) {
                    // One value per sample and semitone: the level-weighted centre of its points
                    // as a distance from the semitone's pitch. The summed level goes along as its
                    // weight, so strong tones count for more.
                    values.push_back(sum[size_t(j)] / weight[size_t(j)] - (m_minPitch + j));
                    weights.push_back(weight[size_t(j)]);
                }
            }
            if (prot && !prot->setProgress(double(s - first + (g + 5) * n) / (10.0 * n)))
                return 2;
        }
        double m = 0.0;
        double d = 0.0;
        if (!weightedMeanStdDev(values, weights, m, d))
            return 1;
        // Takes the trial shift out again, so that the result refers to the unshifted 440 Hz grid.
        // With 10 bins per semitone, m = 0.1 at g = 3 gives 0.1 - 0.3 = -0.2 semitones, which
        // becomes about 434.9 Hz.
        mean[g + 5] = m - g * m_T0.step;
        sd[size_t(g + 5)] = d;
    }
    int k = 0;
    getMin(sd, &k);
    stdPitchFrq = 440.0 * std::pow(2.0, mean[k] / 12.0);
    deviation = sd[size_t(k)];
    return 0;
}

int ToneRecog::calcKey(int levelSelector, int first, int last, int count, std::vector<KeyCandidate>& keys,
                       std::vector<double>& relScores, CBackgrWorkProt* prot)
{
    checkInit("calcKey");
    if (first < 0 || last >= m_numSamples || last < first)
        ERR(QStringLiteral("ToneRecog::calcKey - Invalid sample area"));
    if (count < 1)
        ERR(QStringLiteral("ToneRecog::calcKey - Invalid suggestion count"));
    if (levelSelector > toneRecogMaxLevelSelector)
        ERR(QStringLiteral("ToneRecog::calcKey - Invalid level selector"));

    std::vector<double> profile(12, 0.0);
    for (int s = first; s <= last; ++s) {
        for (const CToneCarpetPoint& p : m_carpet->sample(s).points) {
            // Moves the bin to the standard-pitch grid before it is assigned to a semitone: with a
            // shift of 3, bin 48 becomes 51 and counts for the semitone 5 above m_minPitch instead
            // of 4.
            const int d = p.bin + m_tenthShift;
            if (d < 0 || d >= m_numBins0)
                continue;
            profile[size_t(pitchClass(d / 10 + m_minPitch))] += carpetPointLevel(p, levelSelector);
        }
        if (prot && !prot->setProgress(double(s - first) / double(last - first + 1))) {
            keys.clear();
            relScores.clear();
            return 2;
        }
    }
    KeyRecog recog;
    recog.init();
    return recog.analyzeKey(profile, count, keys, relScores) ? 0 : 1;
}

void ToneRecog::getHighspeedSemitoneAmpl(int sample, int channel, std::vector<double>& out)
{
    checkInit("getHighspeedSemitoneAmpl");
    if (!m_highspeed)
        ERR(QStringLiteral("ToneRecog::getHighspeedSemitoneAmpl - Missing highspeed spectum"));
    if (sample < 0 || sample >= m_numSamples)
        ERR(QStringLiteral("ToneRecog::getHighspeedSemitoneAmpl - Invalid sample index"));
    if (channel < -1 || channel >= m_numChan)
        ERR(QStringLiteral("ToneRecog::getHighspeedSemitoneAmpl - Invalid channel"));

    const CWaveSpectrum* spec = channel == 1 ? m_highspeedR : m_highspeed;
    const bool both = channel < 0 && m_highspeedR;
    const CSpecSample& s0 = spec->sample(sample);
    const CSpecSample* s1 = both ? &m_highspeedR->sample(sample) : nullptr;
    const double* decode = cubicCode8::decodeTable();
    const int numFrqs = spec->numFrqs();
    out.assign(size_t(m_numExtPitches), 0.0);
    for (int i = 0; i < m_numExtPitches; ++i) {
        const int p = m_minPitch + i;
        // The semitone reaches half a step to either side of its pitch: pitch 69 at a standard
        // pitch of 440 Hz covers about 427.5 to 452.9 Hz.
        const double fLow = m_stdPitchFrq * std::pow(2.0, (p - 0.5 - 69) / 12.0);
        const double fHigh = m_stdPitchFrq * std::pow(2.0, (p + 0.5 - 69) / 12.0);
        const int lo = spec->frqToFftIndex(fLow);
        const int hi = std::min(spec->frqToIndex(fHigh), numFrqs - 1);
        double a = 0.0;
        double b = 0.0;
        for (int j = lo; j <= hi && j < s0.size(); ++j) {
            a += decode[s0.values[size_t(j)].ampl];
            if (s1)
                b += decode[s1->values[size_t(j)].ampl];
        }
        out[size_t(i)] = s1 ? (a + b) / 2.0 : a;
    }
}

// A level counts in full only if enough of the window reaches it. With w = 4, k = 1 and levels 8,
// 2, 5, 9 in one bin, the second smallest is 5 (k counts from 0), so the first sample's 8 is cut
// to 5. A short tone is thus held down by the quiet samples after it.
void ToneRecog::getCarpetBackgrAmpl(int start, int channel, int w, int k, std::vector<double>& out)
{
    checkInit("getCarpetBackgrAmpl");
    if (start < 0 || start >= m_numSamples)
        ERR(QStringLiteral("ToneRecog::getCarpetBackgrAmpl - Invalid sample index"));
    if (w < 1)
        ERR(QStringLiteral("ToneRecog::getCarpetBackgrAmpl - Invalid window size"));
    if (k < 0 || k >= w)
        ERR(QStringLiteral("ToneRecog::getCarpetBackgrAmpl - Invalid k value"));
    if (channel < -1 || channel >= m_numChan)
        ERR(QStringLiteral("ToneRecog::getCarpetBackgrAmpl - Invalid channel"));

    out.assign(size_t(m_numPitches), 0.0);
    // At least 1, since start is a valid sample and w is positive; the bin loop relies on this
    // when it reads locks[0].
    const int n = std::min(w, m_numSamples - start);
    std::vector<CEnvCacheLock<CCarpetCacheSample>> locks;
    locks.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        locks.emplace_back(m_carpetCache, start + i);
    auto row = [&](const CCarpetCacheSample& s) -> const std::vector<std::uint8_t>& {
        return (m_numChan == 1 || channel < 0) ? s.level : s.chanLevel[channel];
    };
    const double* decode = cubicCode8::decodeTable();
    std::vector<double> v(static_cast<size_t>(w));
    for (int l = 0; l < m_numBins0; ++l) {
        const double g = decode[row(*locks[0])[size_t(l)]];
        // v keeps its full size w near the end of the carpet: with w = 4, k = 1 and only 2 samples
        // left, the two zeros make the bound 0 and the bin adds nothing.
        for (int i = 0; i < w; ++i)
            v[size_t(i)] = i < n ? decode[row(*locks[size_t(i)])[size_t(l)]] : 0.0;
        const double h = nthSmallest(v, k);
        // The bound is applied bin by bin, before ten bins are added up to one pitch.
        out[size_t(l / 10)] += std::min(g, h);
    }
}
