/*
 * Checks the in-memory sample pool: its size and rate, its stored form, and the reduction of two
 * pools to one mono sample. A stored pool is a little-endian record of a 32-bit rate, a 32-bit
 * count and one 16-bit code per sample. The tests look at it from both sides, decoding stored
 * bytes without the pool's own code and feeding hand-made records, some of them damaged, to
 * serialize().
 */
#include "audio/CWavePool.h"
#include "serializer/CSerializer.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

namespace {

// The same serialize() stores and loads, and the second CSerializer argument selects storing,
// which is why the pool is not const. No byte order is set here, so the little-endian form that
// wavePoolTestCodeAt expects must come from the code under test.
QByteArray wavePoolTestStore(CWavePool& pool)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CSerializer ser(out, true, true);
    pool.serialize(ser);
    return bytes;
}

// Skips the rate and count and reads codes up to the zero-based index. Past the end QDataStream
// delivers 0, which looks like a real code, so callers should check the record's length first.
int wavePoolTestCodeAt(const QByteArray& bytes, int index)
{
    QDataStream in(bytes);
    // QDataStream is big-endian by default.
    in.setByteOrder(QDataStream::LittleEndian);
    qint32 rate = 0, count = 0;
    in >> rate >> count;
    qint16 code = 0;
    for (int i = 0; i <= index; ++i)
        in >> code;
    return code;
}

} // namespace

TEST(WavePool, ConstructorsAndSize)
{
    // A default pool is not empty: it holds 20000 zero samples, two seconds at 10000 Hz. The
    // loading tests below rely on this to show that old content is replaced.
    CWavePool def;
    EXPECT_EQ(def.sampleRate(), 10000);
    EXPECT_EQ(def.numSamples(), 20000);
    EXPECT_DOUBLE_EQ(def.samplePeriod(), 1.0 / 10000);
    for (float s : def.samples())
        ASSERT_EQ(s, 0.0f);

    CWavePool pool(3);
    EXPECT_EQ(pool.numSamples(), 3);
    pool.samples() = {0.5f, -0.25f, 0.125f};
    // Growing keeps the old samples and appends zeros; shrinking cuts off the tail.
    pool.setSize(5);
    EXPECT_EQ(pool.samples(), (std::vector<float>{0.5f, -0.25f, 0.125f, 0.0f, 0.0f}));
    pool.setSize(2);
    EXPECT_EQ(pool.samples(), (std::vector<float>{0.5f, -0.25f}));
    pool.setSampleRate(44100);
    EXPECT_DOUBLE_EQ(pool.samplePeriod(), 1.0 / 44100);
}

TEST(WavePool, SerializeCodesRoundAndClamp)
{
    struct Case { float sample; int code; };
    // The code is the sample times 32768, rounded with halves away from zero and then limited to
    // -32768..32767. So 0.99999 gives 32767.67, rounds to 32768 and is limited to 32767, and -1.5
    // / 32768 gives -2.
    const Case cases[] = {
        {1.0f, 32767}, {-1.0f, -32768}, {0.99999f, 32767}, {-1.5f, -32768},
        {0.0f, 0}, {1.5f / 32768.0f, 2}, {-1.5f / 32768.0f, -2}, {0.5f, 16384},
    };
    CWavePool pool(int(std::size(cases)));
    pool.setSampleRate(22050);
    for (size_t i = 0; i < std::size(cases); ++i)
        pool.samples()[i] = cases[i].sample;
    const QByteArray bytes = wavePoolTestStore(pool);
    // 8 bytes of rate and count plus 2 for each of the 8 codes, 24 in all.
    ASSERT_EQ(bytes.size(), 8 + 2 * int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(wavePoolTestCodeAt(bytes, int(i)), cases[i].code) << "sample " << cases[i].sample;
}

TEST(WavePool, SerializeReadsBackExactCodes)
{
    CWavePool pool(4);
    pool.setSampleRate(8000);
    pool.samples() = {0.1f, -0.7f, 0.99999f, -1.0f};
    const QByteArray bytes = wavePoolTestStore(pool);

    CWavePool back;
    QDataStream in(bytes);
    CSerializer ser(in, false, true);
    back.serialize(ser);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(back.sampleRate(), 8000);
    ASSERT_EQ(back.numSamples(), 4);
    // The default pool had room for 20000 samples; loading must leave storage for exactly 4.
    EXPECT_EQ(back.samples().capacity(), 4u);
    // 0.1 * 32768 = 3276.8 is stored as 3277 and -0.7 * 32768 = -22937.6 as -22938. The loaded
    // samples are therefore the rounded codes divided by 32768, not the original floats.
    const int codes[] = {3277, -22938, 32767, -32768};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.samples()[size_t(i)], float(codes[i]) / 32768.0f);
}

TEST(WavePool, SerializeDamagedCountGivesEmptyPool)
{
    // A count larger than the stream (3 codes stored, 2^30 claimed) and a
    // negative one: nothing is allocated for them.
    for (qint32 count : {qint32(1) << 30, qint32(4), qint32(-5)}) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out << qint32(10000) << count << qint16(1) << qint16(2) << qint16(3);
        CWavePool back;
        QDataStream in(bytes);
        CSerializer ser(in, false, true);
        back.serialize(ser);
        EXPECT_EQ(back.numSamples(), 0) << count;
        // Zero capacity means that the 20000 default samples have been released as well.
        EXPECT_EQ(back.samples().capacity(), 0u) << count;
        // For the negative count the stream status has its own test,
        // SerializeNegativeCountMarksStreamCorrupt.
        if (count > 0) {
            EXPECT_EQ(in.status(), QDataStream::ReadCorruptData) << count;
        }
    }
}

TEST(WavePool, SerializeNegativeCountMarksStreamCorrupt)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint32(10000) << qint32(-5) << qint16(1) << qint16(2) << qint16(3);
    CWavePool back;
    QDataStream in(bytes);
    CSerializer ser(in, false, true);
    back.serialize(ser);
    EXPECT_EQ(back.numSamples(), 0);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);

    // An empty pool is a valid record.
    QByteArray empty;
    QDataStream out2(&empty, QIODevice::WriteOnly);
    out2.setByteOrder(QDataStream::LittleEndian);
    out2 << qint32(8000) << qint32(0);
    CWavePool none;
    QDataStream in2(empty);
    CSerializer ser2(in2, false, true);
    none.serialize(ser2);
    EXPECT_EQ(none.numSamples(), 0);
    EXPECT_EQ(none.sampleRate(), 8000);
    // The status is what tells an empty pool from a damaged record, since both end with 0 samples.
    EXPECT_EQ(in2.status(), QDataStream::Ok);
}

TEST(WavePool, StereoToMonoModes)
{
    CWavePool left(3), right(2);
    left.samples() = {0.5f, -0.25f, 0.75f};
    right.samples() = {0.25f, 0.25f};
    struct Case { int mode; int index; float expected; };
    // Mode 0 is the mean, 1 the left pool, 2 the right pool and 3 half the difference: at index 0,
    // (0.5 - 0.25) / 2 = 0.125. At index 2 only the left pool has a sample, so modes 0 and 3 both
    // give 0.75 / 2 = 0.375.
    const Case cases[] = {
        {0, 0, 0.375f}, {1, 0, 0.5f}, {2, 0, 0.25f}, {3, 0, 0.125f},
        {0, 1, 0.0f}, {3, 1, -0.25f},
        // beyond the end of the right pool it counts as 0
        {0, 2, 0.375f}, {2, 2, 0.0f}, {3, 2, 0.375f}, {1, 2, 0.75f},
        // beyond both ends and before the start
        {0, 3, 0.0f}, {1, 5, 0.0f}, {0, -1, 0.0f}, {1, -1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getWavePoolStToMoSample(&left, &right, c.mode, c.index), c.expected)
            << "mode " << c.mode << " index " << c.index;

    // Modes 1 and 2 read only their own pool.
    EXPECT_EQ(getWavePoolStToMoSample(&left, nullptr, 1, 0), 0.5f);
    EXPECT_EQ(getWavePoolStToMoSample(nullptr, &right, 2, 1), 0.25f);

    // Identical channels cancel in mode 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(getWavePoolStToMoSample(&left, &left, 3, i), 0.0f);
}

// EXPECT_EXIT runs its block in a child process and expects exit code 1 with the message on
// stderr. The dialog closer is started inside the block so that a modal error box cannot keep the
// child waiting.
TEST(WavePoolDeathTest, InvalidStereoModeIsFatalEvenForNegativeIndex)
{
    CWavePool left(2), right(2);
    // With a valid mode the index -1 just gives 0, so the mode has to be checked before the index.
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            getWavePoolStToMoSample(&left, &right, 4, -1);
        },
        ::testing::ExitedWithCode(1), "getWavePoolStToMoSample - Invalid stereo mode");
    // Here the index is valid and the mode lies below the range, which covers the other bound.
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            getWavePoolStToMoSample(&left, &right, -1, 0);
        },
        ::testing::ExitedWithCode(1), "getWavePoolStToMoSample - Invalid stereo mode");
}
