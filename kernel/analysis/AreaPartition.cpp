/*
 * Fits ordered points of [0, 1] into their bounds by repeated proportional shifts. init() spreads
 * the points, iterate() corrects the worst one per call, and finish() clamps whatever is still
 * outside. Since a step can push other points out of their bounds, one call of iterate() is seldom
 * enough.
 */
#include "analysis/AreaPartition.h"

#include "tools/Err.h"

#include <algorithm>
#include <cmath>

std::int32_t AreaPartition::init(const std::vector<double>& lower_, const std::vector<double>& upper_)
{
    count = std::int32_t(lower_.size());
    lower = lower_;
    upper = upper_;
    // A shorter upper is padded with 1.0, a longer one cut, so both vectors have count entries.
    upper.resize(lower.size(), 1.0);
    pos.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        pos[size_t(i)] = double(i + 1) / (count + 1);
    return count;
}

bool AreaPartition::iterate()
{
    if (count == 0)
        ERR(QStringLiteral("AreaPartition::iterate - Not init"));
    int k = -1;
    double best = 0.0;
    double c = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = pos[size_t(i)];
        const double d = std::max(std::min(x, upper[size_t(i)]), lower[size_t(i)]) - x;
        if (std::abs(d) > best) {
            best = std::abs(d);
            k = i;
            c = d;
        }
    }
    if (k < 0)
        return true;
    const double pk = pos[size_t(k)];
    // With points 0.25, 0.5, 0.75 and the middle one raised to 0.6 (c = 0.1), the others go to 0.3
    // and 0.8.
    for (int j = 0; j < count; ++j) {
        if (j < k) {
            // A point at 0 has nothing to scale with: the part below stays empty.
            if (pk != 0.0)
                pos[size_t(j)] += pos[size_t(j)] / pk * c;
        } else if (j > k) {
            if (pk != 1.0)
                pos[size_t(j)] += (1.0 - pos[size_t(j)]) / (1.0 - pk) * c;
        }
    }
    pos[size_t(k)] = pk + c;
    return false;
}

void AreaPartition::finish()
{
    if (count == 0)
        ERR(QStringLiteral("AreaPartition::iterate - Not init"));
    for (int i = 0; i < count; ++i)
        pos[size_t(i)] = std::max(std::min(pos[size_t(i)], upper[size_t(i)]), lower[size_t(i)]);
}
