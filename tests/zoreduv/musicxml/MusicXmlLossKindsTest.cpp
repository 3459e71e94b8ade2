// The kinds of what a MusicXML import or export cannot keep are declared once
// (musicxml/MusicXmlLossKinds.h): the export script declares the same kinds
// of its own in the same order, every kind the import reports on the test
// files is a declared one, and every declared kind has its German texts and
// its description.
#include "MusicXmlTestSupport.h"

#include "QtPrinters.h"
#include "RequiredTools.h"
#include "api/ZoreduvDocSteps.h"
#include "musicxml/MusicXmlLossKinds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace musicxmltest;

namespace {

// The declared keys of one side, in the table's order.
QStringList lossKindsDeclaredKeys(MusicXmlLossSide side)
{
    QStringList keys;
    for (const MusicXmlLossKindEntry& entry : musicXmlLossKinds()) {
        if (entry.side == side)
            keys << QString::fromLatin1(entry.key);
    }
    return keys;
}

// Every MusicXML test file (tests/data/musicxml and its sub-folders).
QStringList lossKindsTestFiles()
{
    QStringList files;
    QDirIterator it(fixturePath(QString()), { QStringLiteral("*.musicxml"), QStringLiteral("*.xml"),
                                              QStringLiteral("*.mxl") },
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

// The kinds the export script reports (LOSS_KINDS of py-ext/musicxml/losses.py,
// read by Debian's python3 from the source tree, which it leaves without
// compiled files) are the table's kinds of the export script, in the same
// order: the order of the save's report.
TEST(MusicXmlLossKinds, TheExportScriptDeclaresTheTablesExportKindsInOrder)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    QProcess python;
    python.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                 { QStringLiteral("-I"), QStringLiteral("-B"), QStringLiteral("-c"),
                   QStringLiteral("import sys\n"
                                  "sys.path[:0] = [sys.argv[1]]\n"
                                  "from musicxml.losses import LOSS_KINDS\n"
                                  "print('\\n'.join(LOSS_KINDS))\n"),
                   QStringLiteral(ONDIVO_PY_EXT_DIR) });
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList scriptKinds =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(scriptKinds, lossKindsDeclaredKeys(MusicXmlLossSide::exportScript));
    EXPECT_FALSE(scriptKinds.isEmpty());
}

// Every key the converter reports on the test files, and on a direction the
// score has no mark for, names a declared kind of the converter; the
// direction's key carries its element.
TEST(MusicXmlLossKinds, EveryKindTheImportReportsIsDeclared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString harp = dir.filePath(QStringLiteral("harp.musicxml"));
    ASSERT_TRUE(writeFile(
        harp, onePart({ QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats>"
                                       "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
                                       "</attributes><direction><direction-type><harp-pedals><pedal-tuning>"
                                       "<pedal-step>D</pedal-step><pedal-alter>0</pedal-alter></pedal-tuning>"
                                       "</harp-pedals></direction-type></direction><note><pitch><step>C</step>"
                                       "<octave>5</octave></pitch><duration>4</duration><voice>1</voice>"
                                       "<type>whole</type></note>") })));
    QStringList files = lossKindsTestFiles();
    ASSERT_GT(files.size(), 50);
    files << harp;

    QSet<QString> reported;
    int converted = 0;
    for (int i = 0; i < files.size(); ++i) {
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        const Conversion c = convert(files.at(i), out.path());
        if (c.result == 0)
            ++converted;
        for (const auto& loss : c.losses) {
            reported << loss.first;
            QString detail;
            const MusicXmlLossKindEntry* entry = musicXmlLossKindOfKey(loss.first, &detail);
            ASSERT_NE(entry, nullptr) << files.at(i).toStdString() << ": " << loss.first.toStdString();
            EXPECT_EQ(entry->side, MusicXmlLossSide::importConverter) << loss.first.toStdString();
            EXPECT_EQ(entry->takesDetail, !detail.isEmpty()) << loss.first.toStdString();
        }
    }
    EXPECT_GT(converted, 50);
    EXPECT_TRUE(reported.contains(QStringLiteral("direction:harp-pedals")));
    QString detail;
    const MusicXmlLossKindEntry* direction = musicXmlLossKindOfKey(QStringLiteral("direction:harp-pedals"), &detail);
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->kind, MusicXmlLossKind::direction);
    EXPECT_EQ(detail, QStringLiteral("harp-pedals"));
}

// Every declared kind has its key, both German texts and a description, no
// two kinds share a key, and each key names its own kind again (with a
// detail where the kind takes one); keys no kind declares name none.
TEST(MusicXmlLossKinds, EveryKindIsDeclaredWithItsTexts)
{
    QSet<QString> keys;
    const QRegularExpression word(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
    for (const MusicXmlLossKindEntry& entry : musicXmlLossKinds()) {
        const QString key = QString::fromLatin1(entry.key);
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(word.match(key).hasMatch());
        EXPECT_FALSE(keys.contains(key));
        keys << key;
        ASSERT_NE(entry.one, nullptr);
        ASSERT_NE(entry.many, nullptr);
        ASSERT_NE(entry.description, nullptr);
        EXPECT_FALSE(QString::fromUtf8(entry.one).trimmed().isEmpty());
        EXPECT_FALSE(QString::fromUtf8(entry.many).trimmed().isEmpty());
        EXPECT_FALSE(QString::fromUtf8(entry.description).trimmed().isEmpty());
        EXPECT_EQ(&musicXmlLossKindEntry(entry.kind), &entry);

        const QString reported = musicXmlLossKey(entry.kind, QStringLiteral("pedal"));
        EXPECT_EQ(reported, entry.takesDetail ? key + QStringLiteral(":pedal") : key);
        QString detail;
        EXPECT_EQ(musicXmlLossKindOfKey(reported, &detail), &entry);
        EXPECT_EQ(detail, entry.takesDetail ? QStringLiteral("pedal") : QString());
    }
    EXPECT_EQ(keys.size(), kMusicXmlLossKindCount);
    for (const char* undeclared : { "", "newKind", "Rehearsal", "rehearsal:mark", "direction", "directions:pedal" })
        EXPECT_EQ(musicXmlLossKindOfKey(QString::fromLatin1(undeclared)), nullptr) << undeclared;
}

// The save's report names the kinds that the library's import adds once the
// score is laid out and a direction of any element by their German texts; a
// key no kind declares stays as it is (written down from the texts the save
// shows).
TEST(MusicXmlLossKinds, TheSaveNamesTheImportsOwnKinds)
{
    const struct {
        const char* key;
        int count;
        const char* description;
    } cases[] = {
        { "systemTooWide", 1, "1 System mehr (ein System der Datei zu breit für die Seite)" },
        { "systemTooWide", 3, "3 Systeme mehr (Systeme der Datei zu breit für die Seite)" },
        { "pageTooFull", 1, "1 Seite mehr (Systeme einer Seite der Datei zu hoch)" },
        { "pageTooFull", 2, "2 Seiten mehr (Systeme einer Seite der Datei zu hoch)" },
        { "direction:", 1, "1 Vortragsangabe <>" },
        { "direction:octave-shift", 4, "4 Vortragsangaben <octave-shift>" },
        { "direction", 1, "1 direction" },
        { "pageTooful", 2, "2 pageTooful" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        MusicXmlLosses losses;
        losses.add(QString::fromLatin1(c.key), c.count);
        EXPECT_EQ(losses.descriptions(), QStringList{ QString::fromUtf8(c.description) });
    }
}

// The table of what is not kept in py-ext/README.md (the table headed
// "| kind | the save's report | ...") has one row per declared kind: the key
// in backticks (the direction kind as `direction:<element>`) and the save's
// German text for several things; it names no kind that is not declared.
TEST(MusicXmlLossKinds, TheReadmeTableListsEveryDeclaredKind)
{
    QFile readme(QStringLiteral(ONDIVO_PY_EXT_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
    int row = 0;
    while (row < lines.size() && !lines.at(row).startsWith(QLatin1String("| kind |")))
        ++row;
    ASSERT_LT(row, lines.size()) << "no table headed \"| kind |\"";
    const QRegularExpression cells(QStringLiteral("^\\| `([A-Za-z0-9]+)(:<element>)?` \\| ([^|]*) \\|"));
    QStringList listed;
    for (row += 2; row < lines.size() && lines.at(row).startsWith(QLatin1Char('|')); ++row) {
        const QRegularExpressionMatch match = cells.match(lines.at(row));
        ASSERT_TRUE(match.hasMatch()) << lines.at(row).toStdString();
        const QString key = match.captured(1);
        listed << key;
        SCOPED_TRACE(key.toStdString());
        const MusicXmlLossKindEntry* entry = musicXmlLossKindOfKey(
            match.captured(2).isEmpty() ? key : key + QStringLiteral(":element"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->takesDetail, !match.captured(2).isEmpty());
        const QString many = QString::fromUtf8(entry->many);
        EXPECT_EQ(match.captured(3).trimmed(), entry->takesDetail ? many + QStringLiteral(" &lt;element&gt;") : many);
    }
    QStringList declared;
    for (const MusicXmlLossKindEntry& entry : musicXmlLossKinds())
        declared << QString::fromLatin1(entry.key);
    listed.sort();
    declared.sort();
    EXPECT_EQ(listed.join(QLatin1Char(' ')).toStdString(), declared.join(QLatin1Char(' ')).toStdString());
}
