/*
 * Builds the voice table of many template indices and compares every voice with hand-written rows
 * of pitch range, type, accompaniment pattern and instrument set. No template file is read: a
 * loader passed to the steps makes a small layout in memory from a list of voices per staff, and
 * notes which name, pool, singing clef and melody staff it was asked for. One test walks all
 * indices the iterator yields and checks general rules, one checks the in-memory layouts against
 * the palette entries, and the others pin single indices. The last one feeds the steps a table
 * without voices and expects the fatal message.
 */
#include "document/VoiceTabTemplateIterator.h"
#include "document/VoiceTable.h"
#include "document/VoiceTableTemplateSteps.h"

#include "../FatalTest.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The voices per staff of each template file, as the compiled-in files have
// them.
QVector<int> stepsTestVoicesPerStaff(const QString& name)
{
    // Each entry lists the staves from top to bottom with their number of voices, so piano3Band
    // has eight staves and nine voices. Long rows use QVector<int>(10, 1) in parentheses, which
    // means ten staves of one voice; in braces it would mean two staves, with ten voices and one.
    static const QHash<QString, QVector<int>> staves = {
        { QStringLiteral("piano2"), { 1, 1 } },
        { QStringLiteral("piano3"), { 2, 1 } },
        { QStringLiteral("piano4"), { 2, 2 } },
        { QStringLiteral("piano8"), { 1, 1, 1, 1 } },
        { QStringLiteral("piano2ChordsBass"), { 1, 1, 1, 1 } },
        { QStringLiteral("piano3ChordsBass"), { 2, 1, 1, 1 } },
        { QStringLiteral("piano4ChordsBass"), { 2, 2, 1, 1 } },
        { QStringLiteral("stringTrio"), { 1, 1, 1 } },
        { QStringLiteral("stringQuartet"), { 1, 1, 1, 1 } },
        { QStringLiteral("stringOrchestra"), { 1, 1, 1, 1, 1 } },
        { QStringLiteral("brassQuartet"), { 1, 1, 1, 1 } },
        { QStringLiteral("windQuartet"), { 1, 1, 1, 1 } },
        { QStringLiteral("windQuintet"), { 1, 1, 1, 1, 1 } },
        { QStringLiteral("singleVoice"), { 1 } },
        { QStringLiteral("guitar"), { 2 } },
        { QStringLiteral("organ3"), { 1, 1, 1 } },
        { QStringLiteral("organ4"), { 2, 1, 1 } },
        { QStringLiteral("organ5"), { 2, 2, 1 } },
        { QStringLiteral("choir"), { 1, 1, 1, 1 } },
        { QStringLiteral("orchestra"), QVector<int>(10, 1) },
        { QStringLiteral("piano2Band"), QVector<int>(8, 1) },
        { QStringLiteral("piano3Band"), { 1, 1, 1, 1, 1, 2, 1, 1 } },
        { QStringLiteral("piano2String4"), QVector<int>(6, 1) },
        { QStringLiteral("piano2Wind4"), QVector<int>(6, 1) },
        { QStringLiteral("piano2String4Wind4"), QVector<int>(10, 1) },
        { QStringLiteral("piano2String5Wind5"), QVector<int>(12, 1) },
        { QStringLiteral("piano2Violin"), { 1, 1, 1 } },
        { QStringLiteral("piano2Clarinet"), { 1, 1, 1 } },
        { QStringLiteral("piano2ClarinetCello"), { 1, 1, 1, 1 } },
    };
    // A name that is not in the map gives an empty vector, and with it a layout without staves or
    // voices. The size checks of the tests then fail, not this lookup.
    return staves.value(name);
}

// A plain template file in memory: its staves with their voices, pool 0 and
// default values.
VoiceTable stepsTestPlainTable(const QString& name)
{
    const QVector<int> staves = stepsTestVoicesPerStaff(name);
    QString xml = QStringLiteral("<layout><distances><staffLines normal='1.8'/><systems top='8' between='5'/>"
                                 "</distances><staves>");
    // Every staff gets one sound element per voice, and these are what the table counts as voices.
    // For piano3 with { 2, 1 } that makes two elements in staff 0 and one in staff 1, three voices
    // in all.
    for (int s = 0; s < staves.size(); ++s) {
        xml += QStringLiteral("<staffLayout description='%1 %2'><notation defaultClef='treble'/>"
                              "<distances top='4' bottom='4'/>")
                   .arg(name)
                   .arg(s);
        for (int v = 0; v < staves.at(s); ++v)
            xml += QStringLiteral("<sound instr='1' volume='80'/>");
        xml += QStringLiteral("</staffLayout>");
    }
    xml += QStringLiteral("</staves></layout>");
    // The markup is written with single quotes to spare the escapes, and all of them are turned
    // into double quotes here. Text put into the layout must therefore not contain an apostrophe
    // of its own.
    xml.replace(QLatin1Char('\''), QLatin1Char('"'));
    VoiceTable table;
    table.setLayoutXml(xml);
    // The layout has to be set first, because voiceCount() is taken from it; the values must then
    // have exactly one entry per voice.
    table.setVoiceValues(QVector<VoiceValues>(table.voiceCount(), VoiceValues(0)));
    return table;
}

// What the steps asked the loader for.
struct StepsTestLoad
{
    // The starting values are ones the tests do not expect from a real request: pool is 0 or 1,
    // and singingClef is -1 when no singing staff is wanted. Were the loader not called, -1 and -2
    // would still stand here and the comparisons would fail.
    QString name;
    int pool = -1;
    int singingClef = -2;
    bool melodyStaff = false;
};

// Builds the table of an index on the in-memory files; the load it asked for
// into *load when given.
VoiceTable stepsTestBuild(const VoiceTabTemplateIndex& index, StepsTestLoad* load = nullptr)
{
    VoiceTable table;
    VoiceTableTemplateSteps(table, index)
        .build([load](VoiceTable& t, const QString& name, int pool, int singingClef, bool melodyStaff) {
            // The request is noted before the table is made, just as the steps passed it, so that
            // the tests can check the choice of file apart from the voices that result.
            if (load != nullptr)
                *load = { name, pool, singingClef, melodyStaff };
            t = stepsTestPlainTable(name);
            // The plain layout already is pool 0 without extra staves, so the variant is made only
            // when something differs from that. A singing or melody staff adds its voice in front
            // of the voices of the file, which shifts the indices of all keyboard voices.
            if (pool != 0 || singingClef >= 0 || melodyStaff)
                t.makeTemplateVariant(pool, singingClef, melodyStaff, false);
        });
    return table;
}

// One voice as the steps leave it: range, type, pattern, instruments.
struct StepsTestVoice
{
    int minPitch;
    int maxPitch;
    int type;
    const char* acc; // nullptr: the default pattern
    int instrSet;
};

// The rows are compared by position, so their order must be that of the voices in the table, with
// singing and melody staves first.
void stepsTestExpectVoices(const VoiceTable& table, const std::vector<StepsTestVoice>& expected)
{
    const QVector<VoiceValues>& values = table.voiceValues();
    // A wrong number of voices ends this helper before the loop could index past the expected
    // rows. It returns only from the helper; the calling test goes on with its next line.
    ASSERT_EQ(values.size(), int(expected.size()));
    for (int v = 0; v < values.size(); ++v) {
        const VoiceValues& value = values.at(v);
        const StepsTestVoice& want = expected.at(size_t(v));
        EXPECT_EQ(value.minPitch, want.minPitch) << "voice " << v;
        EXPECT_EQ(value.maxPitch, want.maxPitch) << "voice " << v;
        EXPECT_EQ(value.type, want.type) << "voice " << v;
        // The pattern is compared as literal text, so NUM=BASE and NUM=BASS in the rows are two
        // different expectations. A nullptr stands for whatever a default VoiceValues holds, which
        // keeps the rows valid if that default changes.
        EXPECT_EQ(value.acc, want.acc != nullptr ? QString::fromLatin1(want.acc) : VoiceValues().acc)
            << "voice " << v;
        // The set is a sum of bits. In the pop rows 1 is the keyboard, 2 the instrumental melody
        // and 4 the vocals, so 3 is keyboard with melody and 5 keyboard with vocals; 7 is all
        // three and also stands on generated voices.
        EXPECT_EQ(value.ensRecog.instrSet, want.instrSet) << "voice " << v;
        // The ensemble records follow.
        EXPECT_EQ(value.ensRecog.minPitch, want.minPitch) << "voice " << v;
        EXPECT_EQ(value.ensRecog.maxPitch, want.maxPitch) << "voice " << v;
        // The ensemble record must be active for every type, also for singing and generated
        // voices.
        EXPECT_TRUE(value.ensRecog.active) << "voice " << v;
    }
}

const int stepsTestEns = VoiceValues::Ensemble;
// Singing voices have this type in the rows of schemes 0 and 1, with set 7. In schemes 2 and 3 a
// singing voice is expected as an ensemble voice with the vocals bit 4 alone.
const int stepsTestSing = VoiceValues::Singing;
const int stepsTestAcc = VoiceValues::Acc;
const int stepsTestAccForMel = VoiceValues::AccForMel;

} // namespace

TEST(VoiceTableTemplateSteps, EveryTemplateFindsItsVoices)
{
    // All indices build without a step on a missing voice, each from a known
    // file in the index's pool; every range lies within the piano's.
    for (VoiceTabTemplateIterator it(RecogMethodInfo(), RecogInstrSet(1, true, 1)); !it.atEnd(); it.next()) {
        // Declared inside the loop, so that a request of the previous index cannot satisfy the
        // checks of this one.
        StepsTestLoad load;
        const VoiceTable table = stepsTestBuild(it.index(), &load);
        const VoiceTabTemplateIndex& x = it.index();
        // The seven numbers stand in the order in which the other tests pass them to
        // VoiceTabTemplateIndex, so a failing index can be copied from the message into a test of
        // its own.
        const QString where = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                                  .arg(x.scheme).arg(x.ensemble).arg(x.singing).arg(x.melodyKind)
                                  .arg(x.voiceRange).arg(x.variant).arg(x.instrMelody);
        // An unknown file name stops the whole test, while the checks below only report and let
        // the loop go on to the next index.
        ASSERT_FALSE(VoiceTable::templatePaletteEntries(load.name).isEmpty()) << qPrintable(where);
        // Schemes 0 and 1 work on pool 0, schemes 2 and 3 on pool 1. The next check makes sure
        // that the steps leave the table in the pool it was loaded with.
        EXPECT_EQ(load.pool, x.scheme >= 2 ? 1 : 0) << qPrintable(where);
        EXPECT_EQ(table.instrPool(), load.pool) << qPrintable(where);
        EXPECT_EQ(table.voiceValues().size(), table.voiceCount()) << qPrintable(where);
        for (const VoiceValues& v : table.voiceValues()) {
            EXPECT_LE(21, v.minPitch) << qPrintable(where);
            // The comparison is strict, so a range of a single pitch fails, while the outer limits
            // 21 and 108 are themselves allowed.
            EXPECT_LT(v.minPitch, v.maxPitch) << qPrintable(where);
            EXPECT_LE(v.maxPitch, 108) << qPrintable(where);
            EXPECT_EQ(v.ensRecog.minPitch, v.minPitch) << qPrintable(where);
            EXPECT_EQ(v.ensRecog.maxPitch, v.maxPitch) << qPrintable(where);
        }
    }
}

TEST(VoiceTableTemplateSteps, InMemoryFilesMatchTheColourTable)
{
    // The in-memory files of these tests have as many voices as the colour
    // table of the compiled-in files has entries.
    const QStringList names = { "piano2", "piano3", "piano4", "piano8", "piano2ChordsBass", "piano3ChordsBass",
                                "piano4ChordsBass", "stringTrio", "stringQuartet", "stringOrchestra",
                                "brassQuartet", "windQuartet", "windQuintet", "singleVoice", "guitar", "organ3",
                                "organ4", "organ5", "choir", "orchestra", "piano2Band", "piano3Band",
                                "piano2String4", "piano2Wind4", "piano2String4Wind4", "piano2String5Wind5",
                                "piano2Violin", "piano2Clarinet", "piano2ClarinetCello" };
    // The list repeats the keys of stepsTestVoicesPerStaff, so a template added there has to be
    // added here too or it stays unchecked. The expected rows of the other tests rest on these
    // counts.
    for (const QString& name : names) {
        EXPECT_EQ(stepsTestPlainTable(name).voiceCount(), VoiceTable::templatePaletteEntries(name).size())
            << qPrintable(name);
    }
}

TEST(VoiceTableTemplateSteps, PianoOneVoicePerStaff)
{
    StepsTestLoad load;
    const VoiceTable table = stepsTestBuild(VoiceTabTemplateIndex(0, 1, 1, 0, 0, 1, 0), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano2"));
    EXPECT_EQ(load.pool, 0);
    EXPECT_EQ(load.singingClef, -1);
    EXPECT_FALSE(load.melodyStaff);
    // The hands overlap: from 53 to 67 a note may go to either voice. With ensemble 0 below, the
    // overlap shrinks to 55 to 60.
    stepsTestExpectVoices(table, { { 53, 108, stepsTestEns, nullptr, 7 }, { 21, 67, stepsTestEns, nullptr, 7 } });
    for (const VoiceValues& v : table.voiceValues())
        EXPECT_FALSE(v.ensRecog.chords);

    // Ensemble 0 and the organ take the narrower ranges.
    stepsTestExpectVoices(stepsTestBuild(VoiceTabTemplateIndex(0, 0, 1, 0, 0, 1, 0)),
                          { { 55, 108, stepsTestEns, nullptr, 7 }, { 21, 60, stepsTestEns, nullptr, 7 } });
    stepsTestExpectVoices(stepsTestBuild(VoiceTabTemplateIndex(0, 10, 1, 0, 0, 1, 0)),
                          { { 55, 108, stepsTestEns, nullptr, 7 },
                            { 36, 60, stepsTestEns, nullptr, 7 },
                            { 21, 60, stepsTestEns, nullptr, 7 } });
}

TEST(VoiceTableTemplateSteps, PopTenorInItsOwnStaffWithMelodyStaff)
{
    StepsTestLoad load;
    const VoiceTable table = stepsTestBuild(VoiceTabTemplateIndex(2, 1, 4, 0, 3, 1, 2), &load);
    // The file has only two voices, yet four are expected: the singing staff becomes voice 0 and
    // the melody staff voice 1, which leaves the piano's hands at 2 and 3.
    EXPECT_EQ(load.name, QStringLiteral("piano2"));
    EXPECT_EQ(load.pool, 1);
    EXPECT_EQ(load.singingClef, 2);
    EXPECT_TRUE(load.melodyStaff);
    // Each part listens to its own bit here: vocals 4, melody 2, piano 1. The left hand ends at 55
    // in this scheme, against 67 for the same piano in scheme 0.
    stepsTestExpectVoices(table, { { 43, 74, stepsTestEns, nullptr, 4 },
                                   { 21, 108, stepsTestEns, nullptr, 2 },
                                   { 53, 108, stepsTestEns, nullptr, 1 },
                                   { 21, 55, stepsTestEns, nullptr, 1 } });
    const VoiceValues& singing = table.voiceValues().at(0);
    EXPECT_EQ(singing.ensRecog.instrGroup, 0);
    // Octaves only for an integrated voice.
    EXPECT_FALSE(singing.ensRecog.oct);
}

TEST(VoiceTableTemplateSteps, IntegratedSingingVoice)
{
    // Tenor integrated into the piano: piano3, the singing voice over the
    // right hand, which is its lower accompaniment.
    StepsTestLoad load;
    const VoiceTable tenor = stepsTestBuild(VoiceTabTemplateIndex(2, 1, 5, 0, 3, 5, 1), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano3"));
    // No staff is added for an integrated voice. It takes the first of the two voices that piano3
    // has in its upper staff, which is why the file with one voice more is chosen.
    EXPECT_EQ(load.singingClef, -1);
    stepsTestExpectVoices(tenor, { { 43, 74, stepsTestEns, nullptr, 4 },
                                   { 53, 108, stepsTestEns, nullptr, 1 },
                                   { 21, 55, stepsTestEns, nullptr, 1 } });
    const QVector<VoiceValues>& v = tenor.voiceValues();
    // Group 1 marks the singing voice that shares a staff with the keyboard; the tenor in its own
    // staff has group 0.
    EXPECT_EQ(v.at(0).ensRecog.instrGroup, 1);
    EXPECT_TRUE(v.at(0).ensRecog.oct);
    EXPECT_EQ(v.at(0).ensRecog.octNums, 1);
    EXPECT_FALSE(v.at(0).ensRecog.accLowerVoice);
    EXPECT_FALSE(v.at(0).ensRecog.chords);
    // Only the voice directly below the singing voice carries this mark. The partner list further
    // down agrees: voice 1 points to voice 0, and the other two have -1.
    EXPECT_TRUE(v.at(1).ensRecog.accLowerVoice);
    EXPECT_FALSE(v.at(2).ensRecog.accLowerVoice);
    // Variant 5: chords on both keyboard voices.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(v.at(i).ensRecog.chords);
        EXPECT_EQ(v.at(i).ensRecog.chordsMaxTones, 3);
        EXPECT_EQ(v.at(i).ensRecog.chordsMaxInterval, 9);
        EXPECT_EQ(v.at(i).ensRecog.chordsOnlyDurMin, 8);
    }
    // The voice data reaches the ensemble partners of the recognition.
    EXPECT_EQ(tenor.ensemblePartners(), QVector<int>({ -1, 0, -1 }));

    // Soprano: no octave. With the melody integrated as well, the keyboard
    // has the melody bit but no vocals bit.
    const VoiceTable soprano = stepsTestBuild(VoiceTabTemplateIndex(2, 1, 5, 0, 1, 5, 3));
    // Compared with the tenor index, only the voice range changes from 3 to 1 and the last number
    // from 1 to 3. The first switches the octave off, the second raises the keyboard set from 1 to
    // 3.
    EXPECT_FALSE(soprano.voiceValues().at(0).ensRecog.oct);
    EXPECT_EQ(soprano.voiceValues().at(0).minPitch, 55);
    EXPECT_EQ(soprano.voiceValues().at(1).ensRecog.instrSet, 3);
    EXPECT_EQ(soprano.voiceValues().at(2).ensRecog.instrSet, 3);

    // Two voices per staff: piano4, the right hand's one voice under the
    // singing voice gets the two-tone chords without the long-note rule.
    const VoiceTable twoPerStaff = stepsTestBuild(VoiceTabTemplateIndex(2, 1, 5, 0, 4, 2, 1), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano4"));
    const QVector<VoiceValues>& w = twoPerStaff.voiceValues();
    // Voice 0 sings in the bass range, voice 1 is what remains of the right hand, and voices 2 and
    // 3 are the left hand, both reaching down to 21.
    EXPECT_EQ(w.at(0).minPitch, 35);
    EXPECT_TRUE(w.at(0).ensRecog.oct);
    EXPECT_TRUE(w.at(1).ensRecog.chords);
    EXPECT_EQ(w.at(1).ensRecog.chordsMaxTones, 2);
    EXPECT_EQ(w.at(1).ensRecog.chordsMaxInterval, 12);
    EXPECT_FALSE(w.at(1).ensRecog.chordsOnlyLongDur);
    EXPECT_FALSE(w.at(2).ensRecog.chords);
    EXPECT_EQ(w.at(2).minPitch, 21);
    EXPECT_EQ(w.at(3).minPitch, 21);

    // Not integrated (singing 5 in the pop scheme without an octaved
    // integration): the keyboard recognises the vocals itself.
    const VoiceTable strings = stepsTestBuild(VoiceTabTemplateIndex(2, 5, 5, 0, 0, 0, 1));
    // Without a voice that takes the singing, no voice may drop the vocals bit: 1 for the
    // instrument plus 4 for the vocals gives 5 on every voice.
    for (const VoiceValues& value : strings.voiceValues())
        EXPECT_EQ(value.ensRecog.instrSet, 5);
}

TEST(VoiceTableTemplateSteps, KeyboardChordsByVariant)
{
    // Chord options on every second keyboard voice (variants 3, 4) or on
    // all (5, 6).
    struct Case
    {
        int variant;
        // One flag per voice in table order. Variants 3 and 4 start with the first voice of each
        // pair, so voices 0 and 2 have chords and voices 1 and 3 have none.
        std::vector<bool> chords;
        int maxTones;
        int maxInterval;
        int durMin;
    };
    const std::vector<Case> cases = {
        { 1, { false, false, false, false }, 3, 9, 8 },
        { 3, { true, false, true, false }, 2, 4, 4 },
        { 4, { true, false, true, false }, 3, 9, 8 },
        { 5, { true, true, true, true }, 3, 9, 8 },
        { 6, { true, true, true, true }, 4, 12, 8 },
    };
    for (const Case& c : cases) {
        // Piano four hands: two voices per hand.
        const VoiceTable table = stepsTestBuild(VoiceTabTemplateIndex(0, 2, 1, 0, 0, c.variant, 0));
        const QVector<VoiceValues>& v = table.voiceValues();
        ASSERT_EQ(v.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v.at(i).ensRecog.chords, c.chords.at(size_t(i))) << c.variant << " voice " << i;
            // The limits are compared only where chords are on. Variant 1 has them nowhere, so its
            // row checks the flags alone.
            if (c.chords.at(size_t(i))) {
                EXPECT_EQ(v.at(i).ensRecog.chordsMaxTones, c.maxTones) << c.variant;
                EXPECT_EQ(v.at(i).ensRecog.chordsMaxInterval, c.maxInterval) << c.variant;
                EXPECT_EQ(v.at(i).ensRecog.chordsOnlyDurMin, c.durMin) << c.variant;
            }
        }
        // The two inner voices show where the hands part: voice 1 still has the lower limit of the
        // right hand, voice 2 already the upper limit of the left.
        EXPECT_EQ(v.at(1).minPitch, 53);
        EXPECT_EQ(v.at(2).maxPitch, 67);
    }
    // The pop organ with two voices per hand: no chords in notation 2, the
    // pedal's own range.
    StepsTestLoad load;
    const VoiceTable organ = stepsTestBuild(VoiceTabTemplateIndex(2, 11, 3, 0, 0, 2, 1), &load);
    EXPECT_EQ(load.name, QStringLiteral("organ5"));
    // The staves of organ5 hold 2, 2 and 1 voices, so the pedal is voice 4. The lower manual stops
    // at 36, and only the pedal goes down to 21.
    stepsTestExpectVoices(organ, { { 53, 108, stepsTestEns, nullptr, 1 },
                                   { 53, 108, stepsTestEns, nullptr, 1 },
                                   { 36, 55, stepsTestEns, nullptr, 1 },
                                   { 36, 55, stepsTestEns, nullptr, 1 },
                                   { 21, 52, stepsTestEns, nullptr, 1 } });
}

TEST(VoiceTableTemplateSteps, ChordsAndBassRow)
{
    // Pop piano with chords and bass, singing alto in its own staff, melody
    // integrated: the keyboard voices get the accompaniment and melody bits,
    // chords and bass are generated.
    StepsTestLoad load;
    const VoiceTable table = stepsTestBuild(VoiceTabTemplateIndex(2, 3, 4, 0, 2, 3, 3), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano2ChordsBass"));
    EXPECT_EQ(load.singingClef, 1);
    // The singing staff comes first and the four voices of the file follow. The alto runs from 50
    // to 81 here, five wider at each end than the 55 to 76 of the singing alto in scheme 1.
    stepsTestExpectVoices(table, { { 50, 81, stepsTestEns, nullptr, 4 },
                                   { 53, 108, stepsTestEns, nullptr, 3 },
                                   { 21, 55, stepsTestEns, nullptr, 3 },
                                   { 55, 78, stepsTestAcc, "D=2/1,1234", 7 },
                                   { 36, 47, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 } });
    // Every second voice is counted from the first keyboard voice, not from voice 0. With the
    // singing staff in front, variant 3 thus gives chords to voice 1 and none to voice 2.
    EXPECT_TRUE(table.voiceValues().at(1).ensRecog.chords);
    EXPECT_FALSE(table.voiceValues().at(2).ensRecog.chords);

    // Integrated tenor: piano3ChordsBass, chords and bass after the three
    // keyboard voices; the pop sets stop before them.
    const VoiceTable integrated = stepsTestBuild(VoiceTabTemplateIndex(2, 3, 5, 0, 3, 1, 1), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano3ChordsBass"));
    // The same five voices in number as above, but from the file alone: two in the upper staff,
    // then left hand, chords and bass. The two generated voices keep set 7 although the keyboard
    // is narrowed to 1.
    stepsTestExpectVoices(integrated, { { 43, 74, stepsTestEns, nullptr, 4 },
                                        { 53, 108, stepsTestEns, nullptr, 1 },
                                        { 21, 55, stepsTestEns, nullptr, 1 },
                                        { 55, 78, stepsTestAcc, "D=2/1,1234", 7 },
                                        { 36, 47, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 } });
}

TEST(VoiceTableTemplateSteps, HolisticPianoChordsBassRow)
{
    // Harmony tones with a singing staff: piano2ChordsBass, no accompaniment
    // for the melody.
    StepsTestLoad load;
    const VoiceTable tones = stepsTestBuild(VoiceTabTemplateIndex(1, 21, 2, 6, 1, 7, 0), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano2ChordsBass"));
    EXPECT_EQ(load.singingClef, 0);
    // The variant selects the patterns of both hands, while chords and bass have the same rows for
    // variants 7 and 9. The left hand's 1/4 of variant 7 becomes 1/8 for variant 9 and 1/16 for
    // variant 10 in the tables below.
    stepsTestExpectVoices(tones, { { 60, 81, stepsTestSing, nullptr, 7 },
                                   { 60, 108, stepsTestAcc, "NUM=MIN,D=1/2,12", 7 },
                                   { 36, 60, stepsTestAcc, "NUM=BASS,D=1/4,1,2,3,4,3,2", 7 },
                                   { 55, 78, stepsTestAcc, "D=2/1,1234", 7 },
                                   { 36, 47, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 } });
    const VoiceSingingRecog& singing = tones.voiceValues().at(0).singingRecog;
    EXPECT_EQ(singing.volThreshF, 1.0);
    EXPECT_EQ(singing.details, 20);
    EXPECT_FALSE(singing.oct);

    // Melody with its accompaniment: piano3ChordsBass, the right hand's
    // second voice accompanies the melody.
    const VoiceTable melody = stepsTestBuild(VoiceTabTemplateIndex(1, 21, 1, 3, 0, 9, 0), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano3ChordsBass"));
    // Voices 0 and 1 share the upper staff and the same range. The first is recognised as melody,
    // the second fills in below it under the limits checked further down.
    stepsTestExpectVoices(melody, { { 55, 108, stepsTestEns, nullptr, 7 },
                                    { 55, 108, stepsTestAccForMel, nullptr, 7 },
                                    { 36, 60, stepsTestAcc, "NUM=BASS,D=1/8,1,2,3,4,3,2", 7 },
                                    { 55, 78, stepsTestAcc, "D=2/1,1234", 7 },
                                    { 36, 47, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 } });
    EXPECT_TRUE(melody.voiceValues().at(0).ensRecog.character);
    EXPECT_EQ(melody.voiceValues().at(0).ensRecog.charactPerc, 70);
    const VoiceAccForMelParams& af = melody.voiceValues().at(1).accForMel;
    EXPECT_EQ(af.maxTones, 3);
    EXPECT_EQ(af.maxInterval, 9);
    EXPECT_TRUE(af.onlyLongDur);
    EXPECT_EQ(af.onlyDurMin, 8);
    EXPECT_TRUE(melody.isMelodyWithAccStaff(0));

    // Singing as the melody, bass range, octaved, in pool 0.
    const VoiceTable bass = stepsTestBuild(VoiceTabTemplateIndex(1, 22, 1, 5, 4, 10, 0), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano3"));
    // No singing staff is asked for (singing is 1), so the melody voice of piano3 itself becomes
    // the singing voice and takes the bass range 40 to 64 in place of the right hand's 55 to 108.
    stepsTestExpectVoices(bass, { { 40, 64, stepsTestSing, nullptr, 7 },
                                  { 55, 108, stepsTestAccForMel, nullptr, 7 },
                                  { 36, 60, stepsTestAcc, "NUM=BASS,D=1/16,1,2,3,4,3,2,1,2", 7 } });
    EXPECT_TRUE(bass.voiceValues().at(0).singingRecog.oct);
    EXPECT_EQ(bass.voiceValues().at(0).singingRecog.octNums, 1);
    EXPECT_EQ(bass.voiceValues().at(1).accForMel.maxTones, 4);
    EXPECT_EQ(bass.voiceValues().at(1).accForMel.maxInterval, 12);
}

TEST(VoiceTableTemplateSteps, HolisticQuartetRows)
{
    // String quartet, pop pool, the first violin sings in bass range.
    const VoiceTable strings = stepsTestBuild(VoiceTabTemplateIndex(3, 23, 1, 5, 4, 11, 0));
    // Only the first violin changes: it takes the pop bass range 35 to 69 and the vocals bit. The
    // other three keep their string ranges and are generated.
    stepsTestExpectVoices(strings, { { 35, 69, stepsTestEns, nullptr, 4 },
                                     { 55, 84, stepsTestAcc, "NUM=BASS,D=1/2,3,4", 7 },
                                     { 48, 77, stepsTestAcc, "NUM=BASS,D=1/2,2,3", 7 },
                                     { 36, 65, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 } });
    EXPECT_EQ(strings.voiceValues().at(0).ensRecog.instrGroup, 1);
    EXPECT_TRUE(strings.voiceValues().at(0).ensRecog.oct);

    // Wind quartet playing harmony tones, fast motion.
    StepsTestLoad load;
    const VoiceTable winds = stepsTestBuild(VoiceTabTemplateIndex(1, 24, 1, 6, 0, 13, 0), &load);
    EXPECT_EQ(load.name, QStringLiteral("windQuartet"));
    // With harmony tones no voice is recognised, all four are generated. Against variant 11 of the
    // string quartet, the second and third voice move in 1/8 and 1/4 instead of 1/2, while the
    // lowest stays the same.
    stepsTestExpectVoices(winds, { { 55, 96, stepsTestAcc, "NUM=BASS,D=1/2,5", 7 },
                                   { 50, 82, stepsTestAcc, "NUM=BASS,D=1/8,3,4", 7 },
                                   { 48, 77, stepsTestAcc, "NUM=BASS,D=1/4,2,3", 7 },
                                   { 34, 60, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 } });

    // Choir with a singing staff: the soprano is the melody.
    const VoiceTable choir = stepsTestBuild(VoiceTabTemplateIndex(1, 27, 2, 3, 2, 0, 0));
    // The added staff holds the singing alto, and the four choir voices follow. Only the soprano
    // among them is recognised; alto, tenor and bass are generated.
    stepsTestExpectVoices(choir, { { 55, 76, stepsTestSing, nullptr, 7 },
                                   { 55, 81, stepsTestEns, nullptr, 7 },
                                   { 55, 76, stepsTestAcc, "NUM=BASS,D=1/2,3", 7 },
                                   { 48, 69, stepsTestAcc, "NUM=BASS,D=1/2,2", 7 },
                                   { 40, 64, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 } });
}

TEST(VoiceTableTemplateSteps, HolisticOrchestraRow)
{
    const std::vector<StepsTestVoice> accompaniment = {
        { 60, 96, stepsTestAcc, "NUM=BASS,D=1/2,45", 7 },  { 59, 89, stepsTestAcc, "NUM=BASS,D=1/2,23", 7 },
        { 34, 60, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 },   { 48, 77, stepsTestAcc, "NUM=BASE,D=1/2,12", 7 },
        { 55, 84, stepsTestAcc, "NUM=BASE,D=1/2,34", 7 },
    };
    // The first violin is left out here because it is the one voice in which the two cases differ.
    const std::vector<StepsTestVoice> strings = {
        { 55, 84, stepsTestAcc, "NUM=BASS,D=1/8,3,4", 7 }, { 48, 77, stepsTestAcc, "NUM=BASS,D=1/4,2,3", 7 },
        { 36, 65, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 },   { 24, 48, stepsTestAcc, "NUM=BASS,D=2/1,1", 7 },
    };
    // Pop pool, instrumental melody in the first violin.
    std::vector<StepsTestVoice> melody = accompaniment;
    // The order of these two calls matters: five accompanying voices, then the first violin as
    // voice 5, then the four lower strings, which makes the ten voices of the orchestra file.
    melody.push_back({ 55, 107, stepsTestEns, nullptr, 2 });
    melody.insert(melody.end(), strings.begin(), strings.end());
    const VoiceTable pop = stepsTestBuild(VoiceTabTemplateIndex(3, 25, 1, 4, 0, 0, 0));
    stepsTestExpectVoices(pop, melody);
    EXPECT_TRUE(pop.voiceValues().at(5).ensRecog.character);
    EXPECT_EQ(pop.voiceValues().at(5).ensRecog.charactPerc, 70);

    // Harmony tones: the first violin is generated too.
    std::vector<StepsTestVoice> tones = accompaniment;
    // The violin keeps its range 55 to 107, but changes from ensemble to generated and from set 2
    // to 7.
    tones.push_back({ 55, 107, stepsTestAcc, "NUM=BASS,D=1/2,5", 7 });
    tones.insert(tones.end(), strings.begin(), strings.end());
    stepsTestExpectVoices(stepsTestBuild(VoiceTabTemplateIndex(1, 25, 1, 6, 0, 0, 0)), tones);
}

TEST(VoiceTableTemplateSteps, HolisticBandRow)
{
    const char* const drums = "NUM=BASS,D=1/4,1,D=1/8,1,1,D=1/4,1,D=1/8,1,D=1/16,1,1";
    // Harmony tones in the right hand: piano2Band.
    StepsTestLoad load;
    const VoiceTable tones = stepsTestBuild(VoiceTabTemplateIndex(1, 26, 1, 6, 0, 10, 0), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano2Band"));
    // Voices 5 and 6 are the piano's hands and follow the variant. The others have the same rows
    // in the second case, although scheme and variant differ there.
    stepsTestExpectVoices(tones, { { 55, 84, stepsTestAcc, "NUM=BASE,D=1/2,34", 7 },
                                   { 49, 81, stepsTestAcc, "NUM=BASE,D=1/4,1,2", 7 },
                                   { 55, 78, stepsTestAcc, "D=2/1,1234", 7 },
                                   { 48, 72, stepsTestAcc, "D=1/16,1,2,3,4,3,2,1,2", 7 },
                                   { 48, 72, stepsTestAcc, "NUM=MIN,D=1/8,1,2,123,1", 7 },
                                   { 60, 108, stepsTestAcc, "NUM=MIN,D=1/2,1234", 7 },
                                   { 36, 60, stepsTestAcc, "NUM=BASS,D=1/16,1,2,3,4,3,2,1,2", 7 },
                                   { 36, 60, stepsTestAcc, drums, 7 } });

    // Pop pool, a singing staff and the melody with its accompaniment:
    // piano3Band under the singing staff.
    const VoiceTable melody = stepsTestBuild(VoiceTabTemplateIndex(3, 26, 2, 3, 2, 8, 0), &load);
    EXPECT_EQ(load.name, QStringLiteral("piano3Band"));
    EXPECT_EQ(load.pool, 1);
    EXPECT_EQ(load.singingClef, 1);
    // Ten voices: the singing staff plus the nine of piano3Band. The melody has set 3, keyboard
    // and melody, because the vocals are taken by the singing staff.
    stepsTestExpectVoices(melody, { { 50, 81, stepsTestEns, nullptr, 4 },
                                    { 55, 84, stepsTestAcc, "NUM=BASE,D=1/2,34", 7 },
                                    { 49, 81, stepsTestAcc, "NUM=BASE,D=1/4,1,2", 7 },
                                    { 55, 78, stepsTestAcc, "D=2/1,1234", 7 },
                                    { 48, 72, stepsTestAcc, "D=1/16,1,2,3,4,3,2,1,2", 7 },
                                    { 48, 72, stepsTestAcc, "NUM=MIN,D=1/8,1,2,123,1", 7 },
                                    { 55, 108, stepsTestEns, nullptr, 3 },
                                    { 55, 108, stepsTestAccForMel, nullptr, 7 },
                                    { 36, 60, stepsTestAcc, "NUM=BASS,D=1/8,1,2,3,4,3,2", 7 },
                                    { 36, 60, stepsTestAcc, drums, 7 } });
    // The accompaniment of the melody is voice 7: one singing voice, five band voices and the
    // melody stand before it. Variant 8 gives the limit 4, where variant 9 gave 8.
    EXPECT_EQ(melody.voiceValues().at(7).accForMel.onlyDurMin, 4);
}

TEST(VoiceTableTemplateSteps, PianoWithInstruments)
{
    // Timbre recognition: the instruments by family, the keyboard as piano.
    const VoiceTable big = stepsTestBuild(VoiceTabTemplateIndex(0, 15, 2, 0, 1, 5, 0));
    // One singing voice, five winds, five strings and the two hands of the piano make thirteen.
    // The bits separate families here: 4 for the winds, 2 for the strings and 1 for the piano,
    // while the singing voice keeps 7.
    std::vector<StepsTestVoice> expected = { { 60, 81, stepsTestSing, nullptr, 7 },
                                             { 60, 96, stepsTestEns, nullptr, 4 },
                                             { 59, 89, stepsTestEns, nullptr, 4 },
                                             { 50, 82, stepsTestEns, nullptr, 4 },
                                             { 48, 77, stepsTestEns, nullptr, 4 },
                                             { 34, 60, stepsTestEns, nullptr, 4 },
                                             { 55, 107, stepsTestEns, nullptr, 2 },
                                             { 55, 84, stepsTestEns, nullptr, 2 },
                                             { 48, 77, stepsTestEns, nullptr, 2 },
                                             { 36, 65, stepsTestEns, nullptr, 2 },
                                             { 24, 48, stepsTestEns, nullptr, 2 },
                                             { 53, 108, stepsTestEns, nullptr, 1 },
                                             { 21, 67, stepsTestEns, nullptr, 1 } };
    stepsTestExpectVoices(big, expected);

    // The violin's double stops.
    const VoiceTable violin = stepsTestBuild(VoiceTabTemplateIndex(0, 18, 1, 2, 0, 1, 0));
    stepsTestExpectVoices(violin, { { 55, 107, stepsTestEns, nullptr, 2 },
                                    { 53, 108, stepsTestEns, nullptr, 1 },
                                    { 21, 67, stepsTestEns, nullptr, 1 } });
    // The chords come from the fourth index number: 2 switches them on for the violin, and the
    // same index with 1 leaves them off. Variant 1 is the one without keyboard chords.
    EXPECT_TRUE(violin.voiceValues().at(0).ensRecog.chords);
    EXPECT_EQ(violin.voiceValues().at(0).ensRecog.chordsMaxInterval, 11);
    EXPECT_FALSE(stepsTestBuild(VoiceTabTemplateIndex(0, 18, 1, 1, 0, 1, 0)).voiceValues().at(0).ensRecog.chords);

    // Guitar chords by difficulty; the single voice without steps beyond its range.
    const VoiceTable guitar = stepsTestBuild(VoiceTabTemplateIndex(0, 9, 1, 0, 0, 10, 0));
    // Variant 10 allows chords up to an interval of 19 on the second guitar voice, while variant 7
    // leaves the first voice without any.
    EXPECT_EQ(guitar.voiceValues().at(1).ensRecog.chordsMaxInterval, 19);
    EXPECT_EQ(guitar.voiceValues().at(1).minPitch, 40);
    EXPECT_FALSE(stepsTestBuild(VoiceTabTemplateIndex(0, 9, 1, 0, 0, 7, 0)).voiceValues().at(0).ensRecog.chords);
    StepsTestLoad load;
    stepsTestExpectVoices(stepsTestBuild(VoiceTabTemplateIndex(0, 13, 0, 0, 0, 0, 0), &load),
                          { { 21, 108, stepsTestEns, nullptr, 7 } });
    EXPECT_EQ(load.name, QStringLiteral("singleVoice"));
}

TEST(VoiceTableTemplateSteps, PatternsByVariant)
{
    // The same text is expected for the left hand in the piano3ChordsBass table of variant 9, so a
    // change of this pattern has to be made in both places.
    EXPECT_EQ(VoiceTableTemplateSteps::leftHandPattern(9), QStringLiteral("NUM=BASS,D=1/8,1,2,3,4,3,2"));
    // A variant without a pattern yields an empty string, not a neighbouring variant's pattern.
    // The two functions cover different variants: 9 has a left hand pattern but no harmony tones.
    EXPECT_TRUE(VoiceTableTemplateSteps::leftHandPattern(6).isEmpty());
    EXPECT_EQ(VoiceTableTemplateSteps::harmonyTonePattern(8), QStringLiteral("NUM=MIN,D=1/2,123"));
    EXPECT_TRUE(VoiceTableTemplateSteps::harmonyTonePattern(9).isEmpty());
    const VoiceAccForMelParams seven = VoiceTableTemplateSteps::accForMelParams(7);
    // Variant 7 has the tightest limits, 2 tones within 4. Variant 9 allows 3 within 9 and variant
    // 10 allows 4 within 12; variant 11 falls back to the default parameters.
    EXPECT_EQ(seven.maxTones, 2);
    EXPECT_EQ(seven.maxInterval, 4);
    EXPECT_EQ(seven.onlyDurMin, 4);
    EXPECT_EQ(VoiceTableTemplateSteps::accForMelParams(11), VoiceAccForMelParams());
}

TEST(VoiceTableTemplateStepsDeathTest, StepOnAMissingVoiceIsFatal)
{
    // The loader is written out here because stepsTestBuild would supply the four voices of the
    // quartet. It hands back an empty table instead, so a step finds no voice to work on, and the
    // message must name the template that was asked for.
    VoiceTable table;
    EXPECT_FATAL(VoiceTableTemplateSteps(table, VoiceTabTemplateIndex(0, 5, 1, 0, 0, 0, 0))
                     .build([](VoiceTable& t, const QString&, int, int, bool) { t = VoiceTable(); }),
                 "VoiceTableTemplateSteps::build - Template 'stringQuartet' has no voice 1");
}
