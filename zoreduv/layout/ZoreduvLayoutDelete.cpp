// Deleting staff templates with all their staves.
#include "layout/ZoreduvLayout.h"

#include "scoredoc/Score.h"
#include "scoreedit/CmdScore.h"

#include <climits>

bool ZoreduvLayout::canDeleteStaves(const QList<int>& staves, QString* reason) const
{
    return m_score->CanDeleteStaveLayouts(staves.toVector(), reason);
}

// Both tests come before prepareDocChange, so a refusal leaves score and undo list alone. Only the
// first one can fill reason.
bool ZoreduvLayout::deleteStaves(const QList<int>& staves, const QByteArray& text, QString* reason)
{
    if (!canDeleteStaves(staves, reason))
        return false;
    if (!isUsableText(text, "deleteStaves"))
        return false;
    m_score->prepareDocChange(true, false);
    m_score->AddCommand(new CmdScore(m_score));
    m_score->DeleteStaveLayouts(staves.toVector());
    // The rebuild is forced because reread by itself would compare descriptions only after the
    // rows are gone.
    reread(text, false, true);
    m_score->CloseUndoCmd(tr("Mustersystem - Zeile(n) löschen"), 0, INT_MAX, 0);
    emit si_changed(0);
    return true;
}
