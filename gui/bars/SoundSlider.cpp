/*
 * Converts between a play position in seconds and whole slider units, and paints marks over the
 * groove. The position and length held as doubles are the reference; range and value of the slider
 * are derived from them in updateRangeAndValue. A change arrives either through setPosition or,
 * when the slider itself is moved, through on_valueChanged; both store the position, derive the
 * slider anew and emit si_timeChanged once.
 */
#include "bars/SoundSlider.h"

#include "basics/Rounding.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionSlider>

#include <algorithm>

SoundSlider::SoundSlider()
{
    setOrientation(Qt::Horizontal);
    setInvertedControls(true);
    setClickMode(1);
    setSingleStep(100);
    setPageStep(100);
    connect(this, &QSlider::valueChanged, this, &SoundSlider::on_valueChanged);
    connect(this, &QSlider::sliderPressed, this, &SoundSlider::on_sliderPressed);
    connect(this, &QSlider::sliderReleased, this, &SoundSlider::on_sliderReleased);
    updateRangeAndValue();
}

SoundSlider::~SoundSlider() = default;

void SoundSlider::setPosition(double seconds)
{
    // A receiver of si_timeChanged that passes the same time straight back ends here, so the two
    // sides cannot call each other endlessly.
    if (seconds == m_position)
        return;
    m_position = seconds;
    updateRangeAndValue();
    emit si_timeChanged(m_position);
}

void SoundSlider::setLength(double seconds)
{
    if (seconds == m_length)
        return;
    m_length = seconds;
    // The stored position stays as it is, even past a shorter length; the slider then stands at
    // its maximum and no si_timeChanged is sent.
    updateRangeAndValue();
    update();
}

void SoundSlider::setMarkers(const QVector<SoundSliderMarker>& markers)
{
    if (markers == m_markers)
        return;
    m_markers = markers;
    update();
}

// One unit is 10 ms; the range is at least 0 to 1, so that a slider of no
// length still has a groove and no division by zero happens.
void SoundSlider::updateRangeAndValue()
{
    // Without the blocker, setRange or setValue would reach on_valueChanged, which would overwrite
    // the exact position with one rounded to a slider unit.
    const QSignalBlocker block(this);
    const int max = std::max(1, roundToInt(m_length * 100.0));
    setRange(0, max);
    setSingleStep(100);
    setPageStep(100);
    // A length of 12.5 s gives 1250 units, so 5 s becomes 500; on_valueChanged turns 500 back into
    // 5 s.
    setValue(m_length != 0.0 ? roundToInt(m_position / m_length * max) : 0);
}

void SoundSlider::on_valueChanged(int nValue)
{
    const double pos = double(nValue) / double(maximum()) * m_length;
    if (pos == m_position)
        return;
    m_position = pos;
    updateRangeAndValue();
    emit si_timeChanged(m_position);
}

void SoundSlider::on_sliderPressed()
{
    emit si_pressed(true);
}

void SoundSlider::on_sliderReleased()
{
    emit si_pressed(false);
}

void SoundSlider::markerRange(int& x0, int& x1) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The centre of the handle cannot get nearer to the groove's ends than half its width, so
    // marks keep to the same span. A groove from 0 with width 200 and a handle 10 wide give 5 to
    // 195; half of the length then lies at 5 + 95 = 100.
    x0 = groove.left() + handle.width() / 2;
    x1 = std::max(x0, groove.left() + groove.width() - handle.width() / 2);
}

int SoundSlider::markerX(double time) const
{
    int x0 = 0;
    int x1 = 0;
    markerRange(x0, x1);
    if (m_length == 0.0)
        return x0;
    const double span = x1 - x0;
    return x0 + roundToInt(span * time / m_length);
}

void SoundSlider::paintEvent(QPaintEvent* event)
{
    QSliderX::paintEvent(event);
    if (m_markers.isEmpty())
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    int x0 = 0;
    int x1 = 0;
    markerRange(x0, x1);
    const QColor c(255, 255, 255, 150);
    QPen pens[3] = { QPen(c, 1), QPen(c, 1), QPen(c, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin) };
    // Both arrays are indexed by the marker's kind, as are the pens; a new kind needs an entry in
    // each and a higher bound in the loop.
    const int tops[3] = { 5, groove.top() - 3, 0 };
    const int bottoms[3] = { height() - 5, groove.top() + groove.height() + 3, height() };
    const QPen unknown(Qt::black, 1);
    QPainter painter(this);
    const double span = x1 - x0;
    for (const SoundSliderMarker& m : qAsConst(m_markers)) {
        // Same formula as in markerX, with the span worked out once before the loop; the two must
        // stay in step.
        const int x = m_length != 0.0 ? x0 + roundToInt(span * m.time / m_length) : x0;
        if (m.kind >= 0 && m.kind < 3) {
            painter.setPen(pens[m.kind]);
            painter.drawLine(x, tops[m.kind], x, bottoms[m.kind]);
        } else {
            painter.setPen(unknown);
            painter.drawLine(x, 0, x, 0);
        }
    }
}
