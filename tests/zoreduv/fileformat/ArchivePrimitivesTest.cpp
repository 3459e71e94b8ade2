/*
 * Pins down the byte forms of the small values that archives are built from: integers, points,
 * colours, strings and string lists. The tests store through written and load through readFrom,
 * each of which runs one StreamArchive pass over bytes in memory, and compare with hex text.
 * Functions without Read or Write in their names work in both directions according to the
 * archive's mode, and several are checked against their one-way partners. Loading is also tried on
 * data that ends early or claims more than it holds, and the code page codecs are tested directly
 * at the end.
 */
#include "XmlStateFixture.h"

#include "fileformat/ArchivePrimitives.h"
#include "fileformat/CodePages.h"
#include "fileformat/StreamArchive.h"

#include <QBuffer>
#include <QTextCodec>

#include <functional>
#include <string>

namespace {

// The bytes one storing pass writes.
QByteArray written(const std::function<void(StreamArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The archive's block ends before the bytes are returned, so nothing can still be waiting
        // in it.
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        write(ar);
    }
    return bytes;
}

// Runs one loading pass over the bytes; answers how many bytes it left unread
// and whether the archive ended up damaged.
struct ReadResult
{
    // Zero shows that the reader consumed exactly the bytes of the form, no more and no fewer.
    qint64 left;
    bool damaged;
};

ReadResult readFrom(const QByteArray& bytes, const std::function<void(StreamArchive&)>& read)
{
    // QBuffer needs an array it may modify, and the argument is const.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
    read(ar);
    // Both answers are taken while the archive still exists, after the caller's reads.
    return {ar.bytesLeft(), ar.isDamaged()};
}

// The test data is often split into adjacent literals, which the language joins before this call:
// marker, length and content stay visible apart.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

using ArchivePrimitivesTest = XmlStateTest;

TEST_F(ArchivePrimitivesTest, SignedCompactIntegers)
{
    // Values from -127 to 126 take one byte. 0x80 announces two bytes and 0x7f four, low byte
    // first, so 127 and -128 cannot stand alone, as their single bytes would be these markers: 127
    // becomes 80 7f00 and -128 becomes 80 80ff.
    const struct
    {
        qint32 value;
        const char* bytes;
    } cases[] = {
        {0, "00"},           {126, "7e"},           {127, "807f00"},       {-127, "81"},
        {-128, "8080ff"},    {32767, "80ff7f"},     {32768, "7f00800000"}, {-32768, "800080"},
        {-32769, "7fff7fffff"}, {INT_MAX, "7fffffff7f"}, {INT_MIN, "7f00000080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qint32 v = c.value;
        EXPECT_EQ(written([&](StreamArchive& ar) { archiveCompactInt(v, ar); }).toHex(), QByteArray(c.bytes));
        EXPECT_EQ(written([&](StreamArchive& ar) { archiveWriteSignedCompactInt(v, ar); }).toHex(),
                  QByteArray(c.bytes));
        // Starts from a number that is not among the cases, so a reader that leaves its target
        // alone fails.
        qint32 back = 12345;
        const ReadResult r = readFrom(hex(c.bytes), [&](StreamArchive& ar) { archiveCompactInt(back, ar); });
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(r.left, 0);
        qint32 back2 = 0;
        readFrom(hex(c.bytes), [&](StreamArchive& ar) { archiveReadCompactInt(back2, ar); });
        EXPECT_EQ(back2, c.value);
    }
}

TEST_F(ArchivePrimitivesTest, UnsignedCompactIntegers)
{
    // Here 0 to 253 take one byte, 0xfe announces two bytes and 0xff four, low byte first. 254
    // would read as a marker and becomes fe fe00; 65536 becomes ff 00000100.
    const struct
    {
        quint32 value;
        const char* bytes;
    } cases[] = {
        {0, "00"}, {253, "fd"}, {254, "fefe00"}, {65535, "feffff"}, {65536, "ff00000100"}, {0xFFFFFFFFu, "ffffffffff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        quint32 v = c.value;
        EXPECT_EQ(written([&](StreamArchive& ar) { archiveWriteCompactUInt(v, ar); }).toHex(), QByteArray(c.bytes));
        quint32 back = 7;
        readFrom(hex(c.bytes), [&](StreamArchive& ar) { archiveReadCompactUInt(back, ar); });
        EXPECT_EQ(back, c.value);
    }

    // The signed forms use signed thresholds; a negative value keeps its bits
    // in the four-byte form instead of a lone byte that reads as a marker.
    for (qint32 value : {0, 253, 254, 70000, -1, -300, INT_MIN}) {
        SCOPED_TRACE(value);
        qint32 v = value;
        const QByteArray a = written([&](StreamArchive& ar) { archiveCompactUInt(v, ar); });
        const QByteArray b = written([&](StreamArchive& ar) { archiveWriteCompactInt(v, ar); });
        EXPECT_EQ(a, b);
        qint32 back = 0;
        qint32 next = 0;
        // The extra byte 05 stands for whatever follows in a file. If -1 were written as a lone
        // ff, the reader would take that as the four-byte marker and swallow the 05.
        const ReadResult r = readFrom(a + hex("05"), [&](StreamArchive& ar) {
            archiveCompactUInt(back, ar);
            archiveReadByte(next, ar);
        });
        EXPECT_EQ(back, value);
        EXPECT_EQ(next, 5) << "the following data was misread";
        EXPECT_EQ(r.left, 0);
    }
    qint32 minusOne = -1;
    EXPECT_EQ(written([&](StreamArchive& ar) { archiveWriteCompactInt(minusOne, ar); }).toHex(),
              QByteArray("ffffffffff"));
}

TEST_F(ArchivePrimitivesTest, ValuesEndingEarlyReadAsZero)
{
    quint32 u = 99;
    readFrom(hex("fe01"), [&](StreamArchive& ar) { archiveReadCompactUInt(u, ar); });
    EXPECT_EQ(u, 1u);   // the missing high byte counts as 0
    qint32 s = 99;
    // With no data at all the old value 99 is still overwritten with 0.
    readFrom(QByteArray(), [&](StreamArchive& ar) { archiveReadCompactInt(s, ar); });
    EXPECT_EQ(s, 0);
    qint32 i = 99;
    // A plain int has four bytes without a marker. The single one present is the lowest, so the
    // result is 1.
    readFrom(hex("01"), [&](StreamArchive& ar) { archiveReadInt(i, ar); });
    EXPECT_EQ(i, 1);
}

TEST_F(ArchivePrimitivesTest, RawBytesShortsIntsAndPoints)
{
    quint8 byte = 0xAB;
    qint16 sh = -2;
    qint32 in = 0x01020304;
    bool flag = true;
    QPoint p(-200, 5);
    const QByteArray bytes = written([&](StreamArchive& ar) {
        archiveByte(byte, ar);
        archiveShort(sh, ar);
        archiveWriteInt(in, ar);
        archiveWriteByte(flag, ar);
        archivePoint(p, ar);
    });
    // In order: ab; -2 as feff; the int low byte first as 04030201; true as 01; then the point as
    // two signed compact integers. -200 is 80 38ff, whose marker 80 closes the first literal, and
    // 5 is 05.
    EXPECT_EQ(bytes.toHex(), QByteArray("abfeff040302010180" "38ff05"));

    quint8 byte2 = 0;
    qint16 sh2 = 0;
    qint32 in2 = 0;
    bool flag2 = false;
    QPoint p2;
    // The bytes carry no tags, so loading must call the functions in the order of storing.
    const ReadResult r = readFrom(bytes, [&](StreamArchive& ar) {
        archiveByte(byte2, ar);
        archiveShort(sh2, ar);
        archiveReadInt(in2, ar);
        archiveReadByte(flag2, ar);
        archivePoint(p2, ar);
    });
    EXPECT_EQ(byte2, 0xAB);
    EXPECT_EQ(sh2, -2);
    EXPECT_EQ(in2, 0x01020304);
    EXPECT_TRUE(flag2);
    EXPECT_EQ(p2, p);
    EXPECT_EQ(r.left, 0);

    qint8 signedByte = 0;
    // The byte is taken as signed, so ff gives -1 and not 255.
    readFrom(hex("ff"), [&](StreamArchive& ar) { archiveReadByte(signedByte, ar); });
    EXPECT_EQ(signedByte, -1);
}

TEST_F(ArchivePrimitivesTest, Colours)
{
    // A palette colour is stored as its index, such as 01 for 0x000080. Other colours are ff and
    // three bytes, lowest first: 0x123456 becomes ff 56 34 12. The top byte is ignored on writing,
    // so 0xFF000000 is still index 0.
    const struct
    {
        quint32 colour;
        const char* bytes;
    } writes[] = {
        {0x000080, "01"}, {0x123456, "ff563412"}, {0xFFFFFF, "0f"}, {0xFF000000, "00"}, {0x000000, "00"},
        {0xC0C0C0, "08"}, {0x7F123456, "ff563412"},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.colour);
        quint32 v = c.colour;
        EXPECT_EQ(written([&](StreamArchive& ar) { archiveColor(v, ar); }).toHex(), QByteArray(c.bytes));
        EXPECT_EQ(written([&](StreamArchive& ar) { archiveWriteColor(v, ar); }).toHex(), QByteArray(c.bytes));
    }

    // A palette index replaces the whole value, top byte included, unlike the three-byte form
    // below, which keeps it.
    quint32 black = 0xFF000000;
    readFrom(hex("00"), [&](StreamArchive& ar) { archiveColor(black, ar); });
    EXPECT_EQ(black, 0x000000u);

    // Any index byte of 16 or more introduces three colour bytes; the top byte stays.
    for (const char* index : {"10", "64", "fe", "ff"}) {
        SCOPED_TRACE(index);
        quint32 c = 0xAA000000;
        const ReadResult r = readFrom(hex(index) + hex("563412"), [&](StreamArchive& ar) { archiveReadColor(c, ar); });
        // The bytes 56 34 12 fill the lower three places, and AA remains from the value before the
        // read.
        EXPECT_EQ(c, 0xAA123456u);
        EXPECT_EQ(r.left, 0);
    }
    for (int i = 0; i < 16; ++i) {
        quint32 c = 1;
        readFrom(QByteArray(1, char(i)), [&](StreamArchive& ar) { archiveReadColor(c, ar); });
        EXPECT_EQ(c, legacyPalette[i]);
    }
}

TEST_F(ArchivePrimitivesTest, StringsInEachCodePage)
{
    // The count is in bytes, not characters: the five letters of the UTF-8 case need 7. In code
    // page 42 the characters 0xF041 and 0xF0E9 are stored as their low bytes 41 and e9, while 0x0A
    // stays as it is.
    const struct
    {
        int codePage;
        std::wstring text;
        const char* bytes;   // count, then the bytes
    } cases[] = {
        {1252, L"Grüße €", "07" "4772fcdf652080"},
        {1250, L"Łódź", "04" "a3f3649f"},
        {1251, L"Мир", "03" "cce8f0"},
        {1253, L"Ωμέγα", "05" "d9ecdde3e1"},
        {932, L"テスト", "06"},   // bytes from the Shift-JIS codec below
        {65001, L"Grüße", "07" "4772c3bcc39f65"},
        {42, std::wstring{wchar_t(0xF041), wchar_t(0xF0E9), wchar_t(0x0A)}, "03" "41e90a"},
        {1252, L"", "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        std::wstring text = c.text;
        QByteArray expected = hex(c.bytes);
        // Three characters of two bytes each give the count 06.
        if (c.codePage == 932)
            expected = hex("06") + QTextCodec::codecForName("Shift-JIS")->fromUnicode(QString::fromStdWString(c.text));
        EXPECT_EQ(written([&](StreamArchive& ar) { archiveString(text, ar, c.codePage); }).toHex(), expected.toHex());
        EXPECT_EQ(written([&](StreamArchive& ar) { archiveWriteString(text, ar, c.codePage); }).toHex(),
                  expected.toHex());
        std::wstring back = L"unchanged";
        readFrom(expected, [&](StreamArchive& ar) { archiveString(back, ar, c.codePage); });
        // A zero length leaves the target as it was, so the empty case still shows the old text.
        EXPECT_EQ(back, c.text.empty() ? std::wstring(L"unchanged") : c.text);
    }
}

TEST_F(ArchivePrimitivesTest, NarrowStrings)
{
    std::string s = "abc";
    EXPECT_EQ(written([&](StreamArchive& ar) { archiveString(s, ar, 1251); }).toHex(), QByteArray("03616263"));

    std::string back = "old";
    // Five bytes are consumed, but the text ends at the first zero among them.
    readFrom(hex("05" "6162000000"), [&](StreamArchive& ar) { archiveReadString(back, ar, 1252); });
    EXPECT_EQ(back, "ab");

    back = "old";
    readFrom(hex("00"), [&](StreamArchive& ar) { archiveReadString(back, ar, 1252); });
    EXPECT_EQ(back, "old");

    // An empty reference writes nothing, not even the zero count that an empty string gets.
    ArchiveStringRef none;
    EXPECT_TRUE(written([&](StreamArchive& ar) { archiveString(none, ar, 1252); }).isEmpty());
}

TEST_F(ArchivePrimitivesTest, StringLengthsBoundedByTheData)
{
    // A length near 4 GB over three bytes of data reads the three bytes,
    // allocates nothing more and marks the archive damaged.
    std::string narrow;
    ReadResult r = readFrom(hex("ff" "ffffffff" "414243"), [&](StreamArchive& ar) { archiveReadString(narrow, ar, 1252); });
    EXPECT_EQ(narrow, "ABC");
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.left, 0);

    std::wstring wide;
    // fe 1027 is the length 0x2710, or 10000, over two bytes of data.
    r = readFrom(hex("fe" "1027" "4142"), [&](StreamArchive& ar) { archiveReadString(wide, ar, 1252); });
    EXPECT_EQ(wide, L"AB");
    EXPECT_TRUE(r.damaged);

    // The counterpart: a length that matches the data exactly leaves the archive undamaged.
    r = readFrom(hex("02" "4142"), [&](StreamArchive& ar) { archiveReadString(wide, ar, 1252); });
    EXPECT_FALSE(r.damaged);
}

TEST_F(ArchivePrimitivesTest, StringLists)
{
    // The count, then each entry's Latin-1 bytes with their length; an empty entry is its zero length.
    QStringList names = {QStringLiteral("Töne"), QString(), QStringLiteral("ab")};
    const QByteArray bytes = written([&](StreamArchive& ar) { archiveStringList(names, ar); });
    EXPECT_EQ(bytes.toHex(), QByteArray("03" "0454f66e65" "00" "026162"));

    QStringList back = {QStringLiteral("kept")};
    ReadResult r = readFrom(bytes, [&](StreamArchive& ar) { archiveStringList(back, ar); });
    EXPECT_EQ(back, QStringList({QStringLiteral("kept"), QStringLiteral("Töne"), QString(), QStringLiteral("ab")}))
        << "reading appends";
    EXPECT_FALSE(r.damaged);
    EXPECT_EQ(r.left, 0);

    QStringList none;
    EXPECT_EQ(written([&](StreamArchive& ar) { archiveStringList(none, ar); }).toHex(), QByteArray("00"));

    // 300 entries need the two-byte count form.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << QString::number(i);
    const QByteArray long300 = written([&](StreamArchive& ar) { archiveStringList(many, ar); });
    // 300 is 0x012c, above the one-byte limit of 253, so the count is fe and then 2c01.
    EXPECT_EQ(long300.left(3).toHex(), QByteArray("fe2c01"));
    QStringList manyBack;
    readFrom(long300, [&](StreamArchive& ar) { archiveStringList(manyBack, ar); });
    EXPECT_EQ(manyBack, many);

    // Counts the data cannot hold read nothing and mark the archive damaged.
    for (const char* hostile : {"ff" "ffffffff" "0141", "05" "0141"}) {
        SCOPED_TRACE(hostile);
        QStringList list;
        r = readFrom(hex(hostile), [&](StreamArchive& ar) { archiveStringList(list, ar); });
        EXPECT_TRUE(list.isEmpty());
        EXPECT_TRUE(r.damaged);
    }
}

TEST_F(ArchivePrimitivesTest, CodecList)
{
    // Numbers without a codec of their own fall back to the one for the locale. Codecs are
    // compared as pointers, so the same codec object is expected.
    EXPECT_EQ(codecForCodePage(874), QTextCodec::codecForLocale());
    EXPECT_EQ(codecForCodePage(-5), QTextCodec::codecForLocale());
    EXPECT_EQ(codecForCodePage(1252), QTextCodec::codecForName("windows-1252"));
    EXPECT_EQ(codecForCodePage(65001), QTextCodec::codecForName("UTF-8"));
    EXPECT_EQ(codecForCodePage(932), QTextCodec::codecForName("Shift-JIS"));
    EXPECT_EQ(codecForCodePage(28605), QTextCodec::codecForName("ISO 8859-15"));

    // Bytes from 0x20 up move to 0xF000 plus the byte, so 41 gives 0xF041 and 20 gives 0xF020. The
    // control bytes 0a and 1f keep their values.
    EXPECT_EQ(decodeCodePage(42, hex("410a1f20")), QString(QChar(0xF041)) + QChar(0x0A) + QChar(0x1F) + QChar(0xF020));
    EXPECT_EQ(encodeCodePage(42, QString(QChar(0xF041))), hex("41"));
    EXPECT_EQ(encodeCodePage(1251, QStringLiteral("Ж")), hex("c6"));
    EXPECT_EQ(decodeCodePage(1250, hex("a3")), QStringLiteral("Ł"));
}
