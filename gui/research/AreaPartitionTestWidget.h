#pragma once

#include "analysis/AreaPartition.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QSlider;

// A developer panel for the area partition: a lower and an upper slider per
// point (values in hundredths) set the bounds; Iterate runs one correction
// step, Finish clamps the points. The bar at the top shows the bounds and
// the points.
class AreaPartitionTestWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AreaPartitionTestWidget(int pointCount = 3, QWidget* parent = nullptr);

    const AreaPartition& partition() const { return m_partition; }
    QSlider* lowerSlider(int i) const { return m_lower[size_t(i)]; }
    QSlider* upperSlider(int i) const { return m_upper[size_t(i)]; }

public slots:
    void on_slider();
    void on_buIterate();
    void on_buFinish();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect barRect() const;

    AreaPartition m_partition;
    std::vector<QSlider*> m_lower;
    std::vector<QSlider*> m_upper;
};
