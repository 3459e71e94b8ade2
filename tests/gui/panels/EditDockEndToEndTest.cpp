// The edit dock in the program: a project that the pipeline made of a
// synthesised recording, opened in the main window; a tone clicked in the
// tone carpet brings the selection page, a velocity typed into its panel
// files one step that the undo key takes back. And the program on a
// virtual X server with the dock shown, whose screen is grabbed.
#include "GuiTestKit.h"
#include "PipelineProject.h"
#include "VirtualScreen.h"

#include "containers/SlidingStackedWidget.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "docks/DockWidgetEdit.h"
#include "panels/SelTitleWidget.h"
#include "panels/TonePropsVelWidget.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "shell/MainWindow.h"
#include "views/ObjManager.h"
#include "views/RecogView.h"
#include "views/ToneWidget.h"
#include "views/overlays/ObjTones.h"
#include "RequiredTools.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

TEST(EditDockEndToEnd, ToneClickedShowsItsVelocityAndATypedOneIsUndone)
{
    const auto waitUntil = [](const std::function<bool()>& done) { return guitest::waitFor(done); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString projectError;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &projectError)) << qPrintable(projectError);

    guitest::clearGuiSettings();
    Kernel kernel;
    Gui gui;
    MainWindow* window = gui.mainWindow();
    RecogDoc* doc = nullptr;
    RecogView* view = nullptr;
    ASSERT_TRUE(guitest::openForEditing(gui, project, &doc, &view));
    EditManager* edit = gui.editManager();
    ASSERT_FALSE(doc->result().tones.value(0).isEmpty());
    DockWidgetEdit* dock = window->dockWidgetEdit();
    ASSERT_TRUE(waitUntil([&]() { return dock->isVisible(); }));

    // The corrected tones with their boxes, the first tone of voice 0 in
    // sight, then nothing selected.
    view->setDisplayMode(RecogView::DisplayPost);
    RecogViewSettings settings = view->viewSettings();
    settings.showTones = true;
    view->setViewSettings(settings);
    RecogSel sel;
    sel.setTones({ RecogSelTone(0, 0) });
    view->setSelection(sel, true, RecogView::SelShowTones | RecogView::SelShowPitches | RecogView::SelScrollAlways);
    QTest::qWait(100);
    ASSERT_TRUE(waitUntil([&]() {
        return !view->scrollZoomWidget(RecogView::ZoomTime)->isAnimating()
            && !view->scrollZoomWidget(RecogView::ZoomPitch)->isAnimating();
    }));
    RecogSel none = view->selection();
    none.clear();
    view->setSelection(none, false);
    ASSERT_TRUE(waitUntil([&]() {
        return !dock->pageStack()->isSliding() && dock->pageStack()->currentIndex() == DockWidgetEdit::PageSelNone;
    }));

    // A tone whose box is in sight, alone under its centre.
    ToneWidget* carpet = view->toneWidget();
    const bool quantised = view->soundSettings().quantised;
    RecogSelTone clicked;
    QRect box;
    for (int v = 0; v < doc->result().tones.size() && clicked.voice < 0; ++v) {
        for (int i = 0; i < doc->result().tones[v].size(); ++i) {
            const QRect r = ObjTones::toneRect(view, v, i, quantised, false);
            if (r.width() > 6 && carpet->clientRect().adjusted(10, 10, -10, -10).contains(r.center())
                && ObjTones::tonesInRect(view, QRectF(r.adjusted(-1, -1, 1, 1))).size() == 1) {
                clicked = RecogSelTone(v, i);
                box = r;
                break;
            }
        }
    }
    ASSERT_GE(clicked.voice, 0) << "no tone box in sight";

    const QPoint at = box.center();
    QCursor::setPos(carpet->mapToGlobal(at));
    QMouseEvent move(QEvent::MouseMove, at, carpet->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(carpet, &move);
    ASSERT_EQ(carpet->objManager()->hoveredObj(), carpet->objTones());
    QTest::mouseClick(carpet, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(view->selection().selTones, QVector<RecogSelTone>{ clicked });
    ASSERT_TRUE(waitUntil([&]() {
        return !dock->pageStack()->isSliding() && dock->pageStack()->currentIndex() == DockWidgetEdit::PageSel;
    }));
    EXPECT_EQ(edit->selTitleWidget()->label()->text(), QStringLiteral("Markierter Ton"));

    // The velocity typed into its panel: one step, undone by key.
    auto* ed = edit->tonePropsVelWidget()->findChild<QLineEdit*>(QStringLiteral("edVel"));
    ASSERT_TRUE(ed);
    const int velocity = clicked.tone(*doc).velocity;
    EXPECT_EQ(ed->text(), QString::number(velocity));
    const int target = velocity == 64 ? 65 : 64;
    const auto tonesBefore = doc->result().tones;
    const int index = doc->editor()->index();
    ed->selectAll();
    ed->del();
    QTest::keyClicks(ed, QString::number(target));
    QTest::keyClick(ed, Qt::Key_Return);
    ASSERT_EQ(doc->editor()->index(), index + 1);
    EXPECT_EQ(clicked.tone(*doc).velocity, target);
    EXPECT_EQ(doc->editor()->steps().value(index).description, QStringLiteral("Tonanschlag %1").arg(target));

    window->activateWindow();
    ASSERT_TRUE(waitUntil([&]() { return QApplication::activeWindow() == window; }));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->editor()->index(), index);
    EXPECT_EQ(doc->result().tones, tonesBefore);
    EXPECT_EQ(ed->text(), QString::number(velocity));
}

TEST(EditDockOnScreen, ProgramShowsTheDockWithItsSelectionPage)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    guitest::ProjectOnScreen run;
    QString error;
    ASSERT_TRUE(run.start(QStringLiteral(ONDIVO_BIN_DIR "/edit_dock_show_helper"), 540, 559, &error))
        << qPrintable(error);
    // The dock is shown on its selection page.
    QByteArray out;
    ASSERT_TRUE(run.waitForOutput("\n", &out));
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), QStringLiteral("dock Markierter Ton"));
    EXPECT_TRUE(run.screen().showsProgram(run.program()));
}
