/*
 * Paints a vertical kHz scale whose ticks line up with the frequency axis of a RecogView. Nothing
 * about the axis is cached: each paint calls lines(), which asks the view for the frequencies at
 * the top and bottom of the client area and derives ticks and labels from them. Scroll, zoom and
 * document changes therefore only need to schedule a repaint.
 */
#include "views/SpecScaleWidget.h"

#include "document/RecogDoc.h"
#include "tools/CPixelScale.h"
#include "views/RecogView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include <vector>

SpecScaleWidget::SpecScaleWidget(RecogView* view, ScrollZoomWidget* frqBar, QWidget* parent)
    : ScrollZoomClientWidget(nullptr, frqBar, parent)
    , m_doc(view->recogDoc())
    , m_view(view)
{
    setObjectName(QStringLiteral("specScaleWidget"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    connect(m_doc, &AbstractDoc::si_changed, this, &SpecScaleWidget::on_docChanged);
}

SpecScaleWidget::~SpecScaleWidget() = default;

QSize SpecScaleWidget::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    // Tick, gap, margin and border line add 7 + 4 + 2 + 1 = 14 pixels to the text width. The zero
    // height leaves the vertical extent to the layout.
    return QSize(metrics.horizontalAdvance(QStringLiteral("00.0 kHz")) + m_tickLengths[4] + m_tickLengths[3]
                     + m_tickLengths[0] + 1,
                 0);
}

void SpecScaleWidget::doScrZUpdate(bool, int, int)
{
    update();
}

void SpecScaleWidget::resizeEvent(QResizeEvent* e)
{
    // The spectrum beside it, of the same height, sizes the frequency axis;
    // the scale only follows it.
    QWidget::resizeEvent(e);
    on_yScrZUpdate();
}

void SpecScaleWidget::on_docChanged(int)
{
    update();
}

QVector<SpecScaleWidget::Line> SpecScaleWidget::lines() const
{
    QVector<Line> result;
    const QRect client = clientRect();
    const int top = client.top();
    const int h = client.height();
    if (h <= 0)
        return result;
    const int fh = QFontMetrics(m_font).height();
    const double f0 = m_view->yToFrq(top) / 1000.0;
    const double f1 = m_view->yToFrq(top + h) / 1000.0;
    // Equal end frequencies leave no range to divide into steps, so the scale stays empty.
    if (!(f0 != f1))
        return result;
    CPixelScale scale;
    scale.init(0, h, f0, f1);
    std::vector<int> pixels;
    std::vector<int> kinds;
    std::vector<double> values;
    int decimals = 0;
    int mainStep = 1;
    scale.calcScaleLines(true, true, true, -1, 1, 5, 5 * fh, pixels, kinds, values, decimals, mainStep);
    const int wh = height();
    for (size_t i = 0; i < pixels.size(); ++i) {
        Line line;
        // The scale counts pixels from 0, so top shifts them into widget coordinates; the half
        // pixel centres a one-pixel line on its row, keeping it sharp under antialiasing.
        line.y = top + pixels[i] + 0.5;
        line.level = kinds[i];
        line.value = values[i];
        // A label is centred on its line, so it needs half a text height on both sides: with fh 16
        // and height 200, y must lie between 8 and 192.
        if (line.level == 0 && line.y > fh / 2.0 && line.y < wh - fh / 2.0)
            line.label = tr("%1 kHz").arg(line.value, 0, 'f', decimals);
        result.append(line);
    }
    return result;
}

void SpecScaleWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), QColor(QStringLiteral("#eaeaea")));
    p.setPen(QPen(QColor(QStringLiteral("#666666")), 1));
    p.setFont(m_font);
    const double x = width() - 0.5;
    p.drawLine(QPointF(x, 0.0), QPointF(x, height()));
    const int anchor = width() - m_tickLengths[4] - m_tickLengths[0] - 1;
    for (const Line& line : lines()) {
        // Capping the level at 2 keeps the index off the margin and gap entries.
        p.drawLine(QPointF(x - m_tickLengths[std::min(line.level, 2)], line.y), QPointF(x, line.y));
        if (line.label.isEmpty())
            continue;
        // The oversized box only serves alignment: its right edge is the anchor and its middle is
        // line.y.
        p.drawText(QRectF(anchor - 1000.0, line.y - 500.0, 1000.0, 1000.0),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, line.label);
    }
}
