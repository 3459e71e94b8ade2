/*
 * Passes decoded samples on as a bare pointer and byte count, neither copying nor freeing the
 * memory.
 */
#include "wmreader/CMediaSampleBuffer.h"

CMediaSampleBuffer::CMediaSampleBuffer(quint8* data, quint32 length)
    : m_data(data)
    , m_length(length)
{
}

MediaResult CMediaSampleBuffer::getBufferAndLength(quint8** buffer, quint32* length) const
{
    if (!buffer || !length)
        return MediaInvalidArg;
    *buffer = m_data;
    *length = m_length;
    return MediaOk;
}
