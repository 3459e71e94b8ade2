#pragma once

#include <QRecursiveMutex>

#include <cstdint>
#include <vector>

class CSerializer;

// The second-stage analysis record of a transcription: amplitude curves,
// background and peak matrices derived from the tone carpet, and the tone
// areas at five sharpness levels (where areas begin, the energy of each pitch
// in each segment, the instrument classes of an area, and the accidental of
// every chromatic tone in each of the 13 keys -6 .. 6 fifths).
//
// Pitch indices count from minPitch; samples are the tone recogniser's
// analysis samples. Every pitch lookup takes the standard pitch the caller
// uses now and shifts pitch indices by the whole-semitone difference to the
// standard pitch the data were computed with (cached under the record's
// recursive mutex), so a retuned document still finds its tones.
//
// The tone-area analysis fills the public m_ fields while nobody reads the
// record; afterwards it is read from the GUI thread and from worker threads.
class ToneAreaData
{
public:
    static constexpr int levelCount = 5;
    static constexpr int instrClassCount = 3;
    static constexpr int keyCount = 13;

    // An area entry: state 0 = an area of this pitch begins in this segment,
    // 2 = continuation of the area before, or no area, 1 = closing segment of
    // an area (carries its area's mask, adds no energy, ends the area).
    struct AreaEntry {
        std::int32_t state = 2;
        std::int32_t instrMask = 0;
    };

    // init(21, 108, 440.0, 0).
    ToneAreaData();
    ToneAreaData(const ToneAreaData&) = delete;
    ToneAreaData& operator=(const ToneAreaData&) = delete;

    // Sizes every vector and matrix for the range and sample count, with
    // zeros (amplBase 0.0001, peakPos 5), one boundary 0 and no segments per
    // level.
    void init(int minPitch, int maxPitch, double stdPitchFrq, int numSamples);

    // Stores stdPitch and recomputes the pitch shift when it differs from the
    // cached one. Callers hold the mutex (the lookups below do).
    void updatePitchShift(double stdPitch);

    // Version 1 (newer versions throw WrongVersionException). The background
    // and peak matrices are not stored: reading leaves them zero (peak
    // positions 5) until the document recomputes them; the instrument sums and
    // accidentals are rebuilt from the stored entries and energies. A record
    // whose stored sizes do not fit together is refused: the stream is marked
    // damaged and this record keeps its former content.
    void serialize(CSerializer& ser);

    // Plain getters (no lock).
    double fullAmpl() const { return m_fullAmpl; }
    double stdPitchFrq() const { return m_stdPitchFrq; }
    int minPitch() const { return m_minPitch; }
    int maxPitch() const { return m_maxPitch; }
    int numPitches() const { return m_numPitches; }
    int numSamples() const { return m_numSamples; }
    int summaryValue(int level) const { return m_segCount[size_t(level)]; }
    const std::vector<std::int32_t>& rowVector(int level) const { return m_segBounds[size_t(level)]; }
    float sampleValue(int i) const { return m_areaAmpl[size_t(i)]; }
    float areaAmplMax() const { return m_areaAmplMax; }
    float amplBase(int i) const { return m_amplBase[size_t(i)]; }
    float amplSmooth(int i) const { return m_amplSmooth[size_t(i)]; }
    float peakRms(int i) const { return m_peakRms[size_t(i)]; }
    // Seconds; the harmony recognition turns it into samples.
    double timeMargin() const { return 0.1; }
    // Per-tick reference level of the record: amplBase(tick).
    float refLevel(int tick) const { return amplBase(tick); }
    // The record's samples are the analysis's: the window of sample s starts
    // at s's time, and what the record shows at s sounds this many samples
    // later, at the window's centre (ToneRecog::windowCentreTicks). A reader
    // working in document time moves the record's samples by it.
    int windowCentre() const { return m_windowCentre; }

    // Pitch lookups (locked; the pitch index is shifted first).
    // cumBackgr[p][to] - cumBackgr[p][from]; a negative to means from + 1;
    // 0 outside the pitch range.
    float backgrSum(int p, int from, int to, double stdPitch);
    float lowBackgrSum(int p, int from, int to, double stdPitch);
    float peakAmplAt(int p, int sample, double stdPitch);
    // 5 outside the pitch range.
    int peakPosAt(int p, int sample, double stdPitch);
    // Outside the pitch range a shared constant entry {2, 0}.
    const AreaEntry& entryAt(int level, int p, int segment, double stdPitch);
    // +1 sharp, -1 flat; the key is moved by the pitch shift; 1 outside.
    int keyEntryAt(int level, int fifths, int p, int segment, double stdPitch);
    // instrEnergySums[level][c][clamp(bound + shift, 0, numPitches)][segment].
    float instrEnergy(int level, int c, int bound, int segment, double stdPitch);
    // The energy of pitch p of the given classes over segments first..last.
    float pitchEnergy(int level, const std::vector<int>& classes, int p, int firstSeg, int lastSeg,
                      double stdPitch);
    // The energy of all pitches below bound.
    float energyBelow(int level, const std::vector<int>& classes, int bound, int firstSeg, int lastSeg,
                      double stdPitch);
    // The segments in which an area of one of the classes begins somewhere in
    // the pitch range from..to, followed by the level's segment count.
    void segmentsWithOnsets(int level, const std::vector<int>& classes, int from, int to, double stdPitch,
                            std::vector<int>& out);

    // Rebuild the derived tables of a level from its entries and energies:
    // the running sums over pitch of the energy per instrument class, and the
    // accidental of every area in every key.
    void calcInstrEnergySums(int level);
    void calcAlterations(int level);

    // --- The record's fields, written by the tone-area analysis. ---
    std::int32_t m_minPitch = 21;
    std::int32_t m_maxPitch = 108;
    std::int32_t m_numPitches = 88;
    double m_stdPitchFrq = 440.0;
    std::int32_t m_numSamples = 0;
    double m_fullAmpl = 0.0;
    std::vector<float> m_ampl;
    std::vector<float> m_amplSmooth;
    std::vector<float> m_amplBase;
    std::vector<float> m_areaAmpl;
    float m_areaAmplMax = 0.0f;
    // [pitch][numSamples + 1], column 0 is 0.
    std::vector<std::vector<float>> m_cumBackgr;
    std::vector<std::vector<float>> m_cumBackgrLow;
    // [pitch][sample].
    std::vector<std::vector<float>> m_peakAmpl;
    std::vector<std::vector<std::uint8_t>> m_peakPos;
    std::vector<float> m_peakRms;
    // Per level.
    std::vector<std::int32_t> m_segCount;
    std::vector<std::vector<std::int32_t>> m_segBounds;
    // [level][pitch][segment].
    std::vector<std::vector<std::vector<AreaEntry>>> m_areaStates;
    std::vector<std::vector<std::vector<float>>> m_areaEnergy;
    // [level][class][pitch bound 0..numPitches][segment].
    std::vector<std::vector<std::vector<std::vector<float>>>> m_instrEnergySums;
    // [level][fifths + 6][pitch][segment].
    std::vector<std::vector<std::vector<std::vector<std::int8_t>>>> m_alterTable;
    // Not stored: set by the tone-area analysis and again with the carpet
    // matrices after reading a project file.
    std::int32_t m_windowCentre = 0;

private:
    // The tone-area analysis fills the record and resets its pitch-shift cache.
    friend class ToneAreaCalc;

    int shiftedPitch(int p) const { return p + m_pitchShift; }
    bool pitchInRange(int p) const { return p >= 0 && p < m_numPitches; }
    float cumSum(const std::vector<std::vector<float>>& cum, int p, int from, int to, double stdPitch);

    double m_cachedStdPitch = -1.0;
    std::int32_t m_pitchShift = 0;
    QRecursiveMutex m_mutex;
};
