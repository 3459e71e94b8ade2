/*
 * Turns the onset network's matrices into stored activations, note segments and a smoothed onset
 * intensity curve. Layer 0 holds the network output, stretched for pop sets; layer 1 is a copy of
 * it for pop sets and otherwise has its instrument slots raised towards the combined output. The
 * order is fixed: both layers, then the running sums, then the segments, and last the intensity
 * curve, which is read from the installed segments. Slot instrCount stands for the combined output
 * throughout.
 */
#include "recog/CalcOnsetValues.h"

#include "analysis/CFilterKernel.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneRecog.h"
#include "neural/TFW_Onsets.h"
#include "recog/OnsetValues2.h"
#include "tools/Err.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest whole sample: 0.07 s at 100 samples per second gives 7.
int calcOnsetValues_ticks(double seconds, double sampleRate)
{
    return int(std::floor(seconds / (1.0 / sampleRate) + 0.5));
}

// An odd length gives the filter a middle sample, so 8 becomes 9 and 7 stays.
int calcOnsetValues_odd(int len)
{
    return len % 2 == 0 ? len + 1 : len;
}

// Layer 1 of the instrument slots: instrument activations raised wherever
// the combined output is stronger than any instrument's local maximum.
void calcOnsetValues_raiseLayer(const std::array<std::unique_ptr<FeatureMatrix>, TFW_Onsets::instrCount + 1>& m,
                                int instrCount, int row, int P,
                                std::vector<std::vector<std::vector<std::vector<std::uint8_t>>>>& prob)
{
    const int n = m[size_t(instrCount)]->cols();
    std::vector<float> D(size_t(n), 0.0f);
    // D becomes the strongest instrument activation at each sample; the combined slot is left out
    // because it is what D is compared with.
    for (int i = 0; i < instrCount; ++i) {
        const float* r = m[size_t(i)]->row(row);
        for (int k = 0; k < n; ++k)
            D[size_t(k)] = std::max(D[size_t(k)], r[k]);
    }
    const float* all = m[size_t(instrCount)]->row(row);
    std::vector<double> factor(size_t(n), 1.0);
    for (int k = 0; k < n; ++k) {
        float G = 0.0f;
        // The window runs from k - P to k + P - 1, cut off at the ends of the row. Looking around
        // k lets an instrument peak slightly beside the combined peak still count, which keeps the
        // factor small.
        for (int t = std::max(0, k - P); t <= std::min(n - 1, k + P - 1); ++t)
            G = std::max(G, D[size_t(t)]);
        // The factor is never below 1, and the test on G also prevents a division by zero. With a
        // combined value of 0.6 and a local maximum of 0.4 the factor is 1.5, so an instrument
        // value of 0.2 is stored as 0.3.
        if (G > 0.0f && all[k] > G)
            factor[size_t(k)] = double(all[k]) / double(G);
    }
    for (int i = 0; i < instrCount; ++i) {
        const float* r = m[size_t(i)]->row(row);
        std::vector<std::uint8_t>& out = prob[1][size_t(i)][size_t(row)];
        for (int k = 0; k < n; ++k)
            out[size_t(k)] = OnsetValues2::encodeActivation(double(r[k]) * factor[size_t(k)]);
    }
}

} // namespace

bool calcOnsetValues(TFW_Onsets* runner, ToneRecog* tr, const RecogInstrSet& instrSet, OnsetValues2* values,
                     ToneAreaData* helpValues, CBackgrWorkProt* progress)
{
    values->init(instrSet, tr->minPitch(), tr->maxPitch(), tr->stdPitchFrq(), tr->numSamples());
    if (!runner->doRecog(tr, instrSet, progress))
        return false;
    calcOnsetValuesFromNet(*runner, tr->waveSpectrum(0)->sampleRate(), instrSet, *values, helpValues);
    return true;
}

void calcOnsetValuesFromNet(const TFW_Onsets& runner, double sampleRate, const RecogInstrSet& instrSet,
                            OnsetValues2& values, ToneAreaData* helpValues)
{
    const int instrCount = values.instrCount;
    const int pitchCount = values.pitchCount;
    const int n = values.sampleCount;
    // The loop includes slot instrCount. Sizes are checked before anything is written, because the
    // loops below index rows and samples without further tests.
    for (int j = 0; j <= instrCount; ++j) {
        const FeatureMatrix* onset = runner.onsetMatrices[size_t(j)].get();
        const FeatureMatrix* on = runner.onMatrices[size_t(j)].get();
        if (!onset || !on || onset->rows() != pitchCount || on->rows() != pitchCount || onset->cols() != n
            || on->cols() != n)
            ERR(QStringLiteral("calcOnsetValuesFromNet - Result matrices do not fit the onset values"));
    }

    // Layer 0.
    const bool pop = instrSet.isPop();
    const double b = runner.stretchPivot;
    for (int j = 0; j <= instrCount; ++j) {
        for (int l = 0; l < pitchCount; ++l) {
            const float* e = runner.onsetMatrices[size_t(j)]->row(l);
            const float* h = runner.onMatrices[size_t(j)]->row(l);
            std::vector<std::uint8_t>& onsetOut = values.onsetRow(0, j, l);
            std::vector<std::uint8_t>& onOut = values.onRow(0, j, l);
            for (int m = 0; m < n; ++m) {
                double ev = e[m];
                double hv = h[m];
                if (pop) {
                    // Stretches the value about the pivot b, which itself stays fixed, and caps it
                    // at 1. With b = 0.5, an onset of 0.6 in slot 0 becomes 0.8 and 0.7 is capped
                    // at 1. Onsets in the other slots are only capped, while the sustain values
                    // below are stretched by 2 in each slot.
                    ev = j == 0 ? std::min(1.0, (ev - b) * 3.0 + b) : std::min(1.0, ev);
                    hv = std::min(1.0, (hv - b) * 2.0 + b);
                }
                onsetOut[size_t(m)] = OnsetValues2::encodeActivation(ev);
                onOut[size_t(m)] = OnsetValues2::encodeActivation(hv);
            }
        }
    }

    // Layer 1.
    if (pop) {
        for (int j = 0; j <= instrCount; ++j) {
            values.onsetProb[1][size_t(j)] = values.onsetProb[0][size_t(j)];
            values.onProb[1][size_t(j)] = values.onProb[0][size_t(j)];
        }
    } else {
        // The combined slot is the reference for the raising and so is the same in both layers.
        values.onsetProb[1][size_t(instrCount)] = values.onsetProb[0][size_t(instrCount)];
        values.onProb[1][size_t(instrCount)] = values.onProb[0][size_t(instrCount)];
        // 0.1 s to either side, which is 10 samples at 100 samples per second.
        const int P = calcOnsetValues_ticks(0.1, sampleRate);
        for (int l = 0; l < pitchCount; ++l) {
            calcOnsetValues_raiseLayer(runner.onsetMatrices, instrCount, l, P, values.onsetProb);
            calcOnsetValues_raiseLayer(runner.onMatrices, instrCount, l, P, values.onProb);
        }
    }
    // Has to follow the last write to either layer, or the sums would no longer match the
    // activations.
    values.calcCumSums();

    // Segment data with intensities.
    OnsetSegmentParams params;
    params.stdPitch = values.stdPitch;
    params.instrSet = instrSet;
    params.m_bCalcIntens = true;
    OnsetSegmentData data;
    data.reset(1, 1);
    values.calcSegmentData(params, data, helpValues, nullptr);
    // Installs the segments in values; the intensity loop below reads them back from
    // values.segData.
    values.setSegmentData(params, data);

    // Intensity curve: the summed values of every note at its onset sample.
    std::vector<float>& intensity = values.intensity;
    intensity.assign(size_t(n), 0.0f);
    const OnsetSegmentData& seg = values.segData;
    for (int i = 0; i < instrCount; ++i) {
        for (int p = 0; p < pitchCount; ++p) {
            const auto& row = seg.states[size_t(i)][size_t(p)];
            for (int s = 0; s < seg.segCount; ++s) {
                // State 0 begins a note and state 1 continues it; any other state ends the sum.
                // States 0, 1, 1, 0 with values 2, 1, 1, 3 add 4 at the first segment's start and
                // 3 at the fourth's.
                if (row[size_t(s)].state != 0)
                    continue;
                double A = row[size_t(s)].value;
                for (int t = s + 1; t < seg.segCount && row[size_t(t)].state == 1; ++t)
                    A += row[size_t(t)].value;
                // Notes of different pitches and instruments that begin in the same segment add
                // up, so a chord gives a higher peak than a single note.
                intensity[size_t(seg.segStart[size_t(s)])] += float(A);
            }
        }
    }
    CFilterKernel kernel;
    kernel.init(calcOnsetValues_odd(calcOnsetValues_ticks(0.07, sampleRate)), CFilterKernel::Gaussian, 2.0);
    if (kernel.len() > 0)
        filterVector(kernel, intensity, false);
    // Taken after the smoothing, so it is the peak of the stored curve. The empty case is separate
    // because max_element then returns end(), which must not be dereferenced.
    values.intensityMax = intensity.empty() ? 0.0f : *std::max_element(intensity.begin(), intensity.end());
}
