#pragma once

#include "wmreader/CMediaReaderCallback.h"

#include <QAtomicInt>

// The media reader's callback for CMediaRead: takes the reader's statuses
// into the record and converts delivered PCM buffers into its pools. The
// context of every call is the CMediaRead record. Reference counted, starting
// at 1; the release of the last reference deletes the object.
class CIReadCallback : public CMediaReaderCallback
{
public:
    CIReadCallback();

    quint32 addRef() override;
    quint32 release() override;

    MediaResult onStatus(MediaReaderStatus status, MediaResult result,
                         MediaAttrType type, const quint8* value, void* context) override;
    MediaResult onSample(quint32 output, quint64 sampleTime, quint64 duration,
                         quint32 flags, CMediaSampleBuffer* sample, void* context) override;

private:
    ~CIReadCallback() override = default;

    QAtomicInt m_refCount;
};
