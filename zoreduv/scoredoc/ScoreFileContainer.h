#pragma once

#include "fileformat/XmlNode.h"
#include "zoreduv_global.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class QuaZip;
class ZipIndex;

// The zip container of score files and of the library's XML fragments.
namespace ScoreFileContainer {

// Bounds counted while an entry is inflated.
constexpr qint64 MaxEntryBytes = qint64(256) << 20;
constexpr qint64 MaxArchiveBytes = qint64(1) << 30;
// Longest entry name taken, in bytes as recorded.
constexpr int MaxEntryNameBytes = 1024;

// Checks the container's directory as recorded, before any name is read or
// any entry inflated: the end record must be found and the directory must
// lie whole inside the file, each name within MaxEntryNameBytes, each entry's
// recorded size within MaxEntryBytes and all of them together within
// MaxArchiveBytes. False with the reason in error otherwise ("archive damaged
// or truncated", "entry name of N bytes too long", "entry too large",
// "archive too large").
ZOREDUV_EXPORT bool checkArchive(QIODevice& device, QString* error);
ZOREDUV_EXPORT bool checkArchiveFile(const QString& path, QString* error);

// The text of one message of the score file reader goes here; the default
// shows a critical message box "Zovadav QT" without a parent window. Tests
// replace it. Returns the previous handler; null restores the default.
using MessageHandler = void (*)(const QString& text);
ZOREDUV_EXPORT MessageHandler setMessageHandler(MessageHandler handler);
ZOREDUV_EXPORT void showMessage(const QString& text);

// False for entry names that could leave their folder: "..", absolute paths,
// drive letters and backslashes.
ZOREDUV_EXPORT bool isSafeEntryName(const QString& name);

// Reads the current entry of an open archive with the bounds counted while
// inflating, into one buffer of the entry's recorded size; budget is what the whole archive may still inflate to and is
// lowered. False when the entry cannot be read, is cut short or passes a bound.
ZOREDUV_EXPORT bool readCurrentEntry(QuaZip& zip, QByteArray& out, qint64* budget, QString* error);

// Adds one deflated entry to an archive open for creating.
ZOREDUV_EXPORT bool writeEntry(QuaZip& zip, const QString& name, const QByteArray& data);

// The XML of a node as a score file holds it: for write modes 3 and above a
// UTF-8 byte-order mark and a declaration naming "utf-8", below it one naming
// "ISO-8859-1"; then the formatted element.
ZOREDUV_EXPORT QByteArray xmlFileBytes(const XmlNode& node, int writeMode);

// The encoding an XML text declares or starts with; empty when this reader
// cannot take it.
ZOREDUV_EXPORT QByteArray guessEncoding(const QByteArray& text);

} // namespace ScoreFileContainer

// "obj_____." with the number's digits from the right, then the extension.
ZOREDUV_EXPORT QString embeddedObjName(int number, const QString& extension);
// Opens the zip archive on device (kept open in context) and parses entryName.
ZOREDUV_EXPORT XmlNode readZippedXmlFragment(ZipIndex& context, QIODevice* device, const char* rootName,
                                             const QString& entryName);
ZOREDUV_EXPORT XmlNode parseXmlFragment(const QByteArray& xml, const char* rootName);
ZOREDUV_EXPORT QByteArray xmlNodeToBytes(const XmlNode& node);
