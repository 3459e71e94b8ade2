#include "tools/IncludeIcons.h"

#include <QFile>

#include <atomic>

namespace {
std::atomic<IncludeIconProvider*> g_provider{nullptr};
}

void registerIncludeIconProvider(IncludeIconProvider* provider)
{
    g_provider.store(provider);
}

QIcon loadIncludeIcon(const QString& name)
{
    if (IncludeIconProvider* provider = g_provider.load())
        return provider->icon(QStringLiteral("incl-") + name);
    const QString path = QStringLiteral(":/include/icons/") + name + QStringLiteral(".png");
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}
