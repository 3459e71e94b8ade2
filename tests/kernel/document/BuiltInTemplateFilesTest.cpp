// The compiled-in arrangement scores (written at build time by
// tools/templates) against the table of the arrangements: every file loads
// with its staves, clefs, voices, sounds, transpositions, distances,
// brackets and texts, and LOAD_TEMPL_FILE gives each arrangement its
// colours.

#include "document/VoiceColorPalette.h"
#include "document/VoiceTable.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include "../FatalTest.h"

namespace {

// The trailing slash matters: builtInFilesPath appends the file name directly to this prefix. The
// leading ":/" makes it a path into the Qt resources linked into the test program, so no file on
// disk is read.
const char* const builtInFilesFolder = ":/kernel/recogDoc/templates/";

// One arrangement as written in its table: the German staves, separated by
// ";", each "descriptions: clef, voices, program/volume" followed by an
// optional transposition (a signed number) and optional distances
// (top/bottom, 4/4 when missing); several descriptions separated by "," share
// the rest of the row. Brackets "first-last" with "c" for a curly one. The
// voice colours as palette entries.
struct BuiltInFilesRow
{
    // The stem of the file names, without language and suffix. It must be unique in the table,
    // because the expected files are collected in a set that would swallow a second row of the
    // same name.
    const char* name;
    // Decides whether a third file, "-fi", is expected beside the German and English ones. The
    // expected file count and the language fallback cases depend on which rows set it.
    bool finnish;
    // For example "Klarinette: treble, 1, 71/60, -2" means a treble staff with one voice, program
    // 71 at volume 60, transposed by -2, with both distances left at 4.
    const char* staves;
    // The numbers are zero-based staff indices, counted after shared descriptions are expanded:
    // "Violine 1, Violine 2" takes up two, so "0-3" spans the whole string quartet. The order must
    // be that of the file, since the lists are compared item by item.
    const char* brackets;
    // One entry per voice, not per staff, running through the staves from top to bottom: piano3
    // has two staves but three voices, hence "0 1 3".
    const char* colours;
};

// Each row drives the checks of file presence, loading and colours, so a new arrangement needs its
// row here as well as its compiled-in files. A further row also changes the count of 29
// arrangements, and a Finnish one the count of 12, in the first test.
const BuiltInFilesRow builtInFilesRows[] = {
    { "piano2", true, "Klavier R: treble, 1, 1/80; Klavier L: bass, 1, 1/80", "0-1c", "0 3" },
    { "piano3", false, "Klavier R: treble, 2, 1/80, 4/5; Klavier L: bass, 1, 1/80, 5/4", "0-1c", "0 1 3" },
    { "piano4", true, "Klavier R: treble, 2, 1/80, 4/5; Klavier L: bass, 2, 1/80, 5/4", "0-1c", "0 1 2 3" },
    { "piano8", false,
      "Klavier 1 R: treble, 1, 1/80; Klavier 1 L: treble, 1, 1/80, 4/5; Klavier 2 R: bass, 1, 1/80, 5/4; "
      "Klavier 2 L: bass, 1, 1/80",
      "0-1c, 2-3c", "0 1 2 3" },
    { "piano2ChordsBass", false,
      "Klavier R: treble, 1, 1/80; Klavier L: bass, 1, 1/80, 4/5; Akkorde: treble, 1, 48/40, 5/4; "
      "Bass: bass, 1, 42/80",
      "0-1c", "0 3 9 10" },
    { "piano3ChordsBass", false,
      "Klavier R: treble, 2, 1/80, 4/5; Klavier L: bass, 1, 1/80, 5/5; Akkorde: treble, 1, 48/40, 5/4; "
      "Bass: bass, 1, 42/80",
      "0-1c", "0 1 3 9 10" },
    { "piano4ChordsBass", false,
      "Klavier R: treble, 2, 1/80, 4/5; Klavier L: bass, 2, 1/80, 5/5; Akkorde: treble, 1, 48/40, 5/4; "
      "Bass: bass, 1, 42/80",
      "0-1c", "0 1 2 3 9 10" },
    { "stringTrio", true, "Violine: treble, 1, 40/80; Viola: alto, 1, 41/80; Violoncello: bass, 1, 42/80", "0-2",
      "0 1 3" },
    { "stringQuartet", true,
      "Violine 1, Violine 2: treble, 1, 40/80; Viola: alto, 1, 41/80; Violoncello: bass, 1, 42/80", "0-3",
      "0 1 2 3" },
    { "stringOrchestra", true,
      "Violine 1, Violine 2: treble, 1, 40/80; Viola: alto, 1, 41/80; Violoncello: bass, 1, 42/80; "
      "Kontrabass: F4-, 1, 43/80",
      "0-4", "0 1 2 3 10" },
    { "brassQuartet", true, "Trompete 1, Trompete 2: treble, 1, 56/80; Posaune 1, Posaune 2: bass, 1, 57/80", "0-3",
      "0 1 2 3" },
    { "windQuartet", false,
      "Flöte: treble, 1, 73/100; Klarinette: treble, 1, 71/60, -2; Horn: treble, 1, 60/80, -7; "
      "Fagott: bass, 1, 70/80",
      "0-3", "0 1 2 3" },
    { "windQuintet", true,
      "Flöte: treble, 1, 73/100; Oboe: treble, 1, 68/80; Klarinette: treble, 1, 71/60, -2; "
      "Horn: treble, 1, 60/80, -7; Fagott: bass, 1, 70/80",
      "0-4", "0 1 2 3 10" },
    { "singleVoice", true, "Stimme: treble, 1, 1/80, 6/6", "", "0" },
    { "guitar", true, "Gitarre: G2-, 2, 24/80, 6/6", "", "0 3" },
    { "organ3", true, "Manual R: treble, 1, 19/80; Manual L: bass, 1, 19/80; Pedal: bass, 1, 19/80", "0-1c",
      "0 3 10" },
    { "organ4", false, "Manual R: treble, 2, 19/80; Manual L: bass, 1, 19/80; Pedal: bass, 1, 19/80", "0-1c",
      "0 1 3 10" },
    { "organ5", true, "Manual R: treble, 2, 19/80; Manual L: bass, 2, 19/80; Pedal: bass, 1, 19/80", "0-1c",
      "0 1 2 3 10" },
    { "choir", true,
      "Sopran: treble, 1, 52/110; Alt: treble, 1, 52/80; Tenor: G2-, 1, 52/80; Bass: bass, 1, 52/80", "0-3",
      "0 1 2 3" },
    { "orchestra", false,
      "Flöten: treble, 1, 73/40; Oboen: treble, 1, 68/40; Fagott: bass, 1, 70/40, 4/5; "
      "Hörner: treble, 1, 60/40, -7, 5/4; Trompeten: treble, 1, 56/40, 4/5; Violine 1: treble, 1, 40/110, 5/4; "
      "Violine 2: treble, 1, 40/80; Viola: alto, 1, 41/80; Violoncello: bass, 1, 42/80; Kontrabass: F4-, 1, 43/80",
      "0-2, 3-4, 5-9", "6 7 8 5 9 0 1 2 3 10" },
    { "piano2Band", false,
      "Trompeten: treble, 1, 56/30; Saxophon: treble, 1, 65/30, -9; Streicher: treble, 1, 48/40; "
      "Gitarre: G2-, 1, 24/30, 5/5; E-Gitarre: G2-, 1, 30/30, 5/5; Klavier R: treble, 1, 1/110, 5/4; "
      "Klavier L: bass, 1, 1/80, 4/5; Schlagbass: bass, 1, 36/110, 5/4",
      "5-6c, 3-4", "7 8 6 5 9 0 3 10" },
    { "piano3Band", false,
      "Trompeten: treble, 1, 56/30; Saxophon: treble, 1, 65/30, -9; Streicher: treble, 1, 48/40; "
      "Gitarre: G2-, 1, 24/30, 5/5; E-Gitarre: G2-, 1, 30/30, 5/5; Klavier R: treble, 2, 1/110, 5/5; "
      "Klavier L: bass, 1, 1/80, 5/5; Schlagbass: bass, 1, 36/110, 5/4",
      "5-6c, 3-4", "7 8 6 5 9 0 1 3 10" },
    { "piano2String4", false,
      "Violine 1, Violine 2: treble, 1, 40/80; Viola: alto, 1, 41/80; Violoncello: bass, 1, 42/80; "
      "Klavier R: treble, 1, 1/80; Klavier L: bass, 1, 1/80",
      "4-5c, 0-3", "0 1 6 10 8 3" },
    { "piano2Wind4", false,
      "Flöte: treble, 1, 73/100; Oboe: treble, 1, 68/80; Klarinette: treble, 1, 71/60, +2; "
      "Fagott: bass, 1, 70/80; Klavier R: treble, 1, 1/80; Klavier L: bass, 1, 1/80",
      "4-5c, 0-3", "11 4 12 9 8 3" },
    { "piano2String4Wind4", false,
      "Flöte: treble, 1, 73/100; Oboe: treble, 1, 68/80; Klarinette: treble, 1, 71/60, +2; "
      "Fagott: bass, 1, 70/80; Violine 1, Violine 2: treble, 1, 40/80; Viola: alto, 1, 41/80; "
      "Violoncello: bass, 1, 42/80; Klavier R: treble, 1, 1/80; Klavier L: bass, 1, 1/80",
      "8-9c, 0-3, 4-7", "11 4 12 9 0 1 6 10 8 3" },
    { "piano2String5Wind5", false,
      "Flöte: treble, 1, 73/100; Oboe: treble, 1, 68/80; Klarinette: treble, 1, 71/60, +2; "
      "Horn: treble, 1, 60/80, -7; Fagott: bass, 1, 70/80; Violine 1, Violine 2: treble, 1, 40/80; "
      "Viola: alto, 1, 41/80; Violoncello: bass, 1, 42/80; Kontrabass: F4-, 1, 43/80; "
      "Klavier R: treble, 1, 1/80; Klavier L: bass, 1, 1/80",
      "10-11c, 0-4, 5-9", "11 4 12 5 9 0 1 6 2 10 8 3" },
    { "piano2Violin", false, "Violine: treble, 1, 40/80; Klavier R: treble, 1, 1/80; Klavier L: bass, 1, 1/80", "1-2c",
      "0 8 3" },
    { "piano2Clarinet", false,
      "Klarinette: treble, 1, 71/80; Klavier R: treble, 1, 1/80; Klavier L: bass, 1, 1/80", "1-2c", "4 8 3" },
    { "piano2ClarinetCello", false,
      "Klarinette: treble, 1, 71/80; Cello/Bass: bass, 1, 42/100; Klavier R: treble, 1, 1/80; "
      "Klavier L: bass, 1, 1/80",
      "2-3c", "4 0 8 3" },
};

// The expected values of one staff after a row is expanded. The defaults of the last three fields
// stand for what a row may leave out, so they take part in the comparison with the loaded file.
struct BuiltInFilesStaff
{
    QString description;
    QString clef;
    int voices = 1;
    int instr = 0;
    int volume = 0;
    // Signed, and written with an explicit plus where positive; toInt accepts the sign, so "+2"
    // becomes 2.
    int transpose = 0;
    // The distances are set only as a pair: a field "4/5" gives 4 here and 5 for the bottom.
    int top = 4;
    int bottom = 4;
};

// Serves both sides of the comparison: parsed from the table by builtInFilesBrackets and from the
// layout text by builtInFilesLayout.
struct BuiltInFilesBracket
{
    int from = 0;
    int to = 0;
    bool curly = false;
    // QVector needs this to compare whole lists, which makes the number and order of the brackets
    // count as well as their fields.
    bool operator==(const BuiltInFilesBracket& o) const { return from == o.from && to == o.to && curly == o.curly; }
};

// Takes a row apart from the outside in: ";" between groups, ":" between descriptions and values,
// "," between values. The first three values are read by position and must be present in each
// group, and a description must not contain any of the three separators.
QVector<BuiltInFilesStaff> builtInFilesStaves(const BuiltInFilesRow& row)
{
    QVector<BuiltInFilesStaff> staves;
    // The descriptions hold umlauts, as in "Flöte", so the bytes must be decoded as UTF-8; Latin-1
    // would turn each umlaut into two characters and the comparison with the loaded German texts
    // would fail.
    for (const QString& part : QString::fromUtf8(row.staves).split(QLatin1Char(';'))) {
        const QStringList halves = part.split(QLatin1Char(':'));
        const QStringList fields = halves.at(1).split(QLatin1Char(','));
        BuiltInFilesStaff staff;
        staff.clef = fields.at(0).trimmed();
        staff.voices = fields.at(1).trimmed().toInt();
        // Program before volume: "73/100" is program 73 at volume 100.
        const QStringList sound = fields.at(2).trimmed().split(QLatin1Char('/'));
        staff.instr = sound.at(0).toInt();
        staff.volume = sound.at(1).toInt();
        // The optional fields are told apart by the slash, not by their position, so either may
        // stand alone. "-7, 5/4" gives transposition -7, top 5 and bottom 4, while a lone "4/5"
        // leaves the transposition at 0.
        for (int i = 3; i < fields.size(); ++i) {
            const QString field = fields.at(i).trimmed();
            if (field.contains(QLatin1Char('/'))) {
                staff.top = field.section(QLatin1Char('/'), 0, 0).toInt();
                staff.bottom = field.section(QLatin1Char('/'), 1, 1).toInt();
            } else {
                staff.transpose = field.toInt();
            }
        }
        // Runs last because the finished staff is copied once for each description. "Violine 1,
        // Violine 2" thus yields two staves that differ in nothing but their description.
        for (const QString& description : halves.at(0).split(QLatin1Char(','))) {
            staff.description = description.trimmed();
            staves.append(staff);
        }
    }
    return staves;
}

// An empty text must give an empty list, as for the guitar. SkipEmptyParts ensures this; without
// it the split would return one empty item and produce a bracket from 0 to 0.
QVector<BuiltInFilesBracket> builtInFilesBrackets(const QString& text)
{
    QVector<BuiltInFilesBracket> brackets;
    for (QString item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        BuiltInFilesBracket bracket;
        // The "c" has to go before the numbers are read, because toInt fails on "1c" and returns
        // 0. "0-1c" becomes from 0, to 1, curly.
        bracket.curly = item.endsWith(QLatin1Char('c'));
        if (bracket.curly)
            item.chop(1);
        bracket.from = item.section(QLatin1Char('-'), 0, 0).toInt();
        bracket.to = item.section(QLatin1Char('-'), 1, 1).toInt();
        brackets.append(bracket);
    }
    return brackets;
}

// The brackets of a layout text and, per staff, the instrument name and
// abbreviation.
struct BuiltInFilesLayout
{
    // In document order, so that the list can be compared directly with that of the table.
    QVector<BuiltInFilesBracket> brackets;
    // One entry per staffLayout element even when the attribute is missing, since QDomElement then
    // returns an empty string. The index therefore stays the staff index.
    QStringList names;
    QStringList abbrevs;
    // One flat list over all staves with an entry per sound element, so it is indexed by voice
    // rather than by staff.
    QStringList genericSounds;
};

// Reads the XML on its own, without the accessors of VoiceTable, so the test sees what the layout
// text itself says. A missing element ends up as an empty list, because a lookup on a null
// QDomElement gives a null element again and the loops do not start.
BuiltInFilesLayout builtInFilesLayout(const QString& xml)
{
    BuiltInFilesLayout layout;
    QDomDocument dom;
    dom.setContent(xml);
    const QDomElement root = dom.documentElement();
    for (QDomElement b = root.firstChildElement(QStringLiteral("brackets")).firstChildElement(QStringLiteral("bracket"));
         !b.isNull(); b = b.nextSiblingElement(QStringLiteral("bracket"))) {
        BuiltInFilesBracket bracket;
        bracket.from = b.attribute(QStringLiteral("from")).toInt();
        bracket.to = b.attribute(QStringLiteral("to")).toInt();
        // Anything but the exact text "true" counts as a straight bracket, including a missing
        // attribute.
        bracket.curly = b.attribute(QStringLiteral("curly")) == QLatin1String("true");
        layout.brackets.append(bracket);
    }
    for (QDomElement s = root.firstChildElement(QStringLiteral("staves")).firstChildElement(QStringLiteral("staffLayout"));
         !s.isNull(); s = s.nextSiblingElement(QStringLiteral("staffLayout"))) {
        const QDomElement instrument = s.firstChildElement(QStringLiteral("instrument"));
        layout.names.append(instrument.attribute(QStringLiteral("name")));
        layout.abbrevs.append(instrument.attribute(QStringLiteral("abbrev")));
        // Appending staff by staff gives the running voice numbers that the load test gets from
        // voiceIndex: with two sounds on the first staff, the first sound of the second staff
        // lands at index 2.
        for (QDomElement sound = s.firstChildElement(QStringLiteral("sound")); !sound.isNull();
             sound = sound.nextSiblingElement(QStringLiteral("sound")))
            layout.genericSounds.append(sound.attribute(QStringLiteral("genericSound")));
    }
    return layout;
}

// German has to come first: the load test keeps the German descriptions from that pass and
// compares the later languages with them.
QStringList builtInFilesLanguages(const BuiltInFilesRow& row)
{
    QStringList languages = { QStringLiteral("de"), QStringLiteral("en") };
    if (row.finnish)
        languages.append(QStringLiteral("fi"));
    return languages;
}

// For "piano2" and "fi" the result is ":/kernel/recogDoc/templates/piano2-fi.zrdx".
QString builtInFilesPath(const char* name, const QString& language)
{
    return QLatin1String(builtInFilesFolder) + QLatin1String(name) + QLatin1Char('-') + language +
           QStringLiteral(".zrdx");
}

} // namespace

// Comparing the two sets catches both directions, a file that was not compiled in and a leftover
// one that no row describes.
TEST(BuiltInTemplateFiles, ExactlyTheFilesOfTheTableAreCompiledIn)
{
    QSet<QString> expected;
    for (const BuiltInFilesRow& row : builtInFilesRows)
        for (const QString& language : builtInFilesLanguages(row))
            expected.insert(QLatin1String(row.name) + QLatin1Char('-') + language + QStringLiteral(".zrdx"));
    // 29 arrangements in two languages plus 12 Finnish files make 70. The fixed number also
    // reveals a duplicated row name, which the set alone would hide.
    EXPECT_EQ(expected.size(), 29 * 2 + 12);
    const QStringList present = QDir(QLatin1String(builtInFilesFolder)).entryList(QDir::Files);
    EXPECT_EQ(QSet<QString>(present.begin(), present.end()), expected);
}

// Loads each file through loadTemplate directly, with the exact path, so neither the language
// fallback nor the template cache can mask a broken file.
TEST(BuiltInTemplateFiles, EveryFileLoadsToTheStavesOfTheTable)
{
    for (const BuiltInFilesRow& row : builtInFilesRows) {
        const QVector<BuiltInFilesStaff> staves = builtInFilesStaves(row);
        QVector<int> voices;
        for (const BuiltInFilesStaff& staff : staves)
            voices.append(staff.voices);
        // Lives outside the language loop because it is filled in the German pass and read in the
        // following ones.
        QStringList germanDescriptions;
        for (const QString& language : builtInFilesLanguages(row)) {
            const QString path = builtInFilesPath(row.name, language);
            SCOPED_TRACE(path.toStdString());
            VoiceTable table;
            QString error;
            // A failure here ends the whole test, since the checks below would only report
            // follow-up errors on an empty or partly loaded table.
            ASSERT_TRUE(table.loadTemplate(path, 0, error)) << error.toStdString();
            // Must hold before the loop below, which indexes the lists of the table by the staff
            // numbers of the row.
            ASSERT_EQ(table.staffCount(), staves.size());
            EXPECT_EQ(table.voicesPerStaff(), voices);
            EXPECT_EQ(table.instrPool(), 0);
            // A file as loaded carries no voice values yet: one zero for each voice, so the list
            // length is checked too.
            EXPECT_EQ(table.voiceValues(), QVector<VoiceValues>(table.voiceCount(), VoiceValues(0)));
            const BuiltInFilesLayout layout = builtInFilesLayout(table.layoutXml());
            for (int s = 0; s < staves.size(); ++s) {
                const BuiltInFilesStaff& staff = staves.at(s);
                SCOPED_TRACE(staff.description.toStdString());
                // The table holds German texts only. For the other languages the test can require
                // no more than that a description exists and equals the instrument name in the
                // layout.
                if (language == QLatin1String("de")) {
                    EXPECT_EQ(table.staffDescrs().at(s), staff.description);
                }
                EXPECT_FALSE(table.staffDescrs().at(s).isEmpty());
                EXPECT_EQ(layout.names.at(s), table.staffDescrs().at(s));
                EXPECT_FALSE(layout.abbrevs.at(s).isEmpty());
                EXPECT_EQ(table.staffClefs().at(s).toQString(), staff.clef);
                EXPECT_EQ(table.staffTransposes().at(s), staff.transpose);
                EXPECT_EQ(table.staffDistTop().at(s), staff.top);
                EXPECT_EQ(table.staffDistBottom().at(s), staff.bottom);
                // The soprano of the choir is louder only in the German file.
                const int volume = QLatin1String(row.name) == QLatin1String("choir") && s == 0 &&
                                           language != QLatin1String("de")
                                       ? 80
                                       : staff.volume;
                // Voices are numbered through the whole table, so each staff-local number is
                // translated first. All voices of a staff share the program and volume of its row.
                for (int n = 0; n < staff.voices; ++n) {
                    const int v = table.voiceIndex(s, n);
                    EXPECT_EQ(table.voiceSounds().at(v).instr, staff.instr);
                    EXPECT_EQ(table.voiceSounds().at(v).volume, volume);
                    EXPECT_FALSE(layout.genericSounds.at(v).isEmpty());
                }
            }
            EXPECT_EQ(layout.brackets, builtInFilesBrackets(QLatin1String(row.brackets)));
            // Descriptions are unique in every language; the other languages
            // have texts of their own.
            const QStringList descriptions = table.staffDescrs();
            // The set drops repeated texts, so the sizes agree only when no two staves share a
            // description.
            EXPECT_EQ(QSet<QString>(descriptions.begin(), descriptions.end()).size(), descriptions.size());
            // (The English organ staves read as the German ones.)
            const bool ownTexts = language != QLatin1String("de") &&
                                  !(QLatin1String(row.name).startsWith(QLatin1String("organ")) &&
                                    language == QLatin1String("en"));
            if (language == QLatin1String("de")) {
                germanDescriptions = descriptions;
            } else if (ownTexts) {
                // Guards against a translated file that still carries the German texts. Order
                // counts, but one differing staff is enough.
                EXPECT_NE(descriptions, germanDescriptions);
            }
        }
    }
}

// The arguments 0, -1 and false ask for the plain arrangement without added staves, the case the
// colours in the table describe.
TEST(BuiltInTemplateFiles, LoadTemplFileGivesEachArrangementItsColours)
{
    const QVector<QColor>& palette = voiceColorPalette();
    for (const BuiltInFilesRow& row : builtInFilesRows) {
        SCOPED_TRACE(row.name);
        QVector<QColor> colours;
        for (const QString& entry : QString::fromLatin1(row.colours).split(QLatin1Char(' ')))
            colours.append(palette.at(entry.toInt()));
        VoiceTable table;
        table.LOAD_TEMPL_FILE(QLatin1String(row.name), 0, -1, false);
        // Also checks the number of voices, as the colour list of the row has one entry per voice.
        EXPECT_EQ(table.voiceColors(), colours);
        EXPECT_EQ(table.staffCount(), builtInFilesStaves(row).size());
        // Black (entry 10) is written as no colour at all.
        const QVector<QColor> parsed = [&] {
            VoiceTable copy;
            copy.setLayoutXml(table.layoutXml());
            return copy.voiceColors();
        }();
        EXPECT_EQ(parsed, colours);
    }
    // The loop above follows any change of the palette. These literal values pin two entries
    // themselves: piano2 uses entries 0 and 3, which must be this red and this blue.
    VoiceTable piano2;
    piano2.LOAD_TEMPL_FILE(QStringLiteral("piano2"), 0, -1, false);
    ASSERT_EQ(piano2.voiceCount(), 2);
    EXPECT_EQ(piano2.voiceColors().at(0).name(), QStringLiteral("#ff0000"));
    EXPECT_EQ(piano2.voiceColors().at(1).name(), QStringLiteral("#0070c0"));
}

// The key joins the file name and the three arguments with "$", the flag as 0 or 1. The keys come
// from a static method and may include those of other tests in the same run, so the test looks for
// single keys instead of comparing the list.
TEST(BuiltInTemplateFiles, VariantsAreCachedUnderTheirOwnKeys)
{
    VoiceTable variant;
    variant.LOAD_TEMPL_FILE(QStringLiteral("piano2"), 1, 2, true);
    const QStringList keys = VoiceTable::templateFileCacheKeys();
    // Asking for the variant must leave the plain table in the cache too, under the key of the
    // arguments 0, -1 and false.
    EXPECT_TRUE(keys.contains(QStringLiteral("piano2$0$-1$0")));
    EXPECT_TRUE(keys.contains(QStringLiteral("piano2$1$2$1")));

    // The variant is the plain file with the added staves.
    VoiceTable plain;
    // Loaded after the variant on purpose: the staff count of 2 further down would be wrong if the
    // variant had been built inside the cached plain table.
    plain.LOAD_TEMPL_FILE(QStringLiteral("piano2"), 0, -1, false);
    VoiceTable expected = plain;
    // Takes the same first three arguments as the request above, so both ways must lead to the
    // same table: two piano staves plus two added ones, and instrument pool 1.
    expected.makeTemplateVariant(1, 2, true, false);
    EXPECT_EQ(variant, expected);
    EXPECT_EQ(variant.staffCount(), 4);
    EXPECT_EQ(variant.instrPool(), 1);
    EXPECT_EQ(plain.staffCount(), 2);
    EXPECT_EQ(plain.instrPool(), 0);

    // A second request takes the cached table.
    VoiceTable again;
    again.LOAD_TEMPL_FILE(QStringLiteral("piano2"), 1, 2, true);
    EXPECT_EQ(again, variant);
    // Compared separately so that the colours are covered whatever the equality operator of the
    // table includes.
    EXPECT_EQ(again.voiceColors(), variant.voiceColors());

    // The clarinet arrangements give their singing staff palette entry 13.
    VoiceTable clarinet;
    // Here the second number is 0 instead of -1, which puts a staff "Gesang" in first place.
    // Without it the first voice would have entry 4, as in the table above.
    clarinet.LOAD_TEMPL_FILE(QStringLiteral("piano2Clarinet"), 0, 0, false);
    EXPECT_TRUE(VoiceTable::templateFileCacheKeys().contains(QStringLiteral("piano2Clarinet$0$0$0")));
    EXPECT_EQ(clarinet.voiceColors().first(), voiceColorPalette().at(13));
    EXPECT_EQ(clarinet.staffDescrs().first(), QStringLiteral("Gesang"));
}

// The choice is made for each file, not for the language as a whole: Finnish is found for piano2,
// while piano3 has no Finnish file and falls back to English.
TEST(BuiltInTemplateFiles, LanguageFallsBackPerFile)
{
    const QString folder = QLatin1String(builtInFilesFolder);
    const struct
    {
        const char* name;
        const char* language;
        const char* found;
    } cases[] = {
        { "piano2", "fi", "piano2-fi.zrdx" },   { "piano3", "fi", "piano3-en.zrdx" },
        { "choir", "de", "choir-de.zrdx" },     { "orchestra", "en", "orchestra-en.zrdx" },
        { "piano2", "fr", "piano2-en.zrdx" },   { "organ4", "pl", "organ4-en.zrdx" },
        { "nosuch", "de", "" },
    };
    // An unknown name must give an empty path. Comparing the file name alone covers this, since
    // QFileInfo of an empty path has an empty file name.
    for (const auto& c : cases) {
        const QString path =
            VoiceTable::templateFilePath(folder, QLatin1String(c.name), QLatin1String(c.language));
        EXPECT_EQ(QFileInfo(path).fileName(), QLatin1String(c.found)) << c.name << " " << c.language;
    }
}

// GoogleTest runs suites whose names end in DeathTest before the others. The message must name the
// German file although the lookup finds none, so that the reader learns which file was wanted.
TEST(BuiltInTemplateFilesDeathTest, AMissingFileIsFatal)
{
    VoiceTable table;
    EXPECT_FATAL(table.LOAD_TEMPL_FILE(QStringLiteral("nosuch"), 0, -1, false),
                 "VoiceTable::LOAD_TEMPL_FILE - Error during loading template file "
                 "':/kernel/recogDoc/templates/nosuch-de.zrdx'");
}
