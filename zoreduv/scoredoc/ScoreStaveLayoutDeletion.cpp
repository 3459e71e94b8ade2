// Deleting template stave layouts together with every stave that uses them.
#include "scoredoc/Score.h"

#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoreedit/TPos.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Decides whether stave layouts may be deleted and, if so, clears their staves out of the systems
// before dropping the layouts themselves. CanDeleteStaveLayouts judges only what would remain, and
// DeleteStaveLayouts repeats that check, so a caller need not ask first. Systems are emptied voice
// by voice through DeleteVoice while the layout numbering is still the old one; usage counts,
// layout node and arrangement follow at the end.
bool scoreStaveLayoutInUse(const Score& score, int index)
{
    for (const ::System* system : score.systems) {
        for (const Stave* stave : system->staves) {
            if (stave->layoutIndex == index && stave->NVoices() > 0)
                return true;
        }
    }
    return false;
}

} // namespace

bool Score::CanDeleteStaveLayouts(const QVector<int>& indices, QString* message) const
{
    if (indices.isEmpty())
        return true;
    bool used = false;
    bool shown = false;
    for (int k = 0; k < layout.NStaveLayouts(); ++k) {
        if (indices.contains(k))
            continue;
        // Different layouts may meet the two conditions: one in use but hidden plus one shown but
        // unused is enough.
        used = used || scoreStaveLayoutInUse(*this, k);
        shown = shown || !layout.StaveLayout(k)->suppressSingle;
    }
    if (!used) {
        if (message)
            *message = QCoreApplication::translate(
                "Score", "Die gewünschten Mustersystemzeilen können nicht gelöscht werden, weil dadurch eine leere "
                         "Partitur ohne Zeilen entstehen würde. Bitte zunächst neue Zeilen in die Partitur einfügen.");
        return false;
    }
    if (!shown) {
        if (message)
            *message = QCoreApplication::translate(
                "Score", "Die gewünschten Mustersystemzeilen können nicht gelöscht werden, weil dadurch im lebenden "
                         "Stimmenauszug eine leere Auswahl entstehen würde. Bitte zunächst die Auswahl im "
                         "Stimmenasuzug ändern.");
        return false;
    }
    return true;
}

void Score::DeleteStaveLayouts(const QVector<int>& indices)
{
    if (indices.isEmpty() || !CanDeleteStaveLayouts(indices, nullptr))
        return;
    // A refused request has already returned, so it opens no change.
    openChange();
    // The staves hidden in the single-part view are deleted like all others.
    const bool singlePart = layout.singlePart;
    layout.singlePart = false;
    QList<int> sorted;
    for (int index : indices) {
        // Drops duplicates and indices out of range: 3, 1, 1, 9 with four layouts becomes 1, 3
        // after sorting.
        if (index >= 0 && index < layout.NStaveLayouts() && !sorted.contains(index))
            sorted.append(index);
    }
    std::sort(sorted.begin(), sorted.end());
    for (int index : qAsConst(sorted)) {
        // Backwards, because a system that loses its last stave disappears from the list.
        for (int n = systems.size() - 1; n >= 0; --n) {
            ::System* system = systems.at(n);
            const Stave* stave = system->StaveByLayout(index);
            if (!stave)
                continue;
            // Taken before the loop, as the stave may no longer exist once its last voice is
            // deleted.
            const int s = system->staves.indexOf(const_cast<Stave*>(stave));
            // The voices go from the last; the last one takes the stave (and an emptied system) with it.
            for (int v = stave->NVoices() - 1; v >= 0; --v) {
                if (!DeleteVoice(TPos(n, s, v, 0, 0, 0, 0), false))
                    break;
            }
        }
    }
    // Only now, since the loop above matched staves by the old layout indices.
    layout.DeleteStaves(sorted);
    layout.singlePart = singlePart;
    CountStaveLayoutUsage();
    UpdateLayoutNode();
    ArrangeSystems(false);
}
