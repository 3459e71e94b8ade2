#pragma once

#include <climits>

// The recognition method of a transcription as the arrangement templates
// take it: 3 classic, 4 and 5 neural; INT_MAX when no document is known,
// which counts as neural so that every template choice is offered.
struct RecogMethodInfo
{
    RecogMethodInfo() = default;
    explicit RecogMethodInfo(int method) : method(method) {}

    bool operator==(const RecogMethodInfo& other) const { return method == other.method; }
    bool operator!=(const RecogMethodInfo& other) const { return method != other.method; }

    // The methods above 3 recognise instruments with the onset networks.
    bool isNeural() const { return method > 3; }

    int method = INT_MAX;
};
