#pragma once

#include "document/RecogHarmonies.h"
#include "music/CFraction.h"
#include "views/LaneGesture.h"

#include <QPointer>
#include <QString>
#include <QVector>

class QWidget;
class RecogDoc;
class RecogOpHarmoniesDrag;
class RecogView;

// Inserting one harmony while the key I is held over the harmony lane: a
// tentative harmony follows the mouse (from the snapped position under it,
// the note value of the note input long, with the chord recognised from the
// tone carpet for that range), lives in the document as the open edit step,
// selected and shown on the rhythm time scale. commit (a click, O or P) files
// it as "Harmonie eingeben"; cancel (I released) takes it out again. A plain
// object, created and deleted by the view; GUI thread only.
class HarmonyInserting
{
public:
    HarmonyInserting() = default;
    // An insert whose view or document closed while it ran takes its
    // tentative harmony out and gives the cursor back.
    ~HarmonyInserting();
    HarmonyInserting(const HarmonyInserting&) = delete;
    HarmonyInserting& operator=(const HarmonyInserting&) = delete;

    void begin(RecogView* view, QWidget* host);
    // The tentative harmony from the mouse position now.
    void updateFromCursor();
    void apply();
    void updateRhythmTScale();
    // Files the insert; false without a tentative harmony (the insert goes
    // on).
    bool commit();
    void cancel();

    bool isActive() const { return m_running; }

    QPointer<RecogDoc> doc;
    QPointer<RecogView> view;
    QPointer<QWidget> host;
    QVector<CFraction> snaps;
    RecogOpHarmoniesDrag* op = nullptr;
    bool savedTrackVisible = true;
    QVector<RecogHarmony> origHarmonies;
    bool valid = false;
    RecogHarmony harmony;

private:
    void end();

    bool m_running = false;
    lanegesture::Hold m_hold;
};
