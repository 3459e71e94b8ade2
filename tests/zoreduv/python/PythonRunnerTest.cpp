// The script runner on real scripts (tests/data/scripts): coding lines,
// arguments, the error file, refusals and many runs in a row.
#include "PythonTestSupport.h"

#include "python/ZoreduvPyRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pytest::PythonLibrary;
using pytest::script;

// Runs real scripts through the runner and reads what they leave: the result through m_python, the
// errors through takeScriptErrors(). The tests that need no interpreter use plain TEST instead.
class PythonRunnerTest : public ::testing::Test
{
protected:
    // The fatal check skips the test body when there is no bridge, so the tests may call
    // m_python.py() directly.
    void SetUp() override { ASSERT_NE(m_python.py(), nullptr) << "the bridge plug-in must be built (bin/plugins)"; }

    PythonLibrary m_python;
};

TEST(PythonCodingLine, CodePagesAndCodecsOfTheTestScripts)
{
    // The code page and the codec name are checked as a chain: the page found in the file is what
    // the codec is looked up with. The pairs are not always namesakes, as 1250 leads to iso-8859-2
    // and 1252 to latin-1.
    struct Case {
        const char* file;
        int codePage;
        const char* codec;
    };
    const Case cases[] = {
        { "coding_utf8.py", 65001, "utf-8" },       // first line
        { "coding_iso2.py", 1250, "iso-8859-2" },   // second line
        { "coding_none.py", 1252, "latin-1" },
        { "coding_iso15.py", 1252, "latin-1" },     // begins like 8859-1
        { "coding_nolf.py", 0, "ascii" },           // no line feed in 4096 bytes
    };
    for (const Case& c : cases) {
        QFile file(script(QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        // Only the start of the file is examined. In coding_nolf.py these 4096 bytes hold no line
        // feed, which gives page 0 and the codec ascii.
        const QByteArray bytes = file.read(4096);
        const int page = detectCodingLine(bytes.constData(), bytes.size());
        EXPECT_EQ(page, c.codePage) << c.file;
        EXPECT_STREQ(pythonCodecForCodePage(page), c.codec) << c.file;
    }
}

TEST(PythonCodingLine, MarkersOnlyCountInTheFirstTwoLinesAndBeforeTheLastByte)
{
    struct Case {
        QByteArray text;
        int codePage;
    };
    // Two fallbacks have to be kept apart: 1252 when a line feed was found but no known marker,
    // and 0 when none was found. In "x\ny\n" the first line feed lies well before the end, so it
    // counts; in "only the last byte\n" it is the last byte itself and is not seen. With two
    // markers the first line wins, as rows two and three show.
    const Case cases[] = {
        { "a\nb\n# -*- coding: utf-8 -*-\n", 1252 },                          // third line
        { "# -*- coding: ISO-8859-7\n# -*- coding: utf-8 -*-\n", 1253 },       // ISO first
        { "# -*- coding: utf-8 -*-\n# -*- coding: ISO-8859-7\n", 65001 },
        { "# -*- coding: iso-8859-5\nx\n", 1251 },
        { "# -*- coding: iso-8859-8-i\nx\n", 1255 },
        { "# -*- coding: iso-8859-3\nx\n", 1252 },                           // not in the list
        { "x\ny\n", 1252 },
        { "no line feed at all", 0 },
        { "only the last byte\n", 0 },                                        // the last byte is not searched
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectCodingLine(c.text.constData(), c.text.size()), c.codePage) << c.text.constData();
}

TEST(PythonArguments, SplittingAtQuotesAndBlanks)
{
    // Quotes hold words with blanks together and are not part of the item.
    EXPECT_EQ(splitScriptArguments(QStringLiteral("word \"first arg\" \"second arg\"")),
              (QStringList{ "word", "first arg", "second arg" }));
    // Two blanks between a and b must not produce an empty item.
    EXPECT_EQ(splitScriptArguments(QStringLiteral("\"quoted first\" a  b")),
              (QStringList{ "quoted first", "a", "b" }));
    // An option letter may stand inside the quotes with its path: "-f/tmp/a b" stays one item.
    EXPECT_EQ(splitScriptArguments(QStringLiteral("-l1 \"-f/tmp/a b\" \"-o/tmp/c d.mxl\"")),
              (QStringList{ "-l1", "-f/tmp/a b", "-o/tmp/c d.mxl" }));
    EXPECT_TRUE(splitScriptArguments(QString()).isEmpty());
}

// Each script leaves one text that is only right if its bytes were decoded with the proper codec.
// "Łódź", for example, cannot be written in Latin-1 at all.
TEST_F(PythonRunnerTest, ScriptsAreDecodedByTheirCodingLine)
{
    struct Case {
        const char* file;
        QString text;
    };
    const Case cases[] = {
        { "coding_utf8.py", QStringLiteral("Grüße") },
        { "coding_iso2.py", QStringLiteral("Łódź") },
        { "coding_none.py", QStringLiteral("Bär") },
        { "coding_iso15.py", QStringLiteral("Bär") },
        { "coding_nolf.py", QStringLiteral("long line") },
    };
    for (const Case& c : cases) {
        // The empty QString selects the overload that takes the arguments as one text; here there
        // are none.
        EXPECT_TRUE(runScriptFile(script(QString::fromLatin1(c.file)), nullptr, QString())) << c.file;
        EXPECT_EQ(m_python.takeResult(), c.text) << c.file;
        QString errors;
        EXPECT_FALSE(takeScriptErrors(errors)) << c.file << ": " << errors.toStdString();
    }
    // The coding of the last script must not stay in force for whatever is run next.
    EXPECT_EQ(scriptCodePage(), 65001) << "UTF-8 after every run";
}

TEST_F(PythonRunnerTest, ArgumentTextGivesFourItemsAndAListPassesItemsWhole)
{
    const QString path = script(QStringLiteral("argv.py"));
    // This overload splits the text at blanks and quotes. With the script's path in front, the
    // three arguments make four items.
    ASSERT_TRUE(runScriptFile(path, nullptr, QStringLiteral("word \"first arg\" \"second arg\"")));
    QVariantMap seen = m_python.takeJson().toMap();
    EXPECT_EQ(seen.value("argv").toStringList(), (QStringList{ path, "word", "first arg", "second arg" }));
    EXPECT_EQ(seen.value("scriptFile").toString(), path);
    // The search path starts with the extension folder and the personal scripts.
    EXPECT_EQ(seen.value("path").toStringList(),
              (QStringList{ pytest::binDir() + "/py-ext", m_python.personal() + "/scripts" }));

    // The list overload does no splitting: quotes inside an item survive and an empty item is
    // kept, which the text form could not express.
    ASSERT_TRUE(runScriptFile(path, nullptr, QStringList{ "a \"quoted\" word", "" }));
    seen = m_python.takeJson().toMap();
    EXPECT_EQ(seen.value("argv").toStringList(), (QStringList{ path, "a \"quoted\" word", "" }));
}

// Both files are copies of the same working script, so only the suffix can explain the different
// outcome.
TEST_F(PythonRunnerTest, UpperCaseSuffixRunsOtherSuffixesDoNot)
{
    QTemporaryDir dir;
    const QString upper = dir.filePath(QStringLiteral("UPPER.PY"));
    const QString windowed = dir.filePath(QStringLiteral("windowed.pyw"));
    ASSERT_TRUE(QFile::copy(script(QStringLiteral("coding_utf8.py")), upper));
    ASSERT_TRUE(QFile::copy(script(QStringLiteral("coding_utf8.py")), windowed));

    EXPECT_TRUE(runScriptFile(upper, nullptr, QString()));
    EXPECT_EQ(m_python.takeResult(), QStringLiteral("Grüße"));

    QFile::remove(scriptErrorFilePath());
    EXPECT_FALSE(runScriptFile(windowed, nullptr, QString()));
    // This holds only because takeResult() above cleared away the result of the first run;
    // otherwise the old file would still be found.
    EXPECT_FALSE(QFile::exists(m_python.resultPath()));
    // A refused suffix must not leave an interpreter running.
    EXPECT_FALSE(m_python.py()->pyIsInitialized());
}

// A script that raises still counts as run: runScriptFile() answers true, and the exception shows
// up only in takeScriptErrors(). Callers therefore have to ask for both.
TEST_F(PythonRunnerTest, RaisingScriptLeavesItsTracebackOnce)
{
    EXPECT_TRUE(runScriptFile(script(QStringLiteral("raises.py")), nullptr, QString()))
        << "the script was handed to the interpreter";
    QString errors;
    ASSERT_TRUE(takeScriptErrors(errors));
    EXPECT_TRUE(errors.contains(QStringLiteral("Traceback"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("ValueError: Fehler mit Umlauten: äöü ß"))) << errors.toStdString();
    // The message must not be written twice, for instance by the script's own output and by the
    // runner.
    EXPECT_EQ(errors.count(QStringLiteral("ValueError")), 1);
    EXPECT_FALSE(QFile::exists(scriptErrorFilePath())) << "the error file is gone after reading";
    // A marker text, to show that takeScriptErrors() leaves its argument alone when it answers
    // false.
    QString again = QStringLiteral("unchanged");
    EXPECT_FALSE(takeScriptErrors(again));
    EXPECT_EQ(again, QStringLiteral("unchanged"));
}

TEST_F(PythonRunnerTest, MissingAndEmptyScriptsAreNotRun)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.py"));
    // Opening for writing creates the file with no content; the temporary QFile closes it at the
    // end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_FALSE(runScriptFile(empty, nullptr, QString()));
    EXPECT_FALSE(runScriptFile(dir.filePath(QStringLiteral("missing.py")), nullptr, QString()));
    EXPECT_FALSE(m_python.py()->pyIsInitialized()) << "the interpreter was ended";
}

TEST_F(PythonRunnerTest, ARunStartedWhileAScriptRunsIsRefused)
{
    // Both variables start with the opposite of what is expected, so the test fails if the
    // callback is never called.
    bool nestedResult = true;
    bool sawRunning = false;
    // The callback runs while the outer script waits in its message box, so a script is certainly
    // active when the second run is tried.
    pytest::onNextModal([&](QWidget* modal) {
        sawRunning = isScriptRunning();
        nestedResult = runScriptFile(script(QStringLiteral("coding_utf8.py")), nullptr, QString());
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Yes)->click();
    });
    ASSERT_TRUE(runScriptFile(script(QStringLiteral("env_cases.py")), nullptr, QStringList{ "display", "1", "2", "0" }));
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(m_python.takeResult(), QStringLiteral("[2]")) << "the outer script went on";
    // The running mark is taken back once the outer run ends; if it stayed, later runs would be
    // refused as well.
    EXPECT_FALSE(isScriptRunning());
}

TEST_F(PythonRunnerTest, MissingSupportFileFailsTheRun)
{
    QTemporaryDir noExtensions;
    // The extension root now points to an empty folder, so py-ext/support.py cannot be found below
    // it. The setting belongs to this test's own library object.
    m_python.lib().setSpecialDir(Zoreduv::SpecialDirScriptExtRoot, noExtensions.path());
    EXPECT_FALSE(runScriptFile(script(QStringLiteral("coding_utf8.py")), nullptr, QString()));
    EXPECT_FALSE(QFile::exists(m_python.resultPath()));
    QString errors;
    ASSERT_TRUE(takeScriptErrors(errors));
    // Compared in full, with the path and the closing line feed, so the message must name the file
    // that was looked for.
    EXPECT_EQ(errors, QStringLiteral("Could not find Python support file %1/py-ext/support.py\n")
                          .arg(noExtensions.path()));
    // The failed start must end the interpreter again, as a successful run does.
    EXPECT_FALSE(m_python.py()->pyIsInitialized());
}

TEST_F(PythonRunnerTest, APersonalSupportFileIsRunInPlaceOfTheProgramsOne)
{
    // The program's support file with one line more that leaves a mark, put
    // where a person keeps their own copy.
    QFile programSupport(pytest::binDir() + QStringLiteral("/py-ext/support.py"));
    ASSERT_TRUE(programSupport.open(QIODevice::ReadOnly));
    const QString personalDir = m_python.personal() + QStringLiteral("/config/py-ext");
    ASSERT_TRUE(QDir().mkpath(personalDir));
    const QString mark = m_python.personal() + QStringLiteral("/personal-support-ran.txt");
    QFile personalSupport(personalDir + QStringLiteral("/support.py"));
    ASSERT_TRUE(personalSupport.open(QIODevice::WriteOnly));
    // The whole program file comes first, so the personal copy still provides what the scripts
    // need and differs only by the mark.
    personalSupport.write(programSupport.readAll());
    // Adds a Python line that creates the empty mark file. The leading line feed keeps it apart
    // from the last line, should that have no line end.
    personalSupport.write("\nopen(" + QByteArray("'") + mark.toUtf8() + "', 'w').close()\n");
    // Writes out the buffered text before the runner reads the file.
    personalSupport.close();

    EXPECT_TRUE(runScriptFile(script(QStringLiteral("coding_utf8.py")), nullptr, QString()));
    EXPECT_EQ(m_python.takeResult(), QStringLiteral("Grüße"));
    QString errors;
    EXPECT_FALSE(takeScriptErrors(errors)) << errors.toStdString();
    EXPECT_TRUE(QFile::exists(mark)) << "the personal support file was not run";

    // Without the personal copy the program's own is run again.
    ASSERT_TRUE(QFile::remove(mark));
    ASSERT_TRUE(QFile::remove(personalDir + QStringLiteral("/support.py")));
    EXPECT_TRUE(runScriptFile(script(QStringLiteral("coding_utf8.py")), nullptr, QString()));
    EXPECT_EQ(m_python.takeResult(), QStringLiteral("Grüße"));
    EXPECT_FALSE(QFile::exists(mark));
}

TEST_F(PythonRunnerTest, MissingPythonHomeFailsTheRun)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("no-python"));
    m_python.lib().setSpecialDir(Zoreduv::SpecialDirPythonHome, home);
    // The folder does not exist, and the interface is already refused here, before a script is
    // started.
    EXPECT_EQ(m_python.py(), nullptr) << "no interface without the Python home";
    EXPECT_FALSE(runScriptFile(script(QStringLiteral("coding_utf8.py")), nullptr, QString()));
    QString errors;
    // The error text has to be readable even though there was no interpreter that could have
    // written it.
    ASSERT_TRUE(takeScriptErrors(errors));
    EXPECT_EQ(errors, QStringLiteral("Python installation not found\n"));
}

TEST_F(PythonRunnerTest, FiftyRunsInARow)
{
    const QString path = script(QStringLiteral("coding_utf8.py"));
    // Every round starts the runner anew and takes the result away, so a round cannot pass on the
    // text of the one before. The fatal checks stop at the first failure and name its number.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(runScriptFile(path, nullptr, QString())) << "run " << i;
        ASSERT_EQ(m_python.takeResult(), QStringLiteral("Grüße")) << "run " << i;
    }
    QString errors;
    // Asked once after the series, so the rounds together must have left no errors behind.
    EXPECT_FALSE(takeScriptErrors(errors)) << errors.toStdString();
}

TEST_F(PythonRunnerTest, ScriptFolderWithQuotesInItsName)
{
    QTemporaryDir dir;
    // Both kinds of quotes, a blank and an umlaut: a path pasted unescaped into Python source
    // would end the string early.
    const QString folder = dir.filePath(QStringLiteral("it's \"quoted\" ä"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/argv.py");
    ASSERT_TRUE(QFile::copy(script(QStringLiteral("argv.py")), path));

    ASSERT_TRUE(runScriptFile(path, nullptr, QString()));
    const QVariantMap seen = m_python.takeJson().toMap();
    EXPECT_EQ(seen.value("scriptFile").toString(), path);
    // Without arguments, argv holds just the path, and the quotes in it must not split it.
    EXPECT_EQ(seen.value("argv").toStringList(), QStringList{ path });
    // Still known after the run has ended, and given with a closing slash.
    EXPECT_EQ(currentScriptFolder(), folder + QLatin1Char('/'));
    QString errors;
    EXPECT_FALSE(takeScriptErrors(errors)) << errors.toStdString();
}
