// Byte layout of the legacy stream archive.
#include "drawobj/Notelines.h"
#include "fileformat/StreamArchive.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A buffer that counts how often it is closed.
class CountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    void close() override
    {
        // Counted before the base class acts, so a second close of an already closed buffer would
        // show up too.
        ++closeCount;
        QBuffer::close();
    }
    int closeCount = 0;
};

// Takes int values so that bytes above 127 can be listed without a narrowing error; 0xFE, for
// example, is cast to the char with the same bit pattern.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray a;
    for (int b : list)
        a.append(static_cast<char>(b));
    return a;
}

} // namespace

// Modes 0 and 2 store, modes 1 and 3 load: only the lowest bit decides, the other bits do not
// change the direction.
TEST(StreamArchiveTest, DirectionFollowsBitZeroOfTheMode)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(StreamArchive(&buffer, 0, 4096).isStoring());
    // Opened again each time because the temporary archive of the line before closed the buffer
    // when it was destroyed.
    buffer.open(QIODevice::ReadWrite);
    EXPECT_FALSE(StreamArchive(&buffer, 1, 4096).isStoring());
    buffer.open(QIODevice::ReadWrite);
    EXPECT_FALSE(StreamArchive(&buffer, 3, 4096).isStoring());
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(StreamArchive(&buffer, 2).isStoring());
}

TEST(StreamArchiveTest, RawAndStreamIntegersGiveTheSameLittleEndianBytes)
{
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive ar(&buffer, 0);
        const quint32 v = 0x12345678u;
        unsigned char raw[4];
        std::memcpy(raw, &v, 4); // in-memory image of a little-endian host
        EXPECT_EQ(4, ar.writeRaw(raw, 4));
        ar.stream() << quint32(0x12345678u);
        // As a 16-bit value -2 is 0xFFFE, so the low byte FE comes first and FF second in the
        // expected data.
        ar.stream() << qint16(-2) << quint8(0xAB);
        EXPECT_EQ(4, ar.writeRaw("zrd3", 4));
        ar.flush();
        ar.close();
    }
    // The raw and the streamed integer give the same four bytes; with 2 + 1 + 4 more bytes the
    // total is 15.
    EXPECT_EQ(bytes({ 0x78, 0x56, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xAB, 'z', 'r', 'd', '3' }), data);

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, 1);
    quint32 viaStream = 0;
    // The access is crossed on purpose: the integer written raw is read through the stream, and
    // the streamed one is read raw. This works only if both ways share one position in the device
    // and neither reads ahead.
    ar.stream() >> viaStream;
    EXPECT_EQ(0x12345678u, viaStream);
    quint32 viaRaw = 0;
    EXPECT_EQ(4, ar.readRaw(reinterpret_cast<char*>(&viaRaw), 4));
    EXPECT_EQ(0x12345678u, viaRaw);
    qint16 s = 0;
    quint8 b = 0;
    ar.stream() >> s >> b;
    EXPECT_EQ(-2, s);
    EXPECT_EQ(0xAB, b);
    char tag[4];
    EXPECT_EQ(4, ar.readRaw(tag, 4));
    EXPECT_EQ(0, std::memcmp(tag, "zrd3", 4));
}

TEST(StreamArchiveTest, ShortReadsLeaveTheRestOfTheDestination)
{
    QByteArray data = bytes({ 0x01, 0x02 });
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, 1);
    char dest[4] = { 'a', 'b', 'c', 'd' };
    // Two bytes are left for a request of four: the return value tells how many arrived, and
    // dest[2] and dest[3] keep their old content.
    EXPECT_EQ(2, ar.readRaw(dest, 4));
    EXPECT_EQ(0x01, dest[0]);
    EXPECT_EQ(0x02, dest[1]);
    EXPECT_EQ('c', dest[2]);
    EXPECT_EQ('d', dest[3]);
    char more[2] = { 'x', 'y' };
    // At the end of the data the result is 0, not a negative error value, and the destination
    // stays untouched.
    EXPECT_EQ(0, ar.readRaw(more, 2));
    EXPECT_EQ('x', more[0]);
    EXPECT_EQ('y', more[1]);
}

TEST(StreamArchiveTest, ClosesTheDeviceOnceAndNeverDeletesIt)
{
    CountingBuffer buffer;
    // A QPointer turns null when its object is destroyed, so it can show afterwards that the
    // archive left the device alive.
    QPointer<QBuffer> guard(&buffer);
    buffer.open(QIODevice::WriteOnly);
    {
        StreamArchive ar(&buffer, 0);
        ar.close();
        // The archive forgets its device on close. Its destructor at the end of the block
        // therefore has nothing left to close, and the count stays at 1.
        EXPECT_EQ(nullptr, ar.device());
        ar.flush(); // nothing after close
    }
    EXPECT_EQ(1, buffer.closeCount);

    buffer.open(QIODevice::WriteOnly);
    {
        // Without an explicit close the destructor does it, which raises the count from 1 to 2.
        StreamArchive ar(&buffer, 0);
    }
    EXPECT_EQ(2, buffer.closeCount);
    EXPECT_FALSE(buffer.isOpen());
    EXPECT_FALSE(guard.isNull());
}

TEST(StreamArchiveTest, FlushWritesAFileThrough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    StreamArchive ar(&file, 0);
    ar.writeRaw("abcdef", 6);
    // The archive and the file are both still open when the second QFile reads, so flush has to
    // push the bytes through to the file itself and not just into the buffer of QFile.
    ar.flush();
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("abcdef"), reader.readAll());
}

TEST(StreamArchiveTest, NotelinesRecordsRoundTripByteExact)
{
    Notelines normal;
    Notelines single(true);
    Notelines custom;
    custom.FromString("|:|__|");

    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive ar(&buffer, 0);
        normal.Serialize(ar);
        single.Serialize(ar);
        custom.Serialize(ar);
    }
    // Tag 2 stands alone for the default object and tag 1 for the one built with true. The custom
    // one is tag 0 with 11 bytes: "|" is 1, ":" is 2 and "_" is 0, so "|:|__|" gives 1 2 1 0 0 1,
    // filled up with five zeros.
    EXPECT_EQ(bytes({ 2, 1, 0, 1, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0 }), data);

    // Each target starts with a content other than the one it will load, so that equality can only
    // come from reading.
    Notelines a(true), b, c(true);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, 1);
    a.Serialize(ar);
    b.Serialize(ar);
    c.Serialize(ar);
    EXPECT_EQ(normal, a);
    EXPECT_EQ(single, b);
    EXPECT_EQ(custom, c);
    EXPECT_EQ(0, ar.bytesLeft());

    // Any tag other than 1 and 2 is followed by the 11 raw bytes.
    QByteArray odd = bytes({ 7, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0 });
    QBuffer oddBuffer(&odd);
    oddBuffer.open(QIODevice::ReadOnly);
    StreamArchive oddAr(&oddBuffer, 1);
    Notelines d;
    d.Serialize(oddAr);
    // The 2 is the sixth of the 11 bytes after the tag, hence the colon at index 5 among
    // underscores.
    EXPECT_EQ("_____:_____", d.ToString());
}

TEST(StreamArchiveTest, LongerBlocksThanTheBufferAreSkippedAndFlagged)
{
    QByteArray data;
    data.append(QByteArray(10, 'a'));
    data.append('z');
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, 1);
    EXPECT_EQ(11, ar.bytesLeft());

    char block[4] = { 0, 0, 0, 0 };
    // The destination holds 3 bytes and the block has 10: three are stored, seven are skipped, and
    // the archive is marked damaged although the stream can be read on.
    EXPECT_EQ(3, ar.readBlock(block, 3, 10));
    EXPECT_EQ(0, std::memcmp(block, "aaa", 3));
    EXPECT_EQ(0, block[3]);
    EXPECT_TRUE(ar.isDamaged());
    char next = 0;
    ASSERT_EQ(1, ar.readRaw(&next, 1));
    EXPECT_EQ('z', next); // the rest of the block was skipped, not more
}

TEST(StreamArchiveTest, CountsAreBoundedByWhatTheStreamHolds)
{
    QByteArray data(8, '\0');
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, 1);
    EXPECT_TRUE(ar.plausibleCount(8));
    EXPECT_TRUE(ar.plausibleCount(2, 4));
    EXPECT_FALSE(ar.isDamaged());
    // Three elements of 4 bytes need 12 bytes, but only 8 are left. The failed check itself sets
    // the damage flag.
    EXPECT_FALSE(ar.plausibleCount(3, 4));
    EXPECT_TRUE(ar.isDamaged());

    // A block that fits is read whole and flags nothing.
    StreamArchive fresh(&buffer, 1);
    char block[8];
    // The whole 8 bytes are still there because the count checks above consumed nothing, and the
    // flag of the other archive does not carry over.
    EXPECT_EQ(8, fresh.readBlock(block, 8, 8));
    EXPECT_FALSE(fresh.isDamaged());
    // A block announced past the end is flagged too.
    EXPECT_EQ(0, fresh.readBlock(block, 8, 4));
    EXPECT_TRUE(fresh.isDamaged());
    EXPECT_FALSE(fresh.plausibleCount(-1));
    fresh.close();
    EXPECT_EQ(0, fresh.bytesLeft());
}
