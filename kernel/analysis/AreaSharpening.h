#pragma once

#include <vector>

class CBackgrWorkProt;

// An onset candidate smeared over time: a range of analysis samples with a
// weight per sample that says how likely the onset lies there. weights[i]
// belongs to sample begin + i (end - begin + 1 entries).
class WeightedRange
{
public:
    // {0, 0, [1.0]}.
    WeightedRange() = default;

    // begin = a + 1, end = d - 1, the weights the smooth trapezoid of the
    // points a <= b <= c <= d times scale.
    void setRamp(int a, int b, int c, int d, double scale);

    int begin = 0;
    int end = 0;
    std::vector<double> weights{1.0};
};

// Chooses sharp onset samples for smeared candidates: greedily the sample
// with the largest summed weight, to which every candidate covering it is
// assigned and withdrawn; repeated until no candidate is left (assign gets
// -1 for a candidate that covers no sample). With pbSec and pnClass (both or
// neither; fatal otherwise), a second pass moves each secondary candidate to
// the sample of its range with the largest own weight where a primary
// candidate of its class sits. Returns false when prot cancelled.
bool combineAreasToSharp(int numSample, const std::vector<WeightedRange>& areas, std::vector<int>& assign,
                         const std::vector<bool>* pbSec, const std::vector<int>* pnClass, CBackgrWorkProt* prot);
