// The tone input panel of the post-processing mode on the real GUI: when it
// shows, its voice list and anchor voice, its mirrors of the note-input
// actions and the key line of the note-input configuration.
#include "QuantAndInputScene.h"

#include "buttons/ActionToolButton.h"
#include "panels/ToneInputWidget.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QToolButton>

using quantandinputscene::ModalAnswerer;
using quantandinputscene::PanelScene;

namespace toneinputpaneltest {

QComboBox* voiceBox(ToneInputWidget* panel)
{
    return panel->findChild<QComboBox*>(QStringLiteral("cbVoice"));
}

// Collects the captions in display order, so that comparing them with the voice names checks the
// order as well as the content.
QStringList itemTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace toneinputpaneltest

namespace tipt = toneinputpaneltest;

// The panel exists before any document is open, but hidden. Mode 2 is post-processing; the last
// row returns to it, so the voice checks after the loop run on a panel that is shown and filled.
TEST(ToneInputPanel, ShownInPostProcessingOnlyWithTheDocumentsVoices)
{
    PanelScene s;
    ToneInputWidget* panel = s.edit()->toneInputWidget();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden()) << "no view";
    EXPECT_EQ(panel->title(), QStringLiteral("Töne eingeben"));
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    RecogDoc* doc = s.opened;
    struct Row {
        int mode;
        bool shown;
    } rows[] = { { 1, false }, { 2, true }, { 0, false }, { 2, true } };
    for (const Row& r : rows) {
        s.view()->setDisplayMode(r.mode);
        EXPECT_EQ(panel->isHidden(), !r.shown) << r.mode;
    }
    EXPECT_EQ(tipt::itemTexts(tipt::voiceBox(panel)), doc->voiceTable().voiceNames());
    EXPECT_EQ(tipt::voiceBox(panel)->currentIndex(), s.view()->selection().anchorVoice);
    EXPECT_TRUE(tipt::voiceBox(panel)->isEnabled());
}

// The anchor voice belongs to the view's selection and not to the document. Choosing a voice must
// therefore file no undo step and leave the modified flag as it was.
TEST(ToneInputPanel, ChoosingAVoiceMovesOnlyTheAnchorVoice)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    RecogDoc* doc = s.opened;
    s.view()->setDisplayMode(RecogView::DisplayPost);
    ToneInputWidget* panel = s.edit()->toneInputWidget();
    const int stepsBefore = doc->editor()->stepCount();
    const bool modifiedBefore = doc->isModified();
    // Each voice differs from the one before it, because setting a combo box to its present index
    // emits no signal.
    for (int voice : { 2, 0, 1 }) {
        tipt::voiceBox(panel)->setCurrentIndex(voice);
        EXPECT_EQ(s.view()->selection().anchorVoice, voice);
        EXPECT_EQ(tipt::voiceBox(panel)->currentIndex(), voice);
    }
    EXPECT_EQ(doc->editor()->stepCount(), stepsBefore);
    EXPECT_EQ(doc->isModified(), modifiedBefore);
}

// The list is a copy of the voice names and is refreshed on notice. Changing the table to four
// voices leaves three items after the notice 0x20, and only 0x10 brings the fourth.
TEST(ToneInputPanel, VoiceListFollowsVoiceTableChangesOnly)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    RecogDoc* doc = s.opened;
    s.view()->setDisplayMode(RecogView::DisplayPost);
    ToneInputWidget* panel = s.edit()->toneInputWidget();
    ASSERT_EQ(tipt::voiceBox(panel)->count(), 3);

    doc->voiceTable().setDefaultLayout(0, 4);
    // A change that is no voice-table change keeps the list.
    doc->emitChanged(0x20);
    EXPECT_EQ(tipt::voiceBox(panel)->count(), 3);
    doc->emitChanged(0x10);
    EXPECT_EQ(tipt::itemTexts(tipt::voiceBox(panel)), doc->voiceTable().voiceNames());
    EXPECT_EQ(tipt::voiceBox(panel)->count(), 4);

    // Coming back after a hidden spell rebuilds the list as well.
    s.view()->setDisplayMode(RecogView::DisplayRecog);
    // No change notice is sent this time, so the rebuild to two items has to come from showing the
    // panel again.
    doc->voiceTable().setDefaultLayout(0, 2);
    s.view()->setDisplayMode(RecogView::DisplayPost);
    EXPECT_EQ(tipt::voiceBox(panel)->count(), 2);
}

// Pairs each button's object name with the id that EditManager::action takes. The pointers are
// compared, so a button with a similar action of its own would fail. No document is needed for
// this part; one is opened only for the clicks.
TEST(ToneInputPanel, ButtonsMirrorTheNoteInputActions)
{
    PanelScene s;
    ToneInputWidget* panel = s.edit()->toneInputWidget();
    const struct {
        const char* button;
        int action;
    } rows[] = {
        { "buOctM2", 32 }, { "buOctM1", 33 }, { "buOct0", 34 },    { "buOct1", 35 },   { "buOct2", 36 },
        { "buDur1", 37 },  { "buDur2", 38 },  { "buDur4", 39 },    { "buDur8", 40 },   { "buDur16", 41 },
        { "buDur32", 42 }, { "buDot", 43 },   { "buAlterM1", 44 }, { "buAlter0", 45 }, { "buAlter1", 46 },
        { "buPaste", 30 },
    };
    for (const auto& r : rows) {
        auto* button = panel->findChild<VezEdaviv::ActionToolButton*>(QLatin1String(r.button));
        ASSERT_TRUE(button) << r.button;
        EXPECT_EQ(button->action(), s.edit()->action(r.action)) << r.button;
        EXPECT_FALSE(button->keepAmpersand()) << r.button;
    }
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    s.view()->setDisplayMode(RecogView::DisplayPost);
    // A click is the action's trigger: the note-input state follows.
    panel->findChild<VezEdaviv::ActionToolButton*>(QStringLiteral("buDur16"))->click();
    EXPECT_EQ(s.edit()->inputState().noteValue, 16);
    // The octave is checked after the note value to see that a second group of buttons reaches the
    // same input state.
    panel->findChild<VezEdaviv::ActionToolButton*>(QStringLiteral("buOct1"))->click();
    EXPECT_EQ(s.edit()->inputState().octave, 1);
}

// The key line is tried by two routes: setting the configuration directly for each scale offered,
// and changing it in the settings dialog. Both must update the label without the panel being
// hidden and shown again.
TEST(ToneInputPanel, KeyLineFollowsTheNoteInputConfiguration)
{
    PanelScene s;
    ASSERT_TRUE(s.open(quantandinputscene::threeVoicesText()));
    s.view()->setDisplayMode(RecogView::DisplayPost);
    ToneInputWidget* panel = s.edit()->toneInputWidget();
    auto* line = panel->findChild<QLabel*>(QStringLiteral("lbInfoKeyboard"));
    ASSERT_TRUE(line);
    for (const QString& scale : EditManagConfig::inputScales()) {
        // Works on a copy of the whole configuration and changes just the scale, so the other
        // settings go back unchanged.
        EditManagConfig config = s.edit()->config();
        config.inputScale = scale;
        s.edit()->setConfig(config);
        EXPECT_EQ(line->text(), QStringLiteral(" - Mit der Tastatur: [%1]").arg(scale));
    }

    // Through the settings dialog's keyboard page.
    ModalAnswerer answer([](QWidget* modal) {
        // Runs from the answerer's timer while the dialog is open. The scale is set before accept,
        // since accepting is what ends the dialog. If the box were not found, the dialog would
        // still close and the checks below would fail instead of the test hanging.
        auto* scale = modal->findChild<QComboBox*>(QStringLiteral("cbInputScale"));
        if (scale)
            scale->setCurrentText(QStringLiteral("DRMFSLT"));
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    });
    // The click returns only once the dialog is closed, so the result can be checked at once. A
    // count of 1 also shows that no further modal window came up.
    panel->findChild<QToolButton*>(QStringLiteral("buConfigKeyboard"))->click();
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(s.edit()->config().inputScale, QStringLiteral("DRMFSLT"));
    EXPECT_EQ(line->text(), QStringLiteral(" - Mit der Tastatur: [DRMFSLT]"));
}
