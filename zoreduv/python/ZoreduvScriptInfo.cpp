/*
 * Gathers what a script list can show about a script: title, description, icon and help file. The
 * texts come from the first source that serves: an info file beside the script, an XML block
 * inside the script, a block between >>> and <<< marks, and at last the file name as a bare title.
 * Both XML sources go through the same parser, which picks one language entry. The help file
 * search shares only the language choice with this and looks at file names alone.
 */
#include "python/ZoreduvScriptInfo.h"

#include "api/ZoreduvImpl.h"
#include "python/ZoreduvPyRunner.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

namespace {

// Falls back to Latin-1 when Qt has no codec of that name; for windows-1252 the two differ only in
// the bytes 0x80 to 0x9F.
QString infoDecode(const QByteArray& bytes, const char* codecName)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

// Title and description from an "info" element by the language choice.
void infoFill(const QDomElement& info, QString& title, QString& description)
{
    QVector<QDomElement> langs;
    for (QDomElement lang = info.firstChildElement(QStringLiteral("lang")); !lang.isNull();
         lang = lang.nextSiblingElement(QStringLiteral("lang")))
        langs.append(lang);
    if (langs.isEmpty())
        return;
    // There is no early exit, so of several entries with the same id the last one wins.
    auto find = [&](const QString& language) {
        QDomElement found;
        for (const QDomElement& lang : langs) {
            if (lang.attribute(QStringLiteral("id")) == language)
                found = lang;
        }
        return found;
    };
    QString language = scriptLanguage();
    QDomElement chosen = find(language);
    // With "de-DE" the order is an entry "de-DE", then "de", then the first entry of any language.
    if (chosen.isNull() && language.size() >= 3)
        chosen = find(language.left(2));
    if (chosen.isNull())
        chosen = langs.first();

    const QDomElement titleElement = chosen.firstChildElement(QStringLiteral("title"));
    if (!titleElement.isNull())
        title = titleElement.text();
    // Paragraphs are appended, so the caller must pass an empty description; each one ends with a
    // line break, the last too.
    const QDomElement descr = chosen.firstChildElement(QStringLiteral("descr"));
    for (QDomElement p = descr.firstChildElement(QStringLiteral("p")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("p")))
        description += p.text() + QStringLiteral("\r\n");
}

// On false, for malformed XML or a root other than "info", title and description stay as they
// were. True does not promise a title, so callers test the title itself.
bool infoParse(const QString& text, QString& title, QString& description)
{
    QDomDocument document;
    if (!document.setContent(text, false))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("info"))
        return false;
    infoFill(root, title, description);
    return true;
}

// The encoding of an XML block: 1 UTF-8, 2 an 8-bit encoding, 3 another
// declared one, 0 none to be guessed.
int infoGuessEncoding(const QByteArray& block)
{
    const QByteArray head = block.left(200);
    static const QRegularExpression declared(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QRegularExpressionMatch match = declared.match(QString::fromLatin1(head));
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
            return 1;
        if (name.startsWith(QLatin1String("iso-8859")) || name.startsWith(QLatin1String("windows-"))
            || name.startsWith(QLatin1String("latin")) || name == QLatin1String("us-ascii")
            || name == QLatin1String("ascii"))
            return 2;
        // Reached for names such as utf-16; the caller then goes by the script's own coding line.
        return 3;
    }
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(head.constData(), head.size(), &state);
    // A cut multi-byte character at the end of the 200 bytes is no error.
    return state.invalidChars == 0 ? 1 : 2;
}

} // namespace

QString scriptLanguage()
{
    // Without a matching translation Qt returns the source text, so the language is "de-DE" unless
    // a loaded translation supplies its own code.
    return QCoreApplication::translate("Zoreduv_misc", "de-DE");
}

void scriptDescription(const QString& path, QString& title, QString& description, QIcon& icon)
{
    title.clear();
    description.clear();
    icon = QIcon();

    // The icon of the script's name in its folder, through the library's
    // script icons (size variants, any case of the name, monochrome mode).
    if (const ZoreduvImpl* library = ZoreduvImpl::instance()) {
        const QFileInfo script(path);
        icon = library->scriptIcon(script.absolutePath(), script.completeBaseName());
    }

    if (path.endsWith(QLatin1String(".py"))) {
        // Cutting two characters keeps the dot: "a.py" becomes "a." and then "a.info".
        const QString infoPath = path.left(path.size() - 2) + QStringLiteral("info");
        QFile info(infoPath);
        if (info.exists()) {
            if (info.open(QIODevice::ReadOnly))
                infoParse(infoDecode(info.readAll(), "windows-1252"), title, description);
            // An existing info file is final: even if it cannot be opened or parsed, the script
            // itself is not read and the title may stay empty.
            return;
        }
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Only the start of the script is searched, so a block whose end mark lies beyond these 8191
    // bytes is not found.
    const QByteArray bytes = file.read(8191);
    const bool utf8 = detectCodingLine(bytes.constData(), bytes.size()) == 65001;
    const QString wide = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);

    // Searched in the raw bytes because the block may declare another encoding than the script
    // around it.
    const int xmlStart = bytes.indexOf("<?xml");
    const int infoEnd = bytes.indexOf("</info>");
    if (xmlStart >= 0 && infoEnd >= 0 && xmlStart < infoEnd) {
        // The 7 is the length of "</info>": with the start at 10 and the end mark at 200, 197
        // bytes are taken, up to and including its last bracket.
        const QByteArray block = bytes.mid(xmlStart, infoEnd + 7 - xmlStart);
        const int encoding = infoGuessEncoding(block);
        const bool asUtf8 = encoding == 1 || (encoding == 3 && utf8);
        // Parsed from text, so the declaration's encoding is not applied twice.
        QString text = asUtf8 ? QString::fromUtf8(block) : infoDecode(block, "windows-1252");
        text.replace(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")), QString());
        infoParse(text, title, description);
    }

    if (title.isEmpty()) {
        const int open = wide.indexOf(QLatin1String(">>>"));
        const int close = wide.indexOf(QLatin1String("<<<"));
        if (open >= 0 && close >= 0 && open < close) {
            const QString block = wide.mid(open + 3, close - open - 3);
            const int lf = block.indexOf(QLatin1Char('\n'));
            if (lf >= 0) {
                title = block.left(lf).trimmed();
                QString text = block.mid(lf).trimmed();
                // Line breaks go without a blank in their place; only "|" makes a new line. The
                // order matters: "one|\r\n  two" becomes "one|  two", then "one| two", "one|two"
                // and at last two lines. Blanks must be collapsed first, since the next step takes
                // away just one after each bar.
                text.remove(QLatin1Char('\n'));
                text.remove(QLatin1Char('\r'));
                text.replace(QLatin1Char('\t'), QLatin1Char(' '));
                static const QRegularExpression blanks(QStringLiteral(" {2,}"));
                text.replace(blanks, QStringLiteral(" "));
                text.replace(QLatin1String("| "), QLatin1String("|"));
                text.replace(QLatin1Char('|'), QLatin1Char('\n'));
                description = text;
            }
        }
    }

    if (title.isEmpty()) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        title = slash > 0 ? path.mid(slash + 1) : path;
        title.remove(QLatin1String(".py"));
    }
}

QString scriptHelpFile(const QString& path)
{
    const QString language = scriptLanguage();
    const QStringList tags { QLatin1Char('-') + language, QLatin1Char('-') + language.left(2),
                             QStringLiteral("-en"), QString() };
    // For "x.py" and "de-DE" this tries x-de-DE, x-de, x-en and x, each as html, pdf and chm
    // before the next tag, so a closer language beats a preferred format.
    for (const QString& tag : tags) {
        QString candidate = path;
        candidate.replace(QLatin1String(".py"), tag + QStringLiteral(".html"));
        if (QFileInfo::exists(candidate))
            return candidate;
        candidate.replace(QLatin1String(".html"), QLatin1String(".pdf"));
        if (QFileInfo::exists(candidate))
            return candidate;
        candidate.replace(QLatin1String(".pdf"), QLatin1String(".chm"));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // An empty result means that no candidate exists.
    return QString();
}
