#pragma once

class Stave;
class System;
class VozOvudo;

// The drawing-object steps of switching the single-part mode. No drawing
// object can exist in a score's memory yet, so both do nothing and report
// nothing moved or changed; the drawing-object framework replaces this file.

// Hands the anchored drawing objects of a wholly suppressed stave's voices, or
// of its suppressed voices, to target; the number of objects moved.
int scoreSinglePartModeMoveDrawObjs(Stave* stave, bool wholeStave, VozOvudo* target);
// Recomputes the automatic shapes of the slurs and brackets attached to the
// shown note objects of a system (on) or of all its note objects (off); the
// number of shapes changed.
int scoreSinglePartModeAdjustAutoShapes(System* system, bool on);
