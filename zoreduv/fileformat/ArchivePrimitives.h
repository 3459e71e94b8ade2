#pragma once

#include "zoreduv_global.h"

#include <QPoint>
#include <QStringList>
#include <QtGlobal>

#include <string>

class StreamArchive;

// The value one legacy stream primitive reads into or writes from: a byte, a
// 16-bit or 32-bit integer (colours are 32-bit values 0x00BBGGRR), a bool held
// as one byte, or a point. Reading stores the value truncated to the bound
// width; a value that ends early in the stream reads as 0 and marks the
// archive damaged.
class ZOREDUV_EXPORT ArchiveRef
{
public:
    ArchiveRef(bool& v) : m_ptr(&v), m_kind(KindBool) {}
    ArchiveRef(qint8& v) : m_ptr(&v), m_kind(KindInt8) {}
    ArchiveRef(quint8& v) : m_ptr(&v), m_kind(KindUInt8) {}
    ArchiveRef(qint16& v) : m_ptr(&v), m_kind(KindInt16) {}
    ArchiveRef(quint16& v) : m_ptr(&v), m_kind(KindUInt16) {}
    ArchiveRef(qint32& v) : m_ptr(&v), m_kind(KindInt32) {}
    ArchiveRef(quint32& v) : m_ptr(&v), m_kind(KindUInt32) {}
    ArchiveRef(QPoint& v) : m_ptr(&v), m_kind(KindPoint) {}

    bool isPoint() const { return m_kind == KindPoint; }
    // The bound value as a 64-bit integer (signed kinds sign-extended); 0 for a point.
    qint64 get() const;
    // Stores the value truncated to the bound width (a bool becomes value != 0).
    void set(qint64 value) const;
    // The bound point; only for a point binding.
    QPoint& point() const { return *static_cast<QPoint*>(m_ptr); }

private:
    enum Kind { KindBool, KindInt8, KindUInt8, KindInt16, KindUInt16, KindInt32, KindUInt32, KindPoint };
    void* m_ptr;
    Kind m_kind;
};

// A narrow byte string or a wide string for the string primitives; at most one
// of the two is bound.
class ZOREDUV_EXPORT ArchiveStringRef
{
public:
    ArchiveStringRef() = default;
    ArchiveStringRef(std::string& s) : narrow(&s) {}
    ArchiveStringRef(std::wstring& s) : wide(&s) {}

    std::string* narrow = nullptr;
    std::wstring* wide = nullptr;
};

// The 16 colours (0x00BBGGRR) that the colour encoding stores as one index byte.
ZOREDUV_EXPORT extern const quint32 legacyPalette[16];

// Primitives of the legacy binary formats. The unqualified forms read when the
// archive is loading and write when it is storing; the others work in one
// direction only. All multi-byte values are little-endian.
//
// Reading never asks for more memory than the stream still holds: a string
// whose announced length runs past the end of the data reads what is there
// and marks the archive damaged.
ZOREDUV_EXPORT void archiveByte(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveReadByte(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveWriteByte(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveShort(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveReadInt(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveWriteInt(ArchiveRef v, StreamArchive& ar);

// Signed compact integer: one byte for -127..126, marker 0x80 and two bytes up
// to the 16-bit range, marker 0x7F and four bytes beyond.
ZOREDUV_EXPORT void archiveCompactInt(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveReadCompactInt(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveWriteSignedCompactInt(ArchiveRef v, StreamArchive& ar);

// Unsigned compact integer: one byte below 254, marker 254 and two bytes below
// 65536, marker 255 and four bytes beyond. The signed writing forms
// (archiveCompactUInt, archiveWriteCompactInt) write a negative value in the
// four-byte form, so it reads back with its bits unchanged.
ZOREDUV_EXPORT void archiveCompactUInt(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveReadCompactUInt(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveWriteCompactUInt(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveWriteCompactInt(ArchiveRef v, StreamArchive& ar);

// x then y, each a signed compact integer. With a non-point binding nothing happens.
ZOREDUV_EXPORT void archivePoint(ArchiveRef v, StreamArchive& ar);

// A palette index byte (0..15), or any byte of 16 and above followed by red,
// green and blue. Reading the three-byte form keeps the colour's top byte.
ZOREDUV_EXPORT void archiveColor(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveReadColor(ArchiveRef v, StreamArchive& ar);
ZOREDUV_EXPORT void archiveWriteColor(ArchiveRef v, StreamArchive& ar);

// A byte count (unsigned compact) and the bytes: a wide string in the given
// code page, a narrow one unchanged. A count of 0 leaves the target as it was;
// a narrow string read is cut at its first zero byte.
ZOREDUV_EXPORT void archiveString(ArchiveStringRef s, StreamArchive& ar, int codePage);
ZOREDUV_EXPORT void archiveReadString(ArchiveStringRef s, StreamArchive& ar, int codePage);
ZOREDUV_EXPORT void archiveWriteString(ArchiveStringRef s, StreamArchive& ar, int codePage);

// A list of strings: the count (unsigned compact), then each entry as a narrow
// string of its Latin-1 bytes. Reading appends the entries to list; a count
// that the rest of the stream cannot hold reads nothing and marks the archive
// damaged.
ZOREDUV_EXPORT void archiveStringList(QStringList& list, StreamArchive& ar);
