#include "tools/IncludeIcons.h"

#include <QFile>

#include <atomic>

namespace {
std::atomic<IncludeIconProvider*> g_provider{nullptr};
}

// The shared icons are compiled into this static library; the reference
// keeps them linked in.
static void initIncludeIcons()
{
    Q_INIT_RESOURCE(includeIcons);
}

void registerIncludeIconProvider(IncludeIconProvider* provider)
{
    g_provider.store(provider);
}

QIcon loadIncludeIcon(const QString& name)
{
    if (IncludeIconProvider* provider = g_provider.load())
        return provider->icon(QStringLiteral("incl-") + name);
    static const bool initialised = (initIncludeIcons(), true);
    Q_UNUSED(initialised)
    const QString path = QStringLiteral(":/include/icons/") + name + QStringLiteral(".png");
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}
