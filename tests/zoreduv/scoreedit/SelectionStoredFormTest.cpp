/*
 * Writes a filled selection with toByteArray, reads it back with setFromByteArray and compares the
 * result, then damages the bytes and expects a refusal. The tests start from the same sample
 * selection. A refused read has to leave a default selection behind, so the refusal tests mostly
 * read into an already filled one.
 */
#include "scoreedit/TSelection.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QVariant>

namespace {

TSelection selectionStoredFormSample()
{
    TSelection sel;
    sel.anchor = TPos(1, 2, 1, 4, 3, 77, 5);
    sel.cursor = TPos(2, 0, 0, 1, 0, -4, 0);
    sel.anchor.headMask = 6;
    sel.allStaves = true;
    sel.head = 3;
    sel.drawObjs.append({TPos(1, 0, 0, 2, 0, 0, 0), 4});
    sel.drawObjs.append({TPos(-1, 0, 0, 0, 0, 0, 2), 0});
    sel.notes.append(TPos(0, 1, 0, 9, 0, 0, 0));
    sel.lyricsMode = true;
    sel.verse = 2;
    sel.textPos = 5;
    sel.contextKind = TSelection::ContextBeam;
    sel.context = QVariant(11);
    return sel;
}

} // namespace

TEST(SelectionStoredFormTest, ReadBackRestoresEverythingButHeadMasksAndContext)
{
    const TSelection sel = selectionStoredFormSample();
    TSelection read;
    // Set beforehand so that the check below shows the read clearing an old context, not just
    // leaving it untouched.
    read.context = QVariant(3);
    ASSERT_TRUE(read.setFromByteArray(sel.toByteArray()));
    EXPECT_EQ(read.anchor.headMask, -1);
    EXPECT_EQ(read.anchor.extra, 77);
    EXPECT_EQ(read.cursor.extra, -4);
    EXPECT_EQ(read.contextKind, 0);
    EXPECT_FALSE(read.context.isValid());
    TSelection expected = sel;
    // The context of expected stays 11 while read has none, so the equality below relies on ==
    // leaving context out.
    expected.anchor.headMask = -1;
    expected.contextKind = 0;
    EXPECT_TRUE(read == expected);
    EXPECT_EQ(read.drawObjs.at(1).pos.page, 2);
}

TEST(SelectionStoredFormTest, TheFormatVersionDecidesWhatIsRead)
{
    QByteArray data = selectionStoredFormSample().toByteArray();
    EXPECT_EQ(data.left(4), QByteArray::fromHex("00000002"));   // big-endian format version

    // Version 1 has no note positions: the trailing bytes are not read.
    QByteArray v1 = data;
    // The version is big-endian, so byte 3 is its low byte: 00000002 becomes 00000001.
    v1[3] = 1;
    TSelection read;
    ASSERT_TRUE(read.setFromByteArray(v1));
    EXPECT_TRUE(read.notes.isEmpty());
    EXPECT_EQ(read.verse, 2);

    // Unknown versions are refused and leave a fresh selection.
    for (char version : {char(3), char(0)}) {
        QByteArray bad = data;
        bad[3] = version;
        TSelection sel = selectionStoredFormSample();
        EXPECT_FALSE(sel.setFromByteArray(bad));
        EXPECT_TRUE(sel == TSelection());
        // Checked separately, since comparing with a default selection does not reveal a leftover
        // context.
        EXPECT_FALSE(sel.context.isValid());
    }
}

TEST(SelectionStoredFormTest, ShortFormsAndHugeCountsAreRefusedWithoutReading)
{
    const QByteArray data = selectionStoredFormSample().toByteArray();
    // Every cut of the form is refused.
    for (int len = 0; len < data.size(); ++len) {
        TSelection sel = selectionStoredFormSample();
        EXPECT_FALSE(sel.setFromByteArray(data.left(len))) << len;
        EXPECT_TRUE(sel == TSelection()) << len;
    }
    // A count far beyond the bytes left is refused before anything is allocated.
    const int countAt = 4 + 2 * 32 + 2;   // version, two positions, allStaves, head
    // countAt is 4 + 64 + 2 = 70. The three values stand for a huge count, a negative one and one
    // slightly too large.
    for (qint32 count : {qint32(0x7fffffff), qint32(-1), qint32(3)}) {
        QByteArray bad = data;
        QByteArray countBytes;
        QDataStream(&countBytes, QIODevice::WriteOnly) << count;
        bad.replace(countAt, 4, countBytes);
        TSelection sel;
        EXPECT_FALSE(sel.setFromByteArray(bad)) << count;
        EXPECT_TRUE(sel == TSelection()) << count;
    }
}
