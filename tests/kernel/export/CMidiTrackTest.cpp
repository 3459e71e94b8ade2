/*
 * Checks the exact bytes that a CMidiTrack produces for notes, controllers, meta events, tuning
 * and track names. Each test fills a fresh track through its add methods and compares data() with
 * a hex text, or with bytes joined from several such texts. A track remembers the tick of its last
 * event and writes the next one as a distance from it, so the order of the add calls within one
 * track decides the bytes. An event added at tick 0 to a new track therefore starts with the
 * single delta byte 00.
 */
#include "midi/CMidiTrack.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Bytes from a hex text such as "00 FF 51"; spaces are ignored.
QByteArray midiTrackTestHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

// Tests compare these texts rather than raw arrays so that a failed EXPECT_EQ prints readable
// bytes. Both sides go through this function, so spacing and letter case cannot cause a
// difference.
QString midiTrackTestShow(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

::testing::AssertionResult midiTrackTestBytes(const CMidiTrack& track, const char* expectedHex)
{
    const QByteArray expected = midiTrackTestHex(expectedHex);
    if (track.data() == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << midiTrackTestShow(track.data()).toStdString()
                                         << ", expected " << midiTrackTestShow(expected).toStdString();
}

} // namespace

TEST(CMidiTrackTest, NewTrackIsEmptyAtTickZero)
{
    CMidiTrack track;
    EXPECT_TRUE(track.data().isEmpty());
    EXPECT_EQ(track.lastTick(), 0);
}

TEST(CMidiTrackTest, DeltaTimesAreVariableLengthQuantities)
{
    struct Case { int delta; const char* hex; };
    // The values sit on both sides of each 7-bit boundary, where the encoding grows by a byte.
    // Every byte but the last has its top bit set: 128 is 1 * 128 + 0, hence 81 00, and 16383 is
    // 127 * 128 + 127, hence FF 7F.
    const Case cases[] = {
        {0, "00"},
        {127, "7F"},
        {128, "81 00"},
        {16383, "FF 7F"},
        {16384, "81 80 00"},
        {2097151, "FF FF 7F"},
        {2097152, "81 80 80 00"},
        {268435455, "FF FF FF 7F"},
    };
    for (const Case& c : cases) {
        CMidiTrack track;
        // This note-on at tick 0 fixes the reference point, so the delta of the second event
        // equals c.delta. The second event has velocity 0 and is written as a note-off, which is
        // why its status is 80.
        track.addNote(0, 0, 60, 100);
        track.addNote(c.delta, 0, 60, 0);
        const QByteArray expected = midiTrackTestHex("00 90 3C 64") + midiTrackTestHex(c.hex)
                                    + midiTrackTestHex("80 3C 00");
        EXPECT_EQ(midiTrackTestShow(track.data()), midiTrackTestShow(expected)) << "delta " << c.delta;
        EXPECT_EQ(track.lastTick(), c.delta);
    }
}

TEST(CMidiTrackTest, VariableLengthQuantityOfLargeValues)
{
    QByteArray out;
    // 32 bits need five groups of seven: the first holds only the top four bits, 0F, and becomes
    // 8F with the continuation bit, followed by four full groups.
    CMidiTrack::appendVarLength(out, 0xffffffffu);
    EXPECT_EQ(midiTrackTestShow(out), midiTrackTestShow(midiTrackTestHex("8F FF FF FF 7F")));
}

TEST(CMidiTrackTest, EarlierEventIsMovedToTheLastEventsTime)
{
    CMidiTrack track;
    // 150 is 1 * 128 + 22, hence 81 16. The second event at tick 100 would need a negative delta,
    // which the format cannot express, so it gets 00 and lastTick() stays at 150.
    track.addNote(150, 1, 64, 90);
    track.addNote(100, 1, 64, 0);
    // A negative tick on a fresh track lies at tick 0 as well.
    CMidiTrack fresh;
    // The starting tick 0 acts as the last event's time here, so -20 is raised to it.
    fresh.addProgram(-20, 0, 5);
    EXPECT_TRUE(midiTrackTestBytes(track, "81 16 91 40 5A 00 81 40 00"));
    EXPECT_EQ(track.lastTick(), 150);
    EXPECT_TRUE(midiTrackTestBytes(fresh, "00 C0 05"));
    EXPECT_EQ(fresh.lastTick(), 0);
}

TEST(CMidiTrackTest, ChannelEventsAreClampedAndCarryTheirOwnStatus)
{
    struct Case { const char* name; std::function<void(CMidiTrack&)> add; const char* hex; };
    // The status byte joins the message kind with the channel, so channel 3 gives 93 for note-on
    // and 83 for note-off. Channels are held to 0..15 and data bytes to 0..127, since a data byte
    // with its top bit set would be read as a status byte.
    const Case cases[] = {
        {"note on", [](CMidiTrack& t) { t.addNote(0, 3, 60, 100); }, "00 93 3C 64"},
        {"velocity 0 is note-off", [](CMidiTrack& t) { t.addNote(0, 3, 60, 0); }, "00 83 3C 00"},
        {"negative velocity is note-off", [](CMidiTrack& t) { t.addNote(0, 3, 60, -5); }, "00 83 3C 00"},
        {"velocity 200 is 127", [](CMidiTrack& t) { t.addNote(0, 0, 60, 200); }, "00 90 3C 7F"},
        {"channel and pitch clamped", [](CMidiTrack& t) { t.addNote(0, 20, -3, 1); }, "00 9F 00 01"},
        {"channel below 0", [](CMidiTrack& t) { t.addNote(0, -1, 300, 1); }, "00 90 7F 01"},
        {"program", [](CMidiTrack& t) { t.addProgram(0, 9, 40); }, "00 C9 28"},
        {"program clamped", [](CMidiTrack& t) { t.addProgram(0, 0, 128); }, "00 C0 7F"},
        {"volume", [](CMidiTrack& t) { t.addVolume(0, 2, 100); }, "00 B2 07 64"},
        {"pan clamped", [](CMidiTrack& t) { t.addPan(0, 2, -1); }, "00 B2 0A 00"},
        {"expression clamped", [](CMidiTrack& t) { t.addExpression(0, 15, 999); }, "00 BF 0B 7F"},
    };
    for (const Case& c : cases) {
        CMidiTrack track;
        c.add(track);
        EXPECT_TRUE(midiTrackTestBytes(track, c.hex)) << c.name;
    }

    // Two note-ons in a row: no running status.
    CMidiTrack track;
    // With running status the second message could leave out its 90. The expected bytes repeat it,
    // so each event can be read without knowing the one before.
    track.addNote(0, 0, 60, 100);
    track.addNote(0, 0, 64, 100);
    EXPECT_TRUE(midiTrackTestBytes(track, "00 90 3C 64 00 90 40 64"));
}

TEST(CMidiTrackTest, TempoIsThreeBytesClampedTo24Bits)
{
    struct Case { int value; const char* hex; };
    // The value is stored with the high byte first: 500000 is 07 A1 20 in hex. It is held to
    // 1..8388607, so 0 and -7 both give 00 00 01 and 1 << 24 gives 7F FF FF.
    const Case cases[] = {
        {500000, "00 FF 51 03 07 A1 20"},
        {0, "00 FF 51 03 00 00 01"},
        {-7, "00 FF 51 03 00 00 01"},
        {1 << 24, "00 FF 51 03 7F FF FF"},
        {8388607, "00 FF 51 03 7F FF FF"},
    };
    for (const Case& c : cases) {
        CMidiTrack track;
        track.addTempo(0, c.value);
        EXPECT_TRUE(midiTrackTestBytes(track, c.hex)) << c.value;
    }
}

TEST(CMidiTrackTest, TimeSignatureBytes)
{
    struct Case { int num, den; const char* hex; };
    // After the numerator come the denominator's exponent, the clocks per beat and a constant 08.
    // The clocks are 96 divided by the denominator that the exponent stands for: 8 is exponent 3
    // and gives 12, or 0C, while exponent 7 would give 0 and is raised to 1.
    const Case cases[] = {
        {6, 8, "00 FF 58 04 06 03 0C 08"},
        {3, 4, "00 FF 58 04 03 02 18 08"},
        {2, 2, "00 FF 58 04 02 01 30 08"},
        // A denominator below 2 gives exponent 0, one that is not a power of
        // two is rounded up, the exponent stops at 7 with at least one clock.
        {4, 1, "00 FF 58 04 04 00 60 08"},
        {4, 0, "00 FF 58 04 04 00 60 08"},
        {5, 6, "00 FF 58 04 05 03 0C 08"},
        {7, 128, "00 FF 58 04 07 07 01 08"},
        {7, 1000, "00 FF 58 04 07 07 01 08"},
        // Numerator clamped to 1..127.
        {0, 4, "00 FF 58 04 01 02 18 08"},
        {200, 4, "00 FF 58 04 7F 02 18 08"},
    };
    for (const Case& c : cases) {
        CMidiTrack track;
        track.addTimeSignature(0, c.num, c.den);
        EXPECT_TRUE(midiTrackTestBytes(track, c.hex)) << c.num << "/" << c.den;
    }
}

TEST(CMidiTrackTest, KeySignatureBytes)
{
    struct Case { int fifths; unsigned char minor; const char* hex; };
    // Fifths are held to -7..7 and written as a signed byte, so -3 becomes FD and -9 becomes F9.
    // The minor byte is passed through unchanged, as the 5 in the last case shows.
    const Case cases[] = {
        {0, 0, "00 FF 59 02 00 00"},
        {-3, 1, "00 FF 59 02 FD 01"},
        {9, 0, "00 FF 59 02 07 00"},
        {-9, 1, "00 FF 59 02 F9 01"},
        {2, 5, "00 FF 59 02 02 05"},
    };
    for (const Case& c : cases) {
        CMidiTrack track;
        track.addKeySignature(0, c.fifths, c.minor);
        EXPECT_TRUE(midiTrackTestBytes(track, c.hex)) << c.fifths;
    }
}

TEST(CMidiTrackTest, TuningIsFineThenCoarseRegisteredParameter)
{
    struct Case { double semitones; int fine, coarse; };
    // c counts 64ths of a semitone and splits into coarse * 64 + fine, each stored with 64 added.
    // A value halfway between two coarse steps goes away from zero: 32 gives coarse 1 and fine
    // -32, while -32 gives coarse -1 and fine 32.
    const Case cases[] = {
        {0.5, 32, 65},    // c = 32: coarse 1, fine -32
        {-0.25, 48, 64},  // c = -16: coarse 0, fine -16
        {0.0, 64, 64},
        {-0.5, 96, 63},   // c = -32: coarse -1, fine 32
        {1.0, 64, 65},
        {0.0078125, 64 + 1, 64}, // half of 1/64 rounds upward to c = 1
        {-0.0078125, 64, 64},    // c = floor(-0.5 + 0.5) = 0
        {100.0, 64, 127},        // coarse clamped to 63
        {-100.0, 64, 0},         // coarse clamped to -64
    };
    for (const Case& c : cases) {
        CMidiTrack track;
        track.addTuning(0, 2, c.semitones);
        // Controllers 65 and 64 (hex) select the registered parameter and 06 sets its value:
        // parameter 1 is fine tuning, parameter 2 coarse. The selection must precede the value, or
        // the value would go to whichever parameter was selected before.
        QByteArray expected = midiTrackTestHex("00 B2 65 00 00 B2 64 01 00 B2 06");
        expected.append(char(c.fine));
        expected.append(midiTrackTestHex("00 B2 65 00 00 B2 64 02 00 B2 06"));
        expected.append(char(c.coarse));
        EXPECT_EQ(midiTrackTestShow(track.data()), midiTrackTestShow(expected)) << c.semitones;
    }

    // Only the first message carries the delta from the previous event.
    CMidiTrack track;
    track.addTuning(200, 0, 0.5);
    EXPECT_EQ(track.data().left(3), midiTrackTestHex("81 48 B0"));
    // The 200 ticks take two delta bytes, 81 48, before a three-byte message. The other five
    // messages take a one-byte delta and three bytes each, 25 bytes in total.
    EXPECT_EQ(track.data().size(), 2 + 5 * 4 + 3);
    EXPECT_EQ(track.lastTick(), 200);
}

TEST(CMidiTrackTest, TrackNameLengthCountsUtf8Bytes)
{
    CMidiTrack track;
    // The name has five characters but the length byte is 06, because the fourth-from-last letter
    // is stored as the two bytes C3 B6. A length counted in characters would make a reader take
    // the last byte for the next delta.
    track.addTrackName(0, QStringLiteral("Fl\u00f6te"));
    EXPECT_TRUE(midiTrackTestBytes(track, "00 FF 03 06 46 6C C3 B6 74 65"));

    // A name of 200 bytes has a two-byte length.
    CMidiTrack longName;
    longName.addTrackName(0, QString(200, QLatin1Char('x')));
    EXPECT_EQ(longName.data().left(5), midiTrackTestHex("00 FF 03 81 48"));
    EXPECT_EQ(longName.data().size(), 5 + 200);
}
