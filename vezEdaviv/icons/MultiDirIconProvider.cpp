/*
 * Routes each icon request to the provider of its folder and rescans that folder once when a known
 * provider has no such icon.
 */
#include "icons/MultiDirIconProvider.h"

#include "icons/IconProvider.h"

namespace VezEdaviv {

MultiDirIconProvider::MultiDirIconProvider(QObject* parent)
    : QObject(parent)
{
}

QIcon MultiDirIconProvider::icon(const QString& folder, const QString& name)
{
    IconProvider* provider = m_providers.value(folder);
    if (!provider) {
        provider = new IconProvider(this);
        provider->setDirectory(folder);
        provider->setGray(m_bMonochrome);
        m_providers.insert(folder, provider);
        // The folder was scanned just now, so a miss needs no second look.
        return provider->icon(name);
    }
    QIcon found = provider->icon(name);
    if (found.isNull() && !name.isEmpty()) {
        // The file list is the folder's as it was scanned: look once more.
        provider->setDirectory(QString());
        // setDirectory ignores an unchanged path; the empty one set before makes this call scan
        // again.
        provider->setDirectory(folder);
        found = provider->icon(name);
    }
    return found;
}

// Icons handed out earlier keep their look; callers have to request them again.
void MultiDirIconProvider::setMonochrome(bool monochrome)
{
    if (monochrome == m_bMonochrome)
        return;
    m_bMonochrome = monochrome;
    for (IconProvider* provider : qAsConst(m_providers))
        provider->setGray(monochrome);
}

} // namespace VezEdaviv
