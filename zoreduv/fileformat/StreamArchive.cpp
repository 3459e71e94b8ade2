/*
 * Moves raw bytes between a device and its callers through a little-endian QDataStream and keeps
 * the damaged mark. readRaw and skipRaw only return how much they got, whereas plausibleCount and
 * readBlock set the mark themselves.
 */
#include "fileformat/StreamArchive.h"

#include <QDataStream>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>

// The lowest bit of mode decides the direction: 0 stores, 1 loads.
StreamArchive::StreamArchive(QIODevice* device, int mode, int /*bufferSize*/)
    : m_stream(new QDataStream(device)),
      m_device(device),
      m_storing((mode & 1) == 0),
      m_damaged(false)
{
    m_stream->setByteOrder(QDataStream::LittleEndian);
}

StreamArchive::~StreamArchive()
{
    // The stream is deleted before the device it works on is closed; the device itself is not
    // deleted.
    delete m_stream;
    if (m_device)
        m_device->close();
}

int StreamArchive::readRaw(char* dest, int length)
{
    const int n = m_stream->readRawData(dest, length);
    return n < 0 ? 0 : n;
}

int StreamArchive::writeRaw(const char* src, int length)
{
    return m_stream->writeRawData(src, length);
}

void StreamArchive::flush()
{
    if (!m_device)
        return;
    if (auto* file = qobject_cast<QFileDevice*>(m_device))
        file->flush();
}

void StreamArchive::close()
{
    if (!m_device)
        return;
    m_device->close();
    // With the pointer cleared, flush and a second close do nothing and bytesLeft returns 0.
    m_device = nullptr;
}

qint64 StreamArchive::bytesLeft() const
{
    if (!m_device || m_storing || !m_device->isOpen())
        return 0;
    return std::max<qint64>(0, m_device->bytesAvailable());
}

bool StreamArchive::plausibleCount(qint64 count, int minBytesPerItem)
{
    if (count < 0) {
        m_damaged = true;
        return false;
    }
    const qint64 perItem = std::max(1, minBytesPerItem);
    // Dividing avoids the overflow that count times perItem could cause; 10 bytes left at 4 per
    // item allow 2.
    if (count > bytesLeft() / perItem) {
        m_damaged = true;
        return false;
    }
    return true;
}

qint64 StreamArchive::skipRaw(qint64 length)
{
    if (length <= 0)
        return 0;
    qint64 skipped = 0;
    char scratch[256];
    while (skipped < length) {
        const int chunk = static_cast<int>(std::min<qint64>(sizeof scratch, length - skipped));
        const int n = readRaw(scratch, chunk);
        if (n <= 0)
            break;
        skipped += n;
    }
    return skipped;
}

int StreamArchive::readBlock(char* buffer, int capacity, int length)
{
    if (length <= 0)
        return 0;
    // With capacity 4 and length 10, four bytes are kept and six skipped, so reading resumes
    // behind the block.
    const int kept = std::min(std::max(capacity, 0), length);
    const int n = kept > 0 ? readRaw(buffer, kept) : 0;
    if (length > kept) {
        m_damaged = true;
        skipRaw(length - kept);
    }
    if (n < kept)
        m_damaged = true;
    return n;
}
