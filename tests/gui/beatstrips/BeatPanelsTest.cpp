// The beat panels and the time-signature and tempo panel of the edit dock
// in the main program, on a real transcription view: shown by display mode,
// the marker types through the edit manager's actions, the display aids as
// view settings, the delete button, the time signature as undo steps and the
// tempo range button with its popup.
#include "EditDockScene.h"

#include "menus/TempoRangeMenu.h"
#include "buttons/ActionPushButton.h"
#include "buttons/Switch.h"
#include "panels/BeatHelperWidget.h"
#include "panels/BeatManualWidget.h"
#include "panels/BeatMarkerPropsWidget.h"
#include "panels/BeatRecordWidget.h"
#include "panels/MusicTimeWidget.h"
#include "rubric/RubricTitleWidget.h"
#include "rubric/RubricWidget.h"
#include "tools/GuiTools.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using editdocktest::DockScene;

namespace beatpanelstest {

// Asks for isHidden instead of isVisible, because a child that was not hidden itself counts as
// shown here even while its window is not on screen. Most of these tests do not show the window
// themselves. A null pointer counts as not shown.
bool shown(const QWidget* w)
{
    return w && !w->isHidden();
}

// The editor writes the text through the pointer; the string stays empty if it writes nothing.
QString undoText(RecogDoc* doc)
{
    QString text;
    doc->editor()->undoText(&text);
    return text;
}

// Undoes through the edit manager's action, not through the document's editor, and then lets the
// queued updates reach the panels before the caller checks them.
void undo(DockScene& s)
{
    triggerIfEnabled(s.edit()->action(EditManager::ActUndo));
    QApplication::processEvents();
}

// The project's beat table in 4/4 with one bar-line and one any-beat marker.
void fourFour(RecogDoc& doc)
{
    // Sets just the metre. The two markers the tests work with are already in the document handed
    // to this function.
    doc.beatTable().musicTime = CMusicTime(4, 4);
}

} // namespace beatpanelstest

using namespace beatpanelstest;

TEST(BeatPanels, InTheDockAndShownOnlyInTheBarLineMode)
{
    DockScene s;
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), fourFour));
    EditManager* edit = s.edit();
    // The dock holds them under their rubric names.
    QStringList keys;
    VezEdaviv::RubricWidget* none = s.dock()->rubricsSelNone();
    for (int i = 0; i < none->rubricCount(); ++i)
        keys << none->titleWidget(i)->name();
    // Compares the first four names and their order, so further rubrics may follow them. The extra
    // parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(keys.mid(0, 4), (QStringList{ "BEAT_MANUAL_WIDGET", "MUSIC_TIME_WIDGET", "BEAT_RECORD_WIDGET",
                                            "BEAT_HELPER_WIDGET" }));
    EXPECT_EQ(s.dock()->rubricsSel()->titleWidget(0)->name(), QStringLiteral("BEAT_MARKER_PROPS_WIDGET"));

    // The marker properties panel is left out, as it depends on the selection and not just on the
    // display mode.
    const QWidget* panels[] = { edit->beatManualWidget(), edit->beatRecordWidget(), edit->beatHelperWidget(),
                                edit->musicTimeWidget() };
    // Ends with mode 0 again, so the panels must also come back after having been hidden.
    for (int mode : { 0, 1, 2, 3, 4, 0 }) {
        s.view()->setDisplayMode(mode);
        QApplication::processEvents();
        for (const QWidget* p : panels)
            EXPECT_EQ(shown(p), mode == 0) << "mode " << mode << " " << p->metaObject()->className();
    }
    EXPECT_EQ(edit->beatManualWidget()->title(), QStringLiteral("Anleitung"));
    EXPECT_TRUE(edit->beatManualWidget()->isExpanded());
    EXPECT_EQ(edit->beatRecordWidget()->title(), QStringLiteral("Taktschläge-Klopfen"));
    EXPECT_FALSE(edit->beatRecordWidget()->isExpanded());
    EXPECT_EQ(edit->beatHelperWidget()->title(), QStringLiteral("Grafische Hilfen"));
    EXPECT_EQ(edit->musicTimeWidget()->title(), QStringLiteral("Takt und Tempo"));
    EXPECT_EQ(edit->beatMarkerPropsWidget()->titleToolTip(), QStringLiteral("Eigenschafen der markierten Schlagmarke(n)"));
}

TEST(BeatPanels, MarkerTypesThroughTheEditActions)
{
    DockScene s;
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), fourFour));
    RecogDoc* doc = s.opened;
    s.view()->setDisplayMode(0);
    BeatMarkerPropsWidget* props = s.edit()->beatMarkerPropsWidget();

    // The expected state of the two type buttons for a selection. With both markers selected the
    // types differ, so neither button may be checked; a single marker checks the button of its own
    // type.
    struct Case
    {
        QVector<int> beats;
        bool bar;
        bool beat;
    };
    // Markers 0 (any beat) and 1 (bar line).
    const Case cases[] = { { { 0, 1 }, false, false }, { { 1 }, true, false }, { { 0 }, false, true } };
    for (const Case& c : cases) {
        s.selectBeats(c.beats);
        QApplication::processEvents();
        EXPECT_TRUE(shown(props)) << c.beats.size();
        EXPECT_EQ(props->typeBarButton()->isChecked(), c.bar) << c.beats.size();
        EXPECT_EQ(props->typeBeatButton()->isChecked(), c.beat) << c.beats.size();
    }

    // Tones instead of markers hide the panel.
    s.view()->setDisplayMode(1);
    // The marker selection is cleared before tones are selected, and the assertion below confirms
    // that the view took the tones. Without it, a hidden panel could just as well come from an
    // empty selection.
    s.selectNone();
    s.selectTones({ RecogSelTone{ 0, 0 } });
    QApplication::processEvents();
    ASSERT_TRUE(s.view()->selection().isTones()) << doc->result().tones.value(0).size();
    EXPECT_FALSE(shown(props));
    s.view()->setDisplayMode(0);

    // "Taktstrich" with both selected: both become bar-line markers in one step.
    s.selectBeats({ 0, 1 });
    QApplication::processEvents();
    // Taken right before the click, so that the difference afterwards belongs to the click alone:
    // one step for the whole selection, not one for each marker. Marker 1 was a bar-line marker
    // already and stays one.
    const int steps = doc->editor()->stepCount();
    QTest::mouseClick(props->typeBarButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(doc->beatTable().markers.size(), 2);
    EXPECT_EQ(doc->beatTable().markers[0].type, 0);
    EXPECT_EQ(doc->beatTable().markers[1].type, 0);
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_TRUE(props->typeBarButton()->isChecked());
    EXPECT_FALSE(props->typeBeatButton()->isChecked());
}

TEST(BeatPanels, DisplayAidsAreViewSettingsWithoutUndo)
{
    DockScene s;
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), fourFour));
    RecogDoc* doc = s.opened;
    s.view()->setDisplayMode(0);
    QApplication::processEvents();
    BeatHelperWidget* helper = s.edit()->beatHelperWidget();
    // The two settings start out opposite, curve off and accents on, so the clicks below test
    // switching on as well as switching off. First the switches must follow the settings made in
    // the view.
    RecogViewSettings vs = s.view()->viewSettings();
    vs.tempoCurve = false;
    vs.musicAccents = true;
    s.view()->setViewSettings(vs);
    QApplication::processEvents();
    EXPECT_FALSE(helper->tempoCurveSwitch()->isChecked());
    EXPECT_TRUE(helper->musicAccentsSwitch()->isChecked());

    // Both values are kept from before the clicks: the step count shows that the switches file
    // nothing, the index tells whether there is an earlier step to undo.
    const int steps = doc->editor()->stepCount();
    const int index = doc->editor()->index();
    helper->tempoCurveSwitch()->click();
    helper->musicAccentsSwitch()->click();
    QApplication::processEvents();
    EXPECT_TRUE(s.view()->viewSettings().tempoCurve);
    EXPECT_FALSE(s.view()->viewSettings().musicAccents);
    EXPECT_EQ(doc->editor()->stepCount(), steps);
    // Undo, when there is something to undo, does not bring the settings back.
    if (index > 0)
        undo(s);
    // An undo that did run must have reversed an older document step and left the view settings as
    // the clicks set them.
    EXPECT_TRUE(s.view()->viewSettings().tempoCurve);
    EXPECT_FALSE(s.view()->viewSettings().musicAccents);
}

TEST(BeatPanels, DeleteButtonMirrorsAndTriggersTheDeleteAction)
{
    DockScene s;
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), fourFour));
    RecogDoc* doc = s.opened;
    s.view()->setDisplayMode(0);
    BeatMarkerPropsWidget* props = s.edit()->beatMarkerPropsWidget();
    QAction* del = s.edit()->action(EditManager::ActDelete);
    // The action's text must contain a mnemonic sign, otherwise the comparison below could not
    // show that the button removes it.
    ASSERT_TRUE(del->text().contains(QLatin1Char('&')));
    s.selectBeats({ 1 });
    QApplication::processEvents();
    EXPECT_EQ(props->deleteButton()->text(), QString(del->text()).remove(QLatin1Char('&')));
    // The button holds the action itself, so a click on it runs the same command as the menu
    // entry.
    EXPECT_EQ(props->deleteButton()->action(), del);
    const int before = doc->beatTable().markers.size();
    QTest::mouseClick(props->deleteButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(doc->beatTable().markers.size(), before - 1);
    // The marker left over is the one at tick 100, which shows that the selected marker 1 was
    // deleted and not its neighbour.
    EXPECT_EQ(doc->beatTable().markers[0].position, 100);
}

TEST(MusicTimePanel, NewProjectShowsFourFourAndTheDefaultRange)
{
    DockScene s;
    // Overwrites the metre and the tempo bounds with those of a newly constructed table, so the
    // panel shows the defaults whatever the opened project held.
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), [](RecogDoc& doc) {
        const BeatTable fresh;
        doc.beatTable().musicTime = fresh.musicTime;
        doc.beatTable().minTempo = fresh.minTempo;
        doc.beatTable().maxTempo = fresh.maxTempo;
    }));
    s.view()->setDisplayMode(0);
    QApplication::processEvents();
    MusicTimeWidget* panel = s.edit()->musicTimeWidget();
    EXPECT_EQ(BeatTable().musicTime, CMusicTime(4, 4));
    EXPECT_EQ(panel->numeratorBox()->value(), 4);
    EXPECT_EQ(panel->denominatorBox()->currentText(), QStringLiteral("4"));
    EXPECT_EQ(panel->tempoRangeButton()->text(), QStringLiteral("50 - 300 bpm"));
    EXPECT_EQ(panel->numeratorBox()->minimum(), 1);
    EXPECT_EQ(panel->numeratorBox()->maximum(), 32);
    QStringList dens;
    for (int i = 0; i < panel->denominatorBox()->count(); ++i)
        dens << panel->denominatorBox()->itemText(i);
    // The entries are the powers of two from 1 to 32, in ascending order.
    EXPECT_EQ(dens, (QStringList{ "1", "2", "4", "8", "16", "32" }));
}

TEST(MusicTimePanel, TimeSignatureChangesAreOneStepEach)
{
    DockScene s;
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), fourFour));
    RecogDoc* doc = s.opened;
    s.view()->setDisplayMode(0);
    QApplication::processEvents();
    MusicTimeWidget* panel = s.edit()->musicTimeWidget();
    const int steps = doc->editor()->stepCount();

    // Setting the value makes the box signal a change, as typing would, and the panel turns it
    // into a step.
    panel->numeratorBox()->setValue(3);
    QApplication::processEvents();
    EXPECT_EQ(doc->beatTable().musicTime, CMusicTime(3, 4));
    EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Takt"));
    undo(s);
    EXPECT_EQ(doc->beatTable().musicTime, CMusicTime(4, 4));
    // The way back counts too: after the undo the box must follow the document to 4.
    EXPECT_EQ(panel->numeratorBox()->value(), 4);

    // Numerator 6, then denominator 8: 6/8 in the step of the denominator.
    panel->numeratorBox()->setValue(6);
    QApplication::processEvents();
    // Numerator and denominator are filed separately: 4/4 becomes 6/4 with the first step and 6/8
    // with the second, so the index must rise by exactly one from here.
    const int afterNum = doc->editor()->index();
    // Looked up by the item's data, the number 8, so the test does not depend on the entry's place
    // in the list.
    panel->denominatorBox()->setCurrentIndex(panel->denominatorBox()->findData(8));
    QApplication::processEvents();
    EXPECT_EQ(doc->beatTable().musicTime, CMusicTime(6, 8));
    EXPECT_EQ(doc->editor()->index(), afterNum + 1);
    // The same signature again files nothing.
    const int index = doc->editor()->index();
    // Both boxes already hold these values, and Qt's boxes signal no change when set to what they
    // hold, so the index must stay where it is.
    panel->denominatorBox()->setCurrentIndex(panel->denominatorBox()->findData(8));
    panel->numeratorBox()->setValue(6);
    QApplication::processEvents();
    EXPECT_EQ(doc->editor()->index(), index);
}

TEST(MusicTimePanel, TempoRangeButtonOrdersTheBoundsAndOpensThePopupOnItsBody)
{
    DockScene s;
    // The bounds are stored the wrong way round on purpose: a minimum of 200 and a maximum of 80
    // must still read as 80 - 200.
    ASSERT_TRUE(s.open(editdocktest::threeVoices(), [](RecogDoc& doc) {
        doc.beatTable().minTempo = 200;
        doc.beatTable().maxTempo = 80;
    }));
    s.view()->setDisplayMode(0);
    // Unlike the tests above, this one needs the window on screen, since the button and the popup
    // are checked with isVisible.
    s.window()->show();
    QApplication::processEvents();
    MusicTimeWidget* panel = s.edit()->musicTimeWidget();
    EXPECT_EQ(panel->tempoRangeButton()->text(), QStringLiteral("80 - 200 bpm"));
    // In this mode Qt opens a menu by itself for the arrow part alone; a click on the body is an
    // ordinary click, so the popup has to be opened by the panel.
    EXPECT_EQ(panel->tempoRangeButton()->popupMode(), QToolButton::MenuButtonPopup);

    // A click on the body (left of the arrow) opens the popup, enabled for
    // the view.
    bool opened = false;
    bool enabled = false;
    // Started before the click, because an open popup may hold up mouseClick in its own event
    // loop. The timer then looks at the popup from inside that loop and closes it, which lets the
    // test go on.
    QTimer::singleShot(50, [&]() {
        QWidget* popup = QApplication::activePopupWidget();
        opened = popup && popup == panel->tempoRangeMenu();
        enabled = panel->tempoRangePopup()->isEnabled() && panel->tempoRangePopup()->isVisible();
        if (popup)
            popup->close();
    });
    QToolButton* button = panel->tempoRangeButton();
    ASSERT_TRUE(button->isVisible());
    // Four pixels from the left edge, at half height, is well away from the arrow on the right.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
    // Longer than the timer's 50 ms, so the check has run even if the click returned at once, and
    // the captured variables are still alive when it does.
    QTest::qWait(100);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(enabled);
}
