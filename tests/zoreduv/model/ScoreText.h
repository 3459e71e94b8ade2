#pragma once

#include <QString>
#include <QVector>

class NChord;
class NoteObj;
class Rest;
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

} // namespace scoretext
