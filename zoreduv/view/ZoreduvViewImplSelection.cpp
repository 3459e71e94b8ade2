// The view implementation: selection, cursor flags and status texts.
#include "view/ZoreduvViewImpl.h"

#include "base/LibraryContext.h"
#include "interact/KeyboardManager.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QApplication>
#include <QKeySequence>

// Keeps the active and passive selection, the cursor flags and the status line of a view. Both
// selections live in the keyboard manager; the setters work on a validated copy and hide the
// cursor around the change. Status texts come from two priority slots, a stack and an edit hint,
// and each setter of them ends in updateStatusInfo(), which picks the winner and emits it only
// when it differs from the last one. Without a score the selection getters return a default
// TSelection and the selection setters do nothing.
TSelection ZoreduvViewImpl::selection() const
{
    return m_pScore ? m_pKeyboardManager->selection() : TSelection();
}

void ZoreduvViewImpl::setSelection(const TSelection& sel, bool makeVisible, bool evenForRange)
{
    if (!m_pScore)
        return;
    TSelection copy = sel;
    copy.MakeValid(doc());
    // With makeVisible set, an unchanged selection still goes on, so a caller can scroll back to
    // it.
    if (!makeVisible && copy == m_pKeyboardManager->selection())
        return;
    // The cursor is hidden while the old selection still holds and shown again once the new one is
    // set; keep this order.
    m_pKeyboardManager->showCursor(false);
    m_pKeyboardManager->setSelection(copy);
    m_pKeyboardManager->showCursor(true);
    if (makeVisible && (evenForRange || copy.anchor == copy.cursor))
        this->makeVisible(QVector<TSelection>{copy}, nullptr);
}

TSelection ZoreduvViewImpl::passiveSelection() const
{
    return m_pScore ? m_pKeyboardManager->passiveSelection() : TSelection();
}

void ZoreduvViewImpl::setPassiveSelection(const TSelection& sel)
{
    if (!m_pScore)
        return;
    TSelection copy = sel;
    copy.MakeValid(doc());
    if (copy == m_pKeyboardManager->passiveSelection())
        return;
    m_pKeyboardManager->showCursor(false);
    m_pKeyboardManager->setPassiveSelection(copy);
    m_pKeyboardManager->showCursor(true);
}

void ZoreduvViewImpl::setCursorFlags(ZoreduvView::CursorFlags value, ZoreduvView::CursorFlags mask)
{
    // Only bits in mask change: flags 0110 with value 0001 and mask 0011 give 0101.
    const ZoreduvView::CursorFlags flags = (value & mask) | (m_cursorFlags & ~mask);
    if (flags == m_cursorFlags)
        return;
    if (m_pScore)
        m_pKeyboardManager->showCursor(false);
    m_cursorFlags = flags;
    if (m_pScore)
        m_pKeyboardManager->showCursor(true);
    m_pKeyboardManager->refreshSelectionItems();
}

bool ZoreduvViewImpl::startStavenameEdit()
{
    return m_pKeyboardManager->startStavenameEdit();
}

void ZoreduvViewImpl::pushStatusInfo(const QString& text)
{
    // Removing first keeps a text unique and moves it to the top: A, B with A pushed again becomes
    // B, A.
    m_statusStack.removeAll(text);
    m_statusStack.append(text);
    updateStatusInfo();
}

void ZoreduvViewImpl::removeStatusInfo(const QString& text)
{
    m_statusStack.removeAll(text);
    updateStatusInfo();
}

void ZoreduvViewImpl::setPriorityStatusInfo(int index, const QString& text)
{
    if (index < 0 || index > 1)
        return;
    m_priorityStatusInfo[index] = text;
    updateStatusInfo();
}

void ZoreduvViewImpl::clearHoverStatusInfo()
{
    m_statusStack.clear();
    updateStatusInfo();
}

void ZoreduvViewImpl::setEditHint(const QString& text)
{
    m_editHint = text;
    updateStatusInfo();
}

void ZoreduvViewImpl::updateStatusInfo()
{
    // Slot 0 beats slot 1, then comes the newest stacked text, then the edit hint. An empty slot
    // counts as unset, so setting an empty text releases it.
    QString text;
    if (!m_priorityStatusInfo[0].isEmpty())
        text = m_priorityStatusInfo[0];
    else if (!m_priorityStatusInfo[1].isEmpty())
        text = m_priorityStatusInfo[1];
    else if (!m_statusStack.isEmpty())
        text = m_statusStack.last();
    else
        text = m_editHint;
    if (text == m_lastStatusInfo)
        return;
    m_lastStatusInfo = text;
    emit m_pView->si_statusInfo(text);
}

void ZoreduvViewImpl::showAllVoicesHint()
{
    // The mouse release that ends the drag restores the cursor and clears the hint.
    if (const LibraryContext* library = LibraryContext::instance())
        QApplication::setOverrideCursor(library->selectionCursor());
    if (m_kinScroll)
        QScroller::scroller(m_pView->viewport())->stop();
    // The key name is cut from the platform's own spelling: "Alt+A" gives "ALT". Without a plus
    // sign the whole string is used.
    const QString sequence = QKeySequence(Qt::ALT + Qt::Key_A).toString(QKeySequence::NativeText);
    const int plus = sequence.indexOf(QLatin1Char('+'));
    const QString alt = (plus >= 0 ? sequence.left(plus) : sequence).toUpper();
    setPriorityStatusInfo(0, tr("Taste %1 drücken, um ALLE Stimmen/Zeilen zu markieren").arg(alt));
}
