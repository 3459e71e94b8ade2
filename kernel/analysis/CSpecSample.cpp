/*
 * Keeps a spectrum sample as compact codes and converts to real values only on access. Scaling
 * therefore decodes and encodes every amplitude again, and repeated scaling adds up rounding
 * errors.
 */
#include "analysis/CSpecSample.h"

#include "codes/ValueCodes.h"
#include "tools/Err.h"

#include <algorithm>

CSpecSample::CSpecSample()
    : values(1)
{
}

void CSpecSample::resize(int n)
{
    // Limited before the cast, since a negative int would become a huge size_t.
    values.resize(static_cast<size_t>(std::max(0, n)));
}

void CSpecSample::copyFrom(const CSpecSample& other)
{
    // The copy writes into the existing elements and does not grow the vector.
    if (other.values.size() != values.size())
        ERR(QStringLiteral("CSpecSample::copyFrom - Invalid sizes"));
    std::copy(other.values.begin(), other.values.end(), values.begin());
}

void CSpecSample::clearValues(bool amplitude, bool phase, bool deviation)
{
    // The codes of 0 are not zero bytes, so the fields cannot simply be zero-filled.
    for (Element& e : values) {
        if (amplitude)
            e.ampl = cubicCode8::zeroCode;
        if (phase)
            e.phase = phaseCode8::zeroCode;
        if (deviation)
            e.dev = linearCode16::zeroCode;
    }
}

void CSpecSample::scaleAmpl(double factor)
{
    const double* value = cubicCode8::decodeTable();
    for (Element& e : values)
        e.ampl = cubicCode8::encode(factor * value[e.ampl]);
}

double CSpecSample::ampl(int i) const
{
    return cubicCode8::decode(values[static_cast<size_t>(i)].ampl);
}

double CSpecSample::phase(int i) const
{
    return phaseCode8::decode(values[static_cast<size_t>(i)].phase);
}

double CSpecSample::dev(int i) const
{
    return linearCode16::decode(linearCode16::Signed60, values[static_cast<size_t>(i)].dev);
}
