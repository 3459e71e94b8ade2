// The assistant view inside the real main window: which pages it offers and
// shows, how it follows documents and views, the start page, the preview's
// rebuild timing, the export page jump, the preview's cursor and the
// example hint. Transcriptions come from the transcription text helper.
#include "../../kernel/export/TranscriptionText.h"
#include "../shell/PipelineProject.h"
#include "HandClock.h"

#include "app/Kernel.h"
#include "assistant/DocHintWidget.h"
#include "assistant/MainWidgetLight.h"
#include "assistant/StartSideBar.h"
#include "dialogs/ScoreMiniPreview.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "document/RecogResult.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogSel.h"
#include "settings/RecogViewGuiData.h"
#include "export/RecogExport.h"
#include "filelist/FileListWidget.h"
#include "managers/GuiDocManager.h"
#include "scoreedit/TSelection.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "spinner/WaitingSpinnerWidget.h"
#include "utility/ClockDelay.h"
#include "views/RecogView.h"

#include "Wait.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QFileInfo>
#include <QGroupBox>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

const char* const kTwoBars = "voice 0: 60@0-1/4 64@1/4-1/2 67@1/2-3/4 72@3/4-1 71@1-3/2 67@3/2-2\n";

// Kernel, GUI and the shown main window in assistant mode.
struct AssistantScene
{
    AssistantScene()
    {
        QSettings().remove(QStringLiteral("gui"));
        RecogView::setIntroTimeScale(0.0);
        kernel = std::make_unique<Kernel>();
        gui = std::make_unique<Gui>();
        window()->resize(1400, 900);
        window()->show();
        [this]() { ASSERT_TRUE(QTest::qWaitForWindowExposed(window())); }();
    }
    ~AssistantScene()
    {
        gui.reset();
        kernel.reset();
    }
    MainWindow* window() const { return gui->mainWindow(); }
    MainWidgetLight* light() const { return window()->mainWidgetLight(); }
    QTabWidget* tabs() const { return light()->tabMain(); }
    template <class T>
    T* child(const char* name) const
    {
        return light()->findChild<T*>(QLatin1String(name));
    }

    // Opens a transcription of the text as a new document; with mode >= 0 its
    // view opens in that display mode (in the assistant). Keeps it in opened
    // and waits until the assistant follows its view.
    ::testing::AssertionResult open(const QString& text, int mode = -1)
    {
        std::unique_ptr<RecogDoc> made = transcriptiontext::doc(text);
        made->setAnalysisFormat(3, 1, 1000, 10.0);
        if (mode >= 0) {
            RecogViewGuiData state;
            state.valid = true;
            state.wizardKnown = true;
            state.wizardMode = true;
            state.displayMode = mode;
            state.introPlayed = true;
            RecogViewGuiData::registerMetaType();
            made->setGuiData(QVariant::fromValue(state));
        }
        RecogDoc* doc = made.release();
        opened = doc;
        kernel->docManager()->addDoc(doc);
        return testsupport::waitTrue(
            "the assistant follows the view of the opened document",
            [&] { return light()->currDoc() == doc && light()->currView(); }, 20000);
    }
    // Waits until the preview shows a score of the current document.
    bool waitForPreview() const
    {
        return guitest::waitFor([this]() {
            return light()->preview()->doc() && light()->previewedDoc() == light()->currDoc()
                && !light()->exporter()->needsUpdate();
        }, 20000);
    }

    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
    // The document open() made last.
    RecogDoc* opened = nullptr;
};

// One undoable edit that changes the score: the triplets flag switched.
void toggleTriplets(RecogDoc* doc)
{
    RecogSel sel;
    auto* op = new RecogOpQuantDrag(doc, sel);
    CQuantSettings quant = doc->result().quant;
    quant.triplet = quant.triplet ? 0 : 1;
    const bool changed = op->setNew(quant);
    doc->editor()->execOp(op, QStringLiteral("Triolen"), changed, &sel);
}

} // namespace

TEST(MainWidgetLight, WithoutADocumentOnlyTheStartPageIsOffered)
{
    AssistantScene scene;
    MainWidgetLight* light = scene.light();
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->isVisible());
    QTabWidget* tabs = scene.tabs();
    ASSERT_EQ(tabs->count(), 6);
    const QStringList texts = {"Start", "Erkennung", "Noten", "Taktstriche", "Layout", "Export"};
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs->tabText(i), texts.at(i));
        EXPECT_EQ(tabs->isTabEnabled(i), i == MainWidgetLight::PageStart);
        // The work pages sit in scroll areas that leave room for the bar.
        EXPECT_EQ(light->page(i) == scene.child<QWidget>("tabPageStart"), i == 0);
    }
    EXPECT_EQ(tabs->currentIndex(), int(MainWidgetLight::PageStart));
    EXPECT_EQ(light->preview()->doc(), nullptr);
    for (const char* name : {"buZovadav", "buPageCols1", "buPageCols2"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(scene.child<QToolButton>(name), nullptr);
        EXPECT_FALSE(scene.child<QToolButton>(name)->isEnabled());
    }
    EXPECT_TRUE(scene.gui->isStartVisible());
    EXPECT_TRUE(scene.window()->startSideBar()->isVisible());
    EXPECT_TRUE(scene.child<QLabel>("lbPrgInfo")->text().contains(QStringLiteral("Zovadav Ondivo pro")));
    EXPECT_FALSE(scene.child<QLabel>("lbPrgInfo")->text().contains(QStringLiteral("_PRG_")));
    // The open button triggers the open action, showing its own text.
    auto* open = scene.child<QToolButton>("buFileOpen");
    EXPECT_EQ(open->text(), QStringLiteral("Audio-Datei oder Projekt &öffnen..."));
    EXPECT_TRUE(open->property("mainButton").toBool());
}

TEST(MainWidgetLight, ANewDocumentChoosesItsPageFromTheDisplayMode)
{
    struct Case
    {
        int mode;
        int page;
    };
    const Case cases[] = {
        {RecogView::DisplayBeats, MainWidgetLight::PageBarlines},
        {RecogView::DisplayRecog, MainWidgetLight::PageScore1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        AssistantScene scene;
        ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars), c.mode));
        EXPECT_EQ(scene.tabs()->currentIndex(), c.page);
        for (int i = 0; i < scene.tabs()->count(); ++i)
            EXPECT_TRUE(scene.tabs()->isTabEnabled(i)) << i;
        // Off the start page the start side bar goes.
        EXPECT_FALSE(scene.gui->isStartVisible());
        EXPECT_FALSE(scene.window()->startSideBar()->isVisible());
    }
}

TEST(MainWidgetLight, PageAndDisplayModeFollowEachOther)
{
    AssistantScene scene;
    ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars), RecogView::DisplayRecog));
    RecogView* view = scene.light()->currView();
    QTabWidget* tabs = scene.tabs();

    // The view's mode moves the page.
    tabs->setCurrentIndex(MainWidgetLight::PageScore2);
    view->setDisplayMode(RecogView::DisplayBeats);
    EXPECT_EQ(tabs->currentIndex(), int(MainWidgetLight::PageBarlines));
    view->setDisplayMode(RecogView::DisplayRecog);
    EXPECT_EQ(tabs->currentIndex(), int(MainWidgetLight::PageScore1));

    // The user's tab moves the mode: clicks on the tab bar.
    QTabBar* bar = tabs->tabBar();
    struct Step
    {
        int page;
        int mode;
        bool startVisible;
    };
    const Step steps[] = {
        {MainWidgetLight::PageBarlines, RecogView::DisplayBeats, false},
        {MainWidgetLight::PageLayout, RecogView::DisplayRecog, false},
        {MainWidgetLight::PageBarlines, RecogView::DisplayBeats, false},
        {MainWidgetLight::PageStart, RecogView::DisplayBeats, true},
        {MainWidgetLight::PageScore2, RecogView::DisplayRecog, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(s.page).center());
        EXPECT_EQ(tabs->currentIndex(), s.page);
        EXPECT_EQ(view->displayMode(), s.mode);
        EXPECT_EQ(scene.gui->isStartVisible(), s.startVisible);
        EXPECT_EQ(scene.window()->startSideBar()->isVisible(), s.startVisible);
    }
    // The start page stays when the mode changes.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(MainWidgetLight::PageStart).center());
    view->setDisplayMode(RecogView::DisplayBeats);
    EXPECT_EQ(tabs->currentIndex(), int(MainWidgetLight::PageStart));
}

TEST(MainWidgetLight, StartPageListsOpenProjectsAndRecentFiles)
{
    AssistantScene scene;
    auto* opened = scene.child<QGroupBox>("grpOpenedFiles");
    auto* openedButton = scene.child<QToolButton>("buOpenedFiles");
    QTabWidget* tabs = scene.tabs();
    const struct
    {
        int docs;
        bool shown;
    } cases[] = {{1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docs);
        ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars)));
        tabs->setCurrentIndex(MainWidgetLight::PageStart);
        EXPECT_EQ(opened->isVisible(), c.shown);
        EXPECT_EQ(openedButton->text(), QStringLiteral("%1 &Projekte").arg(c.docs));
    }
    // The button's menu holds the open projects.
    ASSERT_NE(openedButton->menu(), nullptr);
    EXPECT_EQ(openedButton->menu()->actions(), scene.gui->guiDocManager()->openedFileActions());

    // Recent files: examples by their titles, others by their file names.
    GuiDocManager* docs = scene.gui->guiDocManager();
    const QString mine = QStringLiteral("/tmp/assistant-recent/Mein Lied.ondprj");
    docs->addRecentFile(mine);
    auto* recent = scene.child<VezEdaviv::FileListWidget>("liRecentFiles");
    ASSERT_EQ(recent->files(), docs->recentFiles());
    ASSERT_EQ(recent->names().size(), recent->files().size());
    EXPECT_EQ(recent->files().first(), mine);
    EXPECT_EQ(recent->names().first(), QStringLiteral("Mein Lied.ondprj"));
    const QVector<ExampleProject> examples = scene.kernel->docManager()->examples();
    ASSERT_FALSE(examples.isEmpty());
    for (const ExampleProject& example : examples) {
        const int at = recent->files().indexOf(example.path);
        ASSERT_GE(at, 0);
        EXPECT_EQ(recent->names().at(at), example.title);
        EXPECT_NE(example.title, QFileInfo(example.path).fileName());
    }
}

TEST(MainWidgetLight, TwoQuickEditsRebuildThePreviewOnceAfterTheDelay)
{
    AssistantScene scene;
    ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars)));
    RecogDoc* doc = scene.opened;
    MainWidgetLight* light = scene.light();
    ASSERT_TRUE(scene.waitForPreview());
    ZoreduvDoc* first = light->preview()->doc();
    EXPECT_TRUE(scene.child<QToolButton>("buZovadav")->isEnabled());

    // The delay of 500 ms runs on the program's clock, which the test moves.
    // The second edit comes 100 ms after the first.
    testsupport::HandClock clock;
    VezEdaviv::ClockDelay* delay = light->previewTimer();
    toggleTriplets(doc);
    EXPECT_TRUE(delay->isActive());
    EXPECT_FALSE(scene.child<QToolButton>("buZovadav")->isEnabled());
    clock.advanceMs(100);
    toggleTriplets(doc);
    // The edits' finishing runs end (the clock stands still meanwhile).
    ASSERT_TRUE(guitest::waitFor([&]() { return !doc->editor()->isFinishing(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(light->preview()->doc(), first);

    // The second edit started the delay again: 550 ms after the first edit
    // nothing is rebuilt, 500 ms after the second the preview is.
    ASSERT_TRUE(delay->isActive());
    clock.advanceMs(450);
    delay->check();
    EXPECT_EQ(light->preview()->doc(), first);
    EXPECT_TRUE(light->exporter()->needsUpdate());
    EXPECT_FALSE(scene.child<QToolButton>("buZovadav")->isEnabled());
    clock.advanceMs(50);
    delay->check();
    ZoreduvDoc* rebuilt = light->preview()->doc();
    EXPECT_NE(rebuilt, first);
    EXPECT_FALSE(light->exporter()->needsUpdate());
    EXPECT_TRUE(scene.child<QToolButton>("buZovadav")->isEnabled());
    EXPECT_FALSE(delay->isActive());

    // Once: later turns of the clock and the event loop rebuild nothing more.
    clock.advanceMs(800);
    delay->check();
    QCoreApplication::processEvents();
    EXPECT_EQ(light->preview()->doc(), rebuilt);
    EXPECT_FALSE(delay->isActive());
}

TEST(MainWidgetLight, AnEditDuringAFinishingRunWaitsForItsEnd)
{
    AssistantScene scene;
    ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars)));
    RecogDoc* doc = scene.opened;
    ASSERT_TRUE(scene.waitForPreview());
    MainWidgetLight* light = scene.light();
    ZoreduvDoc* first = light->preview()->doc();

    std::atomic<bool> release{false};
    doc->editor()->setFinishingStepHook([&release](int step, CBackgrWorkProt*, RecogEditor::FinishingResult&) {
        while (step == 0 && !release.load())
            QThread::msleep(5);
    });
    doc->editor()->startFinishing();
    ONDIVO_ASSERT_WAIT_TRUE(doc->editor()->isFinishing(), 20000);
    EXPECT_TRUE(light->spinner()->isSpinning());

    // A new title: the preview is out of date, but no rebuild while the run is busy.
    RecogExportSettings settings = doc->exportSettings();
    settings.title = QStringLiteral("Während des Laufs");
    RecogSel sel;
    doc->editor()->execOpChanged(new RecogOpRecogExportSett(doc, sel, settings), QStringLiteral("Layout"), &sel);
    ONDIVO_ASSERT_WAIT_TRUE(light->isPreviewPending(), 20000);
    EXPECT_EQ(light->preview()->doc(), first);
    EXPECT_TRUE(light->spinner()->isSpinning());
    EXPECT_FALSE(scene.child<QToolButton>("buZovadav")->isEnabled());

    release = true;
    ONDIVO_ASSERT_WAIT_TRUE(!doc->editor()->isFinishing(), 30000);
    doc->editor()->setFinishingStepHook({});
    ONDIVO_ASSERT_WAIT_TRUE(light->preview()->doc() != first, 20000);
    EXPECT_FALSE(light->isPreviewPending());
    EXPECT_FALSE(light->spinner()->isSpinning());
    EXPECT_EQ(light->exporter()->builtSettings().title, QStringLiteral("Während des Laufs"));
}

TEST(MainWidgetLight, CtrlFJumpsToTheExportPageAndBlinks)
{
    AssistantScene scene;
    QAction* exportAction = scene.gui->guiDocManager()->action(GuiDocManager::ActExportScore);
    QTabWidget* tabs = scene.tabs();
    // Without a document nothing happens.
    scene.light()->showExportPage(true);
    EXPECT_EQ(tabs->currentIndex(), int(MainWidgetLight::PageStart));

    ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars)));
    ASSERT_EQ(tabs->currentIndex(), int(MainWidgetLight::PageScore1));
    // Hidden: nothing happens.
    scene.light()->hide();
    scene.light()->showExportPage(true);
    EXPECT_EQ(tabs->currentIndex(), int(MainWidgetLight::PageScore1));
    scene.light()->show();

    // The key of the score-export entry, in the assistant: the export page
    // blinks, no dialog.
    scene.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(scene.window()));
    QVector<bool> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&]() {
        const bool lit = tabs->tabBar()->property("highlighted").toBool();
        if (seen.isEmpty() || seen.last() != lit)
            seen.append(lit);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    });
    watch.start(10);
    ASSERT_EQ(exportAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    QTest::keyClick(scene.window(), Qt::Key_F, Qt::ControlModifier);
    watch.stop();
    EXPECT_EQ(tabs->currentIndex(), int(MainWidgetLight::PageExport));
    EXPECT_FALSE(tabs->tabBar()->property("highlighted").toBool());
    EXPECT_GE(seen.count(true), 2);
}

TEST(MainWidgetLight, BlinkingStopsWhenTheViewGoes)
{
    AssistantScene scene;
    ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars)));
    // The window closes while the tab blinks.
    QTimer::singleShot(150, [&scene]() { scene.gui.reset(); });
    QPointer<MainWidgetLight> light(scene.light());
    light->showExportPage(true);
    EXPECT_TRUE(light.isNull());
}

TEST(MainWidgetLight, AClickInThePreviewMovesThePlayCursor)
{
    AssistantScene scene;
    ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars)));
    RecogDoc* doc = scene.opened;
    ASSERT_TRUE(scene.waitForPreview());
    ScoreMiniPreview* preview = scene.light()->preview();
    ZoreduvDoc* score = preview->doc();
    EXPECT_DOUBLE_EQ(doc->playCursor(), 0.0);

    // Where the fifth tone (bar 2) stands.
    TSelection target;
    doc->timeToScorePos(target.cursor, score, 2.0, -1, -1);
    target.Reset();
    const double expected = doc->scorePosToTime(score, target.cursor, false);
    ASSERT_GT(expected, 1.0);
    const QRectF item = preview->noteObjItemRect(target.cursor, -1);
    ASSERT_TRUE(item.isValid());
    const QRect r = preview->viewportTransform().mapRect(item).toAlignedRect();
    ASSERT_TRUE(preview->viewport()->rect().contains(r.center()));
    QTest::mouseClick(preview->viewport(), Qt::LeftButton, {}, r.center());
    ONDIVO_ASSERT_WAIT_EQ(doc->playCursor(), expected, 20000);

    // The play cursor moved elsewhere: the preview's cursor follows.
    doc->setPlayCursor(0.0);
    TSelection start;
    doc->timeToScorePos(start.cursor, score, 0.0, -1, -1);
    EXPECT_EQ(preview->selection().cursor.system, start.cursor.system);
    EXPECT_NEAR(doc->scorePosToTime(score, preview->selection().cursor, false), 0.0, 1e-9);
}

TEST(MainWidgetLight, AClosedExampleHintStaysClosedForItsDocument)
{
    AssistantScene scene;
    const QVector<ExampleProject> examples = scene.kernel->docManager()->examples();
    ASSERT_FALSE(examples.isEmpty());
    std::unique_ptr<RecogDoc> made = transcriptiontext::doc(QString::fromLatin1(kTwoBars));
    made->setAnalysisFormat(3, 1, 1000, 10.0);
    made->setFilePath(examples.first().path);
    made->setHasFilePath(true);
    RecogDoc* example = made.release();
    scene.kernel->docManager()->addDoc(example);
    ONDIVO_ASSERT_WAIT_TRUE(scene.light()->currDoc() == example, 20000);
    DocHintWidget* hint = scene.light()->docHint();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->textLabel()->text(), examples.first().description);
    // Placed at the top right of the preview.
    EXPECT_EQ(hint->y(), 10);
    EXPECT_LE(hint->geometry().right(), scene.child<QWidget>("frmPreview")->width());

    hint->closeButton()->click();
    EXPECT_FALSE(hint->isVisible());
    // Another project and back: still closed.
    ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars)));
    RecogDoc* other = scene.opened;
    EXPECT_FALSE(hint->isVisible());
    scene.kernel->docManager()->setCurrDoc(example);
    ONDIVO_ASSERT_WAIT_TRUE(scene.light()->currDoc() == example, 20000);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_NE(other, example);
}

TEST(MainWidgetLight, PageColumnsAreStoredInTheSettings)
{
    {
        AssistantScene scene;
        ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoBars)));
        auto* one = scene.child<QToolButton>("buPageCols1");
        auto* two = scene.child<QToolButton>("buPageCols2");
        EXPECT_TRUE(two->isChecked());
        EXPECT_FALSE(one->isChecked());
        QTest::mouseClick(one, Qt::LeftButton);
        EXPECT_EQ(scene.light()->numPageCols(), 1);
        EXPECT_TRUE(one->isChecked());
        EXPECT_FALSE(two->isChecked());
        scene.light()->writeSettings();
        QSettings settings;
        EXPECT_EQ(settings.value(QStringLiteral("gui/mainWidgetLight/numPageCols")).toInt(), 1);
        EXPECT_FALSE(settings.value(QStringLiteral("gui/mainWidgetLight/openAfterExport")).toBool());
    }
    QSettings().setValue(QStringLiteral("gui/mainWidgetLight/numPageCols"), 1);
    QSettings().setValue(QStringLiteral("gui/mainWidgetLight/openAfterExport"), true);
    {
        Kernel kernel;
        Gui gui;
        EXPECT_EQ(gui.mainWindow()->mainWidgetLight()->numPageCols(), 1);
        EXPECT_TRUE(gui.mainWindow()->mainWidgetLight()->openAfterExport());
    }
    QSettings().remove(QStringLiteral("gui/mainWidgetLight"));
}

// The assistant's "Hilfe" button shows the lifebuoy of the dialogs' help
// buttons, not the grey question mark of the help fields: drawn on the
// button, left of its text, red bands on a white ring round a clear hole.
TEST(MainWidgetLight, HelpButtonShowsTheLifebuoy)
{
    AssistantScene scene;
    auto* help = scene.child<QToolButton>("buHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text().toStdString(), "Hilfe");
    ASSERT_TRUE(help->isVisible());

    const auto isRed = [](QRgb p) { return qAlpha(p) > 200 && qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; };
    const auto isWhite = [](QRgb p) { return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };

    // The icon at 16 pixels: bands at the top, right, bottom and left, white
    // on the diagonals, the hole and the corners clear.
    const QImage icon = help->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(16, 16));
    for (const QPoint& p : {QPoint(7, 2), QPoint(13, 8), QPoint(7, 13), QPoint(2, 8)})
        EXPECT_TRUE(isRed(icon.pixel(p))) << p.x() << "," << p.y();
    for (const QPoint& p : {QPoint(11, 4), QPoint(4, 4), QPoint(11, 11), QPoint(4, 11)})
        EXPECT_TRUE(isWhite(icon.pixel(p))) << p.x() << "," << p.y();
    for (const QPoint& p : {QPoint(8, 8), QPoint(0, 0), QPoint(15, 15)})
        EXPECT_LT(qAlpha(icon.pixel(p)), 40) << p.x() << "," << p.y();

    // The button as drawn: the red of the bands lies in its icon's place
    // left of the text, in each quarter round the icon's centre.
    const QImage shot = help->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect iconPlace(0, 0, help->iconSize().width() + 10, shot.height());
    QRect red;
    int redPixels = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!isRed(shot.pixel(x, y)))
                continue;
            ++redPixels;
            red |= QRect(x, y, 1, 1);
            EXPECT_TRUE(iconPlace.contains(x, y)) << "red outside the icon at " << x << "," << y;
        }
    }
    EXPECT_GE(redPixels, 8);
    // A ring: red above, below, left and right of a centre that is not red.
    const QPoint centre = red.center();
    EXPECT_GE(red.width(), 8);
    EXPECT_GE(red.height(), 8);
    EXPECT_FALSE(isRed(shot.pixel(centre)));
}
