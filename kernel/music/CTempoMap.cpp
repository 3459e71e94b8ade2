/*
 * Maps score positions in whole notes to seconds and back through segments of constant tempo,
 * given in seconds per whole note. Three parallel vectors hold each segment's start position,
 * start time and tempo; they are never left empty and begin at position 0 and time 0, which the
 * lookups rely on. The free functions at the end convert tempo units and ticks.
 */
#include "music/CTempoMap.h"

#include <QString>

#include <algorithm>

#include "tools/Err.h"
#include "tools/Tools.h"

CTempoMap::CTempoMap() : m_rhythm{0.0}, m_times{0.0}, m_tempi{2.0} {}

CTempoMap::CTempoMap(double secsPerWhole) : m_rhythm{0.0}, m_times{0.0}, m_tempi{secsPerWhole}
{
    if (!(secsPerWhole > 0.0))
        ERR(QStringLiteral("CTempoMap::CTempoMap - Invalid tempo value"));
}

void CTempoMap::setFromRhythmT(const std::vector<double>& dRhythmT, const std::vector<double>& tempi)
{
    if (dRhythmT.size() != tempi.size() || dRhythmT.empty())
        ERR(QStringLiteral("CTempoMap::setFromRhythmT - Invalid vector sizes"));
    if (dRhythmT[0] != 0.0)
        ERR(QStringLiteral("CTempoMap::setFromRhythmT - dRhythmT[0] must be 0.0"));
    // Written as a negation so that NaN is refused too.
    for (double t : tempi)
        if (!(t > 0.0))
            ERR(QStringLiteral("CTempoMap::setFromRhythmT - Invalid tempo value"));

    m_rhythm.clear();
    m_times.clear();
    m_tempi.clear();
    double lastPos = -1.0;
    double lastTempo = -1.0;
    const size_t n = dRhythmT.size();
    for (size_t i = 0; i < n; ++i) {
        // Of several neighbouring entries at one position the last wins.
        if (i + 1 < n && dRhythmT[i] == dRhythmT[i + 1])
            continue;
        if (!(dRhythmT[i] > lastPos))
            continue;
        // An unchanged tempo needs no new segment: positions 0, 1, 2 with tempi 2, 2, 1 leave
        // starts 0 and 2, the second at 4 seconds.
        if (tempi[i] == lastTempo)
            continue;
        double time = 0.0;
        if (!m_rhythm.empty()) {
            const size_t k = m_rhythm.size() - 1;
            time = m_times[k] + (dRhythmT[i] - m_rhythm[k]) * m_tempi[k];
        }
        m_rhythm.push_back(dRhythmT[i]);
        m_times.push_back(time);
        m_tempi.push_back(tempi[i]);
        lastPos = dRhythmT[i];
        lastTempo = tempi[i];
    }
}

int CTempoMap::segmentOf(const std::vector<double>& keys, double x)
{
    // With upper_bound, an x equal to a key falls into the segment starting there; the max covers
    // an x before the first key.
    const auto it = std::upper_bound(keys.begin(), keys.end(), x);
    return std::max(0, int(it - keys.begin()) - 1);
}

double CTempoMap::tempoAt(double r) const
{
    return m_tempi[size_t(segmentOf(m_rhythm, std::max(r, 0.0)))];
}

double CTempoMap::rhythmTToTime(double r) const
{
    r = std::max(r, 0.0);
    const size_t k = size_t(segmentOf(m_rhythm, r));
    return m_times[k] + (r - m_rhythm[k]) * m_tempi[k];
}

double CTempoMap::rhythmTToTimeExt(double r) const
{
    return r >= 0.0 ? rhythmTToTime(r) : r * m_tempi[0];
}

double CTempoMap::timeToRhythmT(double t) const
{
    t = std::max(t, 0.0);
    const size_t k = size_t(segmentOf(m_times, t));
    return m_rhythm[k] + (t - m_times[k]) / m_tempi[k];
}

double CTempoMap::timeToRhythmTExt(double t) const
{
    return t >= 0.0 ? timeToRhythmT(t) : t / m_tempi[0];
}

double convertTempoBpm(double x)
{
    // Four quarters of 60 / x seconds make a whole note, so the formula is its own inverse: 2
    // gives 120 and 120 gives 2.
    return 240.0 / x;
}

double secsPerWholeToMidiTempo(double x)
{
    // Microseconds per quarter note: 2 seconds per whole note give 500000.
    return x * 250000.0;
}

double midiTempoToSecsPerWhole(double x)
{
    return x / 250000.0;
}

int rhythmTToTicks(int q, double r)
{
    return roundToInt(double(q) * (4.0 * r));
}

double ticksToRhythmT(int q, int n)
{
    return double(n) / double(q) * 0.25;
}
