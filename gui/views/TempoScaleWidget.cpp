/*
 * Draws a vertical tempo ruler whose positions come from the view's tempo mapping. scaleLines
 * turns the two end tempos into pixels and has CPixelScale choose the lines between them, and
 * paintEvent draws the ticks and labels. Nothing is cached: scrolling, zooming, resizing and
 * document changes just request a repaint, which computes the lines anew.
 */
#include "views/TempoScaleWidget.h"

#include "document/RecogDoc.h"
#include "tools/CPixelScale.h"
#include "views/RecogView.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

TempoScaleWidget::TempoScaleWidget(RecogView* view, ScrollZoomWidget* pitchScrollZoom, QWidget* parent)
    : ScrollZoomClientWidget(nullptr, pitchScrollZoom, parent)
    , m_doc(view->recogDoc())
    , m_view(view)
{
    setObjectName(QStringLiteral("tempoScaleWidget"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setToolTip(tr("bpm = beats per minute = Schläge pro Minute"));
    connect(m_doc, &AbstractDoc::si_changed, this, &TempoScaleWidget::on_docChanged);
}

TempoScaleWidget::~TempoScaleWidget() = default;

QSize TempoScaleWidget::sizeHint() const
{
    const QFontMetrics fm(m_font);
    // Room for a three-digit label plus 14 pixels (4 + 2 + 7 + 1) for the ticks and gaps.
    return QSize(fm.horizontalAdvance(QStringLiteral("999 bpm")) + m_tickLengths[4] + m_tickLengths[3]
                     + m_tickLengths[0] + 1,
                 0);
}

void TempoScaleWidget::doScrZUpdate(bool, int, int)
{
    update();
}

void TempoScaleWidget::on_docChanged(int)
{
    update();
}

TempoScaleWidget::Lines TempoScaleWidget::scaleLines() const
{
    Lines lines;
    const int y400 = int(std::lround(m_view->tempoToY(400.0)));
    const int y50 = int(std::lround(m_view->tempoToY(50.0)));
    CPixelScale scale;
    // Keeps the scale at least one pixel high when both tempos fall on the same y.
    scale.init(y400, std::max(y50, y400 + 1), 400.0, 50.0);
    const QFontMetrics fm(m_font);
    const int fh = fm.height();
    int mainStep = 1;
    scale.calcScaleLines(true, true, true, 0, 2, 5, 5 * fh, lines.pixels, lines.kinds, lines.values,
                         lines.decimals, mainStep);
    for (size_t i = 0; i < lines.pixels.size(); ++i) {
        const double y = lines.pixels[i] + 0.5;
        // A label is centred on its line, so lines closer than half a text height to an edge stay
        // unlabelled. With fh = 16, y must lie between 8 and height() - 8.
        if (lines.kinds[i] == 0 && y > fh / 2.0 && y < height() - fh / 2.0)
            lines.labelled.push_back(int(i));
    }
    return lines;
}

void TempoScaleWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), QColor(0xea, 0xea, 0xea));
    const QColor ink(0x66, 0x66, 0x66);
    p.setPen(QPen(ink, 1));
    p.setFont(m_font);
    const double axis = width() - 0.5;
    p.drawLine(QPointF(axis, 0), QPointF(axis, height()));
    const Lines lines = scaleLines();
    for (size_t i = 0; i < lines.pixels.size(); ++i) {
        const double y = lines.pixels[i] + 0.5;
        // Keeps the index within the three tick lengths meant for lines.
        const int level = std::max(0, std::min(2, lines.kinds[i]));
        p.drawLine(QPointF(axis - m_tickLengths[level], y), QPointF(axis, y));
    }
    const QFontMetrics fm(m_font);
    for (int i : lines.labelled) {
        const double y = lines.pixels[size_t(i)] + 0.5;
        const QString text = tr("%1 bpm").arg(lines.values[size_t(i)], 0, 'f', lines.decimals);
        const double right = width() - 12;
        // The box ends 12 pixels from the right edge, clear of the longest tick of 7, and is far
        // wider than a label, so only its right and centre alignment place the text.
        const QRectF box(right - 1000.0, y - fm.height(), 1000.0, 2.0 * fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    }
}

void TempoScaleWidget::resizeEvent(QResizeEvent* e)
{
    // A strip hidden in this display mode keeps an old size; its resize must
    // not rescale the axis it shares with the carpet.
    QWidget::resizeEvent(e);
    on_yScrZUpdate();
    update();
}
