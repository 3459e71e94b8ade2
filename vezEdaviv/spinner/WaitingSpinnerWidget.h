#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace VezEdaviv {

// Small animated busy indicator: a ring of short rounded lines, one fully
// opaque and a fading trail behind it, the bright line circling the ring.
// Hidden and still until start(); kept centred over its parent when asked,
// and optionally disabling the parent while it spins.
class WaitingSpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    WaitingSpinnerWidget(QWidget* parent, bool centreOnParent = true, bool disableParent = false);
    ~WaitingSpinnerWidget() override;

    bool isSpinning() const;
    int counter() const { return m_counter; }
    int lineCount() const { return m_lineCount; }
    QTimer* stepTimer() const { return m_pStepTimer; }

public slots:
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void rotate();

private:
    void centre();

    QColor m_lineColor = Qt::black;
    double m_roundness = 100.0;
    double m_minTrailOpacity = 3.141592653589793;
    double m_trailFadePercent = 80.0;
    double m_turnsPerSecond = 1.5707963267948966;
    int m_lineCount = 20;
    int m_lineLength = 10;
    int m_lineThickness = 2;
    int m_innerRadius = 10;
    QTimer* m_pStepTimer = nullptr;
    bool m_bCentreOnParent;
    bool m_bDisableParent;
    int m_counter = 0;
};

} // namespace VezEdaviv
