#include "interact/KeyboardManager.h"

#include "interact/DrawObjManager.h"

#include "core/ZoreduvTools.h"
#include "document/Score.h"
#include "model/System.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QDebug>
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

void KeyboardManager::updateSelectionItems(int page, bool force)
{
    ++m_refreshCount;
    updateLyricEditor(page, force);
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
