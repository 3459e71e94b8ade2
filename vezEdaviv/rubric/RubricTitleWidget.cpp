/*
 * Builds the title bar of a rubric and reports clicks on it, without changing its own state. The
 * owner answers si_clicked() by calling setExpanded(), which turns the arrow. As the arrow is the
 * only record of the state, the two cannot disagree.
 */
#include "rubric/RubricTitleWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace VezEdaviv {

RubricTitleWidget::RubricTitleWidget(QWidget* parent)
    : QFrame(parent)
    , m_pLabel(new QLabel)
    , m_pButton(new QToolButton)
{
    setObjectName(QStringLiteral("RubricTitleWidget"));
    setCursor(Qt::PointingHandCursor);
    m_pLabel->setObjectName(QStringLiteral("RubricTitleWidgetLabel"));
    // Titles may be user texts (voice names): never read as markup.
    m_pLabel->setTextFormat(Qt::PlainText);
    m_pButton->setAutoRaise(true);
    m_pButton->setArrowType(Qt::DownArrow);
    m_pButton->setToolTip(QCoreApplication::translate("VezEdaviv::RubricTitleWidget", "Rubrik auf/zu klappen"));
    // Focus given to the bar goes to the arrow button, which makes it usable from the keyboard.
    setFocusProxy(m_pButton);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pLabel);
    layout->addStretch();
    layout->addWidget(m_pButton);
    connect(m_pButton, &QToolButton::clicked, this, &RubricTitleWidget::si_clicked);
}

void RubricTitleWidget::setExpanded(bool expanded)
{
    m_pButton->setArrowType(expanded ? Qt::DownArrow : Qt::LeftArrow);
    for (QWidget* w : qAsConst(m_expandedOnly))
        w->setVisible(expanded);
}

bool RubricTitleWidget::isExpanded() const
{
    return m_pButton->arrowType() == Qt::DownArrow;
}

void RubricTitleWidget::addWidget(QWidget* w, bool expandedOnly, bool rightSide)
{
    auto* box = static_cast<QHBoxLayout*>(layout());
    // Adding A and then B on the right gives A, B, button; on the left each goes to the front,
    // giving B, A, label.
    if (rightSide)
        box->insertWidget(box->indexOf(m_pButton), w);
    else
        box->insertWidget(0, w);
    if (expandedOnly)
        m_expandedOnly.append(w);
}

void RubricTitleWidget::mousePressEvent(QMouseEvent*)
{
    // Reacts to the press, with whichever mouse button, while the arrow button reports a completed
    // click.
    emit si_clicked();
}

} // namespace VezEdaviv
