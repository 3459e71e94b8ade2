/*
 * Condenses the overtone rows of a tone and an onset profile into a sparse list of tones per
 * sample, and stores or loads all samples as a byte stream. For each bin, setFromProfiles takes
 * the levels from the row norms and the overtone shape from a blend of both rows, merges two
 * channels into one shape and drops bins without a positive level. When loading, serialize fills a
 * local vector and swaps it in only after the last sample has passed its checks, so an early
 * return leaves the carpet untouched.
 */
#include "analysis/CToneCarpet.h"

#include "backgrwork/CBackgrWorkProt.h"
#include "codes/ValueCodes.h"
#include "serializer/CSerializer.h"
#include "tools/Err.h"

#include <QDebug>

#include <cmath>
#include <cstring>

CToneCarpetPoint::CToneCarpetPoint() : level{0, 0}, onsetLevel{0, 0}, bin(0)
{
    std::memset(ot, 0, sizeof(ot));
    ot[0] = cubicCode8::encode(1.0);
    // A zero byte would decode to -1, so silent harmonics need the code of 0.0.
    const std::uint8_t zero = cubicCode8::encode(0.0);
    for (int h = 1; h < 16; ++h)
        ot[h] = zero;
}

namespace {
double toneCarpetRowNorm(const COTRow& r)
{
    double s = 0.0;
    for (double v : r)
        s += v * v;
    return std::sqrt(s);
}

// v / |v|, or {1, 0, ..., 0} when |v| <= 0.0001.
COTRow toneCarpetUnitShape(const COTRow& v)
{
    // The limit avoids dividing by a norm near 0; the fallback is itself a unit vector, so the
    // result has norm 1 either way.
    const double n = toneCarpetRowNorm(v);
    COTRow shape{};
    if (n > 0.0001) {
        for (size_t h = 0; h < shape.size(); ++h)
            shape[h] = v[h] / n;
    } else {
        shape[0] = 1.0;
    }
    return shape;
}
} // namespace

void CToneCarpetSample::setFromProfiles(const Channels& A, const Channels& B)
{
    if (!A[0] || !B[0])
        ERR(QStringLiteral("CToneCarpetSample::setFromProfiles - No [0] structures specified"));
    if ((A[1] != nullptr) != (B[1] != nullptr))
        ERR(QStringLiteral("CToneCarpetSample::setFromProfiles - There must be specified both or no "
                           "R-channel structures"));
    const size_t N = A[0]->size();
    if (B[0]->size() != N || (A[1] && (A[1]->size() != N || B[1]->size() != N)))
        ERR(QStringLiteral("CToneCarpetSample::setFromProfiles - Vector length inconsistency"));
    const int channels = A[1] ? 2 : 1;

    // The smallest positive code value.
    const double T = 1.0 / (127.0 * 127.0 * 127.0);
    const std::uint8_t zeroCode = cubicCode8::encode(0.0);
    points.clear();
    for (size_t k = 0; k < N; ++k) {
        std::uint8_t lev[2] = {zeroCode, zeroCode};
        std::uint8_t onset[2] = {zeroCode, zeroCode};
        COTRow shape[2];
        bool marked[2] = {false, false};
        for (int c = 0; c < channels; ++c) {
            const COTRow& ra = (*A[size_t(c)])[k];
            const COTRow& rb = (*B[size_t(c)])[k];
            const double a = toneCarpetRowNorm(ra);
            const double b = toneCarpetRowNorm(rb);
            // The larger norm becomes the level, so the onset level b never exceeds it, even where
            // the onset row is the stronger one.
            const double m = std::max(a, b);
            lev[c] = cubicCode8::encode(m);
            shape[c] = COTRow{};
            shape[c][0] = 1.0;
            // Tests the decoded level, not m, so a norm too small for the code counts as silence.
            if (cubicCode8::decode(lev[c]) > 0.0) {
                onset[c] = cubicCode8::encode(b);
                COTRow v{};
                // The onset row is topped up with the shape of the tone row: a = 0.5 and b = 0.3
                // add ra times 0.2 / 0.5 = 0.4. For b >= a the addition is 0 and the onset row
                // alone sets the shape. If only one row exceeds T, that row is used alone, which
                // also avoids dividing by a tiny a.
                if (a > T && b > T) {
                    for (size_t h = 0; h < v.size(); ++h)
                        v[h] = rb[h] + (m - b) * ra[h] / a;
                } else if (a > T) {
                    v = ra;
                } else {
                    v = rb;
                }
                shape[c] = toneCarpetUnitShape(v);
                marked[c] = true;
            }
        }
        // One audible channel is enough to keep the bin.
        if (!marked[0] && !marked[1])
            continue;
        CToneCarpetPoint p;
        // Bins are visited in rising order and add at most one point each, which keeps points
        // sorted and free of duplicates.
        p.bin = std::int16_t(k);
        COTRow finalShape;
        if (channels == 1) {
            p.level[0] = lev[0];
            p.onsetLevel[0] = onset[0];
            // The stream carries no channel 1 bytes for mono; the reader fills in 0, the same code
            // as here.
            p.level[1] = cubicCode8::encode(-1.0);
            p.onsetLevel[1] = cubicCode8::encode(-1.0);
            finalShape = shape[0];
        } else {
            COTRow w{};
            for (int c = 0; c < 2; ++c) {
                p.level[c] = lev[c];
                p.onsetLevel[c] = onset[c];
                // Weights each channel's shape by its level, so the louder one dominates: levels
                // 0.6 and 0.2 mix 3 : 1. Normalising afterwards removes the total level again.
                const double d = cubicCode8::decode(lev[c]);
                for (size_t h = 0; h < w.size(); ++h)
                    w[h] += shape[c][h] * d;
            }
            finalShape = toneCarpetUnitShape(w);
        }
        for (size_t h = 0; h < finalShape.size(); ++h)
            p.ot[h] = cubicCode8::encode(finalShape[h]);
        points.push_back(p);
    }
}

CToneCarpet::CToneCarpet() : m_samples(1)
{
}

void CToneCarpet::setNumChan(int n)
{
    if (n != 1 && n != 2)
        ERR(QStringLiteral("CToneCarpet::setNumChan - Invalid channel count"));
    // Changes the count only; points already stored keep their level bytes.
    m_numChan = n;
}

void CToneCarpet::setNumSamples(int n)
{
    if (n < 0)
        n = 0;
    m_numSamples = n;
    // Must keep the vector as long as m_numSamples says, because serialize indexes it by that
    // count.
    m_samples.resize(size_t(n));
}

namespace {
// Returns true because false from serialize means cancelled; a caller recognises the refusal by
// the stream status.
bool toneCarpetRefuse(CSerializer& ser, const QString& why)
{
    qWarning().noquote() << QStringLiteral("CToneCarpet::serialize - damaged tone carpet refused: ") + why;
    ser.setReadCorrupt();
    return true;
}
} // namespace

bool CToneCarpet::serialize(CSerializer& ser, CBackgrWorkProt* prot)
{
    if (ser.isStoring()) {
        int numChan = m_numChan;
        int numSamples = m_numSamples;
        ser.serInt32(numChan);
        ser.serInt32(numSamples);
        for (int i = 0; i < numSamples; ++i) {
            CToneCarpetSample& s = m_samples[size_t(i)];
            int count = int(s.points.size());
            ser.serInt32(count);
            for (CToneCarpetPoint& p : s.points) {
                for (int c = 0; c < numChan; ++c) {
                    ser.serBYTE(p.level[c]);
                    ser.serBYTE(p.onsetLevel[c]);
                }
                for (std::uint8_t& b : p.ot)
                    ser.serBYTE(b);
                unsigned short bin = static_cast<unsigned short>(p.bin);
                ser.serUSHORT(bin);
            }
            // Reported after the sample but with its own index, so 4 samples give 0, 0.25, 0.5 and
            // 0.75, never 1.
            if (prot && !prot->setProgress(double(i) / double(numSamples)))
                return false;
        }
        return true;
    }

    int numChan = 0;
    int numSamples = 0;
    ser.serInt32(numChan);
    ser.serInt32(numSamples);
    if (!ser.isStreamOk())
        return toneCarpetRefuse(ser, QStringLiteral("the stream ends in the header"));
    if (numChan != 1 && numChan != 2)
        return toneCarpetRefuse(ser, QStringLiteral("channel count %1 (must be 1 or 2)").arg(numChan));
    // A sample takes at least its 4-byte point count.
    if (!ser.canReadCount(numSamples, 4))
        return toneCarpetRefuse(ser, QStringLiteral("%1 samples do not fit into the stream").arg(numSamples));
    // The stored size of a point, 20 bytes for mono and 22 for stereo. Each point count is checked
    // against it before points is resized, so a damaged count cannot cause a huge allocation.
    const int pointBytes = 2 * numChan + 16 + 2;
    std::vector<CToneCarpetSample> samples(static_cast<size_t>(numSamples));
    for (int i = 0; i < numSamples; ++i) {
        int count = 0;
        ser.serInt32(count);
        if (!ser.isStreamOk() || !ser.canReadCount(count, pointBytes))
            return toneCarpetRefuse(ser, QStringLiteral("sample %1 with %2 points does not fit into the stream")
                                             .arg(i)
                                             .arg(count));
        std::vector<CToneCarpetPoint>& points = samples[size_t(i)].points;
        points.resize(size_t(count));
        for (CToneCarpetPoint& p : points) {
            p.level[1] = 0;
            p.onsetLevel[1] = 0;
            for (int c = 0; c < numChan; ++c) {
                ser.serBYTE(p.level[c]);
                ser.serBYTE(p.onsetLevel[c]);
            }
            for (std::uint8_t& b : p.ot)
                ser.serBYTE(b);
            unsigned short bin = 0;
            ser.serUSHORT(bin);
            // Larger values would turn negative in the signed 16-bit field.
            if (bin > 32767)
                return toneCarpetRefuse(ser, QStringLiteral("sample %1 holds the bin %2").arg(i).arg(bin));
            p.bin = std::int16_t(bin);
        }
        // One check after the whole sample suffices, as the loop length is already bounded and the
        // points read are still local.
        if (!ser.isStreamOk())
            return toneCarpetRefuse(ser, QStringLiteral("the stream ends in sample %1").arg(i));
        if (prot && !prot->setProgress(double(i) / double(numSamples)))
            return false;
    }
    m_numChan = numChan;
    m_numSamples = numSamples;
    m_samples.swap(samples);
    return true;
}
