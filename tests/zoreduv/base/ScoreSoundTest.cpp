/*
 * Checks ScoreSoundSound and ScoreSoundChord as value types: defaults, storage through QSettings,
 * equality, hashing and the trip through a QVariant. One filled sample sound is the reference;
 * tests copy it, change a field or store it, then compare the result with a fresh sample. Storing
 * and loading go through the same serialize call, whose last argument picks the direction: true
 * writes, false reads. The storage tests keep their ini files in temporary folders, so the user's
 * own settings are not touched.
 */
#include "base/ScoreSoundChord.h"
#include "base/ScoreSoundSound.h"

#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Every field differs from its default (volume 100 against 80, for example), so a field forgotten
// in storing or loading makes the comparison fail.
ScoreSoundSound sampleSound()
{
    ScoreSoundSound s;
    s.instr = 41;
    s.percussion = true;
    s.volume = 100;
    s.panorama = -20;
    // The umlauts make the round trip cover text outside ASCII.
    s.device = QStringLiteral("Gerät Ä");
    s.sample = QStringLiteral("Strings");
    s.genericSound = QStringLiteral("violin");
    s.preferredChannel = 9;
    return s;
}

} // namespace

TEST(ScoreSoundSoundTest, Defaults)
{
    ScoreSoundSound s;
    EXPECT_EQ(s.instr, 0);
    EXPECT_FALSE(s.percussion);
    EXPECT_EQ(s.volume, 80);
    EXPECT_EQ(s.panorama, 0);
    EXPECT_TRUE(s.device.isEmpty());
    EXPECT_TRUE(s.sample.isEmpty());
    EXPECT_TRUE(s.genericSound.isEmpty());
    EXPECT_EQ(s.preferredChannel, 0);
}

TEST(ScoreSoundSoundTest, SettingsRoundTripAndReset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sound.ini");
    {
        // The inner block ends this object's life, and its destructor writes pending changes to
        // the ini file. The second QSettings on the same path can then read them.
        QSettings settings(path, QSettings::IniFormat);
        ScoreSoundSound s = sampleSound();
        s.serialize(&settings, QStringLiteral("kernel/soundManager/voice0"), true);
        // serialize must leave no group open, or later keys on the same object would land below
        // it.
        EXPECT_TRUE(settings.group().isEmpty());
    }
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("kernel/soundManager/voice0/instr")).toInt(), 41);
    EXPECT_EQ(settings.value(QStringLiteral("kernel/soundManager/voice0/genericSound")).toString(),
              QStringLiteral("violin"));

    ScoreSoundSound loaded;
    loaded.serialize(&settings, QStringLiteral("kernel/soundManager/voice0"), false);
    EXPECT_EQ(loaded, sampleSound());

    // An empty group gives exactly the defaults, whatever was held before.
    loaded.serialize(&settings, QStringLiteral("kernel/soundManager/none"), false);
    EXPECT_EQ(loaded, ScoreSoundSound());

    // A partly filled group: missing keys take the defaults.
    settings.setValue(QStringLiteral("partial/volume"), 30);
    // Starting from the filled sample proves that fields without a key are reset and not just left
    // alone.
    ScoreSoundSound partial = sampleSound();
    partial.serialize(&settings, QStringLiteral("partial"), false);
    ScoreSoundSound expected;
    expected.volume = 30;
    EXPECT_EQ(partial, expected);
}

TEST(ScoreSoundSoundTest, DamagedKeysReadAsDefaultsWithoutDisturbingOthers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("damaged.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("voice/volume"), QStringLiteral("viel"));
    settings.setValue(QStringLiteral("voice/percussion"), QStringLiteral("vielleicht"));
    // Too large for a 32-bit int, so the conversion fails and instr is expected to stay at 0.
    settings.setValue(QStringLiteral("voice/instr"), QStringLiteral("99999999999"));
    settings.setValue(QStringLiteral("voice/panorama"), -20);
    ScoreSoundSound loaded;
    loaded.serialize(&settings, QStringLiteral("voice"), false);
    ScoreSoundSound expected;
    expected.panorama = -20;
    EXPECT_EQ(loaded, expected);
}

TEST(ScoreSoundSoundTest, EqualityFieldByField)
{
    const ScoreSoundSound base = sampleSound();
    EXPECT_EQ(base, sampleSound());

    ScoreSoundSound s = base;
    s.device = QStringLiteral("gerät ä");   // case matters
    EXPECT_NE(s, base);

    s = base;
    s.preferredChannel = 8;
    EXPECT_NE(s, base);
    s = base;
    s.percussion = false;
    EXPECT_NE(s, base);
}

TEST(ScoreSoundSoundTest, Hash)
{
    const ScoreSoundSound a = sampleSound();
    EXPECT_EQ(qHash(a), qHash(sampleSound()));

    ScoreSoundSound swapped = a;
    std::swap(swapped.device, swapped.sample);
    EXPECT_EQ(qHash(swapped), qHash(a));   // the strings combine by exclusive or
    EXPECT_NE(swapped, a);

    // The percussion flag enters as 1, and the panorama of -20 wraps to a large unsigned number
    // before it is combined.
    const uint expected = qHash(a.genericSound, 0) ^ qHash(a.sample, 0) ^ qHash(a.device, 0)
                          ^ uint(a.preferredChannel) ^ uint(a.panorama) ^ uint(a.volume) ^ 1u ^ uint(a.instr);
    EXPECT_EQ(qHash(a), expected);

    // Usable as a hash key.
    QHash<ScoreSoundSound, int> counts;
    counts[a] += 1;
    counts[sampleSound()] += 1;
    // Collides with the first key by hash, yet must get its own entry because equality tells the
    // two apart.
    counts[swapped] += 1;
    EXPECT_EQ(counts.size(), 2);
    EXPECT_EQ(counts.value(a), 2);
}

TEST(ScoreSoundChordTest, ValueSemanticsAndMetaType)
{
    ScoreSoundChord c;
    EXPECT_TRUE(c.pitches.isEmpty());
    EXPECT_TRUE(c.scorePitches.isEmpty());
    EXPECT_EQ(c.sound, ScoreSoundSound());

    c.pitches = {60, 64, 67};
    c.scorePitches = {60, 64, 67};
    c.sound = sampleSound();
    ScoreSoundChord copy = c;
    // Writing to the copy detaches its list, so the original keeps 60.
    copy.pitches[0] = 48;
    EXPECT_EQ(c.pitches[0], 60);

    // Works only while ScoreSoundChord is declared as a Qt metatype.
    const QVariant v = QVariant::fromValue(c);
    const ScoreSoundChord back = v.value<ScoreSoundChord>();
    EXPECT_EQ(back.pitches, c.pitches);
    EXPECT_EQ(back.sound, c.sound);
}
