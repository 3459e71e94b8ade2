#pragma once

#include <QString>

// The kind a score is saved as, by the extension of the target path
// (compared without regard to letter case); -1 for an extension no kind has.
int scoreKindForSavePath(const QString& path);
