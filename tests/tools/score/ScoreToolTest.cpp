// The command-line score tool run as a user runs it: the summary of a score,
// saving it under a new name (never over an existing file unasked), and the
// reasons it gives when something is wrong.

#include "RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QProcess>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace scoretooltest {

// Runs the score tool as a separate process and judges it by exit code, standard output, standard
// error and the files it leaves. The small input score is made by splicing notes into an empty
// template and zipping the result. The fixture gives each of its tests a folder with that score,
// while the rendering tests set up their own. Saved scores are compared with their source through
// the info summary, and rendered pages through counts of dark or coloured pixels and the bounds of
// their ink.
const QString kScoreTool = QStringLiteral(ONDIVO_BIN_DIR "/ondivo_score");

struct ScoreToolRun
{
    // Stays -1 when the tool did not start, ran too long or crashed, so a check for 0 or for 1
    // fails in each of these cases.
    int exitCode = -1;
    QString out;
    QString err;
};

ScoreToolRun runScoreTool(const QStringList& args)
{
    QProcess process;
    process.start(kScoreTool, args);
    ScoreToolRun run;
    // False after 60 seconds without an end, and also when the process could not be started; both
    // return the untouched result with -1 and empty texts.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while its
        // process still runs.
        process.waitForFinished();
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into -1
    // here.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A score file of one system: the empty German template with a bar of four
// quarter notes, a slur over them, and a bar of a half note and a half rest.
bool writeSmallScore(const QString& path)
{
    QFile templ(QStringLiteral(ONDIVO_TEST_DATA_DIR "/../../zoreduv/templates/de/score.xml"));
    if (!templ.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = templ.readAll();
    // The text begins with the same time signature it replaces, so the score still has one meter.
    // Four chords of 1/4 fill the first 4/4 bar, 1/2 and 1/2 the second: five chords, one rest and
    // two bars, which the info test counts. E5 with G5 is one chord of two heads.
    const QByteArray music =
        "<timeSign time=\"4/4\" />"
        "<chord><duration base=\"1/4\" /><drawObjects><drawObj><slur x1=\"1.5\" y1=\"-2.5\" x2=\"2.5\" y2=\"-4\" "
        "x3=\"-0.75\" y3=\"-4\" x4=\"0.25\" y4=\"-2.5\" /><basic noteRange=\"3\" /></drawObj></drawObjects>"
        "<heads><head pitch=\"C5\" /></heads></chord>"
        "<chord><duration base=\"1/4\" /><heads><head pitch=\"D5\" /></heads></chord>"
        "<chord><duration base=\"1/4\" /><heads><head pitch=\"E5\" /><head pitch=\"G5\" /></heads></chord>"
        "<chord><duration base=\"1/4\" /><heads><head pitch=\"F5\" /></heads></chord>"
        "<chord><duration base=\"1/2\" /><heads><head pitch=\"G5\" /></heads></chord>"
        "<rest><duration base=\"1/2\" /></rest>";
    // The time signature marks the place for the notes. Without it the function gives up, as the
    // score would otherwise be written without music and the counts would fail with no hint why.
    const int at = xml.indexOf("<timeSign time=\"4/4\" />");
    if (at < 0)
        return false;
    xml.replace(at, int(qstrlen("<timeSign time=\"4/4\" />")), music);
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("score.xml"))))
        return false;
    entry.write(xml);
    // The entry has to be closed before the archive: closing it completes its record, and closing
    // the archive then writes the directory that lists it.
    entry.close();
    zip.close();
    // Errors that arise while the archive is being closed show up only in its error code, so it is
    // read last.
    return zip.getZipError() == 0;
}

// The summary lines of an info run, without the lines naming the file.
QStringList summaryLines(const QString& out)
{
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // remove_if moves the kept lines to the front in their old order and erase cuts off the rest,
    // so comparing two summaries also compares the order of their lines.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) {
                                   // These two lines differ even for equal music: the path changes
                                   // with the copy, and the kind with the format (11, 80 and 5 in
                                   // the tests below).
                                   return line.startsWith(QLatin1String("file: "))
                                          || line.startsWith(QLatin1String("kind: "));
                               }),
                lines.end());
    return lines;
}

// GoogleTest builds a new fixture object for each test, so no test sees files that another one
// wrote.
class ScoreToolTest : public ::testing::Test
{
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests can rely on the
    // folder, the tool and small.zrdx being there.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QFileInfo(kScoreTool).isExecutable()) << kScoreTool.toStdString();
        ASSERT_TRUE(writeSmallScore(path(QStringLiteral("small.zrdx"))));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Removes the folder and what the test left in it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(ScoreToolTest, InfoPrintsTheScoresFiguresAndObjectKinds)
{
    const ScoreToolRun run = runScoreTool({ QStringLiteral("info"), path(QStringLiteral("small.zrdx")) });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const char* expected : { "kind: 11", "systems: 1", "staves: 1", "bars: 2", "voices: 1", "objects.chord: 5",
                                  "objects.rest: 1", "objects.clef: 1", "objects.meter: 1", "drawObjects.slur: 1" }) {
        // Compares whole lines, not parts of them: "bars: 2" is not satisfied by "bars: 20".
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected << "\n" << run.out.toStdString();
    }
}

TEST_F(ScoreToolTest, SaveWritesAScoreThatOpensEqualAndNeverReplacesUnasked)
{
    const QString source = path(QStringLiteral("small.zrdx"));
    const QString copy = path(QStringLiteral("copy.zrdx"));
    const ScoreToolRun saved = runScoreTool({ QStringLiteral("save"), source, copy });
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    ASSERT_TRUE(QFileInfo(copy).isFile());

    const ScoreToolRun original = runScoreTool({ QStringLiteral("info"), source });
    const ScoreToolRun reopened = runScoreTool({ QStringLiteral("info"), copy });
    ASSERT_EQ(reopened.exitCode, 0) << reopened.err.toStdString();
    // Equal summaries stand for an equal score here; the bytes of the two files are not compared.
    EXPECT_EQ(summaryLines(reopened.out), summaryLines(original.out));

    // A second save to the same name is refused and leaves the file as it was.
    QFile first(copy);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The whole content is kept, so that a refused save which truncates or rewrites the file is
    // noticed, not just one that deletes it.
    const QByteArray before = first.readAll();
    first.close();
    const ScoreToolRun again = runScoreTool({ QStringLiteral("save"), source, copy });
    EXPECT_EQ(again.exitCode, 1);
    // The refusal has to name the option that would allow the replacement.
    EXPECT_TRUE(again.err.contains(QStringLiteral("--force"))) << again.err.toStdString();
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), before);
    first.close();

    // The same command with the option goes through. The folder listing after it is sorted by
    // name, QDir's default, so copy.zrdx comes before small.zrdx.
    const ScoreToolRun forced = runScoreTool({ QStringLiteral("save"), source, copy, QStringLiteral("--force") });
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    // Nothing but the two scores is left in the folder (no temporary files, no backup).
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({ QStringLiteral("copy.zrdx"),
                                                                       QStringLiteral("small.zrdx") }));
}

TEST_F(ScoreToolTest, MusicXmlIsSummarisedAndSavedAsAScoreThatOpensEqual)
{
    const QString fixture = QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/directions.musicxml");
    const ScoreToolRun info = runScoreTool({ QStringLiteral("info"), fixture });
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QStringList lines = info.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The kind is 80 while the tool reads the MusicXML itself and 11 once it reads the saved
    // score, which is why the comparison below leaves that line out.
    for (const char* expected : { "kind: 80", "systems: 1", "staves: 1", "bars: 4", "voices: 1", "objects.chord: 7",
                                  "drawObjects.slur: 1", "drawObjects.wedge: 1", "drawObjects.volta: 1" }) {
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected << "\n" << info.out.toStdString();
    }
    const QString saved = path(QStringLiteral("directions.zrdx"));
    const ScoreToolRun save = runScoreTool({ QStringLiteral("save"), fixture, saved });
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    const ScoreToolRun reopened = runScoreTool({ QStringLiteral("info"), saved });
    ASSERT_EQ(reopened.exitCode, 0) << reopened.err.toStdString();
    EXPECT_EQ(summaryLines(reopened.out), summaryLines(info.out));
    EXPECT_TRUE(reopened.out.contains(QStringLiteral("kind: 11")));

    // A broken MusicXML file: exit code 1 and the converter's reason.
    QFile broken(path(QStringLiteral("broken.musicxml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text stops with three elements still open, so it is not even well-formed XML.
    broken.write("<score-partwise><part-list><score-part id=\"P1\">");
    broken.close();
    const ScoreToolRun refused = runScoreTool({ QStringLiteral("info"), path(QStringLiteral("broken.musicxml")) });
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Fehler beim Importieren von"))) << refused.err.toStdString();
    // The message is checked in two parts: the German sentence around it and the English reason it
    // carries.
    EXPECT_TRUE(refused.err.contains(QStringLiteral("not a valid score-partwise MusicXML file"))) << refused.err.toStdString();
}

TEST_F(ScoreToolTest, OlderScoreStreamIsWrittenAndReadBack)
{
    const QString source = path(QStringLiteral("small.zrdx"));
    const QString stream = path(QStringLiteral("small.zrd"));
    // The command is the same as for a .zrdx copy; only the ending .zrd of the target asks for the
    // other format.
    const ScoreToolRun saved = runScoreTool({ QStringLiteral("save"), source, stream });
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    QFile file(stream);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first eight bytes tell the stream from a zip container, which would begin with "PK".
    EXPECT_EQ(file.read(8), QByteArray("zrd3-v:a"));
    file.close();

    const ScoreToolRun original = runScoreTool({ QStringLiteral("info"), source });
    const ScoreToolRun reopened = runScoreTool({ QStringLiteral("info"), stream });
    ASSERT_EQ(reopened.exitCode, 0) << reopened.err.toStdString();
    EXPECT_TRUE(reopened.out.contains(QStringLiteral("kind: 5"))) << reopened.out.toStdString();
    // Going through the older stream must not lose anything the summary counts, such as the slur.
    EXPECT_EQ(summaryLines(reopened.out), summaryLines(original.out));
}

struct ScoreToolRefusal
{
    const char* label;
    QStringList args;       // "@" stands for the temporary folder
    const char* reason;     // a part of the text on standard error
};

TEST_F(ScoreToolTest, RefusesWithAReasonAndExitCodeOne)
{
    QFile broken(path(QStringLiteral("broken.zrdx")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The first four bytes are the signature of a zip entry but no archive follows, so a look at
    // the start of the file is not enough to find the fault.
    broken.write("PK\x03\x04 this is no zip container at all");
    broken.close();

    // The last case adds --force to show that the option does not lift the ban on saving over the
    // source. The one before it needs the folder "no" to be absent.
    const ScoreToolRefusal cases[] = {
        { "no command", {}, "Usage" },
        { "unknown command", { "print", "@/small.zrdx" }, "unknown command" },
        { "missing file", { "info", "@/none.zrdx" }, "no such file" },
        { "broken score", { "info", "@/broken.zrdx" }, "broken.zrdx" },
        { "info without file", { "info" }, "info takes one file" },
        { "unknown target kind", { "save", "@/small.zrdx", "@/out.pdf" }, "unknown kind" },
        { "target folder missing", { "save", "@/small.zrdx", "@/no/out.zrdx" }, "folder does not exist" },
        { "target is the source", { "save", "@/small.zrdx", "@/small.zrdx", "--force" }, "file being read" },
    };
    for (const ScoreToolRefusal& c : cases) {
        QStringList args;
        // Works on a copy, since replace changes the string in place and the case is const:
        // "@/none.zrdx" becomes the folder's path followed by "/none.zrdx".
        for (const QString& arg : c.args)
            args << QString(arg).replace(QLatin1Char('@'), m_dir.path());
        const ScoreToolRun run = runScoreTool(args);
        EXPECT_EQ(run.exitCode, 1) << c.label;
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.reason))) << c.label << ": " << run.err.toStdString();
        // Reasons and the usage text belong on standard error alone.
        EXPECT_TRUE(run.out.isEmpty()) << c.label;
    }
    // A refused target must not be left behind, not even as an empty file.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.pdf"))));
}

} // namespace scoretooltest

TEST(ScoreToolView, RenderWritesAPageWithInkOnTheStaveAndPdfWritesEveryPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString score = dir.filePath(QStringLiteral("small.zrdx"));
    ASSERT_TRUE(scoretooltest::writeSmallScore(score));
    const QString png = dir.filePath(QStringLiteral("page1.png"));
    const scoretooltest::ScoreToolRun render = scoretooltest::runScoreTool(
        {QStringLiteral("render"), score, QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--png"), png});
    ASSERT_EQ(render.exitCode, 0) << render.err.toStdString();
    // The image stays null when the file is missing or cannot be decoded, which the next check
    // catches.
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The stave of the one system lies in the upper part of the page: dark pixels there, a blank foot.
    int darkTop = 0;
    int darkFoot = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only pixels darker than middle grey count as ink; the light edges of smoothed lines
            // are passed over.
            if (qGray(image.pixel(x, y)) >= 128)
                continue;
            // With a height of 1169, rows 0 to 388 are the top and rows from 1053 on the foot;
            // what lies between is not counted.
            if (y < image.height() / 3)
                ++darkTop;
            else if (y > image.height() * 9 / 10)
                ++darkFoot;
        }
    }
    EXPECT_GT(darkTop, 200);
    EXPECT_EQ(darkFoot, 0);

    // The score has a single page, so page 9 has to be refused with a message that repeats the
    // number asked for.
    const scoretooltest::ScoreToolRun beyond = scoretooltest::runScoreTool(
        {QStringLiteral("render"), score, QStringLiteral("--page"), QStringLiteral("9"), QStringLiteral("--png"), png});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_TRUE(beyond.err.contains(QStringLiteral("not 9"))) << beyond.err.toStdString();

    const QString pdf = dir.filePath(QStringLiteral("small.pdf"));
    const scoretooltest::ScoreToolRun written = scoretooltest::runScoreTool({QStringLiteral("pdf"), score, pdf});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    // No partly written file may remain beside the finished PDF.
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".part")));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    // Asked for only here, so the checks above, which need no outside program, have already run.
    ONDIVO_REQUIRE_TOOLS("pdfinfo");
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The word boundary after the 1 keeps page counts such as 10 or 12 from matching.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
}

namespace scoretooltest {

// Pixels of a clear colour away from dark ink: the view's editing marks
// (tempo bars, barline and voice colours) are coloured, printed music is
// black on white with grey edges (coloured fringes of smoothed text lie next
// to its dark strokes and are not counted).
int colouredPixels(const QImage& image)
{
    // Grey has three equal channels and so a spread of 0. A pixel of (200, 120, 120) has a spread
    // of 80 and counts as coloured, one of (200, 160, 170) with 40 does not.
    auto coloured = [&image](int x, int y) {
        const QRgb p = image.pixel(x, y);
        const int hi = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
        const int lo = qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
        return hi - lo > 60;
    };
    // Looks at the pixel itself and its eight neighbours, skipping those outside the image. As the
    // pixel is included, a strong dark colour is not counted either: pure red has a grey value of
    // 87 and pure blue 39, both below 100.
    auto nearDark = [&image](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(x + dx, y + dy) && qGray(image.pixel(x + dx, y + dy)) < 100)
                    return true;
        return false;
    };
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += coloured(x, y) && !nearDark(x, y) ? 1 : 0;
    return count;
}

// The rectangle of every pixel that is not near white (thin lines come out
// light grey when they are smoothed).
QRect inkBounds(const QImage& image)
{
    // Starts as a null rectangle, which takes over the first ink pixel united with it. An image
    // without ink returns it unchanged, and isEmpty() is then true.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 224)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace scoretooltest

// A piano page with two voices on the upper stave and a tempo: rendered as
// printed it holds only the music, placed as in the PDF; with --edit-marks it
// shows the colours and handles of the editing view.
TEST(ScoreToolView, RenderShowsThePrintedPageUnlessEditMarksAreAsked)
{
    // Asked for first, since the placing of the printed page is judged against a PDF page
    // rasterised by this program.
    ONDIVO_REQUIRE_TOOLS("pdftoppm");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString score = QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/piano.musicxml");
    const QString printedPng = dir.filePath(QStringLiteral("printed.png"));
    const QString marksPng = dir.filePath(QStringLiteral("marks.png"));
    const scoretooltest::ScoreToolRun printed = scoretooltest::runScoreTool(
        {QStringLiteral("render"), score, QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--png"),
         printedPng});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    const scoretooltest::ScoreToolRun marked = scoretooltest::runScoreTool(
        {QStringLiteral("render"), score, QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--png"),
         marksPng, QStringLiteral("--edit-marks")});
    ASSERT_EQ(marked.exitCode, 0) << marked.err.toStdString();
    const QString pdf = dir.filePath(QStringLiteral("piano.pdf"));
    ASSERT_EQ(scoretooltest::runScoreTool({QStringLiteral("pdf"), score, pdf}).exitCode, 0);
    const QString prefix = dir.filePath(QStringLiteral("pdfpage"));
    // With -singlefile the program writes one page and adds no page number to the name, so the
    // picture is found at the prefix plus ".png". execute waits for the end and returns a negative
    // value if the program cannot be started or crashes.
    ASSERT_EQ(0, QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                                   {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"),
                                    QStringLiteral("-png"), pdf, prefix}));

    const QImage printedImage(printedPng);
    const QImage marksImage(marksPng);
    const QImage pdfImage(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(printedImage.isNull());
    ASSERT_FALSE(marksImage.isNull());
    ASSERT_FALSE(pdfImage.isNull());
    // A4 at 100 dots per inch, as the PDF rasterised at that resolution.
    EXPECT_EQ(printedImage.size(), QSize(827, 1169));
    // A4 is 210 by 297 mm, which at 100 dots per inch is 826.8 by 1169.3 pixels; one pixel is
    // allowed because the two programs may round differently.
    EXPECT_LE(qAbs(printedImage.width() - pdfImage.width()), 1);
    EXPECT_LE(qAbs(printedImage.height() - pdfImage.height()), 1);

    // Finding colour in the marked page also shows that the counter works, without which the zero
    // for the printed page would prove little.
    EXPECT_GT(scoretooltest::colouredPixels(marksImage), 20) << "the editing view colours tempo and barlines";
    EXPECT_EQ(scoretooltest::colouredPixels(printedImage), 0);

    // The ink of the printed render lies where the PDF's does: the stave name
    // on the left, the last barline on the right, nothing of the editing
    // view's margin bars and frames around it.
    const QRect printedInk = scoretooltest::inkBounds(printedImage);
    const QRect pdfInk = scoretooltest::inkBounds(pdfImage);
    const QRect marksInk = scoretooltest::inkBounds(marksImage);
    ASSERT_FALSE(pdfInk.isEmpty());
    // Two different renderers smooth their edges in their own way, so each side of the ink may be
    // off by up to three pixels.
    EXPECT_LE(qAbs(printedInk.left() - pdfInk.left()), 3) << printedInk.left() << " " << pdfInk.left();
    EXPECT_LE(qAbs(printedInk.right() - pdfInk.right()), 3) << printedInk.right() << " " << pdfInk.right();
    EXPECT_LE(qAbs(printedInk.top() - pdfInk.top()), 3) << printedInk.top() << " " << pdfInk.top();
    EXPECT_LE(qAbs(printedInk.bottom() - pdfInk.bottom()), 3) << printedInk.bottom() << " " << pdfInk.bottom();
    EXPECT_TRUE(marksInk.contains(printedInk)) << "the editing view shows the music too";
    EXPECT_LT(marksInk.left(), printedInk.left() - 5) << "the editing view's margin bars lie left of the names";
    // Rows count downwards, so a larger bottom lies lower on the page; the distance of 100 rows is
    // far beyond what smoothing could cause.
    EXPECT_GT(marksInk.bottom(), printedInk.bottom() + 100) << "the editing view frames the print area";
}
