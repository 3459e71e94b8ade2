/*
 * Reads the research settings from an INI file and leaves the defaults for whatever is absent.
 */
#include "document/research/ResearchConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

ResearchConfig ResearchConfig::read(const QString& iniPath)
{
    ResearchConfig config;
    if (!QFileInfo::exists(iniPath))
        return config;
    const QSettings ini(iniPath, QSettings::IniFormat);
    config.enabled = ini.value(QStringLiteral("forschung"), QStringLiteral("false")).toBool();
    // An empty root must stay empty, as resolving it would yield the INI file's own folder. For
    // /app/config/forschung.ini, "../sets" becomes /app/sets.
    const QString root = ini.value(QStringLiteral("datasetRoot")).toString().trimmed();
    if (!root.isEmpty())
        config.datasetRoot = QDir::cleanPath(QFileInfo(iniPath).absoluteDir().absoluteFilePath(root));
    config.synthSet = ini.value(QStringLiteral("synthSet")).toString().trimmed();
    return config;
}
