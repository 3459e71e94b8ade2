#pragma once

#include <vector>

// Maps a value range [s0, s1] onto the integer pixels pix0 .. pix1 (pix0 <
// pix1; a descending scale has s0 > s1) and lays out the lines of a ruler.
class CPixelScale
{
public:
    CPixelScale() = default;

    // p0 >= p1 or sa == sb is a fatal error.
    void init(int p0, int p1, double sa, double sb);

    // The pixel of v, rounded half away from zero.
    int getPixel(double v) const;
    // The pixel of v, unrounded.
    double getPixelF(double v) const;

    // The ruler lines between pix0 and pix1 at a spacing step * 10^e (step 1,
    // 2 or 5 as allowed, e from minExp): the first spacing whose main lines
    // lie at least minMainPixels and whose help lines lie at least
    // minHelpPixels apart. kinds: 0 main line, 1 help line (the middle one
    // for step 1), 2 the other help lines of step 1. decimals: digits after
    // the point that the labels need; mainStep: the chosen step. All outputs
    // are empty (decimals 0, mainStep 1) when no spacing qualifies.
    void calcScaleLines(bool use1, bool use2, bool use5, int minExp, int maxExp, int minHelpPixels,
                        int minMainPixels, std::vector<int>& pixels, std::vector<int>& kinds,
                        std::vector<double>& values, int& decimals, int& mainStep,
                        std::vector<double>* exactPixels = nullptr) const;

    int pix0() const { return m_pix0; }
    int pix1() const { return m_pix1; }
    double s0() const { return m_s0; }
    double s1() const { return m_s1; }

private:
    int m_pix0 = 0;
    int m_pix1 = 1;
    double m_s0 = 0.0;
    double m_s1 = 1.0;
};
