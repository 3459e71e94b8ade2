#pragma once

#include <QString>

#include <memory>

class RecogDoc;

// A transcription from a compact text, for the export tests: one setting or
// voice per line (blank lines and lines starting with "#" are skipped).
//   meter 3/4               time signature (default 4/4)
//   upbeat 1/4              how much of the first bar is missing (default 0)
//   key -1 | key 2m         recognised key: fifths, "m" for minor (default C major)
//   tempo 96                quarter notes per minute, one tempo (default 120)
//   staves treble:2 bass    staves top to bottom: clef, ":" and the number of
//                           voices (default one treble staff with one voice)
//   voice 0: 67@0-1/4 71@0-1/4 72@1/4-1/2
//                           tones of a global voice: MIDI pitch "@" begin "-"
//                           end, both in whole notes from the first beat
//   harm C@0-1 G7@1-2 Am@2-3 F/A@3-4
//                           harmonies: root (letter, "#" or "b"), the type
//                           suffix ("" major, "m", "5", "1", "sus2", "sus4",
//                           "6", "m6", "7", "m7", "dim7", "+"), optional
//                           "/" bass, "@" begin "-" end
// The document has the settings, tones and harmonies and its voice chords
// rebuilt (RecogDoc::recalcVoiceChords); no audio. A line the form does not
// know is a test failure (reported through GoogleTest) and skipped.
namespace transcriptiontext {

std::unique_ptr<RecogDoc> doc(const QString& text);
// Fills an existing document the same way.
void fill(RecogDoc& doc, const QString& text);

} // namespace transcriptiontext
