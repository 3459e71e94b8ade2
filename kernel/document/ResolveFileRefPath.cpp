#include "document/ResolveFileRefPath.h"

#include "document/RecogAudioSource.h"

#include <QDir>
#include <QFileInfo>

// Picks a base folder by mode and joins the file name to it. An absolute file name would win over
// the folder, because absoluteFilePath returns it unchanged.
QString resolveFileRefPath(const RecogAudioFile& file, int mode, const QString& projectPath)
{
    QString folder;
    if (mode >= 2) {
        folder = file.folder;
    } else {
        folder = QFileInfo(projectPath).absolutePath();
        if (mode == 1 && !file.relFolder.isEmpty())
            folder += QLatin1Char('/') + file.relFolder;
    }
    return QDir::cleanPath(QDir(folder).absoluteFilePath(file.fileName));
}
