// The voices dock at the left of the main window and its expand bar on the
// real GUI: when the dock shows, how the bar and the menu action agree on
// the expanded form, the width pinned during a drag and the glide after it,
// and the rubrics' states kept in the settings.
#include "QuantAndInputScene.h"

#include "docks/DockWidgetVoices.h"
#include "docks/ExpandBar.h"
#include "managers/DisplayManager.h"
#include "panels/VoicesEditWidget.h"
#include "panels/VoicesManualWidget.h"
#include "panels/VoicesTemplateWidget.h"
#include "panels/VoicesTitleWidget.h"
#include "rubric/RubricWidget.h"
#include "shell/MainWindow.h"
#include "views/ObjManagerInst.h"

#include <QAction>
#include <QDataStream>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using quantandinputscene::PanelScene;

namespace {

// The scene with the main window shown and the dock's first appearance
// awaited.
struct DockScene : PanelScene
{
    DockScene()
    {
        window()->show();
        shown = open(quantandinputscene::threeVoicesText());
    }
    MainWindow* window() const { return gui->mainWindow(); }
    DockWidgetVoices* dock() const { return window()->dockWidgetVoices(); }
    // Whether the document's view came up (each test asserts it first).
    ::testing::AssertionResult shown = ::testing::AssertionFailure() << "not opened";
    void setState(const std::function<void(GuiState&)>& change)
    {
        GuiState state = gui->guiState();
        change(state);
        gui->setGuiState(state);
    }
};

// A widget of a chosen preferred width, to steer the rubrics' size hint.
class WidthWidget : public QWidget
{
public:
    explicit WidthWidget(int width) : m_width(width) {}
    void setHintWidth(int width)
    {
        m_width = width;
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(m_width, 40); }

private:
    int m_width;
};

// Tracking switched on and off as a keyboard-driven operation does it; ends
// a tracking that a failed test left running.
struct KeyTracking
{
    ~KeyTracking() { ObjManagerInst::setKeyTracking(false); }
    void set(bool on) { ObjManagerInst::setKeyTracking(on); }
};

// A dock outside the program (no GUI object), shown as a window of its own,
// whose rubrics' preferred width follows a widget of a chosen width.
struct LoneDock
{
    LoneDock()
    {
        window = std::make_unique<QMainWindow>();
        dock = new DockWidgetVoices;
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        filler = new WidthWidget(200);
        dock->rubrics()->addWidget(filler);
        window->resize(900, 500);
        window->show();
        dock->show();
        ready = QTest::qWaitFor([&]() { return dock->isVisible() && dock->rubrics()->width() > 0; });
    }
    bool ready = false;
    std::unique_ptr<QMainWindow> window;
    QPointer<DockWidgetVoices> dock;
    WidthWidget* filler = nullptr;
};

// Records every new value of the rubrics' minimum width while the event
// loop turns (the glide waits with events processed).
struct WidthRecorder
{
    WidthRecorder(VezEdaviv::RubricWidget* rubrics, int first) : rubrics(rubrics)
    {
        widths.append(first);
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this]() {
            if (!this->rubrics)
                return;
            ++turns;
            const int w = this->rubrics->minimumWidth();
            if (w != widths.last())
                widths.append(w);
            if (onTurn)
                onTurn(turns);
        });
        timer.start();
    }
    QPointer<VezEdaviv::RubricWidget> rubrics;
    QVector<int> widths;
    QTimer timer;
    int turns = 0;
    std::function<void(int)> onTurn;
};

} // namespace

TEST(VoicesDock, PlacedAtTheLeftWithThePanelsOfTheVoices)
{
    DockScene s;
    ASSERT_TRUE(s.shown);
    DockWidgetVoices* dock = s.dock();
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->objectName(), QStringLiteral("dockWidgeVoices"));
    EXPECT_EQ(s.window()->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(dock->features(), QDockWidget::NoDockWidgetFeatures);
    // An empty title bar: no title shown.
    ASSERT_TRUE(dock->titleBarWidget());
    EXPECT_TRUE(dock->titleBarWidget()->children().isEmpty());

    VezEdaviv::RubricWidget* rubrics = dock->rubrics();
    ASSERT_EQ(rubrics->rubricCount(), 3);
    EXPECT_EQ(rubrics->contentWidget(0), s.edit()->voicesTemplateWidget());
    EXPECT_EQ(rubrics->contentWidget(1), s.edit()->voicesEditWidget());
    EXPECT_EQ(rubrics->contentWidget(2), s.edit()->voicesManualWidget());
    EXPECT_EQ(rubrics->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(rubrics->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(dock->isAncestorOf(s.edit()->voicesTitleWidget()));
    EXPECT_TRUE(dock->isAncestorOf(dock->expandBar()));

    // Escape in the dock reaches the main window: the selection goes.
    QSignalSpy esc(dock, &VezEdaviv::QDockWidgetX::si_escPressed);
    s.selectTones({ RecogSelTone(0, 0) });
    ASSERT_FALSE(s.view()->selection().isEmpty());
    QTest::keyClick(dock, Qt::Key_Escape);
    EXPECT_EQ(esc.count(), 1);
    EXPECT_TRUE(s.view()->selection().isEmpty());
}

TEST(VoicesDock, HiddenAtOnceInTheAssistantAndShownOnTheNextTurnOnlyWhenWanted)
{
    DockScene s;
    ASSERT_TRUE(s.shown);
    DockWidgetVoices* dock = s.dock();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dock->isVisible(); }));

    s.gui->setWizardMode(true);
    EXPECT_TRUE(dock->isHidden());
    s.gui->setWizardMode(false);
    EXPECT_TRUE(dock->isHidden()) << "shown before the event loop turned";
    QCoreApplication::processEvents();
    EXPECT_TRUE(dock->isVisible());

    // Switched off by its action (Ctrl+J): hidden at once, and it stays
    // hidden through the assistant and back.
    s.gui->displayManager()->action(DisplayManager::ActDockVoicesVis)->trigger();
    ASSERT_FALSE(s.gui->guiState().dockVoicesVis);
    EXPECT_TRUE(dock->isHidden());
    s.gui->setWizardMode(true);
    s.gui->setWizardMode(false);
    QTest::qWait(20);
    EXPECT_TRUE(dock->isHidden());
    s.setState([](GuiState& st) { st.dockVoicesVis = true; });
    QTest::qWait(20);
    EXPECT_TRUE(dock->isVisible());

    // A switch to the assistant before the turn that would show the dock
    // keeps it hidden.
    s.gui->setWizardMode(true);
    s.gui->setWizardMode(false);
    s.gui->setWizardMode(true);
    QTest::qWait(20);
    EXPECT_TRUE(dock->isHidden());
}

TEST(VoicesDock, ExpandBarAndMenuActionAgreeThroughTheGuiState)
{
    DockScene s;
    ASSERT_TRUE(s.shown);
    DockWidgetVoices* dock = s.dock();
    ExpandBar* bar = dock->expandBar();
    QAction* expand = s.gui->displayManager()->action(DisplayManager::ActDockVoicesExp);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dock->isVisible(); }));
    ASSERT_FALSE(s.gui->guiState().dockVoicesExp);
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_EQ(bar->text(), QStringLiteral(" » "));
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Fenster ausklappen [Ctrl+Shift+M]"));

    QSignalSpy states(s.gui.get(), &Gui::si_guiStateChanged);
    QSignalSpy barChanges(bar, &ExpandBar::si_expandedChanged);
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_TRUE(s.gui->guiState().dockVoicesExp);
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(barChanges.count(), 1) << "the state set back into the bar reached the dock again";
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_EQ(bar->text(), QStringLiteral(" « "));
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Fenster einklappen [Ctrl+Shift+M]"));
    EXPECT_TRUE(s.edit()->voicesEditWidget()->isEditorExpanded());
    EXPECT_TRUE(expand->isChecked());

    // The menu action (Ctrl+Shift+M) folds it again: the bar follows
    // without a signal of its own.
    expand->trigger();
    EXPECT_FALSE(s.gui->guiState().dockVoicesExp);
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_FALSE(s.edit()->voicesEditWidget()->isEditorExpanded());
    EXPECT_EQ(barChanges.count(), 1);
    EXPECT_EQ(states.count(), 2);
}

TEST(VoicesDock, ExpandBarAlone)
{
    ExpandBar bar;
    EXPECT_EQ(bar.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(bar.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Fenster ausklappen"));
    QSignalSpy changes(&bar, &ExpandBar::si_expandedChanged);
    bar.setExpanded(false);
    EXPECT_EQ(changes.count(), 0);
    bar.setExpanded(true);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    bar.setShortcuts({ QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_M), QKeySequence(Qt::Key_F7) });
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Fenster einklappen [Ctrl+Shift+M; F7]"));
    // Any button's release flips it.
    QTest::mouseClick(&bar, Qt::RightButton);
    EXPECT_FALSE(bar.isExpanded());
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Fenster ausklappen [Ctrl+Shift+M; F7]"));
}

TEST(VoicesDock, GlideWidthsFollowTheInOutCurve)
{
    const QVector<int> up = DockWidgetVoices::glideWidths(200, 600);
    ASSERT_EQ(up.size(), 21);
    EXPECT_EQ(up.first(), 200);
    EXPECT_EQ(up.last(), 600);
    EXPECT_EQ(up.at(10), 400);
    for (int i = 1; i < up.size(); ++i)
        EXPECT_GT(up.at(i), up.at(i - 1)) << i;
    // Slow at both ends, fast in the middle.
    EXPECT_LT(up.at(1) - up.at(0), up.at(10) - up.at(9));
    EXPECT_LT(up.at(20) - up.at(19), up.at(11) - up.at(10));
    const QVector<int> down = DockWidgetVoices::glideWidths(300, 250);
    EXPECT_EQ(down.first(), 300);
    EXPECT_EQ(down.last(), 250);
}

TEST(VoicesDock, DragWhileHiddenPinsNothing)
{
    LoneDock lone;
    ASSERT_TRUE(lone.ready);
    KeyTracking tracking;
    lone.dock->hide();
    const int minBefore = lone.dock->rubrics()->minimumWidth();
    const int maxBefore = lone.dock->rubrics()->maximumWidth();
    tracking.set(true);
    EXPECT_FALSE(lone.dock->isWidthFrozen());
    EXPECT_EQ(lone.dock->rubrics()->minimumWidth(), minBefore);
    EXPECT_EQ(lone.dock->rubrics()->maximumWidth(), maxBefore);
    tracking.set(false);
}

TEST(VoicesDock, UnchangedWidthRestoresTheLimitsWithoutGliding)
{
    LoneDock lone;
    ASSERT_TRUE(lone.ready);
    KeyTracking tracking;
    VezEdaviv::RubricWidget* rubrics = lone.dock->rubrics();
    // The column at its preferred width first.
    rubrics->setFixedWidth(rubrics->sizeHint().width());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return rubrics->width() == rubrics->sizeHint().width(); }));
    rubrics->setMinimumWidth(0);
    rubrics->setMaximumWidth(QWIDGETSIZE_MAX);

    tracking.set(true);
    ASSERT_TRUE(lone.dock->isWidthFrozen());
    const int width = rubrics->width();
    EXPECT_EQ(rubrics->minimumWidth(), width);
    EXPECT_EQ(rubrics->maximumWidth(), width);
    // Still tracking: the heartbeat leaves the pin alone.
    lone.dock->on_timer();
    EXPECT_TRUE(lone.dock->isWidthFrozen());

    tracking.set(false);
    EXPECT_TRUE(lone.dock->isWidthFrozen()) << "released before the next heartbeat";
    // A glide would turn the event loop: this marker would then run.
    bool turned = false;
    QObject marker;
    QTimer::singleShot(0, &marker, [&]() { turned = true; });
    lone.dock->on_timer();
    EXPECT_FALSE(turned);
    EXPECT_FALSE(lone.dock->isWidthFrozen());
    EXPECT_EQ(rubrics->minimumWidth(), 0);
    EXPECT_EQ(rubrics->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST(VoicesDock, GlideSetsTwentyOneWidthsEndingAtTheSizeHint)
{
    LoneDock lone;
    ASSERT_TRUE(lone.ready);
    KeyTracking tracking;
    VezEdaviv::RubricWidget* rubrics = lone.dock->rubrics();
    tracking.set(true);
    ASSERT_TRUE(lone.dock->isWidthFrozen());
    const int pinned = rubrics->width();
    // The panels grow during the drag; the column keeps its width.
    lone.filler->setHintWidth(pinned + 400);
    QTest::qWait(20);
    EXPECT_EQ(rubrics->width(), pinned);
    const int target = rubrics->sizeHint().width();
    ASSERT_NE(target, pinned);

    tracking.set(false);
    WidthRecorder recorder(rubrics, pinned);
    lone.dock->on_timer();
    recorder.timer.stop();
    EXPECT_EQ(recorder.widths, DockWidgetVoices::glideWidths(pinned, target));
    EXPECT_EQ(recorder.widths.size(), 21);
    EXPECT_EQ(recorder.widths.last(), target);
    EXPECT_FALSE(lone.dock->isWidthFrozen());
    EXPECT_EQ(rubrics->minimumWidth(), 0);
    EXPECT_EQ(rubrics->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST(VoicesDock, GlideStopsWhenTheWindowClosesDuringIt)
{
    LoneDock lone;
    ASSERT_TRUE(lone.ready);
    KeyTracking tracking;
    VezEdaviv::RubricWidget* rubrics = lone.dock->rubrics();
    tracking.set(true);
    const int pinned = rubrics->width();
    lone.filler->setHintWidth(pinned + 300);
    tracking.set(false);

    // The window goes in the middle of the glide, the dock with it.
    WidthRecorder recorder(rubrics, pinned);
    recorder.onTurn = [&](int turns) {
        if (turns == 5)
            lone.window.reset();
    };
    lone.dock->on_timer();
    recorder.timer.stop();
    EXPECT_TRUE(lone.dock.isNull());
    EXPECT_GT(recorder.widths.size(), 1);
    EXPECT_LT(recorder.widths.size(), 21);
}

TEST(VoicesDock, RubricStatesKeptInTheSettings)
{
    // The states as a previous run wrote them: the template panel folded,
    // the hints open.
    QByteArray state;
    {
        QDataStream out(&state, QIODevice::WriteOnly);
        out.setVersion(16);
        out << qint32(3) << QStringLiteral("VOICES_TEMPLATE_WIDGET") << false << QStringLiteral("VOICES_EDIT_WIDGET")
            << true << QStringLiteral("VOICES_MANUAL_WIDGET") << true;
    }
    QSettings().remove(QStringLiteral("gui"));
    QSettings().setValue(QStringLiteral("gui/dockWidgetVoices/expState"), state);
    {
        RecogView::setIntroTimeScale(0.0);
        Kernel kernel;
        Gui gui;
        DockWidgetVoices* dock = gui.mainWindow()->dockWidgetVoices();
        VezEdaviv::RubricWidget* rubrics = dock->rubrics();
        EXPECT_FALSE(rubrics->isExpanded(0));
        EXPECT_TRUE(rubrics->isExpanded(1));
        EXPECT_TRUE(rubrics->isExpanded(2));

        // Written back under the same key when asked.
        rubrics->setExpanded(0, true, false);
        rubrics->setExpanded(2, false, false);
        dock->writeSettings();
        QTemporaryDir dir;
        QSettings other(dir.filePath(QStringLiteral("other.ini")), QSettings::IniFormat);
        other.setValue(QStringLiteral("gui/dockWidgetVoices/expState"),
                       QSettings().value(QStringLiteral("gui/dockWidgetVoices/expState")));
        rubrics->setExpanded(0, false, false);
        rubrics->setExpanded(2, true, false);
        dock->readSettings(other);
        EXPECT_TRUE(rubrics->isExpanded(0));
        EXPECT_TRUE(rubrics->isExpanded(1));
        EXPECT_FALSE(rubrics->isExpanded(2));
    }
    QSettings().remove(QStringLiteral("gui"));
}
