/*
 * Resolves a configuration file's relative path to the user's copy or the program's, and replaces
 * text in standard strings. The path is checked before either folder is asked for, so a refused
 * path costs no file access. The two functions are independent of each other.
 */
#include "scoredoc/ConfigFilePath.h"

#include "api/Zoreduv.h"
#include "base/LibraryContext.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

bool configPathStaysInside(const QString& relativePath)
{
    // The colon test also refuses drive forms such as "C:notes" and Qt resource paths.
    if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath) || relativePath.startsWith(QLatin1Char('/'))
        || relativePath.startsWith(QLatin1Char('\\')) || relativePath.contains(QLatin1Char(':')))
        return false;
    // Splitting at both kinds of slash finds ".." in "a\..\b" on every platform, while a name such
    // as "a..b" passes because whole components are compared.
    const QStringList parts = relativePath.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return !parts.contains(QStringLiteral(".."));
}

} // namespace

QString configFilePath(const QString& relativePath)
{
    LibraryContext* impl = LibraryContext::instance();
    if (!impl || !configPathStaysInside(relativePath))
        return QString();
    const QString personal = impl->specialDir(Zoreduv::SpecialDirUser) + QStringLiteral("/config/") + relativePath;
    if (QFileInfo::exists(personal))
        return personal;
    return impl->specialDir(Zoreduv::SpecialDirScriptExtRoot) + QLatin1Char('/') + relativePath;
}

int stringReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty text is found at every position, so the loop below would not end.
    if (search.empty())
        return 0;
    if (replacement.size() > search.size()) {
        // The final length is reserved once.
        size_t occurrences = 0;
        for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + search.size()))
            ++occurrences;
        text.reserve(text.size() + occurrences * (replacement.size() - search.size()));
    }
    int count = 0;
    // Stepping over the inserted text ends the loop even when it contains the search text: "a" to
    // "aa" in "aa" gives "aaaa" and a count of 2.
    for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + replacement.size())) {
        text.replace(at, search.size(), replacement);
        ++count;
    }
    return count;
}
