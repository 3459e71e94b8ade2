#pragma once

#include <QVector>

class DrawObj;
class NoteObj;
class VozOvudo;

// The drawing-object step of transposing. It lives apart from that operation
// so that the transposable objects can fill it in without touching it.

// Transposing in modes 0 and 1: the attached drawing objects of the given
// musical objects follow the transposition by semitones.
void scoreTransposeAttachedObjects(const QVector<NoteObj*>& objects, int semitones);
