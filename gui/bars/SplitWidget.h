#pragma once

#include <QFrame>

// The thin handle between two panes of the transcription view; reports
// vertical drags in pixels from the press point.
class SplitWidget : public QFrame
{
    Q_OBJECT
public:
    explicit SplitWidget(QWidget* parent = nullptr);
    ~SplitWidget() override;

    bool isHovered() const { return m_hovered; }

signals:
    void si_splitStart();
    void si_splitMove(int dy);
    void si_splitEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
    bool m_dragging = false;
    int m_pressY = 0;
};
