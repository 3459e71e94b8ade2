#pragma once

#include <QVector>

class DrawObj;
class NoteObj;
class VozOvudo;

// The drawing-object steps of setting tuplets and of transposing. They live
// apart from those operations so that the bracket kind and the transposable
// objects can fill them in without touching the operations.

// Setting a tuplet: removes and deletes every tuplet bracket (type 13) of the
// durational objects first..end-1 of voice.
void scoreRemoveTupletBrackets(VozOvudo* voice, int first, int end);
// Setting a tuplet: a bracket on owner over noteRange following musical
// objects, with the number written (1: none shown) and the orientation
// (0 up, 1 down, 2 no bracket line), attached to owner and placed (automatic
// placement when autoPlacement). Null when no bracket was made.
DrawObj* scoreMakeTupletBracket(NoteObj* owner, int noteRange, int number, int orientation, bool autoPlacement);
// Transposing in modes 0 and 1: the attached drawing objects of the given
// musical objects follow the transposition by semitones.
void scoreTransposeAttachedObjects(const QVector<NoteObj*>& objects, int semitones);
