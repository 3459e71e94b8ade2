/*
 * Checks the binary note files of MusicDataset: what is saved is loaded again unchanged, the file
 * size follows from the note count, and missing, damaged or unwritable files are reported. Each
 * failure is tried twice, once with an error string, which receives the text, and once without,
 * which is fatal. One small test covers the folder made from a root and an ID.
 */
#include "document/research/MusicDataset.h"

#include "../../FatalTest.h"

#include "ResearchRootWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Compares times exactly, not within a tolerance: a saved double has to come back as the same
// value.
bool sameNotes(const QVector<MusicDatasetNote>& a, const QVector<MusicDatasetNote>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].begin != b[i].begin || a[i].end != b[i].end || a[i].pitch != b[i].pitch
            || a[i].velocity != b[i].velocity || a[i].instrument != b[i].instrument)
            return false;
    }
    return true;
}

TEST(MusicDatasetTest, DirForIdAppendsTheSubFolder)
{
    EXPECT_EQ(MusicDataset(QStringLiteral("/r/Synth")).dirForID(QStringLiteral("Set1")),
              QStringLiteral("/r/Synth/Set1"));
}

TEST(MusicDatasetTest, NoteFilesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("item.tones"));
    // Includes the ends of the MIDI ranges, pitch 127 and velocities 1 and 127. The times are sums
    // of powers of two and are therefore exact in a double.
    const QVector<MusicDatasetNote> notes = {{0.0, 0.5, 60, 90, 0}, {0.25, 1.75, 127, 1, 53}, {3.5, 3.625, 21, 127, 1}};
    ASSERT_TRUE(MusicDataset::saveNoteFile(path, notes));
    EXPECT_TRUE(sameNotes(MusicDataset::loadNoteFile(path), notes));
    // version 1, count 3, 3 x 32 bytes
    EXPECT_EQ(QFile(path).size(), 4 + 4 + 3 * 32);

    // Replacing with an empty list leaves the version and a count of 0.
    ASSERT_TRUE(MusicDataset::saveNoteFile(path, {}));
    EXPECT_EQ(QFile(path).size(), 8);
    QString error;
    // An empty list alone does not mean failure: here the file is valid and the error text stays
    // empty. Callers have to look at the text to tell the two apart.
    EXPECT_TRUE(MusicDataset::loadNoteFile(path, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

TEST(MusicDatasetTest, UnreadableNoteFilesAreReportedOrFatal)
{
    QTemporaryDir dir;
    // Never created, so opening fails. The damaged file can be opened but announces 160 bytes of
    // notes and has 32.
    const QString missing = dir.filePath(QStringLiteral("missing.tones"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.tones"));
    // Version 1 and a count of 5, but the bytes of one note only.
    ASSERT_TRUE(ResearchRoot::writeFile(damaged, QByteArray::fromHex("0100000005000000") + QByteArray(32, '\0')));

    QString error;
    EXPECT_TRUE(MusicDataset::loadNoteFile(missing, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("MusicDataset::loadNoteFile - Error reading file '") + missing))
        << error.toStdString();
    // Cleared so that the next check cannot be met by the text of the first failure.
    error.clear();
    EXPECT_TRUE(MusicDataset::loadNoteFile(damaged, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("MusicDataset::loadNoteFile - Error reading file '") + damaged))
        << error.toStdString();

    EXPECT_FATAL(MusicDataset::loadNoteFile(missing), "MusicDataset::loadNoteFile - Error reading file");
    EXPECT_FATAL(MusicDataset::loadNoteFile(damaged), "MusicDataset::loadNoteFile - Error reading file");
}

TEST(MusicDatasetTest, SavingIntoAMissingFolderFailsWithoutWriting)
{
    QTemporaryDir dir;
    // Saving does not create the folders on the way; it returns false and leaves no file behind.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/item.tones"));
    QString error;
    EXPECT_FALSE(MusicDataset::saveNoteFile(path, {{0.0, 0.5, 60, 90, 0}}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("MusicDataset::saveNoteFile - Error writing file '") + path))
        << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // An empty note list is no exception: the file must be written all the same, and failing to do
    // so is fatal without an error string.
    EXPECT_FATAL(MusicDataset::saveNoteFile(path, {}), "MusicDataset::saveNoteFile - Error writing file");
}

} // namespace
