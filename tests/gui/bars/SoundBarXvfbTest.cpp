// The built program on a virtual X server with a project made by the
// pipeline from a synthesised two-voice recording, in the main program:
// Space starts playback, Space stops it; the sound goes into a capture
// folder, whose "wave.wav" holds the recording's pitches and "notes.wav"
// the recognised tones'. The screen shows more than one colour; program and
// server are ended by their ids.

#include "../../kernel/sound/SoundTestAudio.h"
#include "../shell/PipelineProject.h"

#include "settings/RecogViewGuiData.h"
#include "ProgramFolder.h"
#include "VirtualScreen.h"
#include "RequiredTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace soundbarxvfbtest {

// A capture file as far as it is written: the first channel of its 16-bit
// frames, and its rate. A file still being written (".part") carries no
// data length yet: everything after the header counts.
struct Captured
{
    int rate = 0;
    std::vector<float> samples;
};

Captured readCapture(const QString& path)
{
    Captured c;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return c;
    const QByteArray data = file.readAll();
    if (data.size() < 44 || !data.startsWith("RIFF"))
        return c;
    const auto le16 = [&data](int at) { return int(quint8(data[at])) | int(quint8(data[at + 1])) << 8; };
    const int channels = le16(22);
    c.rate = le16(24) | le16(26) << 16;
    if (channels < 1 || c.rate <= 0)
        return c;
    const int frames = (data.size() - 44) / (2 * channels);
    c.samples.resize(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        qint16 v = 0;
        std::memcpy(&v, data.constData() + 44 + 2 * channels * i, 2);
        c.samples[size_t(i)] = v / 32768.0f;
    }
    return c;
}

double pitchHz(int pitch)
{
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// The part of a capture that holds sound: from the first to the last 10 ms
// block above -50 dB.
std::pair<int, int> soundingRange(const Captured& c)
{
    const int block = std::max(1, c.rate / 100);
    int first = -1;
    int last = -1;
    for (int at = 0; at + block <= int(c.samples.size()); at += block) {
        if (levelDb(c.samples, at, block) > -50.0) {
            if (first < 0)
                first = at;
            last = at + block;
        }
    }
    return { first, last };
}

// The strongest of the pitches that sound (the first notes of melody and
// bass) against the mean of pitches that neither the recording nor its
// overtones hold, over the part of the capture that holds sound.
void expectPitches(const Captured& c, const char* what)
{
    ASSERT_GT(c.rate, 0) << what;
    const auto [from, to] = soundingRange(c);
    ASSERT_GE(from, 0) << what << ": silent";
    ASSERT_GT(to - from, c.rate / 2) << what << ": less than half a second of sound";
    const int n = to - from;
    QStringList report;
    double heard = 0.0;
    for (int pitch : { 72, 74, 76, 48, 43, 45 }) {
        const double a = toneAmplitude(c.samples, from, n, pitchHz(pitch), c.rate);
        heard = std::max(heard, a);
        report << QStringLiteral("%1: %2").arg(pitch).arg(a);
    }
    double absent = 0.0;
    const int absentPitches[] = { 61, 63, 66 };
    for (int pitch : absentPitches) {
        const double a = toneAmplitude(c.samples, from, n, pitchHz(pitch), c.rate);
        absent += a / std::size(absentPitches);
        report << QStringLiteral("%1: %2").arg(pitch).arg(a);
    }
    EXPECT_GT(heard, 3.0 * absent) << what << ": " << report.join(QStringLiteral(", ")).toStdString();
}

QString runTool(const QString& program, const QStringList& arguments, const QString& display)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000)) {
        testsupport::endProcess(tool);
        return QString();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

} // namespace soundbarxvfbtest

TEST(SoundBarOnScreen, SpacePlaysTheRecordingAndTheNotesAndStopsAgain)
{
    ONDIVO_REQUIRE_TOOLS("Xvfb", "xwd", "xdotool");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_TRUE(QFile::exists(QStringLiteral(ONDIVO_BIN_DIR "/ondivopro")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString projectError;
    // The recording and the notes half and half.
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &projectError,
                                              [](RecogViewGuiData& state) { state.soundSettings.waveMidi = 50; }))
        << qPrintable(projectError);

    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(440, 459)) << qPrintable(screen.errorText());
    const QString display = screen.displayName();
    const QString folder = dir.filePath(QStringLiteral("program"));
    QString error;
    ASSERT_TRUE(testsupport::makeProgramFolder(folder, QStringLiteral("ondivopro"), {}, &error))
        << error.toStdString();
    const QString capture = dir.filePath(QStringLiteral("capture"));
    ASSERT_TRUE(QDir().mkpath(capture));
    QProcessEnvironment env = screen.programEnvironment(dir.path());
    env.insert(QStringLiteral("ONDIVO_AUDIO_CAPTURE"), capture);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(folder + QStringLiteral("/ondivopro"), { project });
    ASSERT_TRUE(program.waitForStarted(30000));

    // The window shows the project once its title names it (at most a
    // minute on a busy machine).
    QString window;
    QElapsedTimer waited;
    waited.start();
    while (window.isEmpty() && waited.elapsed() < 60000) {
        program.waitForFinished(300);
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
        window = soundbarxvfbtest::runTool(xdotool, { QStringLiteral("search"), QStringLiteral("--name"),
                                                     QStringLiteral("zweistimmig") },
                                          display)
                     .section(QLatin1Char('\n'), 0, 0);
    }
    ASSERT_FALSE(window.isEmpty()) << "the project's window did not show";
    soundbarxvfbtest::runTool(xdotool, { QStringLiteral("windowfocus"), QStringLiteral("--sync"), window }, display);

    // Space: the recording plays into the capture folder; two seconds of it
    // (the file grows in real time), then Space again stops it.
    const QString wavePart = capture + QStringLiteral("/wave.wav.part");
    soundbarxvfbtest::runTool(xdotool, { QStringLiteral("key"), QStringLiteral("space") }, display);
    waited.restart();
    while (soundbarxvfbtest::fileSize(wavePart) < 44 + 2 * 22050 * 2 && waited.elapsed() < 30000) {
        program.waitForFinished(100);
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
    }
    ASSERT_GE(soundbarxvfbtest::fileSize(wavePart), 44 + 2 * 22050 * 2) << "playback did not start";
    soundbarxvfbtest::runTool(xdotool, { QStringLiteral("key"), QStringLiteral("space") }, display);
    // Stopping completes "wave.wav".
    const QString waveFile = capture + QStringLiteral("/wave.wav");
    waited.restart();
    while (!QFile::exists(waveFile) && waited.elapsed() < 30000)
        program.waitForFinished(100);
    ASSERT_TRUE(QFile::exists(waveFile)) << "playback did not stop";
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();

    soundbarxvfbtest::expectPitches(soundbarxvfbtest::readCapture(waveFile), "wave.wav");
    // The notes' capture closes once their sound has faded after the stop:
    // the file as far as it is written, or the complete one.
    soundbarxvfbtest::Captured notes = soundbarxvfbtest::readCapture(capture + QStringLiteral("/notes.wav.part"));
    if (notes.rate == 0)
        notes = soundbarxvfbtest::readCapture(capture + QStringLiteral("/notes.wav"));
    soundbarxvfbtest::expectPitches(notes, "notes.wav");

    bool varied = false;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(screen.grabUntilVaried(&program, &varied, &width, &height, &error))
        << error.toStdString() << program.readAll().toStdString();
    EXPECT_TRUE(varied) << "the screen stayed of one colour";
    EXPECT_EQ(program.state(), QProcess::Running);
    testsupport::endProcess(program);
}
