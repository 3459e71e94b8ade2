/*
 * Sizes, answers queries on, derives tables for and stores the analysis record. The lookups lock
 * the mutex, turn the caller's standard pitch into a whole-semitone shift and apply it to the
 * pitch index before reading a matrix. Background and instrument energy are kept as running sums,
 * over samples and over pitch, so a range costs one subtraction. Two derived tables, the
 * instrument sums and the accidentals, are built per level from segment counts, bounds, entries
 * and energies, which must be in place first. Reading a stored record checks it in locals, then
 * sizes the record, moves the data in and rebuilds those two tables.
 */
#include "analysis/ToneAreaData.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "analysis/PitchHelpers.h"
#include "music/CMusicKey.h"
#include "recog/AlterRecog.h"
#include "serializer/CSerializer.h"
#include "tools/Tools.h"

namespace {

// entryAt returns a reference, so the answer for a pitch outside the range needs an object that
// outlives the call. State 2 with an empty mask reads as no area.
const ToneAreaData::AreaEntry ToneAreaData_noEntry{2, 0};

// Sets one bit per class number, so classes 0 and 2 give 1 + 4 = 5. The result can be tested
// against an entry's instrMask with a single AND, and a class listed twice changes nothing.
int ToneAreaData_classMask(const std::vector<int>& classes)
{
    int mask = 0;
    for (int c : classes)
        mask |= 1 << c;
    return mask;
}

// Replaces the old contents as well as the size, so no value of an earlier run survives. Negative
// counts are taken as 0 before the cast to size_t, which would turn them into huge sizes.
template <typename T>
void ToneAreaData_resize2(std::vector<std::vector<T>>& m, int rows, int cols, T value)
{
    m.assign(size_t(std::max(rows, 0)), std::vector<T>(size_t(std::max(cols, 0)), value));
}

} // namespace

ToneAreaData::ToneAreaData()
{
    init(21, 108, 440.0, 0);
}

// Takes no lock and discards the previous data, so no lookup may run at the same time.
// m_windowCentre is left as it is.
void ToneAreaData::init(int minPitch, int maxPitch, double stdPitchFrq, int numSamples)
{
    m_minPitch = minPitch;
    m_maxPitch = maxPitch;
    m_numPitches = std::max(0, maxPitch - minPitch + 1);
    m_stdPitchFrq = stdPitchFrq;
    m_numSamples = std::max(0, numSamples);
    m_fullAmpl = 0.0;
    m_areaAmplMax = 0.0f;
    const size_t n = size_t(m_numSamples);
    m_ampl.assign(n, 0.0f);
    m_amplSmooth.assign(n, 0.0f);
    m_amplBase.assign(n, 0.0001f);
    m_areaAmpl.assign(n, 0.0f);
    // One column more than there are samples: column i holds the sum of the samples before i, so a
    // range that reaches the last sample still has an end column to read.
    ToneAreaData_resize2(m_cumBackgr, m_numPitches, m_numSamples + 1, 0.0f);
    ToneAreaData_resize2(m_cumBackgrLow, m_numPitches, m_numSamples + 1, 0.0f);
    ToneAreaData_resize2(m_peakAmpl, m_numPitches, m_numSamples, 0.0f);
    ToneAreaData_resize2(m_peakPos, m_numPitches, m_numSamples, std::uint8_t(5));
    m_peakRms.assign(n, 0.0f);
    m_segCount.assign(levelCount, 0);
    // A level with n segments has n + 1 bounds, so the empty level starts with the single bound 0.
    // serialize checks the same relation when reading.
    m_segBounds.assign(levelCount, std::vector<std::int32_t>(1, 0));
    m_areaStates.assign(levelCount, std::vector<std::vector<AreaEntry>>(size_t(m_numPitches)));
    m_areaEnergy.assign(levelCount, std::vector<std::vector<float>>(size_t(m_numPitches)));
    // The pitch dimension has numPitches + 1 rows because row b holds the energy of the pitches
    // below b; the last row is the total.
    m_instrEnergySums.assign(
        levelCount, std::vector<std::vector<std::vector<float>>>(
                        instrClassCount, std::vector<std::vector<float>>(size_t(m_numPitches + 1))));
    m_alterTable.assign(levelCount, std::vector<std::vector<std::vector<std::int8_t>>>(
                                        keyCount, std::vector<std::vector<std::int8_t>>(size_t(m_numPitches))));
    // No real standard pitch equals -1, so the next lookup recomputes the shift against the new
    // m_stdPitchFrq even if its caller passes the same pitch as before.
    m_cachedStdPitch = -1.0;
    m_pitchShift = 0;
}

// The shift is the distance in semitones, 12 * log2 of the ratio, rounded to a whole number. With
// data computed at 440 Hz, 452 Hz is about 0.47 semitones away and gives 0, while 453 Hz is about
// 0.50 and just gives 1.
void ToneAreaData::updatePitchShift(double stdPitch)
{
    if (stdPitch == m_cachedStdPitch)
        return;
    m_cachedStdPitch = stdPitch;
    const double x = 12.0 * std::log2(stdPitch / m_stdPitchFrq);
    // floor(x + 0.5) rounds halves upwards for negative distances too. A zero or negative
    // frequency makes the logarithm infinite or NaN, which must not be cast to int, so it counts
    // as no shift.
    m_pitchShift = std::isfinite(x) ? int(std::floor(x + 0.5)) : 0;
}

// Sums the samples from..to-1 as the difference of two running sums. The pitch is range-checked,
// but from and to must lie within 0..numSamples.
float ToneAreaData::cumSum(const std::vector<std::vector<float>>& cum, int p, int from, int to, double stdPitch)
{
    // Held until the row is read, since another thread may ask with a different standard pitch and
    // change the shared shift.
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    const int q = shiftedPitch(p);
    if (!pitchInRange(q))
        return 0.0f;
    // A negative end selects one sample: from = 7 gives row[8] - row[7], the value of sample 7
    // alone.
    if (to < 0)
        to = from + 1;
    const std::vector<float>& row = cum[size_t(q)];
    return row[size_t(to)] - row[size_t(from)];
}

float ToneAreaData::backgrSum(int p, int from, int to, double stdPitch)
{
    return cumSum(m_cumBackgr, p, from, to, stdPitch);
}

float ToneAreaData::lowBackgrSum(int p, int from, int to, double stdPitch)
{
    return cumSum(m_cumBackgrLow, p, from, to, stdPitch);
}

float ToneAreaData::peakAmplAt(int p, int sample, double stdPitch)
{
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    const int q = shiftedPitch(p);
    return pitchInRange(q) ? m_peakAmpl[size_t(q)][size_t(sample)] : 0.0f;
}

int ToneAreaData::peakPosAt(int p, int sample, double stdPitch)
{
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    const int q = shiftedPitch(p);
    return pitchInRange(q) ? int(m_peakPos[size_t(q)][size_t(sample)]) : 5;
}

// The reference stays in use after the lock is released, so it is valid only while the entries are
// not rebuilt or replaced. segment must be below the level's segment count.
const ToneAreaData::AreaEntry& ToneAreaData::entryAt(int level, int p, int segment, double stdPitch)
{
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    const int q = shiftedPitch(p);
    if (!pitchInRange(q))
        return ToneAreaData_noEntry;
    return m_areaStates[size_t(level)][size_t(q)][size_t(segment)];
}

int ToneAreaData::keyEntryAt(int level, int fifths, int p, int segment, double stdPitch)
{
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    const int q = shiftedPitch(p);
    if (!pitchInRange(q))
        return 1;
    // The table was built for the pitches as analysed, so the key has to move by the same number
    // of semitones as the pitch index.
    CMusicKey key(fifths, false);
    key.transpose(m_pitchShift, 0);
    // The table covers -6..6 fifths at indices 0..12. A key beyond that uses the nearest end, so 7
    // fifths reads index 12.
    const int k = std::clamp(key.fifths, -6, 6) + 6;
    return m_alterTable[size_t(level)][size_t(k)][size_t(q)][size_t(segment)];
}

// Returns the running sum of the pitches below bound, in one segment. The bound is clamped rather
// than refused: below the range it reads row 0, which is zero, and above it the total. The
// difference of two bounds on the same side of the range is therefore 0.
float ToneAreaData::instrEnergy(int level, int c, int bound, int segment, double stdPitch)
{
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    const int b = std::clamp(bound + m_pitchShift, 0, int(m_numPitches));
    return m_instrEnergySums[size_t(level)][size_t(c)][size_t(b)][size_t(segment)];
}

// One pitch's energy is the difference between the running sums at p + 1 and p. Both segment ends
// are included, and lastSeg below firstSeg gives 0. A class listed twice is counted twice.
float ToneAreaData::pitchEnergy(int level, const std::vector<int>& classes, int p, int firstSeg, int lastSeg,
                                double stdPitch)
{
    // instrEnergy locks again, which the recursive mutex allows. Holding the lock out here keeps
    // the pitch shift the same for the whole sum.
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    float sum = 0.0f;
    for (int c : classes) {
        for (int s = firstSeg; s <= lastSeg; ++s)
            sum += instrEnergy(level, c, p + 1, s, stdPitch) - instrEnergy(level, c, p, s, stdPitch);
    }
    return sum;
}

// Adds the running sums at bound directly, so pitch bound itself is not included. The segment
// range includes both ends.
float ToneAreaData::energyBelow(int level, const std::vector<int>& classes, int bound, int firstSeg, int lastSeg,
                                double stdPitch)
{
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    float sum = 0.0f;
    for (int c : classes)
        for (int s = firstSeg; s <= lastSeg; ++s)
            sum += instrEnergy(level, c, bound, s, stdPitch);
    return sum;
}

// Collects the segment indices in ascending order, each at most once, because the pitch search
// stops at the first match. The shifted pitch range is cut to the record's, and if nothing remains
// only the closing segment count is returned.
void ToneAreaData::segmentsWithOnsets(int level, const std::vector<int>& classes, int from, int to,
                                      double stdPitch, std::vector<int>& out)
{
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch);
    out.clear();
    const int segCount = m_segCount[size_t(level)];
    const int lo = std::max(from + m_pitchShift, 0);
    const int hi = std::min(to + m_pitchShift, int(m_numPitches) - 1);
    const std::vector<std::vector<AreaEntry>>& states = m_areaStates[size_t(level)];
    for (int i = 0; i < segCount; ++i) {
        const int mask = ToneAreaData_classMask(classes);
        bool found = false;
        for (int p = lo; p <= hi && !found; ++p) {
            const AreaEntry& e = states[size_t(p)][size_t(i)];
            // A closing segment of a matching area counts as well as a beginning, so the list also
            // marks where the chosen classes stop.
            if ((e.state == 0 || e.state == 1) && (e.instrMask & mask))
                found = true;
            else if (e.state == 0 && i > 0) {
                // An area of other classes begins here and cuts off the one before at the same
                // pitch. If that one belonged to the chosen classes, its end counts too, unless
                // the previous segment was its closing segment and has already been listed for
                // that.
                const AreaEntry& prev = states[size_t(p)][size_t(i - 1)];
                if (prev.state != 1 && (prev.instrMask & mask))
                    found = true;
            }
        }
        if (found)
            out.push_back(i);
    }
    // The end mark lets a caller take neighbouring elements as ranges: 2, 5 and a count of 9 give
    // the segments 2..4 and 5..8. It also means the list is not empty.
    out.push_back(segCount);
}

// Builds, for each class and segment, the running sum over pitch that instrEnergy reads. Needs the
// level's segment count, entries and energies in matching sizes.
void ToneAreaData::calcInstrEnergySums(int level)
{
    const int segCount = m_segCount[size_t(level)];
    auto& sums = m_instrEnergySums[size_t(level)];
    sums.assign(instrClassCount, std::vector<std::vector<float>>(size_t(m_numPitches + 1),
                                                                 std::vector<float>(size_t(segCount), 0.0f)));
    const auto& states = m_areaStates[size_t(level)];
    const auto& energy = m_areaEnergy[size_t(level)];
    for (int i = 0; i < segCount; ++i) {
        for (int p = 0; p < m_numPitches; ++p) {
            const AreaEntry& e = states[size_t(p)][size_t(i)];
            const int mask = e.instrMask & 7;
            const int bits = bitCount(mask);
            // An area shared by several classes is split evenly: energy 0.6 with mask 5 adds 0.3
            // each to classes 0 and 2. Closing segments add nothing, and an empty mask is caught
            // before the division.
            const float x = (e.state == 1 || bits == 0) ? 0.0f : energy[size_t(p)][size_t(i)] / float(bits);
            // Row p + 1 builds on row p, so pitches must be visited in ascending order. Row 0
            // keeps the zeros from assign.
            for (int c = 0; c < instrClassCount; ++c)
                sums[size_t(c)][size_t(p + 1)][size_t(i)] =
                    sums[size_t(c)][size_t(p)][size_t(i)] + ((mask & (1 << c)) ? x : 0.0f);
        }
    }
}

// For each area and each of the 13 keys, collects the pitch classes sounding around the area and
// lets AlterRecog choose the accidental. The context starts with the area's own segments and grows
// into neighbouring ones while the evidence is weak.
void ToneAreaData::calcAlterations(int level)
{
    const int segCount = m_segCount[size_t(level)];
    auto& table = m_alterTable[size_t(level)];
    // Segments without a decided accidental keep 1, the same value keyEntryAt returns outside the
    // pitch range.
    table.assign(keyCount, std::vector<std::vector<std::int8_t>>(size_t(m_numPitches),
                                                               std::vector<std::int8_t>(size_t(segCount), 1)));
    if (segCount == 0)
        return;
    const auto& states = m_areaStates[size_t(level)];
    const auto& energy = m_areaEnergy[size_t(level)];
    const std::vector<std::int32_t>& bounds = m_segBounds[size_t(level)];

    // Pitch-class histogram of every segment.
    std::vector<std::vector<double>> hist(size_t(segCount), std::vector<double>(12, 0.0));
    // Counts the energy of each pitch in the segment, whether or not an area is marked there.
    for (int t = 0; t < segCount; ++t)
        for (int p = 0; p < m_numPitches; ++p)
            hist[size_t(t)][size_t(pitchClass(p + m_minPitch))] += energy[size_t(p)][size_t(t)];

    std::vector<double> context(12);
    for (int p = 0; p < m_numPitches; ++p) {
        for (int b = 0; b < segCount; ++b) {
            if (states[size_t(p)][size_t(b)].state != 0)
                continue;
            // The area runs from its beginning b through the state 2 entries that follow, up to
            // the segment before the next beginning or closing one. State 2 also stands for no
            // area, but such segments weigh only as much as this pitch's energy in them.
            int m = b;
            while (m + 1 < segCount && states[size_t(p)][size_t(m + 1)].state == 2)
                ++m;
            double peak = 0.0;
            for (int t = b; t <= m; ++t)
                peak = std::max(peak, double(energy[size_t(p)][size_t(t)]));
            // The peak is the divisor of the weights below, so an area without energy is left at
            // the default.
            if (peak == 0.0)
                continue;
            const int pitch = p + m_minPitch;
            for (int k = -6; k <= 6; ++k) {
                // The context is rebuilt for each key because the widening below adds to it.
                std::fill(context.begin(), context.end(), 0.0);
                for (int t = b; t <= m; ++t) {
                    // Segments count in proportion to how strongly this pitch sounds in them:
                    // energies 0.2 and 0.8 give the weights 0.25 and 1.
                    const double w = energy[size_t(p)][size_t(t)] / peak;
                    for (int c = 0; c < 12; ++c)
                        context[size_t(c)] += w * hist[size_t(t)][size_t(c)];
                }
                double evidence = 0.0;
                int alter = AlterRecog::recogAlter(k, pitch, context, &evidence);
                if (alter == 0)
                    continue;
                // The widening starts around the area's first segment, not around its whole span,
                // and adds histograms at full weight.
                int lower = b;
                int upper = b;
                // Adds one segment at a time until the evidence exceeds half the area's peak. If
                // the whole level is used up first, the last answer stands.
                while (evidence <= 0.5 * peak) {
                    if (lower == 0 && upper == segCount - 1)
                        break;
                    int w;
                    if (lower == 0)
                        w = upper + 1;
                    else if (upper == segCount - 1)
                        w = lower - 1;
                    else {
                        const int d = bounds[size_t(b)];
                        // Takes the side whose edge is nearer in time to the area's beginning, the
                        // right one on a tie. With bounds 0, 10, 30, 40 and b = 1, the distances
                        // are 0 and 20, so segment 0 comes first; the left is then used up and
                        // segment 2 follows.
                        w = (d - bounds[size_t(lower)] < bounds[size_t(upper + 1)] - d) ? lower - 1 : upper + 1;
                    }
                    for (int c = 0; c < 12; ++c)
                        context[size_t(c)] += hist[size_t(w)][size_t(c)];
                    lower = std::min(lower, w);
                    upper = std::max(upper, w);
                    alter = AlterRecog::recogAlter(k, pitch, context, &evidence);
                    if (alter == 0)
                        break;
                }
                if (alter == 0)
                    continue;
                // One decision covers the area's whole span, so its accidental does not change
                // from segment to segment.
                for (int t = b; t <= m; ++t)
                    table[size_t(k + 6)][size_t(p)][size_t(t)] = std::int8_t(alter);
            }
        }
    }
}

// Writes or reads the record in one fixed order, so a field added to one branch needs its
// counterpart at the same place in the other. Takes no lock; nobody may use the lookups while a
// record is being read in.
void ToneAreaData::serialize(CSerializer& ser)
{
    int version = 1;
    ser.serVersion(version);
    if (ser.isStoring()) {
        ser.serInt32(m_minPitch);
        ser.serInt32(m_maxPitch);
        ser.serInt32(m_numPitches);
        ser.serDouble(m_stdPitchFrq);
        ser.serInt32(m_numSamples);
        ser.serDouble(m_fullAmpl);
        ser.serVector(m_ampl);
        ser.serVector(m_amplSmooth);
        ser.serVector(m_amplBase);
        ser.serVector(m_areaAmpl);
        ser.serFloat(m_areaAmplMax);
        std::vector<int> segCount(m_segCount.begin(), m_segCount.end());
        ser.serVector(segCount);
        ser.serInt32O(levelCount);
        for (int l = 0; l < levelCount; ++l) {
            std::vector<int> b(m_segBounds[size_t(l)].begin(), m_segBounds[size_t(l)].end());
            ser.serVector(b);
        }
        ser.serInt32O(levelCount);
        for (int l = 0; l < levelCount; ++l) {
            ser.serInt32O(int(m_areaStates[size_t(l)].size()));
            for (const std::vector<AreaEntry>& row : m_areaStates[size_t(l)]) {
                ser.serInt32O(int(row.size()));
                // State goes into the low two bits and the class mask above them: mask 5 with
                // state 1 is stored as 21, and reading gives 21 & 3 = 1 and 21 >> 2 = 5.
                for (const AreaEntry& e : row)
                    ser.serBYTEO((e.instrMask * 4 + e.state) & 0xff);
            }
        }
        ser.serInt32O(levelCount);
        for (int l = 0; l < levelCount; ++l) {
            ser.serInt32O(int(m_areaEnergy[size_t(l)].size()));
            for (std::vector<float>& row : m_areaEnergy[size_t(l)])
                ser.serVector(row);
        }
        return;
    }

    // Reading: everything goes into locals first; the record changes only
    // when the whole stored record is consistent.
    int minPitch = 0, maxPitch = 0, numPitches = 0, numSamples = 0;
    double stdPitchFrq = 0.0, fullAmpl = 0.0;
    ser.serInt32(minPitch);
    ser.serInt32(maxPitch);
    ser.serInt32(numPitches);
    ser.serDouble(stdPitchFrq);
    ser.serInt32(numSamples);
    ser.serDouble(fullAmpl);
    std::vector<float> ampl, amplSmooth, amplBase, areaAmpl;
    ser.serVector(ampl);
    ser.serVector(amplSmooth);
    ser.serVector(amplBase);
    ser.serVector(areaAmpl);
    float areaAmplMax = 0.0f;
    ser.serFloat(areaAmplMax);
    const auto refuse = [&ser] { ser.setReadCorrupt(); };
    // The pitch count must agree with the range, as 21..108 requires 88, and each curve needs one
    // value per sample, because later lookups index by these counts without checking.
    if (!ser.isStreamOk() || numPitches < 1 || numPitches != maxPitch - minPitch + 1 || numSamples < 0 ||
        int(ampl.size()) != numSamples || int(amplSmooth.size()) != numSamples ||
        int(amplBase.size()) != numSamples || int(areaAmpl.size()) != numSamples) {
        refuse();
        return;
    }
    std::vector<int> segCount;
    ser.serVector(segCount);
    if (!ser.isStreamOk() || segCount.size() != levelCount) {
        refuse();
        return;
    }
    // Reads an int32 and tells whether it is the expected count.
    const auto expect = [&ser](int expected) {
        int stored = 0;
        ser.serInt32(stored);
        return stored == expected;
    };
    if (!expect(levelCount)) {
        refuse();
        return;
    }
    std::vector<std::vector<std::int32_t>> segBounds(levelCount);
    for (int l = 0; l < levelCount; ++l) {
        std::vector<int> b;
        ser.serVector(b);
        const int n = segCount[size_t(l)];
        if (!ser.isStreamOk() || n < 0 || int(b.size()) != n + 1) {
            refuse();
            return;
        }
        for (size_t i = 0; i < b.size(); ++i) {
            // Bounds must lie within the samples and may not decrease; equal neighbours, an empty
            // segment, are accepted.
            if (b[i] < 0 || b[i] > numSamples || (i > 0 && b[i] < b[i - 1])) {
                refuse();
                return;
            }
        }
        segBounds[size_t(l)].assign(b.begin(), b.end());
    }
    std::vector<std::vector<std::vector<AreaEntry>>> areaStates(levelCount);
    if (!expect(levelCount)) {
        refuse();
        return;
    }
    for (int l = 0; l < levelCount; ++l) {
        if (!expect(numPitches)) {
            refuse();
            return;
        }
        areaStates[size_t(l)].resize(size_t(numPitches));
        for (std::vector<AreaEntry>& row : areaStates[size_t(l)]) {
            const int segs = segCount[size_t(l)];
            // An entry takes one byte in the stream. The count is checked before the row is
            // allocated.
            if (!expect(segs) || !ser.canReadCount(segs, 1)) {
                refuse();
                return;
            }
            row.resize(size_t(segs));
            for (AreaEntry& e : row) {
                unsigned char byte = 0;
                ser.serBYTE(byte);
                e.state = byte & 3;
                e.instrMask = byte >> 2;
            }
        }
    }
    std::vector<std::vector<std::vector<float>>> areaEnergy(levelCount);
    if (!expect(levelCount)) {
        refuse();
        return;
    }
    for (int l = 0; l < levelCount; ++l) {
        if (!expect(numPitches)) {
            refuse();
            return;
        }
        areaEnergy[size_t(l)].resize(size_t(numPitches));
        for (std::vector<float>& row : areaEnergy[size_t(l)]) {
            ser.serVector(row);
            if (!ser.isStreamOk() || int(row.size()) != segCount[size_t(l)]) {
                refuse();
                return;
            }
        }
    }
    if (!ser.isStreamOk()) {
        refuse();
        return;
    }

    // Must come before the moves, since it clears and sizes all the matrices. It also gives the
    // background and peak matrices, which are not in the stream, their default contents for the
    // new range.
    init(minPitch, maxPitch, stdPitchFrq, numSamples);
    m_fullAmpl = fullAmpl;
    m_ampl = std::move(ampl);
    m_amplSmooth = std::move(amplSmooth);
    m_amplBase = std::move(amplBase);
    m_areaAmpl = std::move(areaAmpl);
    m_areaAmplMax = areaAmplMax;
    m_segCount.assign(segCount.begin(), segCount.end());
    m_segBounds = std::move(segBounds);
    m_areaStates = std::move(areaStates);
    m_areaEnergy = std::move(areaEnergy);
    // Runs after the moves because both tables are computed from the segment counts, bounds,
    // entries and energies just taken over.
    for (int l = 0; l < levelCount; ++l) {
        calcInstrEnergySums(l);
        calcAlterations(l);
    }
    m_cachedStdPitch = -1.0;
}
