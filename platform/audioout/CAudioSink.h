#pragma once

#include <QtGlobal>

// One opened output of 16-bit signed little-endian PCM in push mode: the thin
// layer between the program's audio output and a device. An implementation
// talks to the system's sound (CQtAudioSink) or writes what it plays into a
// file (CCaptureSink). A sink is created, opened, written and stopped by one
// thread.
class CAudioSink
{
public:
    virtual ~CAudioSink() = default;

    // Bytes the device keeps buffered; set before start (0 or less: the
    // device chooses).
    virtual void setBufferSize(int bytes) = 0;
    // Opens the device for the given channel count and sample rate; false
    // when the device could not be opened.
    virtual bool start(int channels, int sampleRate) = 0;

    // The buffer size the device actually uses, in bytes.
    virtual int bufferSize() const = 0;
    // Bytes the device can take now.
    virtual int bytesFree() = 0;
    // Bytes of one device period: the amount worth writing at once.
    virtual int periodSize() const = 0;
    // Whether the device reports the stopped state.
    virtual bool isStopped() = 0;
    // Hands bytes to the device; the bytes taken (at most bytesFree).
    virtual qint64 write(const char* data, qint64 len) = 0;
    // Stops the device; data not yet played is dropped.
    virtual void stop() = 0;
};
