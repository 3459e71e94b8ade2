/*
 * Checks how a score's voice extraction table builds its entries and turns them into file names.
 * Scores are built in memory with one stave layout per description, and createAll derives the
 * entries from those layouts. Results are read through the wrapper, while names, paths and the
 * output folder are changed directly in the score's own table, so both have to show the same data.
 * Entry names become file names: createAll cleans them, and getEntryFilename refuses a bad one.
 */
#include "core/VoiceExtractionTable.h"

#include "core/Zoreduv.h"
#include "core/ZoreduvVoiceExtractionTable.h"
#include "document/Score.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "../model/ScoreText.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A score with one stave layout per description (no systems needed for the table).
std::unique_ptr<Score> vxtScore(const QStringList& descriptions)
{
    auto score = std::make_unique<Score>();
    scoretext::staveLayouts(score.get(), descriptions.size());
    for (int i = 0; i < descriptions.size(); ++i)
        score->layout.StaveLayout(i)->description = descriptions.at(i).toStdWString();
    return score;
}

// Names come back in entry order, so comparing the list checks order and count as well as
// spelling.
QStringList vxtNames(const ZoreduvVoiceExtractionTable& table)
{
    QStringList names;
    for (int i = 0; i < table.numEntries(); ++i)
        names << table.entry(i).name;
    return names;
}

} // namespace

TEST(VoiceExtractionEntryTest, NameChecks)
{
    struct Case { QString name; bool valid; QString made; };
    // Forbidden characters are replaced one for one, so the nine in the sixth row give nine
    // dashes. An empty name has nothing to replace and becomes "XXX". Valid names, umlauts,
    // brackets and plus signs included, must come back unchanged.
    const Case cases[] = {
        {QString(), false, QStringLiteral("XXX")},
        {QStringLiteral("Vl. 1/2"), false, QStringLiteral("Vl. 1-2")},
        {QStringLiteral("a\tb"), false, QStringLiteral("a-b")},
        {QStringLiteral("Flöte"), true, QStringLiteral("Flöte")},
        {QStringLiteral("a:b"), false, QStringLiteral("a-b")},
        {QStringLiteral("<>:\"/\\|?*"), false, QStringLiteral("---------")},
        {QStringLiteral("Alt (2) + Bass"), true, QStringLiteral("Alt (2) + Bass")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoreduvVoiceExtractionEntry::isValidName(c.name), c.valid) << c.name.toStdString();
        EXPECT_EQ(ZoreduvVoiceExtractionEntry::makeValidName(c.name), c.made) << c.name.toStdString();
        // Whatever makeValidName returns must itself pass the check, or a generated entry could be
        // refused later when its file name is asked for.
        EXPECT_TRUE(ZoreduvVoiceExtractionEntry::isValidName(ZoreduvVoiceExtractionEntry::makeValidName(c.name)));
    }
    // Both sides of the lower limit: code 31 is the last control character before the space, 32
    // the space itself. 0xE4 is a letter beyond ASCII.
    EXPECT_FALSE(ZoreduvVoiceExtractionEntry::isValidNameChar(QChar(31)));
    EXPECT_TRUE(ZoreduvVoiceExtractionEntry::isValidNameChar(QChar(32)));
    EXPECT_TRUE(ZoreduvVoiceExtractionEntry::isValidNameChar(QChar(0xE4)));
}

TEST(VoiceExtractionTableTest, WrapperBelongsToTheTable)
{
    Score score;
    // A fatal assertion, because the lines below dereference the pointer. The wrapper has to exist
    // from construction of the score, before any createAll.
    ASSERT_NE(score.voiceExtraction.wrapper, nullptr);
    EXPECT_EQ(score.voiceExtraction.wrapper->parent(), nullptr);
    EXPECT_EQ(score.voiceExtraction.wrapper->numEntries(), 0);
    EXPECT_TRUE(score.voiceExtraction.wrapper->props().outputFolder.isEmpty());
}

TEST(VoiceExtractionTableTest, CreateAllMakesUniqueNamesAndPairs)
{
    auto score = vxtScore({QStringLiteral("Violine"), QStringLiteral("Viola/Cello"), QStringLiteral("Violine"),
                           QStringLiteral("Klavier R"), QStringLiteral("Klavier L"), QStringLiteral("Violine")});
    CScoreLayout& layout = score->layout;
    // Staves 3 and 4 form one instrument: a bracket over exactly both, no names of their own, a pair name.
    layout.SetBracket(3, 4, 2);
    // The staves' own names must be empty here, since a single one of them is enough to split the
    // pair, as the end of this test shows.
    for (int i = 0; i < layout.NStaveLayouts(); ++i) {
        layout.StaveLayout(i)->name.clear();
        layout.StaveLayout(i)->abbrev.clear();
    }
    layout.StaveLayout(3)->pairName = L"Klavier";

    ZoreduvVoiceExtractionTable& table = *score->voiceExtraction.wrapper;
    score->voiceExtraction.entries.append(ZoreduvVoiceExtractionEntry());   // replaced by createAll
    table.createAll();
    // Six staves give five entries, because staves 3 and 4 share one. The slash in "Viola/Cello"
    // becomes a dash, and the second and third "Violine" get the numbers 2 and 3 in stave order.
    EXPECT_EQ(vxtNames(table), (QStringList{QStringLiteral("Violine"), QStringLiteral("Viola-Cello"),
                                            QStringLiteral("Violine 2"), QStringLiteral("Klavier"),
                                            QStringLiteral("Violine 3")}));
    const ZoreduvVoiceExtractionEntry& pair = table.entry(3);
    ASSERT_EQ(pair.staves.size(), 2);
    EXPECT_EQ(pair.staves.at(0).staffDescription, QStringLiteral("Klavier R"));
    EXPECT_EQ(pair.staves.at(1).staffDescription, QStringLiteral("Klavier L"));
    // A mask of -1 has every bit set, so no voice of the stave is left out.
    EXPECT_EQ(pair.staves.at(1).voiceMask, -1);
    EXPECT_FALSE(pair.resolveCollisions);
    ASSERT_EQ(table.entry(1).staves.size(), 1);
    // The stave reference keeps the raw description, slash included; only the entry name is
    // cleaned.
    EXPECT_EQ(table.entry(1).staves.at(0).staffDescription, QStringLiteral("Viola/Cello"));

    // Only the pair abbreviation: it names the entry.
    layout.StaveLayout(3)->pairName.clear();
    layout.StaveLayout(3)->pairAbbrev = L"Klav.";
    table.createAll();
    EXPECT_EQ(table.entry(3).name, QStringLiteral("Klav."));
    // A staff with a name of its own breaks the pair.
    layout.StaveLayout(4)->name = L"Links";
    table.createAll();
    // The bracket and the pair abbreviation still stand, yet each of the six staves now has its
    // own entry. The count also shows that createAll starts afresh and does not add to the five
    // earlier entries.
    EXPECT_EQ(table.numEntries(), 6);
}

TEST(VoiceExtractionTableTest, EntryFileNames)
{
    Zoreduv lib;
    auto score = vxtScore({QStringLiteral("Alt")});
    VoiceExtractionTable& vxt = score->voiceExtraction;
    vxt.createAll();
    ZoreduvVoiceExtractionTable& table = *vxt.wrapper;
    const QString saveFirst = QStringLiteral("Bitte speichern Sie die Partitur, bevor Sie diese Funktion nutzen.");

    struct Case { QString scorePath; QString folder; QString expected; };
    // An empty folder means one beside the score, named after it. A relative folder starts from
    // the score's folder, so "../y/./parts" from /x gives /y/parts. Only the last extension is
    // cut, which keeps "Mein.Lied" whole, and the result ends in .mvnx even for a .MOR score. The
    // last three rows are refused: no path, a foreign extension, a path that is not absolute.
    const Case cases[] = {
        {QStringLiteral("/x/Lied.mvnx"), QString(), QStringLiteral("/x/Lied-Auszüge/Alt.mvnx")},
        {QStringLiteral("/x/Lied.mvnx"), QStringLiteral("parts"), QStringLiteral("/x/parts/Alt.mvnx")},
        {QStringLiteral("/x/Lied.mvnx"), QStringLiteral("../y/./parts"), QStringLiteral("/y/parts/Alt.mvnx")},
        {QStringLiteral("/x/Lied.mvnx"), QStringLiteral("/abs/parts/"), QStringLiteral("/abs/parts/Alt.mvnx")},
        {QStringLiteral("/x/Mein.Lied.MOR"), QString(), QStringLiteral("/x/Mein.Lied-Auszüge/Alt.mvnx")},
        {QString(), QString(), QString()},
        {QStringLiteral("/x/Lied.xml"), QString(), QString()},
        {QStringLiteral("x/Lied.mvnx"), QString(), QString()},
    };
    for (const Case& c : cases) {
        score->pathName = c.scorePath;
        vxt.props.outputFolder = c.folder;
        // A marker in the last error: a refused name.
        QString fileName = QStringLiteral("stale");
        // "?" is not a valid name, so this call fails and leaves a known error behind. The
        // successful call below must not touch that error.
        vxt.entries[0].name = QStringLiteral("?");
        EXPECT_FALSE(table.getEntryFilename(0, fileName));
        const QString marker = lib.lastError();
        vxt.entries[0].name = QStringLiteral("Alt");
        // Set to "stale" again so that a refusal has to clear the output argument actively; the
        // expected value of a refused row is the empty string.
        fileName = QStringLiteral("stale");
        const bool ok = table.getEntryFilename(0, fileName);
        EXPECT_EQ(ok, !c.expected.isEmpty()) << c.scorePath.toStdString();
        EXPECT_EQ(fileName, c.expected) << c.scorePath.toStdString();
        EXPECT_EQ(lib.lastError(), ok ? marker : saveFirst) << c.scorePath.toStdString();
    }

    score->pathName = QStringLiteral("/x/Lied.mvnx");
    // The path is a good one again, so the name alone causes this refusal, and the message quotes
    // it.
    vxt.entries[0].name = QStringLiteral("a:b");
    QString fileName;
    EXPECT_FALSE(table.getEntryFilename(0, fileName));
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(lib.lastError(), QStringLiteral("Der Name 'a:b' des Stimmenauszugs ist ungültig."));
}
