/*
 * Checks the table that lists the parts to be extracted from a score, from making its entries to
 * writing a part file. Entries come from the stave layouts, get names that can serve as file
 * names, and are resolved to a path next to the score before a part is written. The table in the
 * score and its wrapper work on the same entries, so the tests change them through one and read
 * them through the other. The first tests need only a score in memory; producing a part needs a
 * document that is saved and has no unsaved changes.
 */
#include "scoredoc/VoiceExtractionTable.h"

#include "../layout/ZoreduvLayoutTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/ZoreduvLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoredoc/ZoreduvVoiceExtractionTable.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A score with one stave layout per description (no systems needed for the table).
std::unique_ptr<Score> vxtScore(const QStringList& descriptions)
{
    auto score = std::make_unique<Score>();
    // The layouts must exist before the loop can write their descriptions. The same description
    // may occur more than once.
    scoretext::staveLayouts(score.get(), descriptions.size());
    for (int i = 0; i < descriptions.size(); ++i)
        score->layout.StaveLayout(i)->description = descriptions.at(i).toStdWString();
    return score;
}

// Keeps the order of the table, so comparing the list also checks the number and sequence of the
// entries.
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
    // A forbidden character is replaced by one dash, never dropped: the nine in the sixth case
    // give nine dashes. An empty name has nothing to replace and becomes "XXX". Valid names come
    // back unchanged, with their umlauts, brackets and blanks.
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
        EXPECT_TRUE(ZoreduvVoiceExtractionEntry::isValidName(ZoreduvVoiceExtractionEntry::makeValidName(c.name)));
    }
    // Code 31 is the last refused control character and 32, the blank, the first allowed one. 0xE4
    // is a letter outside ASCII.
    EXPECT_FALSE(ZoreduvVoiceExtractionEntry::isValidNameChar(QChar(31)));
    EXPECT_TRUE(ZoreduvVoiceExtractionEntry::isValidNameChar(QChar(32)));
    EXPECT_TRUE(ZoreduvVoiceExtractionEntry::isValidNameChar(QChar(0xE4)));
}

TEST(VoiceExtractionTableTest, WrapperBelongsToTheTable)
{
    Score score;
    ASSERT_NE(score.voiceExtraction.wrapper, nullptr);
    // Without a QObject parent the wrapper is not deleted through an object tree.
    EXPECT_EQ(score.voiceExtraction.wrapper->parent(), nullptr);
    EXPECT_EQ(score.voiceExtraction.wrapper->numEntries(), 0);
    EXPECT_TRUE(score.voiceExtraction.wrapper->props().outputFolder.isEmpty());
}

TEST(VoiceExtractionTableTest, CreateAllMakesUniqueNamesAndPairs)
{
    // Three staves share the name "Violine" and one has a slash in its description, so the names
    // have to be both numbered and repaired.
    auto score = vxtScore({QStringLiteral("Violine"), QStringLiteral("Viola/Cello"), QStringLiteral("Violine"),
                           QStringLiteral("Klavier R"), QStringLiteral("Klavier L"), QStringLiteral("Violine")});
    CScoreLayout& layout = score->layout;
    // Staves 3 and 4 form one instrument: a bracket over exactly both, no names of their own, a pair name.
    layout.SetBracket(3, 4, 2);
    // Clears the names of the other staves too, so that for them only the description is left to
    // name an entry.
    for (int i = 0; i < layout.NStaveLayouts(); ++i) {
        layout.StaveLayout(i)->name.clear();
        layout.StaveLayout(i)->abbrev.clear();
    }
    layout.StaveLayout(3)->pairName = L"Klavier";

    ZoreduvVoiceExtractionTable& table = *score->voiceExtraction.wrapper;
    score->voiceExtraction.entries.append(ZoreduvVoiceExtractionEntry());   // replaced by createAll
    table.createAll();
    // Six staves give five entries because the pair shares one. The first "Violine" stays bare and
    // the later ones count from 2, in stave order.
    EXPECT_EQ(vxtNames(table), (QStringList{QStringLiteral("Violine"), QStringLiteral("Viola-Cello"),
                                            QStringLiteral("Violine 2"), QStringLiteral("Klavier"),
                                            QStringLiteral("Violine 3")}));
    const ZoreduvVoiceExtractionEntry& pair = table.entry(3);
    ASSERT_EQ(pair.staves.size(), 2);
    EXPECT_EQ(pair.staves.at(0).staffDescription, QStringLiteral("Klavier R"));
    EXPECT_EQ(pair.staves.at(1).staffDescription, QStringLiteral("Klavier L"));
    // -1 has all bits set, so it selects every voice of the stave.
    EXPECT_EQ(pair.staves.at(1).voiceMask, -1);
    EXPECT_FALSE(pair.resolveCollisions);
    ASSERT_EQ(table.entry(1).staves.size(), 1);
    // The repaired name is for the entry only. The stave is still referred to by its unchanged
    // description, slash included.
    EXPECT_EQ(table.entry(1).staves.at(0).staffDescription, QStringLiteral("Viola/Cello"));

    // Only the pair abbreviation: it names the entry.
    layout.StaveLayout(3)->pairName.clear();
    layout.StaveLayout(3)->pairAbbrev = L"Klav.";
    table.createAll();
    EXPECT_EQ(table.entry(3).name, QStringLiteral("Klav."));
    // A staff with a name of its own breaks the pair.
    layout.StaveLayout(4)->name = L"Links";
    // Rebuilds the table from the changed layouts; the two staves of the former pair now get an
    // entry each, which makes six.
    table.createAll();
    EXPECT_EQ(table.numEntries(), 6);
}

TEST(VoiceExtractionTableTest, EntryFileNames)
{
    Zoreduv lib;
    auto score = vxtScore({QStringLiteral("Alt")});
    // The name and folder are changed here on the table itself and then read through its wrapper.
    VoiceExtractionTable& vxt = score->voiceExtraction;
    vxt.createAll();
    ZoreduvVoiceExtractionTable& table = *vxt.wrapper;
    const QString saveFirst = QStringLiteral("Bitte speichern Sie die Partitur, bevor Sie diese Funktion nutzen.");

    struct Case { QString scorePath; QString folder; QString expected; };
    // An empty folder means the score's base name plus "-Auszüge", beside the score. A relative
    // folder starts at the score's directory and is tidied up: "/x" with "../y/./parts" gives
    // "/y/parts". An absolute one is used as it is, without its closing slash. Only the last
    // suffix is cut off, so "Mein.Lied.OND" keeps "Mein.Lied". The last three paths are refused:
    // none at all, another file type, and one that is not absolute.
    const Case cases[] = {
        {QStringLiteral("/x/Lied.zrdx"), QString(), QStringLiteral("/x/Lied-Auszüge/Alt.zrdx")},
        {QStringLiteral("/x/Lied.zrdx"), QStringLiteral("parts"), QStringLiteral("/x/parts/Alt.zrdx")},
        {QStringLiteral("/x/Lied.zrdx"), QStringLiteral("../y/./parts"), QStringLiteral("/y/parts/Alt.zrdx")},
        {QStringLiteral("/x/Lied.zrdx"), QStringLiteral("/abs/parts/"), QStringLiteral("/abs/parts/Alt.zrdx")},
        {QStringLiteral("/x/Mein.Lied.OND"), QString(), QStringLiteral("/x/Mein.Lied-Auszüge/Alt.zrdx")},
        {QString(), QString(), QString()},
        {QStringLiteral("/x/Lied.xml"), QString(), QString()},
        {QStringLiteral("x/Lied.zrdx"), QString(), QString()},
    };
    for (const Case& c : cases) {
        score->pathName = c.scorePath;
        vxt.props.outputFolder = c.folder;
        // A marker in the last error: a refused name.
        QString fileName = QStringLiteral("stale");
        // This name is invalid, so the call fails and leaves an error text that serves as the
        // marker. The valid name has to be put back before the real call.
        vxt.entries[0].name = QStringLiteral("?");
        EXPECT_FALSE(table.getEntryFilename(0, fileName));
        const QString marker = lib.lastError();
        vxt.entries[0].name = QStringLiteral("Alt");
        fileName = QStringLiteral("stale");
        const bool ok = table.getEntryFilename(0, fileName);
        EXPECT_EQ(ok, !c.expected.isEmpty()) << c.scorePath.toStdString();
        // On refusal the output is emptied, so the caller does not go on with the "stale" text set
        // before.
        EXPECT_EQ(fileName, c.expected) << c.scorePath.toStdString();
        // Success leaves the last error alone and does not clear it, so callers have to go by the
        // return value, not by the error text.
        EXPECT_EQ(lib.lastError(), ok ? marker : saveFirst) << c.scorePath.toStdString();
    }

    score->pathName = QStringLiteral("/x/Lied.zrdx");
    // The bad name is reported, not silently turned into "a-b": whoever fills the entry has to
    // call makeValidName first.
    vxt.entries[0].name = QStringLiteral("a:b");
    QString fileName;
    EXPECT_FALSE(table.getEntryFilename(0, fileName));
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(lib.lastError(), QStringLiteral("Der Name 'a:b' des Stimmenauszugs ist ungültig."));
}

namespace {

// A saved score "Lied.zrdx" of three staves Sopran, Alt (two voices) and Bass,
// made through the library's entry points.
class VoiceExtractionProduceTest : public ::testing::Test
{
protected:
    // Builds, fills and saves the document, then makes the table. If one of the assertions here
    // fails, Google Test skips the test body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc = lib.createEmptyDoc(QStringLiteral("doc"));
        ASSERT_NE(doc, nullptr) << lib.lastError().toStdString();
        ScoreLayoutTemplateParams params;
        // The numbers of voices belong to the three staves in order, so only Alt gets a second
        // voice.
        params.voices = {1, 2, 1};
        doc->layout()->createEmptyTemplate(
            params, layoutTestTemplate({Clef::createTreble(), Clef::createTreble(), Clef::createBass()},
                                       {QStringLiteral("Sopran"), QStringLiteral("Alt"), QStringLiteral("Bass")}));
        Score* score = ZoreduvDoc::score(doc);
        ASSERT_EQ(score->NSystems(), 1);
        // Music that tells the voices apart: four quarters in Alt's first voice, one whole in its second.
        System* system = score->System(0);
        scoretext::fillCompact(system->GetStave(0)->GetVoice(0), QStringLiteral("e'1 |"));
        scoretext::fillCompact(system->GetStave(1)->GetVoice(0), QStringLiteral("c4 d e f |"));
        scoretext::fillCompact(system->GetStave(1)->GetVoice(1), QStringLiteral("g1 |"));
        scoretext::fillCompact(system->GetStave(2)->GetVoice(0), QStringLiteral("c1 |"));
        // The music was put straight into the voices, so the score is synchronized and its node
        // updated before the document is saved.
        score->Synchronize(0);
        score->UpdateScoreNode(6);
        path = dir.filePath(QStringLiteral("Lied.zrdx"));
        ASSERT_TRUE(lib.saveDoc(doc, path, Zoreduv::FileScoreXml)) << lib.lastError().toStdString();
        // Producing a part is refused for a modified document, so the other tests rest on this
        // state.
        ASSERT_FALSE(doc->modified());
        // Points into the document's score and must not be used after the document is closed.
        vxt = &score->voiceExtraction;
        vxt->createAll();
        // One entry per stave in order: index 0 is Sopran, 1 is Alt and 2 is Bass.
        ASSERT_EQ(vxt->entries.size(), 3);
    }

    void TearDown() override
    {
        // doc is still null when SetUp stopped before or at creating it.
        if (doc)
            lib.closeDoc(doc);
    }

    // Spells out the default folder by hand instead of asking the table, so a wrong path from the
    // table is noticed.
    QString partPath(const QString& name) const
    {
        return dir.filePath(QStringLiteral("Lied-Auszüge/%1.zrdx").arg(name));
    }

    Zoreduv lib;
    // Removes the folder with the score and its parts when the test is over. TearDown has closed
    // the document by then.
    QTemporaryDir dir;
    ZoreduvDoc* doc = nullptr;
    QString path;
    VoiceExtractionTable* vxt = nullptr;
};

} // namespace

TEST_F(VoiceExtractionProduceTest, PartFileShowsOnlyTheChosenStavesAndVoices)
{
    // The part "Alt": the second voice of Alt and all of Bass.
    ZoreduvVoiceExtractionEntry& entry = vxt->entries[1];
    EXPECT_EQ(entry.name, QStringLiteral("Alt"));
    // The mask has one bit per voice, the lowest for the first, so 2 selects the second voice
    // alone. Bass is named without a mask and comes whole.
    entry.staves = {ZoreduvVoiceExtractionStaff(QStringLiteral("Alt"), 2),
                    ZoreduvVoiceExtractionStaff(QStringLiteral("Bass"))};
    entry.divisionParams.mode = 1;
    // Taken before the call, so that a change to the score's tree is found even if the document
    // does not report itself as modified.
    const QByteArray scoreBefore = ZoreduvDoc::score(doc)->xmlTree.toByteArray();
    ASSERT_TRUE(doc->voiceExtractionTable()->produceEntry(1)) << lib.lastError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(partPath(QStringLiteral("Alt"))));
    // The score's own document is untouched.
    EXPECT_FALSE(doc->modified());
    EXPECT_EQ(ZoreduvDoc::score(doc)->xmlTree.toByteArray(), scoreBefore);
    EXPECT_EQ(ZoreduvDoc::score(doc)->PathName(), path);

    // Reads the part back from disk, so the checks below see what was really written.
    ZoreduvDoc* part = lib.openDoc(partPath(QStringLiteral("Alt")));
    ASSERT_NE(part, nullptr) << lib.lastError().toStdString();
    // The part holds the chosen staves and voices only: Alt with its second voice, and Bass.
    ZoreduvLayout* layout = part->layout();
    EXPECT_FALSE(layout->isSinglePartMode());
    EXPECT_EQ(layout->staffDescrs(), (QStringList{QStringLiteral("Alt"), QStringLiteral("Bass")}));
    const Score* partScore = ZoreduvDoc::score(part);
    ASSERT_GE(partScore->NSystems(), 1);
    for (int s = 0; s < partScore->NSystems(); ++s) {
        const System* system = partScore->System(s);
        // Fatal, because the lines below reach for the second stave and the first voice by index.
        ASSERT_EQ(system->NStaves(), 2);
        ASSERT_EQ(system->GetStave(0)->NVoices(), 1);
        // Alt's second voice has one whole note and its first voice four quarters. A single 'n'
        // therefore shows that the mask picked the right voice, which the voice count alone could
        // not tell.
        EXPECT_EQ(scoretext::shape(*system->GetStave(0)->GetVoice(0)).count(QLatin1Char('n')), 1)
            << scoretext::shape(*system->GetStave(0)->GetVoice(0)).toStdString();
        EXPECT_EQ(system->GetStave(1)->NVoices(), 1);
    }
    // TearDown closes the score's document only, so the part has to be closed here.
    lib.closeDoc(part);
}

TEST_F(VoiceExtractionProduceTest, RefusalsWriteNoFile)
{
    const QString invalidStaff = QStringLiteral("Der Stimmenauszug 'Alt' enthält eine ungültige Zeile 'Tenor'.");
    const QString noVoice = QStringLiteral("Der Stimmenauszug 'Alt' enthält keine einzige sichtbare Stimme.");
    struct Case { QList<ZoreduvVoiceExtractionStaff> staves; QString error; };
    // One unknown stave refuses the whole entry, although Alt beside it is valid. In the second
    // case the masks point past the voices there are: 4 is a third voice in Alt, which has two,
    // and 2 a second voice in Bass, which has one. A mask of 0 and an empty list end with the same
    // message.
    const Case cases[] = {
        {{ZoreduvVoiceExtractionStaff(QStringLiteral("Alt")), ZoreduvVoiceExtractionStaff(QStringLiteral("Tenor"))},
         invalidStaff},
        {{ZoreduvVoiceExtractionStaff(QStringLiteral("Alt"), 4), ZoreduvVoiceExtractionStaff(QStringLiteral("Bass"), 2)},
         noVoice},
        {{ZoreduvVoiceExtractionStaff(QStringLiteral("Alt"), 0)}, noVoice},
        {{}, noVoice},
    };
    for (const Case& c : cases) {
        vxt->entries[1].staves = c.staves;
        EXPECT_FALSE(vxt->produceEntry(1));
        EXPECT_EQ(lib.lastError(), c.error);
        // Checked after each refusal, so a file left by one case cannot hide behind a later one.
        EXPECT_FALSE(QFileInfo::exists(partPath(QStringLiteral("Alt"))));
    }
    // Every document opened on the way was closed again: only the score is open.
    EXPECT_EQ(lib.findDoc(path), doc);

    // Unsaved changes.
    vxt->entries[1].staves = {ZoreduvVoiceExtractionStaff(QStringLiteral("Alt"))};
    // The entry is valid again at this point, so the refusal below can come only from the unsaved
    // change.
    doc->setModified(QString());
    ASSERT_TRUE(doc->modified());
    EXPECT_FALSE(vxt->produceEntry(1));
    EXPECT_EQ(lib.lastError(), QStringLiteral("Bitte speichern Sie die Partitur, bevor Sie diese Funktion nutzen."));
    EXPECT_FALSE(QFileInfo::exists(partPath(QStringLiteral("Alt"))));
}

TEST_F(VoiceExtractionProduceTest, FolderThatCannotBeMade)
{
    // A file stands where the folder should be.
    QFile blocker(dir.filePath(QStringLiteral("Lied-Auszüge")));
    // Opening for writing creates the file even though nothing is written into it, and that is
    // enough to occupy the name.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The entry itself is in order, so the call gets as far as making the folder and fails there.
    // The message names the full path.
    EXPECT_FALSE(vxt->produceEntry(0));
    EXPECT_EQ(lib.lastError(), QStringLiteral("Fehler beim Anlegen des Verzeichnisses '%1'.")
                                   .arg(dir.filePath(QStringLiteral("Lied-Auszüge"))));
}

TEST_F(VoiceExtractionProduceTest, AllVoicesOfAllStavesSaveAWholeScore)
{
    // The entry's name decides the file name, so the part is looked for as "Alle" below and no
    // longer as "Sopran".
    vxt->entries[0].name = QStringLiteral("Alle");
    vxt->entries[0].staves = {ZoreduvVoiceExtractionStaff(QStringLiteral("Sopran")),
                              ZoreduvVoiceExtractionStaff(QStringLiteral("Alt")),
                              ZoreduvVoiceExtractionStaff(QStringLiteral("Bass"))};
    ASSERT_TRUE(vxt->produceEntry(0)) << lib.lastError().toStdString();
    ZoreduvDoc* part = lib.openDoc(partPath(QStringLiteral("Alle")));
    ASSERT_NE(part, nullptr);
    // Even with nothing left out, the result opens as an ordinary score with its three staves, not
    // in single part mode.
    EXPECT_FALSE(part->layout()->isSinglePartMode());
    EXPECT_EQ(part->layout()->numStaves(), 3);
    lib.closeDoc(part);
}
