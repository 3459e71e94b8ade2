/*
 * Turns one system into two and back by exchanging system objects with the score. Separate needs a
 * held second system and merge needs that place empty, so the two succeed only in turn. Each
 * checks this first and returns false with nothing changed.
 */
#include "scoreedit/CmdSystemPair.h"

#include "model/System.h"
#include "scoredoc/Score.h"

CmdSystemPair::CmdSystemPair(Score* score, int first, System* firstCopy, System* secondCopy)
    : m_score(score)
    , m_first(first)
    , m_held(firstCopy)
    , m_second(secondCopy)
{
}

CmdSystemPair::~CmdSystemPair()
{
    // Ownership follows the exchange: these are the systems out of the score at this moment, and
    // after separate the second is null.
    delete m_held;
    delete m_second;
}

void CmdSystemPair::SetSelections(const TSelection& before, const TSelection& after)
{
    m_before = before;
    m_after = after;
}

bool CmdSystemPair::separate(TPos& cursor, int* flags, const TSelection& restored)
{
    if (!m_score || !m_held || !m_second || !m_score->System(m_first))
        return false;
    m_score->ReleaseEmbeddedFilesOfSystem(m_first);
    m_held = m_score->ReplaceSystem(m_first, m_held);
    m_score->InsertSystem(m_first + 1, m_second);
    // The system is in the score now; keeping the pointer would delete it a second time in the
    // destructor and make merge refuse.
    m_second = nullptr;
    m_score->MarkSystemChanged(m_first, 0);
    if (flags)
        *flags |= SystemsMoved;
    if (m_score->UpdateSystemsNode(m_first, m_first))
        m_score->InsertSystemNode(m_first + 1);
    m_score->ComputeBarNumbers();
    cursor = restored.cursor;
    return true;
}

bool CmdSystemPair::merge(TPos& cursor, int* flags, const TSelection& restored)
{
    if (!m_score || !m_held || m_second || !m_score->System(m_first + 1))
        return false;
    // Both indexes must still be occupied by the old systems here; after the removal, first + 1
    // would address the system behind them or none.
    m_score->ReleaseEmbeddedFilesOfSystems(m_first, m_first + 1);
    m_held = m_score->ReplaceSystem(m_first, m_held);
    m_score->MarkSystemChanged(m_first, 0);
    m_second = m_score->RemoveSystem(m_first + 1);
    if (flags)
        *flags |= SystemsMoved;
    // Reverses the node order of separate: the second node is removed first, and the remaining one
    // is updated only if that returns true.
    if (m_score->RemoveSystemNode(m_first + 1))
        m_score->UpdateSystemsNode(m_first, m_first);
    m_score->ComputeBarNumbers();
    cursor = restored.cursor;
    return true;
}
