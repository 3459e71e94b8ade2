// The edit dock in the main window on real transcription views: the page
// per selection and insert, its visibility with the assistant, the current
// view and the dock flag, the selection titles and their click, the
// post-edit heading, the order of the rubrics and the expanded states kept
// per page in the settings.
#include "EditDockScene.h"

#include "bars/DisplayModeBar.h"
#include "panels/SelNoneTitleWidget.h"
#include "panels/SelTitleWidget.h"
#include "panels/TonePropsActionWidget.h"
#include "panels/TonePropsPitchWidget.h"
#include "panels/TonePropsTimeWidget.h"
#include "panels/TonePropsVelWidget.h"
#include "panels/TonePropsVoiceWidget.h"
#include "rubric/RubricTitleWidget.h"
#include "rubric/RubricWidget.h"
#include "views/ToneWidget.h"

#include "Wait.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using editdocktest::DockScene;

namespace editdocktestlocal {

// The tone panels' visibility as a string, one letter per panel: voice,
// time, pitch, velocity, action, post-edit heading ("x" shown, "-" hidden).
QString tonePanels(EditManager* edit)
{
    QString s;
    const QWidget* panels[] = { edit->tonePropsVoiceWidget(), edit->tonePropsTimeWidget(),
                                edit->tonePropsPitchWidget(), edit->tonePropsVelWidget(),
                                edit->tonePropsActionWidget(), edit->selNoneTitleWidget2() };
    for (const QWidget* w : panels)
        s += w->isVisibleTo(w->parentWidget()) ? QLatin1Char('x') : QLatin1Char('-');
    return s;
}

void keyTo(QWidget* w, Qt::Key k, bool down)
{
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(w, &e);
}

} // namespace editdocktestlocal

TEST(EditDock, PlacedAtTheRightWithoutFeaturesAndItsBarKeys)
{
    DockScene s;
    DockWidgetEdit* dock = s.dock();
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->objectName(), QStringLiteral("dockWidgetEdit"));
    EXPECT_EQ(s.window()->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_EQ(dock->features(), QDockWidget::NoDockWidgetFeatures);
    ASSERT_TRUE(dock->displayModeBar());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(s.window()->actions().contains(dock->displayModeBar()->action(i))) << i;
    EXPECT_FALSE(s.window()->actions().contains(dock->displayModeBar()->action(4)));
    // The display-mode bar heads the page without selection.
    EXPECT_TRUE(dock->pageSelNone()->isAncestorOf(dock->displayModeBar()));
    EXPECT_TRUE(dock->pageSelNone()->isAncestorOf(s.edit()->selNoneTitleWidget()));
    EXPECT_EQ(s.edit()->selNoneTitleWidget()->text(), QStringLiteral("Bearbeiten"));
    EXPECT_TRUE(dock->pageSel()->isAncestorOf(s.edit()->selTitleWidget()));
}

TEST(EditDock, RubricsInTableOrderWithThePostEditHeadingBeforeTheLastRubric)
{
    DockScene s;
    VezEdaviv::RubricWidget* sel = s.dock()->rubricsSel();
    // The keys of this page's rubrics that exist, in order.
    QStringList keys;
    for (int i = 0; i < sel->rubricCount(); ++i)
        keys << sel->titleWidget(i)->name();
    const QStringList tones = { QStringLiteral("TONE_PROPS_VOICE_WIDGET"), QStringLiteral("TONE_PROPS_TIME_WIDGET"),
                                QStringLiteral("TONE_PROPS_PITCH_WIDGET"), QStringLiteral("TONE_PROPS_VEL_WIDGET"),
                                QStringLiteral("TONE_PROPS_ACTION_WIDGET") };
    const int first = keys.indexOf(tones.first());
    ASSERT_GE(first, 0) << qPrintable(keys.join(QLatin1Char(' ')));
    EXPECT_EQ(keys.mid(first, tones.size()), tones);
    // The heading stands below the tone panels; a rubric added after it
    // ("WORK_RASTER_WIDGET_2", once built) goes below it.
    QLayout* column = sel->widget()->layout();
    const int heading = column->indexOf(s.edit()->selNoneTitleWidget2());
    ASSERT_GE(heading, 0);
    EXPECT_GT(heading, column->indexOf(sel->titleWidget(first + tones.size() - 1)));
    const int raster = keys.indexOf(QStringLiteral("WORK_RASTER_WIDGET_2"));
    if (raster >= 0)
        EXPECT_LT(heading, column->indexOf(sel->titleWidget(raster)));
}

TEST(EditDock, PagePerSelectionKindInEveryDisplayMode)
{
    DockScene s;
    ASSERT_TRUE(s.open());
    s.gui->mainWindow()->show();
    ONDIVO_ASSERT_WAIT_TRUE(s.dock()->isVisible(), 20000);
    struct Row
    {
        int mode;
        int kind; // RecogSel kind
        int page;
        const char* panels;
    };
    const Row rows[] = {
        { 1, RecogSel::KindTones, 1, "xxxxxx" },     { 1, RecogSel::KindNone, 0, "xxxxxx" },
        { 1, RecogSel::KindHarmonies, 1, "------" }, { 1, RecogSel::KindNone, 0, "------" },
        { 2, RecogSel::KindTones, 1, "xxxxxx" },     { 2, RecogSel::KindHarmonies, 1, "------" },
        { 2, RecogSel::KindTones, 1, "xxxxxx" },     { 0, RecogSel::KindBeats, 1, "------" },
        { 0, RecogSel::KindNone, 0, "------" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " kind " << r.kind);
        s.view()->setDisplayMode(r.mode);
        switch (r.kind) {
        case RecogSel::KindTones:
            s.selectTones({ RecogSelTone(0, 0), RecogSelTone(1, 1) });
            break;
        case RecogSel::KindHarmonies:
            s.selectHarmonies({ 0 });
            break;
        case RecogSel::KindBeats:
            s.selectBeats({ 0, 1 });
            break;
        default:
            s.selectNone();
        }
        ASSERT_EQ(s.view()->selection().kind, r.kind);
        EXPECT_EQ(s.restingPage(), r.page);
        // Nothing marked leaves the panels as they were.
        EXPECT_EQ(editdocktestlocal::tonePanels(s.edit()), QLatin1String(r.panels));
        EXPECT_TRUE(s.dock()->isVisible());
    }
}

TEST(EditDock, ToneInsertShowsThePageWithoutSelection)
{
    DockScene s;
    ASSERT_TRUE(s.open());
    RecogView* view = s.view();
    view->setDisplayMode(RecogView::DisplayPost);
    s.window()->activateWindow();
    ONDIVO_ASSERT_WAIT_TRUE(QApplication::activeWindow() == s.window(), 20000);
    s.selectTones({ RecogSelTone(0, 0) });
    ASSERT_EQ(s.restingPage(), 1);
    // I held over the carpet starts an insert, whose tentative tone may be
    // marked: the page without selection shows all the same.
    QWidget* carpet = view->toneWidget();
    ONDIVO_ASSERT_WAIT_TRUE(carpet->isVisible() && carpet->width() > 20, 20000);
    QCursor::setPos(carpet->mapToGlobal(carpet->rect().center()));
    ONDIVO_ASSERT_WAIT_TRUE(carpet->rect().contains(carpet->mapFromGlobal(QCursor::pos())), 20000);
    editdocktestlocal::keyTo(view, Qt::Key_I, true);
    ASSERT_TRUE(view->isToneInserting());
    EXPECT_EQ(s.restingPage(), 0);
    editdocktestlocal::keyTo(view, Qt::Key_I, false);
    ASSERT_FALSE(view->isToneInserting());
    EXPECT_EQ(s.restingPage(), 0);
    s.selectTones({ RecogSelTone(0, 1) });
    EXPECT_EQ(s.restingPage(), 1);
}

TEST(EditDock, VisibleOnlyInTheMainProgramWithATranscriptionViewAndTheFlag)
{
    DockScene s;
    DockWidgetEdit* dock = s.dock();
    // No document: hidden also in the main program.
    s.gui->setWizardMode(false);
    QApplication::processEvents();
    EXPECT_FALSE(dock->isVisible());
    ASSERT_TRUE(s.open());
    ONDIVO_ASSERT_WAIT_TRUE(dock->isVisible(), 20000);

    // The assistant hides it at once; leaving it shows it after one turn of
    // the event loop.
    s.gui->setWizardMode(true);
    EXPECT_FALSE(dock->isVisible());
    s.gui->setWizardMode(false);
    EXPECT_FALSE(dock->isVisible());
    ONDIVO_ASSERT_WAIT_TRUE(dock->isVisible(), 20000);

    // The dock flag ("&Bearbeiten", Ctrl+U) switches it off and on.
    GuiState state = s.gui->guiState();
    state.dockEditVis = false;
    s.gui->setGuiState(state);
    EXPECT_FALSE(dock->isVisible());
    s.gui->setWizardMode(true);
    s.gui->setWizardMode(false);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(dock->isVisible());
    state.dockEditVis = true;
    s.gui->setGuiState(state);
    ONDIVO_ASSERT_WAIT_TRUE(dock->isVisible(), 20000);

    // Switched on and off again before the event loop turns: stays hidden.
    s.gui->setWizardMode(true);
    s.gui->setWizardMode(false);
    s.gui->setWizardMode(true);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(dock->isVisible());
}

TEST(EditDock, SelectionTitlesCountObjectsAndVoices)
{
    DockScene s;
    ASSERT_TRUE(s.open());
    QLabel* label = s.edit()->selTitleWidget()->label();
    EXPECT_EQ(label->objectName(), QStringLiteral("selTitleWidgetLabel"));
    struct Row
    {
        int kind;
        QVector<int> list; // beats or harmonies
        QVector<RecogSelTone> tones;
        QString text;
    };
    const Row rows[] = {
        { RecogSel::KindTones, {}, { RecogSelTone(0, 0) }, QStringLiteral("Markierter Ton") },
        { RecogSel::KindTones,
          {},
          { RecogSelTone(0, 0), RecogSelTone(0, 1), RecogSelTone(0, 2) },
          QStringLiteral("3 markierte Töne (in 1 Stimme)") },
        { RecogSel::KindTones,
          {},
          { RecogSelTone(0, 0), RecogSelTone(0, 1), RecogSelTone(0, 2), RecogSelTone(2, 0), RecogSelTone(2, 1) },
          QStringLiteral("5 markierte Töne (in 2 Stimmen)") },
        { RecogSel::KindBeats, { 1 }, {}, QStringLiteral("Markierte Schlagmarke") },
        { RecogSel::KindBeats, { 0, 1 }, {}, QStringLiteral("2 markierte Schlagmarken") },
        { RecogSel::KindHarmonies, { 0 }, {}, QStringLiteral("Markierte Harmonie") },
        { RecogSel::KindHarmonies, { 0, 1 }, {}, QStringLiteral("2 markierte Harmonien") },
        // Nothing marked keeps the last text.
        { RecogSel::KindNone, {}, {}, QStringLiteral("2 markierte Harmonien") },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        // Beat markers are marked in the bar-line mode.
        s.view()->setDisplayMode(r.kind == RecogSel::KindBeats ? 0 : 1);
        if (r.kind == RecogSel::KindTones)
            s.selectTones(r.tones);
        else if (r.kind == RecogSel::KindBeats)
            s.selectBeats(r.list);
        else if (r.kind == RecogSel::KindHarmonies)
            s.selectHarmonies(r.list);
        else
            s.selectNone();
        ASSERT_EQ(s.view()->selection().kind, r.kind);
        EXPECT_EQ(label->text(), r.text);
    }
}

TEST(EditDock, TitleClickEmptiesTheSelectionWithTheLeftButtonOnly)
{
    DockScene s;
    ASSERT_TRUE(s.open());
    s.selectTones({ RecogSelTone(0, 0), RecogSelTone(2, 1) });
    ASSERT_EQ(s.restingPage(), 1);
    SelTitleWidget* title = s.edit()->selTitleWidget();
    ONDIVO_ASSERT_WAIT_TRUE(title->isVisible(), 20000);
    QTest::mouseClick(title, Qt::RightButton);
    EXPECT_TRUE(s.view()->selection().isTones());
    EXPECT_EQ(s.restingPage(), 1);
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(s.view()->selection().isEmpty());
    EXPECT_EQ(s.restingPage(), 0);

    // A view closed since the last update counts as none.
    s.selectTones({ RecogSelTone(0, 0) });
    RecogDoc* doc = s.view()->recogDoc();
    title->updateGui(s.view());
    ASSERT_TRUE(s.gui->guiDocManager()->closeDoc(doc));
    QTest::mouseClick(title, Qt::LeftButton); // nothing to clear, no crash
    SUCCEED();
}

TEST(EditDock, ExpandedStatesPerPageRoundTripThroughIniSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dock.ini"));
    {
        DockScene s;
        VezEdaviv::RubricWidget* sel = s.dock()->rubricsSel();
        // The velocity panel starts folded, the voice panel unfolded.
        int vel = -1;
        int voice = -1;
        for (int i = 0; i < sel->rubricCount(); ++i) {
            if (sel->titleWidget(i)->name() == QStringLiteral("TONE_PROPS_VEL_WIDGET"))
                vel = i;
            if (sel->titleWidget(i)->name() == QStringLiteral("TONE_PROPS_VOICE_WIDGET"))
                voice = i;
        }
        ASSERT_GE(vel, 0);
        ASSERT_GE(voice, 0);
        EXPECT_FALSE(sel->isExpanded(vel));
        EXPECT_TRUE(sel->isExpanded(voice));
        QTest::mouseClick(sel->titleWidget(vel), Qt::LeftButton);
        QTest::mouseClick(sel->titleWidget(voice), Qt::LeftButton);
        ASSERT_TRUE(sel->isExpanded(vel));
        ASSERT_FALSE(sel->isExpanded(voice));
        QSettings ini(path, QSettings::IniFormat);
        s.dock()->writeSettings(ini);
        ini.sync();
        EXPECT_EQ(ini.value(QStringLiteral("gui/dockWidgetEdit/expStateSel")).toByteArray(), sel->saveState());
        EXPECT_TRUE(ini.contains(QStringLiteral("gui/dockWidgetEdit/expStateSelNone")));
    }
    {
        // A stored state naming a rubric that does not exist is skipped; the
        // others take their states.
        DockScene s;
        QSettings ini(path, QSettings::IniFormat);
        QByteArray state = ini.value(QStringLiteral("gui/dockWidgetEdit/expStateSel")).toByteArray();
        QByteArray extended;
        {
            QDataStream in(state);
            in.setVersion(QDataStream::Qt_5_4);
            qint32 count = 0;
            in >> count;
            QDataStream out(&extended, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_5_4);
            out << qint32(count + 1) << QStringLiteral("NO_SUCH_WIDGET") << true;
            for (qint32 k = 0; k < count; ++k) {
                QString name;
                bool expanded = false;
                in >> name >> expanded;
                out << name << expanded;
            }
        }
        ini.setValue(QStringLiteral("gui/dockWidgetEdit/expStateSel"), extended);
        // The other page's key missing: its rubrics keep their own states.
        ini.remove(QStringLiteral("gui/dockWidgetEdit/expStateSelNone"));
        s.dock()->readSettings(ini);
        VezEdaviv::RubricWidget* sel = s.dock()->rubricsSel();
        for (int i = 0; i < sel->rubricCount(); ++i) {
            const QString name = sel->titleWidget(i)->name();
            if (name == QStringLiteral("TONE_PROPS_VEL_WIDGET"))
                EXPECT_TRUE(sel->isExpanded(i));
            if (name == QStringLiteral("TONE_PROPS_VOICE_WIDGET"))
                EXPECT_FALSE(sel->isExpanded(i));
            if (name == QStringLiteral("TONE_PROPS_PITCH_WIDGET"))
                EXPECT_TRUE(sel->isExpanded(i));
        }
    }
}
