#pragma once

#include "base/ScoreSoundSound.h"

// One short tone sounded while the user edits: a pitch, a velocity and the
// sound it plays with.
struct FeedbackTone
{
    FeedbackTone() = default;
    FeedbackTone(int pitch, int velocity, const ScoreSoundSound& sound)
        : pitch(pitch), velocity(velocity), sound(sound)
    {
    }

    int pitch = 60;
    int velocity = 100;
    ScoreSoundSound sound;
};
