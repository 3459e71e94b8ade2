// The transcription view: layout per display mode, its records' setters,
// the presentation state and the document it follows.

#include "ViewTestDoc.h"

#include "settings/RecogViewGuiData.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "bars/TitleWidget.h"
#include "views/ObjManagerInst.h"
#include "views/AbstractView.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using viewtest::makeDoc;
using viewtest::makeView;

namespace {

QString titleOf(RecogView& view, int i)
{
    return view.titleWidget(i)->titleLabel()->text();
}

QString currentPage(RecogView& view, const char* stack)
{
    // A missing stack or an empty one gives an empty string, so the comparison with a page name
    // fails instead of the test crashing.
    auto* s = view.findChild<QStackedWidget*>(QLatin1String(stack));
    return s && s->currentWidget() ? s->currentWidget()->objectName() : QString();
}

bool visible(RecogView& view, const char* name)
{
    // isVisibleTo tells whether the widget would show if the view did, so the answer doesn't
    // depend on the view being on the screen.
    QWidget* w = view.child(name);
    return w && w->isVisibleTo(&view);
}

} // namespace

TEST(RecogView, LayoutPerDisplayModeAndTempoCurve)
{
    struct Case {
        int mode;
        bool tempoCurve;
        bool pitchStrip, harmonies, beats, toneActions;
        const char* scalePage;
        const char* mainPage;
        const char* yBar;
        const char* title;
        const char* scaleTitle;
    };
    // The tempo curve replaces the tone scale only in mode 0: the rows for modes 1 and 3 have it
    // switched on and still expect toneScaleWidget. Beats show in mode 0 alone, the tone actions
    // in modes 1 and 2, and mode 4 swaps all three stacks to their spectrum pages.
    const Case cases[] = {
        { 0, false, false, false, true, false, "toneScaleWidget", "toneWidget", "pitchBar", "Tonteppich und Schläge", "Tonhöhe" },
        { 0, true, false, false, true, false, "tempoScaleWidget", "toneWidget", "pitchBar", "Tonteppich und Schläge", "Tempo" },
        { 1, false, true, true, false, true, "toneScaleWidget", "toneWidget", "pitchBar", "Tonteppich und Tonkästchen", "Tonhöhe" },
        { 1, true, true, true, false, true, "toneScaleWidget", "toneWidget", "pitchBar", "Tonteppich und Tonkästchen", "Tonhöhe" },
        { 2, false, false, true, false, true, "toneScaleWidget", "toneWidget", "pitchBar", "Tonteppich und Tonkästchen", "Tonhöhe" },
        { 3, true, false, false, false, false, "toneScaleWidget", "toneWidget", "pitchBar", "Tonteppich", "Tonhöhe" },
        { 4, false, false, false, false, false, "specScaleWidget", "specWidget", "frqBar", "Spektrum", "Frequenz" },
    };
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    // One view runs through all rows, so each row also checks that nothing is left over from the
    // layout before it.
    for (const Case& c : cases) {
        view->setDisplayMode(c.mode);
        RecogViewSettings s = view->viewSettings();
        s.tempoCurve = c.tempoCurve;
        view->setViewSettings(s);
        const QString at = QStringLiteral("mode %1 tempo %2").arg(c.mode).arg(c.tempoCurve);
        EXPECT_EQ(visible(*view, "tonePitchWidget"), c.pitchStrip) << qPrintable(at);
        EXPECT_EQ(view->titleWidget(2)->isVisibleTo(view.get()), c.pitchStrip) << qPrintable(at);
        EXPECT_EQ(visible(*view, "harmonyWidget"), c.harmonies) << qPrintable(at);
        EXPECT_EQ(visible(*view, "harmonyLWidget"), c.harmonies) << qPrintable(at);
        EXPECT_EQ(visible(*view, "beatWidget"), c.beats) << qPrintable(at);
        EXPECT_EQ(visible(*view, "beatRWidget"), c.beats) << qPrintable(at);
        EXPECT_TRUE(visible(*view, "scoreWidget")) << qPrintable(at);
        EXPECT_EQ(currentPage(*view, "scaleStack"), QLatin1String(c.scalePage)) << qPrintable(at);
        EXPECT_EQ(currentPage(*view, "mainStack"), QLatin1String(c.mainPage)) << qPrintable(at);
        EXPECT_EQ(currentPage(*view, "yBarStack"), QLatin1String(c.yBar)) << qPrintable(at);
        // The titles contain umlauts and need UTF-8 decoding; the object names above are plain
        // ASCII, for which QLatin1String is enough.
        EXPECT_EQ(titleOf(*view, 0), QString::fromUtf8(c.title)) << qPrintable(at);
        EXPECT_EQ(titleOf(*view, 1), QString::fromUtf8(c.scaleTitle)) << qPrintable(at);
        for (int a : { RecogView::ActShowTones, RecogView::ActShowVoices, RecogView::ActShowHarmonies })
            EXPECT_EQ(view->action(a)->isVisible(), c.toneActions) << qPrintable(at) << " action " << a;
        EXPECT_EQ(view->action(RecogView::ActShowBackgr)->text(),
                  c.mode == 4 ? QStringLiteral("Anzeige &Spektrum") : QStringLiteral("Anzeige &Tonteppich"));
    }
    // Beat strip in every mode with beatsAlwaysEditable.
    view->setDisplayMode(2);
    // The table above expects no beat strip in mode 2, so its appearance here can only come from
    // the flag.
    RecogViewSettings s = view->viewSettings();
    s.beatsAlwaysEditable = true;
    view->setViewSettings(s);
    EXPECT_TRUE(visible(*view, "beatWidget"));
}

TEST(RecogView, DisplayModeChanges)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    // Connected after the view is set up, so that only the changes made by this test are counted.
    QSignalSpy modes(view.get(), &RecogView::si_displayModeChanged);
    int sels = 0;
    QObject::connect(view.get(), &RecogView::si_selectionChanged, [&sels] { ++sels; });

    // The current mode again: nothing.
    view->setDisplayMode(1);
    EXPECT_EQ(modes.count(), 0);
    EXPECT_EQ(sels, 0);

    // A tone selection in mode 1, then mode 0: tone actions hidden, beat strip
    // shown, bar and beat lines on, the tones dropped.
    RecogSel sel;
    sel.setTones({ RecogSelTone{ 0, 1 } });
    view->setSelection(sel, false);
    // Without a tone selection at this point, the empty selection expected after the switch to
    // mode 0 would prove nothing.
    ASSERT_TRUE(view->selection().isTones());
    RecogViewSettings s = view->viewSettings();
    // Both are switched off first, so that finding them on afterwards shows that mode 0 turned
    // them on itself.
    s.barLines = false;
    s.beatLines = false;
    view->setViewSettings(s);
    view->setDisplayMode(0);
    EXPECT_EQ(modes.count(), 1);
    EXPECT_FALSE(view->action(RecogView::ActShowTones)->isVisible());
    EXPECT_TRUE(visible(*view, "beatWidget"));
    EXPECT_TRUE(view->viewSettings().barLines);
    EXPECT_TRUE(view->viewSettings().beatLines);
    EXPECT_TRUE(view->viewSettings().showBeat);
    EXPECT_TRUE(view->selection().isEmpty());

    // Audio-edit modes become the last audio-edit mode.
    view->setDisplayMode(4);
    view->setDisplayMode(1);
    // The return to mode 1 leaves the value alone: it still names mode 4, not the mode shown now.
    EXPECT_EQ(view->lastAudioEditMode(), 4);
    EXPECT_FALSE(view->canEdit() && view->displayMode() != 1);
}

TEST(RecogView, ActionsWhileAnOverlayTracks)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    const RecogViewSettings before = view->viewSettings();
    // The flag is static and outlives the view. It has to be cleared again below, or toggles would
    // go on being ignored in whatever runs next.
    ObjManagerInst::setKeyTracking(true);
    for (int a : { RecogView::ActShowBackgr, RecogView::ActShowBeat, RecogView::ActShowTones,
                   RecogView::ActShowHarmonies }) {
        QAction* act = view->action(a);
        const bool checked = act->isChecked();
        // trigger flips a checkable action's own check mark before any handler runs. The unchanged
        // mark checked next therefore means that the view has set it back, keeping the mark in
        // step with the settings.
        act->trigger();
        EXPECT_EQ(act->isChecked(), checked) << a;
    }
    ObjManagerInst::setKeyTracking(false);
    EXPECT_EQ(view->viewSettings(), before);
    // Without tracking the toggle reaches the settings.
    view->action(RecogView::ActShowBeat)->trigger();
    EXPECT_EQ(view->viewSettings().showBeat, !before.showBeat);
}

TEST(RecogView, SettersClampAndFilter)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());

    struct Intens {
        int kind;
        double value;
        double stored;
    };
    // Kind 0 is held between 0.1 and 10000, kind 2 between 0 and 1, and kind 1 has the lower limit
    // 0.2. A value inside the limits, such as 0.5 for kind 1, is stored unchanged.
    const Intens intens[] = { { 0, 20000.0, 10000.0 }, { 0, 0.0, 0.1 }, { 1, 0.1, 0.2 }, { 1, 0.5, 0.5 },
                              { 2, -1.0, 0.0 }, { 2, 2.0, 1.0 } };
    for (const Intens& c : intens) {
        view->setIntensity(c.kind, c.value, false);
        EXPECT_DOUBLE_EQ(view->intensity(c.kind), c.stored) << c.kind << " " << c.value;
    }
    QSignalSpy intensSpy(view.get(), &RecogView::si_intensityChanged);
    // The last row of the table left kind 2 at 1.0, so this sets the value it already has and must
    // not signal.
    view->setIntensity(2, 1.0, false);
    EXPECT_EQ(intensSpy.count(), 0);
    // The slider mapping: logarithmic for the background, linear otherwise.
    EXPECT_EQ(RecogView::intensityToSlider(0, 0.1), 0);
    // The slider's 200 steps cover the five decades from 0.1 to 10000, 40 steps each. 100 lies
    // three decades above 0.1, hence 120; step 100 is two and a half decades up, 0.1 times 10 to
    // the 2.5, about 31.62.
    EXPECT_EQ(RecogView::intensityToSlider(0, 10000.0), 200);
    EXPECT_EQ(RecogView::intensityToSlider(0, 100.0), 120);
    EXPECT_NEAR(RecogView::sliderToIntensity(0, 100), 31.6228, 1e-3);
    // Linear from 0.2 to 1.0: step 100 of 200 is halfway, 0.6. Kind 2 runs from 0 to 1, so 0.4 is
    // step 80.
    EXPECT_DOUBLE_EQ(RecogView::sliderToIntensity(1, 100), 0.6);
    EXPECT_EQ(RecogView::intensityToSlider(2, 0.4), 80);

    QSignalSpy lineSpy(view.get(), &RecogView::si_lightingTimeLineChanged);
    view->setLightingTimeLine(4.0, true);
    EXPECT_EQ(view->lightingTime(), 4.0);
    view->setLightingTimeLine(11.0, false); // beyond the duration
    // A time outside the piece is stored as -1, which stands for no line.
    EXPECT_EQ(view->lightingTime(), -1.0);
    // Fatal, because the next line reads the second emission and would be out of range without it.
    ASSERT_EQ(lineSpy.count(), 2);
    // The third argument carries the time before the change, here the 4.0 set first.
    EXPECT_EQ(lineSpy.at(1).at(2).toDouble(), 4.0);
    // A negative time also becomes -1. The line is already gone, so there is no change and no
    // third signal.
    view->setLightingTimeLine(-3.0, false);
    EXPECT_EQ(lineSpy.count(), 2);

    QSignalSpy editSpy(view.get(), &RecogView::si_toneEditSettingsChanged);
    view->setToneEditSettings(ToneEditSettings());
    EXPECT_EQ(editSpy.count(), 0);
    ToneEditSettings off;
    off.syncQuant = false;
    view->setToneEditSettings(off);
    EXPECT_EQ(editSpy.count(), 1);
    QSignalSpy soundSpy(view.get(), &RecogView::si_soundSettingsChanged);
    view->setSoundSettings(view->soundSettings());
    // Unlike the tone edit settings above, sound settings are announced even when they equal the
    // current ones, so receivers must cope with repeated values.
    EXPECT_EQ(soundSpy.count(), 1); // always
}

TEST(RecogView, NewViewStartsHiddenForTheIntroduction)
{
    auto doc = makeDoc();
    doc->voiceTable(); // pool of the project
    // Constructed directly, so that the checks below see what the constructor itself leaves
    // behind.
    RecogView view(doc.get());
    EXPECT_FALSE(view.viewSettings().showBackgr);
    EXPECT_FALSE(view.viewSettings().showBeat);
    EXPECT_FALSE(view.viewSettings().showTones);
    EXPECT_EQ(view.animSettings(), RecogViewAnimSettings::hidden());
    EXPECT_EQ(view.viewSettings().instrColors, RecogViewSettings::defaultInstrColors(doc->instrPool()));
    EXPECT_EQ(view.displayMode(), 1);
    // Background and tones start at the lowest values their setters allow, 0.1 and 0.0.
    EXPECT_DOUBLE_EQ(view.intensity(0), 0.1);
    EXPECT_DOUBLE_EQ(view.intensity(1), 0.7);
    EXPECT_DOUBLE_EQ(view.intensity(2), 0.0);

    // An invalid record restores nothing but the introduction state.
    QSignalSpy settingsSpy(&view, &RecogView::si_viewSettingsChanged);
    view.setGuiData(QVariant::fromValue(RecogViewGuiData()));
    EXPECT_EQ(settingsSpy.count(), 0);
    EXPECT_EQ(view.displayMode(), 1);
    EXPECT_FALSE(view.animSettings().introPlayed);
    // A variant of an entirely different type must be handled like the invalid record above: no
    // settings signal and no exception.
    view.setGuiData(QVariant(42));
    EXPECT_EQ(settingsSpy.count(), 0);
}

TEST(RecogView, CreateViewByDocumentKind)
{
    auto doc = makeDoc();
    std::unique_ptr<AbstractView> v(AbstractView::createView(doc.get()));
    EXPECT_NE(qobject_cast<RecogView*>(v.get()), nullptr);
    // Without a parent the caller is the only owner; a parent would delete the view as well as the
    // unique_ptr.
    EXPECT_EQ(v->parent(), nullptr);
    EXPECT_EQ(AbstractView::createView(nullptr), nullptr);
}

TEST(RecogView, NewVoiceNamesResetTheVoiceFilters)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    RecogViewSettings s = view->viewSettings();
    s.voiceSel = VoiceSel(VoiceSel::Custom, { true, false, true });
    view->setViewSettings(s);
    SoundSettings snd = view->soundSettings();
    // The two filters get different modes, so that each is seen to be kept and later reset
    // independently of the other.
    snd.playVoices = VoiceSel(VoiceSel::CursorVoice, {});
    view->setSoundSettings(snd);

    // Other changes, even of the names, without the voice-settings bit: kept.
    doc->voiceTable().setStaffDescriptions({ QStringLiteral("Oben"), QStringLiteral("Unten") });
    // The staff names are already new here, but this notice must neither reset the filters nor
    // make the view take the names as known, or the next notice would find nothing new.
    doc->emitChanged(RecogDoc::ChangedTones | RecogDoc::ChangedBeats);
    EXPECT_EQ(view->viewSettings().voiceSel.mode, VoiceSel::Custom);
    EXPECT_EQ(view->soundSettings().playVoices.mode, VoiceSel::CursorVoice);
    // With the bit and new names: both filters let all voices through again.
    doc->emitChanged(RecogDoc::ChangedVoiceSettings);
    EXPECT_EQ(view->viewSettings().voiceSel, VoiceSel());
    EXPECT_EQ(view->soundSettings().playVoices, VoiceSel());
    // The same names again: nothing to reset.
    s = view->viewSettings();
    // A custom filter is set again because the reset above has cleared it; only a filter other
    // than the default can show that the next notice leaves it alone.
    s.voiceSel = VoiceSel(VoiceSel::Custom, { true });
    view->setViewSettings(s);
    doc->emitChanged(RecogDoc::ChangedVoiceSettings);
    EXPECT_EQ(view->viewSettings().voiceSel.mode, VoiceSel::Custom);
}
