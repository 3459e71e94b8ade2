#pragma once

#include <QString>

class Score;

// Replaces a score's content by that of a score file, for the module's two
// reading functions. The file is read into a score of its own first; only
// when that read succeeds does its content go into the score (through the
// score's XML tree, as a whole-score undo step puts a score back), so a
// missing, unreadable or damaged file leaves the score exactly as it was.
// The score keeps its document, views, path and file kind. Every model and
// tree handle handed out before counts as gone afterwards, whatever the
// outcome. On failure the library's last error says why; false then.
bool replaceScoreFromFile(Score& score, const QString& path);
