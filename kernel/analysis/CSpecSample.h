#pragma once

#include <cstdint>
#include <vector>

// One sample of a short-time spectrum: for every frequency of the spectrum's
// frequency list an element of four bytes (amplitude, phase and frequency
// deviation codes), and the time of the sample.
//
//   amplitude  cubicCode8 of a signed value in [-1, 1]   (127 = 0.0)
//   phase      phaseCode8 of an angle                    (127 = phase 0)
//   deviation  linearCode16 of -60 .. 60 Hz               (32767 = 0.0)
//
// A plain value class; its owner is the spectrum that holds it.
class CSpecSample
{
public:
    struct Element
    {
        std::uint8_t ampl = 127;
        std::uint8_t phase = 127;
        std::uint16_t dev = 32767;
    };

    // One default element, time not set.
    CSpecSample();

    int size() const { return static_cast<int>(values.size()); }
    // New elements are default elements; n < 0 counts as 0.
    void resize(int n);
    // Copies the elements (not the time); the sizes must be equal.
    void copyFrom(const CSpecSample& other);
    // Sets the chosen fields of every element to the code of 0.
    void clearValues(bool amplitude, bool phase, bool deviation);
    // Every amplitude becomes the code of factor x its value.
    void scaleAmpl(double factor);

    // Decoded fields of element i (no range check).
    double ampl(int i) const;
    double phase(int i) const;
    double dev(int i) const;

    std::vector<Element> values;
    // Seconds from the start of the analysed range; negative = not set (the
    // spectrum then uses index / sampleRate).
    double time = -1.0;
};

static_assert(sizeof(CSpecSample::Element) == 4, "a spectrum element must take four bytes");
