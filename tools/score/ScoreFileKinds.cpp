/*
 * Maps a target path to the library's file kind by its last extension, without touching the disk:
 * "Song.v2.MXL" is taken as "mxl", while "song" gives -1.
 */
#include "ScoreFileKinds.h"

#include "api/Zoreduv.h"

#include <QFileInfo>

int scoreKindForSavePath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zrdx"))
        return Zoreduv::FileScoreXml;
    if (suffix == QLatin1String("musicxml") || suffix == QLatin1String("xml"))
        return Zoreduv::FileMusicXml;
    if (suffix == QLatin1String("mxl"))
        return Zoreduv::FileCompressedMusicXml;
    if (suffix == QLatin1String("zrd"))
        return Zoreduv::FileStream;
    return -1;
}
