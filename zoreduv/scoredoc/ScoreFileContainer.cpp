/*
 * Checks, reads and writes the zip entries that hold a score, and turns XML nodes into entry bytes
 * and back. Size limits are applied twice: checkArchive walks the recorded directory with plain
 * byte reads before an entry is opened, and readCurrentEntry counts again while an entry inflates,
 * against a budget the caller can share between reads. readZippedXmlFragment shows the full order:
 * check, open, select the entry, inflate, test the encoding, parse. The message handler is the
 * replaceable state kept between calls.
 */
#include "scoredoc/ScoreFileContainer.h"

#include "fileformat/XmlValues.h"
#include "scoredoc/ZipIndex.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

namespace {

void scoreFileContainerDefaultMessage(const QString& text)
{
    QMessageBox::critical(nullptr, QStringLiteral("Zovadav QT"), text, QMessageBox::Ok);
}

ScoreFileContainer::MessageHandler& scoreFileContainerHandler()
{
    // A function-local static is set up on first use, so a call made during the start-up of
    // another source file still finds a valid handler.
    static ScoreFileContainer::MessageHandler handler = &scoreFileContainerDefaultMessage;
    return handler;
}

quint32 scoreFileLe16(const char* p)
{
    // Unsigned bytes keep values from 0x80 up from being sign-extended. Building the number byte
    // by byte makes it independent of host byte order and alignment: 0x50 0x4b gives 0x4b50.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8);
}

quint32 scoreFileLe32(const char* p)
{
    return scoreFileLe16(p) | (scoreFileLe16(p + 2) << 16);
}

quint64 scoreFileLe64(const char* p)
{
    return quint64(scoreFileLe32(p)) | (quint64(scoreFileLe32(p + 4)) << 32);
}

QString scoreFileDamaged()
{
    return QStringLiteral("archive damaged or truncated");
}

// Reads exactly size bytes at offset; false when the device has fewer.
bool scoreFileReadAt(QIODevice& device, qint64 offset, qint64 size, QByteArray& out)
{
    if (offset < 0 || size < 0 || !device.seek(offset))
        return false;
    out = device.read(size);
    return out.size() == size;
}

// The uncompressed size of a directory record, taking the wide size from the
// extended-information field when the record says it is there.
bool scoreFileRecordSize(const char* record, const char* extra, int extraLength, quint64* size)
{
    *size = scoreFileLe32(record + 24);
    // All bits set is the ZIP64 mark for "the real size is in the extra field"; other values are
    // the size itself.
    if (*size != 0xFFFFFFFFu)
        return true;
    int at = 0;
    while (at + 4 <= extraLength) {
        const quint32 id = scoreFileLe16(extra + at);
        const int length = int(scoreFileLe16(extra + at + 2));
        // The 4 header bytes are known to be there, but the block's own length is not: one that
        // runs past the extra field is refused before its content is read.
        if (at + 4 + length > extraLength)
            return false;
        if (id == 0x0001) {
            // ZIP64 stores the uncompressed size first in this block, so its first 8 bytes are
            // enough, whatever values follow.
            if (length < 8)
                return false;
            *size = scoreFileLe64(extra + at + 4);
            return true;
        }
        at += 4 + length;
    }
    // The record announced a wide size but no block carries it, so the size is unknown and the
    // caller treats the archive as damaged.
    return false;
}

} // namespace

namespace ScoreFileContainer {

// Moves the device's position and does not put it back, so a caller that goes on using the device
// must restore it. error is written only on failure.
bool checkArchive(QIODevice& device, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The end record is looked for from the back, which needs a known size and free seeking.
    if (device.isSequential())
        return fail(scoreFileDamaged());
    const qint64 fileSize = device.size();
    // The end record: 22 bytes and a comment of at most 65535 bytes.
    const qint64 tailSize = qMin<qint64>(fileSize, 22 + 65535);
    QByteArray tail;
    if (tailSize < 22 || !scoreFileReadAt(device, fileSize - tailSize, tailSize, tail))
        return fail(scoreFileDamaged());
    int end = -1;
    // Searches backwards, so the last fitting signature wins; without a comment the first try
    // hits. A match counts only if the comment length it records fits in the bytes behind it,
    // which drops most chance matches inside a comment.
    for (int i = tail.size() - 22; i >= 0; --i) {
        if (scoreFileLe32(tail.constData() + i) == 0x06054b50u
            && i + 22 + int(scoreFileLe16(tail.constData() + i + 20)) <= tail.size()) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return fail(scoreFileDamaged());
    const char* record = tail.constData() + end;
    const qint64 endOffset = fileSize - tailSize + end;
    quint64 entries = scoreFileLe16(record + 10);
    quint64 directorySize = scoreFileLe32(record + 12);
    quint64 directoryOffset = scoreFileLe32(record + 16);
    qint64 directoryEnd = endOffset;
    // One field at its maximum is enough to mean that the real values are in the ZIP64 end record.
    if (entries == 0xFFFFu || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu) {
        // The wide end record, found through its locator just before the end record.
        QByteArray locator;
        // With fewer than 20 bytes in front of the end record the offset is negative and
        // scoreFileReadAt refuses it. Past this test endOffset - 20 is therefore not negative, and
        // the unsigned cast below cannot wrap.
        if (!scoreFileReadAt(device, endOffset - 20, 20, locator) || scoreFileLe32(locator.constData()) != 0x07064b50u)
            return fail(scoreFileDamaged());
        const quint64 wideOffset = scoreFileLe64(locator.constData() + 8);
        QByteArray wide;
        if (wideOffset > quint64(endOffset - 20) || !scoreFileReadAt(device, qint64(wideOffset), 56, wide)
            || scoreFileLe32(wide.constData()) != 0x06064b50u)
            return fail(scoreFileDamaged());
        entries = scoreFileLe64(wide.constData() + 32);
        directorySize = scoreFileLe64(wide.constData() + 40);
        directoryOffset = scoreFileLe64(wide.constData() + 48);
        // The directory now has to end before the wide end record, which itself lies in front of
        // the locator.
        directoryEnd = qint64(wideOffset);
    }
    // The order matters: the offset is tested first so that the unsigned subtraction cannot wrap.
    // Both values then fit in the file, and the casts to qint64 below are sound.
    if (directoryOffset > quint64(directoryEnd) || directorySize > quint64(directoryEnd) - directoryOffset)
        return fail(scoreFileDamaged());
    // Each record is at least 46 bytes, so the count is bounded by the directory's size.
    if (entries > directorySize / 46)
        return fail(scoreFileDamaged());
    if (!device.seek(qint64(directoryOffset)))
        return fail(scoreFileDamaged());

    quint64 total = 0;
    qint64 at = qint64(directoryOffset);
    const qint64 stop = qint64(directoryOffset + directorySize);
    for (quint64 k = 0; k < entries; ++k) {
        QByteArray head;
        if (at + 46 > stop || !scoreFileReadAt(device, at, 46, head) || scoreFileLe32(head.constData()) != 0x02014b50u)
            return fail(scoreFileDamaged());
        const int nameLength = int(scoreFileLe16(head.constData() + 28));
        const int extraLength = int(scoreFileLe16(head.constData() + 30));
        const int commentLength = int(scoreFileLe16(head.constData() + 32));
        if (nameLength > MaxEntryNameBytes)
            return fail(QStringLiteral("entry name of %1 bytes too long").arg(nameLength));
        // The three lengths are 16-bit values, at most 65535 each, so this sum cannot overflow.
        const qint64 next = at + 46 + nameLength + extraLength + commentLength;
        if (next > stop)
            return fail(scoreFileDamaged());
        QByteArray extra;
        if (extraLength > 0 && !scoreFileReadAt(device, at + 46 + nameLength, extraLength, extra))
            return fail(scoreFileDamaged());
        quint64 size = 0;
        if (!scoreFileRecordSize(head.constData(), extra.constData(), extraLength, &size))
            return fail(scoreFileDamaged());
        if (size > quint64(MaxEntryBytes))
            return fail(QStringLiteral("entry too large"));
        // Each size is already within MaxEntryBytes and the total is tested on every round, so the
        // sum stops far below the point where it could overflow.
        total += size;
        if (total > quint64(MaxArchiveBytes))
            return fail(QStringLiteral("archive too large"));
        at = next;
    }
    return true;
}

bool checkArchiveFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.exists() ? file.errorString() : QStringLiteral("file not found");
        return false;
    }
    return checkArchive(file, error);
}

MessageHandler setMessageHandler(MessageHandler handler)
{
    // The stored pointer is never null, because null is replaced by the default. The returned
    // handler can therefore be passed back later to undo the change.
    MessageHandler previous = scoreFileContainerHandler();
    scoreFileContainerHandler() = handler ? handler : &scoreFileContainerDefaultMessage;
    return previous;
}

void showMessage(const QString& text)
{
    scoreFileContainerHandler()(text);
}

bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // Compares whole path parts, so "a/../b" is refused while "a..b/c" passes.
    return !parts.contains(QStringLiteral(".."));
}

// Works on the entry the caller has already selected in zip. On every failure out is left empty.
bool readCurrentEntry(QuaZip& zip, QByteArray& out, qint64* budget, QString* error)
{
    out.clear();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open entry");
        return false;
    }
    // A null budget leaves only the bound for a single entry. As nothing above the limit is read,
    // a budget that starts at zero or more cannot drop below zero.
    const qint64 limit = qMin(MaxEntryBytes, budget ? *budget : MaxEntryBytes);
    const qint64 recorded = file.usize();
    bool ok = true;
    if (recorded > limit) {
        ok = false;
        if (error)
            *error = QStringLiteral("entry too large");
    } else if (recorded > 0) {
        // One buffer of the recorded size; an entry that inflates to more or
        // less than it recorded is damaged.
        out.resize(int(recorded));
        qint64 got = 0;
        while (got < recorded) {
            // One read may deliver less than asked for, so it is repeated until the recorded size
            // is reached or nothing more comes.
            const qint64 n = file.read(out.data() + got, recorded - got);
            if (n <= 0)
                break;
            got += n;
        }
        char probe = 0;
        // The extra one-byte read must return 0. A 1 means the entry inflates to more than it
        // recorded, a negative value is a read error.
        if (got != recorded || file.read(&probe, 1) != 0) {
            ok = false;
            if (error)
                *error = QStringLiteral("damaged entry");
        }
    } else if (recorded < 0) {
        ok = false;
        if (error)
            *error = QStringLiteral("damaged entry");
    } else {
        char probe = 0;
        if (file.read(&probe, 1) != 0) {
            ok = false;
            if (error)
                *error = QStringLiteral("damaged entry");
        }
    }
    file.close();
    // Must come after close, because the checksum of a fully read entry is compared on closing.
    if (ok && file.getZipError() != UNZ_OK) {
        ok = false;
        if (error)
            *error = QStringLiteral("damaged entry");
    }
    // Taken before out is cleared, so a damaged entry still costs its recorded size: from a budget
    // of 100, a damaged entry of 60 leaves 40. An entry refused as too large costs nothing, since
    // out was never resized.
    if (budget)
        *budget -= out.size();
    if (!ok)
        out.clear();
    return ok;
}

bool writeEntry(QuaZip& zip, const QString& name, const QByteArray& data)
{
    QuaZipFile file(&zip);
    QuaZipNewInfo info(name);
    info.dateTime = QDateTime::currentDateTime();
    // Negative window bits select raw deflate without a zlib header, the form zip entries use.
    if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY))
        return false;
    const bool ok = file.write(data) == data.size();
    file.close();
    // Closing flushes the remaining compressed data, so the error state is final only after it.
    // False can also come after the entry was begun.
    return ok && file.getZipError() == ZIP_OK;
}

QByteArray xmlFileBytes(const XmlNode& node, int writeMode)
{
    QByteArray out;
    if (writeMode >= 3) {
        out.append("\xEF\xBB\xBF");
        out.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    } else {
        out.append("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    }
    const QByteArray formatted = node.toByteArray(true);
    // A deep tree can grow past the entry bound by its indentation alone; it
    // is then written on one line, which reads back the same.
    if (out.size() + formatted.size() > MaxEntryBytes)
        out.append(node.toByteArray(false));
    else
        out.append(formatted);
    return out;
}

QByteArray guessEncoding(const QByteArray& text)
{
    // The first 200 bytes decide; a declaration whose encoding only appears later counts as having
    // none.
    const QByteArray head = text.left(200);
    if (head.startsWith("\xEF\xBB\xBF"))
        return QByteArrayLiteral("utf-8");
    // A UTF-16 byte-order mark in either order is refused.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return QByteArray();
    static const QRegularExpression kDecl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QRegularExpressionMatch m = kDecl.match(QString::fromLatin1(head));
    // Without a declared encoding, text starting with "<" after white space counts as UTF-8, the
    // XML default; anything else is refused.
    if (!m.hasMatch())
        return head.trimmed().startsWith('<') ? QByteArrayLiteral("utf-8") : QByteArray();
    // The name is compared and returned in lower case: "ISO-8859-1" gives "iso-8859-1", while
    // "UTF-16" is not in the list and gives an empty result.
    const QByteArray name = m.captured(1).toLatin1().toLower();
    static const char* const kKnown[] = {"utf-8", "utf8", "iso-8859-1", "latin1", "windows-1252", "us-ascii"};
    for (const char* k : kKnown) {
        if (name == k)
            return name;
    }
    return QByteArray();
}

} // namespace ScoreFileContainer

// Index 7 is the last underscore, and digits are written from there to the left: 42 gives
// "obj___42.". A number of more than five digits runs into the letters, so 123456 gives
// "ob123456.", and digits beyond the eighth are dropped. Zero and negative numbers leave the
// pattern as it is. The extension is passed without a dot.
QString embeddedObjName(int number, const QString& extension)
{
    QString name = QStringLiteral("obj_____.");
    int pos = 7;
    for (int n = number; n > 0 && pos >= 0; n /= 10, --pos)
        name[pos] = QLatin1Char(char('0' + n % 10));
    return name + extension;
}

XmlNode parseXmlFragment(const QByteArray& xml, const char* rootName)
{
    // The write mode is set before parsing and is not set back here.
    setXmlWriteMode(6);
    return XmlNode::parseString(xml, rootName);
}

QByteArray xmlNodeToBytes(const XmlNode& node)
{
    return node.toByteArray(true);
}

// Returns an empty node on every failure, so the caller cannot tell the causes apart. The new
// archive stays in context even when a later step fails, and device must live as long as it is
// used there.
XmlNode readZippedXmlFragment(ZipIndex& context, QIODevice* device, const char* rootName, const QString& entryName)
{
    setXmlWriteMode(6);
    if (device && device->isOpen() && !device->isSequential()) {
        // checkArchive moves the position, so it is saved and restored before QuaZip gets the
        // device. A closed or sequential device skips the check.
        const qint64 position = device->pos();
        const bool sound = ScoreFileContainer::checkArchive(*device, nullptr);
        device->seek(position);
        if (!sound)
            return XmlNode();
    }
    delete context.zip;
    context.zip = new QuaZip(device);
    if (!context.zip->open(QuaZip::mdUnzip))
        return XmlNode();
    context.zip->setFileNameCodec("UTF-8");
    if (!context.zip->setCurrentFile(entryName, QuaZip::csInsensitive))
        return XmlNode();
    QByteArray bytes;
    // A fresh budget for the newly opened archive; what this entry leaves of it stays in context.
    context.readBudget = ScoreFileContainer::MaxArchiveBytes;
    if (!ScoreFileContainer::readCurrentEntry(*context.zip, bytes, &context.readBudget, nullptr))
        return XmlNode();
    // Only used as a test whether the encoding can be taken; the parser gets the unchanged bytes.
    if (ScoreFileContainer::guessEncoding(bytes).isEmpty())
        return XmlNode();
    return XmlNode::parseString(bytes, rootName);
}
