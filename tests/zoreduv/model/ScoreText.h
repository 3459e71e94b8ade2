#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class NChord;
class NoteObj;
class Rest;
class Score;
class System;
class VozOvudo;

// The text form in which score tests write their music. Tokens are separated
// by blanks:
//   clef:treble     clef (the value types' clef names: treble, bass, alto, ...)
//   key:8           key signature by code (7 none, 8 one sharp, 6 one flat)
//   meter:3/4       time signature; "meter:open" is open-ended
//   bar  bar:double bar:end ...    explicit barline (single, double, end, repEnd, repBegin, repEndBegin, dashed)
//   r:q.  r:3bars   rest of a duration, or a multi-bar rest
//   q:0,2#,4b  h.:-3  w:0x   chord of a duration with head pitches (steps from the
//                    tonic); "#", "b", "x", "bb" give the alteration relative to the key
// Durations: b breve, w whole, h half, q quarter, e eighth, s sixteenth, t 32nd,
// then 64, 128, 256 as numbers; each "." adds a dot; a trailing "3" after the
// dots ("e3") makes a triplet.
namespace scoretext {

// One object; null for a token this form does not know.
NoteObj* parseObject(const QString& token);
NChord* chord(const QString& token);
Rest* rest(const QString& token);

// Appends the objects of text to voice and sets what the voice passes would:
// index, start time (durations summed) and the clef, key and meter in effect.
void fillVoice(VozOvudo* voice, const QString& text);

// The pitches of a chord's heads in order.
QVector<int> pitchesOf(const NChord& chord);

// The compact form of whole systems, for tests that want to see their music at
// a glance, for example "4/4 | c4 d8 e8 f2 | r1".
//   ;              separates staves (top to bottom)
//   &              separates the voices of one stave
//   4/4  3/8  C    a meter object ("C" alone is common time, "open" the free meter)
//   treble bass alto tenor     a clef object
//   key:8          a key object by code (7 none, 8 one sharp, 6 one flat)
//   clef:P3        a clef object in the value types' letter form (here percussion)
//   |              an implicit barline attached to the object before it, as the
//                  formatting places them (so bar counts work without formatting)
//   ||  |.  |:  :|  an explicit double, end, repeat-begin, repeat-end barline
//   :|:            an explicit barline that ends one repeat and begins the next
//   c d e f g a b  a note: pitch letter, then "is"/"es" (or "#"/"b"), then "'" or ","
//                  for each octave up or down; pitch 0 is the key's tonic, so in
//                  C major "c" is pitch 0, "d" 1, "c'" 7, "b," -1
//   <c e g>4       a chord
//   c4~ c4         a trailing "~" ties a note or chord to the next one
//   r4  s4  x4     a rest, a filler rest (filler and invisible), a hidden rest
//                  (invisible, no filler)
//   r1*3           a rest of three bars
// A duration follows the pitch: 0 breve, 1 whole, 2, 4, 8, 16, 32, 64, 128, then
// dots, then "t" for a triplet ("c8t"); without a number the previous one holds
// (a quarter at the start). Unknown tokens fall back to the token form above
// (clef:treble, meter:3/4, q:0,2 ...).
// Every voice gets its times computed (VozOvudo::CalcTimes); nothing else runs.
System* system(const QString& text, Score* score = nullptr);
// Gives the score's layout count new stave layouts (distances 4 above and 4
// below), replacing the ones it had, so that the staves of a system built
// with system(text, score) find a layout each.
void staveLayouts(Score* score, int count);
// A new score (owned by the caller) of systems in the compact form, with one stave layout per
// stave of its widest system, arranged on pages.
Score* score(const QStringList& systems);
// One voice in the compact form, appended to voice (times computed).
void fillCompact(VozOvudo* voice, const QString& text);
// The other direction: the compact form of what a score holds, as the forms
// above read it (durations always written, accidentals as "is"/"es",
// implicit barlines as "|", an object this form cannot write as "?" and its
// type number). compactVoice writes one voice, compactSystem a system's
// staves (" ; ") and voices (" & "), compactSystems every system of a score.
QString compactVoice(const VozOvudo& voice);
QString compactSystem(const System& system);
QStringList compactSystems(const Score& score);

// The object types of a voice as one string for quick comparison:
// r rest, f filler rest, n chord, C clef, K key, M meter, | explicit barline,
// with "'" after an object that carries implicit barlines (one per barline).
QString shape(const VozOvudo& voice);

} // namespace scoretext
