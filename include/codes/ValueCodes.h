#pragma once

// Value coding tables. Large data (spectra, tone carpets, onset
// data) store values as 8-bit or 16-bit codes; sums, differences and means of
// 8-bit coded values are one table lookup.
//
//   linearCode16  four 16-bit linear codings (decode tables and encode factors)
//   linearCode8   three 8-bit linear codings, the third is phaseCode8
//   phaseCode8    the periodic 8-bit coding of -pi .. pi (linearCode8 coding 2)
//   cubicCode8    8-bit coding of -1 .. 1 whose values are cubes of the
//                 signed distance from the middle code 127
//
// The tables are built once by initTools() (tools/Tools.h) during static
// initialisation, before main, and are constant afterwards: every function
// here may be called from any thread without locking. Code that runs before
// main in another unit must call initTools() before using them.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace valueCodes {

constexpr double pi = 3.141592653589793;

// Tables of one 8-bit coding: decode values, and the codes of the absolute
// value, of the sum, the difference and the mean of two coded values (the
// two-code tables are indexed [first code][second code]).
struct Code8Tables
{
    double value[256];
    std::uint8_t absolute[256];
    std::uint8_t sum[256][256];
    std::uint8_t difference[256][256];
    std::uint8_t mean[256][256];
};

// Builds every table. Called by initTools(); call that instead.
void buildTables();

namespace detail {
// Storage, filled by buildTables() and read-only afterwards. Zero-initialised
// plain arrays: no constructor runs at start-up.
extern double linear16Value[4][65536];
extern Code8Tables linear8[3];
extern Code8Tables cubic8;
extern double cubic8Threshold[254];
} // namespace detail

} // namespace valueCodes

// ---------------------------------------------------------------------------
// 16-bit linear codings
// ---------------------------------------------------------------------------
namespace linearCode16 {

enum Coding : int {
    Signed1 = 0,   // -1 .. 1
    Signed60 = 1,  // -60 .. 60 (frequency deviation in Hz)
    Phase = 2,     // -pi .. pi, periodic
    Signed150 = 3, // -150 .. 150
};
constexpr int codingCount = 4;
constexpr int maxCode = 65534;    // the code of the range's maximum (65535 is a spare meaning max too)
constexpr int tableSize = 65536;
constexpr std::uint16_t zeroCode = 32767; // decodes to exactly 0 in every coding here

constexpr double minValue(int coding)
{
    return coding == 0 ? -1.0 : coding == 1 ? -60.0 : coding == 2 ? -valueCodes::pi : -150.0;
}
constexpr double maxValue(int coding)
{
    return coding == 0 ? 1.0 : coding == 1 ? 60.0 : coding == 2 ? valueCodes::pi : 150.0;
}
constexpr bool isPeriodic(int coding)
{
    return coding == Phase;
}
// 65534 / (max - min).
constexpr double encodeFactor(int coding)
{
    return double(maxCode) / (maxValue(coding) - minValue(coding));
}

// The table of 65536 decoded values.
inline const double* decodeTable(int coding)
{
    return valueCodes::detail::linear16Value[coding];
}
inline double decode(int coding, std::uint16_t code)
{
    return valueCodes::detail::linear16Value[coding][code];
}

// The code of x. Non-periodic: x <= min gives 0, x >= max gives 65534, else
// truncate((x - min) * factor + 0.5). Periodic: x - min is first folded into
// [0, max - min) without clamping (max wraps to code 0). NaN gives 0.
inline std::uint16_t encode(int coding, double x)
{
    const double lo = minValue(coding);
    const double hi = maxValue(coding);
    if (isPeriodic(coding)) {
        const double period = hi - lo;
        double w = std::fmod(x - lo, period);
        if (w < 0)
            w += period;
        if (!(w >= 0))
            return 0;
        return std::uint16_t(w * encodeFactor(coding) + 0.5);
    }
    if (!(x > lo))
        return 0;
    if (x >= hi)
        return std::uint16_t(maxCode);
    return std::uint16_t((x - lo) * encodeFactor(coding) + 0.5);
}

} // namespace linearCode16

// ---------------------------------------------------------------------------
// 8-bit linear codings
// ---------------------------------------------------------------------------
namespace linearCode8 {

enum Coding : int {
    Unit = 0,    // 0 .. 1
    Signed1 = 1, // -1 .. 1
    Phase = 2,   // -pi .. pi, periodic (phaseCode8)
};
constexpr int codingCount = 3;
constexpr int maxCode = 254; // the code of the range's maximum (255 is a spare meaning max too)

constexpr double minValue(int coding)
{
    return coding == 0 ? 0.0 : coding == 1 ? -1.0 : -valueCodes::pi;
}
constexpr double maxValue(int coding)
{
    return coding == 0 ? 1.0 : coding == 1 ? 1.0 : valueCodes::pi;
}
constexpr bool isPeriodic(int coding)
{
    return coding == Phase;
}
// 254 / (max - min).
constexpr double encodeFactor(int coding)
{
    return double(maxCode) / (maxValue(coding) - minValue(coding));
}

inline const valueCodes::Code8Tables& tables(int coding)
{
    return valueCodes::detail::linear8[coding];
}
// The table of 256 decoded values.
inline const double* decodeTable(int coding)
{
    return valueCodes::detail::linear8[coding].value;
}
inline double decode(int coding, std::uint8_t code)
{
    return valueCodes::detail::linear8[coding].value[code];
}

// The code of x. Codings 0 and 1: x <= min gives 0, x >= max gives 254, else
// truncate((x - min) * factor + 0.5). Phase: w = fmod(x + pi, 2 pi) (plus 2 pi
// when negative), truncate(w * factor + 0.5), no clamping (pi wraps to 0).
// NaN gives 0.
inline std::uint8_t encode(int coding, double x)
{
    const double lo = minValue(coding);
    const double hi = maxValue(coding);
    if (isPeriodic(coding)) {
        const double period = 2.0 * valueCodes::pi;
        double w = std::fmod(x + valueCodes::pi, period);
        if (w < 0)
            w += period;
        if (!(w >= 0))
            return 0;
        return std::uint8_t(w * encodeFactor(coding) + 0.5);
    }
    if (!(x > lo))
        return 0;
    if (x >= hi)
        return std::uint8_t(maxCode);
    return std::uint8_t((x - lo) * encodeFactor(coding) + 0.5);
}

// Codes of |v[a]|, v[a] + v[b], v[a] - v[b] and (v[a] + v[b]) / 2.
inline std::uint8_t absolute(int coding, std::uint8_t a)
{
    return valueCodes::detail::linear8[coding].absolute[a];
}
inline std::uint8_t sum(int coding, std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::linear8[coding].sum[a][b];
}
inline std::uint8_t difference(int coding, std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::linear8[coding].difference[a][b];
}
inline std::uint8_t mean(int coding, std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::linear8[coding].mean[a][b];
}

} // namespace linearCode8

// ---------------------------------------------------------------------------
// 8-bit phase coding (linearCode8 coding 2)
// ---------------------------------------------------------------------------
namespace phaseCode8 {

constexpr int coding = linearCode8::Phase;
constexpr int maxCode = 254;
constexpr std::uint8_t zeroCode = 127; // phase 0
constexpr double encodeFactor = linearCode8::encodeFactor(linearCode8::Phase); // 254 / (2 pi)

inline const valueCodes::Code8Tables& tables()
{
    return valueCodes::detail::linear8[coding];
}
// The table of 256 decoded angles; code 0 (and 254, 255) decode to pi.
inline const double* decodeTable()
{
    return valueCodes::detail::linear8[coding].value;
}
inline double decode(std::uint8_t code)
{
    return valueCodes::detail::linear8[coding].value[code];
}
// The code of the angle x (any value; folded into -pi .. pi; pi and -pi give 0).
inline std::uint8_t encode(double x)
{
    return linearCode8::encode(coding, x);
}
inline std::uint8_t absolute(std::uint8_t a)
{
    return valueCodes::detail::linear8[coding].absolute[a];
}
inline std::uint8_t sum(std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::linear8[coding].sum[a][b];
}
inline std::uint8_t difference(std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::linear8[coding].difference[a][b];
}
inline std::uint8_t mean(std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::linear8[coding].mean[a][b];
}

} // namespace phaseCode8

// ---------------------------------------------------------------------------
// 8-bit cubic coding of -1 .. 1
// ---------------------------------------------------------------------------
namespace cubicCode8 {

constexpr int maxCode = 254;           // the code of 1 (255 is a spare meaning 1 too)
constexpr std::uint8_t zeroCode = 127; // the code of 0
constexpr int thresholdCount = 254;

inline const valueCodes::Code8Tables& tables()
{
    return valueCodes::detail::cubic8;
}
// The table of 256 decoded values: sign(f) |f|^3 with f = (code - 127) / 127;
// 0 -> -1, 127 -> 0, 254 and 255 -> 1.
inline const double* decodeTable()
{
    return valueCodes::detail::cubic8.value;
}
inline double decode(std::uint8_t code)
{
    return valueCodes::detail::cubic8.value[code];
}
// The 254 thresholds between neighbouring codes: threshold[i] is the cube of
// (i - 127 + 0.5) / 127 (with its sign).
inline const double* thresholds()
{
    return valueCodes::detail::cubic8Threshold;
}
// The code of x: the number of thresholds that are <= x (0 .. 254; below -1
// gives 0, above 1 gives 254).
inline std::uint8_t encode(double x)
{
    const double* t = valueCodes::detail::cubic8Threshold;
    return std::uint8_t(std::upper_bound(t, t + thresholdCount, x) - t);
}
inline std::uint8_t absolute(std::uint8_t a)
{
    return valueCodes::detail::cubic8.absolute[a];
}
inline std::uint8_t sum(std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::cubic8.sum[a][b];
}
inline std::uint8_t difference(std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::cubic8.difference[a][b];
}
inline std::uint8_t mean(std::uint8_t a, std::uint8_t b)
{
    return valueCodes::detail::cubic8.mean[a][b];
}

} // namespace cubicCode8
