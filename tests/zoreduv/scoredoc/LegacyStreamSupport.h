#pragma once

// Scores written to and read from the legacy binary streams in memory, for
// the tests of the legacy stream and of the older binary format.

#include <QByteArray>

#include <memory>

class Score;

namespace legacystreamsupport {

// The score written as a legacy stream (the write is expected to succeed).
QByteArray storeScore(Score& score);

// Reads bytes into a new score; null (the half-read score deleted, as the
// callers do) when the read fails.
std::unique_ptr<Score> loadScore(const QByteArray& bytes);

} // namespace legacystreamsupport
