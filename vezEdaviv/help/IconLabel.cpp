/*
 * Draws an icon centred in a widget whose size hint is the icon size, over an optional background
 * and hover highlight. The icon is rendered into m_pixmap when the icon, its size or the enabled
 * state changes, and paintEvent just draws that pixmap. Setters schedule a repaint, and a new icon
 * size also tells the layout.
 */
#include "help/IconLabel.h"

#include "paint/PainterSavers.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace VezEdaviv {

IconLabel::IconLabel(QWidget* parent)
    : QWidget(parent)
{
    const int s = style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, this);
    m_iconSize = QSize(s, s);
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconLabel::setIcon(const QIcon& icon)
{
    m_icon = icon;
    updatePixmap();
    update();
}

void IconLabel::setIconSize(const QSize& size)
{
    // A size of 0 x -5 becomes 1 x 1.
    const QSize s(std::max(size.width(), 1), std::max(size.height(), 1));
    if (s == m_iconSize)
        return;
    m_iconSize = s;
    updatePixmap();
    // With a Fixed policy the layout goes by sizeHint(), which has just changed.
    updateGeometry();
    update();
}

void IconLabel::setBackgrColor(const QColor& color)
{
    if (color == m_backgrColor)
        return;
    m_backgrColor = color;
    update();
}

void IconLabel::setHoverColor(const QColor& color)
{
    if (color == m_hoverColor)
        return;
    m_hoverColor = color;
    update();
}

void IconLabel::setRoundHover(bool round)
{
    if (round == m_bRoundHover)
        return;
    m_bRoundHover = round;
    update();
}

QSize IconLabel::sizeHint() const
{
    return m_iconSize;
}

void IconLabel::updatePixmap()
{
    // m_pixmap keeps its old content here; paintEvent tests the icon, so that content is not
    // drawn.
    if (m_icon.isNull())
        return;
    m_pixmap = m_icon.pixmap(m_iconSize, isEnabled() ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
}

void IconLabel::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    m_bHovered = true;
    update();
}

void IconLabel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_bHovered = false;
    update();
}

void IconLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The pixmap was rendered for the old enabled state.
    if (event->type() == QEvent::EnabledChange) {
        updatePixmap();
        update();
    }
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_backgrColor.isValid())
        painter.fillRect(rect(), m_backgrColor);
    if (m_hoverColor.isValid() && m_bHovered) {
        // Centred with integer division: a width of 30 and an icon of 16 give x = 7.
        const QRect r((width() - m_iconSize.width()) / 2, (height() - m_iconSize.height()) / 2, m_iconSize.width(),
                      m_iconSize.height());
        if (m_bRoundHover) {
            CPainterAntialiasSaver aa(&painter, true);
            CPainterPenSaver pen(&painter, QPen(Qt::NoPen));
            CPainterBrushSaver brush(&painter, QBrush(m_hoverColor));
            painter.drawEllipse(r);
        } else {
            painter.fillRect(r, m_hoverColor);
        }
    }
    if (!m_icon.isNull()) {
        // Pixmap sizes are in device pixels: 32 pixels at a ratio of 2 take up 16 units here. The
        // pixmap can be smaller than m_iconSize, so it is centred by its own size.
        const int pw = qRound(m_pixmap.width() / m_pixmap.devicePixelRatio());
        const int ph = qRound(m_pixmap.height() / m_pixmap.devicePixelRatio());
        painter.drawPixmap(qRound(width() * 0.5 - pw * 0.5), qRound(height() * 0.5 - ph * 0.5), m_pixmap);
    }
}

} // namespace VezEdaviv
