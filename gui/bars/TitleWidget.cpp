/*
 * Lines up a tool bar, the title with its help field and a second tool bar, and lets the top strip
 * act as a split handle when that is enabled. A left press in the strip starts a drag, moves
 * report the distance from the press point, and the release ends it. Other presses and releases
 * are ignored, which passes them on to the parent widget.
 */
#include "bars/TitleWidget.h"

#include "bars/HelpField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolBar>

TitleWidget::TitleWidget(QWidget* parent)
    : QFrame(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_left = new QToolBar(this);
    m_left->setContentsMargins(3, 3, 0, 3);
    // Both tool bars start hidden and take no room until addAction gives them something to show.
    m_left->hide();
    outer->addWidget(m_left);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(5, 5, 5, 5);
    titleRow->setSpacing(5);
    m_title = new QLabel(this);
    // Lets presses on the title text reach this widget, so the split strip works above the text
    // too.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_help = new HelpField(this, false);
    m_title->setMinimumHeight(m_help->sizeHint().height());
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_help);
    titleRow->addStretch(1);
    outer->addLayout(titleRow, 1);
    m_right = new QToolBar(this);
    m_right->setContentsMargins(3, 3, 3, 3);
    m_right->addWidget(new QWidget(m_right));
    m_right->hide();
    outer->addWidget(m_right);
    setMinimumWidth(1);
    // Moves must arrive without a pressed button as well, or the cursor could not change on merely
    // hovering over the strip.
    setMouseTracking(true);
    m_left->setMouseTracking(true);
    m_right->setMouseTracking(true);
    // Child widgets without a cursor of their own would take over this widget's split cursor.
    m_help->setCursor(Qt::ArrowCursor);
    m_left->setCursor(Qt::ArrowCursor);
    m_right->setCursor(Qt::ArrowCursor);
}

TitleWidget::~TitleWidget() = default;

void TitleWidget::setTitle(const QString& text)
{
    m_title->setText(text);
}

void TitleWidget::setHelpText(const QString& text)
{
    m_help->setHelpText(text);
}

QWidget* TitleWidget::addAction(QAction* action, bool right)
{
    QToolBar* bar = right ? m_right : m_left;
    bar->addAction(action);
    bar->show();
    return bar->widgetForAction(action);
}

void TitleWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_splitEnabled && event->button() == Qt::LeftButton && event->pos().y() < m_splitZone) {
        m_splitting = true;
        m_pressY = event->globalPos().y();
        emit si_splitStart();
        return;
    }
    event->ignore();
}

void TitleWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A running drag comes first, since the pointer soon leaves the strip.
    if (m_splitting) {
        emit si_splitMove(event->globalPos().y() - m_pressY);
        return;
    }
    if (m_splitEnabled && event->pos().y() < m_splitZone)
        setCursor(Qt::SplitVCursor);
    else
        unsetCursor();
}

void TitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_splitting) {
        m_splitting = false;
        emit si_splitEnd();
        return;
    }
    event->ignore();
}
