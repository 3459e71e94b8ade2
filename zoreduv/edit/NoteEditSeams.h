#pragma once

// What note editing still waits for elsewhere in the library.

class CStaveLayout;

namespace noteeditseams {

// Stave layouts keep no entry assignment of pitches yet: a mapped pitch stays as it was entered.
inline int mappedEntryPitch(const CStaveLayout* /*layout*/, int pitch)
{
    return pitch;
}

} // namespace noteeditseams
