#pragma once

#include <QRectF>

class TSelection;
class ZoreduvViewImpl;

// The scene rectangle of the item a selection stands on (the note object's
// item, the syllable of its verse in lyrics mode, its graphic objects on the
// page, or the end of its voice), relative to the page origin, for bringing
// the selection into view. The item builders of the score pages own those
// items; until they exist no rectangle is known (an invalid one), and a
// selection is brought into view by its cursor rectangle alone.
QRectF viewSelectionItemRect(ZoreduvViewImpl* view, const TSelection& sel, int page);
