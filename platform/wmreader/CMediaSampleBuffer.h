#pragma once

#include "wmreader/MediaReaderTypes.h"

// One buffer of decoded samples that the reader hands to
// CMediaReaderCallback::onSample. It only refers to the reader's memory and
// is valid during that call.
class CMediaSampleBuffer
{
public:
    CMediaSampleBuffer(quint8* data, quint32 length);

    // The start and the length in bytes of the samples.
    MediaResult getBufferAndLength(quint8** buffer, quint32* length) const;

private:
    quint8* m_data;
    quint32 m_length;
};
