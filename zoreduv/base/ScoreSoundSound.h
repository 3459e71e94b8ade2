#pragma once

#include "zoreduv_global.h"

#include <QString>

class QSettings;

// The sound setting of one voice of a staff.
class ZOREDUV_EXPORT ScoreSoundSound
{
public:
    int instr = 0;             // instrument (program) number
    bool percussion = false;
    int volume = 80;
    int panorama = 0;          // stereo position
    QString device;            // output device
    QString sample;            // sample or sound set
    QString genericSound;
    int preferredChannel = 0;

    ScoreSoundSound();
    ScoreSoundSound(const ScoreSoundSound &other);
    ScoreSoundSound(ScoreSoundSound &&other) noexcept;
    ScoreSoundSound &operator=(const ScoreSoundSound &other);
    ScoreSoundSound &operator=(ScoreSoundSound &&other) noexcept;
    ~ScoreSoundSound();

    // All eight fields equal; strings compared case-sensitively.
    bool operator==(const ScoreSoundSound &other) const;
    bool operator!=(const ScoreSoundSound &other) const { return !(*this == other); }

    // Stores the fields in the given group, or loads them (missing keys load
    // as the defaults, whatever the value held before).
    void serialize(QSettings *settings, const QString &group, bool store);
};

ZOREDUV_EXPORT uint qHash(const ScoreSoundSound &sound, uint seed = 0);
