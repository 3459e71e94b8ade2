#pragma once

class QMouseEvent;
class QPoint;
class QWidget;
class RecogView;
class CFraction;

// The view's keyboard edits of harmonies wait for the harmony editing, and
// the tone insert over the score preview waits for the score preview: moving
// selected harmonies with "O"/"P" and the arrows, inserting a harmony while
// "I" is held and finding the voice, position and pitch under the mouse in
// the score preview are not built yet. The view runs its key handling
// through these calls; until the operations exist none of them starts, so
// the keys go on to the widget and nothing changes.

// Where "I" inserts.
enum class KeyInsertTarget { Carpet = 0, Score = 1, HarmonyLane = 2 };

// Moving selected harmonies by key is not built yet: starts nothing (false).
bool keyEditStartHarmonyMove(RecogView* view);
// One step of a running harmony key move, in raster steps. Without a
// running move nothing happens.
void keyEditHarmonyStep(RecogView* view, int steps);
// Ends a running harmony key move, filing its edit.
void keyEditEndHarmonyMove(RecogView* view);

// Inserting harmonies by key is not built yet: nothing can start.
bool keyEditCanInsertHarmony();
bool keyEditStartHarmonyInsert(RecogView* view);
// Files a running harmony insert as with a click (false: none ran or it
// could not be filed), or cancels it.
bool keyEditFinishHarmonyInsert(RecogView* view);
void keyEditCancelHarmonyInsert(RecogView* view);
// A mouse move during a running harmony insert.
void keyEditHarmonyInsertMove(RecogView* view, QMouseEvent* e);

// The score preview is not built yet: a tone insert there finds no voice,
// position or pitch under the mouse (false), so it never has a tentative
// tone, and "I" over the preview starts none.
bool scorePreviewCanInsertTones();
bool scorePreviewToneInputAt(RecogView* view, QWidget* host, const QPoint& pos, int voiceHint, int& voice,
                             CFraction& position, int& pitch);
