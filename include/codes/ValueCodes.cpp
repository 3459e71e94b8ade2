#include "codes/ValueCodes.h"

#include "tools/Tools.h"

#include <cmath>

namespace valueCodes {

namespace detail {
double linear16Value[4][65536];
Code8Tables linear8[3];
Code8Tables cubic8;
double cubic8Threshold[254];
} // namespace detail

namespace {

// Decode table of a linear coding: n + 2 entries (n = 65534 or 254).
void valueCodesFillLinear(double* value, int n, double lo, double hi, bool periodic)
{
    for (int k = 0; k < n; ++k)
        value[k] = lo + k * (hi - lo) / n;
    value[n] = hi;
    value[n + 1] = hi;
    if (std::fabs(lo) == hi)
        value[n / 2] = 0.0;
    if (periodic)
        value[0] = hi;
}

// sign(f) * |f|^3 (the product keeps the sign of f).
double valueCodesCube(double f)
{
    return f * f * f;
}

template <typename Encode>
void valueCodesFillCodeTables(Code8Tables& t, Encode code)
{
    const double* v = t.value;
    for (int a = 0; a < 256; ++a) {
        t.absolute[a] = code(std::fabs(v[a]));
        for (int b = 0; b < 256; ++b) {
            t.sum[a][b] = code(v[a] + v[b]);
            t.difference[a][b] = code(v[a] - v[b]);
            t.mean[a][b] = code((v[a] + v[b]) * 0.5);
        }
    }
}

} // namespace

void buildTables()
{
    for (int c = 0; c < linearCode16::codingCount; ++c) {
        valueCodesFillLinear(detail::linear16Value[c], linearCode16::maxCode, linearCode16::minValue(c),
                             linearCode16::maxValue(c), linearCode16::isPeriodic(c));
    }

    for (int c = 0; c < linearCode8::codingCount; ++c) {
        Code8Tables& t = detail::linear8[c];
        valueCodesFillLinear(t.value, linearCode8::maxCode, linearCode8::minValue(c), linearCode8::maxValue(c),
                             linearCode8::isPeriodic(c));
        valueCodesFillCodeTables(t, [c](double x) { return linearCode8::encode(c, x); });
    }

    // Cubic coding: values and thresholds first (encode reads the thresholds).
    Code8Tables& cubic = detail::cubic8;
    for (int i = 0; i <= 254; ++i)
        cubic.value[i] = valueCodesCube((i - 127) / 127.0);
    cubic.value[0] = -1.0;
    cubic.value[127] = 0.0;
    cubic.value[254] = 1.0;
    cubic.value[255] = 1.0;
    for (int i = 0; i < cubicCode8::thresholdCount; ++i)
        detail::cubic8Threshold[i] = valueCodesCube((i - 127 + 0.5) / 127.0);
    valueCodesFillCodeTables(cubic, [](double x) { return cubicCode8::encode(x); });
}

} // namespace valueCodes

// The tables are built by the tools unit's start-up routine. Calling it from
// here too makes sure that it runs (and the tools unit is linked) in every
// program that uses the codings, whichever unit initialises first.
[[maybe_unused]] static const bool valueCodesStaticInitDone = (initTools(), true);
