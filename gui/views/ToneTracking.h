#pragma once

#include "document/RecogTone.h"
#include "edit/RecogSel.h"
#include "edit/RecogSelTone.h"
#include "music/CFraction.h"
#include "sound/FeedbackTone.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

class QWidget;
class RecogDoc;
class RecogOpTonesDrag;
class RecogView;

// One interactive change of recognised tones from its start to its end:
// moving or copying the selected tones, dragging their beginnings or ends,
// dragging the end of a tone just inserted, or moving the selected tones by
// key. The tone overlay, the score preview and the view's key handling
// create one per gesture, call begin, then move (mouse) or keyStep (keys)
// any number of times, then finish, and delete it. The whole gesture is one
// RecogOpTonesDrag and at most one undo step.
//
// Gesture kinds (mode):
//   0 mouse on the body of a selected tone in the tone carpet: moves
//     beginnings, ends and pitch of the selected tones (Ctrl copies)
//   1 the same in the score preview
//   2 mouse on a tone's beginning: beginnings only
//   3 mouse on a tone's end: ends only
//   4 mouse right after inserting a tone in the carpet: ends and pitch
//   5 the same in the score preview
//   6 keyboard: as 0, in raster steps and semitones
//
// Here the gesture chooses its offsets within the bounds found at the
// beginning; apply turns the offsets into document state, showStatus and
// updateCursor show them (the view's steps). A plain object, GUI thread only.
class ToneTracking
{
public:
    ToneTracking() = default;
    // A gesture that was not finished (its view or document closed while it
    // ran) files its open edit step while the document lives and gives the
    // cursor back; it touches no view.
    ~ToneTracking();
    ToneTracking(const ToneTracking&) = delete;
    ToneTracking& operator=(const ToneTracking&) = delete;

    // Starts the gesture: state, bounds, the open edit step, the blank
    // override cursor, the hidden tone cursor track, the rhythm scale and
    // the first feedback. source is the widget under the mouse (null for
    // kind 6), anchor the tone under the mouse (invalid for kind 6),
    // toggleOnClick a Ctrl-click on a selected tone, alteration the
    // accidental for tones moved by other than whole octaves (0: derived).
    void begin(RecogView* view, int kind, QWidget* source, RecogSelTone anchor, bool toggleOnClick,
               int alteration);
    // Mouse kinds: the offset in pixels since the press chooses new offsets.
    void move(int dx, int dy);
    // Kind 6: timeSteps -1, 0, +1 moves to the next raster step of any
    // selected boundary; pitchSteps in semitones (a step that would leave
    // the pitch range is ignored).
    void keyStep(int timeSteps, int pitchSteps);
    // Files the step, restores cursor, track and rhythm scale, silences the
    // feedback; a Ctrl-click without change toggles the anchor tone.
    void finish();
    // Shows the bars of the selection with the kind's marks on the rhythm
    // time scale.
    void updateRhythmScale();
    // Sounds the tracked tones (when feedback is on).
    void playFeedback();

    // The view's steps: the offsets as document state (telling whether the
    // pitch changed), as status text, as cursor.
    void apply(bool playFeedback);
    // The offsets as status text ("Tonhöhe: +1.  Zeit: +1/4"; border drags
    // only the time).
    QString statusText() const;
    void showStatus();
    void updateCursor();

    // The raster position nearest to p; the later one on a tie, 0 without
    // raster.
    static CFraction nearestSnap(const QVector<CFraction>& raster, CFraction p);
    // The snapped offset of a tone from begin to end moved by g: kind 2
    // snaps its beginning, kinds 3 to 5 its end, the others whichever lands
    // nearer to a raster position (the beginning on a tie). Not yet bounded.
    static CFraction snapDelta(const QVector<CFraction>& raster, CFraction begin, CFraction end, CFraction g,
                               int kind);

    // The undo text finish files for the state now.
    QString description() const;
    bool isActive() const { return op != nullptr; }

    // State; begin sets it, move and keyStep change the offsets, apply
    // writes only moved.
    QPointer<RecogDoc> doc;
    QPointer<RecogView> view;
    int mode = 0;
    QPointer<QWidget> host;
    RecogSelTone anchor;
    bool toggleOnClick = false;
    int alteration = 0;
    bool rhythmic = false;
    bool feedback = false;
    // Raster positions from 0 to the end of the piece, ascending.
    QVector<CFraction> snaps;
    // The gesture's open step, owned by the undo stack; null when not begun
    // or finished.
    RecogOpTonesDrag* op = nullptr;
    bool savedTrackVisible = true;
    QVector<QVector<RecogTone>> origTones;
    RecogSel sel;
    int startX = 0;
    double timeDeltaMin = 0.0;
    double timeDeltaMax = 0.0;
    CFraction deltaMin = CFraction(0, 1);
    CFraction deltaMax = CFraction(0, 1);
    int pitchDeltaMin = 0;
    int pitchDeltaMax = 0;
    bool copy = false;
    double timeDelta = 0.0;
    CFraction delta = CFraction(0, 1);
    int pitchDelta = 0;
    bool moved = false;
    // The tones the last playFeedback sounded.
    QList<FeedbackTone> feedbackTones;

private:
    // Height of one semitone in pixels for the mouse kinds.
    double pitchStepHeight() const;
    void restoreCursor();

    bool m_cursorPushed = false;
};

// The height of one semitone for the drags in the score preview: 7/12 of a
// diatonic step, which is half a staff space; the staff space in pixels is
// staffSpaceMm times the preview zoom at 96 pixels per inch. At least 8
// pixels.
double scorePreviewSemitoneHeight(double staffSpaceMm, double previewZoom);
