#pragma once

#include <cstdint>

// A tone as the voice recognisers deliver it: MIDI pitch, alteration (+1
// written as a sharp, -1 as a flat) and its first and end tick (tone
// recognition samples, the end exclusive). The finishing run copies the
// fields into a RecogTone.
struct ToneSeg
{
    std::int32_t pitch = 0;
    std::int32_t alter = 1;
    std::int32_t beginTick = 0;
    std::int32_t endTick = 0;

    bool operator==(const ToneSeg& other) const
    {
        return pitch == other.pitch && alter == other.alter && beginTick == other.beginTick &&
               endTick == other.endTick;
    }
    bool operator!=(const ToneSeg& other) const { return !(*this == other); }
};
