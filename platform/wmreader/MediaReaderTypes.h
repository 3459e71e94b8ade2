#pragma once

#include <QtGlobal>

// Plain types of the media file reader layer: result codes, the statuses the
// reader reports through its callback, attribute types and the description
// of a reader output.

// Result of every reader call: 0 (MediaOk) or a positive value is success,
// negative values are failures.
typedef qint32 MediaResult;

const MediaResult MediaOk = 0;
const MediaResult MediaFalse = 1;
const MediaResult MediaFail = qint32(0x80004005u);
const MediaResult MediaInvalidArg = qint32(0x80070057u);
const MediaResult MediaUnexpected = qint32(0x8000FFFFu);
const MediaResult MediaNotFound = qint32(0x80070490u);
const MediaResult MediaBufferTooSmall = qint32(0x8007007Au);

inline bool mediaSucceeded(MediaResult r) { return r >= 0; }

// Statuses reported through CMediaReaderCallback::onStatus.
enum MediaReaderStatus
{
    MediaStatusError = 0,        // decoding failed; no further samples
    MediaStatusOpened = 1,       // open finished; the result tells how
    MediaStatusEndOfFile = 4,    // every sample has been delivered
    MediaStatusMissingCodec = 10,// no decoder for a stream that should be delivered
    MediaStatusStarted = 11,     // delivery of samples began
    MediaStatusStopped = 12,     // delivery ended after stop()
    MediaStatusClosed = 13       // the file was closed after close()
};

// Types of attribute values.
enum MediaAttrType
{
    MediaAttrDword = 0,
    MediaAttrString = 1,
    MediaAttrBinary = 2,
    MediaAttrBool = 3,
    MediaAttrQword = 4,
    MediaAttrWord = 5,
    MediaAttrGuid = 6
};

enum MediaMajorType
{
    MediaMajorOther = 0,
    MediaMajorAudio = 1,
    MediaMajorVideo = 2
};

enum MediaFormatType
{
    MediaFormatNone = 0,
    MediaFormatWave = 1,  // the format block is a MediaWaveFormat
    MediaFormatVideo = 2
};

// PCM format of an audio output; the block stored in a file takes 18 bytes.
struct MediaWaveFormat
{
    quint16 formatTag = 0;      // 1 = PCM
    quint16 channels = 0;
    quint32 samplesPerSec = 0;
    quint32 avgBytesPerSec = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    quint16 extraSize = 0;
};

// The media type of one reader output. The reader delivers decoded samples:
// an audio output delivers interleaved PCM in its wave format.
struct MediaOutputType
{
    MediaMajorType majorType = MediaMajorOther;
    MediaFormatType formatType = MediaFormatNone;
    quint32 formatSize = 0;     // bytes of the format block (18 for wave)
    MediaWaveFormat wave;       // valid when formatType is MediaFormatWave
};
