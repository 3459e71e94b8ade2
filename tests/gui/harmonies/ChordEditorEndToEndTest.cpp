// The chord editor in the program: a project that the pipeline made of a
// synthesised recording, opened in the main window; a harmony marked in the
// view brings the selection page with the chord editor, a root typed there
// files one step that the undo key takes back.
#include "GuiTestKit.h"
#include "PipelineProject.h"

#include "containers/SlidingStackedWidget.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "panels/ChordWidget.h"
#include "docks/DockWidgetEdit.h"
#include "panels/HarmonyActionWidget.h"
#include "panels/HarmonyPropsWidget.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Walks one edit through the whole program: open the project, mark a harmony, type a root, undo.
// After each step that finishes later, a wait comes before the next one, since acting on a page
// still sliding or an edit still finishing would make the result depend on timing.
TEST(ChordEditorEndToEnd, HarmonyChordChangedInTheEditorIsOneStepThatUndoTakesBack)
{
    const auto waitUntil = [](const std::function<bool()>& done) { return guitest::waitFor(done); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString projectError;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &projectError)) << qPrintable(projectError);

    // Comes before Kernel and Gui are built, so that they start without settings left by an
    // earlier test.
    guitest::clearGuiSettings();
    Kernel kernel;
    Gui gui;
    MainWindow* window = gui.mainWindow();
    RecogDoc* doc = nullptr;
    RecogView* view = nullptr;
    ASSERT_TRUE(guitest::openForEditing(gui, project, &doc, &view));
    EditManager* edit = gui.editManager();
    ASSERT_FALSE(doc->harmonies().harmonies.isEmpty()) << "the pipeline made no harmonies";
    DockWidgetEdit* dock = window->dockWidgetEdit();
    ASSERT_TRUE(waitUntil([&]() { return dock->isVisible(); }));

    view->setDisplayMode(RecogView::DisplayPost);
    ASSERT_TRUE(view->canEditHarmonies());
    RecogSel sel;
    // The sorted list holds indexes into harmonies, so the value taken here also serves for
    // at(marked) below.
    sel.setHarmonies({ doc->harmonies().sorted.value(0) });
    const int marked = sel.harmonies.first();
    view->setSelection(sel, false);
    // The current index alone is not enough; the slide must have ended too before the widgets on
    // the page are checked.
    ASSERT_TRUE(waitUntil([&]() {
        return !dock->pageStack()->isSliding() && dock->pageStack()->currentIndex() == DockWidgetEdit::PageSel;
    }));
    HarmonyPropsWidget* props = edit->harmonyPropsWidget();
    ASSERT_TRUE(props->isVisible());
    EXPECT_TRUE(edit->harmonyActionWidget()->isVisible());
    ChordWidget* chord = props->chordWidget();
    const CChord before = doc->harmonies().harmonies.at(marked).chord;
    EXPECT_EQ(chord->chord(), before);

    // Another root, typed as one letter (each text the box shows is a chord).
    const int newRoot = before.isValid() && before.root == 2 ? 7 : 2;
    // Indexed by root number, in semitones above C: a valid chord on 2 gets 7 and types "G", any
    // other gets 2 and types "D". A two-letter name such as "Eb" would pass through "E" and could
    // file a step of its own.
    const char* const names[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    auto* root = chord->findChild<QComboBox*>(QStringLiteral("cbTone0"));
    ASSERT_TRUE(root && root->lineEdit());
    // A copy of the whole list, so the comparison after the undo also catches changes to harmonies
    // other than the marked one.
    const auto harmoniesBefore = doc->harmonies().harmonies;
    const int index = doc->editor()->index();
    // With the old text selected, the typed letter replaces it instead of being added to it.
    root->lineEdit()->selectAll();
    QTest::keyClicks(root->lineEdit(), QString::fromLatin1(names[newRoot]));
    // The index counts the steps in effect, so the new step sits at the old index: from 0 it goes
    // to 1, and the step is steps()[0].
    ASSERT_EQ(doc->editor()->index(), index + 1);
    EXPECT_EQ(doc->editor()->steps().value(index).description, QStringLiteral("Harmonie(n) bearbeiten"));
    EXPECT_EQ(doc->harmonies().harmonies.at(marked).chord.root, newRoot);
    ASSERT_TRUE(waitUntil([&]() { return !doc->editor()->isFinishing(); }));

    // Qt matches shortcuts against the active window, so the undo key could go unheard without
    // this.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&]() { return QApplication::activeWindow() == window; }));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->editor()->index(), index);
    EXPECT_EQ(doc->harmonies().harmonies, harmoniesBefore);
    // The document is compared right after the key, but the editor widget is given time to show
    // the old chord again.
    ASSERT_TRUE(waitUntil([&]() { return chord->chord() == before; }));
}
