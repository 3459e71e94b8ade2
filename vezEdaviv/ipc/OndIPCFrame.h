#pragma once

#include <QByteArray>
#include <QVariantList>

class QIODevice;

namespace VezEdaviv {

// The unit on an inter-program socket, in both directions: a 4-byte payload
// length (signed, little-endian) followed by the payload, a QDataStream of
// version 17 (Qt 5.6) holding a code (qint32) and a QVariantList in Qt's own
// stream form. A request carries the command and its arguments, a reply the
// result and its values.
//
// Peers are other processes: what they send is untrusted. A length below 0
// or above maxPayloadSize is invalid, and a payload may only hold plain values
// (numbers, booleans, characters, strings, byte arrays), whose decoding does
// not trust counts from the stream or run image or other complex decoders.
class OndIPCFrame
{
public:
    static constexpr int headerSize = 4;
    static constexpr qint32 maxPayloadSize = 16 * 1024 * 1024;

    enum class Decoded {
        Ok,       // code and list read
        BadHead,  // the code or the list's count is missing
        BadValue  // a value is damaged or not a plain value; the list is empty
    };

    // The whole frame (length and payload) of code and list.
    static QByteArray encode(qint32 code, const QVariantList& list);
    // Reads a payload; on BadValue the code is valid and the list empty.
    static Decoded decode(const QByteArray& payload, qint32& code, QVariantList& list);

    // Reads the length field at the start of the device's unread data
    // without consuming it; false when fewer than headerSize bytes are there.
    static bool peekLength(QIODevice* device, qint32& length);
    static bool isValidLength(qint32 length) { return length >= 0 && length <= maxPayloadSize; }
    // True for the variant types that a payload may carry.
    static bool isPlainType(quint32 typeId);
};

} // namespace VezEdaviv
