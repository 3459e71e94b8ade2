#pragma once

#include <QLabel>

// The sound bar's time display: "position / length". Its width is that of
// the zero-filled template of the length, so it stays put while the
// position runs and changes only with the length.
class SoundTimeLabel : public QLabel
{
    Q_OBJECT
public:
    SoundTimeLabel();
    ~SoundTimeLabel() override;

    double position() const { return m_position; }
    double length() const { return m_length; }
    void setPosition(double seconds);
    void setLength(double seconds);

    QSize sizeHint() const override;

private:
    void updateWidth();
    void updateText();

    double m_position = 0.0;
    double m_length = 0.0;
    int m_textWidth = 0;
};
