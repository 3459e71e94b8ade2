#pragma once

#include "music/CFraction.h"
#include "music/ChordGroup.h"

#include <QVector>

#include <vector>

// Which rests of a staff with two voices the export score shows. Printing
// every rest of both voices clutters such a staff, so bar by bar a rest stays
// visible only where otherwise nothing visible would begin where something
// visible ended, or nothing visible would end where something visible begins
// (the bar start and the bar end included); every other rest of the two
// voices gets the hidden bit (ChordGroup::ExactDuration, 0x40, with its
// duration kept in exactDuration), which the score chord turns into an
// invisible rest. Notes are never hidden; staves with one or three and more
// voices are not touched.
//
// Where both voices could fill a gap, the choice branches: the kept result
// has the fewest rests made visible by a single voice, and among equal counts
// the earlier choices prefer the first voice. Two searches give that result:
// the plain one tries every branch with copies of the visible lists; the
// pruned one (the default) walks the same branches depth first on one pair of
// lists, undoing its changes, and drops a branch as soon as it cannot beat
// the best result found so far. They agree on every bar; the pruned one stays
// linear on dense bars where the plain one doubles its work at every choice.
class ExportRestVisibility
{
public:
    enum class Search { Pruned, Exhaustive };

    // Marks the hidden rests of every two-voice staff in the export builder's
    // copies of the voice chords (times in whole notes, one entry more than
    // chords per voice). voicesPerStaff is the voice table's list (global
    // voice indices run staff by staff). Bars: the first ends at
    // barLength - pickupOffset, every later one barLength after the previous
    // end; the walk stops before the first bar that ends after endTime.
    static void markHiddenRests(QVector<std::vector<ChordGroup>>& voiceChords,
                                const QVector<QVector<CFraction>>& voiceTimes, const QVector<int>& voicesPerStaff,
                                CFraction barLength, CFraction pickupOffset, CFraction endTime,
                                Search search = Search::Pruned);

    // The choice for one bar of two voices. times0 and times1 are the start
    // times of the voices' chords in the bar plus the start of the first
    // chord after it (n0 + 1 and n1 + 1 entries, ascending); visible0 and
    // visible1 hold on entry one flag per chord (true for a note, false for a
    // rest) and on return the chords that stay visible.
    static void chooseVisible(const CFraction* times0, int n0, const CFraction* times1, int n1,
                              std::vector<char>& visible0, std::vector<char>& visible1,
                              Search search = Search::Pruned);
};
