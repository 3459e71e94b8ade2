// The manual's build scripts on small fixture trees: the topic scan fails
// the build for a topic without an anchor and for an unmarked literal topic,
// and the assembly fails for broken anchors, links and pictures.
#include "ManualTestSupport.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace manualtest;
using testsupport::ProgramRun;
using testsupport::runProgram;

namespace manualscripts {

// These are namespace-scope constants that both test suites share; the interpreter and the source
// folder come in as compile definitions, so the scripts run straight from the source tree.
const QString python = QStringLiteral(ONDIVO_PYTHON);
// The macro has to expand to a plain string literal, because it is joined to the path by literal
// concatenation before QStringLiteral sees it.
const QString scanScript = QStringLiteral(ONDIVO_SOURCE_DIR "/tools/manual/scan_topics.py");
const QString makeScript = QStringLiteral(ONDIVO_SOURCE_DIR "/tools/manual/make_manual.py");

// Creates the parent folders first, since QFile::open makes no folders: for ".../src/gui/View.cpp"
// the section from 0 to -2 is ".../src/gui". An existing file is replaced, and empty text still
// counts as success because write then returns 0.
bool writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// A file that can't be opened reads as an empty string, just like an empty file. The assembly test
// relies on this to see that a failed run left no page, so a caller that must tell the two apart
// has to ask QFile::exists.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A source tree and a manual with the anchors alpha and beta in both
// languages; each case adds what it needs.
struct ScanCase
{
    const char* name;
    const char* file;    // relative to the source tree
    const char* text;    // its contents
    int code;            // the scan's exit code
    // With exit code 0 this is compared with the whole list, byte for byte and with the last
    // newline; otherwise it only has to occur somewhere in the error output.
    const char* topics;  // the topic list on success, or a text of the fault
};

// The fixture manual has alpha and beta in both languages and onlyGerman in the German one alone.
// In the first case neither commentedOut nor _help_contents_ has an anchor, so success shows that
// a link in a comment and that reserved name are passed over, and that a call with a variable is
// no fault. Both unmarked literals name topics that do have anchors, so only the absent helpTopic
// can fail them. In the last one the literal stands on the second line of the text, hence
// "Dialog.cpp:2".
const ScanCase scanCases[] = {
    {"LinksAndMarkedNames", "gui/View.cpp",
     "// help:///commentedOut is no link\n"
     "static const char* const text = \"<a href='help:///alpha'>x</a><a href='help:///_help_contents_'>y</a>\";\n"
     "void f() { openTarget(QLatin1String(helpTopic(\"beta\"))); openHelpTarget(name); }\n",
     0, "alpha\nbeta\n"},
    {"FormLink", "gui/Page.ui", "<string>&lt;a href=\"help:///beta\"&gt;Hilfe&lt;/a&gt;</string>\n", 0, "beta\n"},
    {"TopicWithoutAnchor", "kernel/Sound.cpp", "void f() { openTarget(QLatin1String(helpTopic(\"gamma\"))); }\n", 1,
     "\"gamma\" has no anchor"},
    {"LinkWithoutAnchor", "gui/Page.ui", "<string>&lt;a href=\"help:///delta\"&gt;x&lt;/a&gt;</string>\n", 1,
     "\"delta\" has no anchor"},
    {"TopicMissingInOneLanguage", "gui/View.cpp", "const char* t = \"help:///onlyGerman\";\n", 1,
     "\"onlyGerman\" has no anchor"},
    {"UnmarkedLiteral", "gui/Dialog.cpp", "void f() { openHelpTarget(QStringLiteral(\"alpha\")); }\n", 1,
     "without helpTopic"},
    {"UnmarkedLiteralInAChoice", "gui/Dialog.cpp",
     "void f(bool b) {\n  help->openTarget(b ? QLatin1String(helpTopic(\"alpha\")) : QStringLiteral(\"beta\"));\n}\n", 1,
     "Dialog.cpp:2"},
};

} // namespace manualscripts

using namespace manualscripts;

// Holds no state: each case builds its own temporary tree, so the cases depend neither on each
// other nor on their order.
class ManualScan : public ::testing::TestWithParam<ScanCase>
{
};

// Builds a source tree with one file from the case and a small manual in two languages, runs the
// scan over both source folders, then checks the exit code and either the written list or the
// reported fault.
TEST_P(ManualScan, ChecksTheTopicsAgainstTheManual)
{
    const ScanCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sources = dir.filePath(QStringLiteral("src"));
    const QString manual = dir.filePath(QStringLiteral("manual"));
    // A declaration of openTarget, present in every case: the successful ones show that its
    // parameter list is not taken for a call with an unmarked literal.
    ASSERT_TRUE(writeFile(sources + QStringLiteral("/gui/Other.h"), QStringLiteral("void openTarget(const QString& s);\n")));
    ASSERT_TRUE(writeFile(sources + QLatin1Char('/') + QLatin1String(c.file), QString::fromUtf8(c.text)));
    // Both folders are passed to the scan, but just one case puts a file into kernel, so the
    // folder is made here for the others.
    ASSERT_TRUE(QDir().mkpath(sources + QStringLiteral("/kernel")));
    // beta is in the second German chapter but in the first English one, so the scan has to gather
    // the anchors of a language over all its chapter files and can't compare the languages file by
    // file.
    ASSERT_TRUE(writeFile(manual + QStringLiteral("/de/01-a.html"),
                          QStringLiteral("<h1><a name=\"ch-a\"></a>A</h1>\n<h2><a name=\"alpha\"></a>Alpha</h2>\n"
                                         "<h2><a name=\"onlyGerman\"></a>Nur hier</h2>\n")));
    ASSERT_TRUE(writeFile(manual + QStringLiteral("/de/02-b.html"),
                          QStringLiteral("<h1><a name=\"ch-b\"></a>B</h1>\n<h2><a name=\"beta\"></a>Beta</h2>\n")));
    ASSERT_TRUE(writeFile(manual + QStringLiteral("/en/01-a.html"),
                          QStringLiteral("<h1><a name=\"ch-a\"></a>A</h1>\n<h2><a name=\"alpha\"></a>Alpha</h2>\n"
                                         "<h2><a name=\"beta\"></a>Beta</h2>\n")));
    const QString out = dir.filePath(QStringLiteral("topics.txt"));
    const ProgramRun result =
        runProgram(python, {scanScript, QStringLiteral("--manual"), manual, QStringLiteral("--out"), out,
                   sources + QStringLiteral("/gui"), sources + QStringLiteral("/kernel")});
    // The error output goes into the message, as the exit code alone would not tell why the script
    // stopped.
    EXPECT_EQ(result.exitCode, c.code) << result.err.toStdString();
    if (c.code == 0) {
        EXPECT_EQ(readFile(out).toStdString(), std::string(c.topics));
    } else {
        EXPECT_TRUE(QString::fromUtf8(result.err).contains(QString::fromUtf8(c.topics))) << result.err.toStdString();
        // The list must not exist after a failure, or a later build step could take a stale or
        // partial one for a good result.
        EXPECT_FALSE(QFile::exists(out)) << "a failed scan wrote its list";
    }
}

// The case's name becomes the last part of the test's name, as in
// "Cases/ManualScan.ChecksTheTopicsAgainstTheManual/FormLink", so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ManualScan, ::testing::ValuesIn(scanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

namespace manualscripts {

struct AssemblyCase
{
    const char* name;
    const char* chapter; // the second chapter file (the first holds the shortcuts line)
    int code;
    // Looked for in the error output when the code is not 0; the good case leaves it empty and
    // never reads it.
    const char* fault;
};

// Each chapter is joined to a first one that has the anchor ch-a and the shortcuts line. So the
// good case's link to #ch-a crosses from one file to the other, AnchorTwice clashes with the first
// chapter, and one more shortcuts line makes two. The two picture faults are kept apart:
// unlisted.png is on the disk but not in shots.txt, while missing is in shots.txt but has no file.
const AssemblyCase assemblyCases[] = {
    {"Good", "<h1><a name=\"ch-b\"></a>B</h1>\n<!-- index: Wort; Noch ein Wort -->\n<p><a href=\"#ch-a\">A</a></p>\n"
             "<p class=\"shot\"><img src=\"shots/wide.png\" alt=\"x\"/><br/>Bild</p>\n",
     0, ""},
    {"AnchorTwice", "<h1><a name=\"ch-a\"></a>B</h1>\n", 1, "\"ch-a\" is there more than once"},
    {"LinkToNoAnchor", "<h1><a name=\"ch-b\"></a>B</h1>\n<p><a href=\"#nowhere\">x</a></p>\n", 1,
     "\"#nowhere\" leads to no anchor"},
    {"PictureNotListed", "<h1><a name=\"ch-b\"></a>B</h1>\n<img src=\"shots/unlisted.png\" alt=\"x\"/>\n", 1,
     "\"unlisted\" is not listed in shots.txt"},
    {"PictureMissing", "<h1><a name=\"ch-b\"></a>B</h1>\n<img src=\"shots/missing.png\" alt=\"x\"/>\n", 1,
     "\"missing\" is missing"},
    {"SecondShortcutsLine", "<h1><a name=\"ch-b\"></a>B</h1>\n<!-- shortcuts -->\n", 1, "is there 2 times"},
};

} // namespace manualscripts

class ManualAssembly : public ::testing::TestWithParam<AssemblyCase>
{
};

// Assembles the two chapters with a picture list and a shortcuts file. A failing case must name
// its fault and leave no page; the good one goes on to check the page and the help project.
TEST_P(ManualAssembly, ChecksAnchorsLinksAndPictures)
{
    const AssemblyCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manual = dir.filePath(QStringLiteral("manual"));
    ASSERT_TRUE(writeFile(manual + QStringLiteral("/en/01-a.html"),
                          QStringLiteral("<h1><a name=\"ch-a\"></a>A</h1>\n<!-- shortcuts -->\n")));
    ASSERT_TRUE(writeFile(manual + QStringLiteral("/en/02-b.html"), QString::fromUtf8(c.chapter)));
    ASSERT_TRUE(writeFile(manual + QStringLiteral("/shots.txt"),
                          QStringLiteral("# pictures\nwide: a wide picture\nmissing: not made\n")));
    // Twice as wide as the 640 the page allows, so the good case has to scale it: 1280 by 400
    // becomes 640 by 200.
    QImage wide(1280, 400, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(QDir().mkpath(manual + QStringLiteral("/shots")));
    ASSERT_TRUE(wide.save(manual + QStringLiteral("/shots/wide.png")));
    // Saved although shots.txt does not list it, so that PictureNotListed fails for the listing
    // and not for an absent file.
    ASSERT_TRUE(wide.save(manual + QStringLiteral("/shots/unlisted.png")));
    const QString shortcuts = dir.filePath(QStringLiteral("shortcuts.json"));
    // The tip has angle brackets, to show that text from this file is escaped in the page, and the
    // native key differs from the portable one, to show which of them is used.
    ASSERT_TRUE(writeFile(shortcuts,
                          QStringLiteral("{\"groups\": [{\"menu\": \"Datei\", \"actions\": [{\"text\": \"Öffnen\", "
                                         "\"shortcuts\": [\"Ctrl+O\"], \"native\": [\"Strg+O\"], \"tip\": \"Ein Projekt <öffnen>\"}]}]}")));
    const QString work = dir.filePath(QStringLiteral("work"));
    // The code gb and the language en differ on purpose: chapters are read from the folder en,
    // while the output names end in gb.
    const ProgramRun result =
        runProgram(python, {makeScript, QStringLiteral("--manual"), manual, QStringLiteral("--code"),
                   QStringLiteral("gb"), QStringLiteral("--language"), QStringLiteral("en"),
                   QStringLiteral("--shortcuts"), shortcuts, QStringLiteral("--work"), work});
    EXPECT_EQ(result.exitCode, c.code) << result.err.toStdString();
    const QString page = readFile(work + QStringLiteral("/doc/ondivoKit-full-gb.html"));
    if (c.code != 0) {
        EXPECT_TRUE(QString::fromUtf8(result.err).contains(QLatin1String(c.fault))) << result.err.toStdString();
        EXPECT_TRUE(page.isEmpty());
        // The remaining checks need a finished page and project, which a failing case doesn't
        // have.
        return;
    }
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Öffnen</td><td><code>Ctrl+O</code></td><td>Ein Projekt &lt;öffnen&gt;</td>")))
        << page.toStdString();
    // The marker line must be replaced by the table, not kept beside it.
    EXPECT_FALSE(page.contains(QStringLiteral("<!-- shortcuts -->")));
    // The picture at most as wide as the page, its proportions kept.
    EXPECT_TRUE(page.contains(QStringLiteral("<img src=\"shots/wide.png\" alt=\"x\" width=\"640\" height=\"200\"/>")))
        << page.toStdString();
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/doc/shots/wide.png")));
    const QString project = readFile(work + QStringLiteral("/doc/ondivopro-gb.qhp"));
    EXPECT_TRUE(project.contains(QStringLiteral("<namespace>example.zovadav-software.ondivoKit-full-gb</namespace>")));
    EXPECT_TRUE(project.contains(QStringLiteral("<virtualFolder>doc</virtualFolder>")));
    EXPECT_TRUE(project.contains(QStringLiteral("<keyword name=\"B\" id=\"ch-b\" ref=\"ondivoKit-full-gb.html#ch-b\"/>")));
    // The index comment is split at the semicolon and trimmed, and its words lead to ch-b, the
    // anchor that stands before the comment.
    EXPECT_TRUE(project.contains(QStringLiteral("<keyword name=\"Noch ein Wort\" ref=\"ondivoKit-full-gb.html#ch-b\"/>")));
    EXPECT_TRUE(project.contains(QStringLiteral("<file>shots/wide.png</file>")));
    // The file lies in the shots folder, but no chapter of the good case shows it, so it must stay
    // out of the help project.
    EXPECT_FALSE(project.contains(QStringLiteral("unlisted.png")));
}

// The German manual gives the keys as the program's German menus show them,
// the English one in portable text (checked above).
TEST(ManualAssemblyKeys, GermanTableUsesTheMenusKeyNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manual = dir.filePath(QStringLiteral("manual"));
    ASSERT_TRUE(writeFile(manual + QStringLiteral("/de/01-a.html"),
                          QStringLiteral("<h1><a name=\"ch-a\"></a>A</h1>\n<!-- shortcuts -->\n")));
    // A list with nothing but its comment line is enough for a manual without pictures.
    ASSERT_TRUE(writeFile(manual + QStringLiteral("/shots.txt"), QStringLiteral("# pictures\n")));
    const QString shortcuts = dir.filePath(QStringLiteral("shortcuts.json"));
    ASSERT_TRUE(writeFile(shortcuts, QStringLiteral("{\"groups\": [{\"menu\": \"Bearbeiten\", \"actions\": [{\"text\": "
                                                    "\"Einfügen\", \"shortcuts\": [\"Ctrl+V\", \"Shift+Ins\"], "
                                                    "\"native\": [\"Strg+V\", \"Umschalt+Einfg\"], \"tip\": \"\"}]}]}")));
    const QString work = dir.filePath(QStringLiteral("work"));
    const ProgramRun result =
        runProgram(python, {makeScript, QStringLiteral("--manual"), manual, QStringLiteral("--code"),
                   QStringLiteral("de"), QStringLiteral("--language"), QStringLiteral("de"),
                   QStringLiteral("--shortcuts"), shortcuts, QStringLiteral("--work"), work});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString page = readFile(work + QStringLiteral("/doc/ondivoKit-full-de.html"));
    // Both keys come from "native", in the order given, each in its own code element with a comma
    // between. The expected text ends before the tip's cell, as this action has an empty tip.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Einfügen</td><td><code>Strg+V</code>, <code>Umschalt+Einfg</code></td>")))
        << page.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ManualAssembly, ::testing::ValuesIn(assemblyCases),
                         [](const ::testing::TestParamInfo<AssemblyCase>& info) {
                             return std::string(info.param.name);
                         });
