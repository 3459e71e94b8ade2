/*
 * Holds the value behaviour of a sound setting: copying, comparing, hashing, and storing or
 * loading it through QSettings. Equality, hash and serialization cover the same eight fields, so a
 * new field has to be added to all of them to be compared and to survive a reload.
 */
#include "core/ScoreSoundSound.h"

#include <QHash>
#include <QSettings>

ScoreSoundSound::ScoreSoundSound() = default;
ScoreSoundSound::ScoreSoundSound(const ScoreSoundSound &other) = default;
ScoreSoundSound::ScoreSoundSound(ScoreSoundSound &&other) noexcept = default;
ScoreSoundSound &ScoreSoundSound::operator=(const ScoreSoundSound &other) = default;
ScoreSoundSound &ScoreSoundSound::operator=(ScoreSoundSound &&other) noexcept = default;
ScoreSoundSound::~ScoreSoundSound() = default;

bool ScoreSoundSound::operator==(const ScoreSoundSound &o) const
{
    return instr == o.instr && percussion == o.percussion && volume == o.volume && panorama == o.panorama
           && device == o.device && sample == o.sample && genericSound == o.genericSound
           && preferredChannel == o.preferredChannel;
}

// One function handles both directions so that the key names stay side by side. Null settings
// leave the object as it is, even when loading. The group is opened and closed here, so the
// caller's current group is unchanged afterwards.
void ScoreSoundSound::serialize(QSettings *settings, const QString &group, bool store)
{
    if (!settings)
        return;
    settings->beginGroup(group);
    if (store) {
        settings->setValue(QStringLiteral("instr"), instr);
        settings->setValue(QStringLiteral("percussion"), percussion);
        settings->setValue(QStringLiteral("volume"), volume);
        settings->setValue(QStringLiteral("panorama"), panorama);
        settings->setValue(QStringLiteral("device"), device);
        settings->setValue(QStringLiteral("sample"), sample);
        settings->setValue(QStringLiteral("genericSound"), genericSound);
        settings->setValue(QStringLiteral("preferredChannel"), preferredChannel);
    } else {
        *this = ScoreSoundSound();
        // The object was just reset, so each member passed as default holds its initial value, and
        // a missing key yields that instead of the value from before loading.
        instr = settings->value(QStringLiteral("instr"), instr).toInt();
        percussion = settings->value(QStringLiteral("percussion"), percussion).toBool();
        volume = settings->value(QStringLiteral("volume"), volume).toInt();
        panorama = settings->value(QStringLiteral("panorama"), panorama).toInt();
        device = settings->value(QStringLiteral("device"), device).toString();
        sample = settings->value(QStringLiteral("sample"), sample).toString();
        genericSound = settings->value(QStringLiteral("genericSound"), genericSound).toString();
        preferredChannel = settings->value(QStringLiteral("preferredChannel"), preferredChannel).toInt();
    }
    settings->endGroup();
}

// Equal sounds give equal hashes because only fields compared by operator== enter. Different
// sounds may collide, since XOR ignores order: volume 10 with panorama 20 hashes like volume 20
// with panorama 10. The seed has no influence.
uint qHash(const ScoreSoundSound &s, uint seed)
{
    Q_UNUSED(seed)
    return ::qHash(s.genericSound, 0) ^ ::qHash(s.sample, 0) ^ ::qHash(s.device, 0)
           ^ uint(s.preferredChannel) ^ uint(s.panorama) ^ uint(s.volume) ^ uint(s.percussion ? 1 : 0)
           ^ uint(s.instr);
}
