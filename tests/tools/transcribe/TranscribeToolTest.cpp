// The command-line transcriber run as a user runs it: which MIDI files it may
// replace, that it checks its target and networks before the analysis, and
// where its diagnostics go.

#include "RequiredTools.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString kTool = QStringLiteral(ONDIVO_BIN_DIR "/ondivo_transcribe");
// The networks the build puts beside the tool (the default of --models).
const QString kModels = QStringLiteral(ONDIVO_BIN_DIR "/models");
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

// A process without the super-user's rights to pass over file permissions
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER): started by root, the
// permission bits of root's own folders then stop it as they stop an
// ordinary user. The rights leave the bounding and inheritable sets, so
// that starting the program does not hand them out again. A child that
// cannot drop them ends with exit code 126 and says so.
class PermissionBoundProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        static const int kRights[] = { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER };
        bool dropped = true;
        for (const int right : kRights)
            dropped = ::prctl(PR_CAPBSET_DROP, right, 0, 0, 0) == 0 && dropped;
        __user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[2] = {};
        if (dropped && ::syscall(SYS_capget, &header, data) == 0) {
            for (const int right : kRights) {
                data[CAP_TO_INDEX(right)].effective &= ~CAP_TO_MASK(right);
                data[CAP_TO_INDEX(right)].permitted &= ~CAP_TO_MASK(right);
                data[CAP_TO_INDEX(right)].inheritable &= ~CAP_TO_MASK(right);
            }
            dropped = ::syscall(SYS_capset, &header, data) == 0;
        } else {
            dropped = false;
        }
        if (!dropped) {
            static const char message[] = "the test could not drop the rights to pass over permissions\n";
            (void)!::write(STDERR_FILENO, message, sizeof(message) - 1);
            ::_exit(126);
        }
    }
};

// Runs the tool; boundByPermissions: without the rights to pass over file
// permissions (for root, see PermissionBoundProcess).
ToolRun runTool(const QStringList& args, int timeoutMs = 60000, bool boundByPermissions = false)
{
    PermissionBoundProcess bound;
    QProcess plain;
    QProcess& process = boundByPermissions ? bound : plain;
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
    bool damagedNetworks = false; // a folder "networks" with the classical set's files, one of them changed
};

// A copy of the classical set's stored network in folder, its first file with
// one byte more: the runner would refuse it after the spectra.
void writeDamagedNetworks(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("onset-ensemble_%1.bin").arg(i);
        ASSERT_TRUE(QFile::copy(QDir(kModels).filePath(name), QDir(folder).filePath(name))) << name.toStdString();
    }
    QFile first(QDir(folder).filePath(QStringLiteral("onset-ensemble_0.bin")));
    ASSERT_TRUE(first.open(QIODevice::Append));
    first.write("x");
}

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
        { "models path that is a file", { "plain.txt" }, { "--models", "%D/plain.txt" }, "is not a folder" },
        { "damaged network", {}, { "--models", "%D/networks" }, "cannot be used", true },
        { "existing score file of a name the tool completes",
          { "out.zrdx" },
          { "--method", "3", "--score", "%D/out" },
          "exists and is not replaced; name it with --score" },
        { "existing PDF file of a name the tool completes",
          { "out.pdf" },
          { "--method", "3", "--pdf", "%D/out" },
          "exists and is not replaced; name it with --pdf" },
        { "score file named exactly, MIDI file beside the recording existing",
          { "melody.mid", "out.zrdx" },
          { "--method", "3", "--score", "%D/out.zrdx" },
          "exists and is not replaced; name it with --midi" },
        { "score target that is a folder",
          { "out.zrdx/" },
          { "--method", "3", "--score", "%D/out.zrdx" },
          "is a folder" },
        { "log file in a missing folder",
          {},
          { "--method", "3", "--log", "%D/missing/run.log" },
          "cannot write the log file" },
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
        if (c.damagedNetworks)
            writeDamagedNetworks(dir.filePath(QStringLiteral("networks")));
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

// Folders the permissions shut: refused before the analysis, nothing
// written. The superuser may write and read anywhere, so as root the tool
// runs without those rights (PermissionBoundProcess).
TEST_F(TranscribeToolTest, RefusesFoldersThePermissionsShut)
{
    struct PermissionCase
    {
        const char* what;
        const char* folder;
        QFileDevice::Permissions permissions;
        QStringList args;  // %F: the folder
        const char* message;
    };
    const QList<PermissionCase> cases = {
        { "MIDI folder without write permission",
          "read-only",
          QFileDevice::ReadOwner | QFileDevice::ExeOwner,
          { "--midi", "%F/out.mid" },
          "cannot write the MIDI file" },
        { "models folder without read permission",
          "unreadable",
          QFileDevice::WriteOwner,
          { "--models", "%F" },
          "cannot be read" },
    };
    for (const PermissionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = path(QLatin1String(c.folder));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, c.permissions));
        QStringList args;
        for (const QString& a : c.args)
            args << QString(a).replace(QStringLiteral("%F"), folder);
        args << QStringLiteral("--verbose") << path(QStringLiteral("melody.wav"));
        const ToolRun run = runTool(args, 60000, ::geteuid() == 0);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(kAnalysisLine));
        EXPECT_TRUE(QDir(folder).isEmpty());
        QStringList expected = { QLatin1String(c.folder), QStringLiteral("melody.wav") };
        expected.sort();
        EXPECT_EQ(entries(), expected);
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// An existing file is replaced when its option names exactly that file or
// when --force is given; a new file is simply written. Each run is quiet.
TEST_F(TranscribeToolTest, ReplacesANamedFileOrWithForce)
{
    struct WriteCase
    {
        const char* what;
        QStringList existing;  // the user's own files before the run, all replaced
        QStringList args;      // %D: the temporary folder
        QStringList written;   // files that the run writes anew
    };
    const QList<WriteCase> cases = {
        { "new file beside the recording", {}, {}, { "melody.mid" } },
        { "existing file named by --midi", { "melody.mid" }, { "--midi", "%D/melody.mid" }, { "melody.mid" } },
        { "existing file with --force", { "melody.mid" }, { "--force" }, { "melody.mid" } },
        { "existing score file named by --score",
          { "out.zrdx" },
          { "--score", "%D/out.zrdx" },
          { "melody.mid", "out.zrdx" } },
        { "existing score file and MIDI file with --force",
          { "melody.mid", "out.zrdx" },
          { "--force", "--score", "%D/out" },
          { "melody.mid", "out.zrdx" } },
    };
    const QString wav = path(QStringLiteral("melody.wav"));
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : entries()) {
            if (name != QLatin1String("melody.wav")) {
                ASSERT_TRUE(QFile::remove(path(name))) << name.toStdString();
            }
        }
        for (const QString& name : c.existing)
            writeOwnFile(name);
        QStringList args;
        for (const QString& a : c.args)
            args << QString(a).replace(QStringLiteral("%D"), m_dir.path());
        args << QStringLiteral("--method") << QStringLiteral("3") << wav;

        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_FALSE(run.out.isEmpty());
        QStringList expected = c.written;
        expected << QStringLiteral("melody.wav");
        expected.sort();
        EXPECT_EQ(entries(), expected);
        for (const QString& name : c.written) {
            const QByteArray bytes = readAll(path(name));
            EXPECT_NE(bytes, kOwnMidi) << name.toStdString();
            // The MIDI file's header; the score file is a zip archive.
            const QByteArray magic = name.endsWith(QLatin1String(".mid")) ? QByteArray("MThd") : QByteArray("PK");
            EXPECT_TRUE(bytes.startsWith(magic)) << name.toStdString();
        }
    }
}

// The analysis' diagnostics reach standard error only with --verbose, and a
// file with --log; the tone list on standard output is the same either way.
// Both methods: the networks' runner logs as much as the analysis.
TEST_F(TranscribeToolTest, DiagnosticsOnlyWhenAsked)
{
    struct LogCase
    {
        const char* method;
        const char* line;  // a diagnostic line of this method's analysis
    };
    const QList<LogCase> cases = {
        { "3", "calc fullAmpl" },
        { "5", "TFW_Onsets - BATCH_SIZE" },
    };
    const QString wav = path(QStringLiteral("melody.wav"));
    const QString midi = path(QStringLiteral("melody.mid"));
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.method);
        const QString log = path(QStringLiteral("run-%1.log").arg(QLatin1String(c.method)));
        const QString method = QLatin1String(c.method);
        const ToolRun quiet = runTool({ QStringLiteral("--method"), method, QStringLiteral("--log"), log,
                                        QStringLiteral("--midi"), midi, wav });
        ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
        EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
        EXPECT_FALSE(quiet.out.isEmpty());
        const QString logged = QString::fromLocal8Bit(readAll(log));
        EXPECT_TRUE(logged.contains(kAnalysisLine)) << logged.toStdString();
        EXPECT_TRUE(logged.contains(QLatin1String(c.line))) << logged.toStdString();

        const ToolRun verbose = runTool(
            { QStringLiteral("--method"), method, QStringLiteral("--verbose"), QStringLiteral("--midi"), midi, wav });
        ASSERT_EQ(verbose.exitCode, 0) << verbose.err.toStdString();
        EXPECT_TRUE(verbose.err.contains(kAnalysisLine)) << verbose.err.toStdString();
        EXPECT_TRUE(verbose.err.contains(QLatin1String(c.line))) << verbose.err.toStdString();
        EXPECT_EQ(verbose.out, quiet.out);
    }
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
    ONDIVO_REQUIRE_TOOLS("pdfinfo");
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { path(QStringLiteral("out.pdf")) });
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]"))));
}

// --help names every option with its default: each entry of the option list
// (the help options aside) says "Default:", and the list holds every option.
TEST_F(TranscribeToolTest, HelpListsTheOptionsWithTheirDefaults)
{
    const ToolRun run = runTool({ QStringLiteral("--help") });
    EXPECT_EQ(run.exitCode, 0);
    const QString options = run.out.section(QStringLiteral("Options:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    // An entry starts with "  -" and goes on in lines indented further.
    QMap<QString, QString> entries;
    QString current;
    for (const QString& line : options.split(QLatin1Char('\n'))) {
        static const QRegularExpression entryStart(QStringLiteral("^  (-[^ ]*(?:, --[^ ]+)?(?: <[^>]+>)?)  "));
        const QRegularExpressionMatch start = entryStart.match(line);
        if (start.hasMatch()) {
            current = start.captured(1);
            entries[current] = line.mid(start.capturedLength());
        } else {
            ASSERT_FALSE(current.isEmpty()) << line.toStdString();
            entries[current] += QLatin1Char(' ') + line.trimmed();
        }
    }
    const QStringList expected = { "-h, --help", "--help-all", "--method <method>", "--set <set>", "--midi <file>",
                                   "--force", "--models <folder>", "--score <file>", "--pdf <file>",
                                   "--play <seconds>", "--verbose", "--log <file>" };
    EXPECT_EQ(QStringList(entries.keys()), [&] {
        QStringList sorted = expected;
        sorted.sort();
        return sorted;
    }()) << run.out.toStdString();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.key().contains(QLatin1String("--help")))
            continue;
        const QString text = it.value().simplified();
        EXPECT_TRUE(text.contains(QLatin1String("Default:"))) << it.key().toStdString() << ": " << text.toStdString();
    }
    // The defaults themselves, as the tool applies them.
    const QString help = run.out.simplified();
    for (const char* expected : { "Default: 5.", "Default: classical.", "Default: the recording's path with \".mid\".",
                                  "Default: off (an existing file stops the run before the analysis).",
                                  "Default: no playback." }) {
        EXPECT_TRUE(help.contains(QLatin1String(expected))) << expected << "\n" << run.out.toStdString();
    }
    // The networks' folder beside the tool (a long path may be wrapped).
    QString models = entries.value(QStringLiteral("--models <folder>"));
    models.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(models.endsWith(QLatin1String("/models."))) << run.out.toStdString();
}

} // namespace
