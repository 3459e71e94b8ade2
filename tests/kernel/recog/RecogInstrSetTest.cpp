/*
 * Pins down the instrument tables of two pools, the conversions between a bit mask and indices,
 * stored text or readable text, and the storage of a mask and of RecogInstrSet. In a mask, bit i
 * stands for the instrument with index i of the pool, and the other forms build on that. The
 * storage tests write through CSerializer into a byte array and read it back, or hand the reader
 * bytes of older and newer versions.
 */
#include "recog/RecogInstrPool.h"
#include "recog/RecogInstrSet.h"

#include "SerializerTestUtil.h"

#include <gtest/gtest.h>

TEST(RecogInstrPool, TablesAndPerPoolFacts)
{
    EXPECT_EQ(maxInstrCount(), 3);
    EXPECT_EQ(instrCount(0), 3);
    EXPECT_EQ(instrCount(1), 3);
    // Pool numbers without a table, negative ones included, give zero counts, empty lists and an
    // empty mask instead of failing.
    EXPECT_EQ(instrCount(2), 0);
    EXPECT_EQ(allInstrMask(0), 7);
    EXPECT_EQ(allInstrMask(1), 7);
    EXPECT_EQ(allInstrMask(-1), 0);
    EXPECT_EQ(instrIndicesOfGroup(1), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(instrIndicesOfGroup(5).empty());
    EXPECT_EQ(instrDisplayOrder(0), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(instrDisplayOrder(3).empty());
    EXPECT_EQ(vocalsInstrIndex(1), 2);
    EXPECT_EQ(vocalsInstrIndex(0), -1);

    EXPECT_TRUE(instrHasStruckOnset(0, 0));
    EXPECT_FALSE(instrHasStruckOnset(0, 1));
    EXPECT_FALSE(instrHasStruckOnset(0, 2));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(instrHasStruckOnset(1, i));
    EXPECT_FALSE(instrHasStruckOnset(2, 0));

    EXPECT_EQ(instrKey(0, 2), "WIND");
    EXPECT_EQ(instrKey(1, 1), "P1_MELODY2");
    EXPECT_EQ(instrShortName(0, 0), QString::fromUtf8("Klavier u.ä."));
    EXPECT_EQ(instrShortName(1, 1), "Instr. Melodie");
    EXPECT_EQ(instrDescription(0, 1), "Streichinstrumente");
    EXPECT_EQ(instrColor(1, 1), QColor(255, 0, 255));
    EXPECT_EQ(instrColor(0, 2), QColor(0, 200, 0));
    // Outside the table: empty texts and black.
    EXPECT_TRUE(instrKey(0, 3).isEmpty());
    EXPECT_TRUE(instrShortName(2, 0).isEmpty());
    EXPECT_TRUE(instrDescription(-1, 0).isEmpty());
    EXPECT_EQ(instrColor(0, -1), QColor(0, 0, 0));
}

TEST(RecogInstrPool, MaskConversions)
{
    EXPECT_EQ(instrMaskCount(0), 0);
    EXPECT_EQ(instrMaskCount(5), 2);
    EXPECT_EQ(instrMaskCount(0xff), 3); // only the lowest three bits count
    std::vector<int> idx{9, 9};
    // 6 | 8 sets bits 1, 2 and 3. Bit 3 has no instrument and is dropped, and the old contents of
    // idx are replaced.
    instrMaskToIndices(6 | 8, idx);
    EXPECT_EQ(idx, (std::vector<int>{1, 2}));
    EXPECT_EQ(instrIndicesToMask({0, 2}), 5);
    EXPECT_EQ(instrIndicesToMask({}), 0);
}

TEST(RecogInstrPool, MaskText)
{
    EXPECT_EQ(instrMaskToString(0, 7), "ALL");
    EXPECT_EQ(instrMaskToString(0, 5), "PIANO|WIND");
    EXPECT_EQ(instrMaskToString(1, 0), "");
    EXPECT_EQ(instrMaskFromString(1, "P1_VOCALS|P1_ACCOMP"), 5);
    EXPECT_EQ(instrMaskFromString(1, "ALL"), 7);
    EXPECT_EQ(instrMaskFromString(1, "all"), 0);
    // Empty and unknown parts are skipped without an error, so PIANO alone remains with bit 0.
    EXPECT_EQ(instrMaskFromString(0, "PIANO||UNKNOWN"), 1);
    EXPECT_EQ(instrMaskFromString(0, ""), 0);
}

TEST(RecogInstrPool, ReadableList)
{
    EXPECT_EQ(InstrRecog_instrSetToString(0, 0, true, false), "Keine");
    // The first flag turns the empty and the full mask into a single word; without it they give an
    // empty text and the full list.
    EXPECT_EQ(InstrRecog_instrSetToString(0, 7, true, false), "Alle");
    EXPECT_EQ(InstrRecog_instrSetToString(0, 7, false, false),
              QString::fromUtf8("Klavier u.ä., Streicher, Bläser"));
    EXPECT_EQ(InstrRecog_instrSetToString(0, 0, false, false), "");
    // The second flag lists by display order, here 2, 1, 0, instead of rising index.
    EXPECT_EQ(InstrRecog_instrSetToString(1, 7, false, true), "Gesang, Instr. Melodie, Begleitung");
    EXPECT_EQ(InstrRecog_instrSetToString(1, 3, true, true), "Instr. Melodie, Begleitung");
}

TEST(RecogInstrPool, SerInstrMaskRoundTripsEveryMask)
{
    for (int pool = 0; pool < 2; ++pool) {
        for (int mask = 0; mask < 8; ++mask) {
            QByteArray bytes;
            {
                QDataStream out(&bytes, QIODevice::WriteOnly);
                CSerializer ser(out, true, true);
                // serInstrMask takes the mask by reference because the same call also reads, hence
                // the copy of the loop variable.
                int m = mask;
                ser.serInstrMask(pool, m);
            }
            QDataStream in(bytes);
            CSerializer ser(in, false, true);
            // No mask is -1, so a read that left the variable alone would fail for mask 0 too.
            int read = -1;
            ser.serInstrMask(pool, read);
            EXPECT_EQ(read, mask) << pool;
            EXPECT_TRUE(ser.isStreamOk());
        }
    }
}

// The stored form: int32 version 1, then the mask text as a QString, in the
// stream's byte order; the pool itself is not stored. The empty mask has a
// null text (stored with the length 0xFFFFFFFF).
TEST(RecogInstrPool, SerInstrMaskStoresVersionThenMaskText)
{
    const struct {
        int pool;
        int mask;
        const char* text;
    } cases[] = {{0, 7, "ALL"}, {0, 5, "PIANO|WIND"}, {1, 4, "P1_VOCALS"}, {1, 0, nullptr}};
    for (const auto& c : cases) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            CSerializer ser(out, true, true);
            int mask = c.mask;
            ser.serInstrMask(c.pool, mask);
        }
        // The expected bytes are little-endian although out was left at QDataStream's big-endian
        // default, so the byte order has to be set on the serializer's side.
        const QByteArray expected = recogtest::rawBytes([&](QDataStream& out) {
            // QDataStream writes an empty but non-null QString with length 0, so the null pointer
            // of the table has to become QString() and not an empty text.
            out << qint32(1) << (c.text ? QString::fromLatin1(c.text) : QString());
        });
        EXPECT_EQ(bytes.toHex(), expected.toHex()) << c.pool << " " << c.mask;
    }
}

TEST(RecogInstrPool, SerInstrMaskRefusesNewerVersion)
{
    // The version number stands alone: the reader has to throw on it before it looks for a mask
    // text.
    const QByteArray bytes = recogtest::rawBytes([](QDataStream& out) { out << qint32(2); });
    QDataStream in(bytes);
    CSerializer ser(in, false, true);
    int mask = 0;
    EXPECT_THROW(ser.serInstrMask(0, mask), WrongVersionException);
}

TEST(RecogInstrSet, Predicates)
{
    const RecogInstrSet def;
    EXPECT_EQ(def.kind, 1);
    EXPECT_FALSE(def.withSinging);
    EXPECT_EQ(def.mask, 1);
    EXPECT_FALSE(def.isPop());
    EXPECT_TRUE(def.isNotPop());
    EXPECT_TRUE(def.isNotPianoOnly());
    EXPECT_FALSE(def.hasSeparateVocals());
    EXPECT_EQ(def.instrCount(), 3);

    // Separate vocals need both kind 2 and the singing flag; kind 1 with singing is not enough.
    EXPECT_TRUE(RecogInstrSet(2, true, 1).hasSeparateVocals());
    EXPECT_FALSE(RecogInstrSet(1, true, 1).hasSeparateVocals());
    // The singing flag is enough to make a kind 0 set count as not piano only.
    EXPECT_TRUE(RecogInstrSet(0, true, 1).isNotPianoOnly());
    EXPECT_FALSE(RecogInstrSet(0, false, 1).isNotPianoOnly());
    EXPECT_NE(RecogInstrSet(2, true, 1), RecogInstrSet(2, true, 3));
}

TEST(RecogInstrSet, RoundTripAndStoredLayout)
{
    RecogInstrSet set(2, true, 6);
    const QByteArray bytes = recogtest::writeRecord(set);
    EXPECT_EQ(bytes.size(), 4 + 4 + 1 + 4);
    // Differs from the stored set in all three fields, so each of them has to be read for the
    // comparison to hold.
    RecogInstrSet read(0, false, 0);
    EXPECT_TRUE(recogtest::readRecord(read, bytes));
    EXPECT_EQ(read, set);
}

TEST(RecogInstrSet, ReadsOlderVersions)
{
    struct Case { int stored; int kind; };
    // In version 2 the second field is not the kind itself: a stored 1 becomes kind 0, while 0 and
    // 5 become kind 1.
    for (const Case c : {Case{1, 0}, Case{0, 1}, Case{5, 1}}) {
        RecogInstrSet set(2, false, 4);
        const QByteArray bytes = recogtest::rawBytes([&](QDataStream& out) {
            out << qint32(2) << qint32(c.stored) << quint8(1) << qint32(3);
        });
        EXPECT_TRUE(recogtest::readRecord(set, bytes));
        EXPECT_EQ(set.kind, c.kind) << c.stored;
        EXPECT_TRUE(set.withSinging);
        EXPECT_EQ(set.mask, 3);
    }
    RecogInstrSet set(2, true, 4);
    // Version 1 has no kind field at all; the reader then sets kind 1 and does not keep the 2 that
    // the set held before.
    const QByteArray v1 =
        recogtest::rawBytes([](QDataStream& out) { out << qint32(1) << quint8(0) << qint32(2); });
    EXPECT_TRUE(recogtest::readRecord(set, v1));
    EXPECT_EQ(set, RecogInstrSet(1, false, 2));
}

TEST(RecogInstrSet, RefusesNewerVersion)
{
    RecogInstrSet set;
    const QByteArray bytes = recogtest::rawBytes([](QDataStream& out) { out << qint32(4) << qint32(2); });
    EXPECT_THROW(recogtest::readRecord(set, bytes), WrongVersionException);
}
