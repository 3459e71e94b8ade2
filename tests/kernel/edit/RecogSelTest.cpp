/*
 * Exercises RecogSel, a selection that holds tones, harmonies or beats, one kind at a time, as
 * indexes into a RecogDoc. The fixture builds a fresh document of overlapping tones and adjoining
 * harmonies, and the tests set, toggle, extend and prune selections against it, then read back the
 * sorted list, the anchor voice and the position. Since a selection holds indexes and not the
 * objects, many calls need the document to look them up, and stale indexes are a regular case. The
 * stored form is checked by changing single bytes of a valid record.
 */
#include "../RecordBytes.h"

#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "serializer/WrongVersionException.h"

#include <gtest/gtest.h>

using recordbytes::load;
using recordbytes::store;

namespace {

// The quant and rhythm times get the same values, so the Q and R queries can be compared with one
// set of numbers until a test changes one of them.
RecogTone recogSelTestTone(int pitch, CFraction begin, CFraction end, int alter = 1)
{
    RecogTone t;
    t.pitch = pitch;
    t.alter = alter;
    t.quantBegin = begin;
    t.quantEnd = end;
    t.rhythmBegin = begin;
    t.rhythmEnd = end;
    return t;
}

// Three voices of tones on quarters, harmonies on halves, a score of 2 bars.
class RecogSelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.voiceTable().setDefaultLayout(1, 3);
        ASSERT_EQ(doc.voiceTable().voiceCount(), 3);
        doc.result().reset(3);
        doc.voiceChords().scoreEnd = CFraction(2, 1);
        auto& tones = doc.result().tones;
        // voice 0: [0,1/4) [1/4,1/2) [1/2,3/4)
        tones[0] = { recogSelTestTone(60, CFraction(0, 1), CFraction(1, 4)),
                     recogSelTestTone(62, CFraction(1, 4), CFraction(1, 2)),
                     recogSelTestTone(64, CFraction(1, 2), CFraction(3, 4)) };
        // voice 1: [0,1/2) [1/4,3/4)
        tones[1] = { recogSelTestTone(55, CFraction(0, 1), CFraction(1, 2)),
                     recogSelTestTone(57, CFraction(1, 4), CFraction(3, 4)) };
        // voice 2: [1/8,3/8)
        tones[2] = { recogSelTestTone(48, CFraction(1, 8), CFraction(3, 8)) };
        RecogHarmony h;
        doc.harmonies().harmonies.clear();
        // The harmonies join without gaps, harmony i covering [i/2, (i+1)/2), so the last one ends
        // at the score end, 4/2 = 2/1.
        for (int i = 0; i < 4; ++i) {
            h.begin = CFraction(i, 2);
            h.end = CFraction(i + 1, 2);
            doc.harmonies().harmonies.append(h);
        }
    }

    RecogDoc doc;
};

} // namespace

TEST_F(RecogSelFixture, SettersAndComparison)
{
    RecogSel sel;
    EXPECT_TRUE(sel.isEmpty());
    sel.setTones({ RecogSelTone(0, 1) });
    EXPECT_TRUE(sel.isTones());
    // An empty list gives kind 0 and leaves the former list in place.
    sel.setTones({});
    EXPECT_TRUE(sel.isEmpty());
    EXPECT_EQ(sel.selTones.size(), 1);

    // Equal harmony selections with different stale tone lists are equal.
    RecogSel a;
    RecogSel b;
    a.setTones({ RecogSelTone(0, 0) });
    b.setTones({ RecogSelTone(1, 1), RecogSelTone(2, 0) });
    a.setHarmonies({ 1, 2 });
    b.setHarmonies({ 1, 2 });
    EXPECT_TRUE(a == b);
    b.setHarmonies({ 1 });
    EXPECT_TRUE(a != b);
    b.setHarmonies({ 1, 2 });
    b.userData = 5;
    EXPECT_FALSE(a == b);
    b.userData = QVariant();
    b.anchorVoice = 2;
    EXPECT_FALSE(a == b);

    // Setting one tone also sets the anchor to its voice and the position to its begin, 1/4 for
    // tone 1 of voice 1.
    sel.setTone(doc, 1, 1);
    EXPECT_EQ(sel.anchorVoice, 1);
    EXPECT_EQ(sel.position, CFraction(1, 4));
    sel.setHarmony(doc, 3);
    EXPECT_TRUE(sel.isHarmonies());
    EXPECT_EQ(sel.position, CFraction(3, 2));
    EXPECT_TRUE(sel.containsHarmony(doc, 3));
    EXPECT_FALSE(sel.containsTone(doc, 1, 1)); // not the current kind
}

TEST_F(RecogSelFixture, ToggleTone)
{
    RecogSel sel;
    sel.toggleTone(doc, 1, 1);
    EXPECT_TRUE(sel.containsTone(doc, 1, 1));
    sel.toggleTone(doc, 1, 1);
    EXPECT_TRUE(sel.isEmpty());
    sel.toggleTone(doc, 1, 1);
    EXPECT_TRUE(sel.isTones());
    EXPECT_EQ(sel.selTones, QVector<RecogSelTone>({ RecogSelTone(1, 1) }));

    // Adding a tone of a lower voice that begins earlier moves the anchor
    // and the position to the new bounds; the list stays sorted.
    sel.toggleTone(doc, 0, 0);
    EXPECT_EQ(sel.selTones, QVector<RecogSelTone>({ RecogSelTone(0, 0), RecogSelTone(1, 1) }));
    EXPECT_EQ(sel.anchorVoice, 0);
    EXPECT_EQ(sel.position, CFraction(0, 1));
    sel.toggleTone(doc, 2, 0);
    EXPECT_EQ(sel.selTones.size(), 3);
    EXPECT_EQ(sel.anchorVoice, 2);
    EXPECT_EQ(sel.minToneVoice(doc), 0);
    EXPECT_EQ(sel.maxToneVoice(doc), 2);
}

TEST_F(RecogSelFixture, ToggleAndStepHarmonies)
{
    RecogSel sel;
    sel.toggleHarmony(doc, 2);
    sel.toggleHarmony(doc, 0);
    EXPECT_EQ(sel.harmonies, QVector<int>({ 0, 2 }));
    EXPECT_EQ(sel.position, CFraction(0, 1));
    sel.toggleHarmony(doc, 0);
    sel.toggleHarmony(doc, 2);
    EXPECT_TRUE(sel.isEmpty());

    // One harmony selected, stepping right moves its end to the next end.
    sel.setHarmony(doc, 1);
    sel.stepHarmonies(doc, 1);
    EXPECT_EQ(sel.harmonies, QVector<int>({ 1, 2 }));
    EXPECT_EQ(sel.position, CFraction(3, 2));
    // Stepping left takes the end back.
    sel.stepHarmonies(doc, -1);
    EXPECT_EQ(sel.harmonies, QVector<int>({ 1 }));
    EXPECT_EQ(sel.position, CFraction(1, 1));
    // The last end of the score is not passed.
    sel.setHarmony(doc, 3);
    sel.stepHarmonies(doc, 1);
    EXPECT_EQ(sel.harmonies, QVector<int>({ 3 }));

    // Extending from harmony 0 to harmony 2 selects 0..2.
    sel.setHarmony(doc, 0);
    sel.extendHarmoniesTo(doc, 2);
    EXPECT_EQ(sel.harmonies, QVector<int>({ 0, 1, 2 }));
}

TEST_F(RecogSelFixture, RangeFromVoiceTwoHalfToVoiceZeroStart)
{
    RecogSel sel;
    // Both pairs are given in falling order and still work. The range is voices 0 to 2 and time 0
    // to 1/2: tone 1 of voice 1, [1/4, 3/4), overlaps it but runs past its end and is left out, as
    // is tone 2 of voice 0, which begins at 1/2.
    sel.selectTonesInRange(doc, 2, 0, CFraction(1, 2), CFraction(0, 1));
    const QVector<RecogSelTone> expected{ RecogSelTone(0, 0), RecogSelTone(0, 1), RecogSelTone(1, 0),
                                          RecogSelTone(2, 0) };
    EXPECT_EQ(sel.selTones, expected);
    EXPECT_EQ(sel.minToneBeginQ(doc), CFraction(0, 1));
    EXPECT_EQ(sel.maxToneEndQ(doc), CFraction(1, 2));

    // Nothing in range: kind 0.
    sel.selectTonesInRange(doc, 0, 2, CFraction(3, 2), CFraction(2, 1));
    EXPECT_TRUE(sel.isEmpty());

    // Extending a single tone to a later tone of another voice.
    sel.setTone(doc, 0, 0);
    // The two tones span voices 0 to 1 and time 0 to 3/4, and each tone inside is taken. Voice 2
    // lies outside, though its tone would fit in time. The position becomes the end of the target
    // tone.
    sel.extendTonesToTone(doc, 1, 1);
    EXPECT_EQ(sel.selTones, QVector<RecogSelTone>({ RecogSelTone(0, 0), RecogSelTone(0, 1), RecogSelTone(0, 2),
                                                   RecogSelTone(1, 0), RecogSelTone(1, 1) }));
    EXPECT_EQ(sel.anchorVoice, 1);
    EXPECT_EQ(sel.position, CFraction(3, 4));
}

TEST_F(RecogSelFixture, Aggregates)
{
    RecogSel sel;
    // Other kinds.
    EXPECT_EQ(sel.minToneVoice(doc), -1);
    EXPECT_EQ(sel.maxTonePitch(doc), -1);
    EXPECT_EQ(sel.minToneBeginR(doc), CFraction(-1, 1));
    EXPECT_EQ(sel.commonAlter(doc), -2);
    EXPECT_TRUE(sel.toneVoices(doc).isEmpty());
    EXPECT_EQ(sel.minHarmonyBegin(doc), CFraction(-1, 1));

    sel.setTones({ RecogSelTone(0, 1), RecogSelTone(1, 1) });
    EXPECT_EQ(sel.minTonePitch(doc), 57);
    EXPECT_EQ(sel.maxTonePitch(doc), 62);
    EXPECT_EQ(sel.minToneBeginR(doc), CFraction(1, 4));
    EXPECT_EQ(sel.maxToneEndR(doc), CFraction(3, 4));
    EXPECT_EQ(sel.minToneLength(doc), CFraction(1, 4));
    EXPECT_EQ(sel.maxToneLength(doc), CFraction(1, 2));
    EXPECT_EQ(sel.toneVoices(doc), QSet<int>({ 0, 1 }));
    EXPECT_EQ(sel.tonesByPitch(doc, 1).value(57), QSet<int>({ 1 }));

    // A working copy of the tone lists is read instead of the document.
    QVector<QVector<RecogTone>> copy = doc.result().tones;
    // Writing to the copy detaches it, so the document still has 1/4 for this tone.
    copy[0][1].rhythmBegin = CFraction(1, 8);
    EXPECT_EQ(sel.minToneBeginR(copy), CFraction(1, 8));

    // Only stale references: the start values.
    sel.setTones({ RecogSelTone(2, 7) });
    EXPECT_EQ(sel.minToneVoice(doc), 2);
    EXPECT_EQ(sel.minTonePitch(doc), doc.maxPitch());
    EXPECT_EQ(sel.maxTonePitch(doc), doc.minPitch());
    EXPECT_EQ(sel.minToneVelocity(doc), 127);
    EXPECT_EQ(sel.minToneBegin(doc), doc.sampleCount());
    EXPECT_EQ(sel.minToneBeginQ(doc), CFraction(2, 1));
    EXPECT_EQ(sel.minToneBeginR(doc), CFraction(-1, 1));
}

TEST_F(RecogSelFixture, CommonAlter)
{
    // Pitches 61, 63 and 66 are black keys. White keys have no say: the tones at 55 and 48 carry
    // alter 1 from the helper's default, yet alone they give -2, and next to a flat black key the
    // answer stays -1.
    auto& tones = doc.result().tones;
    tones[0][0] = recogSelTestTone(61, CFraction(0, 1), CFraction(1, 4), -1); // written flat
    tones[0][1] = recogSelTestTone(63, CFraction(1, 4), CFraction(1, 2), 1);  // written sharp
    tones[0][2] = recogSelTestTone(66, CFraction(1, 2), CFraction(3, 4), 1);
    struct Case {
        QVector<RecogSelTone> tones;
        int expected;
    };
    const Case cases[] = {
        { { RecogSelTone(1, 0), RecogSelTone(2, 0) }, -2 }, // white keys only (55, 48)
        { { RecogSelTone(0, 0), RecogSelTone(0, 1) }, 0 },  // flat and sharp
        { { RecogSelTone(0, 1), RecogSelTone(0, 2), RecogSelTone(1, 0) }, 1 },
        { { RecogSelTone(0, 0), RecogSelTone(1, 0) }, -1 },
    };
    for (const Case& c : cases) {
        RecogSel sel;
        sel.setTones(c.tones);
        EXPECT_EQ(sel.commonAlter(doc), c.expected);
    }
}

TEST_F(RecogSelFixture, RemoveInvalidAndActive)
{
    RecogSel sel;
    // A stale reference before a valid one is dropped as well.
    sel.setTones({ RecogSelTone(0, 9), RecogSelTone(1, 0), RecogSelTone(5, 0) });
    // The anchor and the position are brought back into range as well: voice 7 becomes 2, the last
    // of three, and 9/1 becomes the score end.
    sel.anchorVoice = 7;
    sel.position = CFraction(9, 1);
    sel.removeInvalid(doc);
    EXPECT_EQ(sel.selTones, QVector<RecogSelTone>({ RecogSelTone(1, 0) }));
    EXPECT_EQ(sel.anchorVoice, 2);
    EXPECT_EQ(sel.position, CFraction(2, 1));

    sel.setHarmonies({ 1, 4, 9 });
    sel.removeInvalid(doc);
    EXPECT_EQ(sel.harmonies, QVector<int>({ 1 }));
    sel.setHarmonies({ 6 });
    sel.removeInvalid(doc);
    EXPECT_TRUE(sel.isEmpty());

    doc.beatTable().markers.resize(2);
    sel.setBeats({ 0, 1, 2 });
    sel.removeInvalid(doc);
    EXPECT_EQ(sel.beats, QVector<int>({ 0, 1 }));

    // Tones of active voices go; the rest stay.
    doc.voiceTable().voiceValues()[0].active = false;
    doc.voiceTable().voiceValues()[1].active = true;
    sel.setTones({ RecogSelTone(0, 0), RecogSelTone(1, 0) });
    sel.removeActiveVoiceTones(doc);
    EXPECT_EQ(sel.selTones, QVector<RecogSelTone>({ RecogSelTone(0, 0) }));
    sel.setTones({ RecogSelTone(1, 0) });
    sel.removeActiveVoiceTones(doc);
    EXPECT_TRUE(sel.isEmpty());

    sel.setHarmonies({ 0 });
    // The harmony selection goes when the harmonies are active, just as tones go with active
    // voices; while they are inactive it stays.
    doc.harmonies().params.active = false;
    sel.removeHarmoniesIfActive(doc);
    EXPECT_TRUE(sel.isHarmonies());
    doc.harmonies().params.active = true;
    sel.removeHarmoniesIfActive(doc);
    EXPECT_TRUE(sel.isEmpty());
}

TEST_F(RecogSelFixture, StoredForm)
{
    RecogSel sel;
    sel.setTones({ RecogSelTone(0, 2), RecogSelTone(1, 1) });
    sel.anchorVoice = 1;
    sel.position = CFraction(3, 8);
    sel.userData = 42;
    // userData has no place in the record: the 42 bytes are used up by the other fields, and
    // reading gives a null value.
    const QByteArray bytes = store([&](CSerializer& s) { sel.serialize(s); });
    // version, kind, count, 2 x (1 + 4 + 4), anchor, num, den
    EXPECT_EQ(bytes.size(), 4 + 4 + 4 + 18 + 4 + 8);

    RecogSel read;
    read.setHarmonies({ 3 });
    ASSERT_TRUE(load(bytes, [&](CSerializer& s) { read.serialize(s); }));
    EXPECT_TRUE(read.containsTone(doc, 0, 2));
    EXPECT_TRUE(read.containsTone(doc, 1, 1));
    EXPECT_TRUE(read.userData.isNull());
    EXPECT_TRUE(read.harmonies.isEmpty());
    EXPECT_EQ(read.anchorVoice, 1);
    EXPECT_EQ(read.position, CFraction(3, 8));

    // Kind 3 and kind 0 round trips.
    RecogSel h;
    h.setHarmonies({ 1, 3 });
    RecogSel back;
    ASSERT_TRUE(load(store([&](CSerializer& s) { h.serialize(s); }), [&](CSerializer& s) { back.serialize(s); }));
    EXPECT_EQ(back, h);
    RecogSel none;
    none.anchorVoice = 2;
    ASSERT_TRUE(
        load(store([&](CSerializer& s) { none.serialize(s); }), [&](CSerializer& s) { back.serialize(s); }));
    EXPECT_EQ(back, none);

    // A short form or a count beyond the bytes left gives the default.
    RecogSel damaged;
    damaged.setTones({ RecogSelTone(2, 0) });
    // The three missing bytes cut into the position at the end of the record, behind tone entries
    // that are complete; even so nothing of the record is kept.
    EXPECT_FALSE(load(bytes.left(bytes.size() - 3), [&](CSerializer& s) { damaged.serialize(s); }));
    EXPECT_EQ(damaged, RecogSel());
    QByteArray huge = bytes;
    // Bytes 8 to 11 are the count, behind the version and the kind of four bytes each.
    huge[8] = char(0xff);
    huge[9] = char(0xff);
    huge[10] = char(0xff);
    huge[11] = char(0x0f);
    damaged.setTones({ RecogSelTone(2, 0) });
    EXPECT_FALSE(load(huge, [&](CSerializer& s) { damaged.serialize(s); }));
    EXPECT_EQ(damaged, RecogSel());

    // Newer versions of the record and of a tone entry.
    QByteArray newer = bytes;
    newer[0] = 3;
    EXPECT_THROW(load(newer, [&](CSerializer& s) { damaged.serialize(s); }), WrongVersionException);
    QByteArray newerTone = bytes;
    // Byte 12 is the first after the count and holds the version of the first tone entry.
    newerTone[12] = 2;
    EXPECT_THROW(load(newerTone, [&](CSerializer& s) { damaged.serialize(s); }), WrongVersionException);
}

TEST(RecogSelHelpers, SortedLists)
{
    QVector<int> list{ 1, 3, 3, 7 };
    EXPECT_EQ(indexOfSorted(list, 7), 3);
    EXPECT_EQ(indexOfSorted(list, 4), -1);
    // The flag chooses the side among equal values: true inserts before the first 3, at 1. The
    // list is then 1, 3, 3, 3, 7, and false inserts after the last 3, at 4.
    EXPECT_EQ(insertSorted(list, 3, true), 1);
    EXPECT_EQ(insertSorted(list, 3, false), 4);
    EXPECT_EQ(list, QVector<int>({ 1, 3, 3, 3, 3, 7 }));

    QVector<RecogSelTone> tones{ RecogSelTone(0, 4), RecogSelTone(1, 0), RecogSelTone(1, 0) };
    EXPECT_EQ(insertSortedTone(tones, RecogSelTone(1, 0), true), 1);
    EXPECT_EQ(insertSortedTone(tones, RecogSelTone(1, 0), false), 4);
    // No equal entry exists here. Voice is compared before index, which puts (0, 9) behind (0, 4)
    // and before the entries of voice 1.
    EXPECT_EQ(insertSortedTone(tones, RecogSelTone(0, 9), true), 1);
    EXPECT_EQ(indexOfSelTone(tones, RecogSelTone(0, 9)), 1);
    EXPECT_EQ(indexOfSelTone(tones, RecogSelTone(2, 0)), -1);
}
