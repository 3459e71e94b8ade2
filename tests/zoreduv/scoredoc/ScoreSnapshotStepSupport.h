#pragma once

#include <QString>

#include <functional>

class Score;

// Runs edit as one undo step the way the document interface records whole-score edits: a
// snapshot of every system before, the score synchronised after, every system mirrored into the
// kept tree and the step closed under name. Then checks that undo restores the full voice dump
// and the kept tree exactly and that redo gives the state after the edit again.
void scoreSnapshotStep(Score& score, const std::function<void()>& edit, const QString& name);
