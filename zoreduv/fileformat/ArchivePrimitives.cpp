/*
 * Reads and writes the basic values of the binary formats. Integers and colours pass through
 * little-endian helpers of one to four bytes, and the binding narrows each value to its target's
 * width, so one function serves several types. The unqualified forms choose reading or writing by
 * the archive's storing flag. Short data is not reported by a return value: missing integer bytes
 * read as 0 and the archive gets its damaged mark, which callers have to check themselves.
 */
#include "fileformat/ArchivePrimitives.h"

#include "fileformat/CodePages.h"
#include "fileformat/StreamArchive.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstring>

// The order is part of the stored format, because colours are written as an index into it.
// archiveWriteColor relies on black at 0 and white at 15.
const quint32 legacyPalette[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

qint64 ArchiveRef::get() const
{
    switch (m_kind) {
    case KindBool: return *static_cast<bool*>(m_ptr) ? 1 : 0;
    case KindInt8: return *static_cast<qint8*>(m_ptr);
    case KindUInt8: return *static_cast<quint8*>(m_ptr);
    case KindInt16: return *static_cast<qint16*>(m_ptr);
    case KindUInt16: return *static_cast<quint16*>(m_ptr);
    case KindInt32: return *static_cast<qint32*>(m_ptr);
    case KindUInt32: return *static_cast<quint32*>(m_ptr);
    case KindPoint: break;
    }
    return 0;
}

void ArchiveRef::set(qint64 value) const
{
    switch (m_kind) {
    case KindBool: *static_cast<bool*>(m_ptr) = value != 0; break;
    case KindInt8: *static_cast<qint8*>(m_ptr) = qint8(value); break;
    case KindUInt8: *static_cast<quint8*>(m_ptr) = quint8(value); break;
    case KindInt16: *static_cast<qint16*>(m_ptr) = qint16(value); break;
    case KindUInt16: *static_cast<quint16*>(m_ptr) = quint16(value); break;
    // The detour through quint32 keeps the low 32 bits, so 0xFFFFFFFF read as unsigned is stored
    // as -1.
    case KindInt32: *static_cast<qint32*>(m_ptr) = qint32(quint32(value)); break;
    case KindUInt32: *static_cast<quint32*>(m_ptr) = quint32(value); break;
    case KindPoint: break;
    }
}

namespace {

// n little-endian bytes as an unsigned value; bytes missing at the end of the
// data count as 0 and mark the archive damaged.
quint32 archPrimReadLE(StreamArchive& ar, int n)
{
    // Starting from zeros makes a short read well defined: if only 0x34 of two bytes is there, the
    // result is 0x34. n must not exceed 4.
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (ar.readRaw(bytes, n) < n)
        ar.setDamaged();
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

void archPrimWriteLE(StreamArchive& ar, quint32 value, int n)
{
    const unsigned char bytes[4] = {uchar(value), uchar(value >> 8), uchar(value >> 16), uchar(value >> 24)};
    ar.writeRaw(bytes, n);
}

qint32 archPrimReadSignedCompact(StreamArchive& ar)
{
    // Taken as signed, the markers 0x80 and 0x7F appear as -128 and 127. The two-byte form passes
    // through qint16 to regain its sign: bytes 0x80 0x18 0xFC give 0xFC18, which is -1000.
    const qint8 b = qint8(archPrimReadLE(ar, 1));
    if (b == -128)
        return qint16(archPrimReadLE(ar, 2));
    if (b == 127)
        return qint32(archPrimReadLE(ar, 4));
    return b;
}

void archPrimWriteSignedCompact(StreamArchive& ar, qint32 v)
{
    // -128 and 127 are left out of the one-byte form because their bytes are the markers; 127 is
    // written as 0x80 0x7F 0x00.
    if (v >= -127 && v <= 126) {
        archPrimWriteLE(ar, quint32(v), 1);
    } else if (v >= -32768 && v <= 32767) {
        archPrimWriteLE(ar, 0x80, 1);
        archPrimWriteLE(ar, quint32(v), 2);
    } else {
        archPrimWriteLE(ar, 0x7F, 1);
        archPrimWriteLE(ar, quint32(v), 4);
    }
}

quint32 archPrimReadUnsignedCompact(StreamArchive& ar)
{
    const quint32 b = archPrimReadLE(ar, 1);
    if (b == 254)
        return archPrimReadLE(ar, 2);
    if (b == 255)
        return archPrimReadLE(ar, 4);
    return b;
}

void archPrimWriteUnsignedCompact(StreamArchive& ar, quint32 v)
{
    // 254 and 255 are markers and cannot stand for themselves, so 254 goes out as 254 254 0, and
    // 300 as 254 0x2C 0x01.
    if (v < 254) {
        archPrimWriteLE(ar, v, 1);
    } else if (v < 65536) {
        archPrimWriteLE(ar, 254, 1);
        archPrimWriteLE(ar, v, 2);
    } else {
        archPrimWriteLE(ar, 255, 1);
        archPrimWriteLE(ar, v, 4);
    }
}

// Signed thresholds: a negative value takes the four-byte form, which keeps
// its bits, instead of a single byte that a reader would take for a marker.
void archPrimWriteUnsignedCompactSigned(StreamArchive& ar, qint32 v)
{
    if (v < 0) {
        archPrimWriteLE(ar, 255, 1);
        archPrimWriteLE(ar, quint32(v), 4);
        return;
    }
    archPrimWriteUnsignedCompact(ar, quint32(v));
}

// Reads up to n bytes in chunks, so that memory grows only with the data that
// is really there. Fewer bytes than announced mark the archive damaged.
QByteArray archPrimReadBounded(StreamArchive& ar, quint32 n)
{
    QByteArray bytes;
    const qint64 left = ar.bytesLeft();
    const bool randomAccess = ar.device() && !ar.device()->isSequential();
    qint64 want = qint64(n);
    // Only a random-access device can tell up front how much is left, so the announced length is
    // clipped there. A sequential device is read chunk by chunk until one falls short.
    if (randomAccess && want > left) {
        ar.setDamaged();
        want = left;
    }
    const int chunk = 64 * 1024;
    while (bytes.size() < want) {
        const int part = int(std::min<qint64>(chunk, want - bytes.size()));
        const int old = bytes.size();
        bytes.resize(old + part);
        const int got = ar.readRaw(bytes.data() + old, part);
        // Cuts the buffer back to what arrived, so the result never includes bytes that were not
        // read.
        bytes.resize(old + got);
        if (got < part) {
            ar.setDamaged();
            break;
        }
    }
    return bytes;
}

using ArchPrimOne = void (*)(ArchiveRef, StreamArchive&);

// The by-direction form of a primitive pair.
inline void archPrimByDirection(ArchiveRef v, StreamArchive& ar, ArchPrimOne read, ArchPrimOne write)
{
    (ar.isStoring() ? write : read)(v, ar);
}

} // namespace

void archiveByte(ArchiveRef v, StreamArchive& ar)
{
    archPrimByDirection(v, ar, archiveReadByte, archiveWriteByte);
}

void archiveReadByte(ArchiveRef v, StreamArchive& ar)
{
    // A signed byte binding takes the byte as a signed value, wider bindings
    // as 0..255.
    v.set(archPrimReadLE(ar, 1));
}

void archiveWriteByte(ArchiveRef v, StreamArchive& ar)
{
    archPrimWriteLE(ar, quint32(v.get()), 1);
}

void archiveShort(ArchiveRef v, StreamArchive& ar)
{
    // The two bytes load as an unsigned value: 0xFFFF becomes -1 in a signed 16-bit binding but
    // 65535 in a 32-bit one.
    if (ar.isStoring())
        archPrimWriteLE(ar, quint32(v.get()), 2);
    else
        v.set(archPrimReadLE(ar, 2));
}

void archiveReadInt(ArchiveRef v, StreamArchive& ar)
{
    v.set(archPrimReadLE(ar, 4));
}

void archiveWriteInt(ArchiveRef v, StreamArchive& ar)
{
    archPrimWriteLE(ar, quint32(v.get()), 4);
}

void archiveCompactInt(ArchiveRef v, StreamArchive& ar)
{
    archPrimByDirection(v, ar, archiveReadCompactInt, archiveWriteSignedCompactInt);
}

void archiveReadCompactInt(ArchiveRef v, StreamArchive& ar)
{
    v.set(archPrimReadSignedCompact(ar));
}

void archiveWriteSignedCompactInt(ArchiveRef v, StreamArchive& ar)
{
    // A quint32 above 0x7FFFFFFF turns negative here yet keeps its bits: 0xFFFFFFFF is written as
    // the single byte 0xFF, loads as -1 and is stored as 0xFFFFFFFF again.
    archPrimWriteSignedCompact(ar, qint32(v.get()));
}

void archiveCompactUInt(ArchiveRef v, StreamArchive& ar)
{
    // Storing uses the signed writer: -1 in a 16-bit binding goes out as 255 and four 0xFF bytes,
    // and narrowing on load gives -1 back.
    archPrimByDirection(v, ar, archiveReadCompactUInt, archiveWriteCompactInt);
}

void archiveReadCompactUInt(ArchiveRef v, StreamArchive& ar)
{
    v.set(archPrimReadUnsignedCompact(ar));
}

void archiveWriteCompactUInt(ArchiveRef v, StreamArchive& ar)
{
    archPrimWriteUnsignedCompact(ar, quint32(v.get()));
}

void archiveWriteCompactInt(ArchiveRef v, StreamArchive& ar)
{
    archPrimWriteUnsignedCompactSigned(ar, qint32(v.get()));
}

void archivePoint(ArchiveRef v, StreamArchive& ar)
{
    if (!v.isPoint())
        return;
    QPoint& p = v.point();
    if (ar.isStoring()) {
        archPrimWriteSignedCompact(ar, p.x());
        archPrimWriteSignedCompact(ar, p.y());
    } else {
        // Two separate statements fix the order, x first; as arguments of one QPoint call the
        // reads could run in either order.
        const int x = archPrimReadSignedCompact(ar);
        const int y = archPrimReadSignedCompact(ar);
        p = QPoint(x, y);
    }
}

void archiveColor(ArchiveRef v, StreamArchive& ar)
{
    archPrimByDirection(v, ar, archiveReadColor, archiveWriteColor);
}

void archiveReadColor(ArchiveRef v, StreamArchive& ar)
{
    const quint32 b = archPrimReadLE(ar, 1);
    // An index replaces the whole bound value, top byte included; 5 stores 0x800080.
    if (b < 16) {
        v.set(legacyPalette[b]);
        return;
    }
    const quint32 rgb = archPrimReadLE(ar, 3);
    // Red arrives first and lands in the lowest byte: 0x10 0x20 0x30 give 0x302010. The top byte
    // comes from the bound value, which therefore must be initialised before reading.
    v.set((quint32(v.get()) & 0xFF000000u) | rgb);
}

void archiveWriteColor(ArchiveRef v, StreamArchive& ar)
{
    const quint32 c = quint32(v.get());
    // The lookup ignores the top byte, so 0xFF0000FF is stored as index 9 and that byte is not
    // written.
    const quint32 m = c & 0xFFFFFF;
    // 255 means no palette match and makes the three colour bytes follow.
    quint32 index = 255;
    if (m == 0) {
        index = 0;
    } else if (m == 0xFFFFFF) {
        index = 15;
    } else {
        for (quint32 i = 1; i <= 14; ++i) {
            if (legacyPalette[i] == m) {
                index = i;
                break;
            }
        }
    }
    archPrimWriteLE(ar, index, 1);
    if (index == 255)
        archPrimWriteLE(ar, m, 3);
}

void archiveString(ArchiveStringRef s, StreamArchive& ar, int codePage)
{
    if (ar.isStoring())
        archiveWriteString(s, ar, codePage);
    else
        archiveReadString(s, ar, codePage);
}

void archiveReadString(ArchiveStringRef s, StreamArchive& ar, int codePage)
{
    const quint32 n = archPrimReadUnsignedCompact(ar);
    if (n == 0)
        return;
    const QByteArray bytes = archPrimReadBounded(ar, n);
    // The bytes are consumed before the binding is looked at, so the stream moves past the text
    // even when neither string is bound.
    if (s.narrow) {
        const char* data = bytes.constData();
        const void* zero = std::memchr(data, 0, size_t(bytes.size()));
        const size_t length = zero ? size_t(static_cast<const char*>(zero) - data) : size_t(bytes.size());
        s.narrow->assign(data, length);
    } else if (s.wide) {
        *s.wide = decodeCodePage(codePage, bytes).toStdWString();
    }
}

void archiveWriteString(ArchiveStringRef s, StreamArchive& ar, int codePage)
{
    QByteArray bytes;
    // With neither string bound nothing is written, not even a count.
    if (s.wide)
        bytes = encodeCodePage(codePage, QString::fromStdWString(*s.wide));
    else if (s.narrow)
        bytes = QByteArray(s.narrow->data(), int(s.narrow->size()));
    else
        return;
    // The count is of encoded bytes, not characters: one U+00E9 in UTF-8 counts as 2.
    archPrimWriteUnsignedCompact(ar, quint32(bytes.size()));
    ar.writeRaw(bytes.constData(), bytes.size());
}

void archiveStringList(QStringList& list, StreamArchive& ar)
{
    if (ar.isStoring()) {
        archPrimWriteUnsignedCompact(ar, quint32(list.size()));
        for (const QString& entry : qAsConst(list)) {
            std::string bytes = entry.toLatin1().toStdString();
            archiveWriteString(ArchiveStringRef(bytes), ar, 0);
        }
        return;
    }
    const quint32 count = archPrimReadUnsignedCompact(ar);
    // Every entry takes at least its one length byte.
    if (!ar.plausibleCount(qint64(count), 1))
        return;
    for (quint32 i = 0; i < count; ++i) {
        // Must be a fresh string for each entry: an empty one leaves its target untouched and
        // would otherwise repeat the entry before it.
        std::string bytes;
        archiveReadString(ArchiveStringRef(bytes), ar, 0);
        list.append(QString::fromLatin1(bytes.data(), int(bytes.size())));
    }
}
