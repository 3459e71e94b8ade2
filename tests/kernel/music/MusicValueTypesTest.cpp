/*
 * Checks the small value types behind a score: key, time signature and quantisation settings,
 * along with the names of the music icons. Each stored type is written through CSerializer and
 * read back, and hand-built records test older or newer versions and damaged fields. A key or time
 * signature that fails to read must report it through the stream status and keep its previous
 * value. The settings also go through JSON, where a missing entry and an unusable one have
 * different results.
 */
#include "music/CMusicKey.h"
#include "music/CMusicTime.h"
#include "music/CQuantSettings.h"
#include "music/MusicIcons.h"
#include "tools/IncludeIcons.h"
#include "serializer/CSerializer.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>

#include "../FatalTest.h"

#include <gtest/gtest.h>

namespace {

// Writes a record and reads it into target; returns whether the stream stayed Ok.
template <typename T>
bool musicValuesRoundTrip(T& source, T& target)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        CSerializer ser(out, true, true);
        source.serialize(ser);
    }
    QDataStream in(bytes);
    CSerializer ser(in, false, true);
    target.serialize(ser);
    // atEnd() makes sure that reading consumes exactly what writing produced; without it, a field
    // left unread at the end would go unnoticed.
    return ser.isStreamOk() && in.atEnd();
}

// Reads a record from the little-endian bytes that write() produces.
template <typename T, typename F>
bool musicValuesReadFrom(T& target, F write)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // QDataStream is big-endian by default, while the stored records are little-endian, so
        // without this line the hand-written integers would be read with their bytes swapped.
        out.setByteOrder(QDataStream::LittleEndian);
        write(out);
    }
    QDataStream in(bytes);
    CSerializer ser(in, false, true);
    target.serialize(ser);
    // Bytes left over after the record do not count as a failure here.
    return ser.isStreamOk();
}

} // namespace

TEST(CMusicKey, Transpose)
{
    struct Case { int fifths; int n; int pref; int result; };
    // A semitone up is seven fifths up, taken modulo 12 into -6 to 6: 2 + 7 = 9 becomes -3, and
    // -13 semitones are -91 fifths, which become 5. The preference matters just where -6 and 6
    // name the same key, so D major up a semitone is -3 for each setting.
    const Case cases[] = {
        {2, 1, 0, -3},  {2, 1, 1, -3},  {2, 1, -1, -3}, // D major up a semitone: E flat major
        {0, 6, 0, 6},   {0, 6, -1, -6},                  // C major up a tritone: F sharp / G flat
        {-1, 6, 0, 5},                                   // F major up a tritone: B major
        {-6, 0, 0, -6}, {-6, 0, 1, 6},                   // G flat major stays, or becomes F sharp
        {6, 12, 0, 6},                                   // F sharp major up an octave
        {0, -1, 0, 5},  {0, 7, 0, 1},  {0, -13, 0, 5},  {3, 0, 0, 3},
    };
    for (const Case& c : cases) {
        CMusicKey key(c.fifths, true);
        key.transpose(c.n, c.pref);
        EXPECT_EQ(key.fifths, c.result) << c.fifths << " + " << c.n << " pref " << c.pref;
        // Transposing moves the tonic and leaves the mode alone.
        EXPECT_TRUE(key.minor);
    }
}

TEST(CMusicKey, NamesAndAlterations)
{
    // The names are German: H is B natural, and minor keys are in lower case. A minor key is named
    // by its own tonic, so 0 fifths gives "a" and not "C".
    EXPECT_EQ(CMusicKey::getKeyToneName(0, true), QStringLiteral("a"));
    EXPECT_EQ(CMusicKey::getKeyToneName(5, false), QStringLiteral("H"));
    EXPECT_EQ(CMusicKey::getKeyToneName(-6, false), QStringLiteral("Ges"));
    EXPECT_EQ(CMusicKey::getKeyToneName(6, true), QStringLiteral("dis"));
    EXPECT_EQ(CMusicKey::getKeyToneName(-2, true), QStringLiteral("g"));
    EXPECT_EQ(CMusicKey::modeName(true), QStringLiteral("Moll"));
    EXPECT_EQ(CMusicKey::modeName(false), QStringLiteral("Dur"));
    // Names end at six accidentals, although alterations() and the stored form accept seven.
    EXPECT_FATAL(CMusicKey::getKeyToneName(7, false), "CMusicKey::getKeyToneName : Invalid key");

    using A = std::array<int, 7>;
    // The seven entries stand for C, D, E, F, G, A and B. Two sharps therefore set index 3 for F
    // and index 0 for C.
    EXPECT_EQ(CMusicKey::alterations(0), (A{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CMusicKey::alterations(2), (A{1, 0, 0, 1, 0, 0, 0}));   // F sharp, C sharp
    EXPECT_EQ(CMusicKey::alterations(-3), (A{0, 0, -1, 0, 0, -1, -1})); // B, E, A flat
    EXPECT_EQ(CMusicKey::alterations(7), (A{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(CMusicKey::alterations(-7), (A{-1, -1, -1, -1, -1, -1, -1}));
}

TEST(CMusicKey, StoredFormAndDamagedKeys)
{
    CMusicKey key(-4, true);
    CMusicKey read;
    EXPECT_TRUE(musicValuesRoundTrip(key, read));
    EXPECT_EQ(read, key);

    // Layout: int32 version, int32 fifths, one byte minor.
    CMusicKey exact;
    EXPECT_TRUE(musicValuesReadFrom(exact, [](QDataStream& s) { s << qint32(1) << qint32(7) << quint8(0); }));
    EXPECT_EQ(exact, CMusicKey(7, false));
    // A newer version is not refused.
    EXPECT_TRUE(musicValuesReadFrom(exact, [](QDataStream& s) { s << qint32(5) << qint32(-2) << quint8(1); }));
    EXPECT_EQ(exact, CMusicKey(-2, true));

    // The version and the mode byte are valid here, so the failure comes from the fifths. The mode
    // must not be taken over either, which the comparison with the old major key shows.
    for (int fifths : {8, -8, 1000}) {
        CMusicKey kept(3, false);
        EXPECT_FALSE(musicValuesReadFrom(kept, [fifths](QDataStream& s) {
            s << qint32(1) << qint32(fifths) << quint8(1);
        })) << fifths;
        EXPECT_EQ(kept, CMusicKey(3, false)) << fifths;
    }
}

TEST(CMusicTime, FractionMeterAndStoredForm)
{
    EXPECT_EQ(CMusicTime(6, 8).toFraction(), CFraction(3, 4));
    EXPECT_EQ(CMusicTime().toFraction(), CFraction(1, 1));
    EXPECT_EQ(CMusicTime(), CMusicTime(4, 4));
    // Equality compares the two numbers and not the length: 3/4 and 6/8 last equally long but are
    // different signatures.
    EXPECT_NE(CMusicTime(3, 4), CMusicTime(6, 8));

    const Meter m = CMusicTime(6, 8).toMeter();
    EXPECT_EQ(m.Numerator(), 6);
    EXPECT_EQ(m.Log2Denom(), 3);
    EXPECT_EQ(m.Denominator(), 8);
    EXPECT_EQ(CMusicTime(3, 4).toMeter().Log2Denom(), 2);
    EXPECT_EQ(CMusicTime(2, 2).toMeter().Log2Denom(), 1);

    CMusicTime t(7, 16);
    CMusicTime read;
    EXPECT_TRUE(musicValuesRoundTrip(t, read));
    EXPECT_EQ(read, t);

    struct Bad { int num; int den; };
    // The numerator must be positive and the denominator a power of two up to 64. 4/3 fails on the
    // power of two, and 4/128 on the limit.
    for (const Bad& b : {Bad{0, 4}, Bad{-3, 4}, Bad{4, 3}, Bad{4, 0}, Bad{4, 128}, Bad{4, -4}}) {
        CMusicTime kept(5, 4);
        EXPECT_FALSE(musicValuesReadFrom(kept, [b](QDataStream& s) { s << qint32(1) << qint32(b.num) << qint32(b.den); }))
            << b.num << "/" << b.den;
        EXPECT_EQ(kept, CMusicTime(5, 4));
    }
    CMusicTime edge;
    EXPECT_TRUE(musicValuesReadFrom(edge, [](QDataStream& s) { s << qint32(1) << qint32(1) << qint32(64); }));
    EXPECT_EQ(edge, CMusicTime(1, 64));
}

TEST(CQuantSettings, DefaultsUndefinedAndHash)
{
    CQuantSettings q;
    EXPECT_EQ(q.raster, 8);
    EXPECT_EQ(q.rest0, 8);
    EXPECT_EQ(q.triplet, 1);
    EXPECT_EQ(q.minChordTimeMs, 10000);
    const CQuantSettings u(CQuantSettings::undefined);
    EXPECT_EQ(u.raster, 255);
    EXPECT_EQ(u.rest0, 255);
    EXPECT_EQ(u.triplet, 255);
    EXPECT_EQ(u.minChordTimeMs, -1);
    q.setUndefined();
    EXPECT_EQ(q, u);
    EXPECT_NE(u, CQuantSettings());
    // The hash is the XOR of the four fields. The two equal 8s cancel out, which leaves 10000 ^ 1
    // = 10001.
    EXPECT_EQ(CQuantSettings().hash(), 10000u ^ 1u ^ 8u ^ 8u);
    // The undefined time of -1 turns into 0xFFFFFFFF as an unsigned number.
    EXPECT_EQ(u.hash(), 0xFFFFFFFFu ^ 255u ^ 255u ^ 255u);
}

TEST(CQuantSettings, StoredFormKeepsUndefinedAndReadsVersion1)
{
    for (const CQuantSettings& q : {CQuantSettings(), CQuantSettings(CQuantSettings::undefined)}) {
        CQuantSettings source = q;
        CQuantSettings read;
        // A value that neither source has, so a raster that was not read would show up.
        read.raster = 3;
        EXPECT_TRUE(musicValuesRoundTrip(source, read));
        EXPECT_EQ(read, q);
    }
    CQuantSettings custom;
    custom.raster = 16;
    custom.rest0 = 0;
    custom.triplet = 0;
    custom.minChordTimeMs = 120;
    CQuantSettings read;
    EXPECT_TRUE(musicValuesRoundTrip(custom, read));
    EXPECT_EQ(read, custom);

    // Version 1 has no triplet byte: triplet reads as false.
    CQuantSettings v1;
    // A version 1 record has one byte each for raster and rest0, then 16 bits for the time.
    EXPECT_TRUE(musicValuesReadFrom(v1, [](QDataStream& s) {
        s << qint32(1) << quint8(4) << quint8(16) << quint16(250);
    }));
    EXPECT_EQ(v1.raster, 4);
    EXPECT_EQ(v1.rest0, 16);
    EXPECT_EQ(v1.triplet, 0);
    EXPECT_EQ(v1.minChordTimeMs, 250);
}

TEST(CQuantSettings, Json)
{
    CQuantSettings q;
    // Starting from undefined shows that missing entries take the defaults: rest0 becomes 8 and
    // does not stay at 255.
    q.setUndefined();
    q.fromJson(QJsonDocument::fromJson("{\"raster\": 16}").object());
    EXPECT_EQ(q.raster, 16);
    EXPECT_EQ(q.rest0, 8);
    EXPECT_EQ(q.triplet, 1);
    EXPECT_EQ(q.minChordTimeMs, 10000);

    // Fractions are rounded to the nearest whole number: 3.5 becomes 4 and 99.4 becomes 99.
    q.fromJson(QJsonDocument::fromJson("{\"raster\": 3.5, \"rest0\": \"x\", \"triplet\": 0, "
                                       "\"minChordTimeMs\": 99.4}").object());
    EXPECT_EQ(q.raster, 4);
    EXPECT_EQ(q.rest0, 0); // not a number: 0
    EXPECT_EQ(q.triplet, 0);
    EXPECT_EQ(q.minChordTimeMs, 99);

    for (const CQuantSettings& source : {CQuantSettings(), CQuantSettings(CQuantSettings::undefined)}) {
        const QJsonObject json = source.toJson();
        // triplet is written as a number because it has three states, and a JSON boolean could not
        // carry the undefined 255.
        EXPECT_TRUE(json.value("triplet").isDouble());
        CQuantSettings back;
        back.fromJson(json);
        EXPECT_EQ(back, source);
    }
    EXPECT_EQ(CQuantSettings().toJson().value("triplet").toInt(), 1);
}

TEST(MusicIcons, Names)
{
    // The sign selects Fl or Sh and the number is the count of accidentals; zero has neither.
    EXPECT_EQ(musicKeyIconName(-3), QStringLiteral("musicKeyFl3"));
    EXPECT_EQ(musicKeyIconName(0), QStringLiteral("musicKey0"));
    EXPECT_EQ(musicKeyIconName(4), QStringLiteral("musicKeySh4"));
    EXPECT_EQ(musicAlterIconName(-1, false), QStringLiteral("musicAlterFlat"));
    EXPECT_EQ(musicAlterIconName(2, true), QStringLiteral("musicAlterSharpWhite"));
    EXPECT_EQ(musicAlterIconName(0, true), QStringLiteral("musicAlterNaturalWhite"));
    // The shared icons ship with the program; a missing one is a null icon.
    EXPECT_FALSE(musicTripletIcon().isNull());
    EXPECT_FALSE(musicNoteIcon(8).isNull());
    EXPECT_TRUE(loadIncludeIcon(QStringLiteral("keinSolchesIcon")).isNull());
}
