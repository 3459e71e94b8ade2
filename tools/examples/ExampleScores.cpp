/*
 * Stores seven short arrangements as text and expands a chosen one into a time-ordered list of
 * notes in seconds. A part is either a melody, written out token by token, or an accompaniment
 * pattern that is played over the arrangement's chord list. Expansion goes repeat by repeat and
 * part by part: melody tokens are resolved to MIDI pitches, while a pattern part turns each chord
 * name into a root and tones and fills one bar from them. Both routes append to the same list,
 * which is sorted only at the end, so parts may be written one after another although they sound
 * together.
 */
#include "ExampleScores.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// General MIDI programs used below.
enum Program {
    // Program numbers count from zero, one below the 1 to 128 numbering of the General MIDI
    // tables, because they are passed unchanged to the synthesiser's program change.
    AcousticPiano = 0,
    ElectricPiano = 4,
    AcousticBass = 32,
    FingerBass = 33,
    Violin = 40,
    Viola = 41,
    Cello = 42,
    StringEnsemble = 48,
    ChoirAahs = 52,
    VoiceOohs = 53,
    FrenchHorn = 60,
    Oboe = 68,
    Bassoon = 70,
    Clarinet = 71,
    Flute = 73,
};

// Leaves the pattern empty; a non-empty melody is what makes exampleNotes parse tokens. The
// adjacent string literals of a melody are joined without a space, so each line but the last has
// to end in a bar stroke, which exampleNotes later turns into a space. Without it the last token
// of one line would fuse with the first of the next.
ExamplePart melody(int program, int channel, int velocity, const char* tokens)
{
    ExamplePart part;
    part.program = program;
    part.channel = channel;
    part.velocity = velocity;
    part.melody = QString::fromLatin1(tokens).simplified();
    return part;
}

// Leaves the melody empty, which sends the part to patternBar. The kind has to match one of the
// names compared there exactly; another name adds no notes and raises no error.
ExamplePart pattern(int program, int channel, int velocity, const char* kind, int octave)
{
    ExamplePart part;
    part.program = program;
    part.channel = channel;
    part.velocity = velocity;
    part.pattern = QString::fromLatin1(kind);
    part.octave = octave;
    return part;
}

// The chord list sets the length of a piece, one chord a bar, and every melody must fill exactly
// that. "marsch" has 16 chords of 2 quarters, so its melody adds up to 16 * 8 = 128 sixteenths.
// When adding or dropping a bar, change the chords and all melodies together, or exampleNotes
// rejects the arrangement. Drum parts pass program 0 and octave 0 because neither affects their
// notes.
QVector<ExampleScore> makeScores()
{
    QVector<ExampleScore> scores;
    // A rondo "alla turca" for piano (a minor, 2/4).
    scores.append({ "marsch", 120, 2, 2,
                    QStringLiteral("Am Am E Am Am Em Em E Am Am E Am Am E E Am"),
                    { melody(AcousticPiano, 0, 92,
                             "B4:1 A4:1 G#4:1 A4:1 C5:2 r:2 | D5:1 C5:1 B4:1 C5:1 E5:2 r:2 |"
                             "F5:1 E5:1 D#5:1 E5:1 B5:1 A5:1 G#5:1 A5:1 | B5:1 A5:1 G#5:1 A5:1 C6:4 |"
                             "A5:2 C6:2 B5:2 A5:2 | G5:2 A5:2 B5:2 A5:2 | G5:2 A5:2 B5:2 A5:2 | G5:2 F#5:2 E5:4 |"
                             "B4:1 A4:1 G#4:1 A4:1 C5:2 r:2 | D5:1 C5:1 B4:1 C5:1 E5:2 r:2 |"
                             "F5:1 E5:1 D#5:1 E5:1 B5:1 A5:1 G#5:1 A5:1 | B5:1 A5:1 G#5:1 A5:1 C6:4 |"
                             "A5:2 C6:2 B5:2 A5:2 | G#5:2 A5:2 E5:2 F5:2 | D5:2 C5:2 B4:2 C5:1 B4:1 | A4:8"),
                      pattern(AcousticPiano, 0, 70, "oompah", 3) } });
    // A ragtime of 1902 for piano (C major, 2/4).
    scores.append({ "ragtime", 90, 2, 2,
                    QStringLiteral("C C C G7 C C C D7 G C C G7"),
                    { melody(AcousticPiano, 0, 92,
                             "r:4 D5:1 D#5:1 E5:1 C6:1 | r:1 E5:1 C6:2 E5:1 C6:3 | C6:4 C6:1 D6:1 D#6:1 E6:1 |"
                             "C6:1 D6:1 E6:2 B5:1 D6:2 C6:1 | C6:4 r:2 D5:1 D#5:1 | E5:1 C6:2 E5:1 C6:2 E5:1 C6:1 |"
                             "C6:6 A5:1 G5:1 | F#5:1 A5:1 C6:1 E6:2 D6:1 C6:1 A5:1 | D6:6 D5:1 D#5:1 |"
                             "E5:1 C6:2 E5:1 C6:2 E5:1 C6:1 | C6:4 C6:1 D6:1 D#6:1 E6:1 | C6:1 D6:1 E6:2 B5:1 D6:2 C6:1"),
                      pattern(AcousticPiano, 0, 72, "oompah", 2) } });
    // A canon over a ground bass for piano and four strings (D major).
    scores.append({ "quintett", 96, 2, 3,
                    QStringLiteral("D A Bm F#m G D G A"),
                    { melody(Violin, 0, 95, "F#5:8 | E5:8 | D5:8 | C#5:8 | B4:8 | A4:8 | B4:8 | C#5:8"),
                      melody(Violin, 1, 80,
                             "D5:4 C#5:4 | B4:4 A4:4 | G4:4 F#4:4 | G4:4 E4:4 | D4:4 F#4:4 | A4:4 G4:4 |"
                             "F#4:4 D4:4 | F#4:4 E4:4"),
                      pattern(Viola, 2, 65, "pad", 3),
                      pattern(Cello, 3, 85, "bass", 2),
                      pattern(AcousticPiano, 4, 70, "broken", 4) } });
    // The ode of a ninth symphony for flute, oboe, clarinet, horn and bassoon
    // (D major, 4/4).
    scores.append({ "blaeser", 120, 4, 1,
                    QStringLiteral("D A D A D A D D A D A A D A D D"),
                    { melody(Flute, 0, 100,
                             "F#5:4 F#5:4 G5:4 A5:4 | A5:4 G5:4 F#5:4 E5:4 | D5:4 D5:4 E5:4 F#5:4 |"
                             "F#5:6 E5:2 E5:8 | F#5:4 F#5:4 G5:4 A5:4 | A5:4 G5:4 F#5:4 E5:4 |"
                             "D5:4 D5:4 E5:4 F#5:4 | E5:6 D5:2 D5:8 | E5:4 E5:4 F#5:4 D5:4 |"
                             "E5:4 F#5:2 G5:2 F#5:4 D5:4 | E5:4 F#5:2 G5:2 F#5:4 E5:4 | D5:4 E5:4 A4:8 |"
                             "F#5:4 F#5:4 G5:4 A5:4 | A5:4 G5:4 F#5:4 E5:4 | D5:4 D5:4 E5:4 F#5:4 | E5:6 D5:2 D5:8"),
                      pattern(Oboe, 1, 70, "block", 4),
                      pattern(Clarinet, 2, 70, "broken", 4),
                      pattern(FrenchHorn, 3, 65, "pad", 3),
                      pattern(Bassoon, 4, 85, "bass", 2) } });
    // A serenade's opening for piano, strings and winds (G major, 4/4).
    scores.append({ "konzert", 128, 4, 2,
                    QStringLiteral("G G D7 D G D D G"),
                    { melody(Violin, 0, 100,
                             "G5:4 r:2 D5:2 G5:4 r:2 D5:2 | G5:2 D5:2 G5:2 B5:2 D6:8 |"
                             "C6:4 r:2 A5:2 C6:4 r:2 A5:2 | C6:2 A5:2 F#5:2 A5:2 D5:8 |"
                             "G5:8 B5:2 A5:2 G5:2 G5:2 | F#5:8 r:4 A5:4 | B5:2 A5:2 G5:2 F#5:2 E5:4 D5:4 | G5:8 r:8"),
                      melody(Flute, 1, 75,
                             "G5:4 r:2 D5:2 G5:4 r:2 D5:2 | G5:2 D5:2 G5:2 B5:2 D6:8 |"
                             "C6:4 r:2 A5:2 C6:4 r:2 A5:2 | C6:2 A5:2 F#5:2 A5:2 D5:8 |"
                             "G5:8 B5:2 A5:2 G5:2 G5:2 | F#5:8 r:4 A5:4 | B5:2 A5:2 G5:2 F#5:2 E5:4 D5:4 | G5:8 r:8"),
                      pattern(AcousticPiano, 2, 75, "broken", 3),
                      pattern(FrenchHorn, 3, 60, "pad", 3),
                      pattern(Cello, 4, 85, "bass", 2) } });
    // A spiritual as a pop song with singing voice (e minor, 4/4).
    scores.append({ "schuld", 90, 4, 1,
                    QStringLiteral("Em Em Em Am Em B7 Em Am B7 B7 Em Em"),
                    { melody(VoiceOohs, 0, 110,
                             "r:12 B4:4 | G5:4 G5:4 F#5:4 F#5:4 | G5:4 G5:2 F#5:2 E5:8 | r:8 E5:4 F#5:4 |"
                             "G5:4 A5:4 B5:4 B5:4 | A5:4 G5:4 F#5:8 | r:12 B4:4 | E5:6 E5:2 D#5:4 E5:4 |"
                             "F#5:8 B4:8 | G5:4 F#5:4 E5:4 D#5:4 | E5:16 | r:16"),
                      pattern(ChoirAahs, 1, 50, "pad", 4),
                      pattern(ElectricPiano, 2, 70, "block", 4),
                      pattern(FingerBass, 3, 90, "bass", 2),
                      pattern(0, 9, 80, "drums", 0) } });
    // A piano piece about dreaming as a pop song with singing voice
    // (F major, 4/4).
    scores.append({ "traum", 72, 4, 1,
                    QStringLiteral("F F Bb F F F Bb C7 F"),
                    { melody(VoiceOohs, 0, 110,
                             "r:12 C5:4 | F5:8 E5:2 F5:2 A5:2 C6:2 | F6:6 E6:2 D6:2 C6:2 F5:2 G5:2 |"
                             "A5:2 C6:2 A5:2 G5:2 F5:8 | r:12 C5:4 | F5:8 E5:2 F5:2 A5:2 C6:2 |"
                             "F6:6 E6:2 D6:2 C6:2 Bb5:2 A5:2 | G5:8 C5:8 | F5:16"),
                      pattern(StringEnsemble, 1, 55, "pad", 3),
                      pattern(AcousticPiano, 2, 65, "broken", 3),
                      pattern(AcousticBass, 3, 85, "bass", 2),
                      pattern(0, 9, 60, "drums", 0) } });
    return scores;
}

// Root pitch class and chord tones (semitones above the root) of a chord
// name: "Am", "F#m", "Bb", "G7", "C7".
bool chordTones(const QString& name, int* root, QVector<int>* tones)
{
    // Anchored at both ends, so a name with anything beyond letter, accidental, "m" and "7" is
    // refused rather than read in part. On failure the outputs keep their old values.
    static const QRegularExpression form(QStringLiteral("^([A-G])([#b]?)(m?)(7?)$"));
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch())
        return false;
    // Indexed by letter minus 'A', which the pattern limits to 0..6; the values are semitones
    // above C, hence A is 9 and C is 0.
    static const int steps[] = { 9, 11, 0, 2, 4, 5, 7 }; // A..G
    int r = steps[m.captured(1).at(0).toLatin1() - 'A'];
    // The accidental can leave the octave: "Cb" gives -1 and "B#" gives 12. Adding 12 before the
    // remainder brings them to 11 and 0, since % keeps a negative sign in C++.
    if (m.captured(2) == QLatin1String("#"))
        ++r;
    else if (m.captured(2) == QLatin1String("b"))
        --r;
    *root = (r + 12) % 12;
    *tones = { 0, m.captured(3).isEmpty() ? 4 : 3, 7 };
    // The minor seventh goes last, so that indexes 0 to 2 remain root, third and fifth, as
    // patternBar expects.
    if (!m.captured(4).isEmpty())
        tones->append(10);
    return true;
}

// Takes a length but stores an end time; callers pass a length already shortened to leave a gap
// before the next note.
void addNote(QVector<ExampleNote>* notes, double start, double length, int channel, int pitch, int velocity)
{
    ExampleNote note;
    note.start = start;
    note.end = start + length;
    note.channel = channel;
    note.pitch = pitch;
    note.velocity = velocity;
    notes->append(note);
}

// One bar of a pattern part over a chord.
void patternBar(const ExamplePart& part, int root, const QVector<int>& tones, double start, double beat,
                int beats, QVector<ExampleNote>* notes)
{
    // Same numbering as examplePitch, with C4 = 60: octave 3 and root 9 (A) give 12 * 4 + 9 = 57.
    // The root is not folded, so chords on B lie higher than chords on C in the same octave.
    const int base = 12 * (part.octave + 1) + root;
    const int v = part.velocity;
    const int ch = part.channel;
    // The lengths in all branches stay below the full step. A repeated pitch thus ends before it
    // is struck again, which matters because the renderer releases notes by channel and pitch.
    if (part.pattern == QLatin1String("bass")) {
        // One root for every two beats. The minimum cuts the last note of an odd bar: three beats
        // give notes of 1.8 and 0.9 beats.
        for (int b = 0; b < beats; b += 2)
            addNote(notes, start + b * beat, std::min(2, beats - b) * beat * 0.9, ch, base, v);
    } else if (part.pattern == QLatin1String("oompah")) {
        // Root and fifth alternate on the beats, and the third and fifth answer an octave higher
        // on each half beat, 10 softer. A minor at octave 3 plays 57, then 72 and 76, then 64,
        // then 72 and 76.
        for (int b = 0; b < beats; ++b) {
            addNote(notes, start + b * beat, beat * 0.45, ch, b % 2 == 0 ? base : base + 7, v);
            for (int t = 1; t < tones.size() && t < 3; ++t)
                addNote(notes, start + (b + 0.5) * beat, beat * 0.45, ch, base + 12 + tones.at(t), v - 10);
        }
    } else if (part.pattern == QLatin1String("broken")) {
        // Root, fifth, third, fifth in eighths, restarting with each bar: C major at octave 4
        // gives 60, 67, 64, 67.
        const int order[] = { 0, 2, 1, 2 };
        for (int e = 0; e < 2 * beats; ++e)
            addNote(notes, start + e * beat / 2, beat * 0.48, ch, base + tones.at(order[e % 4]), v);
    } else if (part.pattern == QLatin1String("pad")) {
        // One triad held for nearly the whole bar, released just before the next chord.
        for (int t = 0; t < 3; ++t)
            addNote(notes, start, beats * beat * 0.97, ch, base + tones.at(t), v);
    } else if (part.pattern == QLatin1String("block")) {
        // The triad is struck on every beat an octave above the base: D major at octave 4 sounds
        // 74, 78 and 81.
        for (int b = 0; b < beats; ++b)
            for (int t = 0; t < 3; ++t)
                addNote(notes, start + b * beat, beat * 0.8, ch, base + 12 + tones.at(t), v);
    } else if (part.pattern == QLatin1String("drums")) {
        // The channel is fixed at 9 and the pitches select drum sounds, so chord, octave and the
        // part's own channel play no role here.
        for (int e = 0; e < 2 * beats; ++e)
            addNote(notes, start + e * beat / 2, beat * 0.25, 9, 42, v - 15); // closed hi-hat
        for (int b = 0; b < beats; ++b)
            addNote(notes, start + b * beat, beat * 0.4, 9, b % 2 == 0 ? 36 : 38, v); // kick, snare
    }
}

} // namespace

const QVector<ExampleScore>& exampleScores()
{
    // Built on the first call and kept until the program ends, so the returned reference and the
    // stem pointers stay valid for callers.
    static const QVector<ExampleScore> scores = makeScores();
    return scores;
}

// Works out the semitone within the octave, adds the octave and then the accidental: "F#5" is 5 +
// 12 * 6 + 1 = 78. Octaves run from -1, where C is 0.
int examplePitch(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^([A-G])([#b]?)(-?[0-9])$"));
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch())
        return -1;
    static const int steps[] = { 9, 11, 0, 2, 4, 5, 7 };
    int pitch = steps[m.captured(1).at(0).toLatin1() - 'A'] + 12 * (m.captured(3).toInt() + 1);
    if (m.captured(2) == QLatin1String("#"))
        ++pitch;
    else if (m.captured(2) == QLatin1String("b"))
        --pitch;
    // The pattern admits names outside the MIDI range, such as "G#9" = 128 or "Cb-1" = -1, so the
    // result is checked after the accidental is applied.
    return pitch >= 0 && pitch <= 127 ? pitch : -1;
}

// Replaces the contents of notes. On failure it returns at once with the notes gathered so far
// still in the list and duration untouched, so callers must check the result before using either.
bool exampleNotes(const ExampleScore& score, QVector<ExampleNote>* notes, double* duration, QString* error)
{
    notes->clear();
    // Everything is derived from the quarter note: at tempo 120 a beat is 0.5 s, a sixteenth 0.125
    // s and a bar of two quarters 1 s.
    const double beat = 60.0 / score.tempo;
    const double sixteenth = beat / 4;
    const double barLength = beat * score.beatsPerBar;
    const QStringList chords = score.chords.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const double pieceLength = chords.size() * barLength;
    for (int repeat = 0; repeat < score.repeats; ++repeat) {
        // Each part restarts from this offset in every repeat, so rounding errors in a melody's
        // running time don't carry over.
        const double offset = repeat * pieceLength;
        for (const ExamplePart& part : score.parts) {
            if (!part.melody.isEmpty()) {
                double t = offset;
                // Bar strokes only help the reader; they become spaces and bar boundaries are not
                // checked one by one.
                const QStringList tokens =
                    QString(part.melody).replace(QLatin1Char('|'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (const QString& token : tokens) {
                    const int colon = token.indexOf(QLatin1Char(':'));
                    bool ok = false;
                    // Requiring a colon after at least one character rejects both "A4" and ":2",
                    // as ok stays false when toInt is not reached.
                    const int length = colon > 0 ? token.mid(colon + 1).toInt(&ok) : 0;
                    if (!ok || length <= 0) {
                        *error = QStringLiteral("%1: bad note '%2'").arg(QLatin1String(score.stem), token);
                        return false;
                    }
                    const QString pitches = token.left(colon);
                    if (pitches != QLatin1String("r")) {
                        // All pitches of a chord start at the same t; an empty name, as in
                        // "C4+:4", fails in examplePitch.
                        for (const QString& name : pitches.split(QLatin1Char('+'))) {
                            const int pitch = examplePitch(name);
                            if (pitch < 0) {
                                *error = QStringLiteral("%1: bad pitch '%2'").arg(QLatin1String(score.stem), name);
                                return false;
                            }
                            // The note sounds for 92 percent of its written length, while t below
                            // advances by the full length, for rests too.
                            addNote(notes, t, length * sixteenth * 0.92, part.channel, pitch, part.velocity);
                        }
                    }
                    t += length * sixteenth;
                }
                // Catches a missing or miscounted token, which would shift the melody against the
                // chords. The tolerance absorbs floating-point error from summing many small
                // lengths.
                if (std::abs(t - offset - pieceLength) > 1e-6) {
                    *error = QStringLiteral("%1: a melody of %2 s in a piece of %3 s")
                                 .arg(QLatin1String(score.stem))
                                 .arg(t - offset)
                                 .arg(pieceLength);
                    return false;
                }
            } else {
                int root = 0;
                QVector<int> tones;
                for (int bar = 0; bar < chords.size(); ++bar) {
                    // The bar's chord is parsed anew for each pattern part, and the outputs are
                    // overwritten on each success.
                    if (!chordTones(chords.at(bar), &root, &tones)) {
                        *error = QStringLiteral("%1: bad chord '%2'").arg(QLatin1String(score.stem), chords.at(bar));
                        return false;
                    }
                    patternBar(part, root, tones, offset + bar * barLength, beat, score.beatsPerBar, notes);
                }
            }
        }
    }
    // Parts were appended one after another, so starts are out of order until here. The stable
    // sort keeps simultaneous notes in the order of the parts, making the result the same on every
    // run.
    std::stable_sort(notes->begin(), notes->end(),
                     [](const ExampleNote& a, const ExampleNote& b) { return a.start < b.start; });
    *duration = score.repeats * pieceLength;
    return true;
}
