#pragma once

#include <QColor>
#include <QSlider>

namespace VezEdaviv {

// Volume or balance slider: the groove is divided into numAreas areas by
// small marks and carries a wedge in colorTriangle that grows towards the
// maximum; a double click reports doubleClicked() (the owner resets the
// value). The application style sheet sets both properties.
class VolPanSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int numAreas READ numAreas WRITE setNumAreas)
    Q_PROPERTY(QColor colorTriangle READ colorTriangle WRITE setColorTriangle)
public:
    explicit VolPanSlider(QWidget* parent = nullptr);
    explicit VolPanSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    int numAreas() const { return m_numAreas; }
    void setNumAreas(int areas);
    QColor colorTriangle() const { return m_colorTriangle; }
    void setColorTriangle(const QColor& color);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_numAreas = 0;
    QColor m_colorTriangle;
};

} // namespace VezEdaviv
