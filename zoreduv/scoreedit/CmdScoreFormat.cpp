/*
 * The constructor fills the fields from the score and its layout, so a value the creating
 * operation leaves alone is swapped for an equal one. Redo exchanges them all, then updates the
 * layout node and the size table and synchronizes the voices of each system. The fields hold the
 * former values afterwards, which is why the inherited Undo can simply run Redo again.
 */
#include "scoreedit/CmdScoreFormat.h"

#include "model/System.h"
#include "scoredoc/Score.h"

#include <algorithm>
#include <utility>

CmdScoreFormat::CmdScoreFormat(Score* score) : m_score(score)
{
    if (!score)
        return;
    const CScoreLayout& layout = score->layout;
    pageJustified = layout.pageJustified;
    noModernKeyChange = layout.noModernKeyChange;
    modernBreve = layout.modernBreve;
    systemSeparators = layout.systemSeparators;
    style = layout.style;
    std::copy(std::begin(layout.glyphBoxes), std::end(layout.glyphBoxes), std::begin(glyphBoxes));
    beamFlatteningFrom = score->beamFlatteningFrom;
    beamFlatteningTo = score->beamFlatteningTo;
    beamFlatteningFromMax = score->beamFlatteningFromMax;
    beamFlatteningToMax = score->beamFlatteningToMax;
    spacingRel = score->spacingRel;
    spacingAbs = score->spacingAbs;
    justifyMinPerc = score->justifyMinPerc;
    useRealSize = score->useRealSize;
    allowCompression = score->allowCompression;
    useLyricsSize = score->useLyricsSize;
}

bool CmdScoreFormat::Redo(TPos&, int* flags)
{
    if (!m_score)
        return false;
    CScoreLayout& layout = m_score->layout;
    // Of the values exchanged here, only the justification raises the flag: going from 0 to 2
    // reports moved systems, while a change of spacing alone adds no bit.
    if (flags && layout.pageJustified != pageJustified)
        *flags |= SystemsMoved;
    std::swap(pageJustified, layout.pageJustified);
    std::swap(noModernKeyChange, layout.noModernKeyChange);
    std::swap(modernBreve, layout.modernBreve);
    std::swap(systemSeparators, layout.systemSeparators);
    std::swap(style, layout.style);
    // The boxes were measured for the style swapped just above; both must change together, or the
    // layout would combine one style with the boxes of another.
    std::swap_ranges(std::begin(glyphBoxes), std::end(glyphBoxes), std::begin(layout.glyphBoxes));
    std::swap(beamFlatteningFrom, m_score->beamFlatteningFrom);
    std::swap(beamFlatteningTo, m_score->beamFlatteningTo);
    std::swap(beamFlatteningFromMax, m_score->beamFlatteningFromMax);
    std::swap(beamFlatteningToMax, m_score->beamFlatteningToMax);
    std::swap(spacingRel, m_score->spacingRel);
    std::swap(spacingAbs, m_score->spacingAbs);
    std::swap(justifyMinPerc, m_score->justifyMinPerc);
    std::swap(useRealSize, m_score->useRealSize);
    std::swap(allowCompression, m_score->allowCompression);
    std::swap(useLyricsSize, m_score->useLyricsSize);
    // Follows all the swaps, so that the node and the size table are updated with the new values
    // in place.
    m_score->UpdateLayoutNode();
    m_score->UpdateSizeTable();
    for (int i = 0; i < m_score->NSystems(); ++i)
        m_score->System(i)->SynchVoices(false, false);
    return true;
}
