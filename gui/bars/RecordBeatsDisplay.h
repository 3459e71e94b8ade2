#pragma once

#include <QWidget>

// The beats of one bar as a row of circles, numbered 1 to 9 (circles from
// the tenth on carry no number), the current beat filled.
class RecordBeatsDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit RecordBeatsDisplay(QWidget* parent = nullptr);
    ~RecordBeatsDisplay() override;

    int count() const { return m_count; }
    // A current index at or beyond the new count becomes -1.
    void setCount(int count);
    int current() const { return m_current; }
    // -1: none highlighted.
    void setCurrent(int current);

    // The circle of index i (widget coordinates).
    QRect circleRect(int i) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_margin = 2;
    int m_radius = 10;
    int m_spacing = 5;
    int m_count = 4;
    int m_current = -1;
};
