// The capture device: it takes data no faster than real time, plays it into
// a WAV file and counts the periods it had to play without data (or, when
// asked, waits for late data and leaves no gap).

#include "audioout/CAudioDeviceInfo.h"
#include "audioout/CCaptureSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

double steadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The 16-bit samples of a WAV file written by the sink (44-byte header).
std::vector<qint16> readSamples(const QString& path, int* channels, int* rate)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (all.size() < 44 || !all.startsWith("RIFF"))
        return {};
    *channels = qFromLittleEndian<quint16>(all.constData() + 22);
    *rate = static_cast<int>(qFromLittleEndian<quint32>(all.constData() + 24));
    const quint32 dataBytes = qFromLittleEndian<quint32>(all.constData() + 40);
    if (dataBytes + 44 != quint32(all.size()))
        return {};
    std::vector<qint16> s(dataBytes / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qFromLittleEndian<qint16>(all.constData() + 44 + 2 * i);
    return s;
}

} // namespace

TEST(soundout_CaptureSink, TakesDataInRealTimeAndRecordsUnderruns)
{
    // The sink plays by a clock the test moves: what it has played at each
    // step follows from the time given, however fast the machine runs.
    using namespace std::chrono_literals;
    std::chrono::steady_clock::time_point now{1000s};
    QTemporaryDir dir;
    CCaptureSink::setOptions(CCaptureSink::Options());
    CCaptureSink sink(dir.path(), QStringLiteral("notes"));
    sink.setClock([&now] { return now; });
    sink.setBufferSize(8000);   // 0.5 s of mono at 8000 Hz
    ASSERT_TRUE(sink.start(1, 8000));
    EXPECT_EQ(sink.bufferSize(), 8000);
    EXPECT_EQ(sink.periodSize(), 160);   // 10 ms
    EXPECT_FALSE(sink.isStopped());
    EXPECT_EQ(sink.bytesFree(), 8000);
    // Nothing plays before the first data.
    now += 50ms;
    EXPECT_EQ(sink.bytesFree(), 8000);

    // Fill the buffer: it takes no more than it holds.
    std::vector<qint16> data(6000, 1000);
    const auto first = now;
    EXPECT_EQ(sink.write(reinterpret_cast<const char*>(data.data()), 12000), 8000);
    EXPECT_EQ(sink.bytesFree(), 0);
    EXPECT_EQ(sink.write(reinterpret_cast<const char*>(data.data()), 2), 0);
    // The start time of the first frame is written at once.
    QFile t0(QDir(dir.path()).filePath(QStringLiteral("notes.t0")));
    ASSERT_TRUE(t0.open(QIODevice::ReadOnly));
    const qint64 firstNs = std::chrono::duration_cast<std::chrono::nanoseconds>(first.time_since_epoch()).count();
    EXPECT_EQ(t0.readLine().trimmed().toLongLong(), firstNs);

    // The free space grows with the clock, in whole periods.
    struct Step
    {
        std::chrono::milliseconds at; // since the first frame
        int free;
    };
    const Step steps[] = {{9ms, 0}, {11ms, 160}, {29ms, 320}, {105ms, 1600}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at.count());
        now = first + step.at;
        EXPECT_EQ(sink.bytesFree(), step.free);
    }
    // Nothing more is written: the buffer runs dry after 0.5 s and silence
    // follows until the sink stops at 0.805 s (80 whole periods).
    now = first + 805ms;
    sink.stop();
    EXPECT_TRUE(sink.isStopped());
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("notes.wav.part"))));

    const CCaptureSink::Report r = CCaptureSink::lastReport(QStringLiteral("notes"));
    EXPECT_EQ(r.framesPlayed, 80 * 80);
    EXPECT_EQ(r.firstUnderrun, 4000);
    EXPECT_EQ(r.underruns, 30);
    EXPECT_EQ(r.firstFrameNs, firstNs);
    EXPECT_EQ(r.periodFrames, 80);
    EXPECT_EQ(r.bufferFrames, 4000);
    // The same report in the folder, for programs whose sinks run in a
    // library of their own (the score-sound library's does); none for a
    // name that never stopped there.
    const CCaptureSink::Report written = CCaptureSink::readReport(dir.path(), QStringLiteral("notes"));
    EXPECT_EQ(written.name, QStringLiteral("notes"));
    EXPECT_EQ(written.framesPlayed, r.framesPlayed);
    EXPECT_EQ(written.firstUnderrun, r.firstUnderrun);
    EXPECT_EQ(written.underruns, r.underruns);
    EXPECT_EQ(written.firstFrameNs, r.firstFrameNs);
    EXPECT_EQ(written.periodFrames, r.periodFrames);
    EXPECT_EQ(written.bufferFrames, r.bufferFrames);
    EXPECT_TRUE(CCaptureSink::readReport(dir.path(), QStringLiteral("wave")).name.isEmpty());
    int channels = 0, rate = 0;
    const std::vector<qint16> s = readSamples(QDir(dir.path()).filePath(QStringLiteral("notes.wav")), &channels, &rate);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 8000);
    ASSERT_EQ(qint64(s.size()), r.framesPlayed);
    // The 0.5 s of data, then silence.
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(s[i], i < 4000 ? 1000 : 0) << i;
}

TEST(soundout_CaptureSink, WaitingForLateDataLeavesNoGap)
{
    // A writer that falls behind: the sink that waits for its data plays
    // every frame it was given in order, without silence between, and counts
    // each wait once; from the end of a wait on it keeps the normal pace.
    using namespace std::chrono_literals;
    std::chrono::steady_clock::time_point now{1000s};
    QTemporaryDir dir;
    CCaptureSink::setOptions(CCaptureSink::Options());
    CCaptureSink sink(dir.path(), QStringLiteral("late"));
    sink.setClock([&now] { return now; });
    sink.setWaitsForData(true);
    sink.setBufferSize(800);   // 50 ms of mono at 8000 Hz, periods of 80 frames
    ASSERT_TRUE(sink.start(1, 8000));
    auto block = [](int first, int frames) {
        std::vector<qint16> b(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            b[size_t(i)] = qint16(first + i);
        return b;
    };
    auto write = [&sink](const std::vector<qint16>& b) {
        return sink.write(reinterpret_cast<const char*>(b.data()), qint64(b.size() * 2));
    };
    const auto first = now;
    ASSERT_EQ(write(block(1, 240)), 480);   // three periods
    // 100 ms later: three periods played, the sink waits for the fourth.
    now = first + 100ms;
    EXPECT_EQ(sink.bytesFree(), 800);
    ASSERT_EQ(write(block(241, 400)), 800);   // five more, written late
    now += 9ms;
    EXPECT_EQ(sink.bytesFree(), 0);
    now += 1ms;   // one period after the wait ended
    EXPECT_EQ(sink.bytesFree(), 160);
    now += 40ms;
    EXPECT_EQ(sink.bytesFree(), 800);
    // Late once more, at frame 640.
    now += 30ms;
    ASSERT_EQ(write(block(641, 160)), 320);
    now += 20ms;
    sink.stop();

    const CCaptureSink::Report r = CCaptureSink::lastReport(QStringLiteral("late"));
    EXPECT_EQ(r.underruns, 2);
    EXPECT_EQ(r.firstUnderrun, 240);
    EXPECT_EQ(r.framesPlayed, 800);
    EXPECT_EQ(r.firstFrameNs, std::chrono::duration_cast<std::chrono::nanoseconds>(first.time_since_epoch()).count());
    int channels = 0, rate = 0;
    const std::vector<qint16> s = readSamples(QDir(dir.path()).filePath(QStringLiteral("late.wav")), &channels, &rate);
    ASSERT_EQ(s.size(), 800u);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(s[i], qint16(i + 1)) << i;
}

TEST(soundout_CaptureSink, PlaysByTheSteadyClockByDefault)
{
    QTemporaryDir dir;
    CCaptureSink::setOptions(CCaptureSink::Options());
    CCaptureSink sink(dir.path(), QStringLiteral("steady"));
    sink.setBufferSize(8000);
    ASSERT_TRUE(sink.start(1, 8000));
    std::vector<qint16> data(4000, 1000);
    const double before = steadyNow();
    EXPECT_EQ(sink.write(reinterpret_cast<const char*>(data.data()), 8000), 8000);
    const double after = steadyNow();
    // The first frame's time is the steady clock's, read during the write.
    QFile t0(QDir(dir.path()).filePath(QStringLiteral("steady.t0")));
    ASSERT_TRUE(t0.open(QIODevice::ReadOnly));
    const double first = t0.readLine().trimmed().toLongLong() * 1e-9;
    EXPECT_GE(first, before - 1e-6);
    EXPECT_LE(first, after + 1e-6);
    // The buffer drains as that clock runs on, in whole periods.
    int free = 0;
    for (int i = 0; i < 2000 && free == 0; ++i) {
        QThread::msleep(10);
        free = sink.bytesFree();
    }
    EXPECT_GT(free, 0);
    EXPECT_EQ(free % 160, 0);
    sink.stop();
    EXPECT_EQ(CCaptureSink::lastReport(QStringLiteral("steady")).framesPlayed % 80, 0);
}

TEST(soundout_CaptureSink, OptionsAndDeviceList)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("ONDIVO_AUDIO_CAPTURE");
    qputenv("ONDIVO_AUDIO_CAPTURE", dir.path().toLocal8Bit());
    EXPECT_EQ(CAudioDeviceInfo::outputDeviceNames(), QStringList{QStringLiteral("capture")});
    const CAudioDeviceInfo device = CAudioDeviceInfo::defaultOutputDevice();
    EXPECT_EQ(device.deviceName(), QStringLiteral("capture"));

    CCaptureSink::Options o;
    o.refusedChannels = 2;
    o.refusedRate = 48000;
    CCaptureSink::setOptions(o);
    EXPECT_FALSE(device.isFormatSupported(2, 48000));
    EXPECT_TRUE(device.isFormatSupported(1, 48000));
    EXPECT_TRUE(device.isFormatSupported(2, 44100));
    EXPECT_FALSE(device.isFormatSupported(3, 44100));

    o = CCaptureSink::Options();
    o.reportStopped = true;
    CCaptureSink::setOptions(o);
    std::unique_ptr<CAudioSink> sink = device.createSink(QStringLiteral("wave"));
    ASSERT_TRUE(sink);
    ASSERT_TRUE(sink->start(2, 44100));
    EXPECT_TRUE(sink->isStopped());
    sink->stop();
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("wave.wav"))));

    CCaptureSink::setOptions(CCaptureSink::Options());
    if (previous.isEmpty())
        qunsetenv("ONDIVO_AUDIO_CAPTURE");
    else
        qputenv("ONDIVO_AUDIO_CAPTURE", previous);
}

TEST(soundout_CaptureSink, SimulatesAnOutputLatencyPerName)
{
    // The stamp and the report give the time the first frame is heard: the
    // play time of the first frame plus the latency given for the sink's
    // name; names not given, and values that are no number of ms, have none.
    using namespace std::chrono_literals;
    const std::chrono::steady_clock::time_point first{ 500s };
    const QByteArray previous = qgetenv("ONDIVO_AUDIO_CAPTURE_LATENCY");
    const bool hadPrevious = qEnvironmentVariableIsSet("ONDIVO_AUDIO_CAPTURE_LATENCY");
    qputenv("ONDIVO_AUDIO_CAPTURE_LATENCY", " wave = 120,notes=35,odd=x,minus=-5");
    CCaptureSink::setOptions(CCaptureSink::Options());
    const struct
    {
        const char* name;
        int latencyMs;
    } cases[] = { { "wave", 120 }, { "notes", 35 }, { "other", 0 }, { "odd", 0 }, { "minus", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(CCaptureSink::outputLatencyMs(name), c.latencyMs);
        QTemporaryDir dir;
        CCaptureSink sink(dir.path(), name);
        sink.setClock([&first] { return first; });
        sink.setBufferSize(1600);
        ASSERT_TRUE(sink.start(1, 8000));
        std::vector<qint16> data(80, 7);
        ASSERT_EQ(sink.write(reinterpret_cast<const char*>(data.data()), 160), 160);
        const std::int64_t heard =
            std::chrono::duration_cast<std::chrono::nanoseconds>(first.time_since_epoch()).count() +
            std::int64_t(c.latencyMs) * 1000000;
        QFile t0(QDir(dir.path()).filePath(name + QStringLiteral(".t0")));
        ASSERT_TRUE(t0.open(QIODevice::ReadOnly));
        EXPECT_EQ(t0.readLine().trimmed().toLongLong(), heard);
        sink.stop();
        EXPECT_EQ(CCaptureSink::lastReport(name).firstFrameNs, heard);
    }
    if (hadPrevious)
        qputenv("ONDIVO_AUDIO_CAPTURE_LATENCY", previous);
    else
        qunsetenv("ONDIVO_AUDIO_CAPTURE_LATENCY");
}

TEST(soundout_CaptureSink, AStartRemovesTheFilesOfTheSinkBefore)
{
    // A ".wav", its ".t0" and its ".report" always belong to the same sink:
    // while a new one plays, the earlier sink's files are gone.
    QTemporaryDir dir;
    CCaptureSink::setOptions(CCaptureSink::Options());
    const QString wav = QDir(dir.path()).filePath(QStringLiteral("wave.wav"));
    const QString t0 = QDir(dir.path()).filePath(QStringLiteral("wave.t0"));
    {
        CCaptureSink sink(dir.path(), QStringLiteral("wave"));
        ASSERT_TRUE(sink.start(1, 8000));
        std::vector<qint16> data(80, 7);
        ASSERT_EQ(sink.write(reinterpret_cast<const char*>(data.data()), 160), 160);
        sink.stop();
    }
    const QString report = QDir(dir.path()).filePath(QStringLiteral("wave.report"));
    ASSERT_TRUE(QFile::exists(wav));
    ASSERT_TRUE(QFile::exists(t0));
    ASSERT_TRUE(QFile::exists(report));
    CCaptureSink sink(dir.path(), QStringLiteral("wave"));
    ASSERT_TRUE(sink.start(1, 8000));
    EXPECT_FALSE(QFile::exists(wav));
    EXPECT_FALSE(QFile::exists(t0));
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_TRUE(QFile::exists(wav + QStringLiteral(".part")));
    sink.stop();
    EXPECT_TRUE(QFile::exists(wav));
}
