#pragma once

#include <cstdint>
#include <vector>

// Resizes a byte list to n entries: surplus bytes are dropped, new bytes are
// set to fill, existing bytes keep their values. A negative n is fatal.
void resizeVector(std::vector<std::uint8_t>& v, int n, std::uint8_t fill);
