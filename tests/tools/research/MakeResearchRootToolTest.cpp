// The research-root tool run as a user runs it: the root it writes, the
// configuration lines it prints and the arguments it refuses.

#include "ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace makeresearchroot {

const QString kTool = QStringLiteral(ONDIVO_BIN_DIR "/ondivo_make_research_root");

// The outcome of one run, with both outputs already decoded from the local 8-bit encoding.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args)
{
    const testsupport::ProgramRun run = testsupport::runProgram(kTool, args);
    return {run.exitCode, QString::fromLocal8Bit(run.out), QString::fromLocal8Bit(run.err)};
}

// Gives paths relative to the folder and sorts them, because QDirIterator promises no order and
// the test compares whole lists. Folders themselves are not listed, so an empty one has to be
// checked separately.
QStringList filesBelow(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

TEST(MakeResearchRootTool, WritesARootAndPrintsItsSettings)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const ToolRun run = runTool({root, QStringLiteral("--synth-set"), QStringLiteral("SetB")});
    // Stops here on failure, as everything below reads what this run has written.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("datasetRoot=") + root)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("synthSet=SetB")));
    // The printed names join the parts of the path: the files Synth/SetB/001.* appear as
    // Synth_SetB_001.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Synth_SetB_001")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Div_Pop909-2_001")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("MusicNet_1001")));

    EXPECT_EQ(filesBelow(root), QStringList({
                                    QStringLiteral("Div/Pop909-2/001.ini"),
                                    QStringLiteral("Div/Pop909-2/001.mid"),
                                    QStringLiteral("Div/Pop909-2/001.tones"),
                                    QStringLiteral("Div/Pop909-2/001.wav"),
                                    QStringLiteral("MusicNet/musicnet/test_data/2002.wav"),
                                    QStringLiteral("MusicNet/musicnet/test_labels/2002.csv"),
                                    QStringLiteral("MusicNet/musicnet/train_data/1001.wav"),
                                    QStringLiteral("MusicNet/musicnet/train_labels/1001.csv"),
                                    QStringLiteral("Synth/SetB/001.ini"),
                                    QStringLiteral("Synth/SetB/001.mid"),
                                    QStringLiteral("Synth/SetB/001.tones"),
                                    QStringLiteral("Synth/SetB/001.wav"),
                                }));
    // The file list above shows nothing below data, so only this check notices whether the folder
    // is made.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/data")).isDir());
    QFile wav(root + QStringLiteral("/Synth/SetB/001.wav"));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_TRUE(wav.read(12).startsWith("RIFF"));
    EXPECT_GT(wav.size(), 22050 * 2); // more than a second of sound

    // Writing again replaces the root's files in place.
    EXPECT_EQ(runTool({root, QStringLiteral("--synth-set"), QStringLiteral("SetB")}).exitCode, 0);
    // Four files each under Div, MusicNet and Synth: a second run into the same root must neither
    // add nor lose one.
    EXPECT_EQ(filesBelow(root).size(), 12);
}

TEST(MakeResearchRootTool, RefusesWhatItCannotUse)
{
    QTemporaryDir dir;
    // Covers a call without arguments, a set name with an underscore, one that would lead out of
    // the Synth folder, and an unknown option, all with exit code 2. Asking for help is no error
    // and ends with 0.
    const struct
    {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{}, 2},
        {{dir.filePath(QStringLiteral("a")), QStringLiteral("--synth-set"), QStringLiteral("Set_1")}, 2},
        {{dir.filePath(QStringLiteral("b")), QStringLiteral("--synth-set"), QStringLiteral("../x")}, 2},
        {{dir.filePath(QStringLiteral("c")), QStringLiteral("--loud")}, 2},
        {{QStringLiteral("--help")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // A refusal must give some reason on the error output; its wording is left open, and
        // nothing is asked of the help run.
        if (c.exitCode != 0)
            EXPECT_FALSE(run.err.isEmpty());
    }
    // The folders a, b and c would lie in here, so an empty listing shows that the arguments are
    // checked before anything is created.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace makeresearchroot
