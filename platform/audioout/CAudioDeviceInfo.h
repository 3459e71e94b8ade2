#pragma once

#include <QAudioDeviceInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CAudioSink;

// An output device as the program's audio output sees it: a device of the
// system's sound (Qt Multimedia), or the capture device when the environment
// variable ONDIVO_AUDIO_CAPTURE names a folder. In capture mode the device
// list is the single device "capture", which is also the default device, and
// every sink writes what it plays into a WAV file in that folder.
class CAudioDeviceInfo
{
public:
    // A null device (no default device exists).
    CAudioDeviceInfo() = default;

    // The folder of ONDIVO_AUDIO_CAPTURE, empty when capture is off.
    static QString captureFolder();
    // The name of the capture device.
    static QString captureDeviceName();

    static CAudioDeviceInfo defaultOutputDevice();
    static QList<CAudioDeviceInfo> availableOutputDevices();
    // deviceName() of every available output device, in the system's order.
    static QStringList outputDeviceNames();

    bool isNull() const;
    QString deviceName() const;
    // Whether 16-bit signed little-endian PCM with the given channel count and
    // sample rate can be played; false for a null device.
    bool isFormatSupported(int channels, int sampleRate) const;
    // A new, not yet opened sink on this device; null for a null device. A
    // capture sink writes "<captureName>.wav" (and its ".t0") into the
    // capture folder.
    std::unique_ptr<CAudioSink> createSink(const QString& captureName = QStringLiteral("wave")) const;

private:
    QString m_captureFolder;   // not empty: the capture device
    QAudioDeviceInfo m_info;   // else the system's device
};
