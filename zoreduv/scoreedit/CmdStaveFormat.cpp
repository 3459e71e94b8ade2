/*
 * Remembers the stave by system and stave index, because other commands can exchange the system
 * objects and a kept pointer would dangle. Redo swaps the format values and then recalculates the
 * stave positions of the system and of those linked behind it.
 */
#include "scoreedit/CmdStaveFormat.h"

#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"

#include <utility>

// Without a stave that belongs to a system the score stays null, and Redo then returns false.
CmdStaveFormat::CmdStaveFormat(Stave* stave, int extraTop, int extraBottom, quint32 lineColor,
                               const Meter& defaultMeter)
    : m_score(stave && stave->system ? stave->system->score : nullptr)
    , m_system(stave && stave->system ? stave->system->FindIndex() : 0)
    , m_stave(stave ? stave->FindIndex() : 0)
    , m_extraTop(extraTop)
    , m_extraBottom(extraBottom)
    , m_lineColor(lineColor)
    , m_defaultMeter(defaultMeter)
{
}

bool CmdStaveFormat::Redo(TPos&, int* flags)
{
    System* system = m_score ? m_score->System(m_system) : nullptr;
    if (!system || m_stave < 0 || m_stave >= system->NStaves())
        return false;
    Stave* stave = system->GetStave(m_stave);
    // What the stave reported (for a linked system its chain's first system) is what undo sets back.
    const int top = stave->ExtraDistTop();
    const int bottom = stave->ExtraDistBottom();
    // The limit is applied on each run: a requested 130 is set as 100, and the distance reported
    // before goes into the member for the next run.
    stave->extraDistTop = qBound(-100, m_extraTop, 100);
    stave->extraDistBottom = qBound(-100, m_extraBottom, 100);
    m_extraTop = top;
    m_extraBottom = bottom;
    std::swap(m_lineColor, stave->lineColor);
    // Copied whole: a moved meter keeps its target's high bits.
    const Meter meter = m_defaultMeter;
    m_defaultMeter = stave->defaultTime;
    stave->defaultTime = meter;
    m_score->UpdateStaveNode(m_system, m_stave);
    system->CalcStavePositions();
    // Ends at the first system not linked to its predecessor: with 3 and 4 linked and 5 not, a
    // change in system 2 recalculates 2, 3 and 4.
    for (int i = m_system + 1; i < m_score->NSystems() && m_score->System(i)->IsLinkedToPrev(); ++i)
        m_score->System(i)->CalcStavePositions();
    m_score->MarkSystemChanged(m_system, 0);
    if (flags)
        *flags |= SystemsMoved;
    return true;
}
