// The view implementation: the stave collisions the page items found while
// they were built, and the automatic enlargement of stave distances that
// resolves them one after another while the score's edit option is on.
#include "view/ZoreduvViewImpl.h"

#include "interact/KeyboardManager.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsEditOptions.h"
#include "view/PageItem.h"

#include <QTimer>

#include <algorithm>

// Hands out the stave collisions stored in built page items and widens stave distances for them in
// delayed runs. A run takes the first collision of its page in sorted order, selects the upper
// stave and has the document resolve it, so one run handles one collision at most. A run that
// finds the view busy sets the timer again. One that meets an open undo list parks its page in
// m_staveCollisionWaiting until armWaitingStaveCollisionRuns() arms it anew.
QList<ScoreStaveCollision> ZoreduvViewImpl::staveCollisions(int page, bool forceDraw)
{
    QList<ScoreStaveCollision> result;
    if (!m_pScore || page < 0 || page >= m_pPageItem.size())
        return result;
    if (forceDraw && !isPageBuilt(page))
        drawPage(page);
    // The built state is asked again after drawing, so a page that is still unbuilt gives an empty
    // list.
    const PageItem* item = isPageBuilt(page) ? m_pPageItem.at(page) : nullptr;
    if (!item)
        return result;
    result = item->staveCollisions().values();
    // autoResolveStaveCollisions() takes the first entry, so the order decides which collision is
    // widened first.
    std::stable_sort(result.begin(), result.end(), ScoreStaveCollision::lessThan);
    return result;
}

ScoreStaveCollision ZoreduvViewImpl::staveCollision(int system, int stave, bool forceDraw)
{
    if (!m_pScore || system < 0 || system >= m_pScore->NSystems())
        return ScoreStaveCollision();
    const int page = m_pScore->System(system)->page;
    const QList<ScoreStaveCollision> list = staveCollisions(page, forceDraw);
    for (const ScoreStaveCollision& c : list) {
        if (c.upperSystem == system && c.upperStave == stave)
            return c;
    }
    return ScoreStaveCollision();
}

void ZoreduvViewImpl::armStaveCollisionRun(int page)
{
    QTimer::singleShot(m_staveCollisionDelay, this, [this, page]() { autoResolveStaveCollisions(page); });
}

void ZoreduvViewImpl::armWaitingStaveCollisionRuns()
{
    if (!m_pScore || !m_pScore->undoList.closed || m_staveCollisionWaiting.isEmpty())
        return;
    const QVector<int> pages = m_staveCollisionWaiting;
    // Emptied before the timers are set, so that a run meeting an open undo list again can append
    // its page afresh.
    m_staveCollisionWaiting.clear();
    for (int page : pages)
        armStaveCollisionRun(page);
}

bool ZoreduvViewImpl::isIdleForStaveCollisions() const
{
    // A value of -1 means that no selection end is being dragged; mousePressEvent2() sets it to 0
    // or more.
    return m_draggedSelEnd == -1 && m_pView->hasFocus() && !m_pKeyboardManager->isEditorOpen()
           && !(m_pScore && m_pScore->isXMLModelLocked());
}

void ZoreduvViewImpl::autoResolveStaveCollisions(int page)
{
    // Checked when the timer fires, since the page or the option may have changed during the
    // delay.
    if (!m_pScore || page < 0 || page >= pageCount() || !m_pScore->resolveStaveCollisions || !isPageBuilt(page))
        return;
    ++m_staveCollisionRuns;
    if (!isIdleForStaveCollisions()) {
        armStaveCollisionRun(page);
        return;
    }
    if (!m_pScore->undoList.closed) {
        // An edit is still running: the page is tried once its pages have been renewed.
        if (!m_staveCollisionWaiting.contains(page))
            m_staveCollisionWaiting.append(page);
        return;
    }
    const QList<ScoreStaveCollision> list = staveCollisions(page, false);
    if (list.isEmpty())
        return;
    ZoreduvDoc* d = doc();
    QString causingStep;
    const bool canUndo = d->undoState(&causingStep);
    // Taken before the enlargement adds its step: with 5 here and 6 afterwards, the steps are
    // combined from 4 to 6.
    const int before = d->undoRedoTotalIndex();
    TSelection sel;
    sel.cursor = TPos(list.first().upperSystem, list.first().upperStave, 0, 0, 0, 0, 0);
    sel.Reset();
    if (!d->canResolveStaveCollision(sel, m_pView))
        return;
    if (!d->resolveStaveCollision(sel, m_pView)) {
        ScorePropsEditOptions options;
        d->getScorePropsEditOptions(options);
        options.resolveStaveCollisions = false;
        d->setScorePropsEditOptions(options, tr("Zeilenabstände automatisch vergrößern: aus"), false);
        emit d->si_staveCollisionResolveError(sel);
    }
    // The enlargement becomes part of the edit that caused it: one undo takes back both.
    if (canUndo)
        d->combineUndoRedoSteps(before - 1, d->undoRedoTotalIndex(), causingStep);
}
