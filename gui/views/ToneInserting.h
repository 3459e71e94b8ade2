#pragma once

#include "document/RecogTone.h"
#include "music/CFraction.h"
#include "views/LaneGesture.h"

#include <QPointer>
#include <QString>
#include <QVector>

#include <climits>

class QWidget;
class RecogDoc;
class RecogOpTonesDrag;
class RecogView;

// Inserting one tone with the mouse while the key I is held: a tentative
// tone follows the mouse over the tone carpet (the cursor voice, the pitch of
// the row under the mouse, the note value of the note input at the snapped
// position), lives in the document as the open edit step, selected and shown
// on the rhythm time scale, and is sounded on request. commit (a click, O or
// P) files it as "Ton eingeben"; cancel (I released) takes it out again. A
// plain object, created and deleted by the view; GUI thread only.
//
// Where "I" inserts.
enum class KeyInsertTarget { Carpet = 0, Score = 1, HarmonyLane = 2 };

// Modes: 0 over the tone carpet, 1 over the score preview.
class ToneInserting
{
public:
    ToneInserting() = default;
    // An insert whose view or document closed while it ran takes its
    // tentative tone out and gives the cursor back.
    ~ToneInserting();
    ToneInserting(const ToneInserting&) = delete;
    ToneInserting& operator=(const ToneInserting&) = delete;

    void begin(RecogView* view, int mode, QWidget* host);
    // The tentative tone from the mouse position now.
    void updateFromCursor();
    // Writes the tentative state into the open step and the view.
    void apply(bool playFeedback);
    void updateRhythmTScale();
    void playFeedback();
    // Files the insert; false without a tentative tone (the insert goes on).
    bool commit();
    // Takes the tentative tone out and ends the insert.
    void cancel();

    // The status line text for the tentative state.
    QString statusText() const;
    bool isActive() const { return m_running; }

    QPointer<RecogDoc> doc;
    QPointer<RecogView> view;
    int mode = 0;
    QPointer<QWidget> host;
    bool feedback = false;
    QVector<CFraction> snaps;
    int xOffset = INT_MIN;
    int voiceHint = -1;
    RecogOpTonesDrag* op = nullptr;
    bool savedTrackVisible = true;
    QVector<QVector<RecogTone>> origTones;
    bool valid = false;
    int voice = -1;
    RecogTone tone;
    // How many times the tentative tone was sounded (feedback on).
    int feedbackCount = 0;

private:
    void end();

    bool m_running = false;
    lanegesture::Hold m_hold;
};
