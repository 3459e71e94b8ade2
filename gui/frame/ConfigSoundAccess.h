#pragma once

#include "base/ScoreSoundSound.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The sound services the settings pages use: the output devices of the
// recording, the names and choosers of the sound library and its test tune.
// By default they are the kernel's sound manager and sound output; tests put
// recorders in their place.
struct ConfigSoundAccess
{
    std::function<QStringList()> deviceNames;
    // The device's and the sound's display names.
    std::function<void(const ScoreSoundSound&, QString&, QString&)> soundNames;
    std::function<bool(ScoreSoundSound&, QWidget*)> selectDevice;
    std::function<bool(ScoreSoundSound&, QWidget*)> selectSound;
    std::function<void(const ScoreSoundSound&)> playTestSound;

    // The services of the kernel (empty names and no acceptance without it).
    static ConfigSoundAccess kernelAccess();
    // What the pages use now.
    static ConfigSoundAccess& current();
    // The recommended soundfont of the recognised notes' playback.
    static QString recommendedSoundfont();
};
