#pragma once

#include <functional>

class Score;

// As docEditTestStep, for scores with pictures or rich texts: the names of embedded files
// ("obj____<n>"), which a tree written anew numbers afresh, are left out of the comparisons.
bool drawObjEditTestStep(Score& score, const std::function<void()>& edit);
