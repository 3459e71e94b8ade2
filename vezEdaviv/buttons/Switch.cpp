/*
 * Draws a check box as a sliding switch whose knob position is an animated property. A click, or a
 * state change noticed while painting, goes to moveKnob, which records the target state and starts
 * the animation; its steps call setOffset, which asks for a repaint. In check-box mode the mouse,
 * size and paint handlers hand over to QCheckBox.
 */
#include "buttons/Switch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOption>
#include <QStylePainter>

#include <algorithm>

namespace VezEdaviv {

namespace {
constexpr int MaxKnobSize = 24;
}

Switch::Switch(QWidget* parent)
    : QCheckBox(parent)
    , m_brush(QColor(QStringLiteral("#0058b0")))
    , m_knobBrush(QColor(QStringLiteral("white")))
    , m_brushOff(QColor(QStringLiteral("#f7f7f7")))
{
    // The animation finds the property by its name "offset", so a renamed property would stop the
    // knob from moving. The switch is target and parent, so it also deletes the animation.
    m_pAnimation = new QPropertyAnimation(this, "offset", this);
    QStyleOptionButton option;
    initStyleOption(&option);
    m_knobSize = std::min(MaxKnobSize, style()->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(0, 0), this).height());
    // A knob of 24 gives (408 + 5) / 10 = 41.
    m_trackWidth = (m_knobSize * 17 + 5) / 10; // 1.7 times, halves up
    m_offset = knobEnd(m_shownState);
}

int Switch::knobEnd(Qt::CheckState state) const
{
    switch (state) {
    case Qt::Unchecked:
        return 0;
    case Qt::PartiallyChecked:
        // With knob 24 and track 41 the three positions are 0, 8 and 17.
        return (m_trackWidth - m_knobSize) / 2;
    case Qt::Checked:
        return m_trackWidth - m_knobSize;
    }
    return 0;
}

void Switch::setCheckbox(bool checkbox)
{
    m_bCheckbox = checkbox;
    setAttribute(Qt::WA_MacShowFocusRect, checkbox);
    // sizeHint differs between the two modes, so the layout has to ask again.
    updateGeometry();
    update();
}

void Switch::setShowingKnobInTristate(bool show)
{
    m_bShowingKnobInTristate = show;
    update();
}

void Switch::setBrush(const QBrush& brush)
{
    m_brush = brush;
    update();
}

void Switch::setBrushOff(const QBrush& brush)
{
    m_brushOff = brush;
    update();
}

void Switch::setKnobBrush(const QBrush& brush)
{
    m_knobBrush = brush;
    update();
}

void Switch::setGap(int gap)
{
    m_gap = gap;
    updateGeometry();
    update();
}

void Switch::setOffset(int offset)
{
    m_offset = offset;
    update();
}

void Switch::moveKnob(Qt::CheckState state)
{
    // Without this test a repeated call for the same state would restart a glide that is under
    // way.
    if (state == m_shownState)
        return;
    m_shownState = state;
    m_pAnimation->stop();
    m_pAnimation->setDuration(AnimationMs);
    // Starting from the current offset lets a knob caught halfway turn back without a jump.
    m_pAnimation->setStartValue(m_offset);
    m_pAnimation->setEndValue(knobEnd(state));
    m_pAnimation->start();
}

void Switch::mousePressEvent(QMouseEvent* event)
{
    if (m_bCheckbox)
        QCheckBox::mousePressEvent(event);
    // Switch mode reacts on the release only; the press is taken so that the
    // release comes here.
}

void Switch::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bCheckbox) {
        QCheckBox::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The base release handler is skipped in switch mode, so the state is advanced and clicked()
    // is emitted here by hand.
    nextCheckState();
    moveKnob(checkState());
    emit clicked(isChecked());
}

void Switch::enterEvent(QEvent* event)
{
    if (!m_bCheckbox)
        setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

QSize Switch::sizeHint() const
{
    if (m_bCheckbox)
        return QCheckBox::sizeHint();
    const QRect textRect = style()->itemTextRect(fontMetrics(), QRect(), Qt::TextShowMnemonic, false, text());
    int w = textRect.width();
    int h = textRect.height();
    const bool withIcon = !icon().isNull();
    const bool gapCounts = !text().isEmpty() || withIcon;
    if (withIcon) {
        w += iconSize().width() + 4;
        h = std::max(h, iconSize().height() + 2);
    }
    // Leaves the margin above and below the track: a knob of 24 needs 24 + 2 * 2 = 28.
    h = std::max(h, m_knobSize + 2 * m_margin);
    w += (gapCounts ? m_gap : 0) + m_trackWidth;
    return QSize(w, h);
}

void Switch::paintEvent(QPaintEvent* event)
{
    if (m_bCheckbox) {
        QCheckBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    {
        QStyleOption plain;
        plain.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &plain, &painter, this);
    }
    // State changes made by code are animated here.
    if (m_pAnimation->state() != QAbstractAnimation::Running && checkState() != m_shownState)
        moveKnob(checkState());

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    m_knobY = (height() - m_knobSize) / 2;
    const QRectF track(0, m_knobY, m_trackWidth, m_knobSize);
    const qreal radius = m_knobSize / 2.0;
    const bool knobShown = m_shownState != Qt::PartiallyChecked || m_bShowingKnobInTristate;
    if (isEnabled()) {
        // m_shownState is already the target state, so the track changes colour at once while the
        // knob is still gliding.
        painter.setBrush(m_shownState == Qt::Checked ? m_brush : m_brushOff);
        painter.drawRoundedRect(track, radius, radius);
        if (knobShown) {
            painter.setBrush(m_shownState == Qt::Checked ? m_knobBrush : QBrush(Qt::white));
            painter.setPen(QPen(m_brush.color(), 2));
            // The pen is 2 wide and centred on the outline; the inset of 1 keeps the ring inside
            // the knob's square.
            painter.drawEllipse(QRectF(m_offset + 1, m_knobY + 1, m_knobSize - 2, m_knobSize - 2));
            painter.setPen(Qt::NoPen);
        }
    } else {
        painter.setOpacity(0.12);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(track, radius, radius);
        painter.setOpacity(1.0);
        if (knobShown) {
            painter.setBrush(QColor(QStringLiteral("#BDBDBD")));
            painter.drawEllipse(QRectF(m_offset, m_knobY, m_knobSize, m_knobSize));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    QStyleOptionButton option;
    initStyleOption(&option);
    // The label gets what remains to the right of track and gap. CE_CheckBoxLabel draws only icon
    // and text, so no check indicator appears.
    option.rect = QRect(m_gap + m_trackWidth, 0, width() - m_gap - m_trackWidth, height());
    style()->drawControl(QStyle::CE_CheckBoxLabel, &option, &painter, this);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        const bool withLabel = !text().isEmpty() || !icon().isNull();
        // Without text and icon there is no label to frame, so the focus frame goes round the
        // track.
        focus.rect = withLabel ? option.rect : track.toAlignedRect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace VezEdaviv
