#pragma once

#include "views/ManagedObj.h"

#include <QRect>
#include <QVector>

class QWidget;
class RecogDoc;
class RecogView;
class SoundManager;

// One sounding tone of the playback.
struct ToneBlob
{
    double start = 0.0;    // program time (getTime) of the note-on
    int voice = 0;         // global voice index
    int pitch = 60;        // MIDI pitch
    int velocity = 0;      // 0 .. 127
    double toneTime = 0.0; // the tone's start in the document, seconds
    int tone = 0;          // index in the voice's tone list
};

// The playing-tone highlights of the tone carpet: while the transcription
// plays, every sounding tone gets a translucent disc in its voice's colour at
// its start. The disc starts large in proportion to the velocity and shrinks
// exponentially while the tone sounds; it goes at the note-off, and all go
// when playback leaves the playing state (a note-off can get lost around a
// stop). Fed by the sound manager's note signals, animated by the GUI's
// 50 ms timer. No hits, no mouse input.
class ObjToneBlobs : public ManagedObj
{
    Q_OBJECT
public:
    // Connects to the program's sound manager and GUI timer when they exist;
    // the slots may also be called directly.
    ObjToneBlobs(RecogView* view, QWidget* host);

    const QVector<ToneBlob>& toneBlobs() const { return m_toneBlobs; }
    // Showing tones, a recognition display mode, the "Blobs" option and at
    // least one blob.
    bool isVisible() const;
    // Disc centre and radius of blob i at the program time now.
    QPointF blobCenter(int i) const;
    double blobRadius(int i, double now) const;
    // The host area that blob i may cover (whole pixels).
    QRect blobArea(int i) const;

    void paint(QPainter* p, const QRect& clip) override;

    const double minRadiusFactor = 0.5;
    const double maxRadiusFactor = 3.0;
    const double decayRate = -3.0;

public slots:
    void on_noteOn(RecogDoc* pDoc, int nVoice, int nPitch, int nVel, double dTime0, int nTone);
    void on_noteOff(RecogDoc* pDoc, int nVoice, int nPitch);
    void on_timer();
    // Leaving the playing state drops every blob.
    void on_soundStateChanged(int state);

private:
    // The stripe count of blob i's tone (1 when unknown).
    int stripeCount(int i, int* index = nullptr) const;
    void repaintBlob(int i);

    RecogDoc* const m_doc;
    RecogView* const m_view;
    QWidget* const m_host;
    QVector<ToneBlob> m_toneBlobs;
};
