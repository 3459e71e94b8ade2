// The display-mode bar: enabled only for a transcription view in the main
// program, its check marks always the view's real mode, the window's keys
// Ctrl+T/E/N/B, refusal during key tracking, the return to the audio-edit
// mode used last, and the centred and left-aligned layouts.

#include "ViewControlsScene.h"

#include "bars/DisplayModeBar.h"
#include "docks/DockWidgetEdit.h"
#include "managers/DisplayManager.h"
#include "views/ObjManagerInst.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace displaymodebartest {

QString marks(DisplayModeBar* bar)
{
    QString s;
    for (int i = 0; i < DisplayModeBar::ActionCount; ++i)
        s += bar->action(i)->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
    return s;
}

bool allEnabled(DisplayModeBar* bar, bool enabled)
{
    for (int i = 0; i < DisplayModeBar::ActionCount; ++i)
        if (bar->action(i)->isEnabled() != enabled)
            return false;
    return true;
}

} // namespace displaymodebartest

TEST(DisplayModeBar, EnabledOnlyForATranscriptionViewInTheMainProgram)
{
    DisplayModeBar alone(false);
    EXPECT_TRUE(displaymodebartest::allEnabled(&alone, false));
    EXPECT_EQ(displaymodebartest::marks(&alone), QStringLiteral("------"));

    viewcontrolstest::ShellScene scene(false);
    DisplayModeBar* bar = scene.gui->displayManager()->createDisplayModeBar(true, nullptr);
    std::unique_ptr<DisplayModeBar> owned(bar);
    EXPECT_TRUE(displaymodebartest::allEnabled(bar, false));
    EXPECT_EQ(displaymodebartest::marks(bar), QStringLiteral("------"));

    scene.openDoc();
    ASSERT_NE(scene.view(), nullptr);
    EXPECT_EQ(bar->view(), scene.view());
    EXPECT_TRUE(displaymodebartest::allEnabled(bar, true));
    EXPECT_EQ(displaymodebartest::marks(bar), QStringLiteral("-x--x-")); // recognition; audio editing last with tones

    scene.gui->setWizardMode(true);
    EXPECT_TRUE(displaymodebartest::allEnabled(bar, false));
    EXPECT_EQ(displaymodebartest::marks(bar), QStringLiteral("------"));
    scene.gui->setWizardMode(false);
    EXPECT_EQ(displaymodebartest::marks(bar), QStringLiteral("-x--x-"));

    // A bar its owner deleted is skipped from then on.
    owned.reset();
    scene.view()->setDisplayMode(2);
    EXPECT_EQ(scene.view()->displayMode(), 2);
}

TEST(DisplayModeBar, WindowKeysSwitchTheMode)
{
    viewcontrolstest::ShellScene scene;
    MainWindow* window = scene.window();
    RecogView* view = scene.view();
    ASSERT_TRUE(window && view);
    DisplayModeBar* bar = window->displayModeBar();
    ASSERT_NE(bar, nullptr);
    // The tool bar's bar stays hidden; the first four actions of the edit
    // dock's bar are the window's, and the tool bar's follow them.
    ASSERT_TRUE(window->dockWidgetEdit() && window->dockWidgetEdit()->displayModeBar());
    DisplayModeBar* keysBar = window->dockWidgetEdit()->displayModeBar();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(window->actions().contains(keysBar->action(i))) << i;
        EXPECT_FALSE(window->actions().contains(bar->action(i))) << i;
    }
    EXPECT_FALSE(window->actions().contains(keysBar->action(4)));
    EXPECT_FALSE(bar->isVisibleTo(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    struct Step
    {
        Qt::Key key; // Qt::Key_unknown: trigger the named action instead
        int action;
        int mode;
        const char* marks;
    };
    const Step steps[] = {
        { Qt::Key_T, 0, 0, "x---x-" },
        { Qt::Key_N, 2, 2, "--x-x-" },
        { Qt::Key_N, 2, 2, "--x-x-" }, // the current mode keeps its mark
        { Qt::Key_B, 3, 3, "---xx-" }, // audio editing as used last: tones
        { Qt::Key_unknown, 5, 4, "---x-x" },
        { Qt::Key_E, 1, 1, "-x---x" }, // the menu keeps the last audio-edit mode
        { Qt::Key_B, 3, 4, "---x-x" },
        { Qt::Key_unknown, 3, 4, "---x-x" }, // toggling the checked entry changes nothing
        { Qt::Key_unknown, 4, 3, "---xx-" },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " action " << s.action);
        if (s.key == Qt::Key_unknown)
            bar->action(s.action)->trigger();
        else
            QTest::keyClick(window, s.key, Qt::ControlModifier);
        EXPECT_EQ(view->displayMode(), s.mode);
        EXPECT_EQ(displaymodebartest::marks(bar), QLatin1String(s.marks));
    }
    EXPECT_EQ(bar->action(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(bar->action(3)->menu()->actions(), QList<QAction*>({ bar->action(4), bar->action(5) }));
    EXPECT_TRUE(bar->action(1)->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_E).toString(QKeySequence::NativeText)));
}

TEST(DisplayModeBar, RefusedDuringKeyTracking)
{
    viewcontrolstest::ShellScene scene;
    DisplayModeBar* bar = scene.window()->displayModeBar();
    RecogView* view = scene.view();
    ASSERT_EQ(view->displayMode(), 1);
    ObjManagerInst::setKeyTracking(true);
    for (int i : { 0, 2, 3, 5 }) {
        bar->action(i)->trigger();
        EXPECT_EQ(view->displayMode(), 1) << i;
        EXPECT_EQ(displaymodebartest::marks(bar), QStringLiteral("-x--x-")) << i;
    }
    ObjManagerInst::setKeyTracking(false);
    bar->action(0)->trigger();
    EXPECT_EQ(view->displayMode(), 0);
}

TEST(DisplayModeBar, CentredAndLeftAligned)
{
    for (bool centred : { false, true }) {
        SCOPED_TRACE(centred);
        DisplayModeBar bar(centred);
        bar.resize(800, bar.sizeHint().height());
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        QApplication::processEvents();
        QWidget* first = bar.widgetForAction(bar.action(0));
        QWidget* last = bar.widgetForAction(bar.action(2));
        ASSERT_TRUE(first && last);
        EXPECT_EQ(qobject_cast<QToolButton*>(first)->toolButtonStyle(), Qt::ToolButtonTextOnly);
        EXPECT_EQ(bar.widgetForAction(bar.action(3)), nullptr); // not on the bar
        const int leftGap = first->geometry().left();
        const int rightGap = bar.width() - last->geometry().right();
        if (centred) {
            EXPECT_GT(leftGap, 100);
            EXPECT_NEAR(leftGap, rightGap, 30);
        } else {
            EXPECT_LT(leftGap, 30);
            EXPECT_GT(rightGap, 300);
        }
    }
}
