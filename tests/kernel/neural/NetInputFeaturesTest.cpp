/*
 * Checks the matrices of pitch rows and time columns that are calculated from a tone recognition
 * as network input. A string of letters chooses which matrices calc builds; matrix then returns
 * them, or null for those not built, and save writes one file per matrix. The tests cover the file
 * layout, the choice by letters, the values against the recogniser's own profile, and cancelling
 * midway.
 */
#include "neural/NetInputFeatures.h"

#include "NeuralTestScene.h"

#include "../CancelAfterProt.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

TEST(FeatureMatrix, SavesItsFile)
{
    // A 105-row matrix of 10 samples is 16 + 105 * 10 * 4 bytes.
    FeatureMatrix m(QStringLiteral("d-ampl"), 10, 21, 125);
    EXPECT_EQ(m.rows(), 105);
    m.setValue(0, 1, 1.5f);
    m.setValue(104, 9, -2.0f);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.d-ampl"));
    ASSERT_TRUE(m.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 4216);
    QDataStream in(bytes);
    // QDataStream reads big-endian by default and takes floats as eight bytes, so both settings
    // are needed to match the four-byte little-endian values of the file.
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    qint32 version, cols, minPitch, maxPitch;
    in >> version >> cols >> minPitch >> maxPitch;
    EXPECT_EQ(version, 1);
    EXPECT_EQ(cols, 10);
    EXPECT_EQ(minPitch, 21);
    EXPECT_EQ(maxPitch, 125);
    std::vector<float> values(1050);
    for (float& v : values)
        in >> v;
    EXPECT_EQ(values[1], 1.5f);      // row 0, sample 1
    EXPECT_EQ(values[1049], -2.0f);  // row 104, sample 9
    // Values are stored row by row, so index 10 is row 1, sample 0, which was never set and must
    // read as zero.
    EXPECT_EQ(values[10], 0.0f);
    // Saving does not create missing folders but answers false.
    EXPECT_FALSE(m.save(dir.filePath(QStringLiteral("no/such/folder/x"))));
}

TEST(NetInputFeatures, LettersChooseTheMatrices)
{
    NeuralTestScene scene;
    scene.buildSilent(20);
    NetInputFeatures f;
    ASSERT_TRUE(f.calc(&scene.recog, QStringLiteral("aq"), nullptr));
    ASSERT_NE(f.matrix(NetInputFeatures::Ampl), nullptr);
    ASSERT_NE(f.matrix(NetInputFeatures::CarpetP), nullptr);
    for (auto k : {NetInputFeatures::RAmpl, NetInputFeatures::HsAmpl, NetInputFeatures::Pitch, NetInputFeatures::Carpet})
        EXPECT_EQ(f.matrix(k), nullptr) << k;
    EXPECT_EQ(f.matrix(NetInputFeatures::Ampl)->name(), QStringLiteral("d-ampl"));
    EXPECT_EQ(f.matrix(NetInputFeatures::Ampl)->rows(), 105);
    EXPECT_EQ(f.matrix(NetInputFeatures::Ampl)->cols(), 20);
    EXPECT_EQ(f.matrix(NetInputFeatures::CarpetP)->name(), QStringLiteral("d-carpetP"));
    // The row count depends on the kind: 88 here against 105 for the amplitudes.
    EXPECT_EQ(f.matrix(NetInputFeatures::CarpetP)->rows(), 88);

    QTemporaryDir dir;
    ASSERT_TRUE(f.save(dir.filePath(QStringLiteral("item"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"item.d-ampl", "item.d-carpetP"}));

    // Another calculation starts afresh; "x" names no matrix.
    ASSERT_TRUE(f.calc(&scene.recog, QStringLiteral("x"), nullptr));
    for (int k = 0; k < NetInputFeatures::KindCount; ++k)
        EXPECT_EQ(f.matrix(NetInputFeatures::Kind(k)), nullptr) << k;
    QTemporaryDir empty;
    // Having nothing to write still counts as success.
    EXPECT_TRUE(f.save(empty.filePath(QStringLiteral("item"))));
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::Files).isEmpty());
}

TEST(NetInputFeatures, AmplitudesSumTheProfileBinsOfEachPitch)
{
    NeuralTestScene scene;
    scene.buildTones(40, 108);
    NetInputFeatures f;
    ASSERT_TRUE(f.calc(&scene.recog, QStringLiteral("ap"), nullptr));
    const FeatureMatrix* a = f.matrix(NetInputFeatures::Ampl);
    const FeatureMatrix* p = f.matrix(NetInputFeatures::Pitch);
    const int s = 100; // one second in: the chord sounds
    // Stays in use until the matching unlock below, which repeats the same arguments; prof must
    // not be read after it.
    const CToneProfileCacheSample* prof = scene.recog.getToneProfileCacheSample(s, -1, true, true);
    for (int pitch : {45, 57, 64, 80, 125}) {
        double sum = 0.0;
        int strongest = -1;
        // The profile has ten bins per pitch and starts at pitch 40, so pitch 57 covers bins 170
        // to 179. The size check keeps the high pitches, 125 above all, from reading past the end.
        for (int b = (pitch - 40) * 10; b < (pitch - 40) * 10 + 10 && b < int(prof->profile.size()); ++b) {
            sum += prof->profile[size_t(b)];
            // Compares as float and strictly, so of equally strong bins the lowest wins. Both
            // matter for picking the same bin as the tested code.
            if (prof->profile[size_t(b)] > 0.0 && (strongest < 0 || float(prof->profile[size_t(b)]) > float(prof->profile[size_t(strongest)])))
                strongest = b;
        }
        EXPECT_NEAR(a->value(pitch - 21, s), sum, 1e-4 * std::max(1.0, sum)) << pitch;
        // The pitch matrix holds the distance in semitones from the row's pitch to the strongest
        // bin's centre, and 0 where no bin has strength.
        const float expected = strongest < 0 ? 0.0f : float(scene.recog.otFormatT1().binCenter(strongest) - pitch);
        EXPECT_FLOAT_EQ(p->value(pitch - 21, s), expected) << pitch;
    }
    scene.recog.unlockToneProfileCacheSample(prof, -1, true, true);
    // The comparisons above would also hold for an all-zero profile; this makes sure the chord's
    // lowest tone was really there.
    EXPECT_GT(a->value(45 - 21, s), 0.0f);
    // Below the recogniser's range (40) nothing is written.
    for (int pitch = 21; pitch < 40; ++pitch)
        for (int t = 0; t < a->cols(); ++t)
            ASSERT_EQ(a->value(pitch - 21, t), 0.0f) << pitch;
}

TEST(NetInputFeatures, CancelReleasesEverything)
{
    NeuralTestScene scene;
    scene.buildSilent(50);
    NetInputFeatures f;
    CancelAfterProt prot(10);
    EXPECT_FALSE(f.calc(&scene.recog, QStringLiteral("ac"), &prot));
    EXPECT_EQ(prot.values.size(), 11u);
    // Progress is reported per sample as a share of the 50, so ten reports pass and the eleventh,
    // 0.2, is the one that stops the calculation.
    EXPECT_DOUBLE_EQ(prot.values[10], 10.0 / 50.0);
    EXPECT_EQ(f.matrix(NetInputFeatures::Ampl), nullptr);
    EXPECT_EQ(f.matrix(NetInputFeatures::Carpet), nullptr);
}
