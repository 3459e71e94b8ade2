/*
 * Looks for the user's copy on each call, so a newly added one is found at once; without a library
 * instance the path comes back unchanged.
 */
#include "document/ConfigFilePath.h"

#include "core/Zoreduv.h"
#include "core/ZoreduvImpl.h"

#include <QFileInfo>

QString configFilePath(const QString& relativePath)
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    if (!impl)
        return relativePath;
    const QString personal = impl->specialDir(Zoreduv::SpecialDirUser) + QStringLiteral("/config/") + relativePath;
    if (QFileInfo::exists(personal))
        return personal;
    return impl->specialDir(Zoreduv::SpecialDirScriptExtRoot) + QLatin1Char('/') + relativePath;
}
