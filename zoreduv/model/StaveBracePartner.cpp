/*
 * Tests whether a stave is half of a curly bracket spanning exactly two staves, with the other
 * half next to it in the system and both shown.
 */
#include "model/Stave.h"

#include "layout/LayoutBracket.h"
#include "model/System.h"
#include "scoredoc/Score.h"

bool Stave::HasBracePartner(int dir) const
{
    const Score* score = system ? system->score : nullptr;
    if (!score || (dir != 1 && dir != -1))
        return false;
    const int b = layoutIndex;
    const LayoutBracket* brace = nullptr;
    // The first curly bracket covering the index decides; later ones are not tried.
    for (const LayoutBracket* entry : score->layout.brackets) {
        if (entry->curly && entry->from <= b && b <= entry->to) {
            brace = entry;
            break;
        }
    }
    if (!brace || brace->from < 0)
        return false;
    // For layoutIndex 5, dir 1 needs a bracket from 4 to 5, dir -1 one from 5 to 6.
    if (dir == 1 ? (brace->from != b - 1 || brace->to != b) : (brace->from != b || brace->to != b + 1))
        return false;
    const int own = system->staves.indexOf(const_cast<Stave*>(this));
    if (own < 0 || system->IsStaveSuppressed(own))
        return false;
    const int other = own - dir;
    if (other < 0 || other >= system->NStaves())
        return false;
    const Stave* partner = system->GetStave(other);
    // A system may lack some layout indices, so being adjacent in the list is not enough.
    return partner->layoutIndex == b - dir && !system->IsStaveSuppressed(other);
}
