// The harmony panels of the edit dock on the program's edit manager, with a
// transcription of the text helper: recognition switch and harmonies per
// bar, the post-processing hints, the chord of marked harmonies and its
// sound.
#include "../panels/QuantAndInputScene.h"

#include "buttons/Switch.h"
#include "document/VoiceValues.h"
#include "panels/ChordWidget.h"
#include "panels/HarmonyActionWidget.h"
#include "panels/HarmonyInputWidget.h"
#include "panels/HarmonyParamsWidget.h"
#include "panels/HarmonyPropsWidget.h"
#include "sound/SoundManager.h"

#include "Wait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace harmonypanelstest {

using quantandinputscene::ModalAnswerer;
using quantandinputscene::PanelScene;

// Tests address these harmonies by index: 0 is C, 1 is G7 and 2 is Am. The line is appended to the
// three voices, so the tones stay those of the shared text.
QString harmoniesText()
{
    return quantandinputscene::threeVoicesText() + QStringLiteral("harm C@0-1/2 G7@1/2-1 Am@1-2\n");
}

// Waits until the editor has finished its work on the document.
::testing::AssertionResult idle(RecogDoc* doc)
{
    // An edit can leave the editor busy after the call returns. Tests wait here before they read
    // panels that depend on the result or file the next step; a timeout comes back as a failure
    // for ASSERT_TRUE.
    return testsupport::waitTrue(
        "the editor has finished", [doc] { return !doc->editor()->isFinishing(); }, 20000);
}

TEST(HarmonyParamsPanel, InactiveTrackKeepsTheSwitchUsableAndCancelFilesNothing)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(harmoniesText(), [](RecogDoc& d) { d.harmonies().params.active = false; }));
    RecogDoc* doc = scene.opened;
    scene.view()->setDisplayMode(RecogView::DisplayRecog);
    HarmonyParamsWidget* panel = scene.edit()->harmonyParamsWidget();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->harmoniesPerBarBox()->isEnabled());
    ASSERT_TRUE(panel->activeSwitch());
    // The switch has to stay usable while the rest of the panel is off, as it is the way to turn
    // the recognition on again.
    EXPECT_TRUE(panel->activeSwitch()->isEnabled());
    EXPECT_FALSE(panel->activeSwitch()->isChecked());

    const int steps = PanelScene::steps(doc);
    {
        // The answerer must exist before the click, because the click opens a message box that
        // waits for an answer. The enclosing block ends its life before the one for Ok is made.
        ModalAnswerer cancel([](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(QMessageBox::Cancel)->click();
        });
        panel->activeSwitch()->click();
        EXPECT_EQ(cancel.count(), 1);
        EXPECT_EQ(cancel.title(), QStringLiteral("Erkennung aktivieren"));
    }
    EXPECT_EQ(PanelScene::steps(doc), steps);
    EXPECT_FALSE(doc->harmonies().params.active);
    // The click had already flipped the switch, so after Cancel it must be set back to match the
    // document.
    EXPECT_FALSE(panel->activeSwitch()->isChecked());

    // With Ok the switch files one step.
    {
        ModalAnswerer ok([](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(QMessageBox::Ok)->click();
        });
        panel->activeSwitch()->click();
        EXPECT_EQ(ok.count(), 1);
    }
    // Step and document flag are right as soon as the click returns. The panel is read only after
    // the editor is idle.
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Harmonie-Erkennung anschalten"));
    EXPECT_TRUE(doc->harmonies().params.active);
    ASSERT_TRUE(idle(doc));
    EXPECT_TRUE(panel->activeSwitch()->isChecked());
    EXPECT_TRUE(panel->harmoniesPerBarBox()->isEnabled());
}

TEST(HarmonyParamsPanel, EachHarmoniesPerBarChangeIsOneStepAndClearsTheSelection)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(harmoniesText(), [](RecogDoc& d) { d.harmonies().params.perBar = 2; }));
    RecogDoc* doc = scene.opened;
    scene.view()->setDisplayMode(RecogView::DisplayRecog);
    HarmonyParamsWidget* panel = scene.edit()->harmonyParamsWidget();
    ASSERT_FALSE(panel->isHidden());
    QSpinBox* box = panel->harmoniesPerBarBox();
    EXPECT_EQ(box->value(), 2);
    EXPECT_EQ(box->minimum(), 1);
    EXPECT_EQ(box->maximum(), 12);
    // The box starts at 2, so one Up key gives 3 in the first round and 4 in the second.
    for (int value : { 3, 4 }) {
        RecogSel sel;
        // Marked anew in each round, since the change in the round before has cleared the
        // selection.
        sel.setHarmonies({ 0 });
        scene.view()->setSelection(sel, false);
        const int steps = PanelScene::steps(doc);
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(PanelScene::steps(doc), steps + 1) << value;
        EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Harmonien pro Takt"));
        EXPECT_EQ(doc->harmonies().params.perBar, value);
        EXPECT_TRUE(scene.view()->selection().isEmpty());
        // The next round must not start its edit while the editor still works on this one.
        ASSERT_TRUE(idle(doc));
    }
}

TEST(HarmonyPropsPanel, DifferentChordsShowNoChordAndAnEditWritesAllMarkedHarmonies)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(harmoniesText(), [](RecogDoc& d) { d.harmonies().params.active = false; }));
    RecogDoc* doc = scene.opened;
    scene.view()->setDisplayMode(RecogView::DisplayPost);
    HarmonyPropsWidget* props = scene.edit()->harmonyPropsWidget();
    HarmonyActionWidget* actions = scene.edit()->harmonyActionWidget();
    ASSERT_TRUE(props && actions);
    ChordWidget* chord = props->chordWidget();

    RecogSel one;
    one.setHarmonies({ 1 });
    scene.view()->setSelection(one, false);
    EXPECT_FALSE(props->isHidden());
    EXPECT_FALSE(actions->isHidden());
    EXPECT_TRUE(props->isEnabled());
    // A single marked harmony shows its own chord.
    EXPECT_EQ(chord->chord(), doc->harmonies().harmonies.at(1).chord);

    RecogSel two;
    two.setHarmonies({ 0, 1 });
    scene.view()->setSelection(two, false);
    // C and G7 differ, so there is no common chord to show and the widget holds an invalid one.
    EXPECT_TRUE(chord->chord().isInvalid());
    const int steps = PanelScene::steps(doc);
    auto* root = chord->findChild<QComboBox*>(QStringLiteral("cbTone0"));
    // Selecting the old text first makes the typed letter replace it instead of being added to it.
    // One letter is then one edit and one step.
    root->lineEdit()->selectAll();
    QTest::keyClicks(root->lineEdit(), QStringLiteral("D"));
    EXPECT_EQ(PanelScene::steps(doc), steps + 1);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Harmonie(n) bearbeiten"));
    // Both marked harmonies get the same chord although they differed before, while harmony 2,
    // which is not marked, keeps its own.
    EXPECT_EQ(doc->harmonies().harmonies.at(0).chord, CChord(2, 2, 2));
    EXPECT_EQ(doc->harmonies().harmonies.at(1).chord, CChord(2, 2, 2));
    EXPECT_EQ(doc->harmonies().harmonies.at(2).chord, CChord(3, 9, 9));

    // Marked tones hide both panels.
    scene.selectTones({ RecogSelTone(0, 0) });
    EXPECT_TRUE(props->isHidden());
    EXPECT_TRUE(actions->isHidden());
}

TEST(HarmonyPropsPanel, HarmonySoundWithoutDevicePlaysOnTheMidiOutputDevice)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(harmoniesText()));
    scene.view()->setDisplayMode(RecogView::DisplayPost);
    RecogSel sel;
    sel.setHarmonies({ 0 });
    scene.view()->setSelection(sel, false);
    SoundManager* sound = scene.kernel->soundManager();
    ASSERT_TRUE(sound);
    struct Case
    {
        const char* name;
        QString harmonyDevice;
        QString expected;
    };
    // A device set for the harmony sound wins; without one the general MIDI output device is used.
    const Case cases[] = {
        { "no device", QString(), QStringLiteral("MIDI-Ausgang") },
        { "own device", QStringLiteral("Akkordgerät"), QStringLiteral("Akkordgerät") },
    };
    for (const Case& c : cases) {
        // The configuration is copied, changed and set as a whole, so settings not named here keep
        // their values.
        SoundManagConfig config = sound->config();
        config.midiOutDev = QStringLiteral("MIDI-Ausgang");
        config.harmonySound.device = c.harmonyDevice;
        config.harmonySound.instr = 5;
        sound->setConfig(config);
        // The sound is asked for again after each setConfig, so it has to reflect the
        // configuration of this round.
        const ScoreSoundSound played = scene.edit()->harmonyPropsWidget()->chordWidget()->sound();
        EXPECT_EQ(played.device, c.expected) << c.name;
        // Only the device falls back; the instrument comes from the harmony sound in both cases.
        EXPECT_EQ(played.instr, 5) << c.name;
    }
}

TEST(HarmonyInputPanel, AccompanimentHintMarksTheAccompanimentVoices)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(harmoniesText()));
    RecogDoc* doc = scene.opened;
    HarmonyInputWidget* panel = scene.edit()->harmonyInputWidget();
    ASSERT_TRUE(panel);
    scene.view()->setDisplayMode(RecogView::DisplayRecog);
    // The panel belongs to the post-processing mode, so it is hidden in DisplayRecog and appears
    // with DisplayPost.
    EXPECT_TRUE(panel->isHidden());
    scene.view()->setDisplayMode(RecogView::DisplayPost);
    ASSERT_FALSE(panel->isHidden());
    // No voice is marked as accompaniment yet, so the hint has no bracket with colour marks.
    EXPECT_EQ(panel->hint1Label()->text(),
              QStringLiteral("Wenn Sie eine Harmonie bearbeiten, passen sich alle ganzheitlichen Begleitstimmen "
                             "automatisch an."));

    QVector<VoiceValues> values = doc->voiceTable().voiceValues();
    ASSERT_GE(values.size(), 3);
    // Both accompaniment types must count. Voice 0 keeps its type and must not appear in the hint.
    values[1].type = VoiceValues::Acc;
    values[2].type = VoiceValues::AccForMel;
    doc->voiceTable().setVoiceValues(values);
    // The voice table was written directly, without an editing step, so the panel is refreshed by
    // hand.
    panel->updateGui(scene.view(), -1);
    const QVector<QColor>& colors = doc->voiceTable().voiceColors();
    const QString mark = QStringLiteral("<span style='color: %1;'>\u25A0</span>");
    // Each mark gets its colour first, for example #ffff0000 for opaque red, and the two finished
    // marks then fill %1 and %2 of the sentence in voice order.
    EXPECT_EQ(panel->hint1Label()->text(),
              QStringLiteral("Wenn Sie eine Harmonie bearbeiten, passen sich alle ganzheitlichen Begleitstimmen (%1 %2) "
                             "automatisch an.")
                  .arg(mark.arg(colors.at(1).name(QColor::HexArgb)), mark.arg(colors.at(2).name(QColor::HexArgb))));
}

} // namespace harmonypanelstest
