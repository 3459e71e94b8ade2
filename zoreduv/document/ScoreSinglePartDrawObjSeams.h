#pragma once

class Stave;
class VozOvudo;

// The drawing-object steps of the single-part view that wait for the note
// objects' own drawing-object moves across voices, which are not built yet.
// Until then the objects stay where they are and nothing ends.

// Removing the auxiliary staves of the single-part view: the voice would drop
// the drawing objects anchored for the auxiliary staves; true when one was dropped.
bool scoreSinglePartDropForeignDrawObjs(VozOvudo* voice);
// Switching the single-part mode: the anchored drawing objects of a wholly
// suppressed stave's voices, or of its suppressed voices, would go to target;
// the number of objects moved.
int scoreSinglePartModeMoveDrawObjs(Stave* stave, bool wholeStave, VozOvudo* target);
