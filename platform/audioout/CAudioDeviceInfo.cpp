/*
 * Every device object is one of two kinds: a non-empty m_captureFolder sends its queries and its
 * sink to the capture classes, otherwise m_info answers through Qt Multimedia. The environment
 * variable is read when a device is made, so an existing object keeps its kind if the variable
 * changes later.
 */
#include "audioout/CAudioDeviceInfo.h"

#include "audioout/CCaptureSink.h"
#include "audioout/CQtAudioSink.h"

namespace {

// Qt treats a format without codec, sample size or sample type as invalid, so these are set along
// with the caller's two values. A stereo frame takes 2 x 16 bits = 4 bytes.
QAudioFormat pcmFormat(int channels, int sampleRate)
{
    QAudioFormat f;
    f.setChannelCount(channels);
    f.setSampleRate(sampleRate);
    f.setSampleSize(16);
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setSampleType(QAudioFormat::SignedInt);
    return f;
}

} // namespace

QString CAudioDeviceInfo::captureFolder()
{
    return qEnvironmentVariable("ONDIVO_AUDIO_CAPTURE");
}

QString CAudioDeviceInfo::captureDeviceName()
{
    return QStringLiteral("capture");
}

CAudioDeviceInfo CAudioDeviceInfo::defaultOutputDevice()
{
    CAudioDeviceInfo d;
    const QString folder = captureFolder();
    // Without a system default m_info stays null, and the result reports isNull().
    if (!folder.isEmpty())
        d.m_captureFolder = folder;
    else
        d.m_info = QAudioDeviceInfo::defaultOutputDevice();
    return d;
}

QList<CAudioDeviceInfo> CAudioDeviceInfo::availableOutputDevices()
{
    QList<CAudioDeviceInfo> list;
    const QString folder = captureFolder();
    if (!folder.isEmpty()) {
        CAudioDeviceInfo d;
        d.m_captureFolder = folder;
        list.append(d);
        return list;
    }
    const QList<QAudioDeviceInfo> infos = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    for (const QAudioDeviceInfo& info : infos) {
        CAudioDeviceInfo d;
        d.m_info = info;
        list.append(d);
    }
    return list;
}

// Enumerates afresh, so an index matches an earlier device list only while the devices stay the
// same.
QStringList CAudioDeviceInfo::outputDeviceNames()
{
    QStringList names;
    const QList<CAudioDeviceInfo> devices = availableOutputDevices();
    for (const CAudioDeviceInfo& d : devices)
        names.append(d.deviceName());
    return names;
}

bool CAudioDeviceInfo::isNull() const
{
    // A capture device leaves m_info null, so both members must be tested.
    return m_captureFolder.isEmpty() && m_info.isNull();
}

QString CAudioDeviceInfo::deviceName() const
{
    if (!m_captureFolder.isEmpty())
        return captureDeviceName();
    return m_info.deviceName();
}

bool CAudioDeviceInfo::isFormatSupported(int channels, int sampleRate) const
{
    if (!m_captureFolder.isEmpty())
        return CCaptureSink::isFormatSupported(channels, sampleRate);
    if (m_info.isNull())
        return false;
    return m_info.isFormatSupported(pcmFormat(channels, sampleRate));
}

std::unique_ptr<CAudioSink> CAudioDeviceInfo::createSink(const QString& captureName) const
{
    if (!m_captureFolder.isEmpty())
        return std::make_unique<CCaptureSink>(m_captureFolder, captureName);
    // Callers must check for null before using the sink; captureName has no effect on a system
    // device.
    if (m_info.isNull())
        return nullptr;
    return std::make_unique<CQtAudioSink>(m_info);
}
