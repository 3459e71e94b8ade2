/*
 * Plays PCM through a QAudioOutput that exists from a successful start() until stop(); without one
 * the size queries and write() answer 0 and isStopped() answers true.
 */
#include "audioout/CQtAudioSink.h"

#include <QAudioOutput>

CQtAudioSink::CQtAudioSink(const QAudioDeviceInfo& device) : m_device(device) {}

CQtAudioSink::~CQtAudioSink()
{
    stop();
}

void CQtAudioSink::setBufferSize(int bytes)
{
    m_bufferBytes = bytes;
}

bool CQtAudioSink::start(int channels, int sampleRate)
{
    QAudioFormat f;
    f.setChannelCount(channels);
    f.setSampleRate(sampleRate);
    f.setSampleSize(16);
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setSampleType(QAudioFormat::SignedInt);
    m_output = std::make_unique<QAudioOutput>(m_device, f);
    // The size has to be set before the output starts, which is why setBufferSize() only stores
    // it.
    if (m_bufferBytes > 0)
        m_output->setBufferSize(m_bufferBytes);
    m_stream = m_output->start();
    if (!m_stream || m_output->error() != QAudio::NoError) {
        // A device that opened with an error is dropped at once, so a failed start leaves the sink
        // stopped.
        m_stream = nullptr;
        m_output.reset();
        return false;
    }
    return true;
}

int CQtAudioSink::bufferSize() const
{
    return m_output ? m_output->bufferSize() : 0;
}

int CQtAudioSink::bytesFree()
{
    return m_output ? m_output->bytesFree() : 0;
}

int CQtAudioSink::periodSize() const
{
    return m_output ? m_output->periodSize() : 0;
}

bool CQtAudioSink::isStopped()
{
    return !m_output || m_output->state() == QAudio::StoppedState;
}

qint64 CQtAudioSink::write(const char* data, qint64 len)
{
    return m_stream ? m_stream->write(data, len) : 0;
}

void CQtAudioSink::stop()
{
    if (!m_output)
        return;
    m_output->stop();
    // Cleared together with the output, because write() tests only this pointer.
    m_stream = nullptr;
    m_output.reset();
}
