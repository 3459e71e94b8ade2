// The score-sound library's staff-template editor: every change reported by
// exactly one report, emitted when the editor's content already holds it;
// nothing reported for setContent; deleting staves asked first and left
// alone when refused; a drag of a number cell reported as a content-change
// sequence. Then the editor in the voice setup panel of the program: the
// tool bar's staff commands and a drag in the table each one undo step with
// the per-voice records and tone lists aligned.
#include "VoicesEditScene.h"

#include "QuantAndInputScene.h"

#include "app/Kernel.h"
#include "sound/SoundManager.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using editdocktest::DockScene;
using namespace voicesedittest;

namespace {

// Reads the layout back through the program's own VoiceTable, so the tests compare voice counts
// per staff and not XML text. Content made by layoutXml({ 2, 3, 1, 1 }) comes back as { 2, 3, 1, 1
// }.
QVector<int> voicesOf(const QByteArray& content)
{
    VoiceTable table;
    table.setLayoutXml(QString::fromUtf8(content));
    return table.voicesPerStaff();
}

// Joins the indices in the order the selection yields them. The delete case passes { 3, 1 } and
// expects "1,3", so the text also shows that the staves are reported in ascending order.
QString list(const Zezerer::ScoreLayoutSel& sel)
{
    QStringList s;
    for (int i : sel)
        s << QString::number(i);
    return s.join(QLatin1Char(','));
}

// Logs the editor's reports with their arguments and the content at the
// moment of each.
struct Reports
{
    // The connected lambdas hold this object's address, so it must not be copied or moved once
    // built, and the editor must not report after it is gone.
    explicit Reports(Zezerer::systemTemplateEditor* e) : editor(e)
    {
        using E = Zezerer::systemTemplateEditor;
        // Text and content are appended together, so contents.at(i) is the editor's state at the
        // moment of entries.at(i). Each slot keeps its own copy of this lambda, because the local
        // one ends with the constructor.
        auto add = [this](const QString& text) {
            entries << text;
            contents << editor->content();
        };
        QObject::connect(e, &E::contentChanged, [add]() { add(QStringLiteral("contentChanged")); });
        QObject::connect(e, &E::contentChangedStart, [add]() { add(QStringLiteral("contentChangedStart")); });
        QObject::connect(e, &E::contentChangedModified, [add]() { add(QStringLiteral("contentChangedModified")); });
        QObject::connect(e, &E::contentChangedFinished,
                         [add](bool cancel) { add(QStringLiteral("contentChangedFinished %1").arg(cancel)); });
        QObject::connect(e, &E::stavesInserted, [add](int a, int b, int c) {
            add(QStringLiteral("stavesInserted %1 %2 %3").arg(a).arg(b).arg(c));
        });
        QObject::connect(e, &E::stavesMoved,
                         [add](int a, int b, int c) { add(QStringLiteral("stavesMoved %1 %2 %3").arg(a).arg(b).arg(c)); });
        QObject::connect(e, &E::stavesDeleted, [add](Zezerer::ScoreLayoutSel sel) {
            add(QStringLiteral("stavesDeleted ") + list(sel));
        });
        // The answer goes back through the reference, so it has to be set before the signal
        // returns. allowDelete is read at that moment through this, which lets a test change it
        // between two deletions. The content logged here is still the one before the deletion.
        QObject::connect(e, &E::askForStavesDelete, [this, add](Zezerer::ScoreLayoutSel sel, bool& ok) {
            add(QStringLiteral("askForStavesDelete ") + list(sel));
            ok = allowDelete;
        });
        QObject::connect(e, &E::voicesInserted, [add](int a, int b, int c, int d) {
            add(QStringLiteral("voicesInserted %1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d));
        });
        QObject::connect(e, &E::voicesMoved, [add](int a, int b, int c, int d) {
            add(QStringLiteral("voicesMoved %1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d));
        });
        QObject::connect(e, &E::voicesDeleted, [add](int a, int b, int c) {
            add(QStringLiteral("voicesDeleted %1 %2 %3").arg(a).arg(b).arg(c));
        });
        // The bool is left as the editor preset it. The "voices removed" case expects
        // voicesDeleted to follow, so an unanswered question counts as consent there.
        QObject::connect(e, &E::askForVoicesDelete, [add](int a, int b, int c, bool&) {
            add(QStringLiteral("askForVoicesDelete %1 %2 %3").arg(a).arg(b).arg(c));
        });
    }
    // Empties both lists together to keep their indices paired. allowDelete keeps its last value,
    // so a test has to set it again where it matters.
    void clear()
    {
        entries.clear();
        contents.clear();
    }

    // Not owned; it is read in every report, so it has to be valid whenever one arrives.
    Zezerer::systemTemplateEditor* editor;
    QStringList entries;
    QVector<QByteArray> contents;
    // The answer to askForStavesDelete; with false the editor has to leave the staves alone.
    bool allowDelete = true;
};

// Gives null without a kernel, without a sound manager, or when no editor of the right class was
// made, so callers assert on the result first. The caller owns the widget, which has no other
// owner named here.
std::unique_ptr<Zezerer::systemTemplateEditor> makeEditor()
{
    SoundManager* sound = Kernel::instance() ? Kernel::instance()->soundManager() : nullptr;
    QWidget* made = sound ? sound->createTemplateEditor() : nullptr;
    // The static_cast below does no check of its own, so the class is confirmed by its meta-object
    // name first. A widget of another class is deleted here, as nobody else would do it.
    if (made && !made->inherits("Zezerer::systemTemplateEditor")) {
        delete made;
        made = nullptr;
    }
    return std::unique_ptr<Zezerer::systemTemplateEditor>(static_cast<Zezerer::systemTemplateEditor*>(made));
}

// sendEvent returns after the widget has handled the event, so the reports can be compared right
// after the call. The buttons argument is the state after the event: the held button for press and
// move, none for a release.
void send(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    // Qt gives a move event no button of its own; the one held down appears only in the buttons
    // argument.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The view position of the first voice line of a staff in the column with
// the heading (-1,-1 when the column is not shown).
QPoint cellPos(Zezerer::systemTemplateEditor* editor, const QString& heading, int staffTop)
{
    for (QGraphicsItem* item : editor->scene()->items()) {
        auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item);
        // A cell may hold the same text as a heading, so only an item in the top 10 scene units
        // counts. The point returned lies 6 units right of the heading's left edge and 10 below
        // staffTop, the middle of a 20-unit row: for staffTop 22 that is y = 32.
        if (text && text->text() == heading && text->scenePos().y() < 10)
            return editor->mapFromScene(QPointF(text->scenePos().x() + 6, staffTop + 10));
    }
    return QPoint(-1, -1);
}

// Rows begin below the heading row (22 units) and are 20 units per voice.
constexpr int kFirstRow = 22;

} // namespace

TEST(StaffTable, EveryChangeIsReportedOnceWithTheContentAlreadyChanged)
{
    // Declared first so that it is destroyed last, after the log and the editor.
    DockScene s;
    auto editor = makeEditor();
    ASSERT_TRUE(editor) << "the score-sound library made no staff-template editor";
    Reports r(editor.get());
    const QByteArray start = layoutXml({ 2, 3, 1, 1 }).toUtf8();
    using E = Zezerer::systemTemplateEditor;
    // One call on the editor, the full list of reports it must cause in order, and the voices per
    // staff afterwards. allowDelete is the answer given if the editor asks about staves.
    struct Case {
        const char* name;
        std::function<void(E*)> change;
        QStringList reports;
        QVector<int> voices;
        bool allowDelete;
    };
    // The last number of stavesInserted is where the copied staff stands after the insertion. A
    // copy above staff 1 goes to 1 and pushes its source to 2, hence "1 1 2"; a copy below staff 0
    // goes to 1 and leaves its source at 0, hence "1 1 0". voicesInserted "2 1 1 0" follows the
    // same pattern within staff 2.
    const Case cases[] = {
        { "copy above", [](E* e) { e->insertStaffCopy(1, false); }, { "stavesInserted 1 1 2" }, { 2, 3, 3, 1, 1 }, true },
        { "copy below", [](E* e) { e->insertStaffCopy(0, true); }, { "stavesInserted 1 1 0" }, { 2, 2, 3, 1, 1 }, true },
        { "one staff up", [](E* e) { e->moveStaves(2, 2, -1); }, { "stavesMoved 2 2 -1" }, { 2, 1, 3, 1 }, true },
        { "two staves down", [](E* e) { e->moveStaves(0, 1, 1); }, { "stavesMoved 0 1 1" }, { 1, 2, 3, 1 }, true },
        { "the first staff up: nothing", [](E* e) { e->moveStaves(0, 0, -1); }, {}, { 2, 3, 1, 1 }, true },
        { "staves deleted", [](E* e) { e->deleteStaves({ 3, 1 }); }, { "askForStavesDelete 1,3", "stavesDeleted 1,3" },
          { 2, 1 }, true },
        { "deleting refused", [](E* e) { e->deleteStaves({ 1 }); }, { "askForStavesDelete 1" }, { 2, 3, 1, 1 },
          false },
        { "a voice added", [](E* e) { e->addVoices(2, 0, 1, true, true); }, { "voicesInserted 2 1 1 0" },
          { 2, 3, 2, 1 }, true },
        { "voices removed", [](E* e) { e->removeVoices(1, 1, 2, true); },
          { "askForVoicesDelete 1 1 2", "voicesDeleted 1 1 2" }, { 2, 1, 1, 1 }, true },
        { "the last voice kept", [](E* e) { e->removeVoices(2, 0, 1, true); }, {}, { 2, 3, 1, 1 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the same four staves, so the order of the cases does not
        // matter. The empty log on the next line shows that loading content reports nothing, which
        // relies on the clear() at the end of the previous pass.
        editor->setContent(start);
        EXPECT_TRUE(r.entries.isEmpty());
        EXPECT_EQ(voicesOf(editor->content()), QVector<int>({ 2, 3, 1, 1 }));
        // Has to be set before the change, since the editor asks while the call is still running.
        r.allowDelete = c.allowDelete;
        c.change(editor.get());
        // Whole lists are compared, so a doubled, missing or misplaced report fails as well as a
        // wrong argument.
        EXPECT_EQ(r.entries, c.reports);
        EXPECT_EQ(voicesOf(editor->content()), c.voices);
        // Each structural report comes with the change already made.
        if (!r.entries.isEmpty() && !r.entries.last().startsWith(QLatin1String("ask")))
            EXPECT_EQ(r.contents.last(), editor->content());
        r.clear();
    }

    // Selection, columns and zoom.
    editor->setContent(start);
    // Set out of order on purpose: the selection has to come back sorted as 1, 3.
    editor->setSelectedStaves({ 3, 1 });
    EXPECT_EQ(editor->selectedStaves(), Zezerer::ScoreLayoutSel({ 1, 3 }));
    // The layout has staves 0 to 3, so 7 names none of them and the selection ends up empty
    // instead of keeping 1 and 3.
    editor->setSelectedStaves({ 7 });
    EXPECT_TRUE(editor->selectedStaves().isEmpty());
    // Reports does not listen to zoomChanged, so the zoom needs a spy of its own.
    QSignalSpy zoom(editor.get(), &E::zoomChanged);
    editor->setZoom(1.05);
    EXPECT_EQ(zoom.count(), 1);
    EXPECT_DOUBLE_EQ(editor->zoom(), 1.05);
    EXPECT_TRUE(r.entries.isEmpty());
}

TEST(StaffTable, DraggingAVolumeCellIsOneContentChangeSequence)
{
    DockScene s;
    auto editor = makeEditor();
    ASSERT_TRUE(editor) << "the score-sound library made no staff-template editor";
    Reports r(editor.get());
    // cellPos finds a column only by its visible heading, so these ids have to include the columns
    // of both headings looked up below.
    editor->setColumnIds({ 3, 7, 10 });
    editor->setContent(layoutXml({ 2, 1 }).toUtf8());
    editor->resize(600, 200);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    // A graphics view gets its mouse events through the viewport, and mapFromScene gives viewport
    // coordinates, so the points from cellPos can be sent there unchanged. They are taken after
    // resize and show, as the mapping depends on the view's geometry.
    QWidget* viewport = editor->viewport();
    const QPoint at = cellPos(editor.get(), QStringLiteral("Lautstärke"), kFirstRow);
    ASSERT_NE(at, QPoint(-1, -1));

    send(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // The volume rises by one per 4 pixels. From 80, the move by 40 gives 90 and the move to 80
    // gives 100; both offsets count from the press, not from the previous move.
    send(viewport, QEvent::MouseMove, at + QPoint(40, 0), Qt::LeftButton);
    send(viewport, QEvent::MouseMove, at + QPoint(80, 0), Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, at + QPoint(80, 0), Qt::NoButton);
    EXPECT_EQ(r.entries, QStringList({ "contentChangedStart", "contentChangedModified", "contentChangedModified",
                                       "contentChangedFinished 0" }));
    EXPECT_TRUE(editor->content().contains("volume=\"100\""));
    // Entry 1 is the first contentChangedModified, so its content must already hold the
    // intermediate volume.
    EXPECT_EQ(r.contents.at(1).contains("volume=\"90\""), true);
    EXPECT_EQ(editor->selectedStaves(), Zezerer::ScoreLayoutSel({ 0 }));

    // A click on a row selects its staff; Ctrl adds one.
    r.clear();
    // Staff 0 has two voices and takes 2 * 20 = 40 units, so staff 1 begins at 22 + 40 = 62 and
    // the click lands at 72.
    const QPoint description = cellPos(editor.get(), QStringLiteral("Beschreibung"), kFirstRow + 40);
    send(viewport, QEvent::MouseButtonPress, description, Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, description, Qt::NoButton);
    EXPECT_EQ(editor->selectedStaves(), Zezerer::ScoreLayoutSel({ 1 }));
    EXPECT_TRUE(r.entries.isEmpty());
}

TEST(StaffTable, ToolBarCommandsOfThePanelAreUndoableSteps)
{
    DockScene s;
    ASSERT_TRUE(s.open(fourStavesText(), tagVoices));
    RecogDoc* doc = s.opened;
    VoicesEditWidget* panel = s.edit()->voicesEditWidget();
    ASSERT_TRUE(panel);
    Zezerer::systemTemplateEditor* editor = panel->editorWidget();
    ASSERT_TRUE(editor) << "the score-sound library made no staff-template editor";
    EXPECT_EQ(voicesOf(editor->content()), QVector<int>({ 2, 3, 1, 1 }));

    struct Case {
        const char* name;
        Zezerer::ScoreLayoutSel sel;
        // A pointer to member, since the actions belong to the panel; the loop resolves it with
        // panel->*.
        QAction* VoicesEditWidget::*action;
        QVector<int> voices;
        // The expected tags of the voices in their new order. The staves start with tags 0-1, 2-4,
        // 5 and 6, so deleting staves 1 and 3 leaves { 0, 1, 5 }, and a copied staff or voice
        // shows its source's tags twice.
        QVector<int> values;
        const char* undo;
    } cases[] = {
        { "insert above", { 0 }, &VoicesEditWidget::actInsertAbove, { 2, 2, 3, 1, 1 },
          { 0, 1, 0, 1, 2, 3, 4, 5, 6 }, "Notenzeile(n) einfügen" },
        { "insert below", { 1 }, &VoicesEditWidget::actInsertBelow, { 2, 3, 3, 1, 1 },
          { 0, 1, 2, 3, 4, 2, 3, 4, 5, 6 }, "Notenzeile(n) einfügen" },
        { "move down", { 0 }, &VoicesEditWidget::actMoveDown, { 3, 2, 1, 1 }, { 2, 3, 4, 0, 1, 5, 6 },
          "Notenzeile(n) verschieben" },
        { "move up", { 2, 3 }, &VoicesEditWidget::actMoveUp, { 2, 1, 1, 3 }, { 0, 1, 5, 6, 2, 3, 4 },
          "Notenzeile(n) verschieben" },
        { "delete", { 1, 3 }, &VoicesEditWidget::actDelete, { 2, 1 }, { 0, 1, 5 }, "Notenzeile(n) löschen" },
        { "two voices 1 -> 2", { 2 }, &VoicesEditWidget::actTwoVoices, { 2, 3, 2, 1 }, { 0, 1, 2, 3, 4, 5, 5, 6 },
          "Stimme(n) einfügen" },
        { "two voices 3 -> 1", { 1 }, &VoicesEditWidget::actTwoVoices, { 2, 1, 1, 1 }, { 0, 1, 2, 5, 6 },
          "Stimme(n) löschen" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = doc->editor()->index();
        const QString before = doc->voiceTable().layoutXml();
        // The commands act on the selected staves, so the selection has to be made before the
        // action is checked and triggered.
        editor->setSelectedStaves(c.sel);
        QAction* action = panel->*(c.action);
        // Triggering a disabled QAction does nothing, so this is checked first to tell a disabled
        // command from one that files no step.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(doc->editor()->index(), steps + 1);
        QString text;
        doc->editor()->undoText(&text);
        EXPECT_EQ(text, QString::fromUtf8(c.undo));
        EXPECT_EQ(doc->voiceTable().voicesPerStaff(), c.voices);
        EXPECT_TRUE(aligned(*doc));
        // Value records and tone lists are checked apart against the same tags: a command that
        // rearranged only one of them would attach tones to the wrong voice.
        EXPECT_EQ(valueTags(*doc), c.values);
        EXPECT_EQ(toneTags(*doc), c.values);
        EXPECT_EQ(voicesOf(editor->content()), c.voices);
        RecogSel sel;
        // Goes back to the index noted before the command, which also gives the next case the
        // original four staves. The layout is then compared as full XML, not just by voice counts.
        doc->editor()->setIndex(steps, &sel);
        EXPECT_EQ(doc->voiceTable().layoutXml(), before);
        EXPECT_EQ(valueTags(*doc), QVector<int>({ 0, 1, 2, 3, 4, 5, 6 }));
        // The undo reloads the editor.
        EXPECT_EQ(voicesOf(editor->content()), QVector<int>({ 2, 3, 1, 1 }));
    }

    // Deleting every staff is refused with the message; nothing changes.
    const int steps = doc->editor()->index();
    editor->setSelectedStaves({ 0, 1, 2, 3 });
    // The message box holds up trigger() until it is closed, so the answerer has to be in place
    // before.
    quantandinputscene::ModalAnswerer answer(quantandinputscene::acceptMessageBox);
    panel->actDelete->trigger();
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.text(), QStringLiteral("Die letzte Zeile kann nicht gelöscht werden."));
    EXPECT_EQ(doc->editor()->index(), steps);
    EXPECT_EQ(voicesOf(editor->content()), QVector<int>({ 2, 3, 1, 1 }));
}

TEST(StaffTable, DragInThePanelsTableIsOneStepAndAnUnmovedDragNone)
{
    DockScene s;
    ASSERT_TRUE(s.open(fourStavesText(), tagVoices));
    RecogDoc* doc = s.opened;
    VoicesEditWidget* panel = s.edit()->voicesEditWidget();
    // A missing panel ends up as a null editor, so the single assertion below covers both.
    Zezerer::systemTemplateEditor* editor = panel ? panel->editorWidget() : nullptr;
    ASSERT_TRUE(editor) << "the score-sound library made no staff-template editor";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
    QWidget* viewport = editor->viewport();
    const QPoint at = cellPos(editor, QStringLiteral("Lautstärke"), kFirstRow);
    ASSERT_NE(at, QPoint(-1, -1));
    const int steps = doc->editor()->index();
    const int volume = doc->voiceTable().voiceSounds().value(0).volume;
    // The drag raises the volume by 10, so the start has to leave room for the full rise.
    ASSERT_LT(volume, 110);

    // Press and release at the same point: a drag that begins and ends without a move must not
    // leave an empty undo step.
    send(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(doc->editor()->index(), steps);

    // The document follows the drag (4 pixels a step of volume).
    send(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // 20 pixels / 4 = 5 steps of volume, already in the document while the button is still down.
    send(viewport, QEvent::MouseMove, at + QPoint(20, 0), Qt::LeftButton);
    EXPECT_EQ(doc->voiceTable().voiceSounds().value(0).volume, volume + 5);
    send(viewport, QEvent::MouseMove, at + QPoint(40, 0), Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::NoButton);
    EXPECT_EQ(doc->editor()->index(), steps + 1);
    QString text;
    doc->editor()->undoText(&text);
    EXPECT_EQ(text, QStringLiteral("Stimmen einrichten"));
    EXPECT_EQ(doc->voiceTable().voiceSounds().value(0).volume, volume + 10);
    EXPECT_TRUE(aligned(*doc));
    RecogSel sel;
    // A single step back has to undo both moves at once and restore the volume read before the
    // drag.
    doc->editor()->setIndex(steps, &sel);
    EXPECT_EQ(doc->voiceTable().voiceSounds().value(0).volume, volume);
}
