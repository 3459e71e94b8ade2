#pragma once

#include <QVector>

#include <cstdint>

// The notes that sound in one voice at one moment. Two entries denote the
// same sounding note when pitch and identity are equal.
class CSoundSample
{
public:
    struct Note
    {
        std::uint8_t pitch = 60;
        std::uint8_t velocity = 80;
        std::int16_t fine = 0;        // thousandths of a semitone
        std::int32_t identity = 0;
        std::int32_t userInt = 0;     // handed on with the note-on notification
        double userDouble = 0.0;      // likewise
    };

    // Whether an entry of the same pitch and identity is in the set.
    bool contains(const Note& note) const
    {
        for (const Note& n : notes)
            if (n.pitch == note.pitch && n.identity == note.identity)
                return true;
        return false;
    }

    QVector<Note> notes;
};

// The note sets of one voice along rhythm time (whole notes): ascending
// times with a note set each; the set at x is the one of the last time not
// after x. A new track holds one entry: time 0.0 with an empty set.
class CSoundSampleTrack
{
public:
    CSoundSampleTrack() : times{ 0.0 }, samples(1) {}

    // The set at x; the first one for x before the first time.
    const CSoundSample& sampleAt(double x) const
    {
        int i = 0;
        int lo = 0, hi = int(times.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (times[mid] <= x)
                lo = mid + 1;
            else
                hi = mid;
        }
        i = lo > 0 ? lo - 1 : 0;
        return samples[i];
    }
    double lastTime() const { return times.isEmpty() ? 0.0 : times.last(); }

    QVector<double> times;
    QVector<CSoundSample> samples;
};
