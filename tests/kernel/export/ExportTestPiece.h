#pragma once

#include <QString>

#include <memory>

class RecogDoc;
class RecogExportSettings;
class Zoreduv;

// The export tests' piece: 4/4 with a one-quarter pickup, C major, 120
// quarter notes per minute; a treble staff with two voices (the upper one
// with a tie over the first barline and a triplet of eighths) and a bass
// staff; three harmonies. Shared by the builder's end-to-end test and the
// tests of the formats written from its score.
namespace exporttestpiece {

// The piece in the transcription text form (TranscriptionText.h).
QString transcriptionText();
std::unique_ptr<RecogDoc> doc();

// The settings the piece is exported with: title "Stück", no page or bar
// numbers, chord symbols on voice 0, one tempo.
RecogExportSettings settings();

// Builds the piece's export score with library and saves it as a score file
// (kind 10) at path. False with the library's error text on failure.
bool writeScoreFile(Zoreduv& library, const QString& path, QString& error);

} // namespace exporttestpiece
