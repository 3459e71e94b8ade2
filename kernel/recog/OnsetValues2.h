#pragma once

#include <QRecursiveMutex>

#include <cstdint>
#include <vector>

#include "analysis/AreaSharpening.h"
#include "recog/RecogInstrSet.h"

class CBackgrWorkProt;
class CFilterKernel;
class CSerializer;
class ToneAreaData;

// One entry of the onset segment data: state 0 = a note of this instrument
// and pitch begins in this segment, 1 = a note continues through it, 2 = no
// note; value is the note's strength in the segment.
struct OnsetSegEntry {
    std::int32_t state = 2;
    float value = 0.0f;
};

// The onset segments: a division of the time axis into segments with a state
// per instrument slot and pitch, and the accidental per key and pitch class.
class OnsetSegmentData
{
public:
    // reset(1, 1).
    OnsetSegmentData();

    // No segments: segStart = [0], states instrCount x pitchCount x 0,
    // accidentals 13 x 12 x 0.
    void reset(int instrCount, int pitchCount);

    // The lowest state (0 before 1 before 2) and the largest value of the
    // listed slots' entries; {2, 0} for an empty list. No pitch shift.
    OnsetSegEntry combinedSegmentState(const std::vector<int>& slotList, int p, int segment) const;
    // Clears out, then appends every slot whose entry has a state other than 2.
    void instrumentsAt(int p, int segment, std::vector<int>& out) const;

    int segmentCount() const { return segCount; }
    const std::vector<std::int32_t>& segmentStarts() const { return segStart; }
    int accidental(int keyIndex, int pitchClass, int segment) const
    {
        return accidentals[size_t(keyIndex)][size_t(pitchClass)][size_t(segment)];
    }

    std::int32_t segCount = 0;
    // segCount + 1 boundaries in samples, the last one the sample count.
    std::vector<std::int32_t> segStart;
    // [instrument slot][pitch index][segment].
    std::vector<std::vector<std::vector<OnsetSegEntry>>> states;
    // [fifths + 6][pitch class][segment]: +1 sharp, -1 flat.
    std::vector<std::vector<std::vector<std::int8_t>>> accidentals;
};

// The parameters with which onset activations are turned into segments;
// compared as a whole to decide whether the segments must be recomputed.
class OnsetSegmentParams
{
public:
    OnsetSegmentParams() = default;

    // Any field differs (doubles compared as doubles, so NaN differs).
    bool operator!=(const OnsetSegmentParams& other) const;
    bool operator==(const OnsetSegmentParams& other) const { return !(*this != other); }

    double stdPitch = 440.0;
    RecogInstrSet instrSet;
    bool m_bCalcIntens = false;
    double sensitivity = 0.5;
    double sensitivity2 = 0.5;
    double resolution = 0.5;
    bool assignInstr = true;
};

// The result of the neural onset recognition of a transcription: per
// instrument slot (the set's instruments plus one slot for all together),
// pitch and analysis sample the onset and the on activation in two layers,
// byte-coded (linearCode8 of activation - 0.15); running sums over time for
// range queries; the onset intensity curve; and the current segment data with
// the parameters it was computed with.
//
// Tensor layout: onsetProb[layer][slot][pitch index] is a byte vector of
// sampleCount entries; onsetCum likewise with sampleCount + 1 floats.
class OnsetValues2
{
public:
    static constexpr int layerCount = 2;

    // Empty, then init with the default instrument set, 21, 108, 440.0, 0.
    OnsetValues2();
    OnsetValues2(const OnsetValues2&) = delete;
    OnsetValues2& operator=(const OnsetValues2&) = delete;

    // Sizes everything for the set, pitch range and sample count: zero
    // activations, intensity 1.0, fresh running sums, default segment
    // parameters (with stdPitch and instrSet taken over) and empty segments.
    void init(const RecogInstrSet& instrSet, int minPitch, int maxPitch, double stdPitch, int sampleCount);

    // Rebuilds onsetCum and onCum from the activations.
    void calcCumSums();
    // Stores stdPitch and recomputes the pitch shift when it differs from the
    // cached one.
    void updatePitchShift(double stdPitch);

    // Summed activation of [from, to) (a negative to means from + 1) of a
    // layer, slot and shifted pitch index; 0 outside the pitch range.
    float onSum(int layer, int slot, int p, int from, double stdPitch, int to);
    float onsetSum(int layer, int slot, int p, int from, double stdPitch, int to);

    // --- Onset candidate areas (read the layer the parameters select: 1 with
    // assignInstr, else 0; pitches shifted to params.stdPitch). Each returns
    // false when progress reported cancellation (outputs then incomplete). ---
    // From the all-instruments slot, with per-instrument membership flags
    // (instrFlags: instrCount vectors, one byte per area). Not for pop sets.
    bool findOnsetAreas(const OnsetSegmentParams& params, std::vector<WeightedRange>& areas,
                        std::vector<int>& pitches, std::vector<std::vector<std::uint8_t>>& instrFlags,
                        CBackgrWorkProt* progress);
    // From every instrument slot's own activation (pop sets).
    bool findInstrOnsetAreas(const OnsetSegmentParams& params, std::vector<WeightedRange>& areas,
                             std::vector<int>& pitches, std::vector<int>& instruments, CBackgrWorkProt* progress);
    bool findOnsetAreasOfInstr(const OnsetSegmentParams& params, int slot, std::vector<WeightedRange>& areas,
                               std::vector<int>& pitches, CBackgrWorkProt* progress);
    // Where a pitch's on activation rises from quiet to strong (one area per
    // quiet stretch); clears the outputs unless append is set.
    bool findSustainAreas(const OnsetSegmentParams& params, std::vector<WeightedRange>& areas,
                          std::vector<int>& pitches, std::vector<int>& instruments, bool append,
                          CBackgrWorkProt* progress);

    // Computes segment data from the activations (the onset computation).
    bool calcSegmentData(const OnsetSegmentParams& params, OnsetSegmentData& out, ToneAreaData* helpValues,
                         CBackgrWorkProt* progress);
    // Installs segment data and the parameters it was computed with.
    void setSegmentData(const OnsetSegmentParams& params, const OnsetSegmentData& data);

    // Values version 3, parameter version 4 (newer versions throw
    // WrongVersionException). Reading refuses (marks the stream damaged and
    // keeps this record unchanged) a record whose instrument count is not 3,
    // whose intensity count differs from the sample count, or whose zero run
    // passes the end of a vector. The segments are recomputed after reading.
    void serialize(CSerializer& ser);

    // Decoding of a stored activation byte: the summed value (without the
    // 0.15 offset) and the detection value (with it).
    static double summedValue(std::uint8_t code);
    static double detectionValue(std::uint8_t code);
    // The byte of a network activation a: linearCode8 of a - 0.15.
    static std::uint8_t encodeActivation(double a);

    std::vector<std::uint8_t>& onsetRow(int layer, int slot, int p)
    {
        return onsetProb[size_t(layer)][size_t(slot)][size_t(p)];
    }
    std::vector<std::uint8_t>& onRow(int layer, int slot, int p) { return onProb[size_t(layer)][size_t(slot)][size_t(p)]; }

    std::int32_t instrCount = 3;
    std::int32_t minPitch = 21;
    std::int32_t maxPitch = 108;
    std::int32_t pitchCount = 88;
    double stdPitch = 440.0;
    std::int32_t sampleCount = 0;
    std::vector<float> intensity;
    float intensityMax = 1.0f;
    // [layer][slot][pitch][sample].
    std::vector<std::vector<std::vector<std::vector<std::uint8_t>>>> onsetProb;
    std::vector<std::vector<std::vector<std::vector<std::uint8_t>>>> onProb;
    // [layer][slot][pitch][sample + 1].
    std::vector<std::vector<std::vector<std::vector<float>>>> onsetCum;
    std::vector<std::vector<std::vector<std::vector<float>>>> onCum;
    OnsetSegmentParams segParams;
    OnsetSegmentData segData;

private:
    struct AreaPeak;
    // The candidate onsets of one pitch row of detection values (peak picking
    // and suppression within minDist samples).
    static void pickOnsetPeaks(const std::vector<double>& v, double tLow, double tHigh, bool notPianoOnly,
                               int minDist, std::vector<AreaPeak>& peaks);
    // The peaks of every pitch (index M - minPitch) of a slot's onset row,
    // read at the shifted pitch (none where that falls outside); reports
    // progress per pitch, false when cancelled.
    bool pitchPeaks(int layer, int slot, int shift, double tLow, double tHigh, bool notPianoOnly, int minDist,
                    CBackgrWorkProt* progress, std::vector<std::vector<AreaPeak>>& perPitch) const;
    // Fills every area with its ramp, as wide as its neighbourhood allows.
    void setAreaWidths(const std::vector<int>& areaSample, const std::vector<int>& pitches,
                       const std::vector<double>& strength, const std::vector<bool>& capped, int hMin, int hMax,
                       std::vector<WeightedRange>& areas) const;
    int readShift(const OnsetSegmentParams& params) const;

    float cumLookup(const std::vector<std::vector<std::vector<std::vector<float>>>>& cum, int layer, int slot,
                    int p, int from, double stdPitch, int to);

    double m_cachedStdPitch = -1.0;
    std::int32_t m_pitchShift = 0;
    QRecursiveMutex m_mutex;
};

// Smooths values in place with the kernel (odd length, else fatal): each
// value becomes the weighted mean of its window, normalised over the weights
// that fall inside the vector; with excludeCentre the value itself is left
// out of its own mean.
void filterVector(const CFilterKernel& kernel, std::vector<float>& values, bool excludeCentre);
void filterVector(const CFilterKernel& kernel, std::vector<double>& values, bool excludeCentre);
