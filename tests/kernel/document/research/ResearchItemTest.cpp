/*
 * Checks how a research item name such as Synth_Set1_002 becomes a dataset, an id, a sub-folder
 * and paths below a root folder. The fixture builds a temporary root with two empty MusicNet
 * recordings, and the tests pass names to ResearchItem::resolve, which fills an item or returns
 * false with an error text. Accepted names are compared field by field with a table, while refused
 * names must leave both the item and the disk as they were. The last test has
 * ResearchRoot::makeRoot write a root and checks that names lead to files that exist there.
 */
#include "document/research/ResearchItem.h"
#include "document/research/MusicNet.h"

#include "ResearchRootWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ResearchItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not created.
        ASSERT_TRUE(m_dir.isValid());
        // The root lies one level below the temporary folder, which leaves room beside it for
        // targets that an escaping name could reach.
        m_root = m_dir.path() + QStringLiteral("/root");
        const QString musicNet = ResearchItem::musicNetDir(m_root);
        // One recording per folder: a MusicNet name does not say which folder it belongs to, so
        // 1727 must be found in test_data and 1728 in train_data. Empty files are enough for that.
        ASSERT_TRUE(ResearchRoot::writeFile(musicNet + QStringLiteral("/test_data/1727.wav"), QByteArray()));
        ASSERT_TRUE(ResearchRoot::writeFile(musicNet + QStringLiteral("/train_data/1728.wav"), QByteArray()));
    }

    // Every file and folder below the temporary folder, for checking that a
    // refused name touched nothing.
    QStringList entries() const
    {
        QStringList all;
        // Hidden entries are included because a name with an empty id leads to a file called
        // ".tones", which a plain listing would miss on Unix.
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        // QDirIterator promises no order, so the list is sorted to make two snapshots comparable.
        all.sort();
        return all;
    }

    QTemporaryDir m_dir;
    QString m_root;
};

// One accepted name with the item it must give. The paths are kept relative because the root
// differs in each run.
struct NameCase
{
    const char* name;
    ResearchItem::Dataset dataset;
    const char* id;
    const char* subDir;
    const char* dataDir; // below the root
    const char* tones;   // below the root
};

TEST_F(ResearchItemTest, NamesLeadToTheirDatasetFolders)
{
    // Only the first two "_" split a name, so Synth_Set1_a_b gives the sub-folder Set1 and the id
    // a_b. Prefixes are case-sensitive: musicnet_1727 is an own item under /data. The EM set
    // shares the recording's folder and differs in the label file, 1727-em.tones.
    const NameCase cases[] = {
        {"MusicNet_1727", ResearchItem::MusicNetSet, "1727", "", "/MusicNet/musicnet/test_data",
         "/MusicNet/musicnet/test_data/1727.tones"},
        {"MusicNet_1728", ResearchItem::MusicNetSet, "1728", "", "/MusicNet/musicnet/train_data",
         "/MusicNet/musicnet/train_data/1728.tones"},
        {"MusicNetEM_1727", ResearchItem::MusicNetEMSet, "1727", "", "/MusicNet/musicnet/test_data",
         "/MusicNet/musicnet/test_data/1727-em.tones"},
        {"Synth_Set1_002", ResearchItem::SynthSet, "002", "Set1", "/Synth/Set1", "/Synth/Set1/002.tones"},
        {"Synth_Set1_a_b", ResearchItem::SynthSet, "a_b", "Set1", "/Synth/Set1", "/Synth/Set1/a_b.tones"},
        {"Div_Pop909-2_017", ResearchItem::DivSet, "017", "Pop909-2", "/Div/Pop909-2", "/Div/Pop909-2/017.tones"},
        // No second "_": the sub-folder and an empty id.
        {"Synth_Set1", ResearchItem::SynthSet, "", "Set1", "/Synth/Set1", "/Synth/Set1/.tones"},
        {"Song_3", ResearchItem::OwnSet, "Song_3", "", "/data", "/data/Song_3.tones"},
        {"musicnet_1727", ResearchItem::OwnSet, "musicnet_1727", "", "/data", "/data/musicnet_1727.tones"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResearchItem item;
        QString error;
        ASSERT_TRUE(ResearchItem::resolve(QLatin1String(c.name), m_root, item, error)) << error.toStdString();
        EXPECT_EQ(item.dataset, c.dataset);
        EXPECT_EQ(item.name, QLatin1String(c.name));
        EXPECT_EQ(item.id, QLatin1String(c.id));
        EXPECT_EQ(item.subDir, QLatin1String(c.subDir));
        EXPECT_EQ(item.dataDir, m_root + QLatin1String(c.dataDir));
        // The base path carries no set suffix, so MusicNetEM_1727 ends in /1727 here although its
        // label file has "-em". With an empty id the base path ends in the slash.
        EXPECT_EQ(item.basePath(), m_root + QLatin1String(c.dataDir) + '/' + QLatin1String(c.id));
        EXPECT_EQ(item.tonesPath(), m_root + QLatin1String(c.tones));
    }
}

TEST_F(ResearchItemTest, NamesThatLeaveTheRootAreRefusedWithoutTouchingAnything)
{
    // Folders beside the root that a name might aim at.
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/x")));
    ASSERT_TRUE(ResearchRoot::writeFile(m_dir.path() + QStringLiteral("/outside.wav"), QByteArray()));
    // Taken after the decoys are made, so that only changes caused by resolve show up in the
    // comparison.
    const QStringList before = entries();

    // Covers "..", both kinds of slash and the colon, in the sub-folder as well as in the id.
    // Joined unchecked, Div_../../x would become root/Div/../../x, which is the folder x made
    // above.
    const char* const names[] = {
        "../x",
        "..",
        "Div_../../x",
        "Div_Pop909-2_../../../x",
        "Synth_..",
        "Synth_Set1_..",
        "Synth_a/b_c",
        "Synth_Set1_a\\b",
        "MusicNet_../../../outside",
        "MusicNetEM_..",
        "/etc/passwd",
        "C:/Windows/x",
        "C:x",
        "Div_Set:1_002",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ResearchItem item;
        // A marker that must survive: a refused name may not leave a half-filled item behind.
        item.id = QStringLiteral("unchanged");
        QString error;
        EXPECT_FALSE(ResearchItem::resolve(QLatin1String(name), m_root, item, error));
        EXPECT_TRUE(error.contains(QLatin1String(name))) << error.toStdString();
        EXPECT_EQ(item.id, QStringLiteral("unchanged"));
    }
    EXPECT_EQ(entries(), before);
}

TEST_F(ResearchItemTest, WithoutARootOrAMusicNetItemNothingResolves)
{
    ResearchItem item;
    QString error;
    EXPECT_FALSE(ResearchItem::resolve(QStringLiteral("Synth_Set1_002"), QString(), item, error));
    EXPECT_TRUE(error.contains(QLatin1String("datasetRoot"))) << error.toStdString();

    error.clear();
    // A MusicNet name needs a recording to be found, and SetUp made none for 999. Synth and Div
    // names resolve by their text alone, as the first test shows with folders that do not exist.
    EXPECT_FALSE(ResearchItem::resolve(QStringLiteral("MusicNet_999"), m_root, item, error));
    EXPECT_EQ(error, QStringLiteral("MusicNet::dirForID - No dir for ID '999' found"));
}

TEST_F(ResearchItemTest, TheToolWritesARootTheNamesFind)
{
    ResearchRoot::RootLayout layout;
    // The set name is changed from the layout's default so that the Synth lookup below depends on
    // the layout being followed.
    layout.synthSet = QStringLiteral("SetA");
    QString error;
    ASSERT_TRUE(ResearchRoot::makeRoot(m_root, layout, &error)) << error.toStdString();

    for (const QString& name : {QStringLiteral("Synth_SetA_001"), QStringLiteral("Div_Pop909-2_001")}) {
        SCOPED_TRACE(name.toStdString());
        ResearchItem item;
        ASSERT_TRUE(ResearchItem::resolve(name, m_root, item, error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(item.tonesPath()));
        EXPECT_TRUE(QFileInfo::exists(item.basePath() + QStringLiteral(".ini")));
        EXPECT_TRUE(QFileInfo::exists(item.basePath() + QStringLiteral(".mid")));
        EXPECT_TRUE(QFileInfo::exists(item.basePath() + QStringLiteral(".wav")));
    }
    // The MusicNet items are found by their recordings, their labels read.
    for (const QString& id : {layout.musicNetTrainId, layout.musicNetTestId}) {
        SCOPED_TRACE(id.toStdString());
        ResearchItem item;
        ASSERT_TRUE(ResearchItem::resolve(QStringLiteral("MusicNet_") + id, m_root, item, error))
            << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(item.basePath() + QStringLiteral(".wav")));
        // An empty list would mean that the labels are missing or unreadable, even though the
        // recording was found.
        EXPECT_FALSE(MusicNet(ResearchItem::musicNetDir(m_root)).readNotes(id, &error).isEmpty())
            << error.toStdString();
    }
}

} // namespace
