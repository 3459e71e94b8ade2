#pragma once

// The steps that the deletion of selections shares between its files: the
// leading-signature end of a voice, the refusal texts, the index range of a
// selection in one voice and the deletion of the covered part of a voice.
// Internal to the score document; not exported.

#include "base/TTime.h"

#include <QString>

class Score;
class System;
class TPos;
class TSelection;
class VozOvudo;

namespace ScoreDeletionSteps {

// The index behind the leading clef, key and time signature objects of a voice.
int signEnd(const VozOvudo* voice);
// Sets the library's last error.
void setError(const QString& text);
// "Mindestens eine Zeile konnte im lebenden Stimmenauszug nicht gelöscht werden. ..." as the last error.
void setRefusedError();

// The time bounds of a selection: start and end time with their same-time
// orders, taken from the selection's end objects (a filler end object gives
// the time of the position's column).
struct Bounds
{
    TTime startTime;
    int startOrder = -1;
    TTime endTime;
    int endOrder = 7;
    int firstSystem = 0;
    int lastSystem = 0;
};
Bounds boundsOf(const Score& score, const TPos& start, const TPos& end);

// The covered index range [first, end) of a voice of system n: from the start
// time in the first system (0 in later ones) to the end time in the last
// system (the object count in earlier ones).
void rangeIn(const VozOvudo* voice, int n, const Bounds& bounds, int& first, int& end);

// Deletes the objects first .. end - 1 of a voice that the selection covers in
// part: one recorded note deletion when its system has only this voice, else
// object by object from the end without re-layout, fillers left alone (under
// the "deleting objects" filler condition only durational objects, and key
// signatures on a harmonic stave).
void deletePartOfVoice(Score& score, const TPos& voicePos, int first, int end);

// Empties (under edit constraint 2) or deletes a wholly covered voice. False,
// with the refusal text as last error, when the voice has to stay.
bool removeWholeVoice(Score& score, const TPos& voicePos);

// Kinds 7 and 8 of a forward selection; they name the step in stepName and answer false on a refusal.
bool deleteLayoutStaves(Score& score, TSelection& sel, QString& stepName);
bool deleteBlock(Score& score, TSelection& sel, QString& stepName);

// The whole deletion of a selection of drawing objects, with its own change
// and step (left open with keepStepOpen). True.
bool deleteDrawObjs(Score& score, TSelection& sel, bool keepStepOpen);

} // namespace ScoreDeletionSteps
