#pragma once

#include "neural/EnsRecogValues.h"

#include <QVector>

#include <vector>

// The ensemble voices of a transcription divided into groups that listen to
// the same instruments, each group's voices ordered by pitch with their
// ranges nested, the groups whose melody an accompaniment voice follows moved
// to the front, and the chains of voices with overlapping ranges that the
// voice recognisers work on one at a time. A voice is named by its index in
// the list given to build.
class VoiceGroups
{
public:
    VoiceGroups() = default;

    // Fills every field from the voices. links holds one melody voice per
    // voice (-1 for none) and is read only in mode 2; an empty list means
    // none. Mode 1 puts every voice with `character` into a group of its
    // own. A mode other than 1 or 2 is fatal.
    void build(const QVector<EnsRecogValues>& voices, const QVector<int>& links, int mode);

    // The first group whose voice list holds the voice, -1 when none.
    int groupOf(int voice) const;

    // The chains of a group: runs of its ordered voices whose effective
    // ranges overlap from neighbour to neighbour, each from its lowest voice
    // to its highest, the highest chain first.
    std::vector<std::vector<int>> chains(int group) const;

    int count = 0;
    // Per group: the instrument indices of its first voice's instrSet.
    std::vector<std::vector<int>> instruments;
    // Per group: its voices from the highest mean pitch to the lowest.
    std::vector<std::vector<int>> voices;
    // Per voice: the pitch range after nesting.
    std::vector<int> effMinPitch;
    std::vector<int> effMaxPitch;
    // Per voice: the melody voice it accompanies from below, -1 when none.
    std::vector<int> melodyLink;
};
