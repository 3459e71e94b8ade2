// The voice setup in the program: a project that the pipeline made of a
// synthesised recording, opened in the main window; the setup panel (shown
// alone in a dock of its own while the voices dock does not exist) inserts a
// staff from its tool bar; the new voice's recognition panel appears on the
// edit dock; the undo command takes the staff and its panel back.
#include "GuiTestKit.h"
#include "PipelineProject.h"

#include "settings/GuiState.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "docks/DockWidgetVoices.h"
#include "docks/DockWidgetEdit.h"
#include "panels/VoicesEditWidget.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include "panels/VoiceParamsWidget.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

} // namespace

TEST(VoicesSetupEndToEnd, StaffInsertedFromTheToolBarGetsItsVoicePanelAndUndoTakesItBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString projectError;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &projectError)) << qPrintable(projectError);

    guitest::clearGuiSettings();
    Kernel kernel;
    Gui gui;
    MainWindow* window = gui.mainWindow();
    window->show();
    auto* doc = qobject_cast<RecogDoc*>(gui.guiDocManager()->openFile(project));
    ASSERT_TRUE(doc);
    gui.setWizardMode(false);
    EditManager* edit = gui.editManager();
    ASSERT_TRUE(waitUntil([&]() { return edit->currRecogView() && edit->currRecogView()->recogDoc() == doc; }));
    RecogView* view = edit->currRecogView();
    ASSERT_TRUE(waitUntil([&]() { return view->canEdit(); }));
    ASSERT_TRUE(waitUntil([&]() { return !doc->editor()->isFinishing(); }));
    view->setDisplayMode(RecogView::DisplayRecog);

    // The panel in the voices dock at the left of the main window (Ctrl+J).
    QWidget* setupWindow = window->dockWidgetVoices();
    ASSERT_TRUE(setupWindow);
    ASSERT_TRUE(waitUntil([&]() { return setupWindow->isVisible(); }));
    VoicesEditWidget* panel = edit->voicesEditWidget();
    ASSERT_TRUE(panel && panel->isVisible());
    ASSERT_TRUE(setupWindow->isAncestorOf(panel));
    Zezerer::systemTemplateEditor* editor = panel->editorWidget();
    ASSERT_TRUE(editor) << "the score-sound library made no staff-template editor";

    const int voices = doc->voiceTable().voiceCount();
    const int staves = doc->voiceTable().staffCount();
    ASSERT_GE(voices, 1);
    const int lastStaffVoices = doc->voiceTable().voicesPerStaff().last();
    const QList<VoiceParamsWidget*> panels = edit->voiceParamsWidgets();
    ASSERT_GT(panels.size(), voices + lastStaffVoices);
    ASSERT_TRUE(waitUntil([&]() { return window->dockWidgetEdit()->isVisible(); }));
    for (int i = 0; i < voices + lastStaffVoices; ++i)
        EXPECT_EQ(!panels.at(i)->isHidden(), i < voices) << i;

    // A copy of the last staff below it, from the tool bar.
    editor->setSelectedStaves({ staves - 1 });
    ASSERT_TRUE(panel->actInsertBelow->isEnabled());
    const int steps = doc->editor()->index();
    const auto tonesBefore = doc->result().tones;
    panel->actInsertBelow->trigger();
    ASSERT_EQ(doc->editor()->index(), steps + 1);
    EXPECT_EQ(doc->voiceTable().staffCount(), staves + 1);
    EXPECT_EQ(doc->voiceTable().voiceCount(), voices + lastStaffVoices);
    EXPECT_EQ(doc->voiceTable().voiceValues().size(), voices + lastStaffVoices);
    ASSERT_EQ(doc->result().tones.size(), voices + lastStaffVoices);
    // The copy's voices have the tones of the voices they copy.
    for (int i = 0; i < lastStaffVoices; ++i)
        EXPECT_EQ(doc->result().tones.at(voices + i).size(), tonesBefore.at(voices - lastStaffVoices + i).size());
    ASSERT_TRUE(waitUntil([&]() { return !panels.at(voices)->isHidden(); }));

    // The program's undo command.
    QAction* undo = edit->action(EditManager::ActUndo);
    ASSERT_TRUE(undo && undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(doc->editor()->index(), steps);
    EXPECT_EQ(doc->voiceTable().staffCount(), staves);
    EXPECT_EQ(doc->voiceTable().voiceCount(), voices);
    EXPECT_EQ(doc->result().tones.size(), voices);
    VoiceTable shown;
    shown.setLayoutXml(panel->edContent());
    EXPECT_EQ(shown.staffCount(), staves);
    EXPECT_TRUE(waitUntil([&]() { return panels.at(voices)->isHidden(); }));

    // Ctrl+J hides the dock.
    GuiState state = gui.guiState();
    state.dockVoicesVis = false;
    gui.setGuiState(state);
    EXPECT_FALSE(setupWindow->isVisible());
}
