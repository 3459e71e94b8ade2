#pragma once

#include "scrollzoom/ScrollZoomClientWidget.h"

#include <QFont>
#include <QVector>

class RecogDoc;
class RecogView;

// The frequency scale in kHz at the left edge of the spectrum, bound to the
// view's frequency axis: ticks of three levels and labels at the main lines,
// whose step is chosen so that labels stay five label heights apart.
class SpecScaleWidget : public ScrollZoomClientWidget
{
    Q_OBJECT
public:
    SpecScaleWidget(RecogView* view, ScrollZoomWidget* frqBar, QWidget* parent = nullptr);
    ~SpecScaleWidget() override;

    QSize sizeHint() const override;
    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;

    // One line of the scale as it is painted: y in widget coordinates, level
    // (0 main line, 1 and 2 subdivisions), the value in kHz and the label
    // (empty for subdivisions and for main lines too near the edges).
    struct Line
    {
        double y = 0.0;
        int level = 0;
        double value = 0.0;
        QString label;
    };
    QVector<Line> lines() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    // Follows the frequency axis without sizing it (the spectrum does).
    void resizeEvent(QResizeEvent* e) override;

public slots:
    void on_docChanged(int nFlags);

private:
    RecogDoc* m_doc;
    RecogView* m_view;
    // Tick lengths of levels 0, 1, 2, then the margin and the gap between
    // label and tick.
    const int m_tickLengths[5] = { 7, 5, 3, 2, 4 };
    QFont m_font;
};
