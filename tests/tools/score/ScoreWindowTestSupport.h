#pragma once

#include <QString>

namespace scorewindowtestsupport {

// Writes a score of one system in the score tests' compact text form as a
// score file with the library's own file writer (a score built in memory is
// no document the library has open, so saveDoc does not take it). The
// library must exist (its style gives the score its music font).
bool writeTextFormScore(const QString& path, const QString& music);

} // namespace scorewindowtestsupport
