/*
 * Scales two line distances of the layout, then refreshes the layout node, the name widths and the
 * voices of all systems. Redo and undo share that refresh.
 */
#include "scoreedit/CmdNoteSize.h"

#include "model/System.h"
#include "scoredoc/Score.h"

namespace {

int cmdNoteSizeScaled(int dist, double factor)
{
    // Rounds to the nearest whole number, then down to an even one: 33 scaled by 1.25 is 41.25,
    // rounded to 41 and made 40.
    const int scaled = int(dist * factor + 0.5);
    return scaled - scaled % 2;
}

} // namespace

CmdNoteSize::CmdNoteSize(Score* score, bool singlePart, double factor)
    : m_score(score)
    , m_singlePart(singlePart)
    , m_factor(factor)
{
}

int& CmdNoteSize::normalDist() const
{
    // Returns a reference, so the same accessor serves to read and to write the distance.
    return m_singlePart ? m_score->layout.normalLineDistSingle : m_score->layout.normalLineDist;
}

int& CmdNoteSize::smallDist() const
{
    return m_singlePart ? m_score->layout.smallLineDistSingle : m_score->layout.smallLineDist;
}

void CmdNoteSize::afterChange(int* flags)
{
    m_score->UpdateLayoutNode();
    m_score->layout.CalcNameWidths();
    if (flags)
        *flags |= SystemsMoved;
    for (int i = 0; i < m_score->NSystems(); ++i)
        m_score->System(i)->SynchVoices(false, false);
    m_score->layout.CalcNameWidths();
    if (flags)
        *flags |= LayoutChanged;
}

bool CmdNoteSize::Redo(TPos&, int* flags)
{
    if (!m_score)
        return false;
    // Saved unscaled, since dividing by the factor could not recover what the rounding dropped.
    m_normal = normalDist();
    m_small = smallDist();
    normalDist() = cmdNoteSizeScaled(m_normal, m_factor);
    smallDist() = cmdNoteSizeScaled(m_small, m_factor);
    afterChange(flags);
    return true;
}

void CmdNoteSize::Undo(TPos&, int* flags)
{
    if (!m_score)
        return;
    normalDist() = m_normal;
    smallDist() = m_small;
    afterChange(flags);
}
