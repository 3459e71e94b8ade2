/*
 * Defines the chord value's special members out of line; each is defaulted, so copying and moving
 * go field by field.
 */
#include "base/ScoreSoundChord.h"

ScoreSoundChord::ScoreSoundChord() = default;
ScoreSoundChord::ScoreSoundChord(const ScoreSoundChord &other) = default;
ScoreSoundChord::ScoreSoundChord(ScoreSoundChord &&other) noexcept = default;
ScoreSoundChord &ScoreSoundChord::operator=(const ScoreSoundChord &other) = default;
ScoreSoundChord &ScoreSoundChord::operator=(ScoreSoundChord &&other) noexcept = default;
ScoreSoundChord::~ScoreSoundChord() = default;
