/*
 * Divides a pitch range into equal bins and tabulates how many bins separate a fundamental from
 * its harmonics. Both init methods end in the same code, which sets the bin fields first and then
 * refills the tables, because these are computed from step. buildOTMap combines the tables of two
 * scales to list, for each extended source bin, the fundamentals it could belong to.
 */
#include "analysis/COTProfileFormat.h"

#include "analysis/PitchHelpers.h"
#include "tools/Err.h"
#include "tools/Tools.h"

COTProfileFormat::COTProfileFormat()
    : offset(60.0), step(1.0), numBins(1), numExtBins(1), stdPitchFrq(440.0), otOffset{}, otDist{}, otOffsetFine{}
{
    computeOvertoneTables();
}

void COTProfileFormat::initExtToneScala(int minPitch, int maxPitch, int maxExtPitch, int pitchesPerTone,
                                        double stdPitchFrq)
{
    if (maxPitch < minPitch || maxExtPitch < maxPitch)
        ERR(QStringLiteral("COTProfileFormat::initExtToneScala - Invalid pitch area"));
    if (pitchesPerTone <= 0)
        ERR(QStringLiteral("COTProfileFormat::initExtToneScala - Invalid pitches-per-tone-value"));
    if (!(stdPitchFrq > 0.0))
        ERR(QStringLiteral("COTProfileFormat::initExtToneScala - Invalid std-pitch-frequency"));
    // Half a semitone lower, so that the bins of a semitone lie evenly around its whole pitch:
    // minPitch 60 with 10 bins per semitone puts bins 0 .. 9 on 59.5 .. 60.5.
    offset = minPitch - 0.5;
    step = 1.0 / pitchesPerTone;
    numBins = (maxPitch - minPitch + 1) * pitchesPerTone;
    numExtBins = (maxExtPitch - minPitch + 1) * pitchesPerTone;
    this->stdPitchFrq = stdPitchFrq;
    computeOvertoneTables();
}

void COTProfileFormat::initToneScala(int minPitch, int maxPitch, int pitchesPerTone, double stdPitchFrq)
{
    if (maxPitch < minPitch)
        ERR(QStringLiteral("COTProfileFormat::initToneScala - Invalid pitch area"));
    if (pitchesPerTone <= 0)
        ERR(QStringLiteral("COTProfileFormat::initToneScala - Invalid pitches-per-tone-value"));
    if (!(stdPitchFrq > 0.0))
        ERR(QStringLiteral("COTProfileFormat::initToneScala - Invalid std-pitch-frequency"));
    initExtToneScala(minPitch, maxPitch, maxPitch, pitchesPerTone, stdPitchFrq);
}

int COTProfileFormat::binOfPitch(double p) const
{
    // Subtracting 0.5 makes rounding choose the nearest bin centre: with offset 59.5 and step 0.1,
    // pitch 60.07 gives 5.7 - 0.5 = 5.2, bin 5. The result is not limited to existing bins.
    return roundToInt((p - offset) / step - 0.5);
}

bool COTProfileFormat::operator==(const COTProfileFormat& o) const
{
    return offset == o.offset && step == o.step && numBins == o.numBins && numExtBins == o.numExtBins &&
           stdPitchFrq == o.stdPitchFrq && otOffset == o.otOffset && otDist == o.otDist &&
           otOffsetFine == o.otOffsetFine;
}

void COTProfileFormat::computeOvertoneTables()
{
    for (int h = 0; h < numHarmonics; ++h) {
        const double s = semitonesFromRatio(h + 1);
        otOffset[size_t(h)] = roundToInt(s / step);
        otOffsetFine[size_t(h)] = roundToInt(s / step * 1001.0);
    }
    // Rounded once from the frequency ratio itself, so an entry can differ by a bin from the
    // difference of two otOffset values.
    for (int j = 1; j <= numHarmonics; ++j)
        for (int b = 1; b <= numHarmonics; ++b)
            otDist[size_t(j - 1)][size_t(b - 1)] = b > j ? roundToInt(semitonesFromRatio(double(b) / j) / step) : 0;
}

void buildOTMap(const COTProfileFormat& src, const COTProfileFormat& dst, COTMap& map)
{
    map.assign(size_t(src.numExtBins), {});
    for (int i = 0; i < src.numExtBins; ++i) {
        std::vector<COTMapEntry>& list = map[size_t(i)];
        // May lie outside the target scale; only the fundamental derived from it must be inside.
        const int dstBin = roundToInt((src.binCenter(i) - dst.offset) / dst.step - 0.5);
        for (int h = 0; h < COTProfileFormat::numHarmonics; ++h) {
            // Fundamentals are limited to numBins although i runs to numExtBins, so bins of the
            // extension count only as higher harmonics.
            const int fS = i - src.otOffset[size_t(h)];
            if (fS < 0 || fS >= src.numBins)
                continue;
            const int fD = dstBin - dst.otOffset[size_t(h)];
            if (fD < 0 || fD >= dst.numBins)
                continue;
            list.push_back(COTMapEntry{h, fS, fD});
        }
    }
}
