/*
 * Extends a slider with selectable click behaviour, a logarithmic scale, individually coloured
 * ticks and one extra value that shares a handle position with an ordinary one. The proxy style
 * asks the slider for its click mode on each style hint. While m_bValue3 is set, value3() returns
 * the extra value instead of value(); an ordinary value change clears it. Painting goes through
 * QSlider unless the cached m_bOwnTicks flag is set.
 */
#include "slider/QSliderX.h"

#include "basics/Rounding.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionSlider>

#include <cmath>

namespace VezEdaviv {

QSliderXStyle::QSliderXStyle(QSliderX* slider)
    : QProxyStyle()
    , m_pSlider(slider)
{
}

int QSliderXStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    const int mode = m_pSlider ? m_pSlider->clickMode() : 0;
    const int allButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
    // Mode 1 makes a click jump to the pointer and mode 2 makes it move by a page. The other hint
    // answers 0, so no button claims both actions; other modes keep the base style's answer.
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons && (mode == 1 || mode == 2))
        return mode == 1 ? allButtons : 0;
    if (hint == QStyle::SH_Slider_PageSetButtons && (mode == 1 || mode == 2))
        return mode == 2 ? allButtons : 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSliderX::QSliderX(QWidget* parent)
    : QSlider(parent)
    , m_pStyle(new QSliderXStyle(this))
{
    setStyle(m_pStyle);
    updateOwnTicks();
    // Connected before any outside slot, so m_bValue3 is already cleared when those slots read
    // value3().
    connect(this, &QSlider::valueChanged, this, &QSliderX::on_valueChanged);
}

QSliderX::~QSliderX()
{
    // The style is not owned by the widget; it goes with the slider.
    setStyle(nullptr);
    delete m_pStyle;
}

void QSliderX::updateOwnTicks()
{
    m_bOwnTicks = orientation() == Qt::Horizontal
        && (tickPosition() == QSlider::TicksAbove || tickPosition() == QSlider::TicksBelow) && !m_ticks.isEmpty();
}

void QSliderX::setTicks(const QVector<QSliderXTick>& ticks)
{
    if (&ticks != &m_ticks)
        m_ticks = ticks;
    updateOwnTicks();
    update();
}

void QSliderX::setLogRange(double low, double high)
{
    m_dLogLow = low;
    m_dLogHigh = high;
}

int QSliderX::logValueToPos(double x) const
{
    const int lo = minimum();
    const int hi = maximum();
    if (lo >= hi)
        return 0;
    if (x <= 0.0)
        return lo;
    // Inverse of posToLogValue; needs positive, different bounds. With positions 0..100 and a log
    // range of 1..100, x = 10 gives t = 0.5 and position 50.
    const double t = std::log(x / m_dLogLow) / std::log(m_dLogHigh / m_dLogLow);
    const int pos = roundToInt(lo + t * (hi - lo));
    return std::max(lo, std::min(pos, hi));
}

double QSliderX::posToLogValue(int pos) const
{
    const int lo = minimum();
    const int hi = maximum();
    if (lo >= hi)
        return 0.0;
    double v = m_dLogLow * std::pow(m_dLogHigh / m_dLogLow, double(pos - lo) / double(hi - lo));
    if (v > m_dLogHigh)
        v = m_dLogHigh;
    // The negated test also catches NaN, which ends up as the low bound.
    if (!(v > m_dLogLow))
        v = m_dLogLow;
    return v;
}

int QSliderX::value3() const
{
    return m_bValue3 ? m_nValue3 : value();
}

void QSliderX::setValue3(int v)
{
    if (v == value3())
        return;
    {
        // Without the block, on_valueChanged would run inside setValue and emit before m_bValue3
        // is settled. With m_nValue3 = -1 and m_nValue3Pos = 0, setValue3(-1) leaves value() at 0
        // and value3() at -1.
        const QSignalBlocker block(this);
        if (v == m_nValue3) {
            setValue(m_nValue3Pos);
            m_bValue3 = true;
        } else {
            setValue(v);
            m_bValue3 = false;
        }
    }
    update();
    // valueChanged reaches si_value3Changed through on_valueChanged, so emitting both here would
    // report the change twice.
    if (!m_bValue3)
        emit valueChanged(v);
    else
        emit si_value3Changed(m_nValue3);
}

void QSliderX::mousePressEvent(QMouseEvent* event)
{
    const int old = value3();
    // Holds back si_value3Changed in on_valueChanged during the press; the comparison below then
    // reports the net change.
    m_bInMousePress = true;
    QSlider::mousePressEvent(event);
    m_bInMousePress = false;
    if (value3() != old)
        emit si_value3Changed(value3());
}

void QSliderX::on_valueChanged(int)
{
    if (m_bValue3) {
        m_bValue3 = false;
        update();
    }
    if (m_bInMousePress)
        return;
    emit si_value3Changed(value());
}

void QSliderX::paintEvent(QPaintEvent* event)
{
    if (!m_bOwnTicks) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.rect = rect();
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &painter, this);
    // the widget's pen, background and font, as the painter's initialisation from the widget
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBackground(palette().window());
    painter.setFont(font());

    const int lo = minimum();
    const int hi = maximum();
    if (lo == hi)
        return;
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    // The handle's centre travels between these two points. For a groove from 0 to 110 and a
    // handle 10 wide they are 5 and 105, so value 3 of 0..10 lands at x = 35.
    const int xFirst = groove.left() + handle.width() / 2;
    const int xLast = groove.right() - handle.width() / 2;
    const bool above = tickPosition() == QSlider::TicksAbove;
    int y1;
    int y2;
    if (above) {
        y1 = 0;
        y2 = std::max(handle.top(), y1 + 5);
    } else {
        const int bottom = rect().bottom();
        // Keeps the strip at least 5 pixels high, even if it then overlaps the handle; y2 is
        // exclusive.
        y1 = std::min(handle.bottom() + 1, bottom - 4);
        y2 = bottom + 1;
    }
    for (const QSliderXTick& tick : qAsConst(m_ticks)) {
        if (tick.nValue < lo || tick.nValue > hi)
            continue;
        const int x = roundToInt(double(tick.nValue - lo) / double(hi - lo) * (xLast - xFirst) + xFirst);
        int top = y1;
        int bottom = y2;
        if (!tick.bFullLength) {
            // A short tick keeps the half nearer the handle.
            const int mid = (y1 + y2) / 2;
            if (above)
                top = mid;
            else
                bottom = mid;
        }
        painter.fillRect(QRect(x - tick.nWidth / 2, top, tick.nWidth, bottom - top),
                         tick.color.isValid() ? tick.color : QColor(128, 128, 128));
    }
}

} // namespace VezEdaviv
