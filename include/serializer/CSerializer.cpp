/*
 * Moves single fields and whole containers between memory and a QDataStream, with the direction
 * chosen by m_storing. Scalars go through fixed-width Qt integer types, or through a scope that
 * pins the float precision, so the stored size does not depend on the stream's current precision
 * setting. Containers start with a 32-bit count that serCount checks against bytesLeft before
 * anything is resized; nested containers repeat this per level and pass a refusal outwards.
 * Failures while reading show up in the stream status, while a version that is too new throws.
 * Fields carry no tags, so reading must make the same calls in the same order as writing.
 */
#include "serializer/CSerializer.h"

#include <QByteArray>
#include <QColor>
#include <QIODevice>
#include <QMargins>
#include <QString>
#include <QVariant>

#include "tools/Err.h"

namespace {

// Stored size of a QColor in QDataStream format: colour-model byte, alpha, red, green,
// blue and padding as 16-bit values.
constexpr qint64 kSerializerColorBytes = 1 + 5 * 2;

// Bound for element counts read from a sequential device, whose remaining
// length is unknown (bytesAvailable() only tells what is buffered right now).
constexpr qint64 kSerializerSequentialByteCap = qint64(256) * 1024 * 1024;

// Sets the stream's float precision for the lifetime of the object and puts
// the previous setting back afterwards.
class SerializerPrecisionScope
{
public:
    // The old precision is saved in the initialiser list, before the body changes it; the
    // destructor relies on that order to put the caller's setting back.
    SerializerPrecisionScope(QDataStream& stream, QDataStream::FloatingPointPrecision precision)
        : m_stream(stream), m_saved(stream.floatingPointPrecision())
    {
        m_stream.setFloatingPointPrecision(precision);
    }
    ~SerializerPrecisionScope() { m_stream.setFloatingPointPrecision(m_saved); }
    // Not copyable, because a second object would restore the saved precision at a moment of its
    // own.
    SerializerPrecisionScope(const SerializerPrecisionScope&) = delete;
    SerializerPrecisionScope& operator=(const SerializerPrecisionScope&) = delete;

private:
    QDataStream& m_stream;
    QDataStream::FloatingPointPrecision m_saved;
};

// Writes or reads one value in Qt's own stream format.
template <typename T>
void cserializerTransfer(QDataStream& stream, bool storing, T& value)
{
    if (storing)
        stream << value;
    else
        stream >> value;
}

} // namespace

CSerializer::CSerializer(QDataStream& stream, bool storing, bool littleEndian)
    : m_stream(&stream), m_storing(storing)
{
    if (littleEndian)
        m_stream->setByteOrder(QDataStream::LittleEndian);
}

void CSerializer::serBYTE(unsigned char& value)
{
    if (m_storing) {
        *m_stream << quint8(value);
    } else {
        quint8 v = 0;
        *m_stream >> v;
        value = v;
    }
}

void CSerializer::serBool(bool& value)
{
    if (m_storing) {
        *m_stream << quint8(value ? 1 : 0);
    } else {
        quint8 v = 0;
        *m_stream >> v;
        // Any non-zero byte reads as true, not just the 1 that storing writes.
        value = v != 0;
    }
}

void CSerializer::serBool32(bool& value)
{
    if (m_storing) {
        *m_stream << qint32(value ? 1 : 0);
    } else {
        qint32 v = 0;
        *m_stream >> v;
        value = v != 0;
    }
}

// Keeps the low 8 bits and reads them back with a sign, so only -128 to 127 survive a round trip:
// -1 is stored as 0xff and returns as -1, while 200 is stored as 0xc8 and returns as -56.
void CSerializer::serInt8(int& value)
{
    if (m_storing) {
        *m_stream << quint8(static_cast<unsigned>(value) & 0xffu);
    } else {
        qint8 v = 0;
        *m_stream >> v;
        value = v;
    }
}

// The 16-bit counterpart of serInt8: -32768 to 32767 come back unchanged, whereas 40000 is stored
// as 0x9c40 and returns as -25536.
void CSerializer::serInt16(int& value)
{
    if (m_storing) {
        *m_stream << quint16(static_cast<unsigned>(value) & 0xffffu);
    } else {
        qint16 v = 0;
        *m_stream >> v;
        value = v;
    }
}

void CSerializer::serSHORT(short& value)
{
    if (m_storing) {
        *m_stream << qint16(value);
    } else {
        qint16 v = 0;
        *m_stream >> v;
        value = v;
    }
}

void CSerializer::serUSHORT(unsigned short& value)
{
    if (m_storing) {
        *m_stream << quint16(value);
    } else {
        quint16 v = 0;
        *m_stream >> v;
        value = v;
    }
}

void CSerializer::serInt32(int& value)
{
    if (m_storing) {
        *m_stream << qint32(value);
    } else {
        qint32 v = 0;
        *m_stream >> v;
        value = v;
    }
}

void CSerializer::serFloat(float& value)
{
    // QDataStream applies its precision setting to float and double alike, so without this scope a
    // float would take 8 bytes on a stream set to double precision.
    SerializerPrecisionScope scope(*m_stream, QDataStream::SinglePrecision);
    cserializerTransfer(*m_stream, m_storing, value);
}

void CSerializer::serDouble(double& value)
{
    // On a stream set to single precision a double would otherwise be cut to 4 bytes, losing
    // digits and shifting every later field.
    SerializerPrecisionScope scope(*m_stream, QDataStream::DoublePrecision);
    cserializerTransfer(*m_stream, m_storing, value);
}

void CSerializer::serString32(QString& value)
{
    cserializerTransfer(*m_stream, m_storing, value);
}

void CSerializer::serByteArray(QByteArray& value)
{
    cserializerTransfer(*m_stream, m_storing, value);
}

void CSerializer::serVariant(QVariant& value)
{
    cserializerTransfer(*m_stream, m_storing, value);
}

void CSerializer::serMargins(QMargins& value)
{
    cserializerTransfer(*m_stream, m_storing, value);
}

void CSerializer::serVersion(int& version)
{
    if (m_storing) {
        *m_stream << qint32(version);
        return;
    }
    // The parameter carries the newest known version in and the stored one out, so the limit has
    // to be saved before it is overwritten.
    const int known = version;
    qint32 stored = 0;
    *m_stream >> stored;
    // Assigned before the check, so a handler of the exception can still see the stored version:
    // with 3 known and 5 stored, version is 5 when the throw happens.
    version = stored;
    if (stored > known)
        throw WrongVersionException();
}

void CSerializer::serVersion8(unsigned char& version)
{
    if (m_storing) {
        *m_stream << quint8(version);
        return;
    }
    const unsigned char known = version;
    quint8 stored = 0;
    *m_stream >> stored;
    version = stored;
    if (stored > known)
        throw WrongVersionException();
}

void CSerializer::serBYTEO(int value)
{
    if (!m_storing)
        ERR(QStringLiteral("serBYTEO - Storing mode not active"));
    *m_stream << quint8(static_cast<unsigned>(value) & 0xffu);
}

void CSerializer::serSHORTO(int value)
{
    if (!m_storing)
        ERR(QStringLiteral("serSHORTO - Storing mode not active"));
    *m_stream << quint16(static_cast<unsigned>(value) & 0xffffu);
}

void CSerializer::serInt32O(int value)
{
    if (!m_storing)
        ERR(QStringLiteral("serInt32O - Storing mode not active"));
    *m_stream << qint32(value);
}

void CSerializer::serString32O(const QString& value)
{
    if (!m_storing)
        ERR(QStringLiteral("serString32O - Storing mode not active"));
    *m_stream << value;
}

void CSerializer::skipRawData(int count)
{
    if (!m_storing && count > 0)
        m_stream->skipRawData(count);
}

qint64 CSerializer::bytesLeft() const
{
    const QIODevice* device = m_stream->device();
    if (!device)
        return 0;
    // A sequential device cannot tell its total length, so a fixed cap stands in; it lets through
    // at most 67108864 four-byte elements.
    if (device->isSequential())
        return kSerializerSequentialByteCap;
    // With a size of 100 and a position of 90, 10 bytes remain: a count of two 4-byte elements
    // passes, three are refused. The lower bound of 0 covers a position beyond the end.
    return qMax<qint64>(0, device->size() - device->pos());
}

bool CSerializer::canReadCount(qint64 count, qint64 minBytesPerElement)
{
    if (m_storing)
        return true;
    // A negative element size counts as 0, which leaves only the sign of count to be tested.
    if (count < 0 || count * qMax<qint64>(0, minBytesPerElement) > bytesLeft()) {
        // QDataStream keeps its first error until resetStatus, so this does not replace an earlier
        // ReadPastEnd.
        m_stream->setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

bool CSerializer::isStreamOk() const
{
    return m_stream->status() == QDataStream::Ok;
}

void CSerializer::setReadCorrupt()
{
    if (!m_storing)
        m_stream->setStatus(QDataStream::ReadCorruptData);
}

bool CSerializer::serCount(int& count, qint64 minBytesPerElement)
{
    if (m_storing) {
        *m_stream << qint32(count);
        return true;
    }
    qint32 stored = 0;
    *m_stream >> stored;
    // The size test is done in 64 bits, since a 32-bit product could wrap for a large stored
    // count. If the stream ends before the count, stored is 0 and the call succeeds with an empty
    // container; only the stream status tells that apart from a real zero.
    if (stored < 0 || qint64(stored) * minBytesPerElement > bytesLeft()) {
        m_stream->setStatus(QDataStream::ReadCorruptData);
        count = 0;
        return false;
    }
    count = stored;
    return true;
}

void CSerializer::serVector(QVector<bool>& v)
{
    int count = v.size();
    if (!serCount(count, 1)) {
        v.clear();
        return;
    }
    if (m_storing) {
        // qAsConst keeps the loop from detaching a QVector that shares its data with a copy.
        for (bool b : qAsConst(v))
            *m_stream << quint8(b ? 1 : 0);
    } else {
        v.resize(count);
        for (int i = 0; i < count; ++i)
            serBool(v[i]);
    }
}

void CSerializer::serVector(QVector<int>& v)
{
    int count = v.size();
    if (!serCount(count, 4)) {
        v.clear();
        return;
    }
    if (m_storing) {
        for (int x : qAsConst(v))
            *m_stream << qint32(x);
    } else {
        v.resize(count);
        // Taking the pointer once detaches at most once; the non-const operator[] would check for
        // sharing on each element.
        int* data = v.data();
        for (int i = 0; i < count; ++i)
            serInt32(data[i]);
    }
}

// Returns false only when a stored count was refused, which lets the nested overload drop its
// whole result. The elements are not checked one by one, so a stream that ends among them still
// gives true.
bool CSerializer::serIntVector(std::vector<int>& v)
{
    int count = int(v.size());
    if (!serCount(count, 4)) {
        v.clear();
        return false;
    }
    if (!m_storing)
        v.resize(size_t(count));
    for (int& x : v)
        serInt32(x);
    return true;
}

void CSerializer::serVector(std::vector<int>& v)
{
    serIntVector(v);
}

bool CSerializer::serFloatVector(std::vector<float>& v)
{
    int count = int(v.size());
    if (!serCount(count, 4)) {
        v.clear();
        return false;
    }
    if (!m_storing)
        v.resize(size_t(count));
    // One scope spans the loop instead of calling serFloat, which would switch the precision for
    // each element. It also makes each element the 4 bytes that the count check assumed.
    SerializerPrecisionScope scope(*m_stream, QDataStream::SinglePrecision);
    if (m_storing) {
        for (float x : v)
            *m_stream << x;
    } else {
        for (float& x : v)
            *m_stream >> x;
    }
    return true;
}

void CSerializer::serVector(std::vector<float>& v)
{
    serFloatVector(v);
}

void CSerializer::serVector(QVector<double>& v)
{
    int count = v.size();
    if (!serCount(count, 8)) {
        v.clear();
        return;
    }
    if (!m_storing)
        v.resize(count);
    SerializerPrecisionScope scope(*m_stream, QDataStream::DoublePrecision);
    if (m_storing) {
        for (double x : qAsConst(v))
            *m_stream << x;
    } else {
        double* data = v.data();
        for (int i = 0; i < count; ++i)
            *m_stream >> data[i];
    }
}

void CSerializer::serVector(QVector<QColor>& v)
{
    int count = v.size();
    // The colour size is exact, so a count is refused as soon as its elements cannot fit: 3
    // colours need 33 bytes.
    if (!serCount(count, kSerializerColorBytes)) {
        v.clear();
        return;
    }
    if (m_storing) {
        for (const QColor& c : qAsConst(v))
            *m_stream << c;
    } else {
        v.fill(QColor(), count);
        for (int i = 0; i < count; ++i)
            *m_stream >> v[i];
    }
}

void CSerializer::serVector(std::vector<std::vector<int>>& v)
{
    int count = int(v.size());
    // Every inner vector takes at least its own 32-bit count.
    if (!serCount(count, 4)) {
        v.clear();
        return;
    }
    if (!m_storing)
        v.resize(size_t(count));
    for (std::vector<int>& inner : v) {
        // After a refused inner count the position of the following vectors is unknown, so the
        // rows already read are discarded too.
        if (!serIntVector(inner)) {
            v.clear();
            return;
        }
    }
}

bool CSerializer::serFloatVector2(std::vector<std::vector<float>>& v)
{
    int count = int(v.size());
    // The 4 bytes are the inner vector's own count, the least an empty row occupies; each row's
    // elements are checked later in serFloatVector.
    if (!serCount(count, 4)) {
        v.clear();
        return false;
    }
    if (!m_storing)
        v.resize(size_t(count));
    for (std::vector<float>& inner : v) {
        if (!serFloatVector(inner)) {
            v.clear();
            return false;
        }
    }
    return true;
}

void CSerializer::serVector(std::vector<std::vector<float>>& v)
{
    serFloatVector2(v);
}

void CSerializer::serVector(std::vector<std::vector<std::vector<float>>>& v)
{
    int count = int(v.size());
    if (!serCount(count, 4)) {
        v.clear();
        return;
    }
    if (!m_storing)
        v.resize(size_t(count));
    for (std::vector<std::vector<float>>& inner : v) {
        // A refusal at the innermost level travels up through serFloatVector and serFloatVector2
        // to here, so the caller gets an empty result instead of a partly filled one.
        if (!serFloatVector2(inner)) {
            v.clear();
            return;
        }
    }
}
