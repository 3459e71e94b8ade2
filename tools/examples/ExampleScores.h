#pragma once

#include <QString>
#include <QVector>

// The arrangements behind the example projects: short settings of
// public-domain pieces, written as note lists. Each is rendered with the
// system's General MIDI soundfont and turned into a project by the program's
// own recognition.

// One part of an arrangement: a General MIDI program on a channel (9 is the
// drum channel) and either a melody or an accompaniment pattern over the
// arrangement's chords.
struct ExamplePart
{
    int program = 0;
    int channel = 0;
    int velocity = 90;
    // Melody tokens, one a note: "A4:2" (pitch and length in sixteenths),
    // "C4+E4+G4:4" (a chord), "r:4" (a rest). Empty for a pattern part.
    QString melody;
    // Pattern over the chords: "bass", "oompah", "broken", "pad", "block",
    // "drums". Empty for a melody part.
    QString pattern;
    int octave = 3; // octave of the pattern's lowest tone
};

struct ExampleScore
{
    const char* stem;
    int tempo;         // quarter notes per minute
    int beatsPerBar;   // quarters per bar
    int repeats;       // how often the whole is played
    QString chords;    // one chord a bar, e.g. "Am E Am E"; "-" keeps the last
    QVector<ExamplePart> parts;
};

// A note of the rendering, in seconds.
struct ExampleNote
{
    double start = 0.0;
    double end = 0.0;
    int channel = 0;
    int pitch = 60;
    int velocity = 90;
};

// The seven arrangements, in the order of the example list.
const QVector<ExampleScore>& exampleScores();

// The notes of an arrangement (every part, every repeat), sorted by start;
// false with *error for a token that does not parse.
bool exampleNotes(const ExampleScore& score, QVector<ExampleNote>* notes, double* duration, QString* error);

// MIDI pitch of a name like "C4", "F#5", "Bb3" (C4 = 60); -1 when invalid.
int examplePitch(const QString& name);
