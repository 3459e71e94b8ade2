// The command-line transcriber run as a user runs it: which MIDI files it may
// replace, that it checks its target and networks before the analysis, and
// where its diagnostics go.

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

namespace {

const QString kTool = QStringLiteral(ONDIVO_BIN_DIR "/ondivo_transcribe");
// A line that the analysis writes to the debug log when it measures the tone
// areas: it shows that the analysis ran.
const QString kAnalysisLine = QStringLiteral("calc fullAmpl");
const QByteArray kOwnMidi = QByteArrayLiteral("the user's own MIDI file");

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args, int timeoutMs = 60000)
{
    QProcess process;
    process.start(kTool, args);
    ToolRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// 2.5 s of four harmonic tones (A3 C4 E4 A4, 0.5 s each) at 22.05 kHz, mono,
// 16 bit.
void writeMelody(const QString& path)
{
    const int rate = 22050;
    const int frames = rate * 5 / 2;
    const int pitches[] = { 57, 60, 64, 69 };
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const int note = int(t / 0.5);
        double v = 0.0;
        if (note < 4) {
            const double local = t - note * 0.5;
            const double f = 440.0 * std::pow(2.0, (pitches[note] - 69) / 12.0);
            const double env = std::min(1.0, local / 0.01) * std::exp(-3.0 * local) * std::min(1.0, (0.5 - local) / 0.02);
            for (int h = 1; h <= 5; ++h)
                v += 0.25 / h * std::sin(2.0 * M_PI * f * h * local);
            v *= env;
        }
        out << qint16(std::lround(std::max(-1.0, std::min(1.0, v)) * 32000.0));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream head(&file);
    head.setByteOrder(QDataStream::LittleEndian);
    head.writeRawData("RIFF", 4);
    head << quint32(36 + pcm.size());
    head.writeRawData("WAVEfmt ", 8);
    head << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    head.writeRawData("data", 4);
    head << quint32(pcm.size());
    head.writeRawData(pcm.constData(), pcm.size());
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TranscribeToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QFileInfo(kTool).isExecutable()) << kTool.toStdString();
        writeMelody(path(QStringLiteral("melody.wav")));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void writeOwnFile(const QString& name)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOwnMidi);
    }

    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QTemporaryDir m_dir;
};

struct RefusalCase
{
    const char* what;
    QStringList existing;      // files of the user's own before the run
    QStringList args;          // %D: the temporary folder
    const char* message;       // part of the message on standard error
};

// Every refusal: exit 1 with a message, before the analysis (the analysis'
// diagnostics never appear although --verbose asks for them), nothing
// written or replaced.
TEST_F(TranscribeToolTest, RefusesBeforeTheAnalysisAndWritesNothing)
{
    const QList<RefusalCase> cases = {
        { "existing file beside the recording", { "melody.mid" }, {}, "exists and is not replaced" },
        { "existing file with another name than --midi gives",
          { "other.mid" },
          { "--midi", "%D/other" },
          "exists and is not replaced" },
        { "missing folder", {}, { "--midi", "%D/missing/out.mid" }, "cannot write the MIDI file" },
        { "folder that is a file", { "plain.txt" }, { "--midi", "%D/plain.txt/out.mid" }, "cannot write the MIDI file" },
        { "target that is a folder", { "dir.mid/" }, { "--midi", "%D/dir.mid", "--force" }, "is a folder" },
        { "missing models folder",
          {},
          { "--method", "5", "--models", "%D/no-models" },
          "the folder of the onset networks" },
        { "models folder without the network", { "models/" }, { "--models", "%D/models" }, "is missing in" },
        { "score file in a missing folder", {}, { "--method", "3", "--score", "%D/missing/out.zrdx" }, "does not exist" },
        { "PDF file in a missing folder", {}, { "--method", "3", "--pdf", "%D/missing/out.pdf" }, "does not exist" },
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(path(QStringLiteral("melody.wav")), dir.filePath(QStringLiteral("melody.wav"))));
        for (const QString& name : c.existing) {
            if (name.endsWith(QLatin1Char('/'))) {
                ASSERT_TRUE(QDir(dir.path()).mkdir(name));
            } else {
                QFile file(dir.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(kOwnMidi);
            }
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QStringList args;
        for (const QString& a : c.args)
            args << QString(a).replace(QStringLiteral("%D"), dir.path());
        args << QStringLiteral("--verbose") << dir.filePath(QStringLiteral("melody.wav"));

        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(kAnalysisLine)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        for (const QString& name : c.existing) {
            if (!name.endsWith(QLatin1Char('/'))) {
                EXPECT_EQ(readAll(dir.filePath(name)), kOwnMidi);
            }
        }
    }
}

// A folder without write permission: refused before the analysis. The
// superuser may write anywhere, so the case says nothing when run as root.
TEST_F(TranscribeToolTest, RefusesAReadOnlyFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write into a read-only folder";
    const QString folder = path(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const ToolRun run = runTool({ QStringLiteral("--verbose"), QStringLiteral("--midi"),
                                  folder + QStringLiteral("/out.mid"), path(QStringLiteral("melody.wav")) });
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("cannot write the MIDI file"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(kAnalysisLine));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// An existing file is replaced when --midi names exactly that file or when
// --force is given; a new file is simply written. Each run is quiet.
TEST_F(TranscribeToolTest, ReplacesANamedFileOrWithForce)
{
    struct WriteCase
    {
        const char* what;
        bool existing;
        QStringList args;
    };
    const QList<WriteCase> cases = {
        { "new file beside the recording", false, {} },
        { "existing file named by --midi", true, { "--midi", "%D/melody.mid" } },
        { "existing file with --force", true, { "--force" } },
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString midi = path(QStringLiteral("melody.mid"));
        QFile::remove(midi);
        if (c.existing)
            writeOwnFile(QStringLiteral("melody.mid"));
        QStringList args;
        for (const QString& a : c.args)
            args << QString(a).replace(QStringLiteral("%D"), m_dir.path());
        args << QStringLiteral("--method") << QStringLiteral("3") << path(QStringLiteral("melody.wav"));

        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(readAll(midi).startsWith("MThd"));
        EXPECT_FALSE(run.out.isEmpty());
        EXPECT_EQ(entries(), QStringList({ QStringLiteral("melody.mid"), QStringLiteral("melody.wav") }));
    }
}

// The analysis' diagnostics reach standard error only with --verbose, and a
// file with --log; the tone list on standard output is the same either way.
TEST_F(TranscribeToolTest, DiagnosticsOnlyWhenAsked)
{
    const QString wav = path(QStringLiteral("melody.wav"));
    const QString log = path(QStringLiteral("run.log"));
    const ToolRun quiet =
        runTool({ QStringLiteral("--method"), QStringLiteral("3"), QStringLiteral("--log"), log, wav });
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(readAll(log)).contains(kAnalysisLine));

    const ToolRun verbose = runTool({ QStringLiteral("--method"), QStringLiteral("3"), QStringLiteral("--verbose"),
                                      QStringLiteral("--midi"), path(QStringLiteral("melody.mid")), wav });
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err.toStdString();
    EXPECT_TRUE(verbose.err.contains(kAnalysisLine)) << verbose.err.toStdString();
    EXPECT_EQ(verbose.out, quiet.out);
}

// Root mean square of the 16-bit samples of a WAV file written by the
// capture device (a plain 44-byte header), full scale 1.0; -1 when missing.
double wavRms(const QString& path)
{
    const QByteArray bytes = readAll(path);
    if (bytes.size() <= 44)
        return -1.0;
    double sum = 0.0;
    const int n = (bytes.size() - 44) / 2;
    for (int i = 0; i < n; ++i) {
        const qint16 v = qint16(quint8(bytes[44 + 2 * i]) | (quint8(bytes[45 + 2 * i]) << 8));
        sum += double(v) * v;
    }
    return std::sqrt(sum / n) / 32768.0;
}

// --play plays the transcription: into the capture folder, the recording
// and the recognised notes, each with the time of its first frame.
TEST_F(TranscribeToolTest, PlayWritesTheRecordingAndTheNotes)
{
    const QString capture = path(QStringLiteral("capture"));
    ASSERT_TRUE(QDir().mkpath(capture));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ONDIVO_AUDIO_CAPTURE"), capture);
    process.setProcessEnvironment(env);
    process.start(kTool, { QStringLiteral("--method"), QStringLiteral("3"), QStringLiteral("--play"),
                           QStringLiteral("1.5"), path(QStringLiteral("melody.wav")) });
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    for (const char* name : { "wave", "notes" }) {
        SCOPED_TRACE(name);
        EXPECT_GT(wavRms(QDir(capture).filePath(QLatin1String(name) + QStringLiteral(".wav"))), 0.005);
        EXPECT_FALSE(readAll(QDir(capture).filePath(QLatin1String(name) + QStringLiteral(".t0"))).trimmed().isEmpty());
    }

    // A number of seconds is needed.
    const ToolRun bad = runTool({ QStringLiteral("--method"), QStringLiteral("3"), QStringLiteral("--play"),
                                  QStringLiteral("soon"), path(QStringLiteral("melody.wav")) });
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--play"))) << bad.err.toStdString();
}

// --help names every option with its default.
// From the recording to a score file and a PDF of its score in one run.
TEST_F(TranscribeToolTest, WritesTheScoreFileAndItsPdf)
{
    const ToolRun run = runTool({ QStringLiteral("--method"), QStringLiteral("3"), QStringLiteral("--score"),
                                  path(QStringLiteral("out")), QStringLiteral("--pdf"),
                                  path(QStringLiteral("out.pdf")), path(QStringLiteral("melody.wav")) },
                                120000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.isEmpty());
    EXPECT_TRUE(readAll(path(QStringLiteral("out.zrdx"))).startsWith("PK"));   // the score file is a zip archive
    EXPECT_TRUE(readAll(path(QStringLiteral("out.pdf"))).startsWith("%PDF"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's pages are not counted";
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { path(QStringLiteral("out.pdf")) });
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]"))));
}

TEST_F(TranscribeToolTest, HelpListsTheOptionsWithTheirDefaults)
{
    const ToolRun run = runTool({ QStringLiteral("--help") });
    EXPECT_EQ(run.exitCode, 0);
    // The help wraps its lines: compare with single blanks.
    const QString help = run.out.simplified();
    for (const char* expected : { "--method <method>", "Default: 5.", "--set <set>", "Default: classical.",
                                  "--midi <file>", "Default: the recording's path", "--force", "--models <folder>",
                                  "/models.", "--verbose", "--log <file>", "Default: none.", "Default: off.",
                                  "--play <seconds>", "Default: no playback.", "--score <file>", "--pdf <file>" }) {
        EXPECT_TRUE(help.contains(QLatin1String(expected))) << expected << "\n" << run.out.toStdString();
    }
}

} // namespace
