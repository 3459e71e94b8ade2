#pragma once

#include "base/ScoreSoundSound.h"
#include "zoreduv_global.h"

#include <QMetaType>
#include <QVector>

// A chord the library wants the host to sound.
class ZOREDUV_EXPORT ScoreSoundChord
{
public:
    QVector<int> pitches;        // MIDI pitches to sound (after the staff's output mapping)
    QVector<int> scorePitches;   // the chord's pitches as the score holds them
    ScoreSoundSound sound;       // the sound setting of the chord's voice

    ScoreSoundChord();
    ScoreSoundChord(const ScoreSoundChord &other);
    ScoreSoundChord(ScoreSoundChord &&other) noexcept;
    ScoreSoundChord &operator=(const ScoreSoundChord &other);
    ScoreSoundChord &operator=(ScoreSoundChord &&other) noexcept;
    ~ScoreSoundChord();
};

Q_DECLARE_METATYPE(ScoreSoundChord)
