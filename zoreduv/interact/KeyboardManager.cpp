#include "interact/KeyboardManager.h"

#include "interact/DrawObjManager.h"

#include "core/ZoreduvTools.h"
#include "document/Score.h"
#include "model/System.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QKeyEvent>

namespace {
const int HISTORY_LIMIT = 50;
}

KeyboardManager::KeyboardManager(ZoreduvViewImpl* view)
    : m_view(view)
{
    m_selection.SetNull();
    m_passive.SetNull();
}

KeyboardManager::~KeyboardManager() = default;

void KeyboardManager::attach(Score* score)
{
    m_score = score;
}

void KeyboardManager::setSelection(const TSelection& sel, bool)
{
    if (sel == m_selection)
        return;
    m_selection = sel;
    m_history.append(qMakePair(elapsedSecs(), sel));
    while (m_history.size() > HISTORY_LIMIT)
        m_history.removeFirst();
    refreshSelectionItems();
    emit m_view->view()->si_selectionChanged(m_selection);
}

void KeyboardManager::setPassiveSelection(const TSelection& sel)
{
    if (sel == m_passive)
        return;
    m_passive = sel;
    refreshSelectionItems();
}

void KeyboardManager::resetSelections()
{
    m_selection.SetNull();
    m_passive.SetNull();
    m_history.clear();
}

TSelection KeyboardManager::selectionAt(double time) const
{
    for (int i = m_history.size() - 1; i >= 0; --i) {
        if (m_history.at(i).first <= time)
            return m_history.at(i).second;
    }
    return m_selection;
}

QRect KeyboardManager::cursorRect(const TSelection& sel, bool fullHeight) const
{
    if (!m_score)
        return QRect();
    const bool thick = m_view->cursorFlags().testFlag(ZoreduvView::CURSOR_THICK);
    const QSize size = m_score->CursorSize(thick);
    const QPoint p = m_score->CursorPoint(sel.cursor, 0);
    QRect r(p.x() - size.width() / 2, p.y() - size.height() / 2, size.width(), size.height());
    if (fullHeight && sel.cursor.system >= 0 && sel.cursor.system < m_score->NSystems()) {
        const ::System* system = m_score->System(sel.cursor.system);
        if (system) {
            r.setTop(system->y);
            r.setHeight(qMax(1, system->Height()));
        }
    }
    return r;
}

QRect KeyboardManager::cursorRect(const TPos& pos) const
{
    TSelection at;
    at.anchor = at.cursor = pos;
    return cursorRect(at, false);
}

void KeyboardManager::updateSelectionItems(int page, bool)
{
    ++m_refreshCount;
    // The trackers of the selected graphic objects follow the selection; a
    // rebuild of all pages starts the snapping modes afresh.
    if (DrawObjManager* drawObjs = m_view ? m_view->drawObjManager() : nullptr)
        drawObjs->updateTrackers(page == -1);
}

void KeyboardManager::refreshSelectionItems()
{
    updateSelectionItems(-1, true);
}

void KeyboardManager::keyPressEvent(QKeyEvent* event)
{
    ++m_keyPressCount;
    // A running drag of graphic objects takes Escape (it cancels the drag) and ignores every other key.
    if (DrawObjManager* drawObjs = m_view ? m_view->drawObjManager() : nullptr) {
        if (drawObjs->isTracking()) {
            if (event->key() == Qt::Key_Escape)
                drawObjs->cancelTracking();
            event->accept();
            return;
        }
    }
    event->ignore();
}

void KeyboardManager::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}
