/*
 * Keeps a panel's title, tool tip, style sheet and expanded state in step with the rubric widget
 * around it. Each setter asks rubricIndex() where the panel stands. Outside a rubric widget the
 * value is just stored until addRubric() picks it up; as a rubric, the change goes to the title
 * bar too. A panel that lies deeper inside a rubric widget without being a rubric ignores the
 * change.
 */
#include "rubric/RubricContentWidget.h"

#include "rubric/RubricTitleWidget.h"
#include "rubric/RubricWidget.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOption>

namespace VezEdaviv {

RubricContentWidget::RubricContentWidget(QWidget* parent)
    : QWidget(parent)
{
}

RubricWidget* RubricContentWidget::rubricWidget() const
{
    // Searches from the inside outwards, so with nested rubric widgets the innermost one is found.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (auto* rw = qobject_cast<RubricWidget*>(p))
            return rw;
    }
    return nullptr;
}

// The index of this panel among the rubrics of its rubric widget: -2 outside
// any rubric widget, -1 inside one without being one of its rubrics.
int RubricContentWidget::rubricIndex(RubricWidget** owner) const
{
    RubricWidget* rw = rubricWidget();
    if (owner)
        *owner = rw;
    if (!rw)
        return -2;
    // The cast only allows the search in a list of non-const pointers; nothing is modified.
    return rw->m_contents.indexOf(const_cast<RubricContentWidget*>(this));
}

void RubricContentWidget::setExpanded(bool expanded)
{
    if (expanded == m_bExpanded)
        return;
    RubricWidget* rw = nullptr;
    const int index = rubricIndex(&rw);
    if (index == -2) {
        m_bExpanded = expanded;
        emit si_rubricExpandedChanged(expanded);
    } else if (index >= 0) {
        // The rubric widget writes m_bExpanded back and emits this panel's signal, so neither is
        // done here.
        rw->setExpanded(index, expanded, false);
    }
}

void RubricContentWidget::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    RubricWidget* rw = nullptr;
    const int index = rubricIndex(&rw);
    if (index == -2) {
        m_title = title;
    } else if (index >= 0) {
        rw->m_titles.at(index)->label()->setText(title);
        m_title = title;
        // A new title can change the width that the rubric widget asks for in sizeHint().
        rw->updateGeometry();
    }
}

void RubricContentWidget::setTitleStyleSheet(const QString& styleSheet)
{
    if (styleSheet == m_titleStyleSheet)
        return;
    RubricWidget* rw = nullptr;
    const int index = rubricIndex(&rw);
    if (index == -2) {
        m_titleStyleSheet = styleSheet;
    } else if (index >= 0) {
        rw->m_titles.at(index)->setStyleSheet(styleSheet);
        m_titleStyleSheet = styleSheet;
        rw->updateGeometry();
    }
}

void RubricContentWidget::setTitleToolTip(const QString& toolTip)
{
    if (toolTip == m_titleToolTip)
        return;
    RubricWidget* rw = nullptr;
    const int index = rubricIndex(&rw);
    if (index == -2) {
        m_titleToolTip = toolTip;
    } else if (index >= 0) {
        rw->m_titles.at(index)->setToolTip(toolTip);
        m_titleToolTip = toolTip;
    }
}

void RubricContentWidget::addTitleWidget(QWidget* w, bool expandedOnly, bool rightSide)
{
    RubricWidget* rw = nullptr;
    const int index = rubricIndex(&rw);
    if (index >= 0) {
        rw->m_titles.at(index)->addWidget(w, expandedOnly, rightSide);
    } else if (index == -2) {
        // The panel is the parent only for the time being; addRubric() hands the widget on to the
        // title bar and empties the list.
        w->setParent(this);
        m_titleWidgets.append({ w, expandedOnly, rightSide });
    }
}

void RubricContentWidget::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass must draw this primitive itself for style sheet backgrounds and
    // borders to appear.
    QStyleOption opt;
    opt.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
}

} // namespace VezEdaviv
