#pragma once

#include <QColor>
#include <QProxyStyle>
#include <QSlider>
#include <QVector>

#include <climits>

// One tick mark of a QSliderX.
struct QSliderXTick
{
    int nValue = 0;          // slider position of the mark
    bool bFullLength = true; // whole tick zone, else only the half next to the handle
    int nWidth = 1;          // pixels
    QColor color;            // invalid: grey (128, 128, 128)
};

namespace VezEdaviv {

class QSliderX;

// The slider's own style: answers the click-mode hints of its slider.
class QSliderXStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit QSliderXStyle(QSliderX* slider);
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    QSliderX* m_pSlider;
};

// Slider with tick marks of its own, a logarithmic value mapping, a click
// mode and a third value (INT_MIN) for edited objects with different values.
// User changes are reported once per action through si_value3Changed.
class QSliderX : public QSlider
{
    Q_OBJECT
public:
    explicit QSliderX(QWidget* parent = nullptr);
    ~QSliderX() override;

    void setTicks(const QVector<QSliderXTick>& ticks);
    const QVector<QSliderXTick>& ticks() const { return m_ticks; }
    bool ownTicks() const { return m_bOwnTicks; }

    void setLogRange(double low, double high);
    int logValueToPos(double x) const;
    double posToLogValue(int pos) const;

    // 0 style default, 1 jump to the click, 2 page towards it.
    void setClickMode(int mode) { m_nClickMode = mode; }
    int clickMode() const { return m_nClickMode; }

    int value3() const;
    void setValue3(int v);

signals:
    void si_value3Changed(int nValue);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

protected slots:
    void on_valueChanged(int nValue);

private:
    void updateOwnTicks();

    QVector<QSliderXTick> m_ticks;
    int m_nValue3 = INT_MIN;
    int m_nValue3Pos = 0;
    int m_nClickMode = 0;
    double m_dLogLow = 0.1;
    double m_dLogHigh = 10.0;
    bool m_bOwnTicks = false;
    bool m_bValue3 = false;
    bool m_bInMousePress = false;
    QSliderXStyle* m_pStyle;
};

} // namespace VezEdaviv
