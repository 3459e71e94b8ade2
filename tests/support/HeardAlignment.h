#pragma once

#include <QString>

#include <vector>

// When a listener hears what two capture files hold, relative to each other.
//
// The capture device writes "<name>.wav" (16-bit PCM) and beside it
// "<name>.t0", the steady-clock time (ns) at which the first frame is heard.
// Frame f of a file is heard at t0 + f / rate. heardOffset lays two files on
// that common clock and finds, by cross-correlating their onset envelopes,
// how much later the second is heard than the first: a test that plays the
// same music through two outputs learns from it whether a listener hears
// them together. Usable on a file still being written (".part": the frames
// after the header as far as they are there).
namespace testsupport {

struct HeardTrack
{
    int rate = 0;
    double t0 = -1.0;                // seconds on the steady clock; -1 unknown
    std::vector<float> samples;      // the mix of all channels, full scale 1.0

    bool isValid() const { return rate > 0 && t0 >= 0.0 && !samples.empty(); }
    double duration() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Reads "<folder>/<name>.wav" (else "<name>.wav.part") and "<name>.t0"; an
// invalid track when either is missing or unreadable.
HeardTrack readHeardTrack(const QString& folder, const QString& name);

// The onset strength of samples every hop seconds: the rise of the level
// (dB, 10 ms windows, floored at -60 dB) from one step to the next, 0 where
// it falls.
std::vector<double> onsetEnvelope(const std::vector<float>& samples, int rate, double hop);

struct HeardOffset
{
    bool found = false;
    double seconds = 0.0;     // how much later b is heard than a
    double peak = 0.0;        // normalised correlation at that lag (0..1)
    double runnerUp = 0.0;    // the best correlation more than 50 ms away from it
};

// The lag of b behind a as heard (both on the steady clock), searched within
// +-maxLag seconds, comparing a's onsets from `from` to `to` seconds after
// its first frame (a negative `to`: to a's end) with b's at the same heard
// times (none where b has no frames). hop is the envelope's step; the result
// is refined between steps. A match is trustworthy when peak clearly exceeds
// runnerUp: music whose onsets repeat at a fixed distance matches at that
// distance too, and so do beat clicks that only one of the two holds.
HeardOffset heardOffset(const HeardTrack& a, const HeardTrack& b, double maxLag, double from = 0.0,
                        double to = -1.0, double hop = 0.001);

} // namespace testsupport
