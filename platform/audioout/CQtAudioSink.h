#pragma once

#include "audioout/CAudioSink.h"

#include <QAudioDeviceInfo>

#include <memory>

class QAudioOutput;
class QIODevice;

// A device of the system's sound through Qt Multimedia: a QAudioOutput in
// push mode.
class CQtAudioSink : public CAudioSink
{
public:
    explicit CQtAudioSink(const QAudioDeviceInfo& device);
    ~CQtAudioSink() override;

    void setBufferSize(int bytes) override;
    bool start(int channels, int sampleRate) override;
    int bufferSize() const override;
    int bytesFree() override;
    int periodSize() const override;
    bool isStopped() override;
    qint64 write(const char* data, qint64 len) override;
    void stop() override;

private:
    QAudioDeviceInfo m_device;
    int m_bufferBytes = 0;
    std::unique_ptr<QAudioOutput> m_output;
    QIODevice* m_stream = nullptr;   // owned by m_output
};
