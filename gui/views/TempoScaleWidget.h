#pragma once

#include "scrollzoom/ScrollZoomClientWidget.h"

#include <QFont>

#include <vector>

class RecogDoc;
class RecogView;

// The tempo axis in beats per minute (400 at the top down to 50) beside the
// carpet while the tempo curve is shown in the bar-line display mode.
class TempoScaleWidget : public ScrollZoomClientWidget
{
    Q_OBJECT
public:
    TempoScaleWidget(RecogView* view, ScrollZoomWidget* pitchScrollZoom, QWidget* parent = nullptr);
    ~TempoScaleWidget() override;

    QSize sizeHint() const override;
    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;

    // The scale's lines for the current height: pixel (widget y), level
    // (0 main line, 1 and 2 subdivisions) and bpm value; labels holds the
    // main lines that get a label (their index), decimals the label digits.
    struct Lines
    {
        std::vector<int> pixels;
        std::vector<int> kinds;
        std::vector<double> values;
        std::vector<int> labelled;
        int decimals = 0;
    };
    Lines scaleLines() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    // The carpet beside sets the shared axis' pixels; the strip only follows it.
    void resizeEvent(QResizeEvent* e) override;

protected slots:
    void on_docChanged(int nFlags);

private:
    RecogDoc* const m_doc;
    RecogView* const m_view;
    const int m_tickLengths[5] = { 7, 5, 3, 2, 4 };
    QFont m_font;
};
