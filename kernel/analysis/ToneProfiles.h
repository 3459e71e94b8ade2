#pragma once

#include "analysis/COTProfileFormat.h"

#include <array>
#include <vector>

class CSpecSample;
class CWaveSpectrum;

// Tone and overtone profiles of one spectrum sample.
//
// A tone profile is the spectral amplitude gathered onto a tone scale: one
// double per extended bin. An overtone (OT) row gives, for one fundamental
// bin, the amplitude attributed to its harmonics 1 .. 16 (index h = harmonic
// h + 1). All functions work on their arguments only and may run on any
// number of threads at once.

using COTRow = std::array<double, COTProfileFormat::numHarmonics>;
using COTRows = std::vector<COTRow>;

// Optional last step of the distributed read-out: energy of a bin that its
// possible fundamentals do not explain (beyond factor x their best
// plausibility) becomes a fundamental of its own, faded in from rampLow to
// rampHigh (bins).
struct COTResidualParams
{
    double factor;
    int rampLow;
    int rampHigh;
};

// out (resized to scale.numExtBins): per element of sample, its decoded
// amplitude added to the bin of its refined frequency (frequency plus
// deviation). Fatal for a null spectrum or a sample of another size.
void getToneProfileFromSpectrum(const CWaveSpectrum* spectrum, const CSpecSample& sample,
                                const COTProfileFormat& scale, std::vector<double>& out);

// Smooths the profile in place with a CFilterKernel of 2 size + 1 weights of
// the given kind and parameter, normalised to a peak weight of 1, without
// renormalising at the edges. Fatal for size < 0.
void smoothToneProfile(std::vector<double>& profile, int size, int kind, double param);

// out = (a + b) / 2 element-wise; fatal when the sizes differ.
void getMonoToneProfile(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& out);

// Reduces profile by the mean of the previous profiles' local maxima within
// +-w bins (floored at 0 on both sides): what is new compared with them.
void filterOnsetToneProfile(const std::vector<const std::vector<double>*>& previous, std::vector<double>& profile,
                            int w);
// The same over count previous profiles given as an array.
void filterOnsetToneProfile(const std::vector<double>* const* previous, int count, std::vector<double>& profile,
                            int w);

// out = scale.numBins rows; row b, harmonic h = P[b + otOffset[h]] (0 past
// the extended range).
void getOTProfileFromToneProfile(const COTProfileFormat& scale, const std::vector<double>& P, COTRows& out);

// out = S.numBins rows: every non-zero bin of P assigned to the harmonics of
// its possible fundamentals (map, built from S to D) by their plausibility
// plaus[fD][h]: strategy 0 all to the most plausible, strategy 1 in
// proportion. residual (may be null) only with strategy 1.
void getOTProfileFromToneProfileMapOT(const COTProfileFormat& S, const COTProfileFormat& D, const COTMap& map,
                                      const std::vector<double>& P, int strategy, const COTRows& plaus,
                                      COTRows& out, const COTResidualParams* residual);

// The harmonic template: t[i] = 1 - i / 16, minus its mean, divided by its norm.
const COTRow& harmonicTemplate();
