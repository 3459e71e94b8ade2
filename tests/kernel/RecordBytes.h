#pragma once

// Round trips of stored records through CSerializer for the record tests:
// a record's body is written to bytes (little-endian, as in project files)
// and read back from bytes that tests may also build by hand.

#include "serializer/CSerializer.h"

#include <QByteArray>
#include <QDataStream>

namespace recordbytes {

// The bytes that write(ser) produces.
template <typename Write>
QByteArray store(Write write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    CSerializer ser(stream, true, true);
    write(ser);
    return bytes;
}

// Runs read(ser) over the bytes; returns whether the stream stayed Ok and
// every byte was used.
template <typename Read>
bool load(const QByteArray& bytes, Read read)
{
    QDataStream stream(bytes);
    CSerializer ser(stream, false, true);
    read(ser);
    return stream.status() == QDataStream::Ok && stream.atEnd();
}

// Little-endian pieces for hand-made record bytes.
template <typename T>
QByteArray littleEndian(const T& v)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << v;
    return b;
}
inline QByteArray i32(qint32 v) { return littleEndian(v); }
inline QByteArray f64(double v) { return littleEndian(v); }
inline QByteArray str(const QString& v) { return littleEndian(v); }
inline QByteArray u8(int v) { return QByteArray(1, char(v)); }

} // namespace recordbytes
