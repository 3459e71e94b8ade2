// The converter's files: the input kinds (plain MusicXML and the compressed
// .mxl package with its root file), the encoding check, the refusal of
// hostile input before any conversion, and the output score file (a zip
// container with the single entry "score.xml", written from memory).
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <QDebug>
#include <QFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstring>

namespace {

// How much of an .mxl's container description is read at most.
constexpr qint64 kM2MContainerXmlBytes = 1024 * 1024;

// Reads the current entry of zip with a bound on the inflated size: false
// when the entry cannot be read or inflates to more than limit bytes
// (tooLarge is then set).
bool m2mReadEntryBounded(QuaZip& zip, qint64 limit, QByteArray& out, bool& tooLarge)
{
    // A refused entry can leave the chunks read so far in out, so callers use out only after a
    // true result. Both outputs are reset first, so nothing from an earlier read is taken for this
    // one.
    tooLarge = false;
    out.clear();
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    char buffer[65536];
    for (;;) {
        // The bound counts the bytes that really come out of the inflater, whatever size the
        // package states for the entry. Memory use therefore stays near limit plus one 64 KiB
        // buffer.
        const qint64 n = entry.read(buffer, sizeof buffer);
        if (n < 0) {
            entry.close();
            return false;
        }
        if (n == 0)
            break;
        // The test stands before the append, so out never grows past limit. An entry of exactly
        // limit bytes is still accepted.
        if (qint64(out.size()) + n > limit) {
            tooLarge = true;
            entry.close();
            return false;
        }
        out.append(buffer, int(n));
    }
    entry.close();
    // The zip error is read after close(), because closing a fully read entry is what compares its
    // checksum. Data that inflated without a read error can still be rejected here.
    return entry.getZipError() == UNZ_OK;
}

// Makes the entry whose name equals name (without regard to letter case) the
// current one; false when there is none.
bool m2mSelectEntry(QuaZip& zip, const QString& name)
{
    // The list supplies the entry's own spelling, so "meta-inf/Container.xml" is found for
    // "META-INF/container.xml" and then selected by its exact name. With several names that differ
    // only in case, the first in the list wins.
    const QStringList names = zip.getFileNameList();
    for (const QString& entry : names) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return zip.setCurrentFile(entry, QuaZip::csSensitive);
    }
    return false;
}

// The text after the last "." of a name; empty when it has none.
QString m2mExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

// Only "/" separates folders here. A path without one is returned whole, and a path that ends in
// "/" gives an empty name.
QString M2M::baseName(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// Only the last extension is replaced: "songs/a.b.xml" becomes "a.b.zrdx", and a name without a
// dot just gets the ending added. The folder is dropped, and handleFile puts the output folder in
// front.
QString M2M::outputName(const QString& path)
{
    QString name = baseName(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + QStringLiteral(".zrdx");
}

// The detail text appears only for BadFile and ConversionError, the codes for which the readers
// below leave an explanation in m_sError. For the other codes it is ignored.
QString M2M::reasonText(int code, const QString& detail)
{
    switch (code) {
    case Utf16BigEndian: return QStringLiteral("Utf-16 (unicode big endian)?");
    case BadPackedFile: return QStringLiteral("not a valid packed score-partwise MusicXML file");
    case BadFile: return QStringLiteral("not a valid score-partwise MusicXML file:\n") + detail;
    case ConversionError: return QStringLiteral("error in MusicXML file:\n") + detail;
    case BadPackage: return QStringLiteral("error in packed mxl file");
    case BadPackageMetaInf: return QStringLiteral("error in mxl file Meta-inf");
    case NoExtension: return QStringLiteral("filename has no extension");
    default: return QStringLiteral("unknown error %1").arg(code);
    }
}

// Works on the raw bytes and must run before the XML parser sees them; both readers keep that
// order. On refusal the reason is left in m_sError and the callers return ConversionError.
bool M2M::checkRawInput(const QByteArray& raw)
{
    // Only this copy is converted for the search. The parser later receives the caller's bytes
    // unchanged.
    QByteArray bytes = raw;
    // A UTF-16 text is looked at in UTF-8.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        bytes = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2)
                    .toUtf8();
    else if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF) {
        // Without a byte order mark, fromUtf16 takes the units in the host's byte order, so on a
        // little-endian machine the pairs are swapped first: 00 3C becomes 3C 00, which reads as
        // "<". An odd last byte has no partner and is left out.
        QByteArray swapped(raw.size() - 2, '\0');
        for (int i = 2; i + 1 < raw.size(); i += 2) {
            swapped[i - 2] = raw[i + 1];
            swapped[i - 1] = raw[i];
        }
        bytes = QString::fromUtf16(reinterpret_cast<const char16_t*>(swapped.constData()), swapped.size() / 2).toUtf8();
    }
    // The search covers the whole text, not just the DOCTYPE, so the sequence is refused even
    // inside a comment or a CDATA section.
    if (bytes.contains("<!ENTITY")) {
        m_sError = QStringLiteral("entity declarations are refused");
        return false;
    }
    const int doctype = bytes.indexOf("<!DOCTYPE");
    if (doctype < 0)
        return true;
    // A DOCTYPE with only public and system identifiers is accepted (and
    // never fetched); one with an internal subset is refused.
    char quote = 0;
    // The scan starts after the nine characters of "<!DOCTYPE" and ends at the first unquoted "["
    // or ">", whichever comes first.
    for (int i = doctype + 9; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Inside a quoted identifier only the same quote character counts, so a ">" or "[" in a
        // system identifier neither ends the declaration nor looks like an internal subset.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            m_sError = QStringLiteral("a document type declaration with an internal subset is refused");
            return false;
        } else if (c == '>') {
            return true;
        }
    }
    m_sError = QStringLiteral("the document type declaration does not end");
    return false;
}

// Runs on the parsed tree before handleContents, which can then rely on these limits. The first
// value out of range stops the check, with the place and the value in m_sError.
bool M2M::checkParsedInput(const XmlNode& root)
{
    // Nesting, walked without recursion.
    {
        // The root is level 1 and its children level 2, so a tree of exactly MaxNesting levels
        // passes. Since the walk keeps only a node and a counter, deep input cannot exhaust the
        // call stack here.
        int depth = 1;
        XmlNode node = root;
        for (;;) {
            XmlNode child = node.firstChild();
            if (!child.isEmpty()) {
                ++depth;
                if (depth > MaxNesting) {
                    m_sError = QStringLiteral("elements nested deeper than %1 levels are refused").arg(MaxNesting);
                    return false;
                }
                node = child;
                continue;
            }
            // Climbs from a finished branch to the nearest ancestor that has a sibling left,
            // giving back one level per step. For root, a, b nested in each other the depth goes
            // 1, 2, 3 and then back to 1, where the walk ends. The stop at root keeps it from
            // leaving the tree.
            while (node != root && node.nextSibling().isEmpty()) {
                node = node.parent();
                --depth;
            }
            if (node == root)
                break;
            node = node.nextSibling();
        }
    }

    // Numbers that would make the conversion's clocks or loops run away
    // (durations are bounded where the first pass reads them).
    for (XmlNode part = root.firstChild("part"); !part.isEmpty(); part = part.nextSibling("part")) {
        const QString partId = QString::fromUtf8(mxAttr(part, "id"));
        for (XmlNode measure = part.firstChild("measure"); !measure.isEmpty(); measure = measure.nextSibling("measure")) {
            const QString where = QStringLiteral("part %1, measure %2").arg(partId, QString::fromUtf8(mxAttr(measure, "number")));
            for (XmlNode child = measure.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
                if (mxIs(child, "attributes")) {
                    for (XmlNode d = child.firstChild("divisions"); !d.isEmpty(); d = d.nextSibling("divisions")) {
                        // Every divisions element is tested, not just the first, because a part
                        // may change its divisions in any measure.
                        const long long v = mxLongText(mxText(d));
                        if (v < 1 || v > MaxDivisions) {
                            m_sError = QStringLiteral("%1: divisions %2 lie outside 1 to %3")
                                           .arg(where, QString::fromUtf8(mxText(d)).trimmed())
                                           .arg(MaxDivisions);
                            return false;
                        }
                    }
                    for (XmlNode t = child.firstChild("time"); !t.isEmpty(); t = t.nextSibling("time")) {
                        // A time element can hold several beats elements for a composite time.
                        // Each is held to the limit by itself, not their sum.
                        for (XmlNode b = t.firstChild("beats"); !b.isEmpty(); b = b.nextSibling("beats")) {
                            const long long v = mxLongText(mxText(b));
                            if (v < 1 || v > MaxBeats) {
                                m_sError = QStringLiteral("%1: a time of %2 beats lies outside 1 to %3")
                                               .arg(where, QString::fromUtf8(mxText(b)).trimmed())
                                               .arg(MaxBeats);
                                return false;
                            }
                        }
                    }
                    for (XmlNode s = child.firstChild("measure-style"); !s.isEmpty(); s = s.nextSibling("measure-style")) {
                        for (const char* name : { "multiple-rest", "measure-repeat" }) {
                            const XmlNode count = s.firstChild(name);
                            // Only the upper limit is tested here, so a missing element, a zero or
                            // a negative count passes this check.
                            if (!count.isEmpty() && mxLongText(mxText(count)) > MaxMeasureCount) {
                                m_sError = QStringLiteral("%1: a %2 of %3 measures is more than %4")
                                               .arg(where, QLatin1String(name),
                                                    QString::fromUtf8(mxText(count)).trimmed())
                                               .arg(MaxMeasureCount);
                                return false;
                            }
                        }
                    }
                }
            }
        }
    }
    return true;
}

// failCode tells where the text came from. For BadPackedFile a failure returns that code alone and
// leaves m_sError untouched; otherwise it returns BadFile with a message. root is assigned only on
// success.
int M2M::parseScore(const QByteArray& bytes, const QString& fileName, XmlNode& root, int failCode)
{
    XmlParseResult result;
    const XmlNode top = XmlNode::parseString(bytes, nullptr, &result);
    if (top.isEmpty()) {
        if (failCode == BadPackedFile)
            return BadPackedFile;
        // The parser's error text is cut to 2000 characters, which keeps the message short
        // whatever the file holds.
        m_sError = QStringLiteral("XML Parsing error inside file '%1'.\n%2\nAt line %3, column %4.\n")
                       .arg(fileName, result.errorText.left(2000))
                       .arg(result.line)
                       .arg(result.column);
        return BadFile;
    }
    if (std::strcmp(top.name(), "score-partwise") != 0) {
        if (failCode == BadPackedFile)
            return BadPackedFile;
        m_sError = QStringLiteral("XML Parsing error inside file '%1'.\nthe first element is '%2'\nAt line 0, column 0.\n"
                                  "First Tag should be 'score-partwise'.\n")
                       .arg(fileName, QString::fromUtf8(top.name()).left(100));
        return BadFile;
    }
    root = top;
    return Ok;
}

int M2M::readPlainFile(const QString& path, XmlNode& root)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_sError = QStringLiteral("XML Parsing error inside file '%1'.\n%2\nAt line 0, column 0.\n")
                       .arg(path, file.errorString());
        return BadFile;
    }
    const QByteArray head = file.peek(200);
    // A big-endian byte order mark followed by a zero byte, as before a first character such as
    // "<", gets its own code, so the user learns about the encoding instead of seeing a parse
    // error.
    if (head.size() >= 3 && uchar(head[0]) == 0xFE && uchar(head[1]) == 0xFF && head[2] == 0)
        return Utf16BigEndian;
    if (file.size() > MaxInputBytes) {
        m_sError = QStringLiteral("the file is larger than %1 MiB").arg(MaxInputBytes / (1024 * 1024));
        return ConversionError;
    }
    // Asking for one byte more than allowed tells a file of exactly the limit from a longer one,
    // also when the size reported above was not what the read delivers.
    const QByteArray bytes = file.read(MaxInputBytes + 1);
    if (bytes.size() > MaxInputBytes) {
        m_sError = QStringLiteral("the file is larger than %1 MiB").arg(MaxInputBytes / (1024 * 1024));
        return ConversionError;
    }
    if (!checkRawInput(bytes))
        return ConversionError;
    const int code = parseScore(bytes, path, root, BadFile);
    qDebug() << "M2M::handleFile xml errval" << code;
    return code;
}

int M2M::readPackage(const QString& path, XmlNode& root)
{
    QuaZip zip(path);
    // Entry names are decoded as UTF-8, like the full-path attribute below, so that names with
    // non-ASCII letters compare equal.
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return BadPackedFile;
    int code = Ok;
    QString rootFile;
    {
        QByteArray containerXml;
        bool tooLarge = false;
        // The package's index is read under its own smaller limit. A missing, unreadable or
        // oversized one gives the same BadPackage, so tooLarge is not looked at here.
        if (!m2mSelectEntry(zip, QStringLiteral("META-INF/container.xml"))
            || !m2mReadEntryBounded(zip, kM2MContainerXmlBytes, containerXml, tooLarge)) {
            code = BadPackage;
        } else if (!checkRawInput(containerXml)) {
            code = ConversionError;
        } else {
            const XmlNode container = XmlNode::parseString(containerXml, "container");
            const XmlNode rootfiles = container.firstChild("rootfiles");
            // The first rootfile ending in "xml" or "musicxml" is taken. One without full-path or
            // with another extension is passed over, so a "score.pdf" listed first does not hide a
            // later "score.xml". A name without any dot ends the search, and with no name found
            // the result is BadPackage.
            for (XmlNode r = rootfiles.firstChild("rootfile"); !r.isEmpty(); r = r.nextSibling("rootfile")) {
                const char* fullPath = r.getAttribute("full-path");
                if (!fullPath)
                    continue;
                const QString name = QString::fromUtf8(fullPath);
                if (!name.contains(QLatin1Char('.')))
                    break;
                const QString ext = m2mExtension(name);
                if (ext == QLatin1String("xml") || ext == QLatin1String("musicxml")) {
                    rootFile = name;
                    break;
                }
            }
            if (rootFile.isEmpty())
                code = BadPackage;
        }
    }
    if (code == Ok) {
        // "full-path" names an entry of the package, never a file.
        QByteArray bytes;
        bool tooLarge = false;
        if (!m2mSelectEntry(zip, rootFile)) {
            code = BadPackageMetaInf;
        } else if (!m2mReadEntryBounded(zip, MaxInputBytes, bytes, tooLarge)) {
            // An oversized root file is reported as a ConversionError with its reason, while an
            // entry that cannot be read counts as a damaged package.
            if (tooLarge) {
                m_sError = QStringLiteral("the root file %1 inflates to more than %2 MiB")
                               .arg(rootFile)
                               .arg(MaxInputBytes / (1024 * 1024));
                code = ConversionError;
            } else {
                code = BadPackageMetaInf;
            }
        } else if (!checkRawInput(bytes)) {
            code = ConversionError;
        } else {
            code = parseScore(bytes, rootFile, root, BadPackedFile);
        }
    }
    // Every outcome after a successful open comes through here, which is why the steps above set
    // code instead of returning.
    zip.close();
    qDebug() << "M2M::handleFile mxl errval" << code;
    return code;
}

// True means that the zip was completed without an error, and only then does m_scoreXml receive
// the text. After a failed write the partial file is removed.
bool M2M::writeOutput(const XmlNode& score, const QString& outPath)
{
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += score.toByteArray(false);
    QuaZip zip(outPath);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate)) {
        m_sError = QStringLiteral("the score file %1 could not be written").arg(outPath);
        return false;
    }
    bool ok = false;
    {
        QuaZipFile entry(&zip);
        if (entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("score.xml")))) {
            // A short write counts as a failure, and the error state is read again after close(),
            // which finishes the entry's compressed data.
            ok = entry.write(xml) == xml.size();
            entry.close();
            ok = ok && entry.getZipError() == ZIP_OK;
        }
    }
    // Closing the zip writes its central directory, without which the file cannot be opened as a
    // package, so its error state decides the result too. The entry object is already gone by
    // then, because its block has ended.
    zip.close();
    ok = ok && zip.getZipError() == ZIP_OK;
    if (!ok) {
        QFile::remove(outPath);
        m_sError = QStringLiteral("the score file %1 could not be written").arg(outPath);
        return false;
    }
    m_scoreXml = xml;
    return true;
}

// Each step runs only while code is still Ok: read, check the tree, convert, write. The first
// failure is therefore the one returned, and no output file is begun for input that was refused.
int M2M::handleFile(const QString& inPath, const QString& outFolder, int pageWidth, int pageHeight)
{
    qDebug() << "M2M::handleFile";
    const QString fileName = baseName(inPath);
    if (!inPath.contains(QLatin1Char('.')))
        return NoExtension;
    // Lower case lets "SONG.MXL" take the same way as "song.mxl".
    const QString ext = m2mExtension(inPath).toLower();

    XmlNode musicXml;
    int code = Ok;
    if (ext == QLatin1String("mxl"))
        code = readPackage(inPath, musicXml);
    else if (ext == QLatin1String("xml") || ext == QLatin1String("musicxml"))
        code = readPlainFile(inPath, musicXml);
    if (code == Ok && !musicXml.isEmpty() && !checkParsedInput(musicXml))
        code = ConversionError;

    XmlNode score = XmlNode::createTopNode("score");
    if (code == Ok && !handleContents(musicXml, score, pageWidth, pageHeight))
        code = ConversionError;
    if (code == Ok) {
        QString folder = outFolder;
        // An empty folder gets no slash, since that would turn the output name into a path at the
        // file system's root.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (!writeOutput(score, folder + outputName(fileName)))
            code = ConversionError;
    }
    return code;
}
