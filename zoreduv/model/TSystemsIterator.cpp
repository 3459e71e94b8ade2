/*
 * Steps through the systems of a selection, either by counting from the first to the last or, when
 * note positions are present, by reading their list from the end. Init must run first; the copied
 * list then decides for both Advance and IsDone which way applies.
 */
#include "model/TSystemsIterator.h"

#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

void TSystemsIterator::Init(Score* s, const TSelection& selection)
{
    score = s;
    firstSystem = selection.anchor.system;
    lastSystem = selection.cursor.system;
    current = firstSystem;
    positions = selection.notes;
    entry = positions.size() - 1;
    // A free list is walked from its last entry, so the walk starts in that entry's system.
    if (entry >= 0)
        current = positions.at(entry).system;
}

void TSystemsIterator::Advance()
{
    if (positions.isEmpty()) {
        ++current;
        return;
    }
    // Entries in systems 0, 0, 2 give system 2, then 0, and then entry is -1, which ends the walk.
    while (entry >= 0 && positions.at(entry).system == current)
        --entry;
    if (entry >= 0)
        current = positions.at(entry).system;
}

System* TSystemsIterator::ItemSystem() const
{
    return score && !IsDone() && current >= 0 ? score->System(current) : nullptr;
}

bool TSystemsIterator::IsDone() const
{
    return positions.isEmpty() ? current > lastSystem : entry < 0;
}
