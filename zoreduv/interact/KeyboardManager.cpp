#include "interact/KeyboardManager.h"

#include "interact/DrawObjManager.h"

#include "core/ZoreduvTools.h"
#include "document/Score.h"
#include "model/System.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QDebug>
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
    // Typed text never reaches the log: only keys without text are written.
    if (event->text().isEmpty())
        qDebug().noquote() << QStringLiteral("keyPressEvent: nChar 0x%1").arg(event->key(), 0, 16);
    const int iflags = m_view->interactionFlags();
    if (!(iflags & 0x8) || !m_score) {
        event->ignore();
        return;
    }
    event->accept();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    if (m_selection.lyricsMode) {
        if (iflags & 0x80)
            lyricsKeyPress(event);
        return;
    }
    if (m_editor && !staveNameEditorKeyPress(event))
        return;
    const Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key >= 1 && key <= 255 && !(mods & held))
        SetKeyDown(char(key), true);
    if (heldLetterKeyPress(event) != 0)
        return;
    if (key == Qt::Key_L && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && (iflags & 0x80)
        && (m_view->keyboardFlags() & 32)) {
        hideCursorItem();
        m_selection.SwitchLyricsMode(m_score->zoreduvDoc, true, !(iflags & 0x200));
        updateSelectionItems(-1, true);
        reportSelectionChange();
        showCursor(true);
        m_view->makeVisible(m_selection, false);
    }
}

void KeyboardManager::keyReleaseEvent(QKeyEvent* event)
{
    if (m_editor)
        editorKeyRelease(event);
    if (event->isAutoRepeat() || !m_score)
        return;
    if (event->text().isEmpty())
        qDebug().noquote() << QStringLiteral("keyReleaseEvent: nChar 0x%1").arg(event->key(), 0, 16);
    const int key = event->key();
    if (key >= 'A' && key <= 'Z' && isKeyDown(char(key)) && m_selection.cursor.system >= 0) {
        SetKeyDown(char(key), false);
        heldLetterRelease(char(key));
    }
}

void KeyboardManager::focusLost()
{
    releaseHeldLetters();
}
