// The tone property panels in the edit dock on real transcription views:
// the range texts, typed expressions and the one step they file, refused
// entries with their box, the time panel per quantised mode, the voice box
// and the move into another voice, and the buttons that do what the edit
// manager's menu entries do.
#include "EditDockScene.h"
#include "TestSupport.h"

#include "buttons/ActionToolButton.h"
#include "panels/TonePropsActionWidget.h"
#include "panels/TonePropsPitchWidget.h"
#include "panels/TonePropsTimeWidget.h"
#include "panels/TonePropsVelWidget.h"
#include "panels/TonePropsVoiceWidget.h"
#include "rubric/RubricTitleWidget.h"
#include "rubric/RubricWidget.h"
#include "views/ObjManagerInst.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

#include <gtest/gtest.h>

using editdocktest::DockScene;

namespace tonepropstest {

// Replaces the field's text and confirms it with Return.
void enter(QLineEdit* ed, const QString& text)
{
    // Clearing and typing go through the field's editing path, as a user's input does; setText
    // would not emit textEdited.
    ed->selectAll();
    ed->del();
    QTest::keyClicks(ed, text);
    QTest::keyClick(ed, Qt::Key_Return);
}

// Reads the velocities of voice 0 in tone order, the voice in which the velocity test makes its
// changes. A missing voice gives an empty list.
QVector<int> velocities(const RecogDoc& doc)
{
    QVector<int> v;
    for (const RecogTone& t : doc.result().tones.value(0))
        v << t.velocity;
    return v;
}

// The index counts the steps in effect, so the latest one sits at index - 1. After an undo this is
// the step before the undone one; with none in effect the text is empty.
QString lastStep(const RecogDoc& doc)
{
    const RecogEditor* editor = doc.editor();
    return editor->index() > 0 ? editor->steps().value(editor->index() - 1).description : QString();
}

} // namespace tonepropstest

// Covers the velocity field from display to undo step: a range for unequal tones, an expression in
// x worked out for each tone, the upper limit, and entries that are refused. The editor's index is
// compared throughout, as it shows whether an entry filed a step.
TEST(TonePropsPanels, VelocityRangeExpressionsAndRefusedEntries)
{
    DockScene s;
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), [](RecogDoc& d) {
        // Unequal velocities make the field show a range instead of a single number.
        d.result().tones[0][0].velocity = 80;
        d.result().tones[0][1].velocity = 100;
        d.result().tones[0][2].velocity = 100;
    }));
    RecogDoc* doc = s.opened;
    // Each pair is voice and tone index within that voice, so this selects the first three tones
    // of voice 0.
    s.selectTones({ RecogSelTone(0, 0), RecogSelTone(0, 1), RecogSelTone(0, 2) });
    auto* ed = s.edit()->tonePropsVelWidget()->findChild<QLineEdit*>(QStringLiteral("edVel"));
    ASSERT_TRUE(ed);
    ASSERT_TRUE(ed->isEnabled());
    EXPECT_EQ(ed->text(), QStringLiteral("[80 .. 100]"));
    EXPECT_EQ(s.edit()->tonePropsVelWidget()->title(), QStringLiteral("Anschlag"));
    const int start = doc->editor()->index();

    // The range display confirmed unchanged files nothing.
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(doc->editor()->index(), start);

    // While a drag runs, an entry is ignored.
    ObjManagerInst::setKeyTracking(true);
    tonepropstest::enter(ed, QStringLiteral("x + 10"));
    // The flag is static and so shared beyond this test's objects. It has to be cleared here, or
    // the same entry below would be ignored too.
    ObjManagerInst::setKeyTracking(false);
    EXPECT_EQ(doc->editor()->index(), start);
    EXPECT_EQ(tonepropstest::velocities(*doc), QVector<int>({ 80, 100, 100 }));

    tonepropstest::enter(ed, QStringLiteral("x + 10"));
    // x is each tone's own velocity: 80 becomes 90 and both 100s become 110. The distance between
    // the tones stays, and the three changes share one step.
    EXPECT_EQ(tonepropstest::velocities(*doc), QVector<int>({ 90, 110, 110 }));
    EXPECT_EQ(doc->editor()->index(), start + 1);
    EXPECT_EQ(tonepropstest::lastStep(*doc), QStringLiteral("Tonanschlag x + 10"));
    EXPECT_EQ(ed->text(), QStringLiteral("[90 .. 110]"));
    EXPECT_EQ(s.view()->selection().selTones.size(), 3);

    // One value: confirming it unchanged files nothing either.
    s.edit()->action(EditManager::ActUndo)->trigger();
    // The undo above restored 80, 100, 100, so the single selected tone shows 100 and the index is
    // back at start.
    s.selectTones({ RecogSelTone(0, 1) });
    EXPECT_EQ(ed->text(), QStringLiteral("100"));
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(doc->editor()->index(), start);
    // Limited to 127.
    tonepropstest::enter(ed, QStringLiteral("x * 2"));
    // 100 * 2 gives 200, which is held at 127. The neighbours keep 80 and 100 because they are not
    // selected.
    EXPECT_EQ(tonepropstest::velocities(*doc), QVector<int>({ 80, 127, 100 }));
    EXPECT_EQ(doc->editor()->index(), start + 1);

    // Refused entries: the box with the typed text as it was typed, nothing
    // changed, the field shows the document again.
    struct Row
    {
        const char* typed;
    };
    // One entry that is no expression, one function call, and one with markup. The last is the
    // reason for checking the text format: as rich text the tags would vanish from the message
    // instead of appearing as typed.
    const Row rows[] = { { "abc" }, { "Math.max(x, 50)" }, { "<b>x</b>" } };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        // Must be set up before the entry, because the box opens while the Return key is being
        // handled and holds that call until it is answered.
        testsupport::answerNextModal([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                title = box->windowTitle();
                text = box->text();
                format = box->textFormat();
                box->button(QMessageBox::Ok)->click();
            } else {
                w->close();
            }
        });
        tonepropstest::enter(ed, QString::fromUtf8(r.typed));
        EXPECT_EQ(title, QStringLiteral("Tonanschlag"));
        EXPECT_EQ(text, QStringLiteral("Ungültige Eingabe: ") + QString::fromUtf8(r.typed));
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(tonepropstest::velocities(*doc), QVector<int>({ 80, 127, 100 }));
        EXPECT_EQ(doc->editor()->index(), start + 1);
        // The field drops the refused text and shows the stored velocity again.
        EXPECT_EQ(ed->text(), QStringLiteral("127"));
    }
}

// The panel has one row for quantised durations and one for real times, and the view's flag
// decides which is shown and enabled. Both the switching and an entry in the quantised row are
// tested.
TEST(TonePropsPanels, TimePanelPerQuantisedModeAndTypedDurations)
{
    DockScene s;
    // 100 samples a second.
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), [](RecogDoc& d) {
        // Begin and end samples of the three tones. At 100 samples a second, the first lasts 25
        // samples or 0.25 s, and the third runs from 50 to 87, which is 37 samples or 0.37 s.
        const int samples[3][2] = { { 0, 25 }, { 25, 50 }, { 50, 87 } };
        for (int i = 0; i < 3; ++i) {
            d.result().tones[0][i].beginSample = samples[i][0];
            d.result().tones[0][i].endSample = samples[i][1];
        }
    }));
    RecogDoc* doc = s.opened;
    // Quantised durations 1/4 and 3/8.
    s.selectTones({ RecogSelTone(0, 0), RecogSelTone(0, 2) });
    TonePropsTimeWidget* panel = s.edit()->tonePropsTimeWidget();
    auto* quant = panel->findChild<QLineEdit*>(QStringLiteral("edDurQuant"));
    auto* begin = panel->findChild<QLineEdit*>(QStringLiteral("edBeginUnquant"));
    auto* dur = panel->findChild<QLineEdit*>(QStringLiteral("edDurUnquant"));
    auto* wiQuant = panel->findChild<QWidget*>(QStringLiteral("wiQuant"));
    auto* wiUnquant = panel->findChild<QWidget*>(QStringLiteral("wiUnquant"));
    ASSERT_TRUE(quant && begin && dur && wiQuant && wiUnquant);

    struct Row
    {
        bool quantised;
        const char* title;
        bool quantRow;
    };
    // The third row repeats the first to show that the panel switches back. It also leaves the
    // quantised field enabled for the entries below.
    const Row rows[] = { { true, "Dauer", true }, { false, "Beginn und Dauer", false }, { true, "Dauer", true } };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        SoundSettings settings = s.view()->soundSettings();
        settings.quantised = r.quantised;
        s.view()->setSoundSettings(settings);
        EXPECT_EQ(panel->title(), QString::fromUtf8(r.title));
        EXPECT_EQ(wiQuant->isVisibleTo(panel), r.quantRow);
        EXPECT_EQ(wiUnquant->isVisibleTo(panel), !r.quantRow);
        EXPECT_EQ(quant->isEnabled(), r.quantRow);
        EXPECT_EQ(begin->isEnabled(), !r.quantRow);
        EXPECT_EQ(dur->isEnabled(), !r.quantRow);
    }
    // The dock's rubric title follows.
    VezEdaviv::RubricWidget* rubrics = s.dock()->rubricsSel();
    // Stays false if the panel is in no rubric at all, so the check fails for a missing panel as
    // well as for a wrong title.
    bool titled = false;
    for (int i = 0; i < rubrics->rubricCount(); ++i) {
        if (rubrics->contentWidget(i) == panel)
            titled = rubrics->titleWidget(i)->label()->text() == QStringLiteral("Dauer");
    }
    EXPECT_TRUE(titled);

    EXPECT_EQ(quant->text(), QStringLiteral("[1/4 .. 3/8]"));
    // The real times are filled in even though their row is hidden at this point.
    EXPECT_EQ(begin->text(), QStringLiteral("[0.00 .. 0.50]"));
    EXPECT_EQ(dur->text(), QStringLiteral("[0.25 .. 0.37]"));

    const int start = doc->editor()->index();
    // Confirming the range text as displayed must not be taken for an expression, so no step is
    // filed.
    QTest::keyClick(quant, Qt::Key_Return);
    EXPECT_EQ(doc->editor()->index(), start);
    tonepropstest::enter(quant, QStringLiteral("x / 100"));
    EXPECT_EQ(doc->editor()->index(), start + 1);
    for (int i : { 0, 2 }) {
        const RecogTone& t = doc->result().tones[0][i];
        // 1/4 divided by 100 is 1/400, and 3/8 gives 3/800. Both are shorter than 1/48 and are
        // held there, so the field afterwards shows one value instead of a range.
        EXPECT_EQ(t.rhythmEnd - t.rhythmBegin, CFraction(1, 48)) << i;
    }
    EXPECT_EQ(quant->text(), QStringLiteral("1/48"));
}

// The box shows the voice of the selection, and choosing another item moves the selected tones
// there. The test mixes tones of two voices to see that both are moved in one step.
TEST(TonePropsPanels, VoiceBoxAndMoveIntoAnotherVoice)
{
    DockScene s;
    ASSERT_TRUE(s.open());
    RecogDoc* doc = s.opened;
    auto* box = s.edit()->tonePropsVoiceWidget()->findChild<QComboBox*>(QStringLiteral("cbVoice"));
    ASSERT_TRUE(box);
    s.selectTones({ RecogSelTone(0, 1) });
    ASSERT_EQ(box->count(), doc->voiceTable().voiceCount());
    for (int i = 0; i < box->count(); ++i)
        EXPECT_EQ(box->itemText(i), doc->voiceTable().voiceName(i)) << i;
    EXPECT_EQ(box->currentIndex(), 0);

    const int voice0 = doc->result().tones[0].size();
    const int voice1 = doc->result().tones[1].size();
    const int voice2 = doc->result().tones[2].size();
    s.selectTones({ RecogSelTone(0, 1), RecogSelTone(2, 0) });
    // Tones from different voices have no common item, so the box shows none. This also makes the
    // choice of voice 1 below a real change of index.
    EXPECT_EQ(box->currentIndex(), -1);
    const int start = doc->editor()->index();
    box->setCurrentIndex(1);
    EXPECT_EQ(doc->editor()->index(), start + 1);
    EXPECT_EQ(tonepropstest::lastStep(*doc), QStringLiteral("Töne in andere Stimme verschieben"));
    EXPECT_EQ(doc->result().tones[0].size(), voice0 - 1);
    // One tone arrives from voice 0 and one from voice 2, while each of those voices loses one.
    EXPECT_EQ(doc->result().tones[1].size(), voice1 + 1 + 1);
    EXPECT_EQ(doc->result().tones[2].size(), voice2 - 1);
    // The selection follows the moved tones.
    const RecogSel sel = s.view()->selection();
    ASSERT_EQ(sel.selTones.size(), 2);
    QVector<int> pitches;
    for (const RecogSelTone& t : sel.selTones) {
        EXPECT_EQ(t.voice, 1);
        // Each selected entry is looked up in the changed document, so a selection still holding
        // the old indices would give wrong pitches.
        pitches << t.tone(*doc).pitch;
    }
    // Sorted because the order within the selection is not what is tested; the two moved tones
    // have the pitches 48 and 71.
    std::sort(pitches.begin(), pitches.end());
    EXPECT_EQ(pitches, QVector<int>({ 48, 71 }));
    EXPECT_EQ(box->currentIndex(), 1);
}

// Runs each command twice from the same state, first by button and then by menu action, with an
// undo between. Tones and step description must agree, so the test needs no knowledge of what each
// command should produce.
TEST(TonePropsPanels, ButtonsDoWhatTheMenuEntriesDo)
{
    DockScene s;
    ASSERT_TRUE(s.open());
    RecogDoc* doc = s.opened;
    struct Row
    {
        QWidget* panel;
        const char* button;
        int action;
    };
    // The ids of the duration actions follow one another from the whole note, so an offset of 3
    // passes 1/2 and 1/4 and reaches 1/8.
    const Row rows[] = {
        { s.edit()->tonePropsPitchWidget(), "buUp", EditManager::ActToneUp },
        { s.edit()->tonePropsPitchWidget(), "buOctDown", EditManager::ActToneOctDown },
        { s.edit()->tonePropsTimeWidget(), "buMakeHalf", EditManager::ActToneMakeHalf },
        { s.edit()->tonePropsTimeWidget(), "buDur8", EditManager::ActToneDur1 + 3 },
        { s.edit()->tonePropsActionWidget(), "buDel", EditManager::ActDelete },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        auto* button = r.panel->findChild<VezEdaviv::ActionToolButton*>(QLatin1String(r.button));
        ASSERT_TRUE(button);
        QAction* action = s.edit()->action(r.action);
        EXPECT_EQ(button->action(), action);
        EXPECT_FALSE(button->text().contains(QLatin1Char('&')));
        // The button shows the action's text without the ampersands that mark menu shortcuts.
        EXPECT_EQ(button->text(), QString(action->text()).remove(QLatin1Char('&')));

        s.selectTones({ RecogSelTone(0, 1) });
        const auto before = doc->result().tones;
        const int start = doc->editor()->index();
        // A mouse click on a disabled button does nothing, so this has to hold before the click
        // can be judged.
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(doc->editor()->index(), start + 1);
        const QString byButton = tonepropstest::lastStep(*doc);
        const auto afterButton = doc->result().tones;
        s.edit()->action(EditManager::ActUndo)->trigger();
        // Stops the test if the undo did not restore every tone, since the second run would then
        // start from another state and could not be compared.
        ASSERT_EQ(doc->result().tones, before);

        // Selected again because the command and its undo may have changed the selection, as
        // deleting the tone does.
        s.selectTones({ RecogSelTone(0, 1) });
        action->trigger();
        EXPECT_EQ(tonepropstest::lastStep(*doc), byButton);
        EXPECT_EQ(doc->result().tones, afterButton);
        // Returns the document to its first state, so the next row finds the same tone at index 1
        // of voice 0.
        s.edit()->action(EditManager::ActUndo)->trigger();
    }
}
