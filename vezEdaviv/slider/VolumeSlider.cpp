/*
 * Paints a wedge behind a horizontal slider's handle and narrows the base class's value reports to
 * one per mouse press. A press goes to the style's hint, which makes QSlider jump to the click;
 * the changes this causes are held back by a flag shared with the valueChanged slot, then reported
 * in one signal. Changes outside a press pass straight through the slot. Painting runs in two
 * steps, the wedge first and the base class's groove and handle over it.
 */
#include "slider/VolumeSlider.h"

#include "paint/PaintBasics.h"
#include "paint/PainterSavers.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace VezEdaviv {

ClickSliderStyle::ClickSliderStyle()
    : QProxyStyle()
{
}

// The base class asks for this mask on a press; a button in it sets the handle to the click
// position instead of paging towards it.
int ClickSliderStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

VolumeSlider::VolumeSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_pStyle(new ClickSliderStyle)
{
    setStyle(m_pStyle);
    connect(this, &QSlider::valueChanged, this, &VolumeSlider::on_valueChanged);
}

// setStyle does not take ownership, so the slider lets go of the style before deleting it; the
// base destructor then meets no dangling pointer.
VolumeSlider::~VolumeSlider()
{
    setStyle(nullptr);
    delete m_pStyle;
}

void VolumeSlider::setNumAreas(int n)
{
    if (n == m_nNumAreas)
        return;
    m_nNumAreas = n;
    update();
}

void VolumeSlider::setSymmetric(bool on)
{
    if (on == m_bSymmetric)
        return;
    m_bSymmetric = on;
    update();
}

QSize VolumeSlider::sizeHint() const
{
    return QSize(m_nPrefWidth, std::max(QSlider::sizeHint().height(), m_nMinHeight));
}

QSize VolumeSlider::minimumSizeHint() const
{
    return QSize(m_nMinWidth, std::max(QSlider::minimumSizeHint().height(), m_nMinHeight));
}

// The flag keeps on_valueChanged quiet while the base class handles the press. Comparing with the
// old value means a click that moves nothing reports nothing.
void VolumeSlider::mousePressEvent(QMouseEvent* event)
{
    const int old = value();
    m_bInMousePress = true;
    QSlider::mousePressEvent(event);
    m_bInMousePress = false;
    if (value() != old)
        emit si_valueChanged(value());
}

void VolumeSlider::on_valueChanged(int)
{
    if (!m_bInMousePress)
        emit si_valueChanged(value());
}

// x0 is the thin end and x1 the tall one; x1 may be the smaller, which draws the mirrored left
// half.
void VolumeSlider::paintWedge(QPainter* painter, double x0, double top, double x1, double bottom, int areas)
{
    QColor fill = m_colorTriangle;
    if (!isEnabled())
        fill = blendColorsAlpha(0.9, m_colorTriangle, QColor(180, 180, 180), 255);
    {
        CPainterPenSaver pen(painter, QPen(Qt::NoPen));
        CPainterBrushSaver brush(painter, QBrush(fill));
        QPainterPath path;
        path.moveTo(x0, bottom);
        path.lineTo(x1, bottom);
        path.lineTo(x1, top);
        path.closeSubpath();
        painter->drawPath(path);
    }
    // Separators in the parent's window colour look like gaps. With x from 0 to 100, top 3, bottom
    // 13 and 4 areas, the first stands at 25.5 and reaches up to 13 - 10 * 1 / 4 = 10.5, the
    // wedge's edge there. The added 0.5 centres the line on a pixel column, which keeps it sharp
    // under antialiasing.
    if (areas > 1) {
        const QPalette& pal = parentWidget() ? parentWidget()->palette() : palette();
        const QColor sep = pal.color(pal.currentColorGroup(), QPalette::Window);
        CPainterPenSaver pen(painter, sep, 1);
        for (int i = 1; i < areas; ++i) {
            const double x = std::trunc((x1 - x0) * i / areas + x0) + 0.5;
            const QLineF line(x, bottom - (bottom - top) * i / areas, x, bottom);
            painter->drawLine(line);
        }
    }
}

void VolumeSlider::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        CPainterAntialiasSaver aa(&painter, true);
        const double w = width();
        const double h = height();
        const int n = m_nNumAreas;
        // Each half gets half the areas, rounded up: 4 gives 2 per side, 5 gives 3.
        if (m_bSymmetric) {
            paintWedge(&painter, w * 0.5, 3, 0, h - 3, (n + 1) / 2);
            paintWedge(&painter, w * 0.5, 3, w, h - 3, (n + 1) / 2);
        } else {
            paintWedge(&painter, 0, 3, w, h - 3, n);
        }
    }
    // The painter above must be gone by now, as the base class opens its own on the same widget.
    QSlider::paintEvent(event);
}

} // namespace VezEdaviv
