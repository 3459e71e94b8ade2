/*
 * Drives an area partition by hand and draws its state. Moving a slider sends the bounds of all
 * points to the partition again, while the two buttons advance the existing partition; each of
 * these paths ends with update(), so that paintEvent redraws the bar from m_partition. The
 * painting never reads the sliders.
 */
#include "research/AreaPartitionTestWidget.h"

#include "tools/GuiTools.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
const int areaPartitionTest_barHeight = 40;
}

AreaPartitionTestWidget::AreaPartitionTestWidget(int pointCount, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // Reserves the strip for the painted bar, which starts at y = 5 and is 40 high, so it ends
    // within these 50 pixels.
    layout->addSpacing(areaPartitionTest_barHeight + 10);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int i = 0; i < pointCount; ++i) {
        grid->addWidget(new QLabel(QString::number(i + 1), this), i, 0);
        for (int side = 0; side < 2; ++side) {
            auto* slider = new QSlider(Qt::Horizontal, this);
            slider->setRange(0, 100);
            slider->setValue(side == 0 ? 0 : 100);
            grid->addWidget(slider, i, side + 1);
            // Connected after setValue, so building the rows does not call on_slider. That slot
            // reads m_upper for each index of m_lower, and m_upper is one entry short while a row
            // is half built.
            connect(slider, &QSlider::valueChanged, this, &AreaPartitionTestWidget::on_slider);
            (side == 0 ? m_lower : m_upper).push_back(slider);
        }
    }
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* buIterate = new QPushButton(tr("Iterate"), this);
    auto* buFinish = new QPushButton(tr("Finish"), this);
    buIterate->setObjectName(QStringLiteral("buIterate"));
    buFinish->setObjectName(QStringLiteral("buFinish"));
    buttons->addWidget(buIterate);
    buttons->addWidget(buFinish);
    connect(buIterate, &QPushButton::clicked, this, &AreaPartitionTestWidget::on_buIterate);
    connect(buFinish, &QPushButton::clicked, this, &AreaPartitionTestWidget::on_buFinish);
    // Gives the partition its starting bounds of 0 and 1 per point, as no slider signal has
    // arrived yet.
    if (pointCount > 0)
        on_slider();
}

void AreaPartitionTestWidget::on_slider()
{
    std::vector<double> lower, upper;
    for (size_t i = 0; i < m_lower.size(); ++i) {
        // Slider values from 0 to 100 become fractions, so 35 gives 0.35.
        lower.push_back(m_lower[i]->value() / 100.0);
        upper.push_back(m_upper[i]->value() / 100.0);
    }
    m_partition.init(lower, upper);
    update();
}

void AreaPartitionTestWidget::on_buIterate()
{
    // A partition without points has nothing to iterate.
    if (m_partition.count == 0)
        return;
    const bool done = m_partition.iterate();
    update();
    if (done)
        showInformation(this, tr("Iterate"), tr("Fertig!"));
}

void AreaPartitionTestWidget::on_buFinish()
{
    if (m_partition.count == 0)
        return;
    m_partition.finish();
    update();
}

QRect AreaPartitionTestWidget::barRect() const
{
    return QRect(10, 5, std::max(1, width() - 20), areaPartitionTest_barHeight);
}

void AreaPartitionTestWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    const QRect bar = barRect();
    painter.drawRect(bar);
    // Maps a fraction to a rounded pixel: in a bar 180 wide starting at 10, 0.5 gives 10 + 90 =
    // 100.
    auto xOf = [&](double v) { return bar.left() + int(v * bar.width() + 0.5); };
    const int n = m_partition.count;
    // Three points in a height of 40 get 13 pixels each. The inner limit avoids a division by zero
    // without points, the outer one keeps a row visible beyond 40 points.
    const int rowHeight = std::max(1, bar.height() / std::max(1, n));
    for (int i = 0; i < n; ++i) {
        const int top = bar.top() + i * rowHeight;
        const int lo = xOf(m_partition.lower[size_t(i)]);
        const int hi = xOf(m_partition.upper[size_t(i)]);
        // Ordering the ends allows a lower slider to stand above its upper one. A QRect made from
        // two corners includes both, hence the -1.
        painter.fillRect(QRect(QPoint(std::min(lo, hi), top), QPoint(std::max(lo, hi), top + rowHeight - 1)),
                         QColor(200, 220, 255));
        painter.setPen(Qt::red);
        const int x = xOf(m_partition.pos[size_t(i)]);
        // The point's line spans the whole bar, not just its own row.
        painter.drawLine(x, bar.top(), x, bar.bottom());
        painter.setPen(Qt::black);
    }
}
