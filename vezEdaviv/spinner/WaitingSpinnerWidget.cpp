/*
 * Shows a ring of lines whose bright head moves on by one line per timer tick, with a trail fading
 * behind it. start and stop switch the timer, the visibility and, if asked, the parent's enabled
 * state together. The timer only advances the shared counter and asks for a repaint; paintEvent
 * derives each line's opacity from its distance to that counter.
 */
#include "spinner/WaitingSpinnerWidget.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace VezEdaviv {

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget* parent, bool centreOnParent, bool disableParent)
    : QWidget(parent)
    , m_bCentreOnParent(centreOnParent)
    , m_bDisableParent(disableParent)
{
    m_pStepTimer = new QTimer(this);
    connect(m_pStepTimer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
    const int side = 2 * (m_innerRadius + m_lineLength);
    setFixedSize(side, side);
    // One turn takes as many ticks as there are lines: 20 lines at 1 turn per second would give 50
    // ms. Both numbers must be above zero.
    m_pStepTimer->setInterval(int(1000.0 / (m_lineCount * m_turnsPerSecond)));
    hide();
}

WaitingSpinnerWidget::~WaitingSpinnerWidget() = default;

bool WaitingSpinnerWidget::isSpinning() const
{
    return m_pStepTimer->isActive();
}

void WaitingSpinnerWidget::centre()
{
    QWidget* parent = parentWidget();
    if (parent && m_bCentreOnParent)
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
}

void WaitingSpinnerWidget::start()
{
    centre();
    show();
    if (parentWidget() && m_bDisableParent)
        parentWidget()->setEnabled(false);
    // Starting again while spinning leaves the head where it is.
    if (!m_pStepTimer->isActive()) {
        m_pStepTimer->start();
        m_counter = 0;
    }
}

void WaitingSpinnerWidget::stop()
{
    hide();
    // The parent is enabled even if the timer was not running.
    if (parentWidget() && m_bDisableParent)
        parentWidget()->setEnabled(true);
    if (m_pStepTimer->isActive()) {
        m_pStepTimer->stop();
        m_counter = 0;
    }
}

void WaitingSpinnerWidget::rotate()
{
    if (++m_counter >= m_lineCount)
        m_counter = 0;
    update();
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent*)
{
    // Centring on each paint lets the spinner follow a parent that is resized while it spins.
    centre();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_counter >= m_lineCount)
        m_counter = 0;
    painter.setPen(Qt::NoPen);

    // The number of lines behind the head that fade: 12 lines at 50 percent give 5.5, rounded up
    // to 6.
    const int trail = int(std::ceil((m_lineCount - 1) * m_trailFadePercent / 100.0));
    const double minAlpha = m_minTrailOpacity / 100.0;
    const double headAlpha = m_lineColor.alphaF();
    const int centreXY = m_innerRadius + m_lineLength;
    for (int i = 0; i < m_lineCount; ++i) {
        painter.save();
        painter.translate(centreXY, centreXY);
        // After this turn and the shift by the inner radius, each line can be drawn along the x
        // axis from 0 outwards.
        painter.rotate(i * 360.0 / m_lineCount);
        painter.translate(m_innerRadius, 0);
        int d = m_counter - i;
        if (d < 0)
            d += m_lineCount;
        QColor colour = m_lineColor;
        if (d > 0) {
            double alpha = minAlpha;
            // Dividing by trail + 1 keeps the last trail line above the minimum: from 1 to 0 with
            // a trail of 6, step 3 has 1 - 3 / 7 = 0.57 and step 6 still 0.14.
            if (d <= trail)
                alpha = headAlpha - d * (headAlpha - minAlpha) / (trail + 1);
            colour.setAlphaF(std::min(1.0, std::max(0.0, alpha)));
        }
        painter.setBrush(colour);
        painter.drawRoundedRect(QRect(0, -(m_lineThickness / 2), m_lineLength, m_lineThickness), m_roundness,
                                m_roundness, Qt::RelativeSize);
        painter.restore();
    }
}

} // namespace VezEdaviv
