// The capture device: it takes data no faster than real time, plays it into
// a WAV file and counts the periods it had to play without data.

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
    QTemporaryDir dir;
    CCaptureSink::setOptions(CCaptureSink::Options());
    CCaptureSink sink(dir.path(), QStringLiteral("notes"));
    sink.setBufferSize(8000);   // 0.5 s of mono at 8000 Hz
    ASSERT_TRUE(sink.start(1, 8000));
    EXPECT_EQ(sink.bufferSize(), 8000);
    EXPECT_EQ(sink.periodSize(), 160);   // 10 ms
    EXPECT_FALSE(sink.isStopped());
    EXPECT_EQ(sink.bytesFree(), 8000);

    // Fill the buffer: it takes no more than it holds.
    std::vector<qint16> data(6000, 1000);
    // A busy machine may stall the test anywhere: what the sink may have
    // played is bounded by the time measured around each step.
    const double before = steadyNow();
    EXPECT_EQ(sink.write(reinterpret_cast<const char*>(data.data()), 12000), 8000);
    const double afterWrite = steadyNow();
    const int freeAtOnce = sink.bytesFree();
    EXPECT_LE(freeAtOnce, 160 * int((steadyNow() - before) / 0.01)); // 0 unless a period passed
    // The free space grows with the clock, in whole periods.
    QThread::msleep(105);
    const double elapsedBefore = steadyNow() - before;
    const int free = sink.bytesFree();
    const double elapsedAfter = steadyNow() - before;
    EXPECT_EQ(free % 160, 0);
    EXPECT_GE(free, 160 * int(elapsedBefore / 0.01) - 160);
    EXPECT_LE(free, 160 * int(elapsedAfter / 0.01 + 1));
    // The start time of the first frame is written at once.
    QFile t0(QDir(dir.path()).filePath(QStringLiteral("notes.t0")));
    ASSERT_TRUE(t0.open(QIODevice::ReadOnly));
    const double first = t0.readLine().trimmed().toLongLong() * 1e-9;
    EXPECT_GE(first, before - 0.001);
    EXPECT_LE(first, afterWrite + 0.001);
    // Nothing more is written: the buffer runs dry and silence follows.
    QThread::msleep(700);
    sink.stop();
    const double playedFor = steadyNow() - before;
    EXPECT_TRUE(sink.isStopped());
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("notes.wav.part"))));

    const CCaptureSink::Report r = CCaptureSink::lastReport(QStringLiteral("notes"));
    EXPECT_EQ(r.firstUnderrun, 4000);
    EXPECT_GE(r.underruns, 15);
    EXPECT_EQ(r.framesPlayed % 80, 0);
    int channels = 0, rate = 0;
    const std::vector<qint16> s = readSamples(QDir(dir.path()).filePath(QStringLiteral("notes.wav")), &channels, &rate);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 8000);
    ASSERT_EQ(qint64(s.size()), r.framesPlayed);
    // About 0.8 s played (more if the test was stalled): the 0.5 s of data,
    // then silence.
    EXPECT_GE(s.size(), 6000u);
    EXPECT_LE(double(s.size()), 8000.0 * playedFor + 160.0);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(s[i], i < 4000 ? 1000 : 0) << i;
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
