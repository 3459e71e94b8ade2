/*
 * Converts values to pixels with one linear formula and finds ruler lines that are far enough
 * apart to be readable. The ruler search tries spacings from fine to coarse, takes the first that
 * meets both distances, and then walks from s0 towards s1 in help steps. Every accepted line adds
 * one entry to each output list, so equal indices belong together. init must have set unequal
 * bounds, since all conversions divide by their difference.
 */
#include "tools/CPixelScale.h"

#include "tools/Err.h"
#include "tools/Tools.h"

#include <cmath>

void CPixelScale::init(int p0, int p1, double sa, double sb)
{
    if (p0 >= p1)
        ERR(QStringLiteral("CPixelScale::init - Invalid pixel range"));
    if (sa == sb)
        ERR(QStringLiteral("CPixelScale::init - Invalid scale range"));
    m_pix0 = p0;
    m_pix1 = p1;
    m_s0 = sa;
    m_s1 = sb;
}

int CPixelScale::getPixel(double v) const
{
    return m_pix0 + roundToInt(double(m_pix1 - m_pix0) / (m_s1 - m_s0) * (v - m_s0));
}

double CPixelScale::getPixelF(double v) const
{
    return m_pix0 + double(m_pix1 - m_pix0) / (m_s1 - m_s0) * (v - m_s0);
}

void CPixelScale::calcScaleLines(bool use1, bool use2, bool use5, int minExp, int maxExp,
                                 int minHelpPixels, int minMainPixels, std::vector<int>& pixels,
                                 std::vector<int>& kinds, std::vector<double>& values, int& decimals,
                                 int& mainStep, std::vector<double>* exactPixels) const
{
    if (minExp > maxExp)
        ERR(QStringLiteral("CPixelScale::calcScaleLines - Invalid exp range"));
    if (minHelpPixels < 1)
        ERR(QStringLiteral("CPixelScale::calcScaleLines - Invalid min help-pixel distance"));
    if (minMainPixels < 1)
        ERR(QStringLiteral("CPixelScale::calcScaleLines - Invalid min main-pixel distance"));

    pixels.clear();
    kinds.clear();
    values.clear();
    if (exactPixels)
        exactPixels->clear();
    decimals = 0;
    mainStep = 1;
    if (!use1 && !use2 && !use5)
        return;

    struct StepKind {
        int step;
        int helpCount;
        bool allowed;
    };
    const StepKind steps[3] = { { 1, 10, use1 }, { 2, 2, use2 }, { 5, 5, use5 } };

    // Pixels per unit, made positive so that a descending scale passes the same distance tests.
    const double ppu = double(m_pix1 - m_pix0) / std::abs(m_s1 - m_s0);
    const StepKind* chosen = nullptr;
    double main = 0.0;
    double help = 0.0;
    int exponent = 0;
    for (int e = minExp; e <= maxExp && !chosen; ++e) {
        const double power = std::pow(10.0, e);
        for (const StepKind& s : steps) {
            if (!s.allowed)
                continue;
            const double m = s.step * power;
            const double h = m / s.helpCount;
            if (roundToInt(m * ppu) >= minMainPixels && roundToInt(h * ppu) >= minHelpPixels) {
                chosen = &s;
                main = m;
                help = h;
                exponent = e;
                break;
            }
        }
    }
    if (!chosen)
        return;

    decimals = std::max(0, -exponent);
    mainStep = chosen->step;

    const bool ascending = m_s0 < m_s1;
    // The first help multiple at or after s0 in the running direction: for s0 = 0.25 and help 0.1
    // that is 0.3 ascending and 0.2 descending.
    const double first = ascending ? std::ceil(m_s0 / help) * help : std::floor(m_s0 / help) * help;
    const double origin = std::ceil(m_s0 / main) * main;
    const double factor = double(m_pix1 - m_pix0) / (m_s1 - m_s0);
    // Each value is computed from the index, so rounding errors do not add up along the ruler.
    for (long long c = 0;; ++c) {
        const double v = ascending ? first + double(c) * help : first - double(c) * help;
        const double exact = m_pix0 + factor * (v - m_s0);
        const int p = m_pix0 + roundToInt(factor * (v - m_s0));
        if (p < m_pix0 || p > m_pix1)
            break;
        // Distance from a main line in whole help steps; rounding absorbs floating-point error,
        // and a negative j works equally well in the remainder tests.
        const long long j = std::llround((v - origin) / help);
        int kind;
        if (j % chosen->helpCount == 0)
            kind = 0;
        else if (chosen->step == 1 && j % 5 != 0)
            kind = 2;
        else
            kind = 1;
        pixels.push_back(p);
        kinds.push_back(kind);
        values.push_back(v);
        if (exactPixels)
            exactPixels->push_back(exact);
    }
}
