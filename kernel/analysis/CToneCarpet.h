#pragma once

#include "analysis/ToneProfiles.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CBackgrWorkProt;
class CSerializer;

// One tone of a carpet sample, 22 bytes: per channel the amplitude and onset
// amplitude codes (cubicCode8; channel 1 holds code 0, the value -1, in a
// mono carpet), the overtone shape (codes of the relative amplitudes of
// harmonics 1 .. 16, unit norm) and the bin of scale T0 (tenths of a
// semitone on the 440 Hz grid).
struct CToneCarpetPoint
{
    // All zero bytes except the shape {1, 0, ..., 0}.
    CToneCarpetPoint();

    std::uint8_t level[2];
    std::uint8_t onsetLevel[2];
    std::uint8_t ot[16];
    std::int16_t bin;
};

static_assert(sizeof(CToneCarpetPoint) == 22, "a carpet point takes 22 bytes");

// The tones sounding in one spectrum sample, by increasing bin, at most one
// point per bin.
class CToneCarpetSample
{
public:
    // One set of OT rows per channel (channel 1 null for mono).
    using Channels = std::array<const COTRows*, 2>;

    // Rebuilds the points from the OT rows of the tone profile (A) and of the
    // onset profile (B), all over the bins of scale T0. Fatal when A[0] or
    // B[0] is missing, when only one of A[1], B[1] is given or when the row
    // counts differ.
    void setFromProfiles(const Channels& A, const Channels& B);

    std::vector<CToneCarpetPoint> points;
};

// The tone carpet of a recording: for every spectrum sample the tones
// sounding in it with their amplitude, onset amplitude and overtone shape.
// Filled by ToneRecog::calcCarpet; different samples may be written by
// different threads at once.
class CToneCarpet
{
public:
    // One channel, one empty sample.
    CToneCarpet();

    int numChan() const { return m_numChan; }
    int numSamples() const { return m_numSamples; }
    // n must be 1 or 2 (fatal otherwise).
    void setNumChan(int n);
    // New samples are empty; surplus samples are dropped. n < 0 counts as 0.
    void setNumSamples(int n);

    CToneCarpetSample& sample(int i) { return m_samples[std::size_t(i)]; }
    const CToneCarpetSample& sample(int i) const { return m_samples[std::size_t(i)]; }

    // int32 numChan, int32 numSamples, per sample int32 point count and per
    // point the level and onset bytes of each channel, 16 shape bytes and the
    // bin as unsigned 16 bits. prot (may be null) gets i / numSamples after
    // each sample; false when it reports cancellation.
    //
    // Reading is all or nothing: a damaged carpet (channel count not 1 or 2,
    // counts larger than the bytes left, a bin outside 0 .. 32767, a short
    // stream) is refused with a warning, the stream status becomes
    // ReadCorruptData and the carpet stays as it was; a cancelled read also
    // leaves it unchanged. Returns true unless cancelled.
    bool serialize(CSerializer& ser, CBackgrWorkProt* prot);

private:
    int m_numChan = 1;
    int m_numSamples = 1;
    std::vector<CToneCarpetSample> m_samples;
};
