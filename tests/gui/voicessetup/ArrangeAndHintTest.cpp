// The tone-selection panel "Tonauswahl" of the neural methods and the
// status-bar hint on tone boxes that differ from the score.
#include "VoicesSetupScene.h"

#include "panels/HintScoreDiffWidget.h"
#include "panels/RecogArrangeWidget.h"
#include "slider/QSliderX.h"
#include "views/ObjManagerInst.h"

#include "Wait.h"

#include <QStatusBar>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

using editdocktest::DockScene;
using voicessetuptest::recognisedWith;
using voicessetuptest::undoText;

namespace {

// Moves voice 0's second tone in its box a little later than in the score
// and announces it as the editing does.
void makeScoreDifference(RecogDoc* doc)
{
    RecogResult& result = doc->result();
    RecogTone& tone = result.tones[0][1];
    tone.rhythmBegin = tone.quantBegin + CFraction(1, 100);
    result.calcScorePositions(0, doc->beatTable());
    emit doc->si_changed(64);
}

} // namespace

TEST(ArrangePanel, ShownForTheNeuralMethodsInTheRecognitionModeOnly)
{
    for (int method : { 3, 4, 5 }) {
        DockScene scene;
        ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(method)));
        RecogArrangeWidget* panel = scene.edit()->recogArrangeWidget();
        ASSERT_TRUE(panel);
        for (int mode : { 0, 2, 3, 4, 1 }) {
            scene.view()->setDisplayMode(mode);
            EXPECT_EQ(panel->isVisibleTo(panel->parentWidget()), method >= 4 && mode == 1)
                << "method " << method << " mode " << mode;
        }
    }
}

TEST(ArrangePanel, SlidersShowTheParametersAndFileOneStepPerDragOrKey)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), [](RecogDoc& d) {
        recognisedWith(5)(d);
        d.result().params.valueScaleMax = 15.0;
        d.result().params.topPitchBonus = 49.5; // halves upward
        d.result().params.bottomPitchBonus = 25.0;
        d.result().params.stepBonus = 50.4;
    }));
    RecogDoc* doc = scene.opened;
    RecogArrangeWidget* panel = scene.edit()->recogArrangeWidget();
    const int shown[] = { 15, 50, 25, 50 };
    for (int i = 0; i < RecogArrangeWidget::sliderCount; ++i) {
        EXPECT_EQ(panel->slider(i)->value(), shown[i]) << i;
        EXPECT_EQ(panel->slider(i)->maximum(), 500);
        EXPECT_EQ(panel->slider(i)->ticks().size(), 26);
    }

    // A tone is selected; every change clears the selection.
    scene.selectTones({ RecogSelTone(0, 0) });
    voicessetuptest::StatusLog log(scene.window());
    const int steps = doc->editor()->stepCount();
    voicessetuptest::dragSlider(panel->slider(0), voicessetuptest::range(16, 40));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Tonauswahl"));
    EXPECT_DOUBLE_EQ(doc->result().params.valueScaleMax, 40.0);
    EXPECT_TRUE(scene.view()->selection().selTones.isEmpty());
    ASSERT_FALSE(log.messages.isEmpty());
    EXPECT_EQ(log.messages.last(), QStringLiteral("Laute Töne: 40"));

    // A release without a press files nothing.
    emit panel->slider(1)->sliderReleased();
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);

    // Each key press on a focused slider is a step of its own.
    scene.window()->show();
    panel->slider(3)->setFocus();
    QTest::keyClick(panel->slider(3), Qt::Key_Right);
    QTest::keyClick(panel->slider(3), Qt::Key_Right);
    EXPECT_EQ(doc->editor()->stepCount(), steps + 3);
    EXPECT_DOUBLE_EQ(doc->result().params.stepBonus, 52.0);
    EXPECT_EQ(log.messages.last(), QStringLiteral("Linienbildung: 52"));

    // Undo restores the parameters and the sliders.
    doc->editor()->setIndex(doc->editor()->index() - 3, nullptr);
    EXPECT_DOUBLE_EQ(doc->result().params.valueScaleMax, 15.0);
    EXPECT_EQ(panel->slider(0)->value(), 15);
    EXPECT_EQ(panel->slider(3)->value(), 50);
}

TEST(ScoreDifferenceHint, LightsTheDifferingTonesAndAlignsThemOnItsLink)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5)));
    RecogDoc* doc = scene.opened;
    makeScoreDifference(doc);
    ASSERT_TRUE(doc->result().differsFromScore());
    // The hint needs the tone boxes shown.
    RecogViewSettings settings = scene.view()->viewSettings();
    settings.showTones = true;
    scene.view()->setViewSettings(settings);
    MainWindow* window = scene.window();
    window->show();
    HintScoreDiffWidget* hint = scene.edit()->hintScoreDiffWidget();
    ASSERT_TRUE(hint);
    // It sits in the main window's status bar and shows in display mode 1.
    EXPECT_EQ(hint->parentWidget() ? hint->parentWidget()->window() : nullptr, window);
    EXPECT_TRUE(window->statusBar()->isAncestorOf(hint));
    EXPECT_TRUE(hint->isVisibleTo(window));
    EXPECT_EQ(hint->view(), scene.view());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Abweichung zwischen Tonkästchen und Notenbild")));

    // Not while the unquantised tones are shown.
    SoundSettings sound = scene.view()->soundSettings();
    sound.quantised = false;
    scene.view()->setSoundSettings(sound);
    EXPECT_FALSE(hint->isVisibleTo(window));
    sound.quantised = true;
    scene.view()->setSoundSettings(sound);
    EXPECT_TRUE(hint->isVisibleTo(window));

    // Hover lights the tone, leaving clears the light.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(hint, &enter);
    EXPECT_EQ(scene.view()->lightingTones(), QVector<RecogSelTone>({ RecogSelTone(0, 1) }));
    EXPECT_EQ(scene.view()->lightingColor(), QColor(QStringLiteral("#38ff0000")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hint, &leave);
    EXPECT_TRUE(scene.view()->lightingTones().isEmpty());

    // The link does nothing while an overlay drag or key operation runs.
    const int steps = doc->editor()->stepCount();
    ObjManagerInst::setKeyTracking(true);
    emit hint->linkActivated(QStringLiteral("XXX"));
    ObjManagerInst::setKeyTracking(false);
    EXPECT_EQ(doc->editor()->stepCount(), steps);

    // Otherwise it aligns the box to the score as one step; the hint goes.
    const QVector<QVector<RecogTone>> before = doc->result().tones;
    emit hint->linkActivated(QStringLiteral("XXX"));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Tonkästchen angleichen"));
    const RecogTone& aligned = doc->result().tones[0][1];
    EXPECT_EQ(aligned.rhythmBegin, aligned.quantBegin);
    EXPECT_FALSE(doc->result().differsFromScore());
    EXPECT_FALSE(hint->isVisibleTo(window));

    doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
    EXPECT_EQ(doc->result().tones, before);
    EXPECT_TRUE(hint->isVisibleTo(window));
}

TEST(ScoreDifferenceHint, FilesNothingWhileTheEditorIsFinishing)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5)));
    RecogDoc* doc = scene.opened;
    makeScoreDifference(doc);
    HintScoreDiffWidget* hint = scene.edit()->hintScoreDiffWidget();
    std::atomic<bool> release{ false };
    doc->editor()->setFinishingStepHook([&release](int step, CBackgrWorkProt*, RecogEditor::FinishingResult&) {
        while (step == 0 && !release.load())
            QThread::msleep(5);
    });
    doc->editor()->startFinishing();
    ONDIVO_ASSERT_WAIT_TRUE(doc->editor()->isFinishing(), 20000);
    const int steps = doc->editor()->stepCount();
    hint->setView(scene.view());
    emit hint->linkActivated(QStringLiteral("XXX"));
    EXPECT_EQ(doc->editor()->stepCount(), steps);
    release = true;
    ONDIVO_ASSERT_WAIT_TRUE(!doc->editor()->isFinishing(), 30000);
    doc->editor()->setFinishingStepHook({});
}
