#pragma once

#include <vector>

// Converts between rhythm time (whole notes) and audio time (seconds) for
// music whose tempo changes: a piecewise-linear, monotonic map through
// breakpoints, each with its rhythm time, its time and the tempo (seconds per
// whole note) that holds from it on. The first breakpoint is (0, 0); after
// the last one its tempo holds for ever. A plain value type.
class CTempoMap
{
public:
    // One breakpoint (0, 0, 2.0): 120 quarter notes per minute.
    CTempoMap();
    // One breakpoint (0, 0, t); t <= 0 is fatal.
    explicit CTempoMap(double secsPerWhole);

    // Rebuilds the map from rhythm positions (the first exactly 0.0) and
    // tempi (all > 0) of equal length >= 1 (fatal otherwise). Of several
    // entries at one position the last counts; positions that do not rise and
    // entries that do not change the tempo are dropped.
    void setFromRhythmT(const std::vector<double>& dRhythmT, const std::vector<double>& tempi);

    // Tempo (seconds per whole note) at rhythm time max(r, 0).
    double tempoAt(double r) const;
    // Time of rhythm time max(r, 0).
    double rhythmTToTime(double r) const;
    // As rhythmTToTime, but r < 0 is extrapolated with the first tempo.
    double rhythmTToTimeExt(double r) const;
    // Rhythm time of time max(t, 0).
    double timeToRhythmT(double t) const;
    // As timeToRhythmT, but t < 0 is extrapolated with the first tempo.
    double timeToRhythmTExt(double t) const;

    const std::vector<double>& rhythmBreakpoints() const { return m_rhythm; }
    const std::vector<double>& timeBreakpoints() const { return m_times; }
    const std::vector<double>& tempi() const { return m_tempi; }

    bool operator==(const CTempoMap& other) const
    {
        return m_rhythm == other.m_rhythm && m_times == other.m_times && m_tempi == other.m_tempi;
    }

private:
    static int segmentOf(const std::vector<double>& keys, double x);

    std::vector<double> m_rhythm;
    std::vector<double> m_times;
    std::vector<double> m_tempi;
};

// 240 / x: quarter notes per minute to seconds per whole note and back.
double convertTempoBpm(double x);
// Seconds per whole note to MIDI tempo (microseconds per quarter) and back.
double secsPerWholeToMidiTempo(double x);
double midiTempoToSecsPerWhole(double x);
// Rhythm time r in ticks of q per quarter note (halves away from zero).
int rhythmTToTicks(int q, double r);
// n ticks of q per quarter note as rhythm time.
double ticksToRhythmT(int q, int n);
