#pragma once

#include "ScoreCommandTestSupport.h"

#include <functional>

class Score;

// Runs one edit of the document interface and checks its undo step: after the edit the kept tree
// equals the tree written anew from the model; one undo gives back the full dump from before the edit
// and one redo the dump from after it. Returns whether the edit changed the dump.
bool docEditTestStep(Score& score, const std::function<void()>& edit);
