/*
 * Turns a code and a list of variants into a length-prefixed frame and back. The receiver peeks at
 * the length, waits for that many bytes, removes the header and passes the payload to decode. Each
 * value's type is tested before Qt decodes the value.
 */
#include "ipc/OndIPCFrame.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QtEndian>

namespace VezEdaviv {

QByteArray OndIPCFrame::encode(qint32 code, const QVariantList& list)
{
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        // A fixed stream version lets programs built with different Qt versions understand each
        // other.
        stream.setVersion(QDataStream::Qt_5_6);
        stream << code << list;
    }
    QByteArray frame(headerSize, Qt::Uninitialized);
    // The length leaves out the header itself: an empty list gives a payload of 8 bytes (code and
    // count), so the frame has 12.
    qToLittleEndian<qint32>(qint32(payload.size()), frame.data());
    frame.append(payload);
    return frame;
}

OndIPCFrame::Decoded OndIPCFrame::decode(const QByteArray& payload, qint32& code, QVariantList& list)
{
    list.clear();
    QDataStream stream(payload);
    stream.setVersion(QDataStream::Qt_5_6);
    quint32 count = 0;
    stream >> code >> count;
    if (stream.status() != QDataStream::Ok)
        return Decoded::BadHead;

    // The count comes from the peer: values are appended one by one, never
    // reserved ahead, so a false count only ends the stream early.
    QIODevice* device = stream.device();
    for (quint32 i = 0; i < count; ++i) {
        // The type id is read ahead and the device set back, because QVariant's operator reads the
        // id again. A type that is not plain is thus refused before its decoder runs.
        const qint64 start = device->pos();
        quint32 typeId = 0;
        stream >> typeId;
        if (stream.status() != QDataStream::Ok || !isPlainType(typeId) || !device->seek(start)) {
            list.clear();
            return Decoded::BadValue;
        }
        QVariant value;
        stream >> value;
        if (stream.status() != QDataStream::Ok) {
            list.clear();
            return Decoded::BadValue;
        }
        list.append(value);
    }
    return Decoded::Ok;
}

bool OndIPCFrame::peekLength(QIODevice* device, qint32& length)
{
    char head[headerSize];
    if (device->bytesAvailable() < headerSize || device->peek(head, headerSize) != headerSize)
        return false;
    length = qFromLittleEndian<qint32>(head);
    return true;
}

bool OndIPCFrame::isPlainType(quint32 typeId)
{
    // Lists, maps and custom types end in the default case. Adding a type here lets its decoder
    // run on a peer's data.
    switch (typeId) {
    case QMetaType::UnknownType: // a null variant
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

} // namespace VezEdaviv
