/*
 * Paints a sunken frame filled with one colour, or with a word on grey when the colour is invalid
 * or fully transparent. wordFor makes that choice for paintEvent, and setCurrColor refreshes
 * tooltip and picture on a real change.
 */
#include "color/ColorBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace VezEdaviv {

// The order of the two words matters, as wordFor picks them by index. The size is at least 100 x
// 20, widened to fit both words and then enlarged by 20 x 10; it is measured once, with the font
// in force here.
ColorBox::ColorBox(QWidget* parent)
    : QWidget(parent)
    , m_texts{tr("unterschiedlich"), tr("ungefüllt")}
    , m_preferredSize(100, 20)
{
    for (const QString& t : qAsConst(m_texts))
        m_preferredSize = m_preferredSize.expandedTo(fontMetrics().boundingRect(t).size());
    m_preferredSize += QSize(20, 10);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    updateToolTip();
}

ColorBox::~ColorBox() = default;

QString ColorBox::wordFor(const QColor& c) const
{
    if (!c.isValid())
        return m_texts.at(0);
    if (c.alpha() == 0)
        return m_texts.at(1);
    return QString();
}

QSize ColorBox::sizeHint() const
{
    return m_preferredSize;
}

void ColorBox::setCurrColor(const QColor& c)
{
    if (c == m_currColor)
        return;
    m_currColor = c;
    updateToolTip();
    update();
}

void ColorBox::updateToolTip()
{
    setToolTip(m_currColor.isValid() && m_currColor.alpha() > 0 ? colorToolTip(m_currColor) : QString());
}

void ColorBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    QStyleOptionFrame frame;
    frame.rect = rect();
    frame.palette = palette();
    frame.lineWidth = fw;
    frame.midLineWidth = 1;
    frame.state = QStyle::State_Enabled | QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);

    const QString word = wordFor(m_currColor);
    const QRect inner = rect().adjusted(fw, fw, -fw, -fw);
    const int q = inner.width() / 4;
    const int h = inner.height() / 2;
    // Partly transparent colours get a board of four by two fields beneath, and the fill below
    // blends over it. An inner area of 100 x 20 gives fields of 25 x 10.
    if (word.isEmpty() && m_currColor.alpha() < 255) {
        p.fillRect(inner, Qt::white);
        p.fillRect(inner.adjusted(0, 0, -3 * q, -h), Qt::black);
        p.fillRect(inner.adjusted(2 * q, 0, -q, -h), Qt::black);
        p.fillRect(inner.adjusted(q, h, -2 * q, 0), Qt::black);
        p.fillRect(inner.adjusted(3 * q, h, 0, 0), Qt::black);
    }
    p.fillRect(inner, word.isEmpty() ? m_currColor : QColor(240, 240, 240));
    if (!word.isEmpty())
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, word);
}

} // namespace VezEdaviv
