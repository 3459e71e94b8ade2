/*
 * Reads and writes the entries of zip archives through QuaZip, and turns XML nodes into bytes and
 * back. readZippedXmlFragment ties the parts together: it opens the archive in the caller's
 * ZipIndex, finds the entry, reads it with readCurrentEntry under a byte budget, lets
 * guessEncoding accept or refuse the bytes and only then parses them. A failure at one of these
 * steps gives back an empty XmlNode and shows no message. Both parsing functions set the XML write
 * mode to 6 and leave it so.
 */
#include "document/ScoreFileContainer.h"

#include "core/ZipIndex.h"
#include "fileformat/XmlValues.h"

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
    // Built at the first call, so the handler is ready even if another static object needs it
    // during start-up.
    static ScoreFileContainer::MessageHandler handler = &scoreFileContainerDefaultMessage;
    return handler;
}

} // namespace

namespace ScoreFileContainer {

// Returns the handler in force until now, so that a caller can put it back later; a null handler
// brings back the message box.
MessageHandler setMessageHandler(MessageHandler handler)
{
    MessageHandler previous = scoreFileContainerHandler();
    scoreFileContainerHandler() = handler ? handler : &scoreFileContainerDefaultMessage;
    return previous;
}

void showMessage(const QString& text)
{
    scoreFileContainerHandler()(text);
}

// Accepts relative names with forward slashes: "a/b.xml" passes, while "/a", "C:x" and "a/../b"
// are refused. The parts are compared whole, so "a..b" passes too.
bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

bool readCurrentEntry(QuaZip& zip, QByteArray& out, qint64* budget, QString* error)
{
    out.clear();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open entry");
        return false;
    }
    // Without a budget only the fixed maximum holds; otherwise the smaller of the two does.
    const qint64 limit = qMin(MaxEntryBytes, budget ? *budget : MaxEntryBytes);
    char buffer[65536];
    bool ok = true;
    while (true) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            if (error)
                *error = QStringLiteral("damaged entry");
            break;
        }
        if (n == 0)
            break;
        // Tested before appending, so out never grows past the limit. With a limit of 100000, a
        // first block of 65536 bytes is kept and a second full one is refused.
        if (out.size() + n > limit) {
            ok = false;
            if (error)
                *error = QStringLiteral("entry too large");
            break;
        }
        out.append(buffer, int(n));
    }
    file.close();
    // The checksum of an entry is settled only when it is closed, so damage can still show up
    // after the last read.
    if (ok && file.getZipError() != UNZ_OK) {
        ok = false;
        if (error)
            *error = QStringLiteral("damaged entry");
    }
    // A failed entry is charged for the bytes it had kept, so this must come before out is
    // cleared.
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
    // Negative window bits make zlib write a bare deflate stream without its own header, as zip
    // entries hold it.
    if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY))
        return false;
    const bool ok = file.write(data) == data.size();
    file.close();
    // Closing writes out what is still buffered, so its error counts as well as a short write.
    return ok && file.getZipError() == ZIP_OK;
}

// writeMode chooses only the header here; toByteArray is not told of it.
QByteArray xmlFileBytes(const XmlNode& node, int writeMode)
{
    QByteArray out;
    if (writeMode >= 3) {
        out.append("\xEF\xBB\xBF");
        out.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    } else {
        out.append("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    }
    out.append(node.toByteArray(true));
    return out;
}

// Judges by the first 200 bytes and returns a lower-case name, or nothing for text that is not to
// be read.
QByteArray guessEncoding(const QByteArray& text)
{
    const QByteArray head = text.left(200);
    if (head.startsWith("\xEF\xBB\xBF"))
        return QByteArrayLiteral("utf-8");
    // The byte order marks of UTF-16 are refused.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return QByteArray();
    static const QRegularExpression kDecl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QRegularExpressionMatch m = kDecl.match(QString::fromLatin1(head));
    // Without a declared encoding, text that begins with a tag counts as UTF-8, the default of
    // XML.
    if (!m.hasMatch())
        return head.trimmed().startsWith('<') ? QByteArrayLiteral("utf-8") : QByteArray();
    const QByteArray name = m.captured(1).toLatin1().toLower();
    static const char* const kKnown[] = {"utf-8", "utf8", "iso-8859-1", "latin1", "windows-1252", "us-ascii"};
    for (const char* k : kKnown) {
        if (name == k)
            return name;
    }
    return QByteArray();
}

} // namespace ScoreFileContainer

QString embeddedObjName(int number, const QString& extension)
{
    QString name = QStringLiteral("obj_____.");
    int pos = 7;
    // Fills the digits in from the right: 123 gives "obj__123." before the extension, and 0 leaves
    // all five underscores.
    for (int n = number; n > 0 && pos >= 0; n /= 10, --pos)
        name[pos] = QLatin1Char(char('0' + n % 10));
    return name + extension;
}

XmlNode parseXmlFragment(const QByteArray& xml, const char* rootName)
{
    setXmlWriteMode(6);
    return XmlNode::parseString(xml, rootName);
}

QByteArray xmlNodeToBytes(const XmlNode& node)
{
    return node.toByteArray(true);
}

XmlNode readZippedXmlFragment(ZipIndex& context, QIODevice* device, const char* rootName, const QString& entryName)
{
    setXmlWriteMode(6);
    delete context.zip;
    // The archive stays open in the context after the return and reads from device, which must
    // live as long.
    context.zip = new QuaZip(device);
    if (!context.zip->open(QuaZip::mdUnzip))
        return XmlNode();
    context.zip->setFileNameCodec("UTF-8");
    if (!context.zip->setCurrentFile(entryName, QuaZip::csInsensitive))
        return XmlNode();
    QByteArray bytes;
    qint64 budget = ScoreFileContainer::MaxArchiveBytes;
    if (!ScoreFileContainer::readCurrentEntry(*context.zip, bytes, &budget, nullptr))
        return XmlNode();
    // Asks only whether the encoding is known; the name found is not handed to the parser.
    if (ScoreFileContainer::guessEncoding(bytes).isEmpty())
        return XmlNode();
    return XmlNode::parseString(bytes, rootName);
}
