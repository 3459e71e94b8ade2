/*
 * Tests how a harmony track sorts, indexes, cuts and stores its harmonies, and how a bare harmony
 * list is read. Harmonies are referred to by their list position; resort() derives the time order
 * and the time slots from the list, so it has to run after a change before either is read. The
 * storage tests build and patch bytes by hand and so depend on exact offsets. A newer version
 * throws, while damaged data makes load return false.
 */
#include "../RecordBytes.h"

#include "document/RecogHarmonies.h"
#include "export/HarmonyListStorage.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace recordbytes;

namespace {

RecogHarmony recogHarmoniesTestHarmony(int root, CFraction begin, CFraction end)
{
    RecogHarmony h;
    h.chord = CChord(2, root, root);
    h.begin = begin;
    h.end = end;
    return h;
}

// "root:begin-end" per harmony, in list order.
QString recogHarmoniesTestText(const QVector<RecogHarmony>& list)
{
    QStringList parts;
    for (const RecogHarmony& h : list)
        parts << QStringLiteral("%1:%2-%3").arg(h.chord.root).arg(h.begin.toString(true), h.end.toString(true));
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(RecogHarmonies, NewTrackDefaults)
{
    const RecogHarmonies track;
    EXPECT_TRUE(track.params.active);
    EXPECT_EQ(track.params.perBar, 2);
    EXPECT_TRUE(track.displaySett.correct);
    EXPECT_TRUE(track.harmonies.isEmpty());
    EXPECT_EQ(track.lastEnd(), CFraction(0, 1));
    const RecogHarmony h;
    EXPECT_EQ(h.chord, CChord(2, 0, 0));
    EXPECT_EQ(h.end, CFraction(1, 4));
}

TEST(RecogHarmonies, HarmoniesPerBar)
{
    RecogHarmonies track;
    // Columns are perBar, the argument and the result. Each result is the largest divisor of the
    // argument that is not above perBar: 2 in 3 gives 1, because 2 does not divide 3, and 4 in 6
    // gives 3.
    const int cases[][3] = { { 2, 3, 1 }, { 2, 4, 2 }, { 3, 6, 3 }, { 4, 6, 3 }, { 1, 4, 1 }, { 5, 4, 4 } };
    for (const auto& c : cases) {
        track.params.perBar = c[0];
        EXPECT_EQ(track.harmoniesPerBarFor(c[1]), c[2]) << c[0] << " per bar in " << c[1];
    }
}

TEST(RecogHarmonies, SortIndexSlotsAndLastEnd)
{
    RecogHarmonies track;
    track.harmonies = { recogHarmoniesTestHarmony(7, CFraction(1, 2), CFraction(1, 1)),
                        recogHarmoniesTestHarmony(0, CFraction(0, 1), CFraction(1, 2)) };
    track.resort();
    // Holds list positions in time order: position 1 starts at 0, position 0 at 1/2. The list
    // itself is not reordered.
    EXPECT_EQ(track.sorted, QVector<int>({ 1, 0 }));
    EXPECT_EQ(track.timeSlots.times, QVector<CFraction>({ CFraction(0, 1), CFraction(1, 2), CFraction(1, 1) }));
    // A slot runs from its time to the next one. The slot at the last end, 1/1, has no successor
    // and stays empty.
    EXPECT_EQ(track.timeSlots.lists, QVector<QVector<int>>({ { 1 }, { 0 }, {} }));
    EXPECT_EQ(track.lastEnd(), CFraction(1, 1));

    // An overlapping harmony is listed in every slot it covers.
    track.harmonies.append(recogHarmoniesTestHarmony(5, CFraction(1, 4), CFraction(3, 4)));
    track.resort();
    // The new times 1/4 and 3/4 each cut an old slot in two. Position 2 stands before 0 in the
    // slot at 1/2 because it begins earlier, at 1/4.
    EXPECT_EQ(track.timeSlots.lists, QVector<QVector<int>>({ { 1 }, { 1, 2 }, { 2, 0 }, { 0 }, {} }));
}

TEST(RecogHarmonies, ResolveOverlaps)
{
    const CFraction z(0, 1), q(1, 4), h(1, 2), tq(3, 4), one(1, 1);
    const struct {
        QVector<RecogHarmony> harmonies;
        QVector<int> marked;
        const char* after;
        QVector<int> markedAfter;
    } cases[] = {
        // A marked harmony inside an old one splits it; the second part is appended.
        { { recogHarmoniesTestHarmony(0, z, one), recogHarmoniesTestHarmony(7, q, tq) }, { 1 },
          "0:0-1/4 7:1/4-3/4 0:3/4-1/1", { 1 } },
        // Covering completely removes the old one.
        { { recogHarmoniesTestHarmony(0, q, h), recogHarmoniesTestHarmony(7, z, one) }, { 1 }, "7:0-1/1", { 0 } },
        // Overlapping the start moves the old one's begin.
        { { recogHarmoniesTestHarmony(0, q, one), recogHarmoniesTestHarmony(7, z, h) }, { 1 }, "0:1/2-1/1 7:0-1/2",
          { 1 } },
        // Two marked harmonies overlapping each other stay.
        { { recogHarmoniesTestHarmony(0, z, tq), recogHarmoniesTestHarmony(7, q, one) }, { 0, 1 },
          "0:0-3/4 7:1/4-1/1", { 0, 1 } },
        // Two marked ones cut the same old harmony: the appended part is cut
        // by the later pass too.
        { { recogHarmoniesTestHarmony(0, z, CFraction(2, 1)), recogHarmoniesTestHarmony(7, q, h),
            recogHarmoniesTestHarmony(5, one, CFraction(3, 2)) },
          { 1, 2 }, "0:0-1/4 7:1/4-1/2 5:1/1-3/2 0:1/2-1/1 0:3/2-2/1", { 1, 2 } },
    };
    for (const auto& c : cases) {
        QVector<RecogHarmony> list = c.harmonies;
        // Filled with a value that no case expects, so the call has to replace the old contents.
        QVector<int> markedAfter = { 99 };
        // Marked harmonies win over unmarked ones. Marks are list positions, and cutting can
        // remove entries, so new positions are handed back: in the second case the old harmony at
        // 0 goes and mark 1 becomes 0.
        RecogHarmonies::resolveOverlaps(c.marked, list, markedAfter);
        EXPECT_EQ(recogHarmoniesTestText(list), QLatin1String(c.after));
        EXPECT_EQ(markedAfter, c.markedAfter) << c.after;
    }
}

TEST(RecogHarmonies, StoredFormAndOlderVersions)
{
    RecogHarmonies track;
    track.params = { false, 3 };
    track.displaySett = { true, false };
    track.harmonies = { recogHarmoniesTestHarmony(9, CFraction(1, 1), CFraction(2, 1)),
                        recogHarmoniesTestHarmony(0, CFraction(0, 1), CFraction(1, 1)),
                        recogHarmoniesTestHarmony(4, CFraction(2, 1), CFraction(5, 2)) };
    track.harmonies[0].chord = CChord(9, 9, 4);
    track.resort();
    const QByteArray bytes = store([&](CSerializer& s) { track.serialize(s); });
    // Offsets used below: version at 0, active at 8, perBar at 9, display block from 13 to 18,
    // harmony count at 19, byte version of the first entry at 23, its chord type at 28. A field
    // added or resized ahead of these shifts them.
    EXPECT_EQ(bytes.left(44), i32(2) + i32(2) + u8(0) + i32(3) + i32(1) + u8(1) + u8(0) + i32(3) + u8(1) + i32(1) +
                                  i32(9) + i32(9) + i32(4) + i32(1));
    RecogHarmonies loaded;
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded.harmonies, track.harmonies);
    EXPECT_EQ(loaded.params, track.params);
    EXPECT_EQ(loaded.displaySett, track.displaySett);
    EXPECT_EQ(loaded.sorted, track.sorted);
    EXPECT_EQ(loaded.timeSlots.times, track.timeSlots.times);

    // Version 1 has no display block: the settings follow the language.
    const RecogHarmonies fresh;
    // The object still holds three harmonies and the version 2 settings, so the load has to reset
    // what these bytes leave out.
    EXPECT_TRUE(load(i32(1) + i32(2) + u8(1) + i32(1) + i32(0), [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded.displaySett, fresh.displaySett);
    EXPECT_TRUE(loaded.harmonies.isEmpty());
    EXPECT_EQ(loaded.params.perBar, 1);

    EXPECT_THROW(load(i32(3) + bytes.mid(4), [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);
    QByteArray newerEntry = bytes;
    newerEntry[23] = char(2); // the first entry's byte version
    EXPECT_THROW(load(newerEntry, [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);

    // A damaged count or a damaged entry is refused as a whole.
    loaded = track;
    QByteArray badCount = bytes;
    // Announces 1000 entries while only three follow.
    badCount.replace(19, 4, i32(1000));
    EXPECT_FALSE(load(badCount, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded.harmonies, track.harmonies);
    QByteArray badChord = bytes;
    badChord.replace(28, 4, i32(40)); // chord type 40
    EXPECT_FALSE(load(badChord, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded.harmonies, track.harmonies);
}

TEST(HarmonyListStorage, CountsAndEntries)
{
    QVector<RecogHarmony> list = { recogHarmoniesTestHarmony(2, CFraction(0, 1), CFraction(1, 4)) };
    EXPECT_TRUE(load(i32(0), [&](CSerializer& s) { serializeHarmonyList(s, list); }));
    EXPECT_TRUE(list.isEmpty());
    list = { recogHarmoniesTestHarmony(2, CFraction(0, 1), CFraction(1, 4)) };
    // A failed read leaves a bare list empty, whereas RecogHarmonies above keeps the harmonies it
    // had.
    EXPECT_FALSE(load(i32(-1), [&](CSerializer& s) { serializeHarmonyList(s, list); }));
    EXPECT_TRUE(list.isEmpty());
    // A zero denominator is damage.
    const QByteArray entry = u8(1) + i32(1) + i32(2) + i32(0) + i32(0) + i32(0) + i32(1) + i32(1) + i32(0);
    // The last two numbers of the entry are its end time, 1/0.
    EXPECT_FALSE(load(i32(1) + entry, [&](CSerializer& s) { serializeHarmonyList(s, list); }));
    EXPECT_TRUE(list.isEmpty());
}
