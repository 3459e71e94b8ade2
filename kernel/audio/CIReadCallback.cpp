/*
 * Turns the reader's calls into changes of the record that CMediaRead::read() polls from its own
 * thread. Statuses set the flags that read() waits for; samples are appended to the pools at
 * count, which then moves on. Both paths hold the record's mutex for the whole change, so count
 * always matches the frames written. Once state has left 0, later samples are ignored.
 */
#include "audio/CIReadCallback.h"

#include "audio/CSampleConverter.h"

#include "audio/CMediaRead.h"
#include "audio/CWavePool.h"
#include "wmreader/CMediaSampleBuffer.h"

#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>

CIReadCallback::CIReadCallback()
    : m_refCount(1)
{
}

quint32 CIReadCallback::addRef()
{
    // The atomic add yields the value before the change, hence the + 1 for the new count.
    return quint32(m_refCount.fetchAndAddOrdered(1) + 1);
}

quint32 CIReadCallback::release()
{
    // The new count is kept in a local, because the member is gone after the delete below.
    const int left = m_refCount.fetchAndSubOrdered(1) - 1;
    if (left == 0)
        delete this;
    return quint32(left);
}

MediaResult CIReadCallback::onStatus(MediaReaderStatus status, MediaResult result,
                                     MediaAttrType, const quint8*, void* context)
{
    CMediaRead* record = static_cast<CMediaRead*>(context);
    if (!record)
        return MediaOk;
    QMutexLocker locker(&record->mutex);
    switch (status) {
    case MediaStatusError:
    case MediaStatusMissingCodec:
        record->state = 2;
        break;
    case MediaStatusOpened:
        // read() waits for opened and only then looks at openResult, so a failed open has to set
        // opened too.
        record->openResult = result;
        record->opened = true;
        break;
    case MediaStatusEndOfFile:
        record->state = 1;
        break;
    case MediaStatusStarted:
        record->started = true;
        break;
    case MediaStatusStopped:
        record->started = false;
        break;
    case MediaStatusClosed:
        record->opened = false;
        break;
    }
    return MediaOk;
}

MediaResult CIReadCallback::onSample(quint32 output, quint64, quint64, quint32,
                                     CMediaSampleBuffer* sample, void* context)
{
    CMediaRead* record = static_cast<CMediaRead*>(context);
    if (!record || !sample)
        return MediaOk;
    QMutexLocker locker(&record->mutex);
    // audioOutput stays -1 until read() has chosen an output and created the pools, so samples of
    // other outputs or before that point are dropped here.
    if (int(output) != record->audioOutput || record->state != 0)
        return MediaOk;
    quint8* data = nullptr;
    quint32 length = 0;
    // A null pointer with length 0 is no error; it gives 0 frames and leaves further down.
    if (!mediaSucceeded(sample->getBufferAndLength(&data, &length)) || (!data && length > 0)) {
        record->state = 2;
        return MediaOk;
    }
    const int channels = record->stereo ? 2 : 1;
    const int bytes = record->is16Bit ? 2 : 1;
    // The division drops an incomplete last frame: 4098 bytes of 16-bit stereo, at 4 bytes a
    // frame, give 1024 frames.
    const int frames = int(length / quint32(channels * bytes));
    // Frames beyond the capacity are dropped.
    const int take = std::min(frames, std::max(0, record->capacity - record->count));
    if (take <= 0 || !record->pools[0])
        return MediaOk;
    // The pools grow with the delivered frames up to the capacity.
    const int base = record->count;
    CWavePool* p0 = record->pools[0];
    CWavePool* p1 = record->pools[1];
    if (p0->numSamples() < base + take)
        p0->setSize(base + take);
    if (p1 && p1->numSamples() < base + take)
        p1->setSize(base + take);
    // The pointers are taken after setSize(), since growing can move the samples.
    float* o0 = p0->samples().data() + base;
    float* o1 = p1 ? p1->samples().data() + base : nullptr;
    const quint8* in = data;
    CSampleConverter::convert(record->is16Bit ? CSampleConverter::Signed16 : CSampleConverter::Unsigned8, in,
                              take, channels, o0, o1);
    record->count = base + take;
    return MediaOk;
}
