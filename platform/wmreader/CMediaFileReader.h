#pragma once

#include "wmreader/MediaReaderTypes.h"

#include <QString>

class CMediaReaderCallback;

// Reads a media file (audio or video container) asynchronously and delivers
// its decoded audio through a callback.
//
// Sequence: open() returns at once and the reader reports MediaStatusOpened
// with the open result on its own thread. After that the duration attribute,
// the outputs and their types can be asked. start() begins delivery: the
// reader reports MediaStatusStarted, hands out sample buffers through
// onSample and reports MediaStatusEndOfFile at the end (or MediaStatusError /
// MediaStatusMissingCodec). stop() ends delivery with MediaStatusStopped,
// close() closes the file with MediaStatusClosed.
//
// With a user-provided clock the reader delivers only samples up to the time
// given by deliverTime(), as fast as it can decode; without it, it delivers
// everything as fast as it can (no pacing to real time).
//
// The creator owns the reader and deletes it; deleting it ends its thread, so
// no callback runs afterwards. Never delete it from inside a callback.
class CMediaFileReader
{
public:
    // Creates the platform's reader; *reader is null on failure.
    static MediaResult create(CMediaFileReader** reader);

    virtual ~CMediaFileReader();

    // Starts opening the file; context is handed to the Opened status.
    virtual MediaResult open(const QString& path, CMediaReaderCallback* callback, void* context) = 0;
    // Why the last open reported a failure, in words for the log (missing
    // file, not a regular file, empty file, no permission, unknown format);
    // empty when it succeeded or has not been reported yet.
    virtual QString openFailureReason() const = 0;
    // Closes an opened file (stopping a running delivery first).
    virtual MediaResult close() = 0;

    // An attribute of the file (stream 0) or of one stream. With value null
    // only *type and *length are set; otherwise *length must be large enough
    // and gives the bytes written. Known names: "Duration" (qword, 100 ns).
    virtual MediaResult attributeByName(quint16 streamNumber, const QString& name,
                                        MediaAttrType* type, quint8* value, quint16* length) = 0;

    virtual MediaResult outputCount(quint32* count) = 0;
    virtual MediaResult outputType(quint32 output, MediaOutputType* type) = 0;

    virtual MediaResult setUserProvidedClock(bool on) = 0;
    // start and duration in 100 ns (duration 0 = to the end); rate must be 1.
    virtual MediaResult start(quint64 start, quint64 duration, float rate, void* context) = 0;
    virtual MediaResult deliverTime(quint64 time) = 0;
    virtual MediaResult stop() = 0;

protected:
    CMediaFileReader() = default;

private:
    Q_DISABLE_COPY(CMediaFileReader)
};
