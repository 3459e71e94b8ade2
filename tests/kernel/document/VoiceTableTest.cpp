/*
 * Checks a voice table from three sides: the layout text parsed into staves, sounds, colours and
 * distances, the edits written back into that text, and the stored binary form. All tests but the
 * first start from one layout of two staves and three sounds, with one voice value for each sound.
 * Voice indices run through the staves in order, so voices 0 and 1 belong to staff 0 and voice 2
 * to staff 1. The same serialize method writes and reads, and load returns false for damaged data,
 * while a refused version throws.
 */
#include "../RecordBytes.h"

#include "document/VoiceColorPalette.h"
#include "document/VoiceTable.h"
#include "document/VoiceValuesUserData.h"

#include <gtest/gtest.h>

using namespace recordbytes;

namespace {

// Two staves: "Chor" with two sounds (the first transposed by -12, the
// second red), "Bass" with one percussion sound; staff distances differ.
const char* const voiceTableTestLayout =
    "<layout><distances><staffLines normal=\"2\"/><systems top=\"3\" between=\"7\"/></distances><staves>"
    "<staffLayout description=\"Chor\"><notation defaultClef=\"bass\"/><distances top=\"4\" bottom=\"6\" group=\"2\"/>"
    "<sound instr=\"53\" transpose=\"-12\" volume=\"90\" panorama=\"-20\" device=\"dev\" DataID=\"x\"/>"
    "<sound instr=\"54\" _color=\"FF0000\" sample=\"s\" genericSound=\"g\" preferredChannel=\"3\"/></staffLayout>"
    "<staffLayout description=\"Bass\"><distances top=\"5\" bottom=\"5\" group=\"9\"/>"
    "<sound percussion=\"TRUE\"/></staffLayout>"
    "</staves></layout>";

// The layout has two sounds in the first staff and one in the second, so three values give each
// voice its own.
VoiceTable voiceTableTestTable()
{
    VoiceTable table;
    table.setLayoutXml(QLatin1String(voiceTableTestLayout));
    table.setVoiceValues(QVector<VoiceValues>(3, VoiceValues(0)));
    return table;
}

} // namespace

TEST(VoiceTable, DefaultLayout)
{
    const VoiceTable table;
    EXPECT_EQ(table.staffCount(), 1);
    EXPECT_EQ(table.voiceCount(), 1);
    EXPECT_EQ(table.voicesPerStaff(), QVector<int>({ 1 }));
    EXPECT_EQ(table.staffDescrs(), QStringList({ QStringLiteral("Stimme 1") }));
    EXPECT_EQ(table.voiceName(0), QStringLiteral("Stimme 1"));
    EXPECT_EQ(table.voiceColors(), QVector<QColor>({ QColor(QStringLiteral("#ff0000")) }));
    EXPECT_EQ(table.staffSpace(), 1.8);
    EXPECT_EQ(table.systemsTop(), 8);
    EXPECT_EQ(table.systemsBetween(), 5);
    EXPECT_EQ(table.staffDistTop(), QVector<int>({ 4 }));
    EXPECT_EQ(table.staffDistBottom(), QVector<int>({ 4 }));
    EXPECT_EQ(table.staffDistGroup(), QVector<int>({ 0 }));
    EXPECT_TRUE(table.staffClefs().at(0).IsTreble());
    EXPECT_EQ(table.staffTransposes(), QVector<int>({ 0 }));
    EXPECT_EQ(table.voiceSounds().at(0).instr, 1);
    EXPECT_EQ(table.voiceSounds().at(0).genericSound, QStringLiteral("hammer.piano.piano"));
    EXPECT_EQ(table.voiceValues(), QVector<VoiceValues>({ VoiceValues(0) }));
    EXPECT_EQ(table.voicesMarker(), QStringLiteral("ZOVADAV_ONDIVO_VOICES:"));
    EXPECT_TRUE(table.layoutXml().contains(QStringLiteral("_color=\"FF0000\"")));
    EXPECT_FALSE(table.layoutXml().contains(QLatin1Char('\'')));

    VoiceTable pop;
    pop.setDefaultLayout(1, 16);
    EXPECT_EQ(pop.voiceCount(), 16);
    EXPECT_EQ(pop.instrPool(), 1);
    // The values come from the pool: instrSet 7 is what VoiceValues(1) holds, and the last voice
    // is checked so that a table filled only in part would show.
    EXPECT_EQ(pop.voiceValues().at(15).ensRecog.instrSet, 7);
    // Sixteen voices run past the end of the palette, which starts again after 14 colours: voice
    // 14 takes entry 14 - 14 = 0.
    EXPECT_EQ(pop.voiceColors().at(14), voiceColorPalette().at(0));
    EXPECT_EQ(pop.voiceColors().at(10), QColor(Qt::black));
    EXPECT_EQ(pop.staffDescrs().at(15), QStringLiteral("Stimme 16"));
}

TEST(VoiceTable, ParsedLayout)
{
    const VoiceTable table = voiceTableTestTable();
    EXPECT_EQ(table.staffCount(), 2);
    EXPECT_EQ(table.voiceCount(), 3);
    // Voices that share a staff get a number from 1 after the staff's name, while a single voice
    // has the name alone.
    EXPECT_EQ(table.voiceNames(),
              QStringList({ QStringLiteral("Chor (1)"), QStringLiteral("Chor (2)"), QStringLiteral("Bass") }));
    EXPECT_TRUE(table.staffClefs().at(0).IsBass());
    EXPECT_TRUE(table.staffClefs().at(1).IsTreble());
    // Only the first of the two sounds in staff 0 carries a transposition, and it holds for the
    // staff. A missing attribute reads as 0.
    EXPECT_EQ(table.staffTransposes(), QVector<int>({ -12, 0 }));
    // A sound without a _color attribute reads as black, not as a palette colour.
    EXPECT_EQ(table.voiceColors(),
              QVector<QColor>({ QColor(Qt::black), QColor(QStringLiteral("#ff0000")), QColor(Qt::black) }));
    const ScoreSoundSound& first = table.voiceSounds().at(0);
    EXPECT_EQ(first.instr, 53);
    EXPECT_EQ(first.volume, 90);
    EXPECT_EQ(first.panorama, -20);
    EXPECT_EQ(first.device, QStringLiteral("dev"));
    EXPECT_EQ(table.voiceSounds().at(1).volume, 80);
    EXPECT_EQ(table.voiceSounds().at(1).preferredChannel, 3);
    EXPECT_TRUE(table.voiceSounds().at(2).percussion);
    EXPECT_EQ(table.staffDistGroup(), QVector<int>({ 2, 0 })); // the last staff's group is 0
    EXPECT_EQ(table.staffIndex(QStringLiteral("Bass")), 1);
    // The names are compared with case, and -1 means that no staff has the name.
    EXPECT_EQ(table.staffIndex(QStringLiteral("bass")), -1);

    int s = -1;
    int n = -1;
    EXPECT_EQ(table.staffOfVoice(1, s, n), 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(n, 1);
    // Voice 3 is one past the last. It comes back unchanged, with the staff count 2 as its staff,
    // so a caller can use it as an end position.
    EXPECT_EQ(table.staffOfVoice(3, s, n), 3);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(table.voiceIndex(1, 0), 2);

    // The written key of a staff transposed down an octave is unchanged.
    EXPECT_EQ(table.staffKey(0, CMusicKey(1, false)), CMusicKey(1, false));

    // Text that does not parse empties the table instead of keeping the former layout: the copy
    // had two staves before the call.
    VoiceTable broken = table;
    broken.setLayoutXml(QStringLiteral("<layout><staves>"));
    EXPECT_EQ(broken.staffCount(), 0);
    EXPECT_EQ(broken.voiceCount(), 0);
    EXPECT_EQ(broken.staffSpace(), 0.0);
    EXPECT_TRUE(broken.voiceColors().isEmpty());
}

TEST(VoiceTable, Geometry)
{
    const VoiceTable table = voiceTableTestTable();
    // D(0) = 12, D(1) = 10 (group of the last staff 0); staff space 2.
    EXPECT_EQ(table.layoutHeight(false, false), 44.0);
    // The system distances 3 and 7 join the 12 + 10 of the staves: 32 spaces of 2 give 64. Without
    // them it is 22 * 2 = 44.
    EXPECT_EQ(table.layoutHeight(true, true), 64.0);
    double top = 0;
    double bottom = 0;
    // With the top distance counted, staff 1 starts after 3 + 12 = 15 spaces, at 30, and ends
    // after its own 10, at 50.
    table.staffYRange(1, top, bottom, true);
    EXPECT_EQ(top, 30.0);
    EXPECT_EQ(bottom, 50.0);
    table.voiceYRange(0, top, bottom, false);
    EXPECT_EQ(top, 0.0);
    EXPECT_EQ(bottom, 8.0); // the middle of the two-voice staff
    // The lower voice ends at (4 + 6) * 2 = 20. The group distance of 2 lies below the staff and
    // belongs to neither voice, otherwise the end would be 24.
    table.voiceYRange(1, top, bottom, false);
    EXPECT_EQ(top, 8.0);
    EXPECT_EQ(bottom, 20.0);
    // A voice alone in its staff takes the whole height, hence the comparison with the staff's own
    // range.
    table.voiceYRange(2, top, bottom, false);
    double staffTop = 0;
    double staffBottom = 0;
    table.staffYRange(1, staffTop, staffBottom, false);
    EXPECT_EQ(top, staffTop);
    EXPECT_EQ(bottom, staffBottom);

    // A staff without any distances still counts as one staff space high, so the height is 1.5 and
    // not 0.
    VoiceTable flat;
    flat.setLayoutXml(QStringLiteral(
        "<layout><distances><staffLines normal=\"1.5\"/></distances><staves><staffLayout/></staves></layout>"));
    EXPECT_EQ(flat.layoutHeight(false, false), 1.5);
}

TEST(VoiceTable, RewritingTheLayoutText)
{
    VoiceTable table = voiceTableTestTable();
    // One colour for each voice, in voice order. Black for voice 1 replaces its red, so FF0000
    // must disappear from the text.
    table.setColors({ QColor(QStringLiteral("#00b050")), QColor(Qt::black), QColor(Qt::black) });
    EXPECT_TRUE(table.layoutXml().contains(QStringLiteral("_color=\"00B050\"")));
    EXPECT_FALSE(table.layoutXml().contains(QStringLiteral("FF0000")));

    ScoreSoundSound sound;
    sound.instr = 200;
    sound.volume = 70;
    table.setSound(0, sound);
    EXPECT_EQ(table.voiceSounds().at(0), sound);
    table.setStaffClef(1, Clef::createAlto());
    // The ampersand has to be escaped in the XML and the umlaut kept, which the comparison after
    // parsing again shows.
    table.setStaffDescriptions({ QStringLiteral("Sopran & Alt"), QStringLiteral("B\u00e4sse") });

    // The text says the same as the updated fields.
    VoiceTable reparsed = table;
    // Parsing again replaces the fields of the copy by what the text says, so the checks below see
    // the text and not the values left by the setters.
    reparsed.parseLayout();
    EXPECT_EQ(reparsed.voiceColors().at(0), QColor(QStringLiteral("#00b050")));
    // The field keeps the 200 that was set, but the text holds instr 0.
    EXPECT_EQ(reparsed.voiceSounds().at(0).instr, 0);
    EXPECT_EQ(reparsed.voiceSounds().at(0).volume, 70);
    // The first sound had panorama -20 and device "dev". Setting a sound with the defaults removes
    // such attributes, so no old value comes back on parsing.
    EXPECT_EQ(reparsed.voiceSounds().at(0).panorama, 0);
    EXPECT_TRUE(reparsed.voiceSounds().at(0).device.isEmpty());
    EXPECT_EQ(reparsed.staffTransposes().at(0), -12); // untouched attributes stay
    EXPECT_TRUE(reparsed.staffClefs().at(0).IsBass());
    EXPECT_EQ(reparsed.staffDescrs(), table.staffDescrs());
    const QString text = table.layoutXml();
    EXPECT_FALSE(text.contains(QStringLiteral("panorama")));
    // Attributes in ascending name order, one space per level.
    EXPECT_TRUE(text.contains(QStringLiteral("\n <distances>")));
    EXPECT_TRUE(text.contains(QStringLiteral("DataID=\"x\" _color=\"00B050\" instr=\"0\" transpose=\"-12\" volume=\"70\"")));
}

TEST(VoiceTable, QueriesOverVoiceValues)
{
    VoiceTable table = voiceTableTestTable();
    // A reference into the table: the assignments below change the table itself, and the next
    // query sees them without a further call.
    QVector<VoiceValues>& values = table.voiceValues();
    EXPECT_FALSE(table.isMelodyWithAccStaff(0));
    // A staff counts as melody with accompaniment when an ensemble voice is followed by an
    // AccForMel voice in the same staff, as here voices 0 and 1.
    values[1].type = VoiceValues::AccForMel;
    EXPECT_TRUE(table.isMelodyWithAccStaff(0));
    EXPECT_FALSE(table.isMelodyWithAccStaff(1));
    values[1].type = VoiceValues::Ensemble;

    EXPECT_EQ(table.ensemblePartners(), QVector<int>({ -1, -1, -1 }));
    // The list has one entry for each ensemble voice, -1 for none. With accLowerVoice set, voice 1
    // points to voice 0 above it in the staff.
    values[1].ensRecog.accLowerVoice = true;
    EXPECT_EQ(table.ensemblePartners(), QVector<int>({ -1, 0, -1 }));
    // As an accompaniment, voice 0 leaves the ensemble list. Two entries remain, and voice 1 loses
    // its partner though its flag is still set.
    values[0].type = VoiceValues::Acc;
    EXPECT_EQ(table.ensemblePartners(), QVector<int>({ -1, -1 }));
    EXPECT_EQ(table.ensRecogValues().size(), 2);
    // Translates a position in the shortened list to a voice index: 0 gives 1, 1 gives 2, and a
    // position past the end gives -1.
    EXPECT_EQ(table.ensembleVoiceIndex(0), 1);
    EXPECT_EQ(table.ensembleVoiceIndex(1), 2);
    EXPECT_EQ(table.ensembleVoiceIndex(2), -1);

    // Raster 4 tells the fallback from the default settings, whose raster is 8. The fallback
    // applies as long as the voice's own ensQuant is undefined.
    CQuantSettings fallback;
    fallback.raster = 4;
    EXPECT_EQ(table.quantSettings(1, fallback), fallback);
    values[1].ensQuant = CQuantSettings();
    EXPECT_EQ(table.quantSettings(1, fallback).raster, 8);
    values[0].ensQuant = CQuantSettings(); // an accompaniment voice: always the fallback
    EXPECT_EQ(table.quantSettings(0, fallback), fallback);
    values[2].type = VoiceValues::Singing;
    values[2].singingQuant.raster = 16;
    EXPECT_EQ(table.quantSettings(2, fallback).raster, 16);

    values[2].minPitch = 10;
    values[2].maxPitch = 120;
    // The limits also reach the ensemble record inside the value, even for this singing voice, so
    // the two ranges stay equal.
    table.clampPitchRanges(21, 108);
    EXPECT_EQ(values[2].minPitch, 21);
    EXPECT_EQ(values[2].maxPitch, 108);
    EXPECT_EQ(values[2].ensRecog.maxPitch, 108);
}

TEST(VoiceTable, EqualityAndHash)
{
    VoiceTable a = voiceTableTestTable();
    VoiceTable b = a;
    // The user data takes no part in equality, so it must not change the hash either: equal tables
    // need equal hashes.
    b.voiceValues()[1].userData = QVariant::fromValue(VoiceValuesUserData{ true });
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a, 5), qHash(a) ^ 5u);

    // Every compared part changes the hash (in these cases).
    VoiceTable c = a;
    c.voiceValues()[2].acc = QStringLiteral("D=1/4,1");
    VoiceTable d = a;
    d.setDefaultLayout(0, 3);
    VoiceTable e = a;
    e.voiceValues()[0].ensRecog.instrGroup = 1;
    // The three differ in an accompaniment pattern, in the layout with the voice count still 3,
    // and in a field of the nested ensemble record.
    for (const VoiceTable* other : { &c, &d, &e }) {
        EXPECT_NE(a, *other);
        EXPECT_NE(qHash(a), qHash(*other));
    }
    // The same values in another order hash differently.
    VoiceTable f = a;
    // Both tables hold the same three values, with the changed one at place 0 in one and at place
    // 1 in the other. A hash that ignored the position would give the same result for both.
    f.voiceValues()[0].minPitch = 30;
    VoiceTable g = a;
    g.voiceValues()[1].minPitch = 30;
    EXPECT_NE(qHash(f), qHash(g));
}

TEST(VoiceTable, StoredFormAndOlderVersions)
{
    VoiceTable table = voiceTableTestTable();
    table.setDefaultLayout(1, 2);
    table.voiceValues()[1].type = VoiceValues::Acc;
    const QByteArray bytes = store([&](CSerializer& s) { table.serialize(s); });
    VoiceTable loaded;
    EXPECT_TRUE(load(bytes, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded, table);
    EXPECT_EQ(loaded.voiceColors(), table.voiceColors());

    // A body of version 2 keeps the colours of its text and has pool 0; of
    // version 1 the palette replaces them.
    const QString layout = QLatin1String(voiceTableTestLayout);
    // The voice values alone, as they stand at the end of a table record, to be put behind
    // hand-made headers of the older versions.
    const QByteArray values = store([&](CSerializer& s) {
        for (int i = 0; i < 3; ++i)
            VoiceValues(0).serialize(s, 0);
    });
    // Version 2 goes from the layout straight to the voice count. Version 3 has the pool between
    // them.
    EXPECT_TRUE(load(i32(2) + str(layout) + i32(3) + values, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded.instrPool(), 0);
    EXPECT_EQ(loaded.voiceColors().at(1), QColor(QStringLiteral("#ff0000")));
    EXPECT_EQ(loaded.voiceColors().at(0), QColor(Qt::black));
    EXPECT_TRUE(load(i32(1) + str(layout) + i32(3) + values, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded.voiceColors(), loaded.defaultColors());
    EXPECT_TRUE(loaded.layoutXml().contains(QStringLiteral("_color=\"CC6600\"")));

    // A pool of 2 is refused in the same way as a version that is too new.
    EXPECT_THROW(load(i32(3) + str(layout) + i32(2) + i32(0), [&](CSerializer& s) { loaded.serialize(s); }),
                 WrongVersionException);
    // The first four bytes are the version, so mid(4) keeps the body and only the version changes
    // to 4.
    EXPECT_THROW(load(i32(4) + bytes.mid(4), [&](CSerializer& s) { loaded.serialize(s); }), WrongVersionException);

    // A damaged count or a truncated record leaves the table unchanged.
    const VoiceTable before = loaded;
    // The count promises a million values where three follow. That is damage, so load returns
    // false and nothing is thrown.
    EXPECT_FALSE(load(i32(3) + str(layout) + i32(0) + i32(1000000) + values, [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded, before);
    EXPECT_FALSE(load(bytes.left(bytes.size() - 10), [&](CSerializer& s) { loaded.serialize(s); }));
    EXPECT_EQ(loaded, before);
    EXPECT_EQ(loaded.voiceCount(), before.voiceCount());
}
