/*
 * Checks that a VoiceTable keeps its staves, sounds, colours and values on the way through a
 * template file or a voice data text, and that refused input leaves it as it was. Two builders
 * make the source tables from a layout text; some tests save and load them in a temporary folder,
 * while others cut the JSON out of the voice data text, alter it and hand it to applyVoiceData.
 * Whether voice data were saved decides what a load gives: the saved colours and values, or
 * palette colours and the defaults of the pool asked for. The last tests cover the choice of a
 * template file by language and the palette entries per template name.
 */
#include "document/VoiceColorPalette.h"
#include "document/VoiceTable.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Compared as a whole with the error text, so wording and spacing must match exactly. The umlaut
// is why the comparison goes through QString::fromUtf8.
const char* const voiceTableFilesIncompatible =
    "Die zu ladende Vorlage ist mit dem aktuellen Projekt nicht kompatibel, weil sie auf abweichenden "
    "Instrumenten im Tonteppich basiert. Legen Sie ggf. das Projekt mit einer anderen Einstellung an, um die "
    "Vorlage laden zu können.";

// Pool 1. Two staves: "Chor" (bass clef) with two sounds, "Orgel" with one; a third
// staff "Drei" with three sounds is added when asked.
VoiceTable voiceTableFilesTable(bool withThreeVoices)
{
    // Single quotes spare the escapes here and become double quotes before the text is used, so no
    // name in this layout may contain an apostrophe.
    QString xml = QStringLiteral(
        "<layout><distances><staffLines small='1.2' normal='1.8' pageObj='1.8'/><systems top='8' between='5'/>"
        "</distances><staves>"
        "<staffLayout description='Chor'><notation defaultClef='bass'/><distances top='4' bottom='5'/>"
        "<instrument name='Chor' abbrev='Ch.'><name>Chor</name><abbrev>Ch.</abbrev></instrument>"
        "<sound instr='53' volume='90'/><sound instr='54' volume='70'/></staffLayout>"
        "<staffLayout description='Orgel'><notation defaultClef='treble'/><distances top='5' bottom='4'/>"
        "<instrument name='Orgel' abbrev='Org.'><name>Orgel</name><abbrev>Org.</abbrev></instrument>"
        "<sound instr='19' volume='80'/></staffLayout>");
    // Appended after the other two staves, so voices 0 to 2 keep their numbers and the sounds of
    // this staff become voices 3, 4 and 5.
    if (withThreeVoices)
        xml += QStringLiteral("<staffLayout description='Drei'><notation defaultClef='treble'/>"
                              "<distances top='4' bottom='4'/>"
                              "<instrument name='Drei' abbrev='D.'><name>Drei</name><abbrev>D.</abbrev></instrument>"
                              "<sound instr='1' volume='80'/><sound instr='2' volume='80'/>"
                              "<sound instr='3' volume='80'/></staffLayout>");
    xml += QStringLiteral("</staves></layout>");
    xml.replace(QLatin1Char('\''), QLatin1Char('"'));
    VoiceTable table;
    table.setDefaultLayout(1, 1);
    table.setLayoutXml(xml);
    // Must follow setLayoutXml, because the number of values is taken from the layout: 3 voices,
    // or 2 + 1 + 3 = 6 with the third staff.
    table.setVoiceValues(QVector<VoiceValues>(table.voiceCount(), VoiceValues(1)));
    return table;
}

// A table with pool 1, own colours and values that differ from the defaults.
VoiceTable voiceTableFilesDataTable()
{
    VoiceTable table = voiceTableFilesTable(false);
    // One colour for each of the three voices. They are set apart from the palette so that a load
    // can show where its colours came from.
    table.setColors({ QColor(QStringLiteral("#123456")), QColor(QStringLiteral("#abcdef")), QColor(Qt::black) });
    QVector<VoiceValues> values(3, VoiceValues(1));
    values[0].minPitch = 40;
    values[0].maxPitch = 70;
    values[1].type = VoiceValues::Acc;
    values[1].acc = QStringLiteral("NUM=BASS,D=1/4,1");
    // The voice data leave this flag out, so an inactive voice in the source shows that a reading
    // brings it back active.
    values[2].active = false;
    values[2].ensRecog.instrSet = 4;
    // Runs after the last change to the fields. Tests that change minPitch or the active flag do
    // the same before they store or compare the values.
    for (VoiceValues& value : values)
        value.syncEnsRecog();
    table.setVoiceValues(values);
    return table;
}

// The JSON array of a voice data text (after marker and line feed).
QJsonArray voiceTableFilesArray(const VoiceTable& table)
{
    const QString text = table.voiceDataText();
    // The + 1 skips the line feed after the marker. Text that does not parse gives an empty array
    // here, so callers notice it by the size, not by an error.
    return QJsonDocument::fromJson(text.mid(table.voicesMarker().size() + 1).toUtf8()).array();
}

} // namespace

// Saved without voice data, the file holds only the layout. The source's own colours, pitches,
// accompaniment and inactive voice must therefore be gone after loading.
TEST(VoiceTableFiles, PlainScoreFileGivesPaletteColoursAndDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chor.zrdx"));
    const VoiceTable source = voiceTableFilesDataTable();
    QString error;
    ASSERT_TRUE(source.saveTemplate(path, false, error)) << error.toStdString();
    ASSERT_TRUE(QFileInfo(path).isFile());

    // The source is of pool 1, yet loading for pool 0 works too: without voice data in the file
    // there is no pool that could conflict with the one asked for.
    for (int pool : { 0, 1 }) {
        VoiceTable loaded;
        QString layoutText;
        ASSERT_TRUE(loaded.loadTemplate(path, pool, error, &layoutText)) << error.toStdString();
        // The cleaned layout as read; the table's text then carries the colours.
        EXPECT_TRUE(layoutText.contains(QStringLiteral("description=\"Chor\"")));
        // The colours are not part of what was read. The table puts them into its layout text
        // afterwards, which is why the two texts differ in this attribute.
        EXPECT_FALSE(layoutText.contains(QStringLiteral("_color")));
        EXPECT_TRUE(loaded.layoutXml().contains(QStringLiteral("_color")));
        EXPECT_EQ(loaded.staffDescrs(), source.staffDescrs());
        EXPECT_EQ(loaded.voicesPerStaff(), QVector<int>({ 2, 1 }));
        EXPECT_TRUE(loaded.staffClefs().at(0).IsBass());
        EXPECT_TRUE(loaded.staffClefs().at(1).IsTreble());
        EXPECT_EQ(loaded.voiceSounds().at(0).instr, 53);
        EXPECT_EQ(loaded.voiceSounds().at(1).instr, 54);
        EXPECT_EQ(loaded.voiceSounds().at(2).instr, 19);
        EXPECT_EQ(loaded.voiceSounds().at(0).volume, 90);
        const QVector<QColor>& palette = voiceColorPalette();
        // Palette colours go by voice number across the staves, not per staff: the organ is the
        // first voice of its staff but voice 2 of the table, and gets entry 2.
        EXPECT_EQ(loaded.voiceColors(), QVector<QColor>({ palette.at(0), palette.at(1), palette.at(2) }));
        EXPECT_EQ(loaded.instrPool(), pool);
        // Full comparison with the defaults: the 40 to 70 pitch range of voice 0 and the
        // instrument set 4 of voice 2 must not have come through.
        EXPECT_EQ(loaded.voiceValues(), QVector<VoiceValues>(3, VoiceValues(pool)));
        for (const VoiceValues& values : loaded.voiceValues())
            EXPECT_TRUE(values.active);
    }
}

// A table can hold three voices on a staff, but only the first two come back from a template: 2 +
// 1 + 3 = 6 voices become 2 + 1 + 2 = 5, and the sound with instr 3 is dropped.
TEST(VoiceTableFiles, StaffOfThreeVoicesLoadsWithTwo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drei.zrdx"));
    const VoiceTable source = voiceTableFilesTable(true);
    ASSERT_EQ(source.voicesPerStaff(), QVector<int>({ 2, 1, 3 }));
    QString error;
    ASSERT_TRUE(source.saveTemplate(path, false, error)) << error.toStdString();
    VoiceTable loaded;
    ASSERT_TRUE(loaded.loadTemplate(path, 0, error)) << error.toStdString();
    EXPECT_EQ(loaded.voicesPerStaff(), QVector<int>({ 2, 1, 2 }));
    EXPECT_EQ(loaded.voiceCount(), 5);
    EXPECT_EQ(loaded.voiceValues().size(), 5);
    // Voices 0 to 2 belong to the first two staves, so 3 and 4 are the first two sounds of the
    // third, in their old order.
    EXPECT_EQ(loaded.voiceSounds().at(3).instr, 1);
    EXPECT_EQ(loaded.voiceSounds().at(4).instr, 2);
}

TEST(VoiceTableFiles, LoadedLayoutIsCleaned)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sauber.zrdx"));
    VoiceTable source = voiceTableFilesTable(false);
    QString xml = source.layoutXml();
    // The search strings must match the text layoutXml returns, quotes and attribute spelling
    // included, since QString::replace changes nothing when it finds no match.
    xml.replace(QStringLiteral("<layout>"), QStringLiteral("<layout singlePart=\"true\">"));
    xml.replace(QStringLiteral("defaultClef=\"bass\""),
                QStringLiteral("defaultClef=\"bass\" suppressSingle=\"true\" suppressSingleVoices=\"1\""));
    xml.replace(QStringLiteral("instr=\"19\""), QStringLiteral("instr=\"19\" percussion=\"true\""));
    source.setLayoutXml(xml);
    QString error;
    ASSERT_TRUE(source.saveTemplate(path, false, error)) << error.toStdString();
    VoiceTable loaded;
    ASSERT_TRUE(loaded.loadTemplate(path, 0, error)) << error.toStdString();
    // The search is for a part of the text, so "suppressSingle" covers the suppressSingleVoices
    // attribute as well.
    for (const char* removed : { "singlePart", "suppressSingle", "percussion", "entryAssignment",
                                 "outputAssignment", "autoPlacement" })
        EXPECT_FALSE(loaded.layoutXml().contains(QLatin1String(removed))) << removed;
    // Voice 2 is the organ sound that was marked above. The mark is removed but the sound stays,
    // so the count is still 3.
    EXPECT_FALSE(loaded.voiceSounds().at(2).percussion);
    EXPECT_EQ(loaded.voiceCount(), 3);
}

TEST(VoiceTableFiles, RefusalsLeaveTheTableUnchanged)
{
    QTemporaryDir dir;
    const VoiceTable before = voiceTableFilesDataTable();
    // Starts from a filled table, not an empty one, so that a load that cleared or half replaced
    // it before failing would show in the comparison.
    VoiceTable table = before;
    QString error;
    EXPECT_FALSE(table.loadTemplate(dir.filePath(QStringLiteral("fehlt.zrdx")), 1, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(table, before);

    const QString garbage = dir.filePath(QStringLiteral("kaputt.ondtpl"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no score at all");
    // Closing writes out the buffered text; the load below has to find the content on disk, not an
    // empty file.
    file.close();
    // The text of the failed load before is still in here. Without clearing it the check below
    // would pass even if this load set no message.
    error.clear();
    EXPECT_FALSE(table.loadTemplate(garbage, 1, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(table, before);

    // Saving into a folder that does not exist fails with the library's text.
    error.clear();
    // The folder is not created on the way: saving has to report failure and fill the error text.
    EXPECT_FALSE(before.saveTemplate(dir.filePath(QStringLiteral("nirgends/x.zrdx")), false, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(VoiceTableFiles, StaffOfThreeVoicesWithVoiceDataKeepsTheDataOfTheVoicesLoaded)
{
    // Saved with its voice data, a staff of three voices loads with two: the
    // third voice's data go with it, the others' stay with their voices.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drei-daten.zrdx"));
    VoiceTable source = voiceTableFilesTable(true);
    ASSERT_EQ(source.voiceCount(), 6);
    QVector<QColor> colors;
    QVector<VoiceValues> values(6, VoiceValues(1));
    for (int v = 0; v < 6; ++v) {
        // Every voice gets its own red value (10 for voice 0 up to 60 for voice 5) and its own
        // lowest pitch (30 up to 35), so data that moved to a neighbouring voice would be seen.
        colors.append(QColor(10 * (v + 1), 20, 30));
        values[v].minPitch = 30 + v;
        values[v].syncEnsRecog();
    }
    source.setColors(colors);
    source.setVoiceValues(values);
    QString error;
    ASSERT_TRUE(source.saveTemplate(path, true, error)) << error.toStdString();
    VoiceTable loaded;
    ASSERT_TRUE(loaded.loadTemplate(path, 1, error)) << error.toStdString();
    EXPECT_EQ(loaded.voicesPerStaff(), QVector<int>({ 2, 1, 2 }));
    // Voice 5, with red 60, was the third of its staff and is missing; the colours of voices 0 to
    // 4 keep their places.
    EXPECT_EQ(loaded.voiceColors(),
              QVector<QColor>({ colors.at(0), colors.at(1), colors.at(2), colors.at(3), colors.at(4) }));
    ASSERT_EQ(loaded.voiceValues().size(), 5);
    for (int v = 0; v < 5; ++v)
        EXPECT_EQ(loaded.voiceValues().at(v).minPitch, 30 + v) << v;
    EXPECT_EQ(loaded.voiceSounds().at(4).instr, 2);
}

TEST(VoiceTableFiles, VoiceDataSavedInTheTemplateReadsBackTheSame)
{
    // The voice data travel as a page text of the template; reading gives the same table.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mit.zrdx"));
    const VoiceTable source = voiceTableFilesDataTable();
    QString error;
    ASSERT_TRUE(source.saveTemplate(path, true, error)) << error.toStdString();
    ASSERT_TRUE(QFileInfo(path).isFile());
    VoiceTable loaded;
    // Asks for pool 1, the pool the saved values were made with. The same data offered for pool 0
    // are refused, as the test of foreign data shows.
    ASSERT_TRUE(loaded.loadTemplate(path, 1, error)) << error.toStdString();
    EXPECT_EQ(loaded.voiceColors(), source.voiceColors());
    EXPECT_EQ(loaded.instrPool(), 1);
    // The voice data do not carry the active flag: every voice comes back active.
    QVector<VoiceValues> expected = source.voiceValues();
    expected[2].active = true;
    expected[2].syncEnsRecog();
    EXPECT_EQ(loaded.voiceValues(), expected);
}

TEST(VoiceTableFiles, VoiceDataTextRoundTrip)
{
    const VoiceTable source = voiceTableFilesDataTable();
    const QString text = source.voiceDataText();
    EXPECT_EQ(source.voicesMarker(), QStringLiteral("ZOVADAV_ONDIVO_VOICES:"));
    // The line feed directly after the marker is what the callers rely on when they cut the text
    // at marker size + 1.
    ASSERT_TRUE(text.startsWith(QStringLiteral("ZOVADAV_ONDIVO_VOICES:\n[\n")));
    const QJsonArray voices = voiceTableFilesArray(source);
    ASSERT_EQ(voices.size(), 3);
    EXPECT_EQ(voices.at(0).toObject().value(QStringLiteral("color")).toString(), QStringLiteral("#123456"));
    EXPECT_EQ(voices.at(2).toObject().value(QStringLiteral("color")).toString(), QStringLiteral("#000000"));
    EXPECT_EQ(voices.at(1).toObject().value(QStringLiteral("instrPool")).toInt(), 1);
    EXPECT_FALSE(voices.at(2).toObject().value(QStringLiteral("voiceValues")).toObject().contains(
        QStringLiteral("active")));

    // Into the same layout with default values: colours, pool and values
    // come back, every voice active.
    VoiceTable target = voiceTableFilesTable(false);
    // Starting from values of pool 0 makes the change to pool 1 visible. It also shows that the
    // pool passed to applyVoiceData decides on compatibility, not the values the table held
    // before.
    target.setVoiceValues(QVector<VoiceValues>(3, VoiceValues(0)));
    QString error;
    ASSERT_TRUE(target.applyVoiceData(text.mid(source.voicesMarker().size() + 1), 1, error))
        << error.toStdString();
    EXPECT_EQ(target.voiceColors(), source.voiceColors());
    EXPECT_EQ(target.instrPool(), 1);
    QVector<VoiceValues> expected = source.voiceValues();
    expected[2].active = true;
    expected[2].syncEnsRecog();
    EXPECT_EQ(target.voiceValues(), expected);
    // The layout text carries the colours too, so it can only be equal if applying the data also
    // wrote them into the layout.
    EXPECT_EQ(target.layoutXml(), source.layoutXml());
}

TEST(VoiceTableFiles, MalformedOrForeignVoiceDataIsRefused)
{
    const VoiceTable source = voiceTableFilesDataTable();
    const QJsonArray voices = voiceTableFilesArray(source);
    // Qt's JSON arrays behave as values: changing one of these copies leaves the array it came
    // from intact, so each case has exactly one fault.
    QJsonArray shortList = voices;
    shortList.removeLast();
    QJsonArray notObject = voices;
    // Entry 0 is still good and entry 1 is a plain number, so a reader that applied entries one by
    // one would leave voice 0 changed and fail the comparison.
    notObject.replace(1, 7);
    QJsonArray noColor = voices;
    QJsonObject colorless = noColor.at(0).toObject();
    colorless.remove(QStringLiteral("color"));
    noColor.replace(0, colorless);
    const struct {
        const char* what;
        QString json;
    } cases[] = {
        { "no JSON", QStringLiteral("[{\"color\": ") },
        { "an object", QString::fromUtf8(QJsonDocument(voices.at(0).toObject()).toJson()) },
        { "fewer entries", QString::fromUtf8(QJsonDocument(shortList).toJson()) },
        { "an entry that is no object", QString::fromUtf8(QJsonDocument(notObject).toJson()) },
        { "an entry without colour", QString::fromUtf8(QJsonDocument(noColor).toJson()) },
        { "empty", QString() },
    };
    for (const auto& c : cases) {
        // A fresh table for every case, so that a change left by one case cannot carry over into
        // the next.
        VoiceTable table = voiceTableFilesTable(false);
        const VoiceTable before = table;
        QString error;
        EXPECT_FALSE(table.applyVoiceData(c.json, 1, error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(table, before) << c.what;
        EXPECT_EQ(table.voiceColors(), before.voiceColors()) << c.what;
    }

    // Data of pool 1 into a pool-0 transcription: the incompatibility text.
    VoiceTable table = voiceTableFilesTable(false);
    table.setVoiceValues(QVector<VoiceValues>(3, VoiceValues(0)));
    const VoiceTable before = table;
    QString error;
    // These are unaltered data that the round trip test accepts for pool 1; only the pool asked
    // for differs, so the refusal must come from that.
    EXPECT_FALSE(table.applyVoiceData(QString::fromUtf8(QJsonDocument(voices).toJson()), 0, error));
    EXPECT_EQ(error, QString::fromUtf8(voiceTableFilesIncompatible));
    EXPECT_EQ(table, before);
}

TEST(VoiceTableFiles, TemplateLanguageFallsBackToEnglishThenGerman)
{
    QTemporaryDir dir;
    // The slash is needed because folder and file name are simply joined, here as well as in the
    // expected paths.
    const QString folder = dir.path() + QLatin1Char('/');
    const auto touch = [&](const QString& fileName) {
        QFile file(folder + fileName);
        // Inside the lambda a failed ASSERT only leaves the lambda, not the test; the test is
        // still marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content does not matter, as only the choice of the path is tested and nothing is
        // loaded.
        file.write("x");
    };
    touch(QStringLiteral("piano2-de.zrdx"));
    touch(QStringLiteral("piano2-en.zrdx"));
    touch(QStringLiteral("piano2-fi.zrdx"));
    touch(QStringLiteral("choir-de.zrdx"));
    EXPECT_EQ(VoiceTable::templateFilePath(folder, QStringLiteral("piano2"), QStringLiteral("fi")),
              folder + QStringLiteral("piano2-fi.zrdx"));
    // There is no Dutch file, and both English and German exist: English comes first.
    EXPECT_EQ(VoiceTable::templateFilePath(folder, QStringLiteral("piano2"), QStringLiteral("nl")),
              folder + QStringLiteral("piano2-en.zrdx"));
    // Neither Dutch nor English exists for this name, so German is the last resort.
    EXPECT_EQ(VoiceTable::templateFilePath(folder, QStringLiteral("choir"), QStringLiteral("nl")),
              folder + QStringLiteral("choir-de.zrdx"));
    // With no file for the name in any language the result is an empty string, not a path to a
    // missing file.
    EXPECT_TRUE(VoiceTable::templateFilePath(folder, QStringLiteral("organ3"), QStringLiteral("de")).isEmpty());
}

TEST(VoiceTableFiles, TemplatePaletteEntries)
{
    const QStringList names = {
        "piano2", "piano3", "piano4", "piano8", "piano2ChordsBass", "piano3ChordsBass", "piano4ChordsBass",
        "stringTrio", "stringQuartet", "stringOrchestra", "brassQuartet", "windQuartet", "windQuintet",
        "singleVoice", "guitar", "organ3", "organ4", "organ5", "choir", "orchestra", "piano2Band", "piano3Band",
        "piano2String4", "piano2Wind4", "piano2String4Wind4", "piano2String5Wind5", "piano2Violin",
        "piano2Clarinet", "piano2ClarinetCello"
    };
    for (const QString& name : names)
        EXPECT_FALSE(VoiceTable::templatePaletteEntries(name).isEmpty()) << name.toStdString();
    // Entry counts follow the number of voices: 2 for piano2, and 2 + 5 + 5 = 12 for the piano
    // with five strings and five winds.
    EXPECT_EQ(VoiceTable::templatePaletteEntries(QStringLiteral("piano2")), QVector<int>({ 0, 3 }));
    EXPECT_EQ(VoiceTable::templatePaletteEntries(QStringLiteral("piano2String5Wind5")).size(), 12);
    // Names are case-sensitive, and an unknown one gives an empty list.
    EXPECT_TRUE(VoiceTable::templatePaletteEntries(QStringLiteral("Piano2")).isEmpty());
}

TEST(VoiceTableFiles, TemplateVoiceDataIsBroughtIntoTheSettingsRanges)
{
    // Each case sets one value of voice 0 in the file; the table holds the
    // nearest value its settings panel offers.
    struct Case {
        const char* what;
        const char* group; // nested object of voiceValues, or "" for its top level
        const char* key;
        double written;
        // Returns double so that whole-number and fractional fields fit in one table; the whole
        // numbers used here convert exactly.
        std::function<double(const VoiceValues&)> read;
        double expected;
    };
    // Most limits are plain ends of a range, such as 40 and 0 chord tones becoming 10 and 2. Two
    // fields also have -1 for off, apart from the range: a threshold of 0.0001 rises to 0.02, but
    // -5 becomes -1. The chord duration takes steps: 12 lies below the top value 32 and still
    // becomes 8.
    const Case cases[] = {
        { "instrument group", "ensRecog", "instrGroup", 9, [](const VoiceValues& v) { return v.ensRecog.instrGroup; }, 4 },
        { "chord tones", "ensRecog", "chordsMaxTones", 40, [](const VoiceValues& v) { return v.ensRecog.chordsMaxTones; }, 10 },
        { "chord tones low", "ensRecog", "chordsMaxTones", 0, [](const VoiceValues& v) { return v.ensRecog.chordsMaxTones; }, 2 },
        { "chord interval", "ensRecog", "chordsMaxInterval", -3, [](const VoiceValues& v) { return v.ensRecog.chordsMaxInterval; }, 1 },
        { "chord duration", "ensRecog", "chordsOnlyDurMin", 12, [](const VoiceValues& v) { return v.ensRecog.chordsOnlyDurMin; }, 8 },
        { "chord duration high", "ensRecog", "chordsOnlyDurMin", 1000, [](const VoiceValues& v) { return v.ensRecog.chordsOnlyDurMin; }, 32 },
        { "octaves", "ensRecog", "octNums", -7, [](const VoiceValues& v) { return v.ensRecog.octNums; }, -3 },
        { "character", "ensRecog", "charactPerc", 500, [](const VoiceValues& v) { return v.ensRecog.charactPerc; }, 90 },
        { "threshold", "ensRecog", "volThreshF", 1000.0, [](const VoiceValues& v) { return v.ensRecog.volThreshF; }, 50.0 },
        { "threshold low", "ensRecog", "volThreshF", 0.0001, [](const VoiceValues& v) { return v.ensRecog.volThreshF; }, 0.02 },
        { "threshold off", "ensRecog", "volThreshF", -5.0, [](const VoiceValues& v) { return v.ensRecog.volThreshF; }, -1.0 },
        { "singing details", "singingRecog", "details", 99, [](const VoiceValues& v) { return v.singingRecog.details; }, 40 },
        { "singing details off", "singingRecog", "details", -9, [](const VoiceValues& v) { return v.singingRecog.details; }, -1 },
        { "singing octaves", "singingRecog", "octNums", 5, [](const VoiceValues& v) { return v.singingRecog.octNums; }, 3 },
        { "accompaniment tones", "accForMel", "maxTones", 77, [](const VoiceValues& v) { return v.accForMel.maxTones; }, 10 },
        { "accompaniment interval", "accForMel", "maxInterval", 30, [](const VoiceValues& v) { return v.accForMel.maxInterval; }, 24 },
        { "accompaniment duration", "accForMel", "onlyDurMin", 0, [](const VoiceValues& v) { return v.accForMel.onlyDurMin; }, 1 },
        { "in range stays", "ensRecog", "charactPerc", -40, [](const VoiceValues& v) { return v.ensRecog.charactPerc; }, -40 },
    };
    const VoiceTable source = voiceTableFilesDataTable();
    for (const Case& c : cases) {
        // Built anew from the source each time, so only the one value of this case is out of
        // range.
        QJsonArray voices = voiceTableFilesArray(source);
        QJsonObject voice = voices.at(0).toObject();
        QJsonObject values = voice.value(QStringLiteral("voiceValues")).toObject();
        QJsonObject group = values.value(QLatin1String(c.group)).toObject();
        // Guards against a misspelt or renamed key: insert would add it as a new entry, and the
        // value under test would stay untouched.
        ASSERT_TRUE(group.contains(QLatin1String(c.key))) << c.what;
        group.insert(QLatin1String(c.key), c.written);
        // Each level taken out above is a copy, so the change has to be put back from the inside
        // outwards: group, values, voice, then the array.
        values.insert(QLatin1String(c.group), group);
        voice.insert(QStringLiteral("voiceValues"), values);
        voices.replace(0, voice);

        VoiceTable table = voiceTableFilesTable(false);
        QString error;
        // A value out of range is no reason to refuse the data, unlike a missing colour or a wrong
        // number of entries; it is accepted and adjusted.
        ASSERT_TRUE(table.applyVoiceData(QString::fromUtf8(QJsonDocument(voices).toJson()), 1, error)) << c.what;
        EXPECT_DOUBLE_EQ(c.read(table.voiceValues().at(0)), c.expected) << c.what;
    }
}
