#pragma once

// One reference note of the research datasets (a note of a ".tones" note file,
// of a MusicNet label file or of a MIDI file read for research). Lists of
// notes are QVectors of this record, kept in the order they were produced.
struct MusicDatasetNote
{
    double begin = 0.0; // onset in seconds
    double end = 0.1;   // end in seconds
    int pitch = 0;      // MIDI pitch
    int velocity = 80;  // MIDI velocity
    int instrument = 0; // General MIDI program 0..127 (the voice the note goes to)
};
