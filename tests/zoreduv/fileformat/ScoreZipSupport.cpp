/*
 * Packs named byte arrays into a zip file and reads a single one back; each function opens its own
 * archive, so nothing is shared between calls.
 */
#include "ScoreZipSupport.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace scorezip {

QByteArray entry(const QString& path, const QString& name)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return QByteArray();
    QuaZipFile file(&zip);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

bool write(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& item : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(item.first)))
            return false;
        file.write(item.second);
        file.close();
    }
    // Closing writes the central directory, so the error code is read only afterwards and covers
    // that step as well.
    zip.close();
    return zip.getZipError() == 0;
}

} // namespace scorezip
