// Fine divisions of a quarter: the clock arithmetic of the import at the
// finest divisions it reads, many bars into a piece, a file of two parts
// whose divisions share no factor, one of them the finest, and the export of
// a score whose values need more divisions than the import reads.
#include "MusicXmlTestSupport.h"

#include "../model/ScoreText.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "musicxml/M2M.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace musicxmldivisionstest {

using PartTime = M2M::PartTime;

// The finest divisions and the next below them (no common factor): a
// position in one compared with, and measured from, one in the other.
constexpr qint64 kFinest = M2M::MaxDivisions;
constexpr qint64 kNext = M2M::MaxDivisions - 1;

TEST(MusicXmlPartTime, ClocksOfTheFinestDivisionsCountExactlyManyBarsIn)
{
    static_assert(qint64(M2M::MaxWholeNotes) * 4 * M2M::MaxDivisions <= std::numeric_limits<int>::max(),
                  "the longest duration at the finest divisions is an int");
    const struct
    {
        const char* label;
        qint64 quarters;    // where both positions stand, in quarters
        qint64 finestOff;   // the first position lies this many of its divisions later
        bool after;         // the first lies later than the second
        qint64 apartAt;     // first minus second, in divisions kFinest * kNext
    } cases[] = {
        { "one bar in, same place", 4, 0, false, 0 },
        { "a bar of 4/4 a thousand bars in, same place", 4000, 0, false, 0 },
        { "ten thousand bars in, one division later", 40000, 1, true, kNext },
        { "ten thousand bars in, one division earlier", 40000, -1, false, -kNext },
        { "a million quarters in, one division later", 1000000, 1, true, kNext },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const PartTime first{ c.quarters * kFinest + c.finestOff, kFinest };
        const PartTime second{ c.quarters * kNext, kNext };
        EXPECT_EQ(first.after(second), c.after);
        EXPECT_EQ(second.before(first), c.after);
        EXPECT_EQ(first.same(second), c.finestOff == 0);
        const PartTime apart = first.minus(second);
        EXPECT_EQ(apart.divisions, kFinest * kNext);
        EXPECT_EQ(apart.at, c.apartAt);
        EXPECT_EQ(first.in(kNext), c.quarters * kNext + (c.finestOff < 0 ? -1 : 0));
        // Moved back by what lies between, the first stands where the second does.
        EXPECT_TRUE(first.minus(apart).same(second));
    }
}

// Positions whose exact difference no 64-bit count holds are measured in
// the finer of the two divisions.
TEST(MusicXmlPartTime, ADifferenceBeyondSixtyFourBitsIsCountedInTheFinerDivisions)
{
    const qint64 quarters = 300000000;   // more than the finest divisions' product holds
    const PartTime first{ quarters * kFinest + 5, kFinest };
    const PartTime second{ 0, kNext };
    const PartTime apart = first.minus(second);
    EXPECT_EQ(apart.divisions, kFinest);
    EXPECT_EQ(apart.at, quarters * kFinest + 5);
}

class MusicXmlDivisionsTest : public musicxmltest::OpenedFixtureTest
{
};

// The flute counts 960960 divisions a quarter, the cello the finest the
// import reads; both parts' bars stay together.
TEST_F(MusicXmlDivisionsTest, PartsOfTheFinestDivisionsAreRead)
{
    Score* score = open(QStringLiteral("bars_divisions_finest.musicxml"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(scoretext::compactSystems(*score).join(QStringLiteral(" / ")).toStdString(),
              "treble 4/4 c8t d8t e8t f4 g2 | a1 | ; bass 4/4 c1 | g,2 a,2 |");
    EXPECT_EQ(musicxmltest::barsOf(*score), 2);
}

// The flute's tuplets of 9, 11 and 13 and the cello's double-dotted 1/256
// notes need 11531520 divisions a quarter together: the export writes fewer,
// keeping the tuplets, and rounds the cello's four notes, which it counts.
// Opened again, the score holds the same music, each bar as long as its
// metre.
TEST_F(MusicXmlDivisionsTest, AnExportBeyondTheFinestDivisionsRoundsWhatItMustAndOpensAgain)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("fine"));
    const QString written = base + QStringLiteral(".musicxml");
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    ZoreduvDoc* doc = m_lib->openDoc(musicxmltest::fixturePath(QStringLiteral("notkept/notes_durations_beyond_the_divisions.musicxml")));
    ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
    const QString before = scoretext::compactSystems(*ZoreduvDoc::score(doc)).join(QStringLiteral(" / "));
    ASSERT_TRUE(m_lib->saveDoc(doc, base + QStringLiteral(".zrdx"), Zoreduv::FileScoreXml, nullptr, true, true));
    m_lib->closeDoc(doc);

    QProcess script;
    script.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                 { QStringLiteral(ONDIVO_BIN_DIR "/py-ext/musicxml/export.py"), QStringLiteral("-l1"),
                   QStringLiteral("-f") + base, QStringLiteral("-o") + written, QStringLiteral("-r") + report });
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(musicxmltest::readFile(report)).trimmed().toStdString(), "roundedDuration 4");
    const QRegularExpressionMatch divisions =
        QRegularExpression(QStringLiteral("<divisions>(\\d+)</divisions>")).match(QString::fromUtf8(musicxmltest::readFile(written)));
    ASSERT_TRUE(divisions.hasMatch());
    EXPECT_LE(divisions.captured(1).toLongLong(), qint64(M2M::MaxDivisions));

    ZoreduvDoc* again = m_lib->openDoc(written);
    ASSERT_NE(again, nullptr) << m_lib->lastError().toStdString();
    EXPECT_EQ(scoretext::compactSystems(*ZoreduvDoc::score(again)).join(QStringLiteral(" / ")).toStdString(),
              before.toStdString());
    EXPECT_EQ(musicxmltest::barsOf(*ZoreduvDoc::score(again)), 1);
    m_lib->closeDoc(again);
    ScoreFileContainer::setMessageHandler(previous);
}

} // namespace musicxmldivisionstest
