// The score tool on a file of the older binary format: the summary of what it
// holds, as the library's hosts open it.
#include "../../zoreduv/scoredoc/OlderBinaryBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scoretoololderbinarytest {

using namespace olderbinary;

// Builds a score in the older binary format record by record in memory, writes it to a temporary
// folder and runs the score tool's info command on it as a process of its own. The test needs exit
// code 0 and the counts that follow from the records.
const QString kOlderBinaryScoreTool = QStringLiteral(ONDIVO_BIN_DIR "/ondivo_score");

// One system: a treble stave of two bars in 2/4 with a slur, and a bass stave of two voices.
QByteArray olderBinaryToolFile()
{
    File f;
    f.version = 0;
    f.layouts.resize(2);
    f.layouts[1].clef = kBass;
    SystemRecord system;
    system.flags1 |= 0x2;
    Entry top;
    Object slurred = chord(2, {0});
    slurred.graphics = {slurRecord(1, {-32, 0, -64, -96, 64, -96, 32, 0})};
    // Values 2, 2 and 1 here span as much as the two objects of value 1 in each other voice, which
    // gives the two bars of the summary.
    top.objects = {signs(kTreble, 7, 2), slurred, chord(2, {1}), chord(1, {2, 4}), terminator()};
    Entry bass;
    bass.layout = 1;
    bass.objects = {signs(kBass, 7, 2), rest(1), rest(1), terminator()};
    Entry second;
    second.layout = 1;
    // The entry shares layout 1 with the bass and so adds a voice, not a stave: three entries give
    // two staves and three voices.
    second.kind = 2;
    second.objects = {signs(kBass, 7, 2), chord(1, {-7}), chord(1, {-5}), terminator()};
    system.entries = {top, bass, second};
    f.systems = {system};
    return f.build();
}

} // namespace scoretoololderbinarytest

TEST(ScoreToolOlderBinaryTest, InfoSummarisesAnOlderBinaryFile)
{
    using namespace scoretoololderbinarytest;
    ASSERT_TRUE(QFileInfo(kOlderBinaryScoreTool).isExecutable()) << kOlderBinaryScoreTool.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("alt.ond"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(olderBinaryToolFile());
    file.close();

    QProcess process;
    process.start(kOlderBinaryScoreTool, {QStringLiteral("info"), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Chords are 3 in top and 2 in second, rests 2 in bass; clef and meter count once per entry,
    // as each begins with its own signs.
    for (const char* expected : {"systems: 1", "staves: 2", "bars: 2", "voices: 3", "objects.chord: 5",
                                 "objects.rest: 2", "objects.clef: 3", "objects.meter: 3", "drawObjects.slur: 1"}) {
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected << "\n" << out.toStdString();
    }
}
