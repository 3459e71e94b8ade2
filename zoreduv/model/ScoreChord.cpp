/*
 * Picks a chord's top note by pitch; equal pitches keep the first, a rest gives -1.
 */
#include "model/ScoreChord.h"

int ScoreChord::highestNoteInd() const
{
    int best = -1;
    for (int i = 0; i < notes.size(); ++i) {
        if (best < 0 || notes.at(i).first > notes.at(best).first)
            best = i;
    }
    return best;
}
