/*
 * Paints a hidden content widget as one faded picture. Each paint resizes the content to its size
 * hint, renders it into a transparent pixmap and draws that with the opacity; without content
 * nothing is drawn.
 */
#include "view/OpaqueWidget.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

OpaqueWidget::OpaqueWidget(QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content), m_opacity(1.0)
{
    if (m_content) {
        m_content->setParent(this);
        m_content->hide();
    }
}

OpaqueWidget::~OpaqueWidget() = default;

void OpaqueWidget::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

QSize OpaqueWidget::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QWidget::sizeHint();
}

void OpaqueWidget::paintEvent(QPaintEvent*)
{
    if (!m_content)
        return;
    const QSize size = m_content->sizeHint();
    m_content->resize(size);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels so that the picture stays sharp: a width of 101 at ratio 1.5 gives
    // 151.5, rounded to 152. An empty size ends the paint before a pixmap is made.
    const QSize pixelSize(static_cast<int>(std::lround(size.width() * ratio)),
                          static_cast<int>(std::lround(size.height() * ratio)));
    if (pixelSize.isEmpty())
        return;
    QPixmap pixmap(pixelSize);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    m_content->render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);

    QPainter painter(this);
    const qreal previous = painter.opacity();
    painter.setOpacity(m_opacity);
    painter.drawPixmap(QPoint(0, 0), pixmap);
    painter.setOpacity(previous);
}
