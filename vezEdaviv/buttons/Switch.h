#pragma once

#include <QBrush>
#include <QCheckBox>

class QPropertyAnimation;

namespace VezEdaviv {

// Check box that can draw itself as a sliding on/off switch: a pill-shaped
// track with a round knob that glides to the other end in 120 ms when the
// state changes. It starts in plain check-box mode (property checkbox true:
// it then behaves, paints and measures like a QCheckBox); the application
// style sheet turns every switch into switch mode.
class Switch : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(bool checkbox READ isCheckbox WRITE setCheckbox)
    Q_PROPERTY(bool showingKnobInTristate READ isShowingKnobInTristate WRITE setShowingKnobInTristate)
    Q_PROPERTY(QBrush brush READ brush WRITE setBrush)
    Q_PROPERTY(QBrush brushOff READ brushOff WRITE setBrushOff)
    Q_PROPERTY(QBrush knobBrush READ knobBrush WRITE setKnobBrush)
    Q_PROPERTY(int gap READ gap WRITE setGap)
    Q_PROPERTY(int offset READ offset WRITE setOffset)
public:
    static constexpr int AnimationMs = 120;

    explicit Switch(QWidget* parent = nullptr);

    bool isCheckbox() const { return m_bCheckbox; }
    void setCheckbox(bool checkbox);
    bool isShowingKnobInTristate() const { return m_bShowingKnobInTristate; }
    void setShowingKnobInTristate(bool show);
    QBrush brush() const { return m_brush; }
    void setBrush(const QBrush& brush);
    QBrush brushOff() const { return m_brushOff; }
    void setBrushOff(const QBrush& brush);
    QBrush knobBrush() const { return m_knobBrush; }
    void setKnobBrush(const QBrush& brush);
    int gap() const { return m_gap; }
    void setGap(int gap);
    int offset() const { return m_offset; }
    void setOffset(int offset);

    int knobSize() const { return m_knobSize; }
    int trackWidth() const { return m_trackWidth; }
    int margin() const { return m_margin; }
    // The check state the knob shows or moves to.
    Qt::CheckState shownState() const { return m_shownState; }
    // x of the knob's left edge for a check state.
    int knobEnd(Qt::CheckState state) const;
    QPropertyAnimation* animation() const { return m_pAnimation; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void moveKnob(Qt::CheckState state);

    bool m_bCheckbox = true;
    bool m_bShowingKnobInTristate = true;
    Qt::CheckState m_shownState = Qt::Unchecked;
    int m_offset = 0;
    int m_knobY = 0;
    int m_trackWidth = 0;
    int m_knobSize = 0;
    int m_margin = 2;
    int m_gap = 6;
    QBrush m_brush;
    QBrush m_knobBrush;
    QBrush m_brushOff;
    QPropertyAnimation* m_pAnimation = nullptr;
};

} // namespace VezEdaviv
