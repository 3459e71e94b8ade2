// The edit manager on the real GUI: its actions and their enabling rules
// against transcription views of documents from the transcription text
// helper, the edit commands, the note-input state and its Shift keys, the
// settings, the progress bar and the hints, the edit history dialog and the
// main window's places of all of them.
#include "../../kernel/export/TranscriptionText.h"
#include "TestSupport.h"

#include "app/App.h"
#include "bars/TonePropsMenuWidget.h"
#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "document/SoundDoc.h"
#include "edit/Clipboard.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "dialogs/OpProtocolDlg.h"
#include "managers/ShiftKeyTracker.h"
#include "shell/Gui.h"
#include "managers/IconManager.h"
#include "shell/MainWindow.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include "Wait.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace editmanagertest {

// Kernel and GUI as the program makes them, in the main program, with fresh
// GUI settings and views that skip their introduction.
struct EditScene
{
    // The settings group goes before the GUI is built because the managers read their
    // configuration at their start. The intro scale is static and so has to be set before the
    // first view exists.
    EditScene()
    {
        QSettings().remove(QStringLiteral("gui"));
        RecogView::setIntroTimeScale(0.0);
        kernel = std::make_unique<Kernel>();
        gui = std::make_unique<Gui>();
    }
    // The GUI is taken down first, while the kernel it was built on still exists.
    ~EditScene()
    {
        gui.reset();
        kernel.reset();
    }
    EditManager* edit() const { return gui->editManager(); }
    // The tests address actions by their number, 0 to 46; any other number gives null.
    QAction* act(int i) const { return edit()->action(i); }

    // Opens a transcription of the text as the current document, keeps it in
    // opened and waits for its view to become current.
    ::testing::AssertionResult open(const QString& text)
    {
        // The format is set while the document is still private to this function, so that the GUI
        // meets it complete when addDoc announces it.
        std::unique_ptr<RecogDoc> made = transcriptiontext::doc(text);
        made->setAnalysisFormat(3, 1, 1000, 10.0);
        // From here the unique_ptr no longer deletes the document; the scene keeps a plain pointer
        // and must not delete it either.
        RecogDoc* doc = made.release();
        opened = doc;
        kernel->docManager()->addDoc(doc);
        gui->setWizardMode(false);
        // The view need not be current when addDoc returns, so the condition tests for null before
        // it compares documents. A timeout comes back as a failed result, which callers check with
        // ASSERT_TRUE.
        return testsupport::waitTrue(
            "the view of the opened document is current", [&] { return view() && view()->recogDoc() == doc; },
            20000);
    }
    // Null while no transcription view is current, for example before open() or when a sound
    // document shows.
    RecogView* view() const { return edit()->currRecogView(); }
    // Needs a current view. Each RecogSelTone is a voice and an index in that voice: (1, 0) in
    // kThreeVoices is the tone 60. The anchor follows the first tone, or voice 0 for an empty
    // list.
    void select(const QVector<RecogSelTone>& tones)
    {
        RecogSel sel;
        sel.setTones(tones);
        sel.anchorVoice = tones.isEmpty() ? 0 : tones.first().voice;
        view()->setSelection(sel, false);
    }
    // The text of the step that the next undo would take back, which right after an edit is that
    // edit's own step.
    QString undoStepText(RecogDoc* doc) const
    {
        QString text;
        doc->editor()->undoText(&text);
        return text;
    }

    // Declared before gui so that, with members destroyed in reverse, the kernel is the last to
    // go.
    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
    // The document open() made last.
    RecogDoc* opened = nullptr;
};

// Each tone is pitch@begin-end in whole notes. Voices 0 and 1 share the treble staff and voice 2
// has the bass, which the paste checks rely on; the voices hold 3, 2 and 2 tones, the numbers the
// tests count from.
const QString kThreeVoices = QStringLiteral("staves treble:2 bass\n"
                                            "voice 0: 67@0-1/4 71@1/4-1/2 72@1/2-1\n"
                                            "voice 1: 60@0-1/2 64@1/2-1\n"
                                            "voice 2: 48@0-1 43@1-2\n");

// Both Shift keys arrive as Qt::Key_Shift with the same scan code 50; only the native virtual key
// tells left from right. The event is delivered before sendEvent returns, so the state can be
// checked at once.
void sendShift(QWidget* target, bool press, quint32 nativeKey)
{
    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
                press ? Qt::ShiftModifier : Qt::NoModifier, 50, nativeKey, 0);
    QApplication::sendEvent(target, &e);
}

} // namespace editmanagertest

using editmanagertest::EditScene;

// No document is opened here, so the table is checked in the state without a transcription view,
// which the last part then examines.
TEST(EditManager, ActionTableInCreationOrder)
{
    EditScene s;
    EditManager* em = s.edit();
    struct Row {
        int no;
        const char* text;
        bool checkable;
        QKeySequence shortcut;
    };
    // A sample of the table: numbers left out here are still covered by the creation order below.
    // Some texts occur twice because 12 to 19 change the selected tones, while 37 to 43 set the
    // value for the next input.
    const Row rows[] = {
        { 3, "&Bearbeitungsprotokoll...", false, QKeySequence() },
        { 4, "&Taktstrich", true, QKeySequence(Qt::Key_T) },
        { 5, "&Beliebiger Schlag", true, QKeySequence(Qt::Key_B) },
        { 6, "Einen Halbton nach &oben", false, QKeySequence() },
        { 9, "Eine Oktave nach unte&n", false, QKeySequence() },
        { 10, "Als &Erniedrigung", true, QKeySequence(Qt::ALT + Qt::Key_Down) },
        { 11, "Als Er&höhung", true, QKeySequence(Qt::ALT + Qt::Key_Up) },
        { 15, "&Achtel", true, QKeySequence() },
        { 17, "1/&32", true, QKeySequence() },
        { 18, "&Punktiert", true, QKeySequence() },
        { 19, "&Triolisch", true, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_F5) },
        { 20, "Hal&bieren", false, QKeySequence(Qt::Key_Less) },
        { 21, "Ver&doppeln", false, QKeySequence(Qt::Key_Greater) },
        { 22, "&Verbinden", false, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V) },
        { 23, "&Quantisieren", false, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_K) },
        { 24, "Aus Tonteppich e&rkennen", false, QKeySequence(Qt::Key_R) },
        { 25, "&Vorspielen", false, QKeySequence(Qt::Key_V) },
        { 26, "&Löschen", false, QKeySequence(Qt::Key_Delete) },
        { 27, "Löschen &rückwärts", false, QKeySequence(Qt::Key_Backspace) },
        { 28, "&Ausschneiden", false, QKeySequence(QKeySequence::Cut) },
        { 29, "&Kopieren", false, QKeySequence(QKeySequence::Copy) },
        { 30, "&Einfügen", false, QKeySequence(QKeySequence::Paste) },
        { 31, "Alles &markieren", false, QKeySequence(Qt::CTRL + Qt::Key_A) },
        { 32, "-2 &Oktaven", true, QKeySequence(Qt::SHIFT + Qt::Key_F2) },
        { 34, "+0 Ok&taven", true, QKeySequence(Qt::Key_F3) },
        { 36, "+2 Okta&ven", true, QKeySequence(Qt::SHIFT + Qt::Key_F4) },
        { 37, "&Ganze", true, QKeySequence(Qt::Key_1) },
        { 41, "1/1&6", true, QKeySequence(Qt::Key_6) },
        { 42, "1/&32", true, QKeySequence(Qt::Key_3) },
        { 43, "&Punktiert", true, QKeySequence(Qt::Key_Period) },
        { 44, "&Erniedrigung um 1 Halbton", true, QKeySequence(Qt::Key_Minus) },
        { 45, "&Keine Erniedrigung/Erhöhung", true, QKeySequence(Qt::Key_0) },
        { 46, "Er&höhung um 1 Halbton", true, QKeySequence(Qt::Key_Plus) },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.no);
        QAction* a = em->action(r.no);
        // ASSERT, because the lines below use the pointer.
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(), QString::fromUtf8(r.text));
        EXPECT_EQ(a->isCheckable(), r.checkable);
        EXPECT_EQ(a->shortcut(), r.shortcut);
        // The tool tip names the keys.
        const QString keys = QStringLiteral(" [%1").arg(r.shortcut.toString(QKeySequence::NativeText));
        // The bracket is left open in the searched text, so a tool tip that lists more keys after
        // the first one matches too.
        if (!r.shortcut.isEmpty()) {
            EXPECT_TRUE(a->toolTip().contains(keys)) << a->toolTip().toStdString();
        }
    }
    // The standard keys differ between platforms, so the expected values are asked of Qt. Redo can
    // have several bindings, and the whole list is compared.
    EXPECT_EQ(em->action(0)->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(em->action(2)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    EXPECT_EQ(em->action(10)->toolTip(), QStringLiteral("Notation als Erniedrigung [Alt+Down]"));
    // No key list follows here, as this action has no shortcut.
    EXPECT_EQ(em->action(18)->toolTip(), QStringLiteral("Punktiert (* 3/2)"));
    // One past the last action: numbers outside the table give null.
    EXPECT_EQ(em->action(47), nullptr);

    // Creation order: 0 .. 5, the 30 voice actions, 6 .. 46.
    QList<QAction*> order;
    // children() keeps the order in which the objects were added, so it shows the creation order;
    // children that are not actions are skipped.
    for (QObject* child : em->children()) {
        if (auto* a = qobject_cast<QAction*>(child))
            order.append(a);
    }
    // 77 in all. ASSERT, because the loops below index the list.
    ASSERT_EQ(order.size(), 47 + 30);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(order[i], em->action(i)) << i;
    EXPECT_EQ(order.mid(6, 30), em->voiceActions());
    // The 30 voice actions sit in between, so action 6 is at place 36 and action 46 at place 76.
    for (int i = 6; i < 47; ++i)
        EXPECT_EQ(order[30 + i], em->action(i)) << i;
    // Voice 0 has Ctrl+1 and voice 8 has Ctrl+9; from voice 9 on there is no digit left and the
    // shortcut is empty.
    for (int v = 0; v < 30; ++v)
        EXPECT_EQ(em->voiceActions()[v]->shortcut(),
                  v < 9 ? QKeySequence(QStringLiteral("Ctrl+%1").arg(v + 1)) : QKeySequence())
            << v;

    // No transcription view: nothing to do.
    for (int i = 0; i < 47; ++i)
        EXPECT_FALSE(em->action(i)->isEnabled()) << i;
    // Voice actions without a voice are hidden, not merely disabled.
    for (QAction* a : em->voiceActions())
        EXPECT_FALSE(a->isVisible());
    // Actions 0 and 1 are both undo and carry the same text; 1 is the one with the drop-down,
    // whose only entry is the history dialog.
    EXPECT_EQ(em->action(0)->text(), QStringLiteral("&Rückgängig: Nicht möglich"));
    EXPECT_EQ(em->action(1)->text(), QStringLiteral("&Rückgängig: Nicht möglich"));
    EXPECT_EQ(em->action(2)->text(), QStringLiteral("&Wiederherstellen: Nicht möglich"));
    ASSERT_TRUE(em->action(1)->menu());
    EXPECT_EQ(em->action(1)->menu()->actions(), QList<QAction*>{ em->action(3) });
}

TEST(EditManager, VoiceActionsAndBeatMarkerTypes)
{
    EditScene s;
    ASSERT_TRUE(s.open(editmanagertest::kThreeVoices));
    RecogDoc* doc = s.opened;
    EditManager* em = s.edit();
    // All 30 actions exist whatever the document holds; with three voices only the first three
    // show.
    for (int v = 0; v < 30; ++v) {
        QAction* a = em->voiceActions()[v];
        EXPECT_EQ(a->isVisible(), v < 3) << v;
        if (v < 3) {
            EXPECT_EQ(a->text(), doc->voiceTable().voiceName(v));
            EXPECT_FALSE(a->icon().isNull());
        }
    }
    // The check mark tells the voice the selection is in, while the other voices stay enabled as
    // targets to move it to.
    s.select({ RecogSelTone(1, 0) });
    EXPECT_TRUE(em->voiceActions()[1]->isChecked());
    EXPECT_FALSE(em->voiceActions()[0]->isChecked());
    EXPECT_TRUE(em->voiceActions()[0]->isEnabled());

    // Moving the tone to voice 0 through its action.
    em->voiceActions()[0]->trigger();
    // Voice 1 had two tones and voice 0 three; one has moved across.
    EXPECT_EQ(doc->result().tones[1].size(), 1);
    EXPECT_EQ(doc->result().tones[0].size(), 4);

    // A bar line and a beat selected: both types enabled, neither checked;
    // one kind alone checks its action.
    doc->beatTable().markers = { BeatMarker{ 100, 0 }, BeatMarker{ 300, 1 } };
    s.view()->setDisplayMode(RecogView::DisplayBeats); // markers are selected in the beat mode
    struct Case {
        QVector<int> beats;
        bool bar;
        bool beat;
    };
    // The numbers are indices into the markers set above: 0 is the bar line, 1 the beat.
    const Case cases[] = { { { 0, 1 }, false, false }, { { 0 }, true, false }, { { 1 }, false, true } };
    for (const Case& c : cases) {
        RecogSel sel;
        sel.setBeats(c.beats);
        s.view()->setSelection(sel, false);
        EXPECT_TRUE(em->action(4)->isEnabled());
        EXPECT_TRUE(em->action(5)->isEnabled());
        EXPECT_EQ(em->action(4)->isChecked(), c.bar) << c.beats.size();
        EXPECT_EQ(em->action(5)->isChecked(), c.beat) << c.beats.size();
    }
}

TEST(EditManager, DurationRulesOfTheSelectedTones)
{
    // One row is a document of two tones, both selected, with what actions 12 to 19 have to show
    // for them.
    struct Case {
        const char* tones;
        bool quantised;
        QVector<int> checked;
        bool durEnabled;   // 12 .. 17
        bool factorEnabled; // 18, 19
    };
    // A duration is read as a base times a factor: 3/16 is 1/8 * 3/2 and checks 15 and 18, 1/12 is
    // 1/8 * 2/3 and checks 15 and 19. In the fourth row 1/8 and 1/4 share the factor 1 but no
    // base. In the fifth 1/8 and 3/16 share no factor, so dot and triplet are off as well. The
    // last row repeats the first unquantised.
    const Case cases[] = {
        { "60@0-1/8 62@1/8-1/4", true, { 15 }, true, true },
        { "60@0-3/16 62@3/16-3/8", true, { 15, 18 }, true, true },
        { "60@0-1/12 62@1/12-1/6", true, { 15, 19 }, true, true },
        { "60@0-1/8 62@1/8-3/8", true, {}, true, true },
        { "60@0-1/8 62@1/8-5/16", true, {}, true, false },
        { "60@0-1/8 62@1/8-1/4", false, { 15 }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tones);
        // A scene for each row, so that neither a document nor a sound setting carries over.
        EditScene s;
        ASSERT_TRUE(s.open(QStringLiteral("voice 0: ") + QLatin1String(c.tones)));
        // Read, changed and set back as a whole, so that the other sound settings keep their
        // values.
        SoundSettings sound = s.view()->soundSettings();
        sound.quantised = c.quantised;
        s.view()->setSoundSettings(sound);
        s.select({ RecogSelTone(0, 0), RecogSelTone(0, 1) });
        // The whole range is compared, so an action that is checked without being listed fails
        // too.
        for (int i = 12; i <= 19; ++i)
            EXPECT_EQ(s.act(i)->isChecked(), c.checked.contains(i)) << i;
        for (int i = 12; i <= 17; ++i)
            EXPECT_EQ(s.act(i)->isEnabled(), c.durEnabled) << i;
        EXPECT_EQ(s.act(18)->isEnabled(), c.factorEnabled);
        EXPECT_EQ(s.act(19)->isEnabled(), c.factorEnabled);
        // Halving, doubling and quantising swap with the mode.
        EXPECT_EQ(s.act(20)->isEnabled(), c.quantised);
        EXPECT_EQ(s.act(21)->isEnabled(), c.quantised);
        EXPECT_EQ(s.act(23)->isEnabled(), !c.quantised);
    }
}

TEST(EditManager, EighthOnASelectionFilesItsExpression)
{
    struct Case {
        const char* tones;
        const char* step;
    };
    // In the first row both tones last 3/8, which is 1/4 * 3/2: the base becomes 1/8 and the
    // common factor stays. In the second, 1/8 and 3/16 have no common factor, so both become a
    // plain 1/8.
    const Case cases[] = {
        { "60@0-3/8 62@3/8-3/4", "Tondauer 1/8 * (3/2)" },
        { "60@0-1/8 62@1/8-5/16", "Tondauer 1/8" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tones);
        EditScene s;
        ASSERT_TRUE(s.open(QStringLiteral("voice 0: ") + QLatin1String(c.tones)));
        RecogDoc* doc = s.opened;
        s.select({ RecogSelTone(0, 0), RecogSelTone(0, 1) });
        s.act(15)->trigger();
        EXPECT_EQ(s.undoStepText(doc), QString::fromUtf8(c.step));
    }
    // A triplet selection keeps its factor: eighth triplets become quarter
    // triplets.
    EditScene s;
    ASSERT_TRUE(s.open(QStringLiteral("voice 0: 60@0-1/12 62@1/12-1/6")));
    RecogDoc* doc = s.opened;
    s.select({ RecogSelTone(0, 0), RecogSelTone(0, 1) });
    // Action 14 is the quarter. A tone of 1/12 is 1/8 * 2/3, so with the factor kept it becomes
    // 1/4 * 2/3 = 1/6.
    s.act(14)->trigger();
    EXPECT_EQ(s.undoStepText(doc), QStringLiteral("Triolische Tondauer umsetzen"));
    const RecogTone& first = doc->result().tones[0][0];
    EXPECT_EQ(first.rhythmEnd - first.rhythmBegin, CFraction(1, 6));
    // The tones stay selected after the edit, so the check marks already show the new duration:
    // quarter and triplet.
    EXPECT_TRUE(s.act(14)->isChecked());
    EXPECT_TRUE(s.act(19)->isChecked());
}

TEST(EditManager, DeleteCutCopyPasteAndTracking)
{
    EditScene s;
    EditManager* em = s.edit();
    ASSERT_TRUE(s.open(editmanagertest::kThreeVoices));
    RecogDoc* doc = s.opened;

    // Delete and Backspace at the cursor: the tone beginning (or ending) there.
    RecogSel cursor;
    // A selection without tones but with a voice and a position is the cursor.
    cursor.anchorVoice = 0;
    cursor.position = CFraction(1, 4);
    s.view()->setSelection(cursor, false);
    ASSERT_TRUE(s.act(26)->isEnabled());
    s.act(26)->trigger();
    // The tones 67 and 72 are left, and nothing begins at 1/4 any more.
    ASSERT_EQ(doc->result().tones[0].size(), 2);
    EXPECT_EQ(doc->result().tones[0][1].pitch, 72); // 71 began at 1/4
    // The edit may have changed the selection, so it is read again and only the position is put
    // back to 1/4.
    cursor = s.view()->selection();
    cursor.position = CFraction(1, 4);
    s.view()->setSelection(cursor, false);
    s.act(27)->trigger();
    ASSERT_EQ(doc->result().tones[0].size(), 1);
    EXPECT_EQ(doc->result().tones[0][0].pitch, 72); // 67 ended at 1/4

    // Cut files its step and fills the clipboard; undo brings the tone back.
    s.select({ RecogSelTone(1, 0) });
    // Voice 1 goes from two tones to one, and the selection is emptied, since the tone it named is
    // gone.
    s.act(28)->trigger();
    EXPECT_EQ(s.undoStepText(doc), QStringLiteral("Töne ausschneiden"));
    EXPECT_EQ(s.kernel->clipboard()->contentKind(), int(Clipboard::ContentTones));
    EXPECT_EQ(doc->result().tones[1].size(), 1);
    EXPECT_TRUE(s.view()->selection().isEmpty());
    s.act(0)->trigger();
    EXPECT_EQ(doc->result().tones[1].size(), 2);
    // After the undo, the redo action names the step it would bring back.
    EXPECT_EQ(s.act(2)->text(), QStringLiteral("&Wiederherstellen: Töne ausschneiden"));

    // Copy in one document, paste into another of the same staves.
    s.select({ RecogSelTone(2, 1) });
    // Copies the tone 43, which lasts from 1 to 2. The clipboard belongs to the kernel, not to a
    // document, so its content is still there once another document is open.
    s.act(29)->trigger();
    ASSERT_TRUE(s.open(QStringLiteral("staves treble:2 bass\n"
                                            "voice 0: 67@0-2\nvoice 1: 60@0-2\nvoice 2: 48@0-1\n")));
    RecogDoc* other = s.opened;
    ASSERT_NE(other, doc);
    RecogSel at;
    at.anchorVoice = 2;
    // Where the only tone of voice 2 ends, so that the pasted one fits behind it.
    at.position = CFraction(1, 1);
    s.view()->setSelection(at, false);
    ASSERT_TRUE(s.act(30)->isEnabled());
    s.act(30)->trigger();
    ASSERT_EQ(other->result().tones[2].size(), 2);
    // The tone copied from the first document, beginning at the cursor; the paste leaves a tone
    // selection behind.
    EXPECT_EQ(other->result().tones[2][1].pitch, 43);
    EXPECT_EQ(other->result().tones[2][1].rhythmBegin, CFraction(1, 1));
    EXPECT_TRUE(s.view()->selection().isTones());

    // Tones of two staves in a third document without a bass staff: the
    // paste is refused: the box, and
    // the selection stays.
    s.select({ RecogSelTone(1, 0), RecogSelTone(2, 0) });
    // Taken from the second document: 60 from the treble staff and 48 from the bass, hence two
    // voices on the clipboard.
    s.act(29)->trigger();
    ASSERT_EQ(s.kernel->clipboard()->voiceCount(), 2);
    ASSERT_TRUE(s.open(QStringLiteral("voice 0: 72@0-1/4")));
    RecogDoc* treble = s.opened;
    RecogSel one;
    one.anchorVoice = 0;
    one.position = CFraction(1, 4);
    s.view()->setSelection(one, false);
    // Kept to show that the refused paste does not move the cursor.
    const RecogSel before = s.view()->selection();
    QString boxTitle;
    QString boxText;
    // Has to be set up before the paste is triggered, because the box runs its own event loop and
    // trigger() returns only when it has closed. The strings are filled only for a message box, so
    // the title check below also proves that one came.
    testsupport::answerNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box) {
            boxTitle = box->windowTitle();
            boxText = box->text();
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
        }
        // Outside the if, so that a dialog of another kind is closed too and the trigger can
        // return.
        w->close();
    });
    s.act(30)->trigger();
    EXPECT_EQ(boxTitle, QStringLiteral("Einfügen"));
    EXPECT_FALSE(boxText.isEmpty());
    EXPECT_EQ(s.view()->selection(), before);
    EXPECT_EQ(treble->result().tones[0].size(), 1);

    // While an overlay tracks no edit runs; the input actions still do.
    s.select({ RecogSelTone(0, 0) });
    // A static flag, not part of the scene, so it is switched off again further down.
    ObjManagerInst::setKeyTracking(true);
    ASSERT_TRUE(ObjManagerInst::isTracking());
    // The slots are called directly, so it is their own check for tracking that is tested and not
    // the enabling of the actions.
    em->on_delete();
    em->on_toneUp();
    EXPECT_EQ(treble->result().tones[0].size(), 1);
    EXPECT_EQ(treble->result().tones[0][0].pitch, 72);
    // Choosing the eighth for input changes no tone, so it is let through during tracking.
    s.act(40)->trigger();
    EXPECT_EQ(em->inputState().noteValue, 8);
    ObjManagerInst::setKeyTracking(false);
    // The same call as above now takes effect: 72 becomes 73.
    em->on_toneUp();
    EXPECT_EQ(treble->result().tones[0][0].pitch, 73);
}

TEST(EditManager, InputStateOctavesAndShiftKeys)
{
    EditScene s;
    EditManager* em = s.edit();
    ASSERT_TRUE(s.open(editmanagertest::kThreeVoices));
    ASSERT_TRUE(s.act(32)->isEnabled());

    // Two clicks on the eighth leave it chosen.
    QSignalSpy changes(em, &EditManager::si_inputStateChanged);
    s.act(40)->trigger();
    // A checkable action would lose its check mark on the second trigger; the manager has to set
    // it again.
    s.act(40)->trigger();
    EXPECT_EQ(em->inputState().noteValue, 8);
    EXPECT_TRUE(s.act(40)->isChecked());
    EXPECT_FALSE(s.act(39)->isChecked());
    // The second click is reported too, although it leaves the same value chosen.
    EXPECT_EQ(changes.count(), 2);

    // The Shift keys, left and right, with and without the left/right rule.
    s.act(32)->trigger(); // octave -2
    EXPECT_EQ(em->inputState().octave, -2);
    QWidget* target = s.view();
    struct Case {
        bool leftRight;
        quint32 key;
        int shift;
    };
    // With the rule, left lowers and right raises by one octave; without it both keys raise.
    const Case cases[] = {
        { true, ShiftKeyTracker::nativeShiftLeft, -1 },
        { true, ShiftKeyTracker::nativeShiftRight, 1 },
        { false, ShiftKeyTracker::nativeShiftLeft, 1 },
        { false, ShiftKeyTracker::nativeShiftRight, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leftRight << " " << c.key);
        EditManagConfig config = em->config();
        config.leftRightShift = c.leftRight;
        em->setConfig(config);
        // Drops whatever was reported before, so that the count below holds only this key's press
        // and release.
        changes.clear();
        editmanagertest::sendShift(target, true, c.key);
        EXPECT_EQ(em->inputState().shiftOctave, c.shift);
        // The buttons show the sum of chosen octave and Shift: -2 - 1 = -3 stays on action 32,
        // which stands for everything below -1, while -2 + 1 = -1 moves the mark to action 33.
        const int oct = -2 + c.shift;
        EXPECT_EQ(s.act(32)->isChecked(), oct < -1);
        EXPECT_EQ(s.act(33)->isChecked(), oct == -1);
        editmanagertest::sendShift(target, true, c.key); // auto-repeat: no change
        editmanagertest::sendShift(target, false, c.key);
        EXPECT_EQ(em->inputState().shiftOctave, 0);
        EXPECT_EQ(changes.count(), 2); // one on press, one on release
    }

    // Octave -3 and +3 show their icons on actions 32 and 36.
    IconManager* icons = s.gui->iconManager();
    // QIcon has no comparison, so the icons are compared by the pixels they draw.
    const auto sameIcon = [](const QIcon& a, const QIcon& b) {
        return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
    };
    EditManagConfig config = em->config();
    // The last row of the loop switched the rule off; the left key must lower again here.
    config.leftRightShift = true;
    em->setConfig(config);
    // There is no button beyond two octaves, so action 32 stays checked for -3 and only its icon
    // changes, until the release brings the -2 icon back.
    editmanagertest::sendShift(target, true, ShiftKeyTracker::nativeShiftLeft);
    EXPECT_EQ(em->inputState().octave + em->inputState().shiftOctave, -3);
    EXPECT_TRUE(s.act(32)->isChecked());
    EXPECT_TRUE(sameIcon(s.act(32)->icon(), icons->octaveIcon(-3)));
    editmanagertest::sendShift(target, false, ShiftKeyTracker::nativeShiftLeft);
    EXPECT_TRUE(sameIcon(s.act(32)->icon(), icons->octaveIcon(-2)));
    // The same at the upper end: +2 chosen and the right Shift make 3, shown on action 36.
    s.act(36)->trigger();
    editmanagertest::sendShift(target, true, ShiftKeyTracker::nativeShiftRight);
    EXPECT_EQ(em->inputState().octave + em->inputState().shiftOctave, 3);
    EXPECT_TRUE(s.act(36)->isChecked());
    EXPECT_TRUE(sameIcon(s.act(36)->icon(), icons->octaveIcon(3)));
    editmanagertest::sendShift(target, false, ShiftKeyTracker::nativeShiftRight);
    EXPECT_TRUE(sameIcon(s.act(36)->icon(), icons->octaveIcon(2)));

    // setInputState replaces the whole state.
    EditInputState state;
    // 16 checks action 41, the dot 43 and the alteration 46. The octave is not set here, so action
    // 34 for octave 0 has to take over from the +2 chosen before.
    state.noteValue = 16;
    state.dotted = true;
    state.alteration = 1;
    em->setInputState(state);
    EXPECT_TRUE(s.act(41)->isChecked());
    EXPECT_TRUE(s.act(43)->isChecked());
    EXPECT_TRUE(s.act(46)->isChecked());
    EXPECT_TRUE(s.act(34)->isChecked());
}

TEST(EditManager, ConfigReadAtStartAndWrittenOnRequest)
{
    const QString key = QStringLiteral("gui/editManager/config/leftRightShift");
    {
        QSettings().remove(QStringLiteral("gui"));
        // Written before the GUI exists, since the manager reads it at its start. An EditScene
        // would not do here: its constructor removes the group.
        QSettings().setValue(key, false);
        Kernel kernel;
        Gui gui;
        EXPECT_FALSE(gui.editManager()->config().leftRightShift);
        EditManagConfig config = gui.editManager()->config();
        config.leftRightShift = true;
        config.inputScale = QStringLiteral("QWERTZU");
        gui.editManager()->setConfig(config);
        // Called by name, as setConfig alone is not expected to write; writeSettings must stay a
        // slot or invokable.
        QMetaObject::invokeMethod(gui.editManager(), "writeSettings");
        EXPECT_TRUE(QSettings().value(key).toBool());
        EXPECT_EQ(QSettings().value(QStringLiteral("gui/editManager/config/inputScale")).toString(),
                  QStringLiteral("QWERTZU"));
    }
    // After the block, so that GUI and kernel are gone and the next test starts without these
    // values.
    QSettings().remove(QStringLiteral("gui"));
}

TEST(EditManager, HintsAndProgressBarFollowTheView)
{
    EditScene s;
    EditManager* em = s.edit();
    ASSERT_TRUE(s.open(editmanagertest::kThreeVoices));
    RecogDoc* doc = s.opened;
    MainWindow* window = s.gui->mainWindow();
    window->show();

    SoundSettings sound = s.view()->soundSettings();
    sound.quantised = false;
    s.view()->setSoundSettings(sound);
    // isVisibleTo asks whether the label would show along with the window, so it does not depend
    // on the window being on the screen already.
    EXPECT_TRUE(em->hintUnquantLabel()->isVisibleTo(window));
    doc->beatTable().beatState = 1;
    // The beat state was changed directly in the table, so the signal has to be sent by hand.
    emit doc->si_changed(0);
    EXPECT_TRUE(em->hintInvalidBeatsLabel()->isVisibleTo(window));

    // A held finishing run shows the bar with its progress; its end hides it.
    std::atomic<bool> release{ false };
    std::atomic<bool> held{ false };
    // The hook holds the run in its first step until release is set. The test goes on meanwhile,
    // so the two flags are shared between threads and are atomic.
    doc->editor()->setFinishingStepHook(
        [&release, &held](int step, CBackgrWorkProt*, RecogEditor::FinishingResult&) {
            if (step == 0)
                held = true;
            while (step == 0 && !release.load())
                QThread::msleep(5);
        });
    // A check that fails while the run is held lets it go on, so that the
    // scene can end.
    struct ReleaseAtEnd
    {
        std::atomic<bool>& flag;
        // Also runs when an ASSERT leaves the test early. Declared after the scene, it is
        // destroyed before it, so the run is let go before the scene is taken down.
        ~ReleaseAtEnd() { flag = true; }
    } releaseAtEnd{ release };
    doc->editor()->startFinishing();
    ONDIVO_ASSERT_WAIT_TRUE(em->recogProgressBar()->isVisibleTo(window), 20000);
    EXPECT_GE(em->recogProgressBar()->value(), 0);
    EXPECT_LE(em->recogProgressBar()->value(), 100);
    EXPECT_FALSE(s.act(28)->isEnabled()); // no tone edits while it runs
    // Held after its first step, the run has sent that step's reports; once
    // they are through, none comes after the progress set here.
    ONDIVO_ASSERT_WAIT_TRUE(held.load(), 20000);
    // Delivers the reports already queued from the held run, which could otherwise overwrite the
    // value set next.
    QCoreApplication::processEvents();
    // The first value goes to the manager directly, the second takes the way through the editor.
    // 0.505 has to show as 51, so the percentage is rounded and not cut off.
    em->on_docFinishingProgressChanged(0.5);
    doc->editor()->on_finishingProgressChanged(0.505);
    ONDIVO_ASSERT_WAIT_EQ(em->recogProgressBar()->value(), 51, 20000);
    release = true;
    // The end of the run is waited for first, then the bar, which may be hidden a little later.
    ONDIVO_ASSERT_WAIT_TRUE(!doc->editor()->isFinishing(), 30000);
    ONDIVO_ASSERT_WAIT_TRUE(!em->recogProgressBar()->isVisibleTo(window), 20000);

    // A sound view: no transcription view, every hint and the bar hidden.
    s.kernel->docManager()->addDoc(new SoundDoc);
    // Both conditions are needed: no transcription view alone would also hold between two views,
    // when nothing is current.
    ONDIVO_ASSERT_WAIT_TRUE(em->currView() && !em->currRecogView(), 20000);
    EXPECT_EQ(em->currRecogDoc(), nullptr);
    EXPECT_FALSE(em->hintUnquantLabel()->isVisibleTo(window));
    EXPECT_FALSE(em->hintInvalidBeatsLabel()->isVisibleTo(window));
    EXPECT_FALSE(em->recogProgressBar()->isVisibleTo(window));
    // With a view but no transcription, the actions are all disabled, as they are without a
    // document.
    for (int i = 0; i < 47; ++i)
        EXPECT_FALSE(s.act(i)->isEnabled()) << i;
}

TEST(EditManager, HistoryDialogMovesThroughTheSteps)
{
    EditScene s;
    ASSERT_TRUE(s.open(editmanagertest::kThreeVoices));
    RecogDoc* doc = s.opened;
    const QColor green = OpProtocolDlg::doneColor();
    const QColor red = OpProtocolDlg::undoneColor();

    {
        // No steps: only the oldest state, green, both buttons off.
        OpProtocolDlg dialog(doc, s.gui->mainWindow());
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listOps"));
        ASSERT_TRUE(list);
        // The list has one row more than there are steps, for the state before the first.
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("[Ältester Stand]"));
        EXPECT_EQ(list->item(0)->background().color(), green);
        EXPECT_FALSE(dialog.findChild<QToolButton*>(QStringLiteral("buUndo"))->isEnabled());
        EXPECT_FALSE(dialog.findChild<QToolButton*>(QStringLiteral("buRedo"))->isEnabled());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bearbeitungsprotokoll"));
    }

    s.select({ RecogSelTone(0, 0) });
    s.act(6)->trigger();
    s.act(6)->trigger();
    s.act(6)->trigger();
    s.act(0)->trigger();
    // Three steps up and one back: three steps are filed and two are in force, so the dialog opens
    // between its ends.
    ASSERT_EQ(doc->editor()->index(), 2);
    // The first tone of voice 0 before the edits; each step adds one semitone.
    const int pitch = 67;

    // Opened through action 3, as the user does.
    bool checked = false;
    testsupport::answerNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<OpProtocolDlg*>(w);
        ASSERT_TRUE(dialog);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listOps"));
        auto* undo = dialog->findChild<QToolButton*>(QStringLiteral("buUndo"));
        auto* redo = dialog->findChild<QToolButton*>(QStringLiteral("buRedo"));
        // Three steps and the oldest state, newest on top: row 0 stands for index 3, row 1 for
        // index 2 and row 3 for index 0.
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Halbton nach oben [Neuester Stand]"));
        // The mark shows where the document stood when the dialog opened, which is index 2 here.
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Halbton nach oben [Stand vor Dialog]"));
        EXPECT_EQ(list->item(3)->text(), QStringLiteral("[Ältester Stand]"));
        // Red marks a step that is undone, green one that is in force.
        EXPECT_EQ(list->item(0)->background().color(), red);
        EXPECT_EQ(list->item(1)->background().color(), green);
        EXPECT_EQ(list->currentRow(), 1);

        // The oldest row undoes everything, the top row redoes everything.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        // One click moves over several steps: two are undone and the tone is back at 67.
        EXPECT_EQ(doc->editor()->index(), 0);
        EXPECT_EQ(doc->result().tones[0][0].pitch, pitch);
        EXPECT_EQ(list->item(0)->background().color(), red);
        EXPECT_EQ(list->item(2)->background().color(), red);
        EXPECT_EQ(list->item(3)->background().color(), green);
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_TRUE(redo->isEnabled());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // The top row redoes all three, so the tone is 67 + 3 = 70 and nothing is left to redo.
        EXPECT_EQ(doc->editor()->index(), 3);
        EXPECT_EQ(doc->result().tones[0][0].pitch, pitch + 3);
        EXPECT_EQ(list->item(0)->background().color(), green);
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());

        // The buttons step once.
        QTest::mouseClick(undo, Qt::LeftButton);
        // One step back from 3, and the current row follows to row 1.
        EXPECT_EQ(doc->editor()->index(), 2);
        EXPECT_EQ(list->currentRow(), 1);
        QTest::mouseClick(redo, Qt::LeftButton);
        EXPECT_EQ(doc->editor()->index(), 3);
        // Set after the last check, so that the test can tell that the dialog came up and the
        // handler ran to its end.
        checked = true;
        // Ends the dialog's own loop, so that the trigger below returns.
        dialog->reject();
    });
    // A disabled action ignores trigger() and tracking blocks the edit commands, so both are ruled
    // out before the dialog is expected.
    ASSERT_TRUE(s.act(3)->isEnabled());
    ASSERT_FALSE(ObjManagerInst::isTracking());
    s.act(3)->trigger();
    EXPECT_TRUE(checked);
}

TEST(EditManager, MainWindowPlacesActionsAndWidgets)
{
    EditScene s;
    EditManager* em = s.edit();
    MainWindow* window = s.gui->mainWindow();

    auto* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("menuEdit"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("&Bearbeiten"));
    const QList<QAction*> entries = menu->actions();
    // Action numbers in menu order, with -1 for a separator.
    const int expected[] = { 0, 2, 3, -1, 26, 28, 29, 30, -1, 31 };
    ASSERT_EQ(entries.size(), 10);
    for (int i = 0; i < 10; ++i) {
        if (expected[i] < 0)
            EXPECT_TRUE(entries[i]->isSeparator()) << i;
        else
            EXPECT_EQ(entries[i], em->action(expected[i])) << i;
    }

    // Tool bar: undo with the history drop-down and redo right after save.
    const QList<QAction*> bar = window->mainToolBar()->actions();
    const int undoAt = bar.indexOf(em->action(1));
    // -1 would mean that the undo action is not in the bar; at least one entry has to stand before
    // it.
    ASSERT_GE(undoAt, 1);
    EXPECT_EQ(bar.value(undoAt + 1), em->action(2));
    auto* undoButton = qobject_cast<QToolButton*>(window->mainToolBar()->widgetForAction(em->action(1)));
    ASSERT_TRUE(undoButton);
    EXPECT_EQ(undoButton->defaultAction(), em->action(1));
    // The button itself undoes and only its arrow opens the menu with the history.
    EXPECT_EQ(undoButton->popupMode(), QToolButton::MenuButtonPopup);

    // Status bar: progress bar, beat hint, unquantised hint, in this order.
    QList<QWidget*> status;
    // Only direct children, so that parts inside the widgets do not mix into the order.
    for (QWidget* w : window->statusBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        status.append(w);
    const int bar0 = status.indexOf(em->recogProgressBar());
    const int hint1 = status.indexOf(em->hintInvalidBeatsLabel());
    const int hint2 = status.indexOf(em->hintUnquantLabel());
    // indexOf gives -1 for a missing widget, so this check and the two comparisons together prove
    // that all three are there.
    EXPECT_GE(bar0, 0);
    EXPECT_LT(bar0, hint1);
    EXPECT_LT(hint1, hint2);

    // Window-level keys, and Escape empties the selection.
    EXPECT_TRUE(window->actions().contains(em->action(27)));
    EXPECT_TRUE(window->actions().contains(em->voiceActions().first()));
    ASSERT_TRUE(s.open(editmanagertest::kThreeVoices));
    s.select({ RecogSelTone(0, 1) });
    ASSERT_TRUE(s.view()->selection().isTones());
    // Sent to the window and not to the view, so it is the window that has to handle Escape.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(s.view()->selection().isEmpty());
}

TEST(EditManager, DotAndTripletWithoutCommonFactorDoNothing)
{
    EditScene s;
    EditManager* em = s.edit();
    ASSERT_TRUE(s.open(QStringLiteral("voice 0: 60@0-1/8 62@1/8-5/16")));
    RecogDoc* doc = s.opened;
    s.select({ RecogSelTone(0, 0), RecogSelTone(0, 1) });
    // The tones last 1/8 and 3/16, with the factors 1 and 3/2; -1 is the answer when they do not
    // agree.
    ASSERT_EQ(em->selToneFactor(), CFraction(-1, 1));
    // Called directly, because actions 18 and 19 are disabled for such a selection and triggering
    // them would do nothing.
    em->on_toneDot(true);
    em->on_toneTriplet(true);
    EXPECT_EQ(doc->editor()->stepCount(), 0);
    // Halving acts on a mixed selection.
    s.act(20)->trigger();
    EXPECT_EQ(s.undoStepText(doc), QStringLiteral("Tondauer halbieren"));
    // Halving needs no common factor; the first tone goes from 1/8 to 1/16.
    EXPECT_EQ(doc->result().tones[0][0].rhythmEnd - doc->result().tones[0][0].rhythmBegin, CFraction(1, 16));
    // A plain selection gets dotted.
    s.select({ RecogSelTone(0, 0) });
    ASSERT_EQ(em->selToneFactor(), CFraction(1, 1));
    s.act(18)->trigger();
    EXPECT_EQ(s.undoStepText(doc), QStringLiteral("Punktiert"));
    // The dot multiplies by 3/2: 1/16 becomes 3/32.
    EXPECT_EQ(doc->result().tones[0][0].rhythmEnd - doc->result().tones[0][0].rhythmBegin, CFraction(3, 32));
}

TEST(EditManager, ViewContextMenusHoldTheEditActions)
{
    EditScene s;
    EditManager* em = s.edit();
    ASSERT_TRUE(s.open(editmanagertest::kThreeVoices));
    s.select({ RecogSelTone(0, 0) });
    QList<QAction*> shown;
    // Has to be called before the menu is opened, because showContextMenu does not return while
    // the menu is up. The timer then looks for the popup every 10 ms from inside the menu's own
    // loop.
    const auto takeMenu = [&shown]() {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, &shown]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped and deleted at the first menu, so each call of takeMenu covers one menu.
            timer->stop();
            timer->deleteLater();
            for (QAction* a : menu->actions()) {
                // The tone-duration row stands in the list as a null entry.
                auto* row = qobject_cast<QWidgetAction*>(a);
                if (row && qobject_cast<TonePropsMenuWidget*>(row->defaultWidget()))
                    shown.append(nullptr);
                else if (!a->isSeparator())
                    shown.append(a);
            }
            // Closing the menu is what lets showContextMenu return to the test.
            menu->close();
        });
        timer->start();
    };
    takeMenu();
    s.view()->showContextMenu();
    // The duration row of the selected tones follows the voices (the view
    // works on the quantised tones).
    ASSERT_TRUE(s.view()->soundSettings().quantised);
    // All 30 voice actions are expected although only three show, since a menu's action list holds
    // the hidden ones too.
    QList<QAction*> expected = em->voiceActions();
    expected.append(nullptr);
    for (int i : { 10, 11, 26, 28, 29, 30, 22 })
        expected.append(em->action(i));
    // The edit dock's action leads when the dock is hidden; it is shown here.
    EXPECT_EQ(shown, expected);

    // Without a selection only the paste entry.
    shown.clear();
    s.view()->setSelection(RecogSel(), false);
    takeMenu();
    s.view()->showContextMenu();
    EXPECT_EQ(shown, QList<QAction*>{ em->action(30) });
}
