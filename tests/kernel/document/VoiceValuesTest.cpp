/*
 * Checks the settings of a single voice in their JSON form and their stored binary form, along
 * with the defaults, the type names and equality. One voice with changed fields serves as the
 * source, so that a field lost on the way shows up as a difference. The voice's active flag and
 * pitch range are held again in its ensemble record, and reading has to bring both into line.
 * Reading JSON falls back to defaults, while the binary form returns false for damaged data and
 * throws for a version it does not accept.
 */
#include "../RecordBytes.h"

#include "document/VoiceValues.h"
#include "document/VoiceValuesUserData.h"
#include "export/VoiceAccParams.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

#include <gtest/gtest.h>

using namespace recordbytes;

namespace {

// A voice whose every field differs from the defaults.
VoiceValues voiceValuesTestChanged()
{
    VoiceValues v(0);
    v.active = false;
    v.minPitch = 36;
    v.maxPitch = 72;
    v.type = VoiceValues::AccForMel;
    v.ensRecog.chords = true;
    v.ensRecog.instrSet = 2;
    v.ensRecog.octNums = 1;
    // Copies the active flag and the pitch range into the ensemble record. It has to follow their
    // assignment, as a voice that was read back has both in line and would otherwise compare
    // unequal.
    v.syncEnsRecog();
    v.ensQuant = CQuantSettings();
    v.ensQuant.raster = 16;
    v.singingRecog = { 0.5, 3, true, -1 };
    v.singingQuant = CQuantSettings();
    v.acc = QStringLiteral("D=1/4,1234");
    v.accForMel = { 2, 7, false, 4 };
    return v;
}

} // namespace

TEST(VoiceValues, DefaultsAndKinds)
{
    const VoiceValues plain;
    EXPECT_EQ(plain.ensRecog.instrSet, 0);
    EXPECT_EQ(VoiceValues(1).ensRecog.instrSet, 7);
    EXPECT_EQ(plain.ensQuant, CQuantSettings(CQuantSettings::undefined));
    EXPECT_EQ(plain.acc, QStringLiteral("NUM=BASS,D=1/8,1,2,3,4,3,2"));
    EXPECT_EQ(plain.singingRecog, VoiceSingingRecog({ -1.0, -1, false, 0 }));

    // The order is a permutation of the type numbers: ensemble, acc, accForMel, singing.
    EXPECT_EQ(VoiceValues::typeOrder(), QVector<int>({ 0, 2, 3, 1 }));
    const char* names[] = { "ensemble", "singing", "acc", "accForMel" };
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(VoiceValues::typeName(t), QLatin1String(names[t]));
        EXPECT_EQ(VoiceValues::typeFromName(QLatin1String(names[t])), t);
        EXPECT_FALSE(VoiceValues::typeText(t).isEmpty());
    }
    EXPECT_EQ(VoiceValues::typeText(3), QStringLiteral("Begleitstimme (für Melodie)"));
    EXPECT_TRUE(VoiceValues::typeName(4).isEmpty());
    EXPECT_TRUE(VoiceValues::typeText(-1).isEmpty());
    // Names are matched with case, and an unknown one gives -1.
    EXPECT_EQ(VoiceValues::typeFromName(QStringLiteral("Acc")), -1);
}

TEST(VoiceValues, EqualityIgnoresUserDataButNotNaN)
{
    VoiceValues a(0);
    VoiceValues b(0);
    b.userData = QVariant::fromValue(VoiceValuesUserData{ true });
    EXPECT_EQ(a, b);
    // NaN is unequal to itself, so even a plain copy of the voice differs from it.
    a.singingRecog.volThreshF = std::numeric_limits<double>::quiet_NaN();
    const VoiceValues c = a;
    EXPECT_FALSE(a == c);
}

TEST(VoiceValues, JsonCases)
{
    // An empty object: an active ensemble voice with all instruments and the
    // defined default quantisations.
    VoiceValues v = voiceValuesTestChanged();
    // The voice starts with changed fields, so any field that reading left alone would spoil the
    // comparison.
    v.fromJson(QJsonObject(), 1);
    VoiceValues expected(1);
    expected.ensQuant = CQuantSettings();
    expected.singingQuant = CQuantSettings();
    EXPECT_EQ(v, expected);

    const struct {
        const char* json;
        int type;
    } typeCases[] = { { R"({"type":"acc"})", 2 }, { R"({"type":"melody"})", 0 }, { R"({"type":3})", 0 } };
    // Only known names count: "melody" falls back to ensemble, and so does the number 3, although
    // it is a valid type number.
    for (const auto& c : typeCases) {
        v.fromJson(QJsonDocument::fromJson(c.json).object(), 0);
        EXPECT_EQ(v.type, c.type) << c.json;
    }

    // Malformed JSON gives no object: the record reads as the empty one.
    QJsonParseError error;
    const QJsonDocument broken = QJsonDocument::fromJson("{\"minPitch\": 30,", &error);
    EXPECT_NE(error.error, QJsonParseError::NoError);
    v.fromJson(broken.object(), 0);
    EXPECT_EQ(v.minPitch, 21);
    v.fromJson(QJsonValue(12), 1); // not an object: as the empty one
    EXPECT_EQ(v, expected);

    // The pitch range reaches the ensemble record.
    v.fromJson(QJsonDocument::fromJson(R"({"minPitch":40.4,"maxPitch":"x","ensRecog":{"minPitch":1}})").object(), 0);
    // 40.4 becomes 40. A value of the wrong kind gives 0, unlike a missing one, which gives the
    // default. The 1 in the nested record loses against the voice's own 40.
    EXPECT_EQ(v.minPitch, 40);
    EXPECT_EQ(v.maxPitch, 0);
    EXPECT_EQ(v.ensRecog.minPitch, 40);
    EXPECT_EQ(v.ensRecog.maxPitch, 0);
}

TEST(VoiceValues, JsonRoundTripWithoutActiveFlag)
{
    const VoiceValues changed = voiceValuesTestChanged();
    const QJsonObject object = changed.toJson(0, true).toObject();
    EXPECT_EQ(object.value(QStringLiteral("type")).toString(), QStringLiteral("accForMel"));
    EXPECT_EQ(object.value(QStringLiteral("acc")).toObject().value(QStringLiteral("pattern")).toString(),
              changed.acc);
    // The nested record leaves out the range because the voice has it already and reading copies
    // it back.
    EXPECT_FALSE(object.value(QStringLiteral("ensRecog")).toObject().contains(QStringLiteral("minPitch")));
    VoiceValues read;
    read.fromJson(object, 0);
    EXPECT_EQ(read, changed);

    const QJsonObject noActive = changed.toJson(0, false).toObject();
    EXPECT_FALSE(noActive.contains(QStringLiteral("active")));
    // The voice still has active false from the first reading. A missing flag sets it to true, in
    // the ensemble record too.
    read.fromJson(noActive, 0);
    EXPECT_TRUE(read.active);
    EXPECT_TRUE(read.ensRecog.active);
}

TEST(VoiceValues, StoredFormRoundTripAndOlderVersions)
{
    VoiceValues changed = voiceValuesTestChanged();
    changed.userData = QVariant::fromValue(VoiceValuesUserData{ true });
    const QByteArray bytes = store([&](CSerializer& s) { changed.serialize(s, 0); });
    VoiceValues loaded;
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s, 0); }));
    EXPECT_EQ(loaded, changed);
    // Needs its own check, since the comparison above ignores the user data.
    EXPECT_TRUE(VoiceValuesUserData::fromVariant(loaded.userData).expanded);

    // Version 1: the ensemble record and quantisation only; the voice takes
    // active flag and pitch range from the ensemble record.
    EnsRecogValues ens;
    ens.active = false;
    ens.minPitch = 50;
    ens.maxPitch = 60;
    CQuantSettings quant;
    const QByteArray v1 = store([&](CSerializer& s) {
        int version = 1;
        s.serVersion(version);
        ens.serialize(s, 0);
        quant.serialize(s);
        QVariant none;
        s.serVariant(none);
    });
    EXPECT_TRUE(load(v1, [&](CSerializer& s) { loaded.serialize(s, 0); }));
    EXPECT_FALSE(loaded.active);
    EXPECT_EQ(loaded.minPitch, 50);
    EXPECT_EQ(loaded.maxPitch, 60);
    // The voice held another pattern from the load before. What version 1 does not contain is
    // reset to the default, not kept.
    EXPECT_EQ(loaded.acc, VoiceAccParams::defaultPattern());

    // Version 3: one whole ensemble record after the quantisation is skipped.
    const QByteArray v3 = store([&](CSerializer& s) {
        int version = 3;
        s.serVersion(version);
        bool active = true;
        int lo = 30, hi = 90;
        QString kind = QStringLiteral("singing");
        s.serBool(active);
        s.serInt32(lo);
        s.serInt32(hi);
        s.serString32(kind);
        ens.serialize(s, 0);
        quant.serialize(s);
        EnsRecogValues skipped;
        skipped.chords = true;
        skipped.serialize(s, 0);
        CQuantSettings singingQuant;
        singingQuant.raster = 4;
        singingQuant.serialize(s);
        VoiceAccParams(QStringLiteral("D=1/4,1")).serialize(s);
        VoiceAccForMelParams().serialize(s);
        QVariant none;
        s.serVariant(none);
    });
    EXPECT_TRUE(load(v3, [&](CSerializer& s) { loaded.serialize(s, 0); }));
    EXPECT_EQ(loaded.type, VoiceValues::Singing);
    EXPECT_EQ(loaded.singingRecog, VoiceSingingRecog());
    // Raster 4 arrives only if exactly one ensemble record was skipped. The range check below
    // finds the voice's own 30, not the 50 of the ensemble record.
    EXPECT_EQ(loaded.singingQuant.raster, 4);
    EXPECT_EQ(loaded.acc, QStringLiteral("D=1/4,1"));
    EXPECT_EQ(loaded.minPitch, 30);

    // An unknown kind name reads as -1.
    QByteArray unknown = bytes;
    const QByteArray name = str(QStringLiteral("accForMel"));
    // Both names have nine characters, so the length and the place of all later bytes stay the
    // same.
    unknown.replace(unknown.indexOf(name), name.size(), str(QStringLiteral("drums1234")));
    EXPECT_TRUE(load(unknown, [&](CSerializer& s) { loaded.serialize(s, 0); }));
    EXPECT_EQ(loaded.type, -1);

    EXPECT_THROW(load(i32(5) + bytes.mid(4), [&](CSerializer& s) { loaded.serialize(s, 0); }),
                 WrongVersionException);
    // A newer nested singing block throws as well.
    QByteArray nested = bytes;
    const QByteArray quantBytes = store([&](CSerializer& s) { changed.ensQuant.serialize(s); });
    // The singing block follows the ensemble quantisation. The search starts at the type name so
    // that it cannot match earlier bytes, and the first four bytes of the block are its version.
    const int singingAt = nested.indexOf(quantBytes, nested.indexOf(name)) + quantBytes.size();
    nested.replace(singingAt, 4, i32(3));
    EXPECT_THROW(load(nested, [&](CSerializer& s) { loaded.serialize(s, 0); }), WrongVersionException);

    const VoiceValues before = loaded;
    // Without its last six bytes the record is incomplete. The voice must stay as it was, not half
    // read.
    EXPECT_FALSE(load(bytes.left(bytes.size() - 6), [&](CSerializer& s) { loaded.serialize(s, 0); }));
    EXPECT_EQ(loaded, before);
}

TEST(VoiceValuesUserData, StreamFormAndConversion)
{
    VoiceValuesUserData::registerMetaType();
    const VoiceValuesUserData data{ true };
    const QByteArray bytes = store([&](CSerializer& s) {
        // serialize also reads into its object, so it is called on a copy of the constant.
        VoiceValuesUserData copy = data;
        copy.serialize(s);
    });
    EXPECT_EQ(bytes, i32(1) + u8(1));
    VoiceValuesUserData read;
    // Any byte other than 0 reads as true, here 7.
    EXPECT_TRUE(load(i32(1) + u8(7), [&](CSerializer& s) { read.serialize(s); }));
    EXPECT_TRUE(read.expanded);
    EXPECT_THROW(load(i32(2) + u8(0), [&](CSerializer& s) { read.serialize(s); }), WrongVersionException);

    // A variant that holds another type gives the default, not expanded.
    EXPECT_FALSE(VoiceValuesUserData::fromVariant(QVariant(QStringLiteral("x"))).expanded);
    EXPECT_TRUE(VoiceValuesUserData::fromVariant(QVariant::fromValue(data)).expanded);
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<VoiceValuesUserData>()), "VoiceValuesUserData");

    // Inside a variant a newer version marks the stream damaged.
    QByteArray variantBytes = store([&](CSerializer& s) {
        QVariant v = QVariant::fromValue(data);
        s.serVariant(v);
    });
    // The variant ends with the user data of 4 + 1 bytes, so its version starts five bytes before
    // the end. Read directly, version 2 throws, but here load returns false.
    variantBytes.replace(variantBytes.size() - 5, 4, i32(2));
    QVariant v;
    EXPECT_FALSE(load(variantBytes, [&](CSerializer& s) { s.serVariant(v); }));
}
