#pragma once

#include <QMetaType>
#include "music/CFraction.h"

#include <QVector>

#include <climits>

// The rhythm time scale drawn while a tone or harmony operation runs: where
// it is drawn, its rhythmic range, the pitch range of the operated tones and
// the raster positions to mark. A plain value.
class RhythmTScaleState
{
public:
    RhythmTScaleState() = default;

    bool operator==(const RhythmTScaleState& o) const
    {
        return onTones == o.onTones && onHarmonies == o.onHarmonies && from == o.from && to == o.to
            && pitchLow == o.pitchLow && pitchHigh == o.pitchHigh && marks == o.marks
            && highlights == o.highlights;
    }
    bool operator!=(const RhythmTScaleState& o) const { return !(*this == o); }

    bool onTones = false;      // drawn on the tone widget
    bool onHarmonies = false;  // drawn on the harmony lane
    CFraction from{ 0, 1 };
    CFraction to{ 1, 1 };
    int pitchLow = INT_MIN;    // INT_MIN: none
    int pitchHigh = INT_MIN;
    QVector<CFraction> marks;      // raster positions inside the range
    QVector<CFraction> highlights; // positions drawn emphasised
};

Q_DECLARE_METATYPE(RhythmTScaleState)
