#pragma once

#include "wmreader/MediaReaderTypes.h"

class CMediaSampleBuffer;

// What a media file reader calls back. The reader calls on its own thread;
// an implementation guards its state itself. The object is reference counted:
// it starts with one reference for its creator, the reader takes one of its
// own while it may call, and release() of the last reference deletes it.
class CMediaReaderCallback
{
public:
    virtual quint32 addRef() = 0;
    virtual quint32 release() = 0;

    // status: see MediaReaderStatus; result: the outcome that goes with it
    // (for MediaStatusOpened the result of opening). type and value carry an
    // attribute for statuses that have one (none of the above do).
    virtual MediaResult onStatus(MediaReaderStatus status, MediaResult result,
                                 MediaAttrType type, const quint8* value, void* context) = 0;
    // One buffer of decoded samples of an output. sampleTime and duration are
    // in 100 ns units; context is the one given to start().
    virtual MediaResult onSample(quint32 output, quint64 sampleTime, quint64 duration,
                                 quint32 flags, CMediaSampleBuffer* sample, void* context) = 0;

protected:
    virtual ~CMediaReaderCallback() = default;
};
