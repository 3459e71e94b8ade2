// The playing-tone highlights on the tone carpet: which note signals make
// and remove blobs, their disc size over time, and when they are drawn.

#include "OverlayTestView.h"

#include "tools/Tools.h"
#include "views/overlays/ObjToneBlobs.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace tonebloboverlaytest {

using overlaypaint::PaintItem;
using overlaypaint::PaintRecorder;
using overlaytest::OverlayView;

// The discs the carpet paints (ellipses), in painting order.
QVector<PaintItem> paintedDiscs(const OverlayView& v)
{
    PaintRecorder rec(v.carpet->size());
    v.render(rec);
    return rec.ofKind(PaintItem::Ellipse);
}

struct NoteEvent
{
    bool on;
    bool ownDoc;
    int voice;
    int pitch;
    int velocity;
};

struct NoteCase
{
    const char* name;
    QVector<NoteEvent> events;
    // (voice, pitch, velocity) of the blobs left, in order.
    QVector<QVector<int>> left;
};

TEST(ToneBlobs, NoteSignalsAddAndRemoveBlobs)
{
    const QVector<NoteCase> cases = {
        { "two note-ons of one pitch, one note-off removes the older",
          { { true, true, 0, 67, 50 }, { true, true, 0, 67, 90 }, { false, true, 0, 67, 0 } },
          { { 0, 67, 90 } } },
        { "a note-off without a blob changes nothing",
          { { true, true, 0, 67, 50 }, { false, true, 0, 68, 0 }, { false, true, 1, 67, 0 } },
          { { 0, 67, 50 } } },
        { "another document's signals are ignored",
          { { true, false, 0, 67, 50 }, { true, true, 1, 60, 70 }, { false, false, 1, 60, 0 } },
          { { 1, 60, 70 } } },
        { "note-offs go by voice and pitch",
          { { true, true, 0, 67, 50 }, { true, true, 1, 60, 70 }, { true, true, 2, 48, 30 },
            { false, true, 1, 60, 0 } },
          { { 0, 67, 50 }, { 2, 48, 30 } } },
    };
    OverlayView v;
    auto other = viewtest::makeDoc();
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        ObjToneBlobs blobs(v.view.get(), v.carpet);
        for (const NoteEvent& e : c.events) {
            RecogDoc* d = e.ownDoc ? v.doc.get() : other.get();
            if (e.on)
                blobs.on_noteOn(d, e.voice, e.pitch, e.velocity, 0.5, 0);
            else
                blobs.on_noteOff(d, e.voice, e.pitch);
        }
        QVector<QVector<int>> left;
        for (const ToneBlob& b : blobs.toneBlobs())
            left.append({ b.voice, b.pitch, b.velocity });
        EXPECT_EQ(left, c.left);
    }
}

TEST(ToneBlobs, RadiusShrinksFromVelocitySizeTowardsTheSmallest)
{
    OverlayView v;
    ObjToneBlobs* blobs = v.carpet->objToneBlobs();
    // Voice 0's tone 1 (71 from 1/4) has no same-pitch neighbour: one stripe.
    blobs->on_noteOn(v.doc.get(), 0, 71, 127, 0.5, 1);
    blobs->on_noteOn(v.doc.get(), 0, 72, 64, 1.0, 2);
    const double h = v.view->semitoneHeight();
    const double rMin = h * 0.5;
    const double rMax = h * 3.0;
    const double start0 = blobs->toneBlobs().at(0).start;
    const double start1 = blobs->toneBlobs().at(1).start;
    EXPECT_NEAR(blobs->blobRadius(0, start0), rMax, 1e-9);
    EXPECT_NEAR(blobs->blobRadius(0, start0 + 1.0), std::exp(-3.0) * (rMax - rMin) + rMin, 1e-9);
    EXPECT_NEAR(blobs->blobRadius(1, start1), 64.0 / 127.0 * (rMax - rMin) + rMin, 1e-9);
    EXPECT_NEAR(blobs->blobRadius(1, start1 + 1.0), std::exp(-3.0) * 64.0 / 127.0 * (rMax - rMin) + rMin, 1e-9);
    // The centre: the tone's start plus the smallest radius, the pitch row's
    // middle.
    const QPointF c = blobs->blobCenter(0);
    EXPECT_NEAR(c.x(), v.view->timeToPix(0.5, true) + rMin, 1e-9);
    EXPECT_NEAR(c.y(), v.view->pitchToY(71), 1e-9);
}

TEST(ToneBlobs, DrawnOnlyForVoicesOfTheTableAndWhileShown)
{
    OverlayView v;
    ObjToneBlobs* blobs = v.carpet->objToneBlobs();
    const int voices = v.doc->voiceTable().voiceCount();
    blobs->on_noteOn(v.doc.get(), 0, 71, 100, 0.5, 1);
    // A voice outside the table: listed, never drawn.
    blobs->on_noteOn(v.doc.get(), voices, 60, 100, 0.5, 0);
    // A tone index outside the voice's list: drawn in the whole pitch row.
    blobs->on_noteOn(v.doc.get(), 1, 62, 100, 2.0, 99);
    ASSERT_EQ(blobs->toneBlobs().size(), 3);

    QVector<PaintItem> discs = paintedDiscs(v);
    ASSERT_EQ(discs.size(), 2);
    const QVector<QColor>& colours = v.doc->voiceTable().voiceColors();
    for (int i = 0; i < 2; ++i) {
        QColor c = colours.at(i == 0 ? 0 : 1);
        c.setAlpha(100);
        EXPECT_EQ(discs.at(i).brush.color(), c);
        EXPECT_EQ(discs.at(i).pen.style(), Qt::NoPen);
        EXPECT_TRUE(discs.at(i).antialiased);
    }
    EXPECT_NEAR(discs.at(1).rect.center().y(), v.view->pitchToY(62), 0.5);
    EXPECT_NEAR(discs.at(1).rect.center().x(), v.view->timeToPix(2.0, true) + v.view->semitoneHeight() * 0.5, 0.5);

    // Switched off in the tone display options: hidden, still listed;
    // switched on again: drawn at the size they have shrunk to by now.
    RecogViewSettings s = v.view->viewSettings();
    s.blobs = false;
    v.view->setViewSettings(s);
    EXPECT_TRUE(paintedDiscs(v).isEmpty());
    EXPECT_EQ(blobs->toneBlobs().size(), 3);
    QTest::qWait(100);
    s.blobs = true;
    v.view->setViewSettings(s);
    const double before = blobs->blobRadius(0, getTime());
    discs = paintedDiscs(v);
    const double after = blobs->blobRadius(0, getTime());
    ASSERT_EQ(discs.size(), 2);
    const double drawn = discs.at(0).rect.width() / 2.0;
    EXPECT_LE(drawn, before + 1e-9);
    EXPECT_GE(drawn, after - 1e-9);
    EXPECT_LT(drawn, v.view->semitoneHeight() * 3.0 * 100.0 / 127.0);

    // A voice filtered out of the tone boxes shows no discs either.
    s.voiceSel = VoiceSel(VoiceSel::Custom, { false, false, true });
    v.view->setViewSettings(s);
    EXPECT_TRUE(paintedDiscs(v).isEmpty());
}

TEST(ToneBlobs, DroppedWhenPlaybackLeavesThePlayingState)
{
    OverlayView v(true);
    ObjToneBlobs* blobs = v.carpet->objToneBlobs();
    ASSERT_TRUE(v.sound->setSoundState(SoundManager::SoundPlay)) << v.sound->lastError().toStdString();
    // Whatever the player sounds, two blobs of pitches the document does not
    // hold are there.
    blobs->on_noteOn(v.doc.get(), 0, 90, 100, 0.5, 1);
    blobs->on_noteOn(v.doc.get(), 1, 30, 100, 1.0, 1);
    EXPECT_GE(blobs->toneBlobs().size(), 2);
    ASSERT_TRUE(v.sound->setSoundState(SoundManager::SoundStop));
    // Note-offs still queued from the player find nothing to remove.
    QApplication::processEvents();
    EXPECT_TRUE(blobs->toneBlobs().isEmpty());
    EXPECT_TRUE(paintedDiscs(v).isEmpty());
}

} // namespace tonebloboverlaytest
