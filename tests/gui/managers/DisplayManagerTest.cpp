/*
 * Checks the display manager's actions against the GUI state in both directions. The first test
 * sets mode, documents and docks from outside and reads check marks and enabling from the actions;
 * the second triggers actions and reads the state back from Gui; the third looks at when a config
 * value reaches the settings. Each test builds its own GuiScene and asks the manager for actions
 * by number. Settings outlive a scene, so the last test clears them before and after itself.
 */
#include "managers/DisplayManager.h"
#include "managers/GuiDocManager.h"

#include "../shell/GuiTestKit.h"

#include <QAction>
#include <QKeySequence>

#include <gtest/gtest.h>

using namespace guitest;

TEST(DisplayManager, EnablingAndCheckMarksFollowModeViewAndDocks)
{
    GuiScene scene;
    Gui& gui = *scene.gui;
    DisplayManager* display = gui.displayManager();
    struct Case {
        bool wizard;
        bool view;
        bool voicesVis;
        bool editVis;
        bool wizardEnabled;
        bool docksEnabled;
    };
    // The rows run in this order on one scene, so a document opened for the third row is still
    // there for the fourth and fifth.
    const Case cases[] = {
        {true, false, true, true, false, false},  // nothing open: the main program cannot be reached
        {false, false, true, false, true, false}, // main program without a view
        {true, true, false, true, true, false},   // a view, but the assistant shows
        {false, true, true, false, true, true},   // main program with a transcription view
        {false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wizard << c.view << c.voicesVis << c.editVis);
        if (c.view && scene.docs()->docs().isEmpty())
            gui.guiDocManager()->openFile(QStringLiteral("/tmp/anzeige.ondprj"));
        if (!c.view) {
            for (AbstractDoc* doc : scene.docs()->docs())
                gui.guiDocManager()->closeDoc(doc);
        }
        // Set after the document is opened or closed, so that the row's mode is the one in force
        // when the actions are read.
        gui.setWizardMode(c.wizard);
        GuiState state = gui.guiState();
        state.dockVoicesVis = c.voicesVis;
        state.dockEditVis = c.editVis;
        gui.setGuiState(state);
        EXPECT_EQ(display->action(DisplayManager::ActWizardMode)->isChecked(), c.wizard);
        // The mode switch is off only in the first row, where the assistant shows and no view is
        // there to go to.
        EXPECT_EQ(display->action(DisplayManager::ActWizardMode)->isEnabled(), c.wizardEnabled);
        EXPECT_EQ(display->action(DisplayManager::ActDockVoicesVis)->isChecked(), c.voicesVis);
        EXPECT_EQ(display->action(DisplayManager::ActDockEditVis)->isChecked(), c.editVis);
        // These need a view and the main program together: the third row has a view but shows the
        // assistant, so they stay disabled.
        for (int i : {1, 2, 3, 4, 5, 7})
            EXPECT_EQ(display->action(i)->isEnabled(), c.docksEnabled) << i;
        EXPECT_FALSE(display->action(DisplayManager::ActForschung)->isVisible());
    }
}

TEST(DisplayManager, ActionsSwitchModeAndDocks)
{
    GuiScene scene;
    Gui& gui = *scene.gui;
    DisplayManager* display = gui.displayManager();
    gui.guiDocManager()->openFile(QStringLiteral("/tmp/anzeige.ondprj"));
    ASSERT_TRUE(display->action(DisplayManager::ActWizardMode)->isEnabled());
    EXPECT_EQ(display->action(DisplayManager::ActWizardMode)->shortcut(), QKeySequence(Qt::Key_F5));
    display->action(DisplayManager::ActWizardMode)->trigger();
    EXPECT_FALSE(gui.isWizardMode());

    // Expanding with the voices dock hidden only shows the dock.
    GuiState state;
    state.dockVoicesVis = false;
    state.dockVoicesExp = false;
    gui.setGuiState(state);
    display->action(DisplayManager::ActDockVoicesExp)->trigger();
    EXPECT_TRUE(gui.guiState().dockVoicesVis);
    EXPECT_FALSE(gui.guiState().dockVoicesExp);
    // The dock is visible by now, so the same action changes the expanded flag this time.
    display->action(DisplayManager::ActDockVoicesExp)->trigger();
    EXPECT_TRUE(gui.guiState().dockVoicesExp);
    display->action(DisplayManager::ActDockEditVis)->trigger();
    EXPECT_FALSE(gui.guiState().dockEditVis);
}

TEST(DisplayManager, ConfigKeyOnlyOnceSet)
{
    clearGuiSettings();
    const QString key = QStringLiteral("gui/displayManager/config/dontShowSF2Hint");
    {
        GuiScene scene;
        // Called by name through the meta object, so writeSettings must stay a slot or invokable.
        scene.gui->displayManager()->metaObject()->invokeMethod(scene.gui->displayManager(), "writeSettings");
        EXPECT_FALSE(QSettings().contains(key));
        DisplayManagConfig config;
        config.dontShowSF2Hint = true;
        scene.gui->displayManager()->setConfig(config);
        scene.gui->displayManager()->metaObject()->invokeMethod(scene.gui->displayManager(), "writeSettings");
        EXPECT_TRUE(QSettings().value(key).toBool());
        // Going back to false does not remove the key: once written, it stays and holds false.
        config.dontShowSF2Hint = false;
        scene.gui->displayManager()->setConfig(config);
        scene.gui->displayManager()->metaObject()->invokeMethod(scene.gui->displayManager(), "writeSettings");
        EXPECT_TRUE(QSettings().contains(key));
        EXPECT_FALSE(QSettings().value(key).toBool());
    }
    clearGuiSettings();
}
