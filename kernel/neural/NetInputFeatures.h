#pragma once

#include "neural/FeatureMatrix.h"

#include <QString>

#include <array>
#include <memory>

class CBackgrWorkProt;
class ToneRecog;

// The pitch-by-time matrices that the neural networks read, computed from
// the tone recognition of a recording. Each matrix has a letter:
//   "a" d-ampl    21..125  sum of the ten tone-profile bins of the pitch
//   "A" d-rAmpl   21..125  the pitch's value in the chromatic profile
//   "b" d-hsAmpl  21..125  the high-speed semitone amplitude
//   "p" d-pitch   21..125  centre of the strongest tone-profile bin minus the pitch
//   "c" d-carpet  21..108  sum of the decoded carpet bins of the pitch
//   "q" d-carpetP 21..108  centre of the strongest carpet bin minus the pitch
class NetInputFeatures
{
public:
    enum Kind { Ampl, RAmpl, HsAmpl, Pitch, Carpet, CarpetP, KindCount };

    NetInputFeatures() = default;
    NetInputFeatures(const NetInputFeatures&) = delete;
    NetInputFeatures& operator=(const NetInputFeatures&) = delete;

    // Releases the previous matrices, creates those whose letter occurs in
    // letters (case-sensitive) and fills them sample by sample. False when
    // the protocol reported cancellation (every matrix released then).
    bool calc(ToneRecog* toneRecog, const QString& letters, CBackgrWorkProt* prot);
    // Saves every computed matrix, in the order of the kinds, to basePath +
    // "." + its name; stops with false at the first failure.
    bool save(const QString& basePath) const;
    void release();

    // The matrix of a kind; null when not computed.
    const FeatureMatrix* matrix(Kind kind) const { return m_matrices[size_t(kind)].get(); }

    static const char* name(Kind kind);
    static char letter(Kind kind);

private:
    std::array<std::unique_ptr<FeatureMatrix>, KindCount> m_matrices;
};
