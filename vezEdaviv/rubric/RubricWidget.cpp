/*
 * Stacks collapsible rubrics, each a title bar above a framed content widget, in a scrolling
 * column. Three parallel lists hold title bar, frame and content under one index, which the other
 * methods use to find them. Title clicks, panel setters and restored states all pass through
 * setExpanded(), which updates the visibility and then emits the signals. Separately,
 * application-wide focus changes decide which rubric is active and so marked for styling.
 */
#include "rubric/RubricWidget.h"

#include "rubric/RubricContentWidget.h"
#include "rubric/RubricTitleWidget.h"
#include "utility/GuiToolFunctions.h"

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace VezEdaviv {

RubricWidget::RubricWidget(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    auto* column = new QWidget;
    m_pLayout = new QVBoxLayout(column);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    // This stretch stays the last item and takes the spare height, so the rubrics gather at the
    // top.
    m_pLayout->addStretch(1);
    setWidget(column);
    connect(qApp, &QApplication::focusChanged, this, &RubricWidget::on_focusChanged);
}

void RubricWidget::addRubric(const QString& title, QWidget* content, bool expanded, const QString& toolTip,
                             const QString& name)
{
    QString sTitle = title;
    QString styleSheet;
    QString sToolTip = toolTip;
    auto* panel = qobject_cast<RubricContentWidget*>(content);
    if (panel) {
        // Non-empty texts set on the panel win over the arguments, and its expanded flag replaces
        // the argument in every case.
        if (!panel->m_title.isEmpty())
            sTitle = panel->m_title;
        if (!panel->m_titleStyleSheet.isEmpty())
            styleSheet = panel->m_titleStyleSheet;
        expanded = panel->m_bExpanded;
        if (!panel->m_titleToolTip.isEmpty())
            sToolTip = panel->m_titleToolTip;
        // The merged values are written back, so the panel's getters match what its title bar
        // shows.
        panel->m_title = sTitle;
        panel->m_titleStyleSheet = styleSheet;
        panel->m_bExpanded = expanded;
        panel->m_titleToolTip = sToolTip;
    }

    auto* titleBar = new RubricTitleWidget;
    titleBar->label()->setText(sTitle);
    if (!styleSheet.isEmpty())
        titleBar->setStyleSheet(styleSheet);
    titleBar->setExpanded(expanded);
    titleBar->setToolTip(sToolTip);
    titleBar->setName(name);
    connect(titleBar, &RubricTitleWidget::si_clicked, this, &RubricWidget::on_titleClicked);
    if (panel) {
        for (const RubricContentWidget::TitleWidget& tw : qAsConst(panel->m_titleWidgets))
            titleBar->addWidget(tw.widget, tw.expandedOnly, tw.rightSide);
        panel->m_titleWidgets.clear();
    }

    auto* frame = new QWidget;
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(content, 0, Qt::AlignTop);
    // The column lays out the frame, not the content, so the frame must carry the content's size
    // policy.
    frame->setSizePolicy(content->sizePolicy());

    // The three lists must grow together and before updateRubricVisibility(), which looks up the
    // new index in all of them.
    m_titles.append(titleBar);
    m_frames.append(frame);
    m_contents.append(content);
    // Before the closing stretch: after the rubrics and plain widgets added
    // so far, so that a plain widget stands between the rubrics it was added
    // between.
    const int at = m_pLayout->count() - 1;
    // With one rubric present the layout holds title, frame and stretch, so at is 2: the new title
    // goes to 2, the frame to 3 and the stretch moves to 4.
    m_pLayout->insertWidget(at, titleBar);
    m_pLayout->insertWidget(at + 1, frame);

    // Lets the title bar and frame follow when the content is shown or hidden on its own later.
    content->installEventFilter(this);
    updateRubricVisibility(m_titles.size() - 1);
    updateFocusProperty();
    updateGeometry();
}

void RubricWidget::addWidget(QWidget* w)
{
    // Plain widgets are kept in a list of their own, so they take no rubric index.
    m_extraWidgets.append(w);
    m_pLayout->insertWidget(m_pLayout->count() - 1, w);
    updateGeometry();
}

bool RubricWidget::isExpanded(int index) const
{
    return index >= 0 && index < m_titles.size() && m_titles.at(index)->isExpanded();
}

void RubricWidget::setExpanded(int index, bool expanded, bool recursive)
{
    if (index < 0 || index >= m_titles.size())
        return;
    // Runs before the check for an unchanged state, so nested rubrics are set even when this one
    // already is. Only content that is itself a rubric widget is entered.
    if (recursive) {
        if (auto* nested = qobject_cast<RubricWidget*>(m_contents.at(index))) {
            for (int i = 0; i < nested->rubricCount(); ++i)
                nested->setExpanded(i, expanded, true);
        }
    }
    RubricTitleWidget* titleBar = m_titles.at(index);
    // An unchanged state ends here, so no signal is sent for it.
    if (titleBar->isExpanded() == expanded)
        return;
    titleBar->setExpanded(expanded);
    updateRubricVisibility(index);
    updateGeometry();
    if (auto* panel = qobject_cast<RubricContentWidget*>(m_contents.at(index))) {
        // Stored before the signals go out, so a slot asking the panel sees the new state.
        panel->m_bExpanded = expanded;
        emit panel->si_rubricExpandedChanged(expanded);
    }
    emit si_rubricExpandedChanged(index, expanded);
}

void RubricWidget::updateRubricVisibility(int index)
{
    QWidget* frame = m_frames.at(index);
    // Asks whether the content would show if its frame did. A plain isVisible() would be false in
    // a collapsed rubric, and its title bar would vanish with it.
    const bool shown = m_contents.at(index)->isVisibleTo(frame);
    m_titles.at(index)->setVisible(shown);
    frame->setVisible(shown && m_titles.at(index)->isExpanded());
}

void RubricWidget::updateFocusProperty()
{
    for (int i = 0; i < m_titles.size(); ++i)
        setStyleProperty(m_titles.at(i), "rubricFocus", QVariant(i == m_nActive));
}

bool RubricWidget::eventFilter(QObject* watched, QEvent* event)
{
    // These events come from showing or hiding the content itself, not from its frame being
    // collapsed, so toggling a rubric does not lead back here.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        const int index = m_contents.indexOf(qobject_cast<QWidget*>(watched));
        if (index >= 0) {
            updateRubricVisibility(index);
            updateGeometry();
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void RubricWidget::on_titleClicked()
{
    const int index = m_titles.indexOf(qobject_cast<RubricTitleWidget*>(sender()));
    // The click is not recursive: nested rubrics keep their own state.
    if (index >= 0)
        setExpanded(index, !m_titles.at(index)->isExpanded(), false);
}

void RubricWidget::on_focusChanged(QWidget*, QWidget* pNew)
{
    const int old = m_nActive;
    // Starts from no active rubric, so focus that is lost or lies elsewhere clears the mark.
    // Titles are searched after the contents, and a match there takes precedence.
    m_nActive = -1;
    if (pNew) {
        for (int i = 0; i < m_contents.size(); ++i) {
            if (containsWidget(m_contents.at(i), pNew)) {
                m_nActive = i;
                break;
            }
        }
        for (int i = 0; i < m_titles.size(); ++i) {
            if (containsWidget(m_titles.at(i), pNew)) {
                m_nActive = i;
                break;
            }
        }
    }
    if (m_nActive != old)
        updateFocusProperty();
}

void RubricWidget::scrollToActiveRubric()
{
    if (m_nActive < 0 || m_nActive >= m_titles.size())
        return;
    // The title bar comes last, so it ends up in view even if the content is taller than the
    // viewport. For a collapsed rubric only the title bar is scrolled to.
    if (m_contents.at(m_nActive)->isVisible())
        ensureWidgetVisible(m_contents.at(m_nActive), 0, 0);
    if (m_titles.at(m_nActive)->isVisible())
        ensureWidgetVisible(m_titles.at(m_nActive), 0, 0);
}

QByteArray RubricWidget::saveState() const
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_4); // version 16
    // Written ahead of the entries, so it has to be counted first, with the same condition that
    // the writing loop uses to skip panels.
    qint32 count = 0;
    for (QWidget* content : m_contents) {
        auto* panel = qobject_cast<RubricContentWidget*>(content);
        if (!panel || panel->isStateSaved())
            ++count;
    }
    out << count;
    for (int i = 0; i < m_titles.size(); ++i) {
        auto* panel = qobject_cast<RubricContentWidget*>(m_contents.at(i));
        if (panel && !panel->isStateSaved())
            continue;
        // An entry is the name followed by the expanded flag; restoreState() reads them in this
        // order.
        out << m_titles.at(i)->name() << m_titles.at(i)->isExpanded();
    }
    return state;
}

void RubricWidget::restoreState(const QByteArray& state)
{
    if (state.isEmpty())
        return;
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_5_4);
    qint32 count = 0;
    in >> count;
    // Every entry takes at least five bytes (an empty or null name and the
    // flag): a damaged count never makes us read more entries than the data
    // can hold, and a stream error ends the reading.
    const qint64 maxEntries = (state.size() - 4) / 5;
    // A state of 24 bytes allows (24 - 4) / 5 = 4 entries, so a count of 1000 is cut to 4; a
    // negative count becomes 0.
    const qint64 n = std::min<qint64>(std::max<qint32>(count, 0), maxEntries);
    for (qint64 k = 0; k < n && in.status() == QDataStream::Ok; ++k) {
        QString name;
        bool expanded = false;
        in >> name >> expanded;
        // An entry that was cut short is dropped, while those before it stay applied.
        if (in.status() != QDataStream::Ok)
            break;
        for (int i = 0; i < m_titles.size(); ++i) {
            // Entries are matched by name, not position, so rubrics may be reordered, and unknown
            // names have no effect. Only the first match is set, so names must differ for each
            // rubric to get its own state back.
            if (m_titles.at(i)->name() != name)
                continue;
            auto* panel = qobject_cast<RubricContentWidget*>(m_contents.at(i));
            if (!panel || panel->isStateSaved())
                setExpanded(i, expanded, false);
            break;
        }
    }
}

QSize RubricWidget::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (int i = 0; i < m_titles.size(); ++i) {
        // Widths count even for collapsed or hidden rubrics, so the preferred width does not jump
        // when one is toggled.
        w = std::max(w, m_titles.at(i)->sizeHint().width());
        w = std::max(w, m_contents.at(i)->sizeHint().width());
        if (m_titles.at(i)->isVisibleTo(this)) {
            // Two title bars of 20 with contents of 100 and 50, the second collapsed, give 20 +
            // 100 + 20 = 140.
            h += m_titles.at(i)->frameSize().height();
            if (m_titles.at(i)->isExpanded())
                h += m_contents.at(i)->sizeHint().height();
        }
    }
    for (QWidget* extra : m_extraWidgets) {
        w = std::max(w, extra->sizeHint().width());
        if (extra->isVisibleTo(this))
            h += extra->sizeHint().height();
    }
    const QMargins m = contentsMargins();
    w += m.left() + m.right() + verticalScrollBarWidth(const_cast<RubricWidget*>(this));
    h += m.top() + m.bottom();
    return QSize(w, h);
}

QSize RubricWidget::minimumSizeHint() const
{
    QSize s = QScrollArea::minimumSizeHint();
    int h = 0;
    for (RubricTitleWidget* t : m_titles) {
        if (t->isVisibleTo(this))
            h += t->sizeHint().height();
    }
    const QMargins m = contentsMargins();
    // Only the visible title bars set the minimum height; contents and plain widgets can be
    // scrolled.
    s.setHeight(h + m.top() + m.bottom());
    return s;
}

} // namespace VezEdaviv
