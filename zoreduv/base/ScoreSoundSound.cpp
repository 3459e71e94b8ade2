/*
 * Compares, stores, loads and hashes one voice's sound setting. serialize works in both directions
 * on one settings group, with the two helper functions screening stored numbers and flags on the
 * way in. Equality and qHash cover the same eight fields, which lets the type serve as a hash key.
 */
#include "base/ScoreSoundSound.h"

#include <QHash>
#include <QSettings>

#include <climits>

ScoreSoundSound::ScoreSoundSound() = default;
ScoreSoundSound::ScoreSoundSound(const ScoreSoundSound &other) = default;
ScoreSoundSound::ScoreSoundSound(ScoreSoundSound &&other) noexcept = default;
ScoreSoundSound &ScoreSoundSound::operator=(const ScoreSoundSound &other) = default;
ScoreSoundSound &ScoreSoundSound::operator=(ScoreSoundSound &&other) noexcept = default;
ScoreSoundSound::~ScoreSoundSound() = default;

// A new field belongs here, in both branches of serialize and in qHash. A field that is hashed but
// not compared would let equal values have different hashes.
bool ScoreSoundSound::operator==(const ScoreSoundSound &o) const
{
    return instr == o.instr && percussion == o.percussion && volume == o.volume && panorama == o.panorama
           && device == o.device && sample == o.sample && genericSound == o.genericSound
           && preferredChannel == o.preferredChannel;
}

namespace {

// A stored value that is not a whole number in the int range reads as the
// default, so a damaged key does not disturb the record.
int scoreSoundReadInt(const QSettings& settings, const QString& key, int defaultValue)
{
    const QVariant v = settings.value(key);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // Reading into 64 bits makes an oversized number visible: 3000000000 converts, fails the range
    // test and gives the default instead of being cut to an int.
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < INT_MIN || n > INT_MAX)
        return defaultValue;
    return int(n);
}

bool scoreSoundReadBool(const QSettings& settings, const QString& key, bool defaultValue)
{
    const QVariant v = settings.value(key);
    // A backend may return a real bool, while an INI file gives text, so both forms are handled.
    // The text " TRUE " counts as true, "yes" gives the default, and so does a missing key, whose
    // text is empty.
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return defaultValue;
}

} // namespace

// Does nothing for null settings. Loading replaces the whole value, so fields set before the call
// are lost.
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
        // The members were just reset, so each one passed as the default holds its initial value;
        // a missing volume loads as 80.
        instr = scoreSoundReadInt(*settings, QStringLiteral("instr"), instr);
        percussion = scoreSoundReadBool(*settings, QStringLiteral("percussion"), percussion);
        volume = scoreSoundReadInt(*settings, QStringLiteral("volume"), volume);
        panorama = scoreSoundReadInt(*settings, QStringLiteral("panorama"), panorama);
        device = settings->value(QStringLiteral("device"), device).toString();
        sample = settings->value(QStringLiteral("sample"), sample).toString();
        genericSound = settings->value(QStringLiteral("genericSound"), genericSound).toString();
        preferredChannel = scoreSoundReadInt(*settings, QStringLiteral("preferredChannel"), preferredChannel);
    }
    // Balances beginGroup in both branches, which gives the caller back its own current group.
    settings->endGroup();
}

// Combines the fields by XOR and ignores the seed. Different settings may share a hash; operator==
// then tells them apart.
uint qHash(const ScoreSoundSound &s, uint seed)
{
    Q_UNUSED(seed)
    return ::qHash(s.genericSound, 0) ^ ::qHash(s.sample, 0) ^ ::qHash(s.device, 0)
           ^ uint(s.preferredChannel) ^ uint(s.panorama) ^ uint(s.volume) ^ uint(s.percussion ? 1 : 0)
           ^ uint(s.instr);
}
