/*
 * Ties the abstract reader to its FFmpeg implementation, so callers need only the interface
 * header.
 */
#include "wmreader/CMediaFileReader.h"

#include "wmreader/CFfmpegMediaFileReader.h"

MediaResult CMediaFileReader::create(CMediaFileReader** reader)
{
    if (!reader)
        return MediaInvalidArg;
    *reader = new CFfmpegMediaFileReader();
    return MediaOk;
}

CMediaFileReader::~CMediaFileReader() = default;
