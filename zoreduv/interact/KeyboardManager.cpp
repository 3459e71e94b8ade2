#include "interact/KeyboardManager.h"

#include "interact/DrawObjManager.h"

#include "core/ZoreduvTools.h"
#include "document/Score.h"
#include "model/System.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QKeyEvent>

KeyboardManager::KeyboardManager(ZoreduvViewImpl* view)
    : m_view(view)
{
    m_selection.SetNull();
    m_passive.SetNull();
}

KeyboardManager::~KeyboardManager()
{
    // The items belong to the scene; they only forget this manager.
    showCursor(false);
    deleteFrameItems();
    deleteMarkers();
}

void KeyboardManager::attach(Score* score)
{
    m_score = score;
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
