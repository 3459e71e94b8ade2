#pragma once

#include "slider/QSliderX.h"

#include <QVector>

// One mark on the groove of the sound bar's time slider.
struct SoundSliderMarker
{
    double time = 0.0; // seconds
    int kind = 0;      // 0 beat marker, 1 beat marker of a typed beat, 2 last play start

    bool operator==(const SoundSliderMarker& o) const { return time == o.time && kind == o.kind; }
    bool operator!=(const SoundSliderMarker& o) const { return !(*this == o); }
};

// The sound bar's time slider: shows and sets the play position over the
// length of the audio (one slider unit is 10 ms) and draws markers such as
// the beat marks on its groove. Wheel and keys move it the other way round;
// a click on the groove sets the position directly. It never touches the
// document or the sound output itself: the owner feeds position, length and
// markers and listens to si_timeChanged and si_pressed.
class SoundSlider : public VezEdaviv::QSliderX
{
    Q_OBJECT
public:
    SoundSlider();
    ~SoundSlider() override;

    double position() const { return m_position; }
    double length() const { return m_length; }
    const QVector<SoundSliderMarker>& markers() const { return m_markers; }

    // Emits si_timeChanged when the position changes.
    void setPosition(double seconds);
    void setLength(double seconds);
    // Repaints only when the list differs from the stored one.
    void setMarkers(const QVector<SoundSliderMarker>& markers);

    // The x of a marker at that time (widget coordinates).
    int markerX(double time) const;

signals:
    void si_timeChanged(double dTime);
    void si_pressed(bool bPressed);

protected slots:
    void on_valueChanged(int nValue);
    void on_sliderPressed();
    void on_sliderReleased();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateRangeAndValue();
    void markerRange(int& x0, int& x1) const;

    double m_position = 0.0;
    double m_length = 0.0;
    QVector<SoundSliderMarker> m_markers;
};
