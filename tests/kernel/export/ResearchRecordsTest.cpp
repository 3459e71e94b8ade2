/*
 * Pins the byte layout of a stored MusicDatasetNote list and the way a FlagCube is resized. Notes
 * go through an in-memory QBuffer, and one function, serializeResearchNotes, both writes and reads
 * them, depending on how the serializer was built. A round trip alone would not notice a change
 * made equally to both directions, so one test also compares the raw bytes. The damage tests alter
 * copies of good bytes and check that the caller's list survives a refused read.
 */
#include "export/ResearchRecords.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "serializer/CSerializer.h"

namespace {

// Taken by value because serializeResearchNotes also fills lists when reading and so needs a list
// it may change; this lets callers pass temporaries and constants.
QByteArray researchTestWrite(QVector<MusicDatasetNote> notes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // The second argument selects the direction: true writes here, false reads in
    // researchTestRead. The third must be the same in both helpers.
    CSerializer ser(stream, true, true);
    serializeResearchNotes(ser, notes);
    return bytes;
}

// Reads bytes into notes; returns whether the stream stayed Ok.
bool researchTestRead(const QByteArray& bytes, QVector<MusicDatasetNote>& notes)
{
    // QBuffer wants a pointer to a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    CSerializer ser(stream, false, true);
    serializeResearchNotes(ser, notes);
    return ser.isStreamOk();
}

MusicDatasetNote researchTestNote(double begin, double end, int pitch, int velocity, int instrument)
{
    MusicDatasetNote note;
    note.begin = begin;
    note.end = end;
    note.pitch = pitch;
    note.velocity = velocity;
    note.instrument = instrument;
    return note;
}

::testing::AssertionResult researchTestSame(const MusicDatasetNote& a, const MusicDatasetNote& b)
{
    // Exact comparison of doubles is right here, since each is stored in its full eight bytes and
    // must come back unchanged.
    if (a.begin == b.begin && a.end == b.end && a.pitch == b.pitch && a.velocity == b.velocity
        && a.instrument == b.instrument)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.begin << ", " << a.end << ", " << a.pitch << ", "
                                         << a.velocity << ", " << a.instrument << ") vs (" << b.begin << ", "
                                         << b.end << ", " << b.pitch << ", " << b.velocity << ", "
                                         << b.instrument << ")";
}

// The values include a negative begin, a large end, and pitches and velocities at the ends of
// their ranges.
const QVector<MusicDatasetNote> kResearchTestThree = {
    researchTestNote(0.25, 1.5, 60, 90, 0),
    researchTestNote(1.0, 1.125, 127, 1, 40),
    researchTestNote(-0.5, 1e6, 0, 127, 127),
};

} // namespace

TEST(ResearchRecordsTest, NoteDefaults)
{
    const MusicDatasetNote note;
    EXPECT_TRUE(researchTestSame(note, researchTestNote(0.0, 0.1, 0, 80, 0)));
}

TEST(ResearchRecordsTest, StoredFormOfOneNote)
{
    // The entry takes 4 + 16 + 12 = 32 bytes after the 4-byte count. With the low byte first, 0.5
    // (0x3FE0000000000000) ends in E03F, 61 becomes 3D and 70 becomes 46.
    const QByteArray bytes = researchTestWrite({researchTestNote(0.5, 2.0, 61, 70, 3)});
    // Little-endian as the caller set it: count, entry version 1, two
    // doubles, three ints.
    const QByteArray expected = QByteArray::fromHex("01000000"
                                                    "01000000"
                                                    "000000000000E03F"
                                                    "0000000000000040"
                                                    "3D000000"
                                                    "46000000"
                                                    "03000000");
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(ResearchRecordsTest, RoundTripAndCountZero)
{
    QVector<MusicDatasetNote> read;
    ASSERT_TRUE(researchTestRead(researchTestWrite(kResearchTestThree), read));
    ASSERT_EQ(read.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(researchTestSame(read[i], kResearchTestThree[i])) << i;

    // An empty list stores only its count and reads back empty.
    const QByteArray empty = researchTestWrite({});
    EXPECT_EQ(empty, QByteArray::fromHex("00000000"));
    // The list still holds the three notes from above, so this also shows that a count of 0
    // removes old entries.
    ASSERT_TRUE(researchTestRead(empty, read));
    EXPECT_TRUE(read.isEmpty());
}

TEST(ResearchRecordsTest, ThreeReadIntoFive)
{
    // The five old notes share no value with the stored ones, so an entry left over or only partly
    // overwritten would show.
    QVector<MusicDatasetNote> notes(5, researchTestNote(9.0, 9.5, 1, 2, 3));
    ASSERT_TRUE(researchTestRead(researchTestWrite(kResearchTestThree), notes));
    ASSERT_EQ(notes.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(researchTestSame(notes[i], kResearchTestThree[i])) << i;
}

TEST(ResearchRecordsTest, EntryVersionIsIgnoredWhenRead)
{
    QByteArray bytes = researchTestWrite({researchTestNote(0.5, 2.0, 61, 70, 3)});
    // The count fills bytes 0 to 3, so byte 4 is the low byte of the first entry's version, which
    // goes from 1 to 7.
    bytes[4] = 7; // the entry version
    QVector<MusicDatasetNote> read;
    ASSERT_TRUE(researchTestRead(bytes, read));
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(researchTestSame(read[0], researchTestNote(0.5, 2.0, 61, 70, 3)));
}

TEST(ResearchRecordsTest, DamagedListIsRefusedAndNothingHalfReadKept)
{
    const QByteArray good = researchTestWrite(kResearchTestThree);
    // The count bytes 03 00 00 00 become FF FF 00 00, or 65535 entries, while only 3 * 32 = 96
    // bytes follow.
    QByteArray hugeCount = good;
    hugeCount[0] = char(0xff);
    hugeCount[1] = char(0xff);
    // Setting the top bit of the highest count byte makes the signed 32-bit count negative.
    QByteArray negativeCount = good;
    negativeCount[3] = char(0x80);
    // Four entries would need 128 bytes, 32 more than there are.
    QByteArray oneMore = good;
    oneMore[0] = 4;

    struct Case { const char* name; QByteArray bytes; };
    const Case cases[] = {
        {"count beyond the bytes left", hugeCount},
        {"negative count", negativeCount},
        {"one entry more than stored", oneMore},
        {"last entry cut short", good.left(good.size() - 2)},
        {"count cut short", good.left(2)},
        {"nothing at all", QByteArray()},
    };
    // Two entries, a size none of the damaged counts has, with values absent from the stored
    // notes.
    const QVector<MusicDatasetNote> before(2, researchTestNote(4.0, 5.0, 6, 7, 8));
    for (const Case& c : cases) {
        QVector<MusicDatasetNote> notes = before;
        EXPECT_FALSE(researchTestRead(c.bytes, notes)) << c.name;
        ASSERT_EQ(notes.size(), before.size()) << c.name;
        for (int i = 0; i < before.size(); ++i)
            EXPECT_TRUE(researchTestSame(notes[i], before[i])) << c.name;
    }
}

TEST(ResearchRecordsTest, FlagCubeGrowsAndShrinksKeepingItsBytes)
{
    FlagCube cube;
    resizeFlagCube(cube, 2, 3, 4, 5);
    ASSERT_EQ(cube.size(), 2u);
    for (const auto& plane : cube) {
        ASSERT_EQ(plane.size(), 3u);
        for (const auto& row : plane)
            EXPECT_EQ(row, std::vector<std::uint8_t>(4, 5));
    }

    // The first two marks lie in the plane that is kept, one of them at the end of its last row;
    // the third lies in the plane dropped next.
    cube[0][0][0] = 1;
    cube[0][2][3] = 2;
    cube[1][1][1] = 3;
    // Fewer planes, more rows, shorter rows: kept bytes stay, new bytes get
    // the new fill, new rows are filled whole.
    resizeFlagCube(cube, 1, 4, 6, 9);
    ASSERT_EQ(cube.size(), 1u);
    ASSERT_EQ(cube[0].size(), 4u);
    EXPECT_EQ(cube[0][0], (std::vector<std::uint8_t>{1, 5, 5, 5, 9, 9}));
    EXPECT_EQ(cube[0][2], (std::vector<std::uint8_t>{5, 5, 5, 2, 9, 9}));
    EXPECT_EQ(cube[0][3], std::vector<std::uint8_t>(6, 9));

    // Plane 0 is cut to one row of two bytes and keeps 1 and 5, while planes 1 and 2 are new and
    // take the fill 0.
    resizeFlagCube(cube, 3, 1, 2, 0);
    ASSERT_EQ(cube.size(), 3u);
    EXPECT_EQ(cube[0], (std::vector<std::vector<std::uint8_t>>{{1, 5}}));
    EXPECT_EQ(cube[2], (std::vector<std::vector<std::uint8_t>>{{0, 0}}));

    resizeFlagCube(cube, 0, 7, 7, 7);
    EXPECT_TRUE(cube.empty());
}

TEST(ResearchRecordsDeathTest, NegativeFlagCubeSizeIsFatal)
{
    // The block runs in a child process, so its exit does not end the test run. The row count is
    // the negative size here, and both the exit code and the message on stderr must match.
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            FlagCube cube;
            resizeFlagCube(cube, 1, -1, 1, 0);
        },
        ::testing::ExitedWithCode(1), "resizeFlagCube - Invalid size");
}
