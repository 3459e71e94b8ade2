#pragma once

// A sine oscillator by the recurrence y[k] = 2 cos(w) y[k-1] - y[k-2], giving
// A sin(w k - phase) for k = 0, 1, 2, ... with w = 2 pi f T. A plain value
// class.
class CSineOsc
{
public:
    // Not started (step -1).
    CSineOsc() = default;

    // Prepares the oscillator for frequency f, amplitude A, phase (radians)
    // and sample period T. False (and not started) when T <= 0 or when f is
    // not strictly between 0.0005 and 0.4995 times the sample rate.
    bool init(double frequency, double amplitude, double phase, double samplePeriod);

    bool isStarted() const { return m_step >= 0; }
    int step() const { return m_step; }

    // The next value of the sequence; 0.0 (state unchanged) on an
    // oscillator that is not started.
    double next();

private:
    int m_step = -1;
    double m_coef = 0.0;
    double m_y0 = 0.0;
    double m_y1 = 0.0;
};
