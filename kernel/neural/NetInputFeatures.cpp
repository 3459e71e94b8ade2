/*
 * Builds the input matrices of the network from the cached spectra of a tone recognition, one
 * column per time sample, and saves them to files. A string of letters selects which matrices calc
 * allocates; a null matrix then switches off its part of the sample loop, including the fetching
 * of cache samples that nothing else needs. Sources with ten bins per semitone are either summed
 * into a strength per pitch or reduced to the offset of the strongest bin. After a cancelled run
 * no matrix is left, so save writes nothing.
 */
#include "neural/NetInputFeatures.h"

#include "analysis/ToneRecog.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "codes/ValueCodes.h"

#include <vector>

namespace {

// Row 0 is pitch 21 in every matrix. The upper limits give 105 rows up to pitch 125 and 88 rows up
// to pitch 108.
constexpr int netInputFeatures_lowPitch = 21;
constexpr int netInputFeatures_highPitch = 125;
constexpr int netInputFeatures_highCarpetPitch = 108;

// Indexed by Kind, so the entries must stay in the order of that enumeration.
const struct NetInputFeaturesKindInfo
{
    const char* name;
    char letter;
    int maxPitch;
} netInputFeatures_kinds[NetInputFeatures::KindCount] = {
    {"d-ampl", 'a', netInputFeatures_highPitch},    {"d-rAmpl", 'A', netInputFeatures_highPitch},
    {"d-hsAmpl", 'b', netInputFeatures_highPitch},  {"d-pitch", 'p', netInputFeatures_highPitch},
    {"d-carpet", 'c', netInputFeatures_highCarpetPitch}, {"d-carpetP", 'q', netInputFeatures_highCarpetPitch}};

// The index of the strongest of the ten bins from first on (the lowest of
// equal ones), or -1 when none is above 0.
template <typename Value>
int netInputFeatures_strongestBin(int first, int size, Value value)
{
    int best = -1;
    float bestValue = 0.0f;
    for (int b = first; b < first + 10 && b < size; ++b) {
        const float v = float(value(b));
        // The strict comparison keeps the lowest of equal bins, and starting from 0 makes a silent
        // semitone return -1.
        if (v > bestValue) {
            bestValue = v;
            best = b;
        }
    }
    return best;
}

} // namespace

const char* NetInputFeatures::name(Kind kind)
{
    return netInputFeatures_kinds[kind].name;
}

char NetInputFeatures::letter(Kind kind)
{
    return netInputFeatures_kinds[kind].letter;
}

void NetInputFeatures::release()
{
    for (auto& m : m_matrices)
        m.reset();
}

bool NetInputFeatures::calc(ToneRecog* tr, const QString& letters, CBackgrWorkProt* prot)
{
    // Matrices of an earlier run go first, so a kind that is not requested this time does not keep
    // old data.
    release();
    const int numSamples = tr->numSamples();
    for (int k = 0; k < KindCount; ++k) {
        // The letters are case-sensitive: 'a' and 'A' select different matrices. Letters that are
        // not in the table have no effect.
        if (letters.contains(QLatin1Char(netInputFeatures_kinds[k].letter)))
            m_matrices[size_t(k)].reset(new FeatureMatrix(QLatin1String(netInputFeatures_kinds[k].name), numSamples,
                                                          netInputFeatures_lowPitch, netInputFeatures_kinds[k].maxPitch));
    }
    FeatureMatrix* ampl = m_matrices[Ampl].get();
    FeatureMatrix* rAmpl = m_matrices[RAmpl].get();
    FeatureMatrix* hsAmpl = m_matrices[HsAmpl].get();
    FeatureMatrix* pitch = m_matrices[Pitch].get();
    FeatureMatrix* carpet = m_matrices[Carpet].get();
    FeatureMatrix* carpetP = m_matrices[CarpetP].get();
    if (!ampl && !rAmpl && !hsAmpl && !pitch && !carpet && !carpetP)
        return true;

    const int minPitch = tr->minPitch();
    const COTProfileFormat& format = tr->otFormatT1();
    const double* decode = cubicCode8::decodeTable();
    std::vector<double> hs;
    // All matrices are filled in one pass, so that two of them using the same cache sample fetch
    // it once per time step.
    for (int s = 0; s < numSamples; ++s) {
        const CToneProfileCacheSample* profile =
            ampl || pitch ? tr->getToneProfileCacheSample(s, -1, true, true) : nullptr;
        const CChromProfileCacheSample* chrom = rAmpl ? tr->getChromProfileCacheSample(s) : nullptr;
        const CCarpetCacheSample* carpetSample = carpet || carpetP ? tr->getCarpetEcoCacheSample(s) : nullptr;

        if (ampl) {
            const std::vector<double>& bins = profile->profile;
            for (int b = 0; b < int(bins.size()); ++b) {
                // Ten bins make one semitone. With minPitch 21, bins 30 to 39 all map to pitch 24,
                // row 3, and add up in that cell.
                const int p = minPitch + b / 10;
                // The recognition's pitch range may be wider than the matrix; bins outside the
                // rows are skipped.
                if (p >= netInputFeatures_lowPitch && p <= netInputFeatures_highPitch)
                    ampl->row(p - netInputFeatures_lowPitch)[s] += float(bins[size_t(b)]);
            }
        }
        if (rAmpl) {
            for (int j = 0; j < int(chrom->ampl.size()); ++j) {
                const int p = minPitch + j;
                if (p >= netInputFeatures_lowPitch && p <= netInputFeatures_highPitch)
                    rAmpl->setValue(p - netInputFeatures_lowPitch, s, chrom->ampl[size_t(j)]);
            }
        }
        if (hsAmpl) {
            tr->getHighspeedSemitoneAmpl(s, -1, hs);
            for (int j = 0; j < int(hs.size()); ++j) {
                const int p = minPitch + j;
                if (p >= netInputFeatures_lowPitch && p <= netInputFeatures_highPitch)
                    hsAmpl->setValue(p - netInputFeatures_lowPitch, s, float(hs[size_t(j)]));
            }
        }
        if (pitch) {
            const std::vector<double>& bins = profile->profile;
            for (int p = netInputFeatures_lowPitch; p <= netInputFeatures_highPitch; ++p) {
                const int j = p - minPitch;
                // Pitches that the recognition does not cover keep the cell value 0.
                if (j < 0 || j >= tr->numExtPitches())
                    continue;
                const int b = netInputFeatures_strongestBin(j * 10, int(bins.size()),
                                                            [&](int i) { return bins[size_t(i)]; });
                // Stores the distance of the strongest bin's centre from the nominal pitch: a
                // centre of 60.25 in the row of pitch 60 gives 0.25. A silent semitone stays 0,
                // which looks the same as a tone exactly in tune.
                if (b >= 0)
                    pitch->setValue(p - netInputFeatures_lowPitch, s, float(format.binCenter(b) - p));
            }
        }
        if (carpet) {
            const std::vector<std::uint8_t>& bytes = carpetSample->level;
            for (int b = 0; b < int(bytes.size()); ++b) {
                const int p = minPitch + b / 10;
                // The bytes are codes, so each is decoded before it is added; summing the codes
                // themselves would give a different quantity.
                if (p >= netInputFeatures_lowPitch && p <= netInputFeatures_highCarpetPitch)
                    carpet->row(p - netInputFeatures_lowPitch)[s] += float(decode[bytes[size_t(b)]]);
            }
        }
        if (carpetP) {
            const std::vector<std::uint8_t>& bytes = carpetSample->level;
            for (int p = netInputFeatures_lowPitch; p <= netInputFeatures_highCarpetPitch; ++p) {
                const int j = p - minPitch;
                if (j < 0 || j >= tr->numPitches())
                    continue;
                const int b = netInputFeatures_strongestBin(j * 10, int(bytes.size()),
                                                            [&](int i) { return decode[bytes[size_t(i)]]; });
                if (b >= 0)
                    carpetP->setValue(p - netInputFeatures_lowPitch, s, float(format.binCenter(b) - p));
            }
        }

        // Each fetched sample is released with the same arguments it was requested with, and
        // before the progress check, so that a cancelled run leaves none locked.
        if (profile)
            tr->unlockToneProfileCacheSample(profile, -1, true, true);
        if (chrom)
            tr->unlockChromProfileCacheSample(chrom);
        if (carpetSample)
            tr->unlockCarpetEcoCacheSample(carpetSample);
        // A false result from setProgress cancels the run. The partly filled matrices are dropped,
        // so callers never see columns that were not computed.
        if (prot && !prot->setProgress(double(s) / double(numSamples))) {
            release();
            return false;
        }
    }
    return true;
}

// Each existing matrix goes to its own file, for example base path "x" and "d-pitch" give
// "x.d-pitch". The first failure ends the loop, and files written before it remain.
bool NetInputFeatures::save(const QString& basePath) const
{
    for (const auto& m : m_matrices) {
        if (m && !m->save(basePath + QLatin1Char('.') + m->name()))
            return false;
    }
    return true;
}
