/*
 * Shows a help text as a TipLabelX, both on Qt's tooltip event and on a mouse release. Both
 * setHelpText overloads end in the one taking a string, which also decides whether the icon is
 * visible.
 */
#include "help/TipHelpField.h"

#include "help/TipLabelX.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>

namespace VezEdaviv {

TipHelpField::TipHelpField(QWidget* parent, bool visible)
    : IconLabel(parent)
{
    setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    setHoverColor(QColor(0, 0, 0, 30));
    setRoundHover(true);
    if (!visible)
        hide();
}

void TipHelpField::setHelpIcon(const QIcon& icon)
{
    setIcon(icon);
}

// Overrides the visibility chosen in the constructor.
void TipHelpField::setHelpText(QString sText)
{
    m_sHelpText = sText;
    setVisible(!m_sHelpText.isEmpty());
}

void TipHelpField::setHelpText(QObject* p_qObj)
{
    QString text;
    // A null object or a missing property leaves the text empty, which hides the icon.
    if (p_qObj) {
        const QVariant v = p_qObj->property("helpText");
        if (v.isValid())
            text = v.toString();
    }
    setHelpText(text);
}

bool TipHelpField::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        TipLabelX::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_sHelpText, this);
    return QWidget::event(event);
}

// The base handler is not called, so the press stays accepted and the release is delivered here.
void TipHelpField::mousePressEvent(QMouseEvent*)
{
}

void TipHelpField::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_sHelpText.isEmpty())
        TipLabelX::showText(event->globalPos(), m_sHelpText, this);
}

} // namespace VezEdaviv
