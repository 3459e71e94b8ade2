// The view's presentation state: taken from one view, applied to another,
// and carried through a saved and reopened project.

#include "ViewTestDoc.h"

#include "settings/RecogViewGuiData.h"
#include "serializer/CSerializer.h"
#include "scrollzoom/ScrollZoomWidget.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using viewtest::makeDoc;
using viewtest::makeView;

namespace {

// Puts a view into a state that differs from a new view's in every part.
void changeEverything(RecogView& view)
{
    // Mode 4 is visited between two settings of mode 2, so the current mode ends as 2 and the last
    // audio-edit mode as 4. Two different values show a restore that mixes them up.
    view.setDisplayMode(2);
    view.setDisplayMode(4); // last audio-edit mode 4
    view.setDisplayMode(2);
    // All three values lie inside the limits that setIntensity clamps to, so the view stores them
    // exactly as given and the later comparison can be exact.
    view.setIntensity(0, 250.0, false);
    view.setIntensity(1, 0.3, false);
    view.setIntensity(2, 0.6, false);
    RecogViewSettings s = view.viewSettings();
    s.showBackgr = true;
    s.showTones = true;
    s.onsets = true;
    s.voiceSel = VoiceSel(VoiceSel::Custom, { true, false, true });
    s.raster = RhythmRaster(8, true);
    view.setViewSettings(s);
    SoundSettings snd;
    snd.waveMidi = 25;
    snd.tempo = 0.8;
    view.setSoundSettings(snd);
    ToneEditSettings te;
    te.syncQuant = false;
    view.setToneEditSettings(te);
    RecogSel sel;
    sel.setTones({ RecogSelTone{ 0, 2 }, RecogSelTone{ 1, 1 } });
    sel.anchorVoice = 1;
    view.setSelection(sel, false);
    // The zooms come before the scroll positions, so that the positions set below have the last
    // word on where each axis stands.
    view.setZoom(RecogView::ZoomTime, 2.5);
    view.setZoom(RecogView::ZoomPitch, 1.5);
    view.scrollZoomWidget(RecogView::ZoomTime)->setX1(300.0);
    view.scrollZoomWidget(RecogView::ZoomPitch)->setX1(120.0);
    RecogViewAnimSettings anim = view.animSettings();
    anim.introPlayed = true;
    view.setAnimSettings(anim);
    // The layout's deferred steps.
    EXPECT_TRUE(viewtest::settleLayout(&view));
}

// Compares through the getters, with a as the expected side. The checks are non-fatal, so one run
// reports each part that differs. Scroll positions settle late, so call waitForScrollPositions
// first.
void expectSameState(RecogView& a, RecogView& b)
{
    EXPECT_EQ(b.displayMode(), a.displayMode());
    EXPECT_EQ(b.lastAudioEditMode(), a.lastAudioEditMode());
    for (int k = 0; k < RecogView::IntensityKindCount; ++k)
        EXPECT_DOUBLE_EQ(b.intensity(k), a.intensity(k)) << k;
    EXPECT_EQ(b.viewSettings(), a.viewSettings());
    EXPECT_EQ(b.soundSettings(), a.soundSettings());
    EXPECT_EQ(b.toneEditSettings(), a.toneEditSettings());
    EXPECT_EQ(b.selection().selTones, a.selection().selTones);
    EXPECT_EQ(b.selection().anchorVoice, a.selection().anchorVoice);
    EXPECT_EQ(b.mainRowStretch(), a.mainRowStretch());
    EXPECT_EQ(b.scoreRowStretch(), a.scoreRowStretch());
    for (int k = 0; k < RecogView::ZoomKindCount; ++k) {
        EXPECT_DOUBLE_EQ(b.zoomFactorOf(k), a.zoomFactorOf(k)) << k;
        EXPECT_NEAR(b.scrollZoomWidget(k)->x1(), a.scrollZoomWidget(k)->x1(), 1e-9) << k;
    }
    EXPECT_EQ(b.animSettings().introPlayed, a.animSettings().introPlayed);
}

// The restored scroll positions follow a moment after the zooms (the
// layout's deferred steps); on a busy machine that moment can be long.
void waitForScrollPositions(RecogView& a, RecogView& b)
{
    QElapsedTimer timer;
    timer.start();
    // Reads the widgets anew on each call, since the positions change while qWait runs the event
    // loop. The tolerance equals the one in expectSameState, so a successful wait also satisfies
    // that check.
    auto same = [&] {
        for (int k = 0; k < RecogView::ZoomKindCount; ++k) {
            if (std::abs(b.scrollZoomWidget(k)->x1() - a.scrollZoomWidget(k)->x1()) > 1e-9)
                return false;
        }
        return true;
    };
    // This first wait is unconditional: the positions could agree by chance before the deferred
    // steps have run, and move afterwards.
    QTest::qWait(120);
    // After 20 seconds the loop gives up without failing. The caller's expectSameState then names
    // the axis that is still off.
    while (!same() && timer.elapsed() < 20000)
        QTest::qWait(20);
}

} // namespace

TEST(RecogViewState, GuiDataRestoresTheView)
{
    auto doc = makeDoc();
    auto a = makeView(doc.get());
    changeEverything(*a);
    // The record is unpacked and checked on its own first, so a fault in taking the state shows up
    // apart from a fault in applying it.
    const RecogViewGuiData d = RecogViewGuiData::fromVariant(a->guiData());
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.displayMode, 2);
    EXPECT_EQ(d.lastAudioEditMode, 4);
    // One zoom factor and one scroll position for each of time, pitch, frequency and score, and
    // one value per intensity kind.
    EXPECT_EQ(d.zooms.size(), 4);
    EXPECT_EQ(d.intensities.size(), 3);
    EXPECT_EQ(d.scrollPositions.size(), 4);

    // The second view shows the same document, so the selected tones and voices exist there too.
    auto b = makeView(doc.get());
    b->setGuiData(a->guiData());
    waitForScrollPositions(*a, *b);
    expectSameState(*a, *b);
}

TEST(RecogViewState, ThroughTheProjectsVariantForm)
{
    // The project keeps the state as a variant in its body (the reopening of
    // a real project is checked by the end-to-end test of the window).
    auto doc = makeDoc();
    auto a = makeView(doc.get());
    changeEverything(*a);
    // A custom type inside a variant has to be registered before the variant is written or read
    // back, hence the call ahead of both blocks.
    RecogViewGuiData::registerMetaType();
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        // The second argument gives the direction, true for writing and false for reading;
        // serVariant serves both. The block ends the writing stream before body is read.
        CSerializer ser(out, true, true);
        QVariant gui = a->guiData();
        ser.serVariant(gui);
    }
    QVariant read;
    {
        QDataStream in(body);
        CSerializer ser(in, false, true);
        ser.serVariant(read);
        // A stream that ran past its end or met corrupt data is no longer Ok. Going on would only
        // compare a half-read state.
        ASSERT_EQ(in.status(), QDataStream::Ok);
    }
    auto b = makeView(doc.get());
    b->setGuiData(read);
    waitForScrollPositions(*a, *b);
    expectSameState(*a, *b);
}

TEST(RecogViewState, DamagedValuesFromAProjectAreRepaired)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    // Starts from the view's own valid record, so that only the fields overwritten below are
    // damaged.
    RecogViewGuiData d = RecogViewGuiData::fromVariant(view->guiData());
    d.displayMode = 7;
    // In the order time, pitch, frequency, score: not a number, negative and zero each fall back
    // to 1.0, while the usable 3.0 is kept.
    d.zooms = { std::numeric_limits<double>::quiet_NaN(), -2.0, 0.0, 3.0 };
    // Infinity ends at the lower limit 0.1, unlike a merely too large number, which setIntensity
    // clamps to 10000.
    d.intensities = { std::numeric_limits<double>::infinity(), 0.5, 0.2 };
    d.mainRowStretch = 0;
    d.scoreRowStretch = -4;
    // 12 is not a power of two; the view is expected to end with 16.
    d.viewSettings.raster.denominator = 12;
    view->setGuiData(QVariant::fromValue(d));
    EXPECT_EQ(view->displayMode(), 1);
    EXPECT_DOUBLE_EQ(view->zoomFactorOf(RecogView::ZoomTime), 1.0);
    EXPECT_DOUBLE_EQ(view->zoomFactorOf(RecogView::ZoomPitch), 1.0);
    EXPECT_DOUBLE_EQ(view->zoomFactorOf(RecogView::ZoomFrq), 1.0);
    EXPECT_DOUBLE_EQ(view->zoomFactorOf(RecogView::ZoomScore), 3.0);
    EXPECT_DOUBLE_EQ(view->intensity(0), 0.1);
    EXPECT_DOUBLE_EQ(view->intensity(1), 0.5);
    EXPECT_EQ(view->mainRowStretch(), 1);
    EXPECT_EQ(view->scoreRowStretch(), 1);
    EXPECT_EQ(view->viewSettings().raster.denominator, 16);
}

TEST(RecogViewState, RecordWithoutViewStateRevealsAtDefaultIntensities)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    RecogViewGuiData d;
    d.valid = true;
    d.wizardKnown = false;
    d.introPlayed = true;
    // A probe: had the record been applied as a full view state, the mode would change from 1 to
    // 2.
    d.displayMode = 2;
    view->setGuiData(QVariant::fromValue(d));
    EXPECT_EQ(view->displayMode(), 1); // not applied without the view state
    EXPECT_TRUE(view->animSettings().complete);
    EXPECT_TRUE(view->animSettings().introPlayed);
    // The revealed intensities are 100 and 0.4, not the 0.1 and 0.0 at which a newly constructed
    // view starts.
    EXPECT_DOUBLE_EQ(view->intensity(0), 100.0);
    EXPECT_DOUBLE_EQ(view->intensity(2), 0.4);
}
