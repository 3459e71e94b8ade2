/*
 * Tests VoiceSel, which decides from its mode whether a voice belongs to a selection: every voice,
 * the cursor voice alone, or the voices whose flag is set. The tests cover the flag list on its
 * own, membership per mode, and the byte layout written and read back through a serializer.
 */
#include "../RecordBytes.h"

#include "edit/VoiceSel.h"

#include <gtest/gtest.h>

using recordbytes::i32;
using recordbytes::load;
using recordbytes::store;
using recordbytes::u8;

TEST(VoiceSel, VoiceFlags)
{
    VoiceSel sel;
    // Trailing false flags are dropped, inner ones kept.
    sel.setVoiceFlags({ true, false, true, false, false });
    EXPECT_EQ(sel.voices, (QVector<bool>{ true, false, true }));
    sel.setVoiceFlags({ false, false });
    EXPECT_TRUE(sel.voices.isEmpty());
    // Equal sets given for different voice counts compare equal.
    VoiceSel a;
    VoiceSel b;
    a.setVoiceFlags({ false, true });
    b.setVoiceFlags({ false, true, false, false });
    EXPECT_EQ(a, b);

    sel.setVoiceFlags({ true, false, true });
    const std::pair<int, bool> flags[] = { { -1, false }, { 0, true }, { 1, false }, { 2, true }, { 3, false },
                                           { 100, false } };
    for (const auto& f : flags)
        EXPECT_EQ(sel.voiceFlag(f.first), f.second) << f.first;
    EXPECT_FALSE(VoiceSel().voiceFlag(0));
}

TEST(VoiceSel, ContainsByMode)
{
    VoiceSel all;
    EXPECT_TRUE(all.contains(5, 0));
    EXPECT_TRUE(all.containsAll(7));

    VoiceSel cursor(VoiceSel::CursorVoice, {});
    EXPECT_TRUE(cursor.contains(2, 2));
    EXPECT_FALSE(cursor.contains(1, 2));
    // The cursor voice alone makes up the whole set only when there is exactly one voice.
    EXPECT_TRUE(cursor.containsAll(1));
    EXPECT_FALSE(cursor.containsAll(2));
    EXPECT_FALSE(cursor.containsAll(0));

    VoiceSel custom(VoiceSel::Custom, { true, true, false, true });
    EXPECT_TRUE(custom.contains(1, 2));
    EXPECT_FALSE(custom.contains(2, 2));
    EXPECT_FALSE(custom.contains(4, 4)); // beyond the flags
    // The argument is a voice count, so 2 asks for flags 0 and 1. A count of 3 meets the false
    // flag 2, and 5 runs past the stored flags, which count as false there. Counts of zero and
    // below ask for no voice and so hold.
    EXPECT_TRUE(custom.containsAll(2));
    EXPECT_FALSE(custom.containsAll(3));
    EXPECT_FALSE(custom.containsAll(5));
    EXPECT_TRUE(custom.containsAll(0));
    EXPECT_TRUE(custom.containsAll(-1));
}

TEST(VoiceSel, StoredForm)
{
    VoiceSel sel(VoiceSel::Custom, { true, false, true });
    const QByteArray bytes = store([&](CSerializer& ser) { sel.serialize(ser); });
    // version, mode, nested flags: version, count, one byte per flag
    EXPECT_EQ(bytes, i32(1) + i32(2) + i32(1) + i32(3) + u8(1) + u8(0) + u8(1));

    // The target has more flags than the record, so that any left behind would show.
    VoiceSel read(VoiceSel::CursorVoice, { true, true, true, true, true });
    EXPECT_TRUE(load(bytes, [&](CSerializer& ser) { read.serialize(ser); }));
    EXPECT_EQ(read, sel);

    // The flags alone; reading replaces the former flags.
    const QByteArray flags = store([&](CSerializer& ser) { sel.serializeFlags(ser); });
    EXPECT_EQ(flags, i32(1) + i32(3) + u8(1) + u8(0) + u8(1));
    VoiceSel other(VoiceSel::All, { false, true, true, true, true, true });
    EXPECT_TRUE(load(flags, [&](CSerializer& ser) { other.serializeFlags(ser); }));
    EXPECT_EQ(other.voices, sel.voices);
    EXPECT_EQ(other.mode, VoiceSel::All);

    // A newer version is refused; a count beyond the bytes empties the flags.
    VoiceSel newer;
    // The record is also too short, its count being 3 with one flag byte, yet the version is what
    // gets reported.
    EXPECT_THROW(load(i32(2) + i32(3) + u8(1), [&](CSerializer& ser) { newer.serializeFlags(ser); }),
                 WrongVersionException);
    VoiceSel damaged(VoiceSel::All, { true });
    EXPECT_FALSE(load(i32(1) + i32(1000) + u8(1), [&](CSerializer& ser) { damaged.serializeFlags(ser); }));
    EXPECT_TRUE(damaged.voices.isEmpty());
}
