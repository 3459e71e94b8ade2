/*
 * Keeps an expanded flag that a mouse release or setExpanded() changes, and reports each change by
 * signal. Text and tool tip are derived in updateText(), which must run after every change of the
 * flag or the shortcuts.
 */
#include "docks/ExpandBar.h"

#include "tools/GuiTools.h"

#include <QMouseEvent>

ExpandBar::ExpandBar(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    updateText();
}

ExpandBar::~ExpandBar() = default;

void ExpandBar::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    // Stored before the signal, so a receiver that calls back with the same value stops at the
    // comparison above.
    m_expanded = expanded;
    updateText();
    emit si_expandedChanged(m_expanded);
}

void ExpandBar::setShortcuts(const QList<QKeySequence>& shortcuts)
{
    m_shortcuts = shortcuts;
    updateText();
}

void ExpandBar::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    m_expanded = !m_expanded;
    updateText();
    emit si_expandedChanged(m_expanded);
}

void ExpandBar::updateText()
{
    setText(m_expanded ? QStringLiteral(" « ") : QStringLiteral(" » "));
    QString tip = m_expanded ? tr("Fenster einklappen") : tr("Fenster ausklappen");
    appendShortcutHint(tip, m_shortcuts);
    setToolTip(tip);
}
