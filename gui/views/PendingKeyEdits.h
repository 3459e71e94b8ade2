#pragma once

class QPoint;
class QWidget;
class RecogView;
class CFraction;

// The tone insert over the score preview waits for the score preview:
// finding the voice, position and pitch under the mouse in the score preview
// is not built yet. The view runs its key handling through these calls;
// until the preview exists "I" over it starts nothing.

// Where "I" inserts.
enum class KeyInsertTarget { Carpet = 0, Score = 1, HarmonyLane = 2 };

// The score preview is not built yet: a tone insert there finds no voice,
// position or pitch under the mouse (false), so it never has a tentative
// tone, and "I" over the preview starts none.
bool scorePreviewCanInsertTones();
bool scorePreviewToneInputAt(RecogView* view, QWidget* host, const QPoint& pos, int voiceHint, int& voice,
                             CFraction& position, int& pitch);
