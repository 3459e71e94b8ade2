#pragma once

#include "audioout/CAudioDeviceInfo.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CAudioSink;

// The one place where the program's own synthesised audio reaches the sound
// card. Any number of producer threads (streams) mix float blocks into a ring
// of two rows; the output thread converts the mixed ring to 16-bit PCM and
// pushes whole device periods to the device, and estimates which frame the
// listener hears now, so that producers can keep one latency ahead of it.
//
// All positions are absolute frame counters that restart at 0 on every
// configuration; the ring cell of frame n is n mod ring length. A converted
// cell is set back to 0, so producers always add into the ring.
//
// Threads: the output thread runs run() and timerFunc() at time-critical
// priority and alone uses the device. Producers call writeBufferData,
// needsData, writePosition and setStreamActive; the GUI thread calls
// addStream, setConfig, start, stop and the getters. One recursive mutex
// guards the stream table, the positions and the ring.
class CSoundOutput : public QThread
{
    Q_OBJECT
public:
    // Stereo, 44100 Hz, a ring of 10 s, a latency of 0.2 s, the default device.
    CSoundOutput();
    ~CSoundOutput() override;

    // Stops the output and stores a new configuration (see the fields).
    void setConfig(const QString& deviceName, bool stereo, int sampleRate, double ringSeconds,
                   double latencySeconds);
    // Opens the device in the output thread; true when it is open. On false
    // errorText() says why.
    bool start();
    // Ends the output thread and empties the stream table.
    void stop();

    // A new stream, inactive, gain 1, writing at the written position.
    int addStream();
    void setStreamActive(int id, bool active);
    // Whether the stream is less than one latency ahead of the play position.
    bool needsData(int id);
    // The absolute frame at which the stream's next block lands.
    std::int64_t writePosition(int id);
    // Mixes one block of the stream into the ring (either pointer may be
    // null, not both; with both, equal lengths).
    void writeBufferData(int id, const std::vector<float>* left, const std::vector<float>* right);

    double latency() const;
    int sampleRate() const { return m_sampleRate; }
    bool isStereo() const { return m_stereo; }
    int ringLength() const { return m_ringLength; }
    int latencyFrames() const { return m_latency; }
    QString errorText() const;
    // The estimated frame the listener hears now (the last pass's estimate
    // carried forward by the clock), and the frames handed to the device
    // since the configuration.
    std::int64_t playPosition();
    std::int64_t writtenFrames();
    // The device buffer asked for, in bytes (latency x bytes per frame).
    int deviceBufferBytes() const;

    // The names of the output devices, in the system's order.
    static QStringList deviceNames();
    void refreshDevices();

public slots:
    // One transfer pass (output thread).
    void timerFunc();

protected:
    void run() override;

private:
    struct Stream
    {
        int id = 0;
        bool active = false;
        float gain = 1.0f;
        std::int64_t writePos = 0;
    };
    // The stream of that id, or null.
    Stream* findStream(int id);
    void transfer();

    QString m_deviceName;
    bool m_stereo = true;
    int m_sampleRate = 44100;
    int m_ringLength = 1;
    int m_latency = 1;
    QList<Stream> m_streams;
    float m_masterGain = 1.0f;
    std::int64_t m_playPos = 0;
    std::int64_t m_written = 0;
    std::int64_t m_lastPlayed = -1;
    double m_lastPlayedTime = 0.0;
    std::vector<float> m_ring[2];
    std::atomic<int> m_running{0};
    std::atomic<int> m_openResult{0};
    mutable QRecursiveMutex m_mutex;
    QString m_errorText;
    // Used by the output thread only, while it runs.
    std::unique_ptr<CAudioSink> m_sink;
    std::vector<qint16> m_pcm;
    int m_bytesPerFrame = 4;
    QString m_cachedDeviceName;
    CAudioDeviceInfo m_defaultDevice;
    QList<CAudioDeviceInfo> m_availableDevices;
};
