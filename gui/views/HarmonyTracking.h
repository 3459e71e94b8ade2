#pragma once

#include "document/RecogHarmonies.h"
#include "edit/RecogSel.h"
#include "music/CFraction.h"

#include <QPointer>
#include <QString>
#include <QVector>

class QWidget;
class RecogDoc;
class RecogOpHarmoniesDrag;
class RecogView;

// One interactive change of the harmony track from its start to its end:
// moving or copying the selected harmonies, dragging a harmony's begin or
// end, dragging the end of a harmony just inserted (its chord recognised
// anew at every step), or moving the selection with the arrow keys while O or
// P is held. The harmony lane and the view's key handling create one per
// gesture, call begin, then move (mouse) or keyMove (keys) any number of
// times, then finish, and delete it. The whole gesture is one
// RecogOpHarmoniesDrag and at most one undo step; overlaps are resolved in
// favour of the dragged harmonies.
//
// Modes: 0 move or copy (Ctrl) the selection, 1 the begin border, 2 the end
// border, 3 the end of a harmony just inserted, 4 keyboard move.
class HarmonyTracking
{
public:
    HarmonyTracking() = default;
    // A gesture that was not finished (its view or document closed while it
    // ran) files its open step and gives the cursor back.
    ~HarmonyTracking();
    HarmonyTracking(const HarmonyTracking&) = delete;
    HarmonyTracking& operator=(const HarmonyTracking&) = delete;

    void begin(RecogView* view, int mode, QWidget* host, int grabbed, bool toggleOnClick);
    // Mouse step: dx pixels since the press, in content coordinates.
    void move(int dx);
    // Keyboard step: -1 left, +1 right, 0 the offset as it is.
    void keyMove(int direction);
    void apply();
    void updateCursor();
    void updateRhythmTScale();
    // Files the step; a Ctrl-click without movement toggles the grabbed
    // harmony in the selection.
    void finish();

    // The undo text finish files.
    QString description() const;
    // The status text of the offset ("Zeit: +1/4").
    QString statusText() const;
    bool isActive() const { return op != nullptr; }

    QPointer<RecogDoc> doc;
    QPointer<RecogView> view;
    int mode = 0;
    QPointer<QWidget> host;
    int grabbed = -1;
    bool toggleOnClick = false;
    QVector<CFraction> snaps;
    // The open step, owned by the undo stack; null before begin and after
    // finish.
    RecogOpHarmoniesDrag* op = nullptr;
    bool savedTrackVisible = true;
    QVector<RecogHarmony> origHarmonies;
    RecogSel sel;
    int startX = 0;
    CFraction deltaMin = CFraction(0, 1);
    CFraction deltaMax = CFraction(0, 1);
    bool copy = false;
    CFraction delta = CFraction(0, 1);
    bool moved = false;

private:
    void restoreCursor();

    bool m_cursorPushed = false;
};
