#pragma once

class QMouseEvent;
class RecogView;

// The view's keyboard edits wait for the tone and harmony editing: moving
// selected tones or harmonies with "O"/"P" and the arrows, and inserting a
// tone or a harmony while "I" is held, are not built yet. The view runs its
// key handling through these calls; until the operations exist none of them
// starts, so the keys go on to the widget and nothing changes.

// Where "I" inserts.
enum class KeyInsertTarget { Carpet = 0, Score = 1, HarmonyLane = 2 };

// Moving selected tones by key is not built yet: starts nothing (false).
bool keyEditStartToneMove(RecogView* view);
// Moving selected harmonies by key is not built yet: starts nothing (false).
bool keyEditStartHarmonyMove(RecogView* view);
// One step of a running key move: time steps and semitones for tones, raster
// steps for harmonies. Without a running move nothing happens.
void keyEditToneStep(RecogView* view, int timeSteps, int semitones);
void keyEditHarmonyStep(RecogView* view, int steps);
// Ends a running key move, filing its edit.
void keyEditEndToneMove(RecogView* view);
void keyEditEndHarmonyMove(RecogView* view);

// Inserting tones and harmonies by key is not built yet: nothing can start.
bool keyEditCanInsert();
bool keyEditStartToneInsert(RecogView* view, KeyInsertTarget target);
bool keyEditStartHarmonyInsert(RecogView* view);
// Files a running insert as with a click (false: none ran or it could not
// be filed), or cancels it.
bool keyEditFinishToneInsert(RecogView* view);
bool keyEditFinishHarmonyInsert(RecogView* view);
void keyEditCancelToneInsert(RecogView* view);
void keyEditCancelHarmonyInsert(RecogView* view);
// A mouse move during a running insert.
void keyEditToneInsertMove(RecogView* view, QMouseEvent* e);
void keyEditHarmonyInsertMove(RecogView* view, QMouseEvent* e);
