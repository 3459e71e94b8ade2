#pragma once

#include <QColor>
#include <QProxyStyle>
#include <QSlider>

namespace VezEdaviv {

// A style under which any of the three mouse buttons jumps a slider's handle
// to the click.
class ClickSliderStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ClickSliderStyle();
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// Horizontal volume control drawn as a wedge rising from left to right (or,
// symmetric, two wedges rising from the centre), divided into areas by gaps.
// The style sheet sets the three properties.
class VolumeSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int numAreas READ numAreas WRITE setNumAreas DESIGNABLE true)
    Q_PROPERTY(bool symmetric READ symmetric WRITE setSymmetric DESIGNABLE true)
    Q_PROPERTY(QColor colorTriangle READ colorTriangle WRITE setColorTriangle DESIGNABLE true)
public:
    explicit VolumeSlider(QWidget* parent = nullptr);
    ~VolumeSlider() override;

    int numAreas() const { return m_nNumAreas; }
    void setNumAreas(int n);
    bool symmetric() const { return m_bSymmetric; }
    void setSymmetric(bool on);
    QColor colorTriangle() const { return m_colorTriangle; }
    void setColorTriangle(const QColor& color) { m_colorTriangle = color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The new value after a user change: once per click, every drag step.
    void si_valueChanged(int nValue);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

protected slots:
    void on_valueChanged(int nValue);

private:
    void paintWedge(QPainter* painter, double x0, double top, double x1, double bottom, int areas);

    int m_nMinWidth = 50;
    int m_nPrefWidth = 70;
    int m_nMinHeight = 16;
    int m_nNumAreas = 4;
    bool m_bSymmetric = false;
    QColor m_colorTriangle = QColor(0, 180, 255, 255);
    bool m_bInMousePress = false;
    ClickSliderStyle* m_pStyle;
};

} // namespace VezEdaviv
