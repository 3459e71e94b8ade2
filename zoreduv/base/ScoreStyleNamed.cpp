/*
 * Builds, copies, moves and destroys a named style member by member; the one hand-written
 * constructor copies both arguments into the public fields without checking the name.
 */
#include "base/ScoreStyleNamed.h"

ScoreStyleNamed::ScoreStyleNamed() = default;
ScoreStyleNamed::ScoreStyleNamed(const QString &name, const ScoreStyleData &data) : name(name), data(data) {}
ScoreStyleNamed::ScoreStyleNamed(const ScoreStyleNamed &other) = default;
ScoreStyleNamed::ScoreStyleNamed(ScoreStyleNamed &&other) noexcept = default;
ScoreStyleNamed &ScoreStyleNamed::operator=(const ScoreStyleNamed &other) = default;
ScoreStyleNamed &ScoreStyleNamed::operator=(ScoreStyleNamed &&other) noexcept = default;
ScoreStyleNamed::~ScoreStyleNamed() = default;
