#pragma once

#include "zoreduv_global.h"

#include <QString>

#include <string>

// The file to use for a path relative to the program folder: the user's own
// copy below the personal data folder's "config" folder when it exists, else
// the program's copy (which need not exist). Only relative paths without ".."
// components are looked up: any other path, and a call without the library,
// gives the empty path, so that a look-up never leaves the two folders.
ZOREDUV_EXPORT QString configFilePath(const QString& relativePath);

// Replaces every occurrence of search in text, from the start, continuing
// after each inserted replacement (whose text is never searched again);
// returns the number of replacements. An empty search text replaces nothing.
ZOREDUV_EXPORT int stringReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
