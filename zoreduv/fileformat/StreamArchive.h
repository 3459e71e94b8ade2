#pragma once

#include "zoreduv_global.h"

#include <QtGlobal>

class QDataStream;
class QIODevice;

// The legacy binary archive: one object for both directions over an opened
// device. Multi-byte integers are little-endian; the archive adds no bytes of
// its own. Lives on its user's stack for one pass over one device.
class ZOREDUV_EXPORT StreamArchive
{
public:
    enum { MODE_STORE = 0, MODE_LOAD = 1 };

    // Bit 0 of mode clear: storing; set: loading. The buffer size has no effect.
    StreamArchive(QIODevice* device, int mode, int bufferSize = 4096);
    ~StreamArchive();
    StreamArchive(const StreamArchive&) = delete;
    StreamArchive& operator=(const StreamArchive&) = delete;

    bool isStoring() const { return m_storing; }
    QDataStream& stream() { return *m_stream; }
    // The device while attached, null after close.
    QIODevice* device() const { return m_device; }

    // Bytes read (0 on error or at the end); a short read leaves the rest of
    // dest untouched.
    int readRaw(char* dest, int length);
    int readRaw(unsigned char* dest, int length) { return readRaw(reinterpret_cast<char*>(dest), length); }
    // Bytes written, -1 on error.
    int writeRaw(const char* src, int length);
    int writeRaw(const unsigned char* src, int length) { return writeRaw(reinterpret_cast<const char*>(src), length); }

    void flush();
    void close();

    // Reading helpers that keep counts and lengths from the file within what
    // the stream holds.
    // Bytes left to read on the device (0 when closed or when storing).
    qint64 bytesLeft() const;
    // True when count items of at least minBytesPerItem bytes can still be in
    // the stream; otherwise the archive is flagged damaged.
    bool plausibleCount(qint64 count, int minBytesPerItem = 1);
    // Skips up to length bytes; returns the number skipped.
    qint64 skipRaw(qint64 length);
    // Reads a block announced with length bytes into a buffer of capacity
    // bytes: at most capacity bytes are stored, the rest is skipped and the
    // archive flagged damaged. Returns the number of bytes stored.
    int readBlock(char* buffer, int capacity, int length);

    // Set when a reader found more data announced than it could keep.
    bool isDamaged() const { return m_damaged; }
    void setDamaged() { m_damaged = true; }

private:
    QDataStream* m_stream;
    QIODevice* m_device;
    bool m_storing;
    bool m_damaged;
};
