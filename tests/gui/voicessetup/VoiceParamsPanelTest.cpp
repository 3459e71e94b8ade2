// The recognition panels of the voices on the edit dock: which show, what
// their controls file and how they refill.
#include "VoicesSetupScene.h"
#include "TestSupport.h"

#include "buttons/Switch.h"
#include "containers/QStackedWidgetX.h"
#include "document/VoiceTable.h"
#include "document/VoiceValuesUserData.h"
#include "export/AccompPattern.h"
#include "panels/VoiceParamsWidget.h"
#include "rubric/RubricTitleWidget.h"
#include "rubric/RubricWidget.h"
#include "slider/QSliderX.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

using editdocktest::DockScene;
using voicessetuptest::recognisedWith;
using voicessetuptest::undoText;

namespace {

// The list index is the voice index. value() gives null for an index outside the list, where at()
// would assert.
VoiceParamsWidget* panel(DockScene& scene, int voice)
{
    return scene.edit()->voiceParamsWidgets().value(voice);
}

// Asks whether the widget would be visible if its parent were, so a row counts as shown even while
// an ancestor is hidden. Null counts as not shown.
bool shown(QWidget* w)
{
    return w && w->isVisibleTo(w->parentWidget());
}

// Searches the whole subtree by object name and gives null when the name is absent or the widget
// is not a T. Since shown() turns null into false, a name used in a check for hidden rows must
// also be expected as shown somewhere.
template <typename T = QWidget>
T* child(QWidget* panel, const char* name)
{
    return panel->findChild<T*>(QLatin1String(name));
}

// Refers into the document's own list, so the callers read it anew after each step and do not keep
// it. The voice has to exist, as at() does not accept an index out of range.
const VoiceValues& values(RecogDoc* doc, int voice)
{
    return doc->voiceTable().voiceValues().at(voice);
}

// Changes a voice's values before the document opens.
std::function<void(RecogDoc&)> withVoice(int method, int voice, const std::function<void(VoiceValues&)>& change)
{
    // Captured by value because the function is called after withVoice has returned. The
    // recognised state is set up first, so the test's own change has the last word.
    return [method, voice, change](RecogDoc& doc) {
        recognisedWith(method)(doc);
        change(doc.voiceTable().voiceValues()[voice]);
    };
}

} // namespace

TEST(VoicePanels, OnePanelPerExistingVoiceInTheRecognitionModeOnly)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5)));
    const QList<VoiceParamsWidget*> panels = scene.edit()->voiceParamsWidgets();
    // The dock holds 30 panels whatever the number of voices; panels without a voice are hidden,
    // not absent.
    ASSERT_EQ(panels.size(), 30);
    // Mode 1 comes last so that the panels are showing for the checks below, and so that they have
    // to reappear after the modes that hide them. With three voices only panels 0 to 2 may show.
    for (int mode : { 0, 2, 3, 4, 1 }) {
        scene.view()->setDisplayMode(mode);
        for (int i = 0; i < panels.size(); ++i)
            EXPECT_EQ(shown(panels.at(i)), mode == 1 && i < 3) << "mode " << mode << " panel " << i;
    }
    // Each rubric carries its voice's name as plain text, in its colour.
    RecogDoc* doc = scene.view()->recogDoc();
    // Title and colour are compared with the voice table, not with fixed texts, so the check
    // follows whatever names the scene gives its voices.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panels.at(i)->voiceIndex(), i);
        EXPECT_EQ(panels.at(i)->title(), doc->voiceTable().voiceName(i));
        EXPECT_TRUE(panels.at(i)->titleStyleSheet().contains(
            doc->voiceTable().voiceColors().at(i).name(QColor::HexArgb)));
    }
    VezEdaviv::RubricWidget* rubrics = panels.at(0)->rubricWidget();
    ASSERT_TRUE(rubrics);
    // The rubric is found by its label text, as its position is not assumed. Without this flag the
    // text format check would pass unnoticed when no label matched.
    bool found = false;
    for (int r = 0; r < rubrics->rubricCount(); ++r) {
        QLabel* label = rubrics->titleWidget(r)->label();
        if (label->text() == panels.at(0)->title()) {
            found = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_TRUE(found);
}

TEST(VoicePanels, VoicesFromThirtyOnHaveNoPanel)
{
    DockScene scene;
    // Sixteen two-voice staves: 32 voices.
    QString text = QStringLiteral("staves");
    // 16 staves of two voices make 32, two more than there are panels. Voices 30 and 31 go without
    // one, while panel 29, the last, still shows.
    for (int s = 0; s < 16; ++s)
        text += QStringLiteral(" treble:2");
    text += QStringLiteral("\nvoice 0: 60@0-1/4\n");
    ASSERT_TRUE(scene.open(text, recognisedWith(5)));
    ASSERT_EQ(scene.view()->recogDoc()->voiceTable().voiceCount(), 32);
    const QList<VoiceParamsWidget*> panels = scene.edit()->voiceParamsWidgets();
    ASSERT_EQ(panels.size(), 30);
    EXPECT_TRUE(shown(panels.at(29)));
}

TEST(VoicePanels, CharacterDragIsOneStepWithItsStatusTexts)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(3)));
    RecogDoc* doc = scene.opened;
    VoiceParamsWidget* p = panel(scene, 1);
    auto* slider = child<VezEdaviv::QSliderX>(p, "slCharactPerc");
    ASSERT_TRUE(slider);
    // The slider counts in tens of the stored value: position 5 is stored as 50, and the range -9
    // to 9 covers -90 to 90.
    EXPECT_EQ(slider->minimum(), -9);
    EXPECT_EQ(slider->maximum(), 9);
    EXPECT_EQ(slider->value(), 0);
    voicessetuptest::StatusLog log(scene.window());
    const int steps = doc->editor()->stepCount();
    // Runs through the positions 1 to 5 in one drag. Each puts its own text in the status bar, but
    // together they file a single step.
    voicessetuptest::dragSlider(slider, voicessetuptest::range(1, 5));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Charakter"));
    EXPECT_EQ(values(doc, 1).ensRecog.charactPerc, 50);
    EXPECT_EQ(values(doc, 0).ensRecog.charactPerc, 0);
    EXPECT_EQ(log.messages, QStringList({ QStringLiteral("Charakter: 1"), QStringLiteral("Charakter: 2"),
                                          QStringLiteral("Charakter: 3"), QStringLiteral("Charakter: 4"),
                                          QStringLiteral("Charakter: 5") }));
    // Undoing has to refill the slider as well as restore the value.
    doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
    EXPECT_EQ(values(doc, 1).ensRecog.charactPerc, 0);
    EXPECT_EQ(slider->value(), 0);
}

TEST(VoicePanels, StoredCharacterShowsRoundedHalfUp)
{
    // Halves go up, not away from zero: 45 is 4.5 tens and shows as 5, while -45 is -4.5 tens and
    // shows as -4. 90 and -10 are exact and show as 9 and -1.
    for (const auto& [stored, position] : { std::pair<int, int>{ 45, 5 }, { -45, -4 }, { 90, 9 }, { -10, -1 } }) {
        DockScene scene;
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding by name. Each value gets a new scene, as it has to be in place before the
        // document opens.
        ASSERT_TRUE(scene.open(editdocktest::threeVoices(), withVoice(3, 0, [stored = stored](VoiceValues& v) {
                       v.ensRecog.character = true;
                       v.ensRecog.charactPerc = stored;
                   })));
        auto* slider = child<VezEdaviv::QSliderX>(panel(scene, 0), "slCharactPerc");
        EXPECT_EQ(slider->value(), position) << stored;
        EXPECT_TRUE(shown(child(panel(scene, 0), "wiCharacterContainer")));
    }
}

TEST(VoicePanels, ThresholdSwitchTakesTheProjectThresholdAndGivesItBack)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(3)));
    RecogDoc* doc = scene.opened;
    VoiceParamsWidget* p = panel(scene, 0);
    auto* sw = child<VezEdaviv::Switch>(p, "chkVolThreshF");
    auto* slider = child<VezEdaviv::QSliderX>(p, "slVolThreshF");
    QWidget* container = child(p, "wiVolThreshFContainer");
    EXPECT_FALSE(sw->isChecked());
    EXPECT_FALSE(shown(container));
    // Switching on replaces the stored -1.0, which means no threshold of the voice's own, with the
    // project's 1.0. Position 100 of the slider stands for that value.
    sw->setChecked(true);
    EXPECT_EQ(undoText(doc), QStringLiteral("Lautstärkeschwelle"));
    EXPECT_DOUBLE_EQ(values(doc, 0).ensRecog.volThreshF, 1.0);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_TRUE(shown(container));

    // A slider drag is one step.
    const int steps = doc->editor()->stepCount();
    // Passes through 20 positions, from 101 to 120, and still files one step.
    voicessetuptest::dragSlider(slider, voicessetuptest::range(101, 120));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    // What is stored is the reciprocal of the slider's logarithmic value, so the expected number
    // is taken from the slider itself; the tolerance only allows for rounding.
    EXPECT_NEAR(values(doc, 0).ensRecog.volThreshF, 1.0 / slider->posToLogValue(120), 1e-12);

    sw->setChecked(false);
    EXPECT_DOUBLE_EQ(values(doc, 0).ensRecog.volThreshF, -1.0);
    EXPECT_FALSE(shown(container));
}

TEST(VoicePanels, NeuralAndOlderMethodsShowTheirOwnRows)
{
    // Every name in the two lists is expected to show with at least one of the methods tried, so a
    // widget that is missing or renamed fails there and cannot pass as merely hidden.
    const char* neuralOnly[] = { "lbInstrSet", "buInstrSet", "frmOct", "lineOct", "frmAccLowerVoice",
                                 "lineAccLowerVoice" };
    const char* olderOnly[] = { "frmCharacter", "lineCharacter", "frmVolThreshF", "lineVolThreshF" };
    for (int method : { 3, 4, 5 }) {
        DockScene scene;
        ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(method)));
        VoiceParamsWidget* p = panel(scene, 0);
        // Method 3 is the older kind, 4 and 5 the neural one. Both lists are checked each time
        // with opposite expectations, so the two sets of rows can never show together.
        const bool neural = method > 3;
        for (const char* name : neuralOnly)
            EXPECT_EQ(shown(child(p, name)), neural) << method << " " << name;
        for (const char* name : olderOnly)
            EXPECT_EQ(shown(child(p, name)), !neural) << method << " " << name;
    }
}

TEST(VoicePanels, PresetsAndTypedPatterns)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), withVoice(5, 2, [](VoiceValues& v) {
                                   v.type = VoiceValues::Acc;
                               })));
    RecogDoc* doc = scene.opened;
    VoiceParamsWidget* p = panel(scene, 2);
    auto* presets = child<QComboBox>(p, "cbAccPreset");
    auto* pattern = child<QLineEdit>(p, "edAccPattern");
    auto* stack = child<VezEdaviv::QStackedWidgetX>(p, "wiStack");
    // Page 2 belongs to the accompaniment type given to the voice before opening.
    EXPECT_EQ(stack->currentIndex(), 2);
    // 24 presets, five separators before groups, one before "Individuell".
    EXPECT_EQ(presets->count(), 24 + 5 + 2);
    EXPECT_EQ(presets->maxVisibleItems(), presets->count());
    // The box is filled by comparing the voice's pattern with the presets; the pattern the voice
    // starts with is that of preset 12.
    EXPECT_EQ(presets->currentData().toInt(), 12);
    EXPECT_EQ(pattern->text(), values(doc, 2).acc);

    // "Individuell" leaves the pattern alone and files nothing.
    const QString before = values(doc, 2).acc;
    const int steps = doc->editor()->stepCount();
    // Entries are looked up by their data, since the separators take up rows and a row number is
    // not a preset number. -1 is the data of "Individuell".
    presets->setCurrentIndex(presets->findData(-1));
    EXPECT_EQ(doc->editor()->stepCount(), steps);
    EXPECT_EQ(values(doc, 2).acc, before);

    // A preset writes its pattern.
    presets->setCurrentIndex(presets->findData(3));
    EXPECT_EQ(undoText(doc), QStringLiteral("Begleitstimme (Vorgabe)"));
    QString text3;
    accompPatternText(3, text3);
    EXPECT_EQ(values(doc, 2).acc, text3);
    EXPECT_EQ(pattern->text(), text3);

    // Typing preset 5's pattern selects preset 5 after the refresh.
    QString text5;
    accompPatternText(5, text5);
    // The emptied pattern matches no preset, so the box falls back to -1. That makes the later
    // change to 5 the result of the typing alone.
    pattern->clear();
    EXPECT_EQ(presets->currentData().toInt(), -1);
    // The keys arrive one by one, so the voice passes through partial patterns; only the complete
    // text matches preset 5.
    QTest::keyClicks(pattern, text5);
    EXPECT_EQ(values(doc, 2).acc, text5);
    EXPECT_EQ(undoText(doc), QStringLiteral("Begleitstimme (Schema)"));
    EXPECT_EQ(presets->currentData().toInt(), 5);
}

TEST(VoicePanels, SwitchingRecognitionOnAsksFirst)
{
    // Each answer gets its own scene, so the accepted run does not start from what the cancelled
    // one left behind.
    for (bool ok : { false, true }) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        DockScene scene;
        ASSERT_TRUE(scene.open(editdocktest::threeVoices(), withVoice(5, 1, [](VoiceValues& v) {
                                       v.active = false;
                                   })));
        RecogDoc* doc = scene.opened;
        VoiceParamsWidget* p = panel(scene, 1);
        EXPECT_FALSE(p->isEnabled());
        VezEdaviv::Switch* sw = p->activeSwitch();
        ASSERT_TRUE(sw);
        // The switch has to stay usable while the panel is disabled, or recognition could not be
        // switched on from here.
        EXPECT_TRUE(sw->isEnabled());
        EXPECT_FALSE(sw->isChecked());
        const int steps = doc->editor()->stepCount();
        QString asked;
        // Set up before the click, because the click does not return until the message box has
        // been answered.
        testsupport::answerNextModal([&asked, ok](QWidget* modal) {
            // If another kind of dialog comes up, asked stays unset and the title check below
            // fails.
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            asked = box->windowTitle();
            box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        });
        sw->click();
        EXPECT_EQ(asked, QStringLiteral("Erkennung aktivieren"));
        // The click has already moved the switch, so after Cancel it has to be set back to match
        // the voice, which stays inactive.
        if (!ok) {
            EXPECT_EQ(doc->editor()->stepCount(), steps);
            EXPECT_FALSE(values(doc, 1).active);
            EXPECT_FALSE(sw->isChecked());
            continue;
        }
        EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
        EXPECT_EQ(undoText(doc), QStringLiteral("Erkennung anschalten"));
        EXPECT_TRUE(values(doc, 1).active);
        EXPECT_TRUE(sw->isChecked());
        EXPECT_TRUE(p->isEnabled());
        doc->editor()->finishNow();
    }
}

TEST(VoicePanels, TypeChangeShowsThePageOfTheNewType)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5)));
    RecogDoc* doc = scene.opened;
    VoiceParamsWidget* p = panel(scene, 0);
    auto* type = child<QComboBox>(p, "cbType");
    auto* stack = child<VezEdaviv::QStackedWidgetX>(p, "wiStack");
    ASSERT_EQ(type->count(), 4);
    // The rows are not in the order of the type values: rows 0 to 3 hold 0, 2, 3 and 1. Choosing
    // row 1 below therefore stores type 2 and shows page 2.
    EXPECT_EQ(type->itemData(0).toInt(), 0);
    EXPECT_EQ(type->itemData(1).toInt(), 2);
    EXPECT_EQ(type->itemData(2).toInt(), 3);
    EXPECT_EQ(type->itemData(3).toInt(), 1);
    EXPECT_EQ(stack->currentIndex(), 0);
    type->setCurrentIndex(1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Stimmentyp"));
    EXPECT_EQ(values(doc, 0).type, 2);
    EXPECT_EQ(stack->currentIndex(), 2);
    // The step back has to refill both the type box and the page, neither of which is touched
    // directly here.
    doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_EQ(type->currentIndex(), 0);
}

TEST(VoicePanels, ExpandingWritesTheVoiceUserDataWithoutAStep)
{
    DockScene scene;
    ASSERT_TRUE(scene.open(editdocktest::threeVoices(), recognisedWith(5)));
    RecogDoc* doc = scene.opened;
    VoiceParamsWidget* p = panel(scene, 1);
    EXPECT_FALSE(p->isExpanded());
    const int steps = doc->editor()->stepCount();
    // Counts change signals while expanding. The count is read before the test emits si_changed
    // itself, so that one does not spoil it.
    QSignalSpy changes(doc, &RecogDoc::si_changed);
    p->setExpanded(true);
    // Only the panel's own voice is written; voice 0 keeps its collapsed state.
    EXPECT_TRUE(VoiceValuesUserData::fromVariant(values(doc, 1).userData).expanded);
    EXPECT_FALSE(VoiceValuesUserData::fromVariant(values(doc, 0).userData).expanded);
    EXPECT_EQ(doc->editor()->stepCount(), steps);
    EXPECT_EQ(changes.count(), 0);
    // A refill keeps it.
    emit doc->si_changed(16);
    // The refill reads the state back from the voice's user data, so the panel would collapse here
    // if expanding had not been stored.
    EXPECT_TRUE(p->isExpanded());
}
