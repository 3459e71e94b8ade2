#pragma once

#include "export/TimeSlotTable.h"
#include "music/CChord.h"
#include "music/CFraction.h"

#include <QVector>

class CSerializer;

// One harmony: a chord valid from begin up to end (exclusive) in rhythm time.
struct RecogHarmony
{
    bool operator==(const RecogHarmony& other) const
    {
        return chord == other.chord && begin == other.begin && end == other.end;
    }
    bool operator!=(const RecogHarmony& other) const { return !(*this == other); }

    CChord chord;
    CFraction begin = CFraction(0, 1);
    CFraction end = CFraction(1, 4);
};

struct RecogHarmoniesParams
{
    bool operator!=(const RecogHarmoniesParams& other) const
    {
        return active != other.active || perBar != other.perBar;
    }
    bool operator==(const RecogHarmoniesParams& other) const { return !(*this != other); }

    // The largest divisor of beatsPerBar not above perBar.
    int harmoniesPerBarFor(int beatsPerBar) const;

    bool active = true; // harmonies are recognised
    int perBar = 2;     // most harmonies per bar, at least 1
};

struct RecogHarmoniesDisplaySett
{
    bool operator==(const RecogHarmoniesDisplaySett& other) const
    {
        return international == other.international && correct == other.correct;
    }
    bool operator!=(const RecogHarmoniesDisplaySett& other) const { return !(*this == other); }

    bool international = true; // C .. A, B instead of C .. A, H
    bool correct = true;       // enharmonic spelling that fits the key
};

// The harmony track of a transcription: the harmonies in no particular
// order, an index sorted by begin and a table of time timeSlots that lists the
// harmonies covering each stretch between two break points; the recognition
// parameters and the display settings of the chord names.
class RecogHarmonies
{
public:
    RecogHarmonies();

    // Parameters {true, 2}, display settings from the user-interface language
    // (international unless it is "de"), no harmonies.
    void reset();
    // sortIndex, then rebuildSlots; follows every change of the harmonies.
    void resort();
    void sortIndex();
    void rebuildSlots();

    // The end of the harmony with the latest begin; 0 for an empty track.
    CFraction lastEnd() const;
    // The largest divisor of beatsPerBar not above the per-bar parameter.
    int harmoniesPerBarFor(int beatsPerBar) const { return params.harmoniesPerBarFor(beatsPerBar); }

    // The marked harmonies keep their time; every other one loses the time a
    // marked one covers (shortened, split in two with the second part
    // appended, or removed). markedAfter receives the new indices of the
    // marked harmonies, ascending. The caller re-sorts the track.
    static void resolveOverlaps(const QVector<int>& marked, QVector<RecogHarmony>& harmonies,
                                QVector<int>& markedAfter);

    // Version 2: parameter block (version 2), display block (version 1, from
    // record version 2 on), the harmony list. Reading resets first and
    // re-sorts after; a newer version throws WrongVersionException; a
    // damaged record leaves this track unchanged and the stream status not
    // Ok.
    void serialize(CSerializer& ser);

    RecogHarmoniesParams params;
    RecogHarmoniesDisplaySett displaySett;
    QVector<RecogHarmony> harmonies;
    QVector<int> sorted;  // indices into harmonies, by begin
    TimeSlotTable timeSlots; // break points and the harmonies covering each slot

private:
    void serializeFields(CSerializer& ser);
};
