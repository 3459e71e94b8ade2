#pragma once

#include <QDataStream>
#include <QVector>

#include <vector>

#include "serializer/WrongVersionException.h"

class QByteArray;
class QColor;
class QMargins;
class QString;
class QVariant;

// Reads or writes one record through a QDataStream with the same code for both
// directions: each ser operation writes the field when storing and overwrites
// it with the stored value when reading. Lives on the stack for one read or one
// write; the stream is owned by the creator and must outlive the serializer.
//
// Reading element counts: a negative count, or one that needs more bytes than
// the stream can still deliver, comes from a damaged file. The container is
// then emptied, nothing is allocated and the stream status becomes
// QDataStream::ReadCorruptData.
class CSerializer
{
public:
    // When littleEndian is true the stream is switched to little-endian byte
    // order (the switch stays on the stream); otherwise its order is kept.
    CSerializer(QDataStream& stream, bool storing, bool littleEndian);

    bool isStoring() const { return m_storing; }

    // Reading: whether count elements of at least minBytesPerElement bytes
    // each can still come from the stream. A negative count, or one that the
    // stream cannot hold, sets the stream status to ReadCorruptData and gives
    // false. Storing: always true. For records whose counts are not stored in
    // the form of serVector.
    bool canReadCount(qint64 count, qint64 minBytesPerElement);
    // Whether the stream status is QDataStream::Ok.
    bool isStreamOk() const;
    // Reading: sets the stream status to ReadCorruptData, for a record that
    // finds its stored data inconsistent. Storing: does nothing.
    void setReadCorrupt();

    void serBYTE(unsigned char& value);
    void serBool(bool& value);
    void serBool32(bool& value);
    void serInt8(int& value);
    void serInt16(int& value);
    void serSHORT(short& value);
    void serUSHORT(unsigned short& value);
    void serInt32(int& value);
    void serFloat(float& value);
    void serDouble(double& value);
    void serString32(QString& value);
    void serByteArray(QByteArray& value);
    void serVariant(QVariant& value);
    void serMargins(QMargins& value);

    // The caller passes the newest version it knows; after reading, version
    // holds the stored one. Throws WrongVersionException when that is newer.
    void serVersion(int& version);
    void serVersion8(unsigned char& version);

    // Write-only fields (magic numbers and the like); fatal in reading mode.
    void serBYTEO(int value);
    void serSHORTO(int value);
    void serInt32O(int value);
    void serString32O(const QString& value);

    // An instrument mask of the given pool (the pool is not stored): version 1,
    // then the mask text (see instrMaskToString) as a string.
    // Defined beside the mask texts, in kernel/recog/RecogInstrPool.cpp.
    void serInstrMask(int pool, int& mask);

    // Reading: passes over count bytes (count > 0). Storing: does nothing.
    void skipRawData(int count);

    void serVector(QVector<bool>& v);
    void serVector(QVector<int>& v);
    void serVector(std::vector<int>& v);
    void serVector(std::vector<float>& v);
    void serVector(QVector<double>& v);
    void serVector(QVector<QColor>& v);
    void serVector(std::vector<std::vector<int>>& v);
    void serVector(std::vector<std::vector<float>>& v);
    void serVector(std::vector<std::vector<std::vector<float>>>& v);

private:
    // Writes the count (storing) or reads and checks it (reading). Returns
    // false when a stored count was refused; the stream status is then set.
    bool serCount(int& count, qint64 minBytesPerElement);
    qint64 bytesLeft() const;

    bool serIntVector(std::vector<int>& v);
    bool serFloatVector(std::vector<float>& v);
    bool serFloatVector2(std::vector<std::vector<float>>& v);

    QDataStream* m_stream;
    bool m_storing;
};
