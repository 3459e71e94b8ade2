#pragma once

// What note editing still waits for elsewhere in the library.

class CStaveLayout;
class DurationalObj;

namespace noteeditseams {

// Breath signs are simple texts attached to a note; the text kind of graphic objects is not built
// yet, so no breath sign can be placed and the breath sign operation is never possible.
inline bool breathSignsAvailable()
{
    return false;
}

// Stave layouts keep no entry assignment of pitches yet: a mapped pitch stays as it was entered.
inline int mappedEntryPitch(const CStaveLayout* /*layout*/, int pitch)
{
    return pitch;
}

} // namespace noteeditseams
