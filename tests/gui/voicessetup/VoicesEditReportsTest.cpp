// The voice setup panel "Stimmen" against a scripted editor: every report of
// the editor becomes one undo step whose per-voice records and tone lists
// follow their voices, and one undo restores them; the refusal to delete
// every staff, the drag steps, the staff selection, zoom, size hints, the
// columns and the keyboard tip.
#include "VoicesEditScene.h"
#include "VoicesSetupScene.h"

#include "QuantAndInputScene.h"

#include "panels/VoiceEditorWidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cmath>

using editdocktest::DockScene;
using namespace voicesedittest;

namespace {

const int D = -1; // a default record, an empty tone list

} // namespace

// Runs every structural report on a fresh four-stave document and undoes it. Staff 0 holds voices
// 0 and 1, staff 1 holds 2 to 4, staff 2 holds 5 and staff 3 holds 6. The expected lists therefore
// name, for each resulting voice, the old voice its record and tones came from.
TEST(VoicesEditReports, StructuralReportsMoveRecordsAndTonesWithTheirVoices)
{
    using E = Zezerer::systemTemplateEditor;
    struct Case {
        const char* name;
        // Serves twice: as the content given to the editor before the report, and as the voice
        // counts expected in the document after it.
        QVector<int> layoutAfter;
        std::function<void(E*)> report;
        QVector<int> values;
        QVector<int> tones;
        const char* undo;
    };
    // A source index counts in the layout after the insertion. With stavesInserted(1, 1, 2) the
    // copy stands at 1 and its source, formerly staff 1, now at 2, so voices 2, 3, 4 appear twice.
    // Likewise voicesInserted(1, 0, 1, 2) copies the old second voice of staff 1, tag 3. Source -1
    // gives default records and empty tone lists. Moves and deletions count in the old layout.
    // contentChanged carries no indices: each staff keeps its first voices, gains defaults at its
    // end or loses its last ones, so { 1, 3, 3, 1 } drops voice 1 and adds two after voice 5.
    const Case cases[] = {
        { "two copies of a two-voice staff", { 2, 2, 2, 3, 1, 1 }, [](E* e) { emit e->stavesInserted(1, 2, 0); },
          { 0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6 }, { 0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6 }, "Notenzeile(n) einfügen" },
        { "a new two-voice staff", { 2, 2, 3, 1, 1 }, [](E* e) { emit e->stavesInserted(1, 1, -1); },
          { 0, 1, D, D, 2, 3, 4, 5, 6 }, { 0, 1, D, D, 2, 3, 4, 5, 6 }, "Notenzeile(n) einfügen" },
        { "a copy above its source", { 2, 3, 3, 1, 1 }, [](E* e) { emit e->stavesInserted(1, 1, 2); },
          { 0, 1, 2, 3, 4, 2, 3, 4, 5, 6 }, { 0, 1, 2, 3, 4, 2, 3, 4, 5, 6 }, "Notenzeile(n) einfügen" },
        { "a voice from a source voice", { 2, 4, 1, 1 }, [](E* e) { emit e->voicesInserted(1, 3, 1, 0); },
          { 0, 1, 2, 3, 4, 2, 5, 6 }, { 0, 1, 2, 3, 4, 2, 5, 6 }, "Stimme(n) einfügen" },
        { "a voice before its source", { 2, 4, 1, 1 }, [](E* e) { emit e->voicesInserted(1, 0, 1, 2); },
          { 0, 1, 3, 2, 3, 4, 5, 6 }, { 0, 1, 3, 2, 3, 4, 5, 6 }, "Stimme(n) einfügen" },
        { "a new voice", { 2, 3, 2, 1 }, [](E* e) { emit e->voicesInserted(2, 1, 1, -1); },
          { 0, 1, 2, 3, 4, 5, D, 6 }, { 0, 1, 2, 3, 4, 5, D, 6 }, "Stimme(n) einfügen" },
        { "a staff up past a three-voice staff", { 2, 1, 3, 1 }, [](E* e) { emit e->stavesMoved(2, 2, -1); },
          { 0, 1, 5, 2, 3, 4, 6 }, { 0, 1, 5, 2, 3, 4, 6 }, "Notenzeile(n) verschieben" },
        { "a two-voice staff down past a three-voice staff", { 3, 2, 1, 1 },
          [](E* e) { emit e->stavesMoved(0, 0, 1); }, { 2, 3, 4, 0, 1, 5, 6 }, { 2, 3, 4, 0, 1, 5, 6 },
          "Notenzeile(n) verschieben" },
        { "voices moved", { 2, 3, 1, 1 }, [](E* e) { emit e->voicesMoved(1, 1, 2, -1); },
          { 0, 1, 3, 4, 2, 5, 6 }, { 0, 1, 3, 4, 2, 5, 6 }, "Stimme(n) verschieben" },
        { "staves 1 and 3 deleted", { 2, 1 }, [](E* e) { emit e->stavesDeleted({ 1, 3 }); }, { 0, 1, 5 },
          { 0, 1, 5 }, "Notenzeile(n) löschen" },
        { "voices 1 and 2 of a three-voice staff deleted", { 2, 1, 1, 1 },
          [](E* e) { emit e->voicesDeleted(1, 1, 2); }, { 0, 1, 2, 5, 6 }, { 0, 1, 2, 5, 6 },
          "Stimme(n) löschen" },
        { "a voice count raised by an edit", { 2, 3, 2, 1 }, [](E* e) { emit e->contentChanged(); },
          { 0, 1, 2, 3, 4, 5, D, 6 }, { 0, 1, 2, 3, 4, 5, D, 6 }, "Stimmen einrichten" },
        { "voice counts raised and lowered by one edit", { 1, 3, 3, 1 }, [](E* e) { emit e->contentChanged(); },
          { 0, 2, 3, 4, 5, D, D, 6 }, { 0, 2, 3, 4, 5, D, D, 6 }, "Stimmen einrichten" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockScene s;
        ASSERT_TRUE(s.open(fourStavesText(), tagVoices));
        RecogDoc* doc = s.opened;
        // The constructor clears the editor's log after connecting the panel to the view, so a
        // setContent found later was caused by the report.
        ScriptedPanel p(s);
        const QString xmlBefore = doc->voiceTable().layoutXml();
        const QVector<int> valuesBefore = valueTags(*doc);
        const QVector<int> tonesBefore = toneTags(*doc);
        // The expected lists only make sense from this starting order, so a case stops if it does
        // not hold.
        ASSERT_EQ(valuesBefore, QVector<int>({ 0, 1, 2, 3, 4, 5, 6 }));
        ASSERT_EQ(tonesBefore, valuesBefore);
        const int steps = doc->editor()->index();

        // The content has to change before the report, since the signals carry indices at most and
        // the new layout itself comes from the editor.
        p.editor->change(c.layoutAfter);
        c.report(p.editor);

        EXPECT_EQ(doc->editor()->index(), steps + 1);
        EXPECT_EQ(voicessetuptest::undoText(doc), QString::fromUtf8(c.undo));
        EXPECT_EQ(doc->voiceTable().voicesPerStaff(), c.layoutAfter);
        EXPECT_TRUE(aligned(*doc));
        EXPECT_EQ(valueTags(*doc), c.values);
        EXPECT_EQ(toneTags(*doc), c.tones);
        // The panel's own step does not reload the editor.
        EXPECT_FALSE(p.editor->log.contains(QStringLiteral("setContent")));

        RecogSel sel;
        // One jump back to the stored index must restore the layout, the records and the tone
        // lists together.
        doc->editor()->setIndex(steps, &sel);
        EXPECT_EQ(doc->voiceTable().layoutXml(), xmlBefore);
        EXPECT_EQ(valueTags(*doc), valuesBefore);
        EXPECT_EQ(toneTags(*doc), tonesBefore);
    }
}

// Voices are matched staff by staff and not along the flat list. From { 1, 1 } to { 2, 2 } a flat
// match would give 0, 1, D, D and hand voice 1 to the first staff; the right result is 0, D, 1, D.
TEST(VoicesEditReports, TwoStavesGrowingToTwoVoicesEachKeepTheirVoicesInPlace)
{
    DockScene s;
    ASSERT_TRUE(s.open(QStringLiteral("staves treble bass\nvoice 0: 60@0-1/4\nvoice 1: 61@0-1/4\n"),
                           tagVoices));
    RecogDoc* doc = s.opened;
    ScriptedPanel p(s);
    p.editor->change({ 2, 2 });
    emit p.editor->contentChanged();
    EXPECT_TRUE(aligned(*doc));
    EXPECT_EQ(valueTags(*doc), QVector<int>({ 0, D, 1, D }));
    EXPECT_EQ(toneTags(*doc), QVector<int>({ 0, D, 1, D }));
}

TEST(VoicesEditReports, LayoutOnlyEditKeepsTheSelectionAndACountChangeEmptiesIt)
{
    DockScene s;
    ASSERT_TRUE(s.open(fourStavesText(), tagVoices));
    RecogDoc* doc = s.opened;
    ScriptedPanel p(s);
    s.selectTones({ RecogSelTone(2, 0) });
    // Kept for comparison, as the selection must stay equal and not merely remain a tone
    // selection.
    const RecogSel selected = s.view()->selection();
    ASSERT_TRUE(selected.isTones());
    const int steps = doc->editor()->index();

    // The voice counts stay as they were and only the first description differs, so the voice
    // numbers held by the selection remain valid.
    p.editor->change({ 2, 3, 1, 1 }, { QStringLiteral("Flöte") });
    emit p.editor->contentChanged();
    EXPECT_EQ(doc->editor()->index(), steps + 1);
    EXPECT_EQ(voicessetuptest::undoText(doc), QStringLiteral("Stimmen einrichten"));
    EXPECT_EQ(doc->voiceTable().staffDescrs().value(0), QStringLiteral("Flöte"));
    EXPECT_EQ(valueTags(*doc), QVector<int>({ 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_TRUE(s.view()->selection().isTones());
    EXPECT_EQ(s.view()->selection(), selected);

    // Staff 2 grows from one voice to two, which shifts the voice of staff 3 from 6 to 7. The
    // panel then empties the selection, although the selected voice 2 itself has not moved.
    p.editor->change({ 2, 3, 2, 1 });
    emit p.editor->contentChanged();
    EXPECT_EQ(doc->editor()->index(), steps + 2);
    EXPECT_FALSE(s.view()->selection().isTones());
    EXPECT_TRUE(aligned(*doc));
}

// The editor asks through a signal with a reference argument, and the panel answers by writing to
// it. Only the question is emitted and the scripted editor deletes nothing, so all cases see the
// same four staves.
TEST(VoicesEditReports, DeletingEveryStaffIsRefusedAndFewerAreAsked)
{
    DockScene s;
    ASSERT_TRUE(s.open(fourStavesText()));
    ScriptedPanel p(s);
    struct Case {
        Zezerer::ScoreLayoutSel sel;
        bool ok;
        int boxes;
    } cases[] = { { { 0, 1, 2, 3 }, false, 1 }, { { 0, 1, 2 }, true, 0 }, { { 3 }, true, 0 } };
    for (const Case& c : cases) {
        // A new answerer for each case, so its count starts at zero.
        quantandinputscene::ModalAnswerer answer(quantandinputscene::acceptMessageBox);
        // Starts as true, so a refusal shows only if the panel writes false.
        bool ok = true;
        emit p.editor->askForStavesDelete(c.sel, ok);
        EXPECT_EQ(ok, c.ok) << c.sel.size();
        EXPECT_EQ(answer.count(), c.boxes) << c.sel.size();
        if (c.boxes) {
            EXPECT_EQ(answer.title(), QStringLiteral("Notenzeile löschen"));
            EXPECT_EQ(answer.text(), QStringLiteral("Die letzte Zeile kann nicht gelöscht werden."));
        }
    }
}

// A drag is reported as a start, any number of modifications and a finish. The document follows
// every modification, but the undo step depends on comparing the end with the start.
TEST(VoicesEditReports, DragFollowsTheDocumentAndFilesOneStepOnlyWhenItChangedSomething)
{
    DockScene s;
    ASSERT_TRUE(s.open(fourStavesText(), tagVoices));
    RecogDoc* doc = s.opened;
    ScriptedPanel p(s);
    // Gives the editor the document's own XML, so that the first drag really reports an unchanged
    // layout.
    p.editor->xml_ = doc->voiceTable().layoutXml().toUtf8();
    s.selectTones({ RecogSelTone(0, 0) });
    const int steps = doc->editor()->index();

    // Unmoved: nothing filed.
    emit p.editor->contentChangedStart();
    emit p.editor->contentChangedModified();
    emit p.editor->contentChangedFinished(false);
    EXPECT_EQ(doc->editor()->index(), steps);
    // The finish must release the panel's lock even when nothing was filed.
    EXPECT_FALSE(p.panel->isFriendLocked());

    // Moved: the document follows each step, one undo step at the end.
    const QString start = doc->voiceTable().layoutXml();
    emit p.editor->contentChangedStart();
    p.editor->change({ 2, 3, 1, 1 }, { QStringLiteral("A") });
    emit p.editor->contentChangedModified();
    // The document already shows the change although the drag is still open and no step has been
    // filed.
    EXPECT_EQ(doc->voiceTable().staffDescrs().value(0), QStringLiteral("A"));
    p.editor->change({ 2, 3, 1, 1 }, { QStringLiteral("AB") });
    emit p.editor->contentChangedModified();
    EXPECT_EQ(doc->voiceTable().staffDescrs().value(0), QStringLiteral("AB"));
    emit p.editor->contentChangedFinished(false);
    // Two modifications, "A" and "AB", end in a single step.
    EXPECT_EQ(doc->editor()->index(), steps + 1);
    EXPECT_EQ(voicessetuptest::undoText(doc), QStringLiteral("Stimmen einrichten"));
    EXPECT_TRUE(s.view()->selection().isTones());
    EXPECT_FALSE(p.editor->log.contains(QStringLiteral("setContent")));
    RecogSel sel;
    // Undo leads past the intermediate "A" directly to the layout from before the drag.
    doc->editor()->setIndex(steps, &sel);
    EXPECT_EQ(doc->voiceTable().layoutXml(), start);

    // Dragged back to where it began: nothing filed.
    p.editor->xml_ = start.toUtf8();
    emit p.editor->contentChangedStart();
    p.editor->change({ 2, 3, 1, 1 }, { QStringLiteral("A") });
    emit p.editor->contentChangedModified();
    // The document did change to "A" in between. Only the equal start and end keep the drag from
    // being filed.
    p.editor->xml_ = start.toUtf8();
    emit p.editor->contentChangedModified();
    emit p.editor->contentChangedFinished(false);
    EXPECT_EQ(doc->editor()->index(), steps);
}

TEST(VoicesEditReports, StaffSelectionFollowsTheTonesAndSurvivesAReload)
{
    DockScene s;
    ASSERT_TRUE(s.open(fourStavesText()));
    RecogDoc* doc = s.opened;
    ScriptedPanel p(s);

    // Tones of voices 1 (staff 0) and 5 (staff 2).
    s.selectTones({ RecogSelTone(1, 0), RecogSelTone(5, 0) });
    p.panel->updateGui(s.view(), 0);
    EXPECT_EQ(p.editor->selection, Zezerer::ScoreLayoutSel({ 0, 2 }));

    // A reload keeps the staves that still exist.
    p.editor->selection = { 0, 1, 3 };
    // Changes the layout directly in the voice table, so the editor learns of it only through
    // updateEd(). Staff 3 no longer exists and drops out of the selection { 0, 1, 3 }.
    doc->voiceTable().setLayoutXml(layoutXml({ 2, 3 }));
    p.panel->updateEd();
    // Checks lastSelectedStaves and not selection, because only setSelectedStaves() writes it
    // while the test also sets selection by hand.
    EXPECT_EQ(p.editor->lastSelectedStaves, Zezerer::ScoreLayoutSel({ 0, 1 }));
    EXPECT_EQ(p.editor->xml_, doc->voiceTable().layoutXml().toUtf8());
}

TEST(VoicesEditReports, ToolBarCommandsCallTheEditorForTheSelectedStaves)
{
    DockScene s;
    ASSERT_TRUE(s.open(fourStavesText()));
    ScriptedPanel p(s);
    struct Case {
        Zezerer::ScoreLayoutSel sel;
        // A pointer to member, so the table can name an action before the loop applies it to the
        // panel.
        QAction* VoicesEditWidget::*action;
        // The expected log entry, with bools written as 0 or 1. actTwoVoices depends on the staff:
        // for staff 2 with one voice it asks for one copy after voice 0, and for staff 1 with
        // three voices it removes two starting at voice 1, which leaves one.
        QString call;
    } cases[] = {
        { { 1 }, &VoicesEditWidget::actInsertAbove, QStringLiteral("insertStaffCopy 1 0") },
        { { 1 }, &VoicesEditWidget::actInsertBelow, QStringLiteral("insertStaffCopy 1 1") },
        { { 1, 2 }, &VoicesEditWidget::actMoveUp, QStringLiteral("moveStaves 1 2 -1") },
        { { 1, 2 }, &VoicesEditWidget::actMoveDown, QStringLiteral("moveStaves 1 2 1") },
        { { 0, 3 }, &VoicesEditWidget::actDelete, QStringLiteral("deleteStaves 0,3") },
        { { 2 }, &VoicesEditWidget::actTwoVoices, QStringLiteral("addVoices 2 0 1 1 1") },
        { { 1 }, &VoicesEditWidget::actTwoVoices, QStringLiteral("removeVoices 1 1 2 1") },
    };
    for (const Case& c : cases) {
        // Sets the editor's own selection as well as emitting the signal, so the panel finds the
        // same staves whichever of the two it uses.
        p.editor->selection = c.sel;
        emit p.editor->selectionChanged(c.sel);
        QAction* action = p.panel->*(c.action);
        ASSERT_TRUE(action->isEnabled()) << qPrintable(c.call);
        // Cleared after the selection change, so the first entry is the first call made by the
        // action itself.
        p.editor->log.clear();
        action->trigger();
        ASSERT_FALSE(p.editor->log.isEmpty());
        EXPECT_EQ(p.editor->log.first(), c.call);
    }
    // Enabled states: one staff for inserting, contiguous staves for moving.
    struct Enabled {
        Zezerer::ScoreLayoutSel sel;
        bool insert, up, down, del, two;
    } enabled[] = { { {}, false, false, false, false, false },
                    { { 0 }, true, false, true, true, true },
                    { { 3 }, true, true, false, true, true },
                    { { 0, 2 }, false, false, false, true, false },
                    { { 1, 2 }, false, true, true, true, false } };
    for (const Enabled& e : enabled) {
        p.editor->selection = e.sel;
        emit p.editor->selectionChanged(e.sel);
        EXPECT_EQ(p.panel->actInsertAbove->isEnabled(), e.insert) << e.sel.size();
        EXPECT_EQ(p.panel->actMoveUp->isEnabled(), e.up) << e.sel.size();
        EXPECT_EQ(p.panel->actMoveDown->isEnabled(), e.down) << e.sel.size();
        EXPECT_EQ(p.panel->actDelete->isEnabled(), e.del) << e.sel.size();
        EXPECT_EQ(p.panel->actTwoVoices->isEnabled(), e.two) << e.sel.size();
    }
    // The check mark follows the voice count of the selected staff: staff 1 with three voices is
    // checked, staff 2 with one is not. The commands triggered above were only logged, so the
    // counts are still those of the opened text.
    p.editor->selection = { 1 };
    emit p.editor->selectionChanged({ 1 });
    EXPECT_TRUE(p.panel->actTwoVoices->isChecked());
    p.editor->selection = { 2 };
    emit p.editor->selectionChanged({ 2 });
    EXPECT_FALSE(p.panel->actTwoVoices->isChecked());
}

TEST(VoicesEditReports, ZoomSizeHintsColumnsAndKeyboardTip)
{
    DockScene s;
    ASSERT_TRUE(s.open(fourStavesText()));
    ScriptedPanel p(s);

    p.panel->actZoomIn->trigger();
    EXPECT_DOUBLE_EQ(p.panel->zoomFactor(), 1.05);
    p.panel->actZoomIn->trigger();
    EXPECT_DOUBLE_EQ(p.panel->zoomFactor(), 1.05 * 1.05);
    EXPECT_NEAR(p.panel->zoomFactor(), 1.1025, 1e-12);
    p.panel->actZoomOut->trigger();
    // Written as the same product and quotient the zoom steps perform, because the rounded result
    // need not be exactly 1.05.
    EXPECT_DOUBLE_EQ(p.panel->zoomFactor(), 1.05 * 1.05 / 1.05);

    // Unfolded: the 17 columns; folded: the 9; the same state again: nothing.
    p.panel->setEditorExpanded(true);
    EXPECT_EQ(p.editor->columnIds, QVector<int>({ 3, 4, 5, 6, 7, 9, 10, 11, 2, 39, 44, 33, 34, 35, 36, 37, 12 }));
    EXPECT_TRUE(p.editor->log.contains(QStringLiteral("setCollapsed 0")));
    VoiceEditorWidget* container = p.panel->editorContainer();
    // Both size hints of the container add room for the scroll bars to the size the editor asks
    // for.
    const QSize scrollBars(p.editor->verticalScrollBar()->sizeHint().width(),
                           p.editor->horizontalScrollBar()->sizeHint().height());
    // Unfolded, the width is capped at half the available desktop. On one 1920 wide, the 2000 of
    // the scripted editor is cut to 960, while the height of 300 is not limited.
    const int halfDesktop = int(std::lround(QApplication::desktop()->availableGeometry(container).width() / 2.0));
    EXPECT_EQ(container->sizeHint(), QSize(std::min(2000 + scrollBars.width(), halfDesktop), 300 + scrollBars.height()));
    // Emptied so that any call made by the repeated request would show.
    p.editor->log.clear();
    p.panel->setEditorExpanded(true);
    EXPECT_TRUE(p.editor->log.isEmpty());
    p.panel->setEditorExpanded(false);
    EXPECT_EQ(p.editor->columnIds, QVector<int>({ 3, 6, 7, 9, 10, 11, 2, 39, 44 }));
    EXPECT_TRUE(p.editor->log.contains(QStringLiteral("setCollapsed 1")));
    // Folded, the editor's collapsed hint of 300 by 120 counts, and no desktop limit enters the
    // expected size.
    EXPECT_EQ(container->sizeHint(), QSize(300 + scrollBars.width(), 120 + scrollBars.height()));

    // Without an editor.
    {
        // With a null editor the panel can still be built and updated. It owns a message box,
        // found by object name, reports a fallback size of 100 by 100, and disables zooming and
        // deleting while loading and saving remain available.
        VoicesEditWidget bare(nullptr, nullptr);
        EXPECT_EQ(bare.editorContainer()->sizeHint(), QSize(100, 100));
        auto* box = bare.findChild<QMessageBox*>(QStringLiteral("editorMissingBox"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Schwerer Fehler"));
        bare.updateGui(s.view(), -1);
        EXPECT_FALSE(bare.actZoomIn->isEnabled());
        EXPECT_FALSE(bare.actDelete->isEnabled());
        EXPECT_TRUE(bare.actLoad->isEnabled());
        EXPECT_TRUE(bare.actSave->isEnabled());
    }

    // A repeated keyboard tip reaches the status bar once.
    s.window()->show();
    // Counts changes of the status bar's message, not tips emitted, so an identical second tip
    // adds nothing.
    QSignalSpy messages(s.window()->statusBar(), &QStatusBar::messageChanged);
    emit p.editor->keyboardTooltip(QStringLiteral("Pfeiltasten"));
    emit p.editor->keyboardTooltip(QStringLiteral("Pfeiltasten"));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(s.window()->statusBar()->currentMessage(), QStringLiteral("Pfeiltasten"));
    emit p.editor->keyboardTooltip(QString());
    emit p.editor->keyboardTooltip(QString());
    // The count runs on from above: one change for the tip and one for clearing it, with the
    // second empty tip ignored.
    EXPECT_EQ(messages.count(), 2);
}
