#pragma once

#include "zoreduv_global.h"

#include <QString>

// The file to use for a path relative to the program's script folder: the
// user's own copy below the personal data folder's "config" folder when it
// exists, else the program's copy (which need not exist).
ZOREDUV_EXPORT QString configFilePath(const QString& relativePath);
