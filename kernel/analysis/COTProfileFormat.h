#pragma once

#include <array>
#include <vector>

// A tone scale: a pitch range divided into equal bins of a fraction of a
// semitone (pitches-per-tone bins per semitone), with the bin distances from
// a fundamental to its harmonics 2 .. 16. Pitches are MIDI numbers; bin i
// covers offset + i step .. offset + (i + 1) step. A plain value type.
class COTProfileFormat
{
public:
    static constexpr int numHarmonics = 16;

    // offset 60.0, step 1.0, one bin, 440 Hz.
    COTProfileFormat();

    // Bins from minPitch to maxPitch (numBins) and to maxExtPitch
    // (numExtBins). Fatal for an invalid pitch area, pitches-per-tone or
    // standard pitch.
    void initExtToneScala(int minPitch, int maxPitch, int maxExtPitch, int pitchesPerTone, double stdPitchFrq);
    // The same without extension (maxExtPitch = maxPitch).
    void initToneScala(int minPitch, int maxPitch, int pitchesPerTone, double stdPitchFrq);

    // The centre pitch of bin i (no range check).
    double binCenter(int i) const { return offset + (i + 0.5) * step; }
    // The bin of pitch p: roundToInt((p - offset) / step - 0.5).
    int binOfPitch(double p) const;

    bool operator==(const COTProfileFormat& o) const;
    bool operator!=(const COTProfileFormat& o) const { return !(*this == o); }

    double offset;
    double step;
    int numBins;
    int numExtBins;
    double stdPitchFrq;
    // Bins from a fundamental to its harmonic h + 1.
    std::array<int, numHarmonics> otOffset;
    // otDist[j - 1][b - 1]: bins from harmonic j to harmonic b (b > j), else 0.
    std::array<std::array<int, numHarmonics>, numHarmonics> otDist;
    // otOffset in thousandths of a bin (times 1001).
    std::array<int, numHarmonics> otOffsetFine;

private:
    void computeOvertoneTables();
};

// One entry of an overtone map: extended bin i of the source scale may be
// harmonic h + 1 of fundamental bin fS of the source scale, which lies in
// fundamental bin fD of the target scale.
struct COTMapEntry
{
    int h;
    int fS;
    int fD;
};

// Per extended bin of the source scale, its possible fundamentals, by
// increasing harmonic.
using COTMap = std::vector<std::vector<COTMapEntry>>;

// The overtone map from scale src to scale dst.
void buildOTMap(const COTProfileFormat& src, const COTProfileFormat& dst, COTMap& map);
