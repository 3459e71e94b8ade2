#pragma once

#include <cstdint>
#include <vector>

// Divides [0, 1] into count + 1 parts by count inner points and moves the
// points, one at a time, into per-point bounds while the parts on either side
// of the moved point keep their proportions. Used to place the borders
// between voices within a range.
class AreaPartition
{
public:
    AreaPartition() = default;

    // count = size of lower; copies the bounds (both of the same size) and
    // spreads the points evenly: pos[i] = (i + 1) / (count + 1). Returns count.
    std::int32_t init(const std::vector<double>& lower, const std::vector<double>& upper);
    // One correction step: moves the point farthest outside its bounds onto
    // them and scales the others with it. True when every point already lay
    // inside its bounds (nothing changed). Fatal when not initialised.
    bool iterate();
    // Clamps every point into its bounds (the lower bound wins when the bounds
    // cross). Fatal when not initialised.
    void finish();

    std::int32_t count = 0;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<double> pos;
};
