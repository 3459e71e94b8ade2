#pragma once

#include "audioout/CAudioSink.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

// A sink that behaves like a sound card but plays into a file, so sound can
// be checked without one. It takes bytes no faster than real time: once the
// first bytes arrived its buffer plays one period after the other by the
// steady clock, and its free space grows by whole periods. What it plays goes
// into the 16-bit WAV file "<folder>/<name>.wav" (written as "<name>.wav.part"
// and renamed when the sink stops); a period that is due while the buffer
// holds too little goes in as silence (as far as data is missing) and counts
// as an underrun. The steady-clock time at which the first frame is heard
// (nanoseconds since the clock's epoch) is written as one line into
// "<folder>/<name>.t0": frame f is heard at that time plus f / rate. A sink
// plays a frame when it leaves its buffer; a device whose sound reaches the
// listener later than that is simulated by an output latency, by which the
// stamp lies after the first frame's play time: the environment variable
// ONDIVO_AUDIO_CAPTURE_LATENCY gives it per sink name as "name=ms", several
// separated by commas (e.g. "wave=100,notes=150"), read when a sink starts,
// so that it reaches every capture of the process and of programs started
// with it, our score-sound library's among them. Starting a sink
// removes the files of an earlier one of that name, so that a ".wav" and its
// ".t0" always belong together.
// The clock is the steady clock unless another is given (setClock): tests
// give one they move by hand, so that what is played does not depend on how
// fast the machine runs them.
// When a sink stops, its report (what lastReport gives) is also written
// into "<folder>/<name>.report" before the ".wav" gets its name, so that a
// program reads it (readReport) whichever library or process the sink ran
// in: lastReport knows only the sinks of the library that asks.
// A sink that waits for late data (setWaitsForData) keeps no gaps: a period
// that is due without its data is not played as silence; the sink's clock
// stops until the data is there. Its file then holds exactly what the writer
// wrote, frame after frame, however late the writer was; such a wait still
// counts as an underrun.
class CCaptureSink : public CAudioSink
{
public:
    // What a finished sink did.
    struct Report
    {
        QString name;
        std::int64_t framesPlayed = 0;
        std::int64_t underruns = 0;        // periods played without (enough) data
        std::int64_t firstUnderrun = -1;   // the frame where the first of them began
        std::int64_t firstFrameNs = -1;    // heard (steady clock); -1 when nothing was written
        int periodFrames = 0;
        int bufferFrames = 0;
    };

    // Behaviour the tests can ask of every capture device of the process.
    struct Options
    {
        int refusedChannels = 0;      // with refusedRate: this format is reported unsupported
        int refusedRate = 0;
        bool reportStopped = false;   // an opened sink reports the stopped state
        bool failStart = false;       // start fails
    };

    // Reads the time; the sink plays by its differences.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    CCaptureSink(const QString& folder, const QString& name);
    ~CCaptureSink() override;

    // The clock the sink plays by (null: the steady clock); given before it
    // starts.
    void setClock(Clock clock);
    // Late data is waited for instead of played as silence (see above); set
    // before the sink starts.
    void setWaitsForData(bool waits);

    static void setOptions(const Options& options);
    static Options options();
    static bool isFormatSupported(int channels, int sampleRate);
    // The output latency of the sink of that name from
    // ONDIVO_AUDIO_CAPTURE_LATENCY, in ms (0 when not given).
    static int outputLatencyMs(const QString& name);
    // The report of the last sink of that name that stopped in this library.
    static Report lastReport(const QString& name);
    // The report a sink of that name wrote into folder when it stopped; a
    // report without a name when there is none or it cannot be read.
    static Report readReport(const QString& folder, const QString& name);

    void setBufferSize(int bytes) override;
    bool start(int channels, int sampleRate) override;
    int bufferSize() const override;
    int bytesFree() override;
    int periodSize() const override;
    bool isStopped() override;
    qint64 write(const char* data, qint64 len) override;
    void stop() override;

private:
    // Plays every period that is due by the clock.
    void advance();
    void writeHeader(std::int64_t dataBytes);
    // The time the first frame is heard, in ns of the steady clock.
    std::int64_t heardNs() const;

    QString m_folder;
    QString m_name;
    int m_requestedBytes = 0;
    int m_channels = 0;
    int m_rate = 0;
    int m_bytesPerFrame = 0;
    int m_bufferBytes = 0;
    int m_periodBytes = 0;
    bool m_open = false;
    bool m_playing = false;                    // the first bytes arrived
    bool m_waitsForData = false;
    int m_latencyMs = 0;                       // output latency, read at start
    bool m_waiting = false;                    // a due period lacks its data
    Clock m_clock;
    std::chrono::steady_clock::time_point m_t0;      // the first frame
    std::chrono::steady_clock::time_point m_paceFrom; // periods are due from here on
    std::int64_t m_periodsPlayed = 0;
    std::int64_t m_underruns = 0;
    std::int64_t m_firstUnderrun = -1;
    std::int64_t m_dataBytes = 0;
    QByteArray m_buffer;                       // taken, not yet played
    QByteArray m_silence;                      // one period of zeros
    QFile m_file;
};
