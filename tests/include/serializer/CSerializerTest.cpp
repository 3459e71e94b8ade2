/*
 * Checks the binary form that CSerializer gives to values on a QDataStream, and how it reads that
 * form back. Most tests pass a lambda to store(), which returns the bytes written, or to load(),
 * which runs it over given bytes and returns the stream status. The same calls serve both
 * directions, so one lambda can write a set of variables and later refill them in the same order.
 * Expected bytes are spelled out with bytes() and int32le(), which keeps them independent of the
 * serializer. Later tests feed in newer versions, wrong modes and damaged vector counts, the last
 * also from a device that cannot tell its length.
 */
#include "serializer/CSerializer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QMargins>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "TestSupport.h"

namespace {

// QDataStream encodes types such as QVariant and QColor according to its version, so store() and
// load() must both set this one or the expected bytes could change with the Qt in use.
constexpr int kFileStreamVersion = 17;

// Takes ints so that values such as 0xFE can be listed without a cast; char(v) keeps the low eight
// bits of each.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Runs fn on a little-endian storing serializer and returns what it wrote.
QByteArray store(const std::function<void(CSerializer&)>& fn,
                 QDataStream::FloatingPointPrecision precision = QDataStream::DoublePrecision)
{
    // The stream writes straight into this array, so it holds the complete output as soon as fn
    // returns, without a flush.
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(kFileStreamVersion);
    stream.setFloatingPointPrecision(precision);
    // The second argument selects storing, the third little-endian order. Tests that need another
    // order or device build their own stream instead of using store() or load().
    CSerializer ser(stream, true, true);
    fn(ser);
    return data;
}

// Runs fn on a little-endian reading serializer over data; returns the stream
// status afterwards.
QDataStream::Status load(const QByteArray& data, const std::function<void(CSerializer&)>& fn)
{
    QDataStream stream(data);
    stream.setVersion(kFileStreamVersion);
    // Exceptions thrown by fn pass through to the caller; in that case no status is returned.
    CSerializer ser(stream, false, true);
    fn(ser);
    return stream.status();
}

// Builds the expected bytes by shifting, so the result does not depend on the byte order of the
// machine. Going through quint32 gives negative numbers their two's complement pattern: -2 becomes
// 0xFFFFFFFE and yields FE FF FF FF.
QByteArray int32le(qint32 v)
{
    const quint32 u = quint32(v);
    return bytes({int(u & 0xff), int((u >> 8) & 0xff), int((u >> 16) & 0xff), int(u >> 24)});
}

} // namespace

TEST(SerializerTest, LittleEndianSwitchStaysOnStreamAndFalseKeepsOrder)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    {
        // With false as third argument the serializer leaves the stream's order alone, and a new
        // QDataStream is big-endian.
        CSerializer ser(stream, true, false);
        EXPECT_TRUE(ser.isStoring());
        EXPECT_EQ(stream.byteOrder(), QDataStream::BigEndian);
        int v = 1;
        ser.serInt32(v);
    }
    {
        // This serializer is gone before the check below, which shows that the order is a setting
        // of the stream and outlasts the object that made it.
        CSerializer ser(stream, true, true);
    }
    EXPECT_EQ(stream.byteOrder(), QDataStream::LittleEndian);
    // The bytes of the first block, written before the switch, stay big-endian.
    EXPECT_EQ(data, bytes({0, 0, 0, 1}));

    QDataStream in(data);
    CSerializer reader(in, false, true);
    EXPECT_FALSE(reader.isStoring());
}

// One row of the table below: write stores a single value, expected is the entire output, and name
// identifies the row when a comparison fails.
struct StoredFormCase {
    const char* name;
    std::function<void(CSerializer&)> write;
    QByteArray expected;
};

TEST(SerializerTest, StoredFormsAreByteExactLittleEndian)
{
    // Narrow forms keep the low bits: 300 is 0x12C and leaves 0x2C, 70000 is 0x11170 and leaves 70
    // 11. A string is stored with its length in bytes, so two UTF-16 characters give 4; a null
    // string has the length 0xFFFFFFFF and thus stays distinct from an empty one with length 0. A
    // QVariant is its type id, a null flag byte and the value.
    const std::vector<StoredFormCase> cases = {
        {"serBYTE", [](CSerializer& s) { unsigned char v = 0xAB; s.serBYTE(v); }, bytes({0xAB})},
        {"serBool true", [](CSerializer& s) { bool v = true; s.serBool(v); }, bytes({1})},
        {"serBool false", [](CSerializer& s) { bool v = false; s.serBool(v); }, bytes({0})},
        {"serBool32", [](CSerializer& s) { bool v = true; s.serBool32(v); }, bytes({1, 0, 0, 0})},
        {"serInt8 -2", [](CSerializer& s) { int v = -2; s.serInt8(v); }, bytes({0xFE})},
        {"serInt8 low bits", [](CSerializer& s) { int v = 300; s.serInt8(v); }, bytes({0x2C})},
        {"serInt16 70000", [](CSerializer& s) { int v = 70000; s.serInt16(v); }, bytes({0x70, 0x11})},
        {"serInt16 -1", [](CSerializer& s) { int v = -1; s.serInt16(v); }, bytes({0xFF, 0xFF})},
        {"serSHORT", [](CSerializer& s) { short v = -2; s.serSHORT(v); }, bytes({0xFE, 0xFF})},
        {"serUSHORT", [](CSerializer& s) { unsigned short v = 0xBEEF; s.serUSHORT(v); }, bytes({0xEF, 0xBE})},
        {"serInt32", [](CSerializer& s) { int v = 0x01020304; s.serInt32(v); }, bytes({4, 3, 2, 1})},
        {"serFloat", [](CSerializer& s) { float v = 1.0f; s.serFloat(v); }, bytes({0, 0, 0x80, 0x3F})},
        {"serDouble", [](CSerializer& s) { double v = 1.0; s.serDouble(v); },
         bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"serString32", [](CSerializer& s) { QString v = QStringLiteral("Ab"); s.serString32(v); },
         bytes({4, 0, 0, 0, 'A', 0, 'b', 0})},
        {"serString32 null", [](CSerializer& s) { QString v; s.serString32(v); }, bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"serString32 empty", [](CSerializer& s) { QString v(""); s.serString32(v); }, bytes({0, 0, 0, 0})},
        {"serByteArray", [](CSerializer& s) { QByteArray v("xy"); s.serByteArray(v); },
         bytes({2, 0, 0, 0, 'x', 'y'})},
        {"serMargins", [](CSerializer& s) { QMargins v(1, 2, 3, -4); s.serMargins(v); },
         int32le(1) + int32le(2) + int32le(3) + int32le(-4)},
        {"serVariant int", [](CSerializer& s) { QVariant v(5); s.serVariant(v); },
         int32le(QMetaType::Int) + bytes({0}) + int32le(5)},
        {"serVersion", [](CSerializer& s) { int v = 7; s.serVersion(v); }, int32le(7)},
        {"serVersion8", [](CSerializer& s) { unsigned char v = 200; s.serVersion8(v); }, bytes({200})},
        {"serBYTEO", [](CSerializer& s) { s.serBYTEO(0x1FF); }, bytes({0xFF})},
        {"serSHORTO", [](CSerializer& s) { s.serSHORTO(0x12345); }, bytes({0x45, 0x23})},
        {"serSHORTO -1", [](CSerializer& s) { s.serSHORTO(-1); }, bytes({0xFF, 0xFF})},
        {"serInt32O", [](CSerializer& s) { s.serInt32O(-2); }, int32le(-2)},
        {"serString32O", [](CSerializer& s) { s.serString32O(QStringLiteral("A")); }, bytes({2, 0, 0, 0, 'A', 0})},
    };
    // Hex text makes a mismatch readable in the test output.
    for (const StoredFormCase& c : cases)
        EXPECT_EQ(store(c.write).toHex(' '), c.expected.toHex(' ')) << c.name;
}

TEST(SerializerTest, NarrowIntegersAndFlagsReadBackAsStored)
{
    int v16 = 70000;
    int neg16 = -1;
    int v8 = 200;
    const QByteArray data = store([&](CSerializer& s) { s.serInt16(v16); s.serInt16(neg16); s.serInt8(v8); });
    // Cleared so that the values checked below can come from the stream alone.
    v16 = neg16 = v8 = 0;
    EXPECT_EQ(load(data, [&](CSerializer& s) { s.serInt16(v16); s.serInt16(neg16); s.serInt8(v8); }),
              QDataStream::Ok);
    // Stored in 16 bits and read back signed: 70000 - 65536 = 4464. Likewise 200 in 8 bits comes
    // back as 200 - 256 = -56, so values outside the signed range do not survive a round trip.
    EXPECT_EQ(v16, 4464);
    EXPECT_EQ(neg16, -1);
    EXPECT_EQ(v8, -56);

    // Any nonzero stored flag reads as true, and true is written back as 1.
    bool b32 = false;
    bool b8 = false;
    // The first flag is four bytes wide and the second one byte, both holding 2.
    load(int32le(2) + bytes({2}), [&](CSerializer& s) { s.serBool32(b32); s.serBool(b8); });
    EXPECT_TRUE(b32);
    EXPECT_TRUE(b8);
    EXPECT_EQ(store([&](CSerializer& s) { s.serBool32(b32); s.serBool(b8); }), int32le(1) + bytes({1}));
}

TEST(SerializerTest, RoundTripOfValueTypes)
{
    unsigned char byte = 0x80;
    short sh = -32768;
    unsigned short ush = 65535;
    int i32 = -123456789;
    float f = -3.25f;
    double d = 1.0 / 3.0;
    QString str = QString::fromUtf8("Tonhöhe \xE2\x99\xAF");
    QString nullStr;
    // The explicit length is needed because the data starts with a zero byte, at which a plain C
    // string would end.
    QByteArray ba("\0\1\2", 3);
    QVariant var(QStringLiteral("x"));
    QMargins m(-1, 2, -3, 4);
    // Captures by reference, so the same lambda writes the variables when storing and overwrites
    // them when reading. The order of the calls is the file layout; there are no tags that could
    // correct a different order.
    auto all = [&](CSerializer& s) {
        s.serBYTE(byte); s.serSHORT(sh); s.serUSHORT(ush); s.serInt32(i32); s.serFloat(f);
        s.serDouble(d); s.serString32(str); s.serString32(nullStr); s.serByteArray(ba);
        s.serVariant(var); s.serMargins(m);
    };
    const QByteArray data = store(all);

    // Copies of the originals, taken before the variables are reset and refilled.
    const unsigned char byte0 = byte; const short sh0 = sh; const unsigned short ush0 = ush;
    const int i320 = i32; const float f0 = f; const double d0 = d; const QString str0 = str;
    const QByteArray ba0 = ba; const QVariant var0 = var; const QMargins m0 = m;
    // nullStr gets text here so that the isNull check below proves that reading restored the null
    // state.
    byte = 0; sh = 0; ush = 0; i32 = 0; f = 0; d = 0; str.clear(); nullStr = QStringLiteral("not null");
    ba.clear(); var.clear(); m = QMargins();

    EXPECT_EQ(load(data, all), QDataStream::Ok);
    EXPECT_EQ(byte, byte0);
    EXPECT_EQ(sh, sh0);
    EXPECT_EQ(ush, ush0);
    EXPECT_EQ(i32, i320);
    EXPECT_EQ(f, f0);
    EXPECT_EQ(d, d0);
    EXPECT_EQ(str, str0);
    EXPECT_TRUE(nullStr.isNull());
    EXPECT_EQ(ba, ba0);
    EXPECT_EQ(var, var0);
    EXPECT_EQ(m, m0);
}

TEST(SerializerTest, FloatWidthDoesNotDependOnStreamPrecisionAndPrecisionIsRestored)
{
    // All writes go to one stream, so the sizes below add up: 4 for the float, 16 after the float
    // vector, 24 after the double and 44 after the double vector.
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    CSerializer ser(stream, true, true);

    // The precision is changed after the serializer was built, so it has to be handled within each
    // call and not once in the constructor.
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    float f = 0.5f;
    ser.serFloat(f);
    EXPECT_EQ(data.size(), 4);
    EXPECT_EQ(stream.floatingPointPrecision(), QDataStream::DoublePrecision);

    std::vector<float> fv = {1.0f, 2.0f};
    ser.serVector(fv);
    // The vector adds a 4-byte count and two floats of 4 bytes each.
    EXPECT_EQ(data.size(), 4 + 4 + 2 * 4);
    EXPECT_EQ(stream.floatingPointPrecision(), QDataStream::DoublePrecision);

    // The opposite case: under single precision a plain stream would write a double in 4 bytes.
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
    double d = 0.1;
    ser.serDouble(d);
    EXPECT_EQ(data.size(), 16 + 8);
    QVector<double> dv = {0.1, 0.2};
    ser.serVector(dv);
    EXPECT_EQ(data.size(), 24 + 4 + 2 * 8);
    EXPECT_EQ(stream.floatingPointPrecision(), QDataStream::SinglePrecision);

    // Reading takes the same widths whatever the stream says.
    QDataStream in(data);
    // Set to the width that does not fit the floats about to be read; before the doubles it is
    // switched the other way. One wrong width would shift every value that follows.
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    CSerializer reader(in, false, true);
    float f2 = 0;
    std::vector<float> fv2;
    reader.serFloat(f2);
    reader.serVector(fv2);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    double d2 = 0;
    QVector<double> dv2;
    reader.serDouble(d2);
    reader.serVector(dv2);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    // All 44 bytes were consumed, so the widths read match the widths written.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(f2, 0.5f);
    EXPECT_EQ(fv2, fv);
    // Exact comparison is intended: 0.1 has different values as float and as double, so it would
    // fail if the number had passed through a float.
    EXPECT_EQ(d2, 0.1);
    EXPECT_EQ(dv2, dv);
    EXPECT_EQ(in.floatingPointPrecision(), QDataStream::SinglePrecision);
}

TEST(SerializerTest, VersionReadingAcceptsOlderAndThrowsOnNewer)
{
    // Older (and equal) stored versions are accepted and reported.
    for (int stored : {3, 4, -1}) {
        // On entry the variable holds the newest version the reader knows, on return the stored
        // one. It must be set anew in each round because the call overwrites it.
        int version = 4;
        EXPECT_NO_THROW(load(int32le(stored), [&](CSerializer& s) { s.serVersion(version); })) << stored;
        EXPECT_EQ(version, stored);
    }
    // Newer: exception, and the variable holds what was stored.
    int version = 4;
    // The stored number is assigned before the exception leaves the call, so a handler can still
    // report it.
    EXPECT_THROW(load(int32le(5), [&](CSerializer& s) { s.serVersion(version); }), WrongVersionException);
    EXPECT_EQ(version, 5);

    // Storing never throws, even with a large version.
    int big = 1000;
    EXPECT_NO_THROW(store([&](CSerializer& s) { s.serVersion(big); }));
    EXPECT_EQ(big, 1000);
}

TEST(SerializerTest, Version8ComparesUnsigned)
{
    // serVersion8 follows the same in and out convention as serVersion, with a single byte.
    unsigned char version = 4;
    // As a signed byte 200 would be -56 and pass; unsigned it is newer.
    EXPECT_THROW(load(bytes({200}), [&](CSerializer& s) { s.serVersion8(version); }), WrongVersionException);
    EXPECT_EQ(version, 200);

    version = 4;
    EXPECT_NO_THROW(load(bytes({4}), [&](CSerializer& s) { s.serVersion8(version); }));
    EXPECT_EQ(version, 4);
    // Both numbers lie above 127 here: 200 is older than 250 and is accepted.
    version = 250;
    EXPECT_NO_THROW(load(bytes({200}), [&](CSerializer& s) { s.serVersion8(version); }));
    EXPECT_EQ(version, 200);
}

TEST(SerializerTest, WrongVersionExceptionIsPlainValue)
{
    const WrongVersionException e;
    // Exceptions may be copied when thrown, so the text has to survive a copy.
    const WrongVersionException copy(e);
    EXPECT_STREQ(copy.what(), "WrongVersionException");
    // Handlers that catch std::exception see the same text through the base class.
    const std::exception& base = copy;
    EXPECT_STREQ(base.what(), "WrongVersionException");
}

TEST(SerializerTest, SkipRawDataSkipsOnlyPositiveCountsWhenReading)
{
    int value = 0;
    // Two filler bytes stand before the number, so 42 comes out only if the three skips together
    // move the position by exactly two.
    const QByteArray data = bytes({9, 9}) + int32le(42);
    load(data, [&](CSerializer& s) {
        s.skipRawData(0);
        s.skipRawData(-5);
        s.skipRawData(2);
        s.serInt32(value);
    });
    EXPECT_EQ(value, 42);

    // Without the skip, 0 and negative counts leave the position alone.
    int first = 0;
    load(int32le(7), [&](CSerializer& s) { s.skipRawData(0); s.skipRawData(-1); s.serInt32(first); });
    EXPECT_EQ(first, 7);

    // When storing, a skip writes no padding.
    EXPECT_TRUE(store([](CSerializer& s) { s.skipRawData(4); s.skipRawData(0); }).isEmpty());
}

using SerializerDeathTest = ::testing::Test;

TEST_F(SerializerDeathTest, WriteOnlyOperationsAreFatalWhenReading)
{
    // The stream has bytes to read, so the calls are refused for the mode and not for missing
    // data.
    const QByteArray data(16, '\0');
    QDataStream stream(data);
    CSerializer s(stream, false, true);
    // EXPECT_EXIT runs the statement in a child process and checks its exit code and error text.
    // The process of the test goes on, so s can be reused for the next check. The dialog helper is
    // called inside the statement so that it takes effect in the child.
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); s.serBYTEO(1); },
                ::testing::ExitedWithCode(1), "serBYTEO - Storing mode not active");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); s.serSHORTO(1); },
                ::testing::ExitedWithCode(1), "serSHORTO - Storing mode not active");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); s.serInt32O(1); },
                ::testing::ExitedWithCode(1), "serInt32O - Storing mode not active");
    EXPECT_EXIT({ testsupport::autoCloseModalDialogs(); s.serString32O(QStringLiteral("x")); },
                ::testing::ExitedWithCode(1), "serString32O - Storing mode not active");
}

TEST(SerializerTest, VectorStoredForms)
{
    QVector<int> qi = {1, -1};
    EXPECT_EQ(store([&](CSerializer& s) { s.serVector(qi); }), int32le(2) + int32le(1) + int32le(-1));

    // Four different bytes, so any wrong order would show.
    std::vector<int> si = {0x0A0B0C0D};
    EXPECT_EQ(store([&](CSerializer& s) { s.serVector(si); }), int32le(1) + bytes({0x0D, 0x0C, 0x0B, 0x0A}));

    // Each bool takes a whole byte after the 32-bit count.
    QVector<bool> qb = {true, false, true};
    EXPECT_EQ(store([&](CSerializer& s) { s.serVector(qb); }), int32le(3) + bytes({1, 0, 1}));

    std::vector<float> sf = {1.0f};
    EXPECT_EQ(store([&](CSerializer& s) { s.serVector(sf); }), int32le(1) + bytes({0, 0, 0x80, 0x3F}));

    QVector<double> qd = {1.0};
    EXPECT_EQ(store([&](CSerializer& s) { s.serVector(qd); }),
              int32le(1) + bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

    // Nested: outer count, then each inner vector with its own count.
    std::vector<std::vector<int>> nested = {{5}, {}, {6, 7}};
    // The empty middle vector still contributes its count of 0, without which the reader could not
    // find the start of the next one.
    EXPECT_EQ(store([&](CSerializer& s) { s.serVector(nested); }),
              int32le(3) + int32le(1) + int32le(5) + int32le(0) + int32le(2) + int32le(6) + int32le(7));

    // The outer count is 2; the first element holds one vector with one float, the second is empty
    // and adds only its 0.
    std::vector<std::vector<std::vector<float>>> cube = {{{1.0f}}, {}};
    EXPECT_EQ(store([&](CSerializer& s) { s.serVector(cube); }),
              int32le(2) + int32le(1) + int32le(1) + bytes({0, 0, 0x80, 0x3F}) + int32le(0));

    // An empty vector stores its count only.
    QVector<QColor> noColors;
    std::vector<std::vector<float>> noRows;
    EXPECT_EQ(store([&](CSerializer& s) { s.serVector(noColors); s.serVector(noRows); }),
              int32le(0) + int32le(0));
}

TEST(SerializerTest, VectorsRoundTripAndReadingReplacesContents)
{
    QVector<bool> qb = {true, false, true};
    QVector<int> qi = {3, -4, 0x7FFFFFFF};
    std::vector<int> si = {-1};
    std::vector<float> sf = {0.5f, -2.0f};
    QVector<double> qd = {1e300, -0.0, 3.5};
    // The invalid colour in the middle must come back invalid and not as black.
    QVector<QColor> qc = {QColor(1, 2, 3, 4), QColor(), QColor(Qt::red)};
    std::vector<std::vector<int>> vi = {{1, 2}, {}, {3}};
    std::vector<std::vector<float>> vf = {{}, {1.5f}};
    std::vector<std::vector<std::vector<float>>> vvf = {{{1.0f, 2.0f}}, {}, {{}, {3.0f}}};
    auto all = [&](CSerializer& s) {
        s.serVector(qb); s.serVector(qi); s.serVector(si); s.serVector(sf); s.serVector(qd);
        s.serVector(qc); s.serVector(vi); s.serVector(vf); s.serVector(vvf);
    };
    const QByteArray data = store(all);
    // Copies for the comparison, since load() overwrites the captured containers.
    const auto qb0 = qb; const auto qi0 = qi; const auto si0 = si; const auto sf0 = sf; const auto qd0 = qd;
    const auto qc0 = qc; const auto vi0 = vi; const auto vf0 = vf; const auto vvf0 = vvf;

    // Pre-filled containers: longer ones must shrink, shorter ones grow.
    qb = QVector<bool>(10, true); qi = QVector<int>(1, 9); si = {7, 7, 7}; sf.clear(); qd = {9.0};
    qc = QVector<QColor>(5, Qt::blue); vi = {{9, 9, 9, 9}}; vf = {{9.0f}, {9.0f}, {9.0f}}; vvf.clear();
    EXPECT_EQ(load(data, all), QDataStream::Ok);
    EXPECT_EQ(qb, qb0);
    EXPECT_EQ(qi, qi0);
    EXPECT_EQ(si, si0);
    EXPECT_EQ(sf, sf0);
    EXPECT_EQ(qd, qd0);
    EXPECT_EQ(qc, qc0);
    EXPECT_FALSE(qc[1].isValid());
    EXPECT_EQ(vi, vi0);
    EXPECT_EQ(vf, vf0);
    EXPECT_EQ(vvf, vvf0);

    // A stored count of 0 empties the container; any nonzero bool byte is true.
    QVector<int> full = {1, 2, 3};
    QVector<bool> flags;
    // The data is a count of 0 for the first vector, then a count of 2 with the bytes 0 and 7 for
    // the second.
    load(int32le(0) + int32le(2) + bytes({0, 7}), [&](CSerializer& s) { s.serVector(full); s.serVector(flags); });
    EXPECT_TRUE(full.isEmpty());
    EXPECT_EQ(flags, (QVector<bool>{false, true}));
}

// Reads one vector of each kind from data and reports whether all came back
// empty (the caller checks the stream status).
struct DamagedCountCase {
    // Names the row when its checks fail.
    const char* name;
    QByteArray data;
    // Reads into a container and returns whether the outermost level is empty afterwards.
    std::function<bool(CSerializer&)> readIsEmpty;
};

TEST(SerializerTest, DamagedCountsAllocateNothingAndMarkStreamCorrupt)
{
    // Each container starts with three elements, so an empty result shows that the read cleared it
    // and did not merely leave it untouched.
    auto qbool = [](CSerializer& s) { QVector<bool> v(3, true); s.serVector(v); return v.isEmpty(); };
    auto qint = [](CSerializer& s) { QVector<int> v(3, 1); s.serVector(v); return v.isEmpty(); };
    auto sint = [](CSerializer& s) { std::vector<int> v(3, 1); s.serVector(v); return v.empty(); };
    auto sfloat = [](CSerializer& s) { std::vector<float> v(3, 1.0f); s.serVector(v); return v.empty(); };
    auto qdouble = [](CSerializer& s) { QVector<double> v(3, 1.0); s.serVector(v); return v.isEmpty(); };
    auto qcolor = [](CSerializer& s) { QVector<QColor> v(3, Qt::red); s.serVector(v); return v.isEmpty(); };
    auto vint = [](CSerializer& s) { std::vector<std::vector<int>> v(3); s.serVector(v); return v.empty(); };
    auto vfloat = [](CSerializer& s) { std::vector<std::vector<float>> v(3); s.serVector(v); return v.empty(); };
    auto vvfloat = [](CSerializer& s) {
        std::vector<std::vector<std::vector<float>>> v(3); s.serVector(v); return v.empty();
    };
    // The 64 bytes that follow hold 16 ints or 8 doubles, far fewer than the count claims. They
    // also keep the stream from being at its end right after the count.
    const QByteArray huge = int32le(0x7FFFFFFF) + QByteArray(64, '\0');
    const QByteArray negative = int32le(-1) + QByteArray(64, '\0');
    // The rows with one element too many sit just past the limit: 3 ints need 12 bytes and have 8,
    // 2 doubles need 16 and have 15, 2 colours need 22 and have 21, 3 bools have 2. The inner
    // count 0x40000000 times 4 bytes is 2^32, which would wrap to 0 in 32-bit arithmetic and look
    // as if it fitted. In the nested rows a bad inner count must empty the outermost vector too,
    // even where the outer count is plausible.
    const std::vector<DamagedCountCase> cases = {
        {"bool huge", huge, qbool},
        {"bool negative", negative, qbool},
        {"QVector<int> huge", huge, qint},
        {"QVector<int> negative", int32le(INT_MIN), qint},
        {"vector<int> huge", huge, sint},
        {"vector<float> huge", huge, sfloat},
        {"double huge", huge, qdouble},
        {"double negative", negative, qdouble},
        {"color huge", huge, qcolor},
        // One element more than the bytes that follow can hold.
        {"int one too many", int32le(3) + int32le(1) + int32le(2), qint},
        {"double one too many", int32le(2) + QByteArray(15, '\0'), qdouble},
        {"color one too many", int32le(2) + QByteArray(21, '\0'), qcolor},
        {"bool one too many", int32le(3) + bytes({1, 1}), qbool},
        {"nested outer huge", huge, vint},
        {"nested inner huge", int32le(2) + int32le(0x40000000) + QByteArray(16, '\0'), vint},
        {"nested inner negative", int32le(2) + int32le(0) + int32le(-7) + QByteArray(8, '\0'), vfloat},
        {"three levels innermost huge",
         int32le(1) + int32le(1) + int32le(0x10000000) + QByteArray(16, '\0'), vvfloat},
        {"three levels middle negative", int32le(2) + int32le(-2) + QByteArray(16, '\0'), vvfloat},
    };
    for (const DamagedCountCase& c : cases) {
        // Starts as false so that the check below depends on the result of the read.
        bool empty = false;
        const QDataStream::Status status = load(c.data, [&](CSerializer& s) { empty = c.readIsEmpty(s); });
        // The status tells a refused count from data that merely ran out, which QDataStream
        // reports as ReadPastEnd.
        EXPECT_EQ(status, QDataStream::ReadCorruptData) << c.name;
        EXPECT_TRUE(empty) << c.name;
    }
}

TEST(SerializerTest, CountThatExactlyFitsTheRemainingBytesIsAccepted)
{
    QVector<int> ints;
    // Two ints need 8 bytes and exactly 8 remain. This is the accepted side of the limit tested
    // above, so a bound that is too strict by one fails here.
    EXPECT_EQ(load(int32le(2) + int32le(1) + int32le(2), [&](CSerializer& s) { s.serVector(ints); }),
              QDataStream::Ok);
    EXPECT_EQ(ints, (QVector<int>{1, 2}));

    QVector<QColor> colors = {QColor(Qt::green)};
    const QByteArray data = store([&](CSerializer& s) { s.serVector(colors); });
    // A QColor takes 11 bytes: one for the colour model and five 16-bit components. With the
    // 4-byte count the data again fits exactly.
    EXPECT_EQ(data.size(), 4 + 11);
    colors.clear();
    EXPECT_EQ(load(data, [&](CSerializer& s) { s.serVector(colors); }), QDataStream::Ok);
    EXPECT_EQ(colors, (QVector<QColor>{QColor(Qt::green)}));
}

namespace {

// A sequential device over fixed bytes, like a pipe whose total length is not
// known in advance.
class SequentialBytes : public QIODevice
{
public:
    // Opens itself, so a QDataStream can read from it right after construction.
    explicit SequentialBytes(const QByteArray& data) : m_data(data) { open(QIODevice::ReadOnly); }
    // For a sequential device QIODevice does not know the total size; bytesAvailable() counts just
    // what is already buffered.
    bool isSequential() const override { return true; }

protected:
    // Hands out at most the bytes that are left and moves m_pos on; once all are used it returns
    // 0.
    qint64 readData(char* out, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_data.size() - m_pos);
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    // The device is for reading, so a write reports an error.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    // Own read position, because pos() of a sequential device does not advance. It may run ahead
    // of the stream, since QIODevice reads in larger blocks than requested.
    qint64 m_pos = 0;
};

} // namespace

TEST(SerializerTest, SequentialDeviceReadsNormalCountsAndRefusesHugeOnes)
{
    {
        // Declared before the stream, which keeps a plain pointer to it, so the device is
        // destroyed last.
        SequentialBytes device(int32le(2) + int32le(5) + int32le(-6));
        QDataStream stream(&device);
        CSerializer s(stream, false, true);
        std::vector<int> v;
        // A small count has to work although the device cannot tell in advance whether enough
        // bytes will follow.
        s.serVector(v);
        EXPECT_EQ(stream.status(), QDataStream::Ok);
        EXPECT_EQ(v, (std::vector<int>{5, -6}));
    }
    {
        // The count claims 2147483647 doubles while 64 bytes follow.
        SequentialBytes device(int32le(0x7FFFFFFF) + QByteArray(64, '\0'));
        QDataStream stream(&device);
        CSerializer s(stream, false, true);
        QVector<double> v(2, 1.0);
        s.serVector(v);
        // The refusal looks the same as on a device of known length: corrupt status and an emptied
        // vector.
        EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
        EXPECT_TRUE(v.isEmpty());
    }
}
