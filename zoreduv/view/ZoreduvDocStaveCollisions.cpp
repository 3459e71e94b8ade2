// Stave collisions that a view reports: the distance between the two staves
// grows step by step until the view reports the collision no more. One
// collision, all collisions of a page, or all of the score.
#include "scoreedit/ZoreduvDoc.h"

#include "base/ZoreduvTools.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsStave.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/props/ScorePropsStaveGeneral.h"
#include "view/ZoreduvView.h"

#include <QApplication>

namespace {

// Attempts end after this many distance steps or this many seconds on the library clock.
const int kCollisionMaxSteps = 30;
const double kCollisionMaxSecs = 15.0;

TSelection zdCollisionStaveCursor(int system, int stave)
{
    TSelection sel;
    sel.cursor = TPos(system, stave, 0, 0, 0, 0, 0);
    sel.Reset();
    return sel;
}

// Shows the wait cursor while it lives (only in a widget application).
class ZdCollisionWaitCursor
{
public:
    ZdCollisionWaitCursor()
        : m_shown(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ZdCollisionWaitCursor()
    {
        if (m_shown)
            QApplication::restoreOverrideCursor();
    }
    ZdCollisionWaitCursor(const ZdCollisionWaitCursor&) = delete;
    ZdCollisionWaitCursor& operator=(const ZdCollisionWaitCursor&) = delete;

private:
    bool m_shown;
};

// With asynchronous updates a change reaches the views only later: the views
// are told of it now, so that the page is built again before it is looked at.
void zdCollisionSettle(Score* score)
{
    if (score && score->changeCollector.isPending())
        score->changeCollector.flush();
}

} // namespace

bool ZoreduvDoc::canResolveStaveCollision(const TSelection& sel, ZoreduvView* view) const
{
    if (!view || view->doc() != this || !sel.IsNormalCursor() || sel.IsBackgr())
        return false;
    zdCollisionSettle(m_score);
    return view->staveCollision(sel.cursor.system, sel.cursor.stave, true).isValid();
}

bool ZoreduvDoc::resolveStaveCollision(const TSelection& sel, ZoreduvView* view)
{
    if (!canResolveStaveCollision(sel, view))
        return false;
    const int system = sel.cursor.system;
    const int stave = sel.cursor.stave;
    const ScoreStaveCollision collision = view->staveCollision(system, stave, true);
    TSelection upper = zdCollisionStaveCursor(collision.upperSystem, collision.upperStave);
    TSelection lower = zdCollisionStaveCursor(collision.lowerSystem, collision.lowerStave);
    const int firstStep = undoRedoTotalIndex();
    ScorePropsStave keptUpper;
    ScorePropsStave keptLower;
    getStaveProps(upper, keptUpper);
    getStaveProps(lower, keptLower);
    ZdCollisionWaitCursor waitCursor;

    const double start = elapsedSecs();
    bool resolved = false;
    // Each step looks at the collision first; the step after the last distance step only looks.
    for (int step = 0; step <= kCollisionMaxSteps; ++step) {
        zdCollisionSettle(m_score);
        if (!view->staveCollision(system, stave, true).isValid()) {
            resolved = true;
            break;
        }
        if (step == kCollisionMaxSteps || elapsedSecs() - start > kCollisionMaxSecs)
            break;
        // Alternately below the upper stave and above the lower one.
        const bool below = step % 2 == 0;
        TSelection& target = below ? upper : lower;
        ScorePropsStave props;
        getStaveProps(target, props);
        int& distance = below ? props.general.distBottom : props.general.distTop;
        if (distance + 1 > ScorePropsStaveGeneral::_MAX_DIST)
            break;
        ++distance;
        setStaveProps(target, props);
    }
    if (!resolved) {
        setStaveProps(upper, keptUpper);
        setStaveProps(lower, keptLower);
    }
    zdCollisionSettle(m_score);
    combineUndoRedoSteps(firstStep, undoRedoTotalIndex(), tr("Kollision auflösen"));
    return resolved;
}

bool ZoreduvDoc::resolveStaveCollisions(int page, ZoreduvView* view)
{
    if (page < 0 || !view || view->doc() != this)
        return false;
    while (page < numPages()) {
        zdCollisionSettle(m_score);
        const QList<ScoreStaveCollision> collisions = view->staveCollisions(page, true);
        if (collisions.isEmpty())
            return true;
        const TSelection sel = zdCollisionStaveCursor(collisions.first().upperSystem, collisions.first().upperStave);
        if (!resolveStaveCollision(sel, view))
            return false;
    }
    return false;
}

bool ZoreduvDoc::resolveStaveCollisions(ZoreduvView* view)
{
    if (numPages() == 0)
        return true;
    // Resolving may change the page count: it is read again after every page.
    for (int page = 0; page < numPages(); ++page) {
        if (!resolveStaveCollisions(page, view))
            return false;
    }
    return true;
}
