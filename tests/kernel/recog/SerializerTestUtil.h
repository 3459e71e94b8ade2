#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include "serializer/CSerializer.h"

// Stream helpers of the recognition record tests.
namespace recogtest {

// The bytes a record writes.
template <typename T>
QByteArray writeRecord(T& record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CSerializer ser(out, true, true);
    record.serialize(ser);
    return bytes;
}

// Reads a record from bytes; returns whether the stream stayed Ok and was
// read to its end.
template <typename T>
bool readRecord(T& record, const QByteArray& bytes)
{
    QDataStream in(bytes);
    CSerializer ser(in, false, true);
    record.serialize(ser);
    return ser.isStreamOk() && in.atEnd();
}

// Little-endian bytes written by a function on a raw stream.
template <typename F>
QByteArray rawBytes(F write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    write(out);
    return bytes;
}

// Overwrites the little-endian int32 at byte position pos.
inline void patchInt32(QByteArray& bytes, int pos, qint32 value)
{
    QDataStream patch(&bytes, QIODevice::ReadWrite);
    patch.setByteOrder(QDataStream::LittleEndian);
    patch.device()->seek(pos);
    patch << value;
}

} // namespace recogtest
