// The cursor display's operations that lyrics mode and the held letters
// call, in their least form until the cursor item and the selection report
// of the keyboard land: no cursor item is shown, a selection change is
// announced through the view's signal, a viewport point moves the cursor.
#include "interact/KeyboardManager.h"

#include "document/Score.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

void KeyboardManager::showCursor(bool) {}

void KeyboardManager::hideCursorItem() {}

void KeyboardManager::reportSelectionChange()
{
    if (m_score)
        emit m_view->view()->si_selectionChanged(m_selection);
}

void KeyboardManager::moveCursorToViewPoint(const QPoint& viewportPoint, bool extend)
{
    if (!m_score)
        return;
    const QPointF scene = m_view->view()->mapToScene(viewportPoint);
    const int page = qMax(0, m_selection.cursor.GetPage(m_score->zoreduvDoc));
    const QPoint local = (scene - QPointF(m_view->pageOrigin(page))).toPoint();
    m_selection.drawObjs.clear();
    m_score->PosAtPoint(page, m_selection.cursor, local);
    if (!extend)
        m_selection.Reset();
    m_selection.MakeValid(m_score->zoreduvDoc);
}
