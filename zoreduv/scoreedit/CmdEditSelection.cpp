/*
 * Clones the systems a selection spans and exchanges the whole range with the score's on each run,
 * so undo is simply another redo.
 */
#include "scoreedit/CmdEditSelection.h"

#include "model/System.h"
#include "scoredoc/Score.h"

CmdEditSelection::CmdEditSelection(Score* score, const TSelection& sel)
    : m_score(score)
    , m_sel(sel)
    , m_first(qMax(0, qMin(sel.anchor.system, sel.cursor.system)))
{
    const int last = qMax(sel.anchor.system, sel.cursor.system);
    // An anchor in system 3 and a cursor in system 5 give three copies, for systems 3, 4 and 5.
    // The range is cut off at the score's last system.
    for (int i = m_first; score && i <= last && i < score->NSystems(); ++i)
        m_held.append(score->System(i)->Clone());
}

CmdEditSelection::~CmdEditSelection()
{
    qDeleteAll(m_held);
}

bool CmdEditSelection::Redo(TPos& cursor, int* flags)
{
    const int n = m_held.size();
    if (!m_score || n == 0 || m_first + n > m_score->NSystems())
        return false;
    const int last = m_first + n - 1;
    m_score->ReleaseEmbeddedFilesOfSystems(m_first, last);
    for (int k = 0; k < n; ++k) {
        // The system that comes out takes the slot of the one that went in, so m_held keeps its
        // order and owns what the score gave up.
        m_held[k] = m_score->ReplaceSystem(m_first + k, m_held.at(k));
        if (k < n - 1)
            m_score->System(m_first + k)->SynchVoices(false, true);
    }
    // Re-laid out from the count of the range less one, an index never after the range's last system.
    m_score->UpdateSystemsFrom(n - 1, false);
    if (flags)
        *flags |= SystemsMoved;
    m_score->UpdateSystemsNode(m_first, last);
    cursor = m_sel.cursor;
    return true;
}

void CmdEditSelection::Undo(TPos& cursor, int* flags)
{
    Redo(cursor, flags);
}
