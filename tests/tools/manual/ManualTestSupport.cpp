/*
 * Gives the manual's tests their view of the build's topic list and of the chapter sources, read
 * from paths fixed at compile time. Chapter paths from the folder listing are fed to the title and
 * picture helpers, which read the file anew at each call. Unreadable files yield empty results
 * instead of errors, so a test has to check for emptiness itself.
 */
#include "ManualTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace manualtest {

// gb and us share the folder en, so several codes can lead to the same chapters.
const HelpLanguage helpLanguages[4] = {
    {"de", "de", "Inhalt"},
    {"en", "en", "Contents"},
    {"gb", "en", "Contents"},
    {"us", "en", "Contents"},
};

void PrintTo(const HelpLanguage& language, std::ostream* os)
{
    *os << language.code;
}

QStringList builtTopics()
{
    QFile file(QStringLiteral(ONDIVO_MANUAL_TOPICS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the one after the last newline: "alpha\nbeta\n" gives two topics.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList anchorsOf(const QString& html)
{
    QStringList result;
    static const QRegularExpression anchor(QStringLiteral("<a\\s+name=\"([^\"]+)\""));
    auto it = anchor.globalMatch(html);
    while (it.hasNext())
        result << it.next().captured(1);
    return result;
}

QStringList chapterFiles(const QString& folder)
{
    QDir dir(QStringLiteral(ONDIVO_MANUAL_SOURCE_DIR "/") + folder);
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

static QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString chapterTitle(const QString& chapterFile)
{
    // The lazy group stops at the first closing tag, and a heading may run over several lines.
    static const QRegularExpression h1(QStringLiteral("<h1\\b[^>]*>(.*?)</h1>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = h1.match(readText(chapterFile));
    return m.hasMatch() ? QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().simplified() : QString();
}

int pictureCount(const QString& chapterFile)
{
    return readText(chapterFile).count(QRegularExpression(QStringLiteral("<img\\b")));
}

} // namespace manualtest
