#pragma once

#include <QVector>

#include "document/research/MusicDatasetNote.h"

class RecogDoc;

// Moves every note by offset seconds: begin' = max(0, begin + offset),
// end' = max(begin' + minLength, end + offset). A note moved before the
// start keeps at least minLength.
void shiftNotes(QVector<MusicDatasetNote>& notes, double offset, double minLength);

// The document's tones as reference notes: voice by voice, each tone in the
// order of the recognition result, its samples converted to seconds and the
// program number of its voice's sound as instrument.
QVector<MusicDatasetNote> forsch_notesFromDoc(const RecogDoc& doc);
