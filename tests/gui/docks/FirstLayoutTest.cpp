// The main window's first layout (a start without saved window settings) on
// desktop screens of common widths: the transcription view gets at least
// half the window's width, the docks show their panels in the first three
// display modes, and no title of the view or the docks is cut.
#include "../panels/QuantAndInputScene.h"

#include "bars/TitleWidget.h"
#include "docks/DockWidgetVoices.h"
#include "docks/DockWidgetEdit.h"
#include "shell/MainWindow.h"

#include "Wait.h"

#include <QLabel>
#include <QSettings>
#include <QStackedWidget>

namespace firstlayouttest {

using quantandinputscene::PanelScene;

// The visible labels of the view's title bars and of the docks' titles whose
// text needs more room than they have.
QStringList cutTitles(MainWindow* window, RecogView* view)
{
    QStringList cut;
    QList<QLabel*> labels;
    for (TitleWidget* title : view->findChildren<TitleWidget*>())
        labels.append(title->titleLabel());
    for (QWidget* dock : {static_cast<QWidget*>(window->dockWidgetVoices()), static_cast<QWidget*>(window->dockWidgetEdit())})
        for (QLabel* label : dock->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("RubricTitleWidgetLabel") || label->parentWidget()->objectName().contains(QLatin1String("TitleWidget")))
                labels.append(label);
    for (QLabel* label : labels) {
        if (!label || !label->isVisible() || label->wordWrap() || label->text().isEmpty())
            continue;
        if (label->width() < label->sizeHint().width())
            cut << QStringLiteral("'%1' %2 < %3").arg(label->text()).arg(label->width()).arg(label->sizeHint().width());
    }
    return cut;
}

// Whether the dock shows a panel: a visible child with room of its own
// beside its title.
bool showsPanels(QWidget* dock)
{
    int shown = 0;
    for (QWidget* child : dock->findChildren<QWidget*>()) {
        if (child->isVisible() && child->width() >= 100 && child->height() >= 40 && child->parentWidget() != dock)
            ++shown;
    }
    return shown > 0;
}

TEST(FirstLayout, TheViewGetsHalfTheWidthAndNoTitleIsCut)
{
    struct Case
    {
        int width;
        bool bothDocks;
    };
    for (const Case c : {Case{1366, false}, Case{1920, true}}) {
        SCOPED_TRACE(c.width);
        // No saved window settings: the first start of the program.
        QSettings().remove(QStringLiteral("gui"));
        MainWindow::setFirstLayoutFitting(true);
        PanelScene scene;
        MainWindow::setFirstLayoutFitting(false);
        MainWindow* window = scene.gui->mainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isFirstLayoutPending());
        window->setWindowState(Qt::WindowNoState);
        window->resize(c.width, 740);
        window->show();
        ASSERT_TRUE(scene.open(quantandinputscene::threeVoicesText()));
        RecogView* view = scene.view();
        ONDIVO_ASSERT_WAIT_TRUE(!window->isFirstLayoutPending(), 10000);
        ONDIVO_ASSERT_WAIT_TRUE(window->dockWidgetEdit()->isVisible(), 10000);
        EXPECT_EQ(window->dockWidgetVoices()->isVisible(), c.bothDocks);
        EXPECT_EQ(scene.gui->guiState().dockVoicesVis, c.bothDocks);
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(mode);
            view->setDisplayMode(mode);
            // The layout settles on the turns after the switch.
            int lastWidth = -1;
            int same = 0;
            testsupport::waitFor([&] {
                QTest::qWait(20);
                same = view->width() == lastWidth ? same + 1 : 0;
                lastWidth = view->width();
                return same >= 3;
            }, 5000);
            EXPECT_GE(2 * window->centralWidget()->width(), window->width())
                << "view " << window->centralWidget()->width() << " of " << window->width();
            EXPECT_TRUE(showsPanels(window->dockWidgetEdit()));
            if (window->dockWidgetVoices()->isVisible())
                EXPECT_TRUE(showsPanels(window->dockWidgetVoices()));
            const QStringList cut = cutTitles(window, view);
            EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
        }
        // The voices dock comes back on request, beside the view.
        if (!c.bothDocks) {
            GuiState state = scene.gui->guiState();
            state.dockVoicesVis = true;
            scene.gui->setGuiState(state);
            ONDIVO_EXPECT_WAIT_TRUE(window->dockWidgetVoices()->isVisible(), 10000);
            EXPECT_TRUE(showsPanels(window->dockWidgetVoices()));
        }
    }
}

TEST(FirstLayout, SavedWindowSettingsAreNoFirstLayout)
{
    QSettings().remove(QStringLiteral("gui"));
    MainWindow::setFirstLayoutFitting(true);
    std::unique_ptr<Gui> gui;
    std::unique_ptr<Kernel> kernel;
    RecogView::setIntroTimeScale(0.0);
    kernel = std::make_unique<Kernel>();
    gui = std::make_unique<Gui>();
    ASSERT_TRUE(gui->mainWindow()->isFirstLayoutPending());
    // The window's settings as a closed window leaves them.
    {
        QSettings settings;
        settings.setValue(QStringLiteral("gui/mainWindow/geometry"), gui->mainWindow()->saveGeometry());
    }
    gui.reset();
    gui = std::make_unique<Gui>();
    EXPECT_FALSE(gui->mainWindow()->isFirstLayoutPending());
    gui.reset();
    MainWindow::setFirstLayoutFitting(false);
    // Without the program's start asking for it, nothing is fitted.
    QSettings().remove(QStringLiteral("gui"));
    gui = std::make_unique<Gui>();
    EXPECT_FALSE(gui->mainWindow()->isFirstLayoutPending());
    gui.reset();
    kernel.reset();
    QSettings().remove(QStringLiteral("gui"));
}

} // namespace firstlayouttest
