#pragma once

#include <QString>

struct RecogAudioFile;

// Where a project's audio file is looked for, as a cleaned absolute path:
// mode 0 the project file's folder joined with the file name; mode 1 the
// project file's folder joined with the stored relative folder and the file
// name (as mode 0 without a relative folder); mode 2 or more the stored
// absolute folder joined with the file name (projectPath unused).
QString resolveFileRefPath(const RecogAudioFile& file, int mode, const QString& projectPath);
