// The MusicXML export of saveDoc on a score whose second staff starts in the
// second system: the part of that staff keeps the piece's time (a whole-bar
// rest in the first measure), and both parts have the same measures.
#include "PythonTestSupport.h"

#include "../model/ScoreText.h"

#include "RequiredTools.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void musicXmlSaveDocQuiet(const QString&) {}

} // namespace

TEST(MusicXmlSaveDoc, AStaffThatStartsInTheSecondSystem)
{
    pytest::PythonLibrary python;
    ASSERT_NE(python.py(), nullptr) << "the bridge plug-in must be built (bin/plugins)";
    const auto previous = ScoreFileContainer::setMessageHandler(&musicXmlSaveDocQuiet);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("late.zrdx"));
    {
        std::unique_ptr<Score> score(scoretext::score({ QStringLiteral("treble 4/4 c4 d e f |"),
                                                        QStringLiteral("treble 4/4 g1 | ; bass 4/4 c1 |") }));
        score->layout.NumberUnnamedStaves();
        ASSERT_TRUE(score->SaveScoreFile(source, -1, -1));
    }
    ZoreduvDoc* doc = python.lib().openDoc(source);
    ASSERT_NE(doc, nullptr) << python.lib().lastError().toStdString();
    const QString target = dir.filePath(QStringLiteral("late.musicxml"));
    ASSERT_TRUE(python.lib().saveDoc(doc, target, Zoreduv::FileMusicXml)) << python.lib().lastError().toStdString();
    python.lib().closeDoc(doc);
    ScoreFileContainer::setMessageHandler(previous);

    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    QProcess summary;
    summary.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON), { QStringLiteral(ONDIVO_MUSICXML_SUMMARY), target });
    ASSERT_TRUE(summary.waitForFinished(60000));
    ASSERT_EQ(summary.exitCode(), 0) << summary.readAllStandardError().toStdString();
    QStringList measures = QString::fromUtf8(summary.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    measures = measures.filter(QRegularExpression(QStringLiteral("^(?!part )")));
    // The parts' ids are the staves' names, numbered by the library; here
    // they count from P1 in their order.
    QStringList ids;
    for (QString& line : measures) {
        const QString id = line.section(QLatin1Char(' '), 0, 0);
        if (!ids.contains(id))
            ids << id;
        line = QStringLiteral("P%1").arg(ids.indexOf(id) + 1) + line.mid(id.size());
    }
    // The bass staff's part: a whole-bar rest while it is missing, its own
    // clef where it begins.
    EXPECT_EQ(measures, (QStringList{ "P1 1 div=1 key=0 4/4 G2 | v1 @120 C5q:1 D5q:1 E5q:1 F5q:1",
                                      "P1 2 | v1 G5w:4",
                                      "P2 1 div=1 key=0 4/4 | v1 R:4",
                                      "P2 2 F4 | v1 C3w:4" }));
}
