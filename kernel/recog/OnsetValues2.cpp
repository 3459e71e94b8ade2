/*
 * Holds byte-coded onset and on activations per layer, instrument slot, pitch and sample, and
 * answers range sums over them from running totals. init and the reading half of serialize replace
 * the activation tensors and then call calcCumSums, since onSum and onsetSum look only at the
 * totals; other code that writes activation bytes must call it too before querying a range. The
 * queries share a cached pitch shift behind a mutex. Segment data derives from the activations, so
 * it is not stored but recomputed after reading.
 */
#include "recog/OnsetValues2.h"

#include <QMutexLocker>
#include <QString>

#include <cmath>

#include "analysis/CFilterKernel.h"
#include "codes/ValueCodes.h"
#include "serializer/CSerializer.h"
#include "tools/Err.h"

namespace {

using OnsetValues2_ByteTensor = std::vector<std::vector<std::vector<std::vector<std::uint8_t>>>>;
using OnsetValues2_FloatTensor = std::vector<std::vector<std::vector<std::vector<float>>>>;

void OnsetValues2_sizeBytes(OnsetValues2_ByteTensor& t, int slotCount, int pitches, int samples)
{
    t.assign(OnsetValues2::layerCount,
             std::vector<std::vector<std::vector<std::uint8_t>>>(
                 size_t(slotCount), std::vector<std::vector<std::uint8_t>>(
                                    size_t(pitches), std::vector<std::uint8_t>(size_t(samples), 0))));
}

// c[t] is the sum of the decoded samples before t, so the sum over [from, to) is c[to] - c[from]
// and needs no loop. Decoded values 0.2, 0.5, 0.1 give 0, 0.2, 0.7, 0.8, and the range [1, 3)
// yields 0.8 - 0.2 = 0.6.
void OnsetValues2_cumOf(const OnsetValues2_ByteTensor& probs, OnsetValues2_FloatTensor& cum, int samples)
{
    cum.resize(probs.size());
    for (size_t l = 0; l < probs.size(); ++l) {
        cum[l].resize(probs[l].size());
        for (size_t s = 0; s < probs[l].size(); ++s) {
            cum[l][s].resize(probs[l][s].size());
            for (size_t p = 0; p < probs[l][s].size(); ++p) {
                const std::vector<std::uint8_t>& row = probs[l][s][p];
                std::vector<float>& c = cum[l][s][p];
                c.resize(size_t(samples) + 1);
                double total = 0.0;
                c[0] = 0.0f;
                for (int t = 0; t < samples; ++t) {
                    total += OnsetValues2::summedValue(row[size_t(t)]);
                    c[size_t(t) + 1] = float(total);
                }
            }
        }
    }
}

// The zero-run form of a byte vector of known length: every byte is written;
// a zero byte is followed by the int32 length of the zero run it starts.
bool OnsetValues2_serProbVector(CSerializer& ser, std::vector<std::uint8_t>& v, int length)
{
    if (ser.isStoring()) {
        int pos = 0;
        // The run length counts the zero byte itself: 5, 0, 0, 0, 7 is written as 5, 0, the int32
        // 3, 7. A lone zero still gets its length of 1, because the reader expects one after each
        // zero byte.
        while (pos < length) {
            unsigned char b = v[size_t(pos)];
            ser.serBYTE(b);
            if (b == 0) {
                int run = 1;
                while (pos + run < length && v[size_t(pos + run)] == 0)
                    ++run;
                ser.serInt32(run);
                pos += run;
            } else {
                ++pos;
            }
        }
        return true;
    }
    // With the vector zeroed first, a run only has to move pos forward.
    v.assign(size_t(length), 0);
    int pos = 0;
    while (pos < length) {
        unsigned char b = 0;
        ser.serBYTE(b);
        if (!ser.isStreamOk())
            return false;
        if (b == 0) {
            int run = 0;
            ser.serInt32(run);
            // A run below 1 would leave pos in place or move it back, and one beyond the remaining
            // samples would pass the end. Comparing with length - pos avoids adding an unchecked
            // run to pos, which could overflow.
            if (!ser.isStreamOk() || run < 1 || run > length - pos)
                return false;
            pos += run;
        } else {
            v[size_t(pos)] = b;
            ++pos;
        }
    }
    return true;
}

template <typename T>
void OnsetValues2_filter(const CFilterKernel& kernel, std::vector<T>& values, bool excludeCentre)
{
    const int len = kernel.len();
    if (len % 2 != 1)
        ERR(QStringLiteral("filterVector - Invalid window size: must be odd"));
    const int h = len / 2;
    // The sums read this copy, since values is overwritten as the loop advances and would feed
    // smoothed results into later windows.
    const std::vector<T> in = values;
    const int n = int(in.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        double total = 0.0;
        for (int j = 0; j <= 2 * h; ++j) {
            const int k = i + j - h;
            if (k < 0 || k >= n || (excludeCentre && j == h))
                continue;
            const double w = kernel.weight(j);
            sum += w * double(in[size_t(k)]);
            // Weights outside the vector count neither in sum nor in total, so the ends are not
            // pulled towards zero. With weights 1, 2, 1 the values 3, 6, 9 give (2 x 3 + 1 x 6) /
            // 3 = 4 at the first place.
            total += w;
        }
        // total stays 0 when no weight takes part, as with a kernel of length 1 and excludeCentre;
        // the result is then 0 instead of a division by zero.
        values[size_t(i)] = T(total != 0.0 ? sum / total : 0.0);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// OnsetSegmentData
// ---------------------------------------------------------------------------

OnsetSegmentData::OnsetSegmentData()
{
    reset(1, 1);
}

void OnsetSegmentData::reset(int instrCount, int pitchCount)
{
    segCount = 0;
    segStart.assign(1, 0);
    states.assign(size_t(std::max(instrCount, 0)),
                  std::vector<std::vector<OnsetSegEntry>>(size_t(std::max(pitchCount, 0))));
    accidentals.assign(13, std::vector<std::vector<std::int8_t>>(12));
}

OnsetSegEntry OnsetSegmentData::combinedSegmentState(const std::vector<int>& slotList, int p, int segment) const
{
    OnsetSegEntry result;
    for (int slot : slotList) {
        const OnsetSegEntry& e = states[size_t(slot)][size_t(p)][size_t(segment)];
        // 2 gives way to 1 and 0 overrides both, and nothing replaces a 0, so the slot order does
        // not matter. State and value may come from different slots: {1, 0.4} and {0, 0.3} combine
        // to {0, 0.4}.
        if (e.state == 1 && result.state == 2)
            result.state = 1;
        else if (e.state == 0)
            result.state = 0;
        result.value = std::max(result.value, e.value);
    }
    return result;
}

void OnsetSegmentData::instrumentsAt(int p, int segment, std::vector<int>& out) const
{
    out.clear();
    for (int slot = 0; slot < int(states.size()); ++slot)
        if (states[size_t(slot)][size_t(p)][size_t(segment)].state != 2)
            out.push_back(slot);
}

// ---------------------------------------------------------------------------
// OnsetSegmentParams
// ---------------------------------------------------------------------------

bool OnsetSegmentParams::operator!=(const OnsetSegmentParams& other) const
{
    return !(stdPitch == other.stdPitch) || instrSet != other.instrSet || m_bCalcIntens != other.m_bCalcIntens ||
           !(sensitivity == other.sensitivity) || !(sensitivity2 == other.sensitivity2) ||
           !(resolution == other.resolution) || assignInstr != other.assignInstr;
}

// ---------------------------------------------------------------------------
// OnsetValues2
// ---------------------------------------------------------------------------

OnsetValues2::OnsetValues2()
{
    init(RecogInstrSet(), 21, 108, 440.0, 0);
}

double OnsetValues2::summedValue(std::uint8_t code)
{
    return linearCode8::decode(linearCode8::Unit, code);
}

double OnsetValues2::detectionValue(std::uint8_t code)
{
    return linearCode8::decode(linearCode8::Unit, code) + 0.15;
}

std::uint8_t OnsetValues2::encodeActivation(double a)
{
    return linearCode8::encode(linearCode8::Unit, a - 0.15);
}

void OnsetValues2::init(const RecogInstrSet& instrSet, int minPitch_, int maxPitch_, double stdPitch_,
                        int sampleCount_)
{
    instrCount = instrSet.instrCount();
    minPitch = minPitch_;
    maxPitch = maxPitch_;
    pitchCount = std::max(0, maxPitch - minPitch + 1);
    stdPitch = stdPitch_;
    sampleCount = std::max(0, sampleCount_);
    intensity.assign(size_t(sampleCount), 1.0f);
    intensityMax = 1.0f;
    // The extra slot, index instrCount, holds the activation of all instruments together; the
    // segment states have no such slot.
    OnsetValues2_sizeBytes(onsetProb, instrCount + 1, pitchCount, sampleCount);
    OnsetValues2_sizeBytes(onProb, instrCount + 1, pitchCount, sampleCount);
    calcCumSums();
    segParams = OnsetSegmentParams();
    segParams.stdPitch = stdPitch_;
    segParams.instrSet = instrSet;
    segData.reset(instrCount, pitchCount);
    // The shift depends on stdPitch, which has just been set, so the cached value must not match
    // the next request.
    m_cachedStdPitch = -1.0;
    m_pitchShift = 0;
}

void OnsetValues2::calcCumSums()
{
    OnsetValues2_cumOf(onsetProb, onsetCum, sampleCount);
    OnsetValues2_cumOf(onProb, onCum, sampleCount);
}

void OnsetValues2::updatePitchShift(double stdPitch_)
{
    if (stdPitch_ == m_cachedStdPitch)
        return;
    m_cachedStdPitch = stdPitch_;
    // The shift is the distance in semitones from the object's own stdPitch, halves rounded up.
    // With stdPitch 440 a request for 466.16 gives about 1.0, so pitch index p reads row p + 1. A
    // request of zero makes x infinite, which falls back to no shift.
    const double x = 12.0 * std::log2(stdPitch_ / stdPitch);
    m_pitchShift = std::isfinite(x) ? int(std::floor(x + 0.5)) : 0;
}

float OnsetValues2::cumLookup(const std::vector<std::vector<std::vector<std::vector<float>>>>& cum, int layer,
                              int slot, int p, int from, double stdPitch_, int to)
{
    // A query may change the cached shift, so the update, the read of m_pitchShift and the lookup
    // happen under one lock; otherwise another thread asking for a different tuning could switch
    // the shift in between.
    QMutexLocker lock(&m_mutex);
    updatePitchShift(stdPitch_);
    const int q = p + m_pitchShift;
    if (q < 0 || q >= pitchCount)
        return 0.0f;
    if (to < 0)
        to = from + 1;
    // The caller keeps from and to within 0 .. sampleCount; the row has sampleCount + 1 entries so
    // that to may equal sampleCount.
    const std::vector<float>& row = cum[size_t(layer)][size_t(slot)][size_t(q)];
    return row[size_t(to)] - row[size_t(from)];
}

float OnsetValues2::onSum(int layer, int slot, int p, int from, double stdPitch_, int to)
{
    return cumLookup(onCum, layer, slot, p, from, stdPitch_, to);
}

float OnsetValues2::onsetSum(int layer, int slot, int p, int from, double stdPitch_, int to)
{
    return cumLookup(onsetCum, layer, slot, p, from, stdPitch_, to);
}

void OnsetValues2::setSegmentData(const OnsetSegmentParams& params, const OnsetSegmentData& data)
{
    if (&data == &segData && &params == &segParams)
        return;
    segParams = params;
    segData = data;
}

void OnsetValues2::serialize(CSerializer& ser)
{
    int version = 3;
    ser.serVersion(version);
    // The reading half below takes the fields in this same order, so a change to the layout needs
    // a new version number and a matching branch there.
    if (ser.isStoring()) {
        ser.serInt32(instrCount);
        ser.serInt32(minPitch);
        ser.serInt32(maxPitch);
        ser.serInt32(pitchCount);
        ser.serDouble(stdPitch);
        ser.serInt32(sampleCount);
        ser.serVector(intensity);
        ser.serFloat(intensityMax);
        for (int layer = 0; layer < layerCount; ++layer)
            for (int slot = 0; slot <= instrCount; ++slot)
                for (int p = 0; p < pitchCount; ++p) {
                    OnsetValues2_serProbVector(ser, onsetRow(layer, slot, p), sampleCount);
                    OnsetValues2_serProbVector(ser, onRow(layer, slot, p), sampleCount);
                }
        int paramVersion = 4;
        ser.serVersion(paramVersion);
        ser.serDouble(segParams.stdPitch);
        segParams.instrSet.serialize(ser);
        ser.serDouble(segParams.sensitivity);
        ser.serDouble(segParams.sensitivity2);
        ser.serDouble(segParams.resolution);
        ser.serBool(segParams.assignInstr);
        return;
    }

    // Reading: the values go into locals; the record changes only when the
    // whole stored record is consistent.
    m_cachedStdPitch = -1.0;
    const auto refuse = [&ser] { ser.setReadCorrupt(); };
    // Records before version 3 carry no instrument count; they are taken to have 3.
    int rInstrCount = 3;
    if (version >= 3)
        ser.serInt32(rInstrCount);
    int rMin = 0, rMax = 0, rPitches = 0, rSamples = 0;
    double rStdPitch = 0.0;
    ser.serInt32(rMin);
    ser.serInt32(rMax);
    ser.serInt32(rPitches);
    ser.serDouble(rStdPitch);
    ser.serInt32(rSamples);
    std::vector<float> rIntensity;
    ser.serVector(rIntensity);
    float rIntensityMax = 0.0f;
    ser.serFloat(rIntensityMax);
    // Checked before the counts size any tensor. Tying rSamples to the intensity vector already
    // read also limits how far a short zero run can expand a row.
    if (!ser.isStreamOk() || rInstrCount != 3 || rPitches < 0 || rPitches != rMax - rMin + 1 || rSamples < 0 ||
        int(rIntensity.size()) != rSamples) {
        refuse();
        return;
    }
    const int slotCount = rInstrCount + 1;
    const int storedLayers = version >= 2 ? 2 : 1;
    // Each stored vector takes at least one byte.
    if (!ser.canReadCount(qint64(storedLayers) * slotCount * rPitches * 2, 1)) {
        refuse();
        return;
    }
    OnsetValues2_ByteTensor rOnset(layerCount, std::vector<std::vector<std::vector<std::uint8_t>>>(
                                                   size_t(slotCount), std::vector<std::vector<std::uint8_t>>(
                                                                      size_t(rPitches))));
    OnsetValues2_ByteTensor rOn = rOnset;
    for (int layer = 0; layer < storedLayers; ++layer)
        for (int slot = 0; slot < slotCount; ++slot)
            for (int p = 0; p < rPitches; ++p) {
                if (!OnsetValues2_serProbVector(ser, rOnset[size_t(layer)][size_t(slot)][size_t(p)], rSamples) ||
                    !OnsetValues2_serProbVector(ser, rOn[size_t(layer)][size_t(slot)][size_t(p)], rSamples)) {
                    refuse();
                    return;
                }
            }
    // Version 1 has a single layer. Copying it fills both, so the choice made through assignInstr
    // finds the same activations either way.
    if (storedLayers == 1) {
        rOnset[1] = rOnset[0];
        rOn[1] = rOn[0];
    }

    OnsetSegmentParams rParams;
    int paramVersion = 4;
    ser.serVersion(paramVersion);
    ser.serDouble(rParams.stdPitch);
    if (paramVersion >= 3)
        rParams.instrSet.serialize(ser);
    // Fields that an older record lacks keep their defaults, such as sensitivity2 = 0.5 before
    // version 4. assignInstr is the exception: its default is true, but a version 1 record is read
    // as false.
    if (paramVersion >= 2) {
        ser.serDouble(rParams.sensitivity);
        if (paramVersion >= 4)
            ser.serDouble(rParams.sensitivity2);
        ser.serDouble(rParams.resolution);
        ser.serBool(rParams.assignInstr);
    } else {
        rParams.assignInstr = false;
    }
    if (!ser.isStreamOk()) {
        refuse();
        return;
    }

    instrCount = rInstrCount;
    minPitch = rMin;
    maxPitch = rMax;
    pitchCount = rPitches;
    stdPitch = rStdPitch;
    sampleCount = rSamples;
    intensity = std::move(rIntensity);
    intensityMax = rIntensityMax;
    onsetProb = std::move(rOnset);
    onProb = std::move(rOn);
    // Must follow the moves and the new sampleCount, and come before the segment computation,
    // which works from the members just replaced.
    calcCumSums();
    m_cachedStdPitch = -1.0;
    segParams = rParams;
    segData.reset(instrCount, pitchCount);
    OnsetSegmentData data;
    calcSegmentData(rParams, data, nullptr, nullptr);
    setSegmentData(rParams, data);
}

void filterVector(const CFilterKernel& kernel, std::vector<float>& values, bool excludeCentre)
{
    OnsetValues2_filter(kernel, values, excludeCentre);
}

void filterVector(const CFilterKernel& kernel, std::vector<double>& values, bool excludeCentre)
{
    OnsetValues2_filter(kernel, values, excludeCentre);
}
