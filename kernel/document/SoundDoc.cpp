/*
 * Both operations ignore the path, fill error with a translated message and report failure.
 */
#include "document/SoundDoc.h"

bool SoundDoc::load(const QString& path, QString& error)
{
    Q_UNUSED(path);
    error = tr("Noch nicht implementiert.");
    return false;
}

bool SoundDoc::save(const QString& path, QString& error)
{
    Q_UNUSED(path);
    error = tr("Noch nicht implementiert.");
    return false;
}
