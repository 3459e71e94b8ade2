/*
 * Checks how recognition parameters and ensemble voice values get their defaults, compare, and are
 * stored as bytes and as JSON. Expected records are put together field by field with i32, f64, u8
 * and str, while store and load pass bytes through serialize, so the tests pin the exact stored
 * layout. Records of older versions are mostly loaded into objects that already hold other values,
 * which shows whether a field absent from the record is reset or merely left alone.
 */
#include "../RecordBytes.h"

#include "neural/EnsRecogValues.h"
#include "neural/RecogParams.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace recordbytes;

TEST(RecogParams, LevelIndexRoundsHalvesUp)
{
    // The index is the sharpness divided by ten and rounded: 14 gives 1 and 15 gives 2. 25 has to
    // give 3, which tells rounding halves up from rounding them to even, where it would be 2.
    const int cases[][2] = { { 0, 0 }, { 14, 1 }, { 15, 2 }, { 20, 2 }, { 24, 2 }, { 25, 3 }, { 40, 4 } };
    RecogParams params;
    for (const auto& c : cases) {
        params.sharpness = c[0];
        EXPECT_EQ(params.levelIndex(), c[1]) << c[0];
    }
}

TEST(RecogParams, DefaultsPerInstrumentSet)
{
    RecogParams params;
    // Changed first, so that the comparison shows setDefaults writing the field for the plain
    // classical set too.
    params.sharpness = 33;
    params.setDefaults(RecogInstrSet(1, false, 1));
    EXPECT_EQ(params, RecogParams());

    params.setDefaults(RecogInstrSet(2, true, 7)); // pop, even with singing
    EXPECT_EQ(params.volThreshF, 1.0);
    EXPECT_EQ(params.sharpness, 20);
    EXPECT_EQ(params.topPitchBonus, 300.0);
    EXPECT_EQ(params.bottomPitchBonus, 300.0);
    EXPECT_EQ(params.stepBonus, 150.0);

    params.setDefaults(RecogInstrSet(1, true, 1)); // singing
    EXPECT_NEAR(params.volThreshF, 10.456, 0.001);
    // The singing factor corresponds to a place on the threshold scale: 1 / 10.456 is about
    // 0.0956, and thresholdPos puts that at 0.2.
    EXPECT_NEAR(RecogParams::thresholdPos(1.0 / params.volThreshF), 0.2, 1e-12);
    EXPECT_EQ(params.sharpness, 4);
    EXPECT_EQ(params.topPitchBonus, 50.0);
}

TEST(RecogParams, NaNNeverEqual)
{
    RecogParams a;
    // NaN is unequal even to itself, so an exact copy must still compare as different. A bytewise
    // comparison would call the two equal and fail here.
    a.stepBonus = std::numeric_limits<double>::quiet_NaN();
    const RecogParams b = a;
    EXPECT_TRUE(a != b);
}

TEST(RecogParams, OnsetParameters)
{
    const RecogInstrSet set(0, false, 1);
    OnsetSegmentParams p = RecogParams().onsetParams(442.0, set);
    EXPECT_EQ(p.stdPitch, 442.0);
    EXPECT_EQ(p.instrSet, set);
    EXPECT_TRUE(p.m_bCalcIntens);
    EXPECT_NEAR(p.sensitivity, 0.5, 1e-12);
    EXPECT_NEAR(p.sensitivity2, 0.5, 1e-12);
    EXPECT_EQ(p.resolution, 0.5);
    EXPECT_TRUE(p.assignInstr);

    RecogParams params;
    // A larger factor means a lower sensitivity. The two factors are pushed to opposite ends, so
    // mixing up the normal and the singing one would show, and the results must be exactly 0 and
    // 1.
    params.volThreshF = 1000.0;
    params.volThreshFSinging = 0.001;
    p = params.onsetParams(440.0, set);
    EXPECT_EQ(p.sensitivity, 0.0);
    EXPECT_EQ(p.sensitivity2, 1.0);
}

TEST(RecogParams, StoredFormAndOlderVersions)
{
    RecogParams params;
    params.volThreshF = 2.5;
    params.volThreshFSinging = 0.5;
    params.sharpness = 31;
    params.anyTimbre = false;
    params.valueScaleMax = 3.0;
    params.topPitchBonus = 1.0;
    params.bottomPitchBonus = 2.0;
    params.stepBonus = 4.0;
    const QByteArray bytes = store([&](CSerializer& s) { params.serialize(s); });
    // Version 4 is the number first, then the fields in this order with no padding. The doubles
    // all differ, so two swapped fields cannot go unnoticed.
    EXPECT_EQ(bytes, i32(4) + f64(2.5) + f64(0.5) + i32(31) + u8(0) + f64(3.0) + f64(1.0) + f64(2.0) + f64(4.0));
    RecogParams loaded;
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded, params);

    // Version 1: the detail level in whole units, anyTimbre false, the rest
    // at the defaults.
    RecogParams old = params;
    // The stored level 3 becomes sharpness 30, one whole unit being ten of the present steps. old
    // starts as a copy of params, so the defaults below prove a reset: the singing threshold goes
    // from 0.5 to 1.0 and stepBonus from 4.0 to 50.0.
    EXPECT_TRUE(load(i32(1) + f64(2.0) + i32(3), [&](CSerializer& s) { old.serialize(s); }));
    EXPECT_EQ(old.volThreshF, 2.0);
    EXPECT_EQ(old.sharpness, 30);
    EXPECT_FALSE(old.anyTimbre);
    EXPECT_EQ(old.volThreshFSinging, 1.0);
    EXPECT_EQ(old.valueScaleMax, 60.0);
    EXPECT_EQ(old.stepBonus, 50.0);

    // Version 3: no singing threshold.
    EXPECT_TRUE(load(i32(3) + f64(2.0) + i32(12) + u8(1) + f64(1.0) + f64(2.0) + f64(3.0) + f64(4.0),
                     [&](CSerializer& s) { old.serialize(s); }));
    EXPECT_EQ(old.volThreshFSinging, 1.0);
    // Version 3 already stores the finer steps, so 12 is taken as it is and not multiplied by ten.
    EXPECT_EQ(old.sharpness, 12);
    EXPECT_EQ(old.stepBonus, 4.0);

    // mid(4) cuts off the four version bytes, so only the number differs from a good record. A
    // version that is too new throws, while a record that is too short makes load return false.
    EXPECT_THROW(load(i32(5) + bytes.mid(4), [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);
    RecogParams kept = params;
    // The version and the 9.0 can be read before the data ends. That volThreshF is still 2.5
    // afterwards means the fields are handed to the object only once all of them have been read.
    EXPECT_FALSE(load(i32(4) + f64(9.0), [&](CSerializer& s) { kept.serialize(s); }));
    EXPECT_EQ(kept, params); // a truncated record is refused whole
}

TEST(EnsRecogValues, JsonReadingPerPool)
{
    // Without the key the whole pool is selected, 7. Names joined by a bar add their bits, PIANO 1
    // and WIND 4 making 5. Case matters, and a name from the other pool adds nothing: STRING in
    // pool 1 leaves just the 4 of P1_VOCALS.
    const struct {
        const char* json;
        int pool;
        int instrSet;
    } cases[] = {
        { "{}", 0, 7 },
        { "{}", 1, 7 },
        { R"({"instrSet":"PIANO|WIND"})", 0, 5 },
        { R"({"instrSet":"piano"})", 0, 0 },
        { R"({"instrSet":""})", 0, 0 },
        { R"({"instrSet":"ALL"})", 1, 7 },
        { R"({"instrSet":"P1_VOCALS|STRING"})", 1, 4 },
    };
    for (const auto& c : cases) {
        EnsRecogValues values;
        values.readJson(QJsonDocument::fromJson(c.json).object(), c.pool);
        EXPECT_EQ(values.instrSet, c.instrSet) << c.json << " pool " << c.pool;
    }

    // Not an object, and keys of the wrong type.
    EnsRecogValues values;
    // Set beforehand to show that reading something other than an object still resets every field,
    // to the defaults with all instruments of the pool.
    values.chords = true;
    values.readJson(QJsonValue(QStringLiteral("x")), 0);
    EnsRecogValues expected;
    expected.setAllInstruments(0);
    EXPECT_EQ(values, expected);
    // Values of the wrong type are not converted: the text reads as 0 and the number 1 as false.
    // The fraction -2.5 becomes -3, so it is not cut off towards zero.
    values.readJson(QJsonDocument::fromJson(R"({"minPitch":"high","chords":1,"octNums":-2.5})").object(), 0);
    EXPECT_EQ(values.minPitch, 0);
    EXPECT_FALSE(values.chords);
    EXPECT_EQ(values.octNums, -3);
}

TEST(EnsRecogValues, JsonWritingAndRoundTrip)
{
    EnsRecogValues values;
    values.instrSet = 7;
    QJsonObject object = values.toJson(0, false, false).toObject();
    EXPECT_EQ(object.value(QStringLiteral("instrSet")).toString(), QStringLiteral("ALL"));
    EXPECT_FALSE(object.contains(QStringLiteral("active")));
    EXPECT_FALSE(object.contains(QStringLiteral("minPitch")));
    // The exact count catches any further key that should have been left out with the flags off.
    EXPECT_EQ(object.keys().size(), 13);
    values.instrSet = 0;
    EXPECT_EQ(values.toJson(0, false, false).toObject().value(QStringLiteral("instrSet")).toString(), QString());

    // The fields get values of their own and all three flags are on below, so a key lost on the
    // way would leave read at its default and break the equality.
    values = EnsRecogValues();
    values.active = false;
    values.instrSet = 6;
    values.instrGroup = 2;
    values.minPitch = 40;
    values.maxPitch = 80;
    values.volThreshF = 0.75;
    values.chords = true;
    values.chordsMaxTones = 4;
    values.oct = true;
    values.octNums = -1;
    values.character = true;
    values.charactPerc = -30;
    values.accLowerVoice = true;
    object = values.toJson(1, true, true).toObject();
    EXPECT_EQ(object.value(QStringLiteral("instrSet")).toString(), QStringLiteral("P1_MELODY2|P1_VOCALS"));
    EnsRecogValues read;
    read.readJson(object, 1);
    EXPECT_EQ(read, values);
    // Equal values must hash alike, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(read), qHash(values));
}

TEST(EnsRecogValues, StoredFormAndOlderVersions)
{
    EnsRecogValues values;
    values.instrSet = 5;
    values.instrGroup = 1;
    values.minPitch = 30;
    values.oct = true;
    values.octNums = 2;
    values.character = true;
    values.charactPerc = 20;
    values.accLowerVoice = true;
    const QByteArray bytes = store([&](CSerializer& s) { values.serialize(s, 0); });
    EnsRecogValues loaded;
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s, 0); }));
    EXPECT_EQ(loaded, values);

    // Version 3: no octave fields, no accompaniment flag.
    const QByteArray common = i32(40) + i32(90) + f64(-1.0) + u8(1) + i32(3) + i32(9) + u8(1) + i32(8);
    // The instruments are stored by name, STRING giving 2, followed by the group, 4. The two
    // fields after common are the character flag and its percentage. loaded still has oct, octNums
    // 2 and accLowerVoice set from the record before, so the checks below prove that they are
    // cleared.
    const QByteArray v3 = i32(3) + u8(1) + i32(1) + str(QStringLiteral("STRING")) + i32(4) + common + u8(1) + i32(5);
    EXPECT_TRUE(load(v3, [&](CSerializer& s) { loaded.serialize(s, 0); }));
    EXPECT_EQ(loaded.instrSet, 2);
    EXPECT_EQ(loaded.instrGroup, 4);
    EXPECT_EQ(loaded.minPitch, 40);
    EXPECT_TRUE(loaded.chords);
    EXPECT_FALSE(loaded.oct);
    EXPECT_EQ(loaded.octNums, 0);
    EXPECT_TRUE(loaded.character);
    EXPECT_EQ(loaded.charactPerc, 5);
    EXPECT_FALSE(loaded.accLowerVoice);

    // Version 1: one dropped int in place of the instruments; all of the pool.
    EXPECT_TRUE(load(i32(1) + u8(0) + i32(99) + common, [&](CSerializer& s) { loaded.serialize(s, 1); }));
    // 7 is the whole of pool 1, replacing the 2 left from the previous load. The 99 has to be read
    // past, or every later field would be taken from the wrong bytes.
    EXPECT_EQ(loaded.instrSet, 7);
    EXPECT_EQ(loaded.instrGroup, 0);
    EXPECT_FALSE(loaded.active);

    EXPECT_THROW(load(i32(6) + bytes.mid(4), [&](CSerializer& s) { loaded.serialize(s, 0); }),
                 WrongVersionException);
}
