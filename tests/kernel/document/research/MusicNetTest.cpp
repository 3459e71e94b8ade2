/*
 * Checks how MusicNet finds the folder of an item and turns its label files into notes. The
 * fixture builds a small root in a temporary folder, with empty files where only existence counts
 * and CSV texts where the content is read. readNotes() first needs a label folder for the ID, then
 * the columns by their header names, then valid values in every row. Any failure on this way gives
 * an empty result and an error text, or is fatal when the caller passes no error string.
 */
#include "document/research/MusicNet.h"

#include "../../FatalTest.h"

#include "ResearchRootWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MusicNetTest : public ::testing::Test
{
protected:
    QString root() const { return m_dir.path() + QStringLiteral("/musicnet"); }
    QString file(const QString& sub, const QString& name) const { return root() + '/' + sub + '/' + name; }
    // Makes an empty file: the folder search is tested by the presence of files alone.
    void touch(const QString& sub, const QString& name)
    {
        ASSERT_TRUE(ResearchRoot::writeFile(file(sub, name), QByteArray()));
    }
    // Writes rows of start, end, instrument and note into train_labels, the label folder that is
    // tried first.
    void labels(const QString& id, const QVector<ResearchRoot::LabelRow>& rows)
    {
        ASSERT_TRUE(ResearchRoot::writeLabelFile(file(QStringLiteral("train_labels"), id + ".csv"), rows));
    }

    QTemporaryDir m_dir;
};

TEST_F(MusicNetTest, DirForIdTriesTrainBeforeTestFolders)
{
    touch(QStringLiteral("test_data"), QStringLiteral("7.wav"));
    touch(QStringLiteral("train_data"), QStringLiteral("8.wav"));
    touch(QStringLiteral("test_data"), QStringLiteral("8.wav"));
    touch(QStringLiteral("test_labels"), QStringLiteral("8.csv"));
    touch(QStringLiteral("train_labels"), QStringLiteral("9.csv"));
    // Each ID tries one situation: the audio of 7 is only in the test folder, 8 has audio in both,
    // and 9 has a label file but no audio.
    const MusicNet net(root());

    EXPECT_EQ(net.dirForID(QStringLiteral("7"), false), root() + QStringLiteral("/test_data"));
    // Audio and labels are searched separately, so the audio of 8 comes from the train folder
    // while its labels come from the test folder.
    EXPECT_EQ(net.dirForID(QStringLiteral("8"), false), root() + QStringLiteral("/train_data"));
    EXPECT_EQ(net.dirForID(QStringLiteral("8"), true), root() + QStringLiteral("/test_labels"));
    EXPECT_EQ(net.dirForID(QStringLiteral("9"), true), root() + QStringLiteral("/train_labels"));

    // The audio of 9 is nowhere: reported with an error text, fatal without.
    QString error;
    EXPECT_TRUE(net.dirForID(QStringLiteral("9"), false, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("MusicNet::dirForID - No dir for ID '9' found"));
    EXPECT_FATAL(net.dirForID(QStringLiteral("9"), false), "No dir for ID '9' found");
}

TEST_F(MusicNetTest, LabelLinesBecomeNotesInSeconds)
{
    labels(QStringLiteral("1"), {{44100, 88200, 1, 60}, {0, 441, 41, 127}, {132300, 154350, 128, 0}});
    QString error;
    const QVector<MusicDatasetNote> notes = MusicNet(root()).readNotes(QStringLiteral("1"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(notes.size(), 3);
    // Label times are divided by 44100: 88200 gives 2.0 s, 441 gives 0.01 s and 132300 gives 3.0
    // s.
    EXPECT_DOUBLE_EQ(notes[0].begin, 1.0);
    EXPECT_DOUBLE_EQ(notes[0].end, 2.0);
    EXPECT_EQ(notes[0].pitch, 60);
    // The rows given here contain no velocity; the notes get 80.
    EXPECT_EQ(notes[0].velocity, 80);
    // Label instruments count from 1 and notes from 0, so 1, 41 and 128 become 0, 40 and 127.
    EXPECT_EQ(notes[0].instrument, 0);
    EXPECT_DOUBLE_EQ(notes[1].end, 0.01);
    EXPECT_EQ(notes[1].pitch, 127);
    EXPECT_EQ(notes[1].instrument, 40);
    EXPECT_DOUBLE_EQ(notes[2].begin, 3.0);
    EXPECT_EQ(notes[2].pitch, 0);
    EXPECT_EQ(notes[2].instrument, 127);
}

TEST_F(MusicNetTest, ColumnsAreFoundAnywhereInTheHeader)
{
    // Other column order, a CRLF line end and an extra column at the end.
    ASSERT_TRUE(ResearchRoot::writeFile(file(QStringLiteral("train_labels"), QStringLiteral("2.csv")),
                                        "x,instrument,note,end_time,start_time,y\r\n"
                                        "a,7,64,88200,44100,b\r\n"));
    // Columns are located by name. If they were taken by position, the leading x column would
    // shift every value; the trailing y must not be affected by the line end either.
    const QVector<MusicDatasetNote> notes = MusicNet(root()).readNotes(QStringLiteral("2"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_DOUBLE_EQ(notes[0].begin, 1.0);
    EXPECT_DOUBLE_EQ(notes[0].end, 2.0);
    EXPECT_EQ(notes[0].pitch, 64);
    EXPECT_EQ(notes[0].instrument, 6);
}

struct BadLabel
{
    // Only names the case in the test output; message is the part of the error text that tells
    // which check refused the file.
    const char* what;
    QByteArray text;
    const char* message;
};

TEST_F(MusicNetTest, UnusableLabelFilesAreReportedOrFatal)
{
    const QByteArray header = ResearchRoot::labelHeader();
    // The values lie just outside what is accepted: notes go from 0 to 127 and instruments from 1
    // to 128. 1e3 is refused because the times must be plain integers. The last case has no data
    // rows, so the missing column has to be noticed from the header alone.
    const BadLabel cases[] = {
        {"equal times", ResearchRoot::labelFileText({{44100, 44100, 1, 60}}), "Invalid data"},
        {"end before begin", ResearchRoot::labelFileText({{44100, 100, 1, 60}}), "Invalid data"},
        {"negative begin", ResearchRoot::labelFileText({{-1, 100, 1, 60}}), "Invalid data"},
        {"note 128", ResearchRoot::labelFileText({{0, 100, 1, 128}}), "Invalid data"},
        {"instrument 0", ResearchRoot::labelFileText({{0, 100, 0, 60}}), "Invalid data"},
        {"instrument 129", ResearchRoot::labelFileText({{0, 100, 129, 60}}), "Invalid data"},
        {"too few fields", header + "0,100\n", "Invalid data"},
        {"not a number", header + "0,1e3,1,60,0,1,Q\n", "Error reading data"},
        {"no note column", QByteArray("start_time,end_time,instrument\n0,100,1\n"),
         "doesn't contain column 'note'"},
        {"no start column", QByteArray("end_time,note,instrument\n"), "doesn't contain column 'start_time'"},
    };
    for (const BadLabel& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file, and a new MusicNet reads it.
        ASSERT_TRUE(ResearchRoot::writeFile(file(QStringLiteral("train_labels"), QStringLiteral("3.csv")), c.text));
        QString error;
        EXPECT_TRUE(MusicNet(root()).readNotes(QStringLiteral("3"), &error).isEmpty());
        EXPECT_TRUE(error.startsWith(QStringLiteral("MusicNet::readNotes - "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

TEST_F(MusicNetTest, InvalidLabelsAreFatalWithoutErrorText)
{
    // The first row is valid and the second is not, so one bad row is enough to refuse the whole
    // file.
    ASSERT_TRUE(ResearchRoot::writeLabelFile(file(QStringLiteral("train_labels"), QStringLiteral("4.csv")),
                                             {{0, 100, 1, 60}, {44100, 44100, 1, 60}}));
    ASSERT_TRUE(ResearchRoot::writeLabelFile(file(QStringLiteral("train_labels"), QStringLiteral("5.csv")),
                                             {{0, 100, 1, 128}}));
    ASSERT_TRUE(ResearchRoot::writeLabelFile(file(QStringLiteral("train_labels"), QStringLiteral("6.csv")),
                                             {{0, 100, 0, 60}}));
    const MusicNet net(root());
    // The expected texts are patterns: .* stands for the folder before the file name.
    EXPECT_FATAL(net.readNotes(QStringLiteral("4")), "MusicNet::readNotes - Invalid data in file '.*4\\.csv'");
    EXPECT_FATAL(net.readNotes(QStringLiteral("5")), "MusicNet::readNotes - Invalid data in file '.*5\\.csv'");
    EXPECT_FATAL(net.readNotes(QStringLiteral("6")), "MusicNet::readNotes - Invalid data in file '.*6\\.csv'");
    // Without any label file the failure already comes from the folder search, with its own text.
    EXPECT_FATAL(net.readNotes(QStringLiteral("missing")), "No dir for ID 'missing' found");
}

} // namespace
