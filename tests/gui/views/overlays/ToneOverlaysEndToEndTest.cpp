// The tone boxes in the program: a project that the pipeline made of a
// synthesised recording, opened in the main window; a tone clicked, dragged
// a semitone up and the drag undone by key. And the program on a virtual X
// server with the tone boxes shown, whose screen is grabbed.
#include "GuiTestKit.h"
#include "PipelineProject.h"
#include "VirtualScreen.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "settings/RecogViewGuiData.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "shell/MainWindow.h"
#include "views/ObjManager.h"
#include "views/RecogView.h"
#include "views/ToneWidget.h"
#include "views/overlays/ObjTones.h"
#include "RequiredTools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace toneoverlayse2etest {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

void sendMove(QWidget* w, QPoint p, Qt::MouseButtons buttons)
{
    QCursor::setPos(w->mapToGlobal(p));
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace toneoverlayse2etest

TEST(ToneOverlaysEndToEnd, ToneDraggedASemitoneUpAndUndone)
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
    auto* doc = qobject_cast<RecogDoc*>(gui.guiDocManager()->openFile(project));
    ASSERT_TRUE(doc);
    gui.setWizardMode(false);
    guitest::giveDesktopRoom(gui);
    EditManager* edit = gui.editManager();
    ASSERT_TRUE(toneoverlayse2etest::waitFor(
        [&]() { return edit->currRecogView() && edit->currRecogView()->recogDoc() == doc; }));
    RecogView* view = edit->currRecogView();
    ASSERT_TRUE(toneoverlayse2etest::waitFor([&]() { return view->canEdit(); }));
    ASSERT_FALSE(doc->result().tones.value(0).isEmpty());
    // No background run may change the tones behind the drag.
    ASSERT_TRUE(toneoverlayse2etest::waitFor([&]() { return !doc->editor()->isFinishing(); }));

    // The corrected tones with their boxes; the first tone of voice 0 in
    // sight, then nothing selected.
    view->setDisplayMode(RecogView::DisplayPost);
    RecogViewSettings settings = view->viewSettings();
    settings.showTones = true;
    view->setViewSettings(settings);
    RecogSel sel;
    sel.setTones({ RecogSelTone(0, 0) });
    view->setSelection(sel, true, RecogView::SelShowTones | RecogView::SelShowPitches | RecogView::SelScrollAlways);
    // The scrolling may start from a deferred step: let it begin, then wait
    // for the bars to rest.
    QTest::qWait(100);
    ASSERT_TRUE(toneoverlayse2etest::waitFor([&]() {
        return !view->scrollZoomWidget(RecogView::ZoomTime)->isAnimating()
            && !view->scrollZoomWidget(RecogView::ZoomPitch)->isAnimating();
    }));
    RecogSel none = view->selection();
    none.clear();
    view->setSelection(none, false);

    // A tone whose box is in sight with room for a semitone above it.
    ToneWidget* carpet = view->toneWidget();
    const bool quantised = view->soundSettings().quantised;
    const int h = int(std::ceil(std::max(1.0, view->semitoneHeight())));
    RecogSelTone grabbed;
    QRect box;
    for (int v = 0; v < doc->result().tones.size() && grabbed.voice < 0; ++v) {
        for (int i = 0; i < doc->result().tones[v].size(); ++i) {
            const QRect r = ObjTones::toneRect(view, v, i, quantised, false);
            const QRect inner = carpet->clientRect().adjusted(10, 2 * h + 2, -10, -2);
            if (r.width() > 6 && inner.contains(r.center())
                && ObjTones::tonesInRect(view, QRectF(r.adjusted(-1, -1, 1, 1))).size() == 1) {
                grabbed = RecogSelTone(v, i);
                box = r;
                break;
            }
        }
    }
    ASSERT_GE(grabbed.voice, 0) << "no tone box in sight";
    const auto tonesBefore = doc->result().tones;
    const int index = doc->editor()->index();
    const int pitch = grabbed.tone(*doc).pitch;

    // Click the tone and drag it a semitone up.
    const QPoint from = box.center();
    toneoverlayse2etest::sendMove(carpet, from, Qt::NoButton);
    ASSERT_EQ(carpet->objManager()->hoveredObj(), carpet->objTones());
    QTest::mousePress(carpet, Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_TRUE(carpet->objTones()->tracking());
    EXPECT_EQ(view->selection().selTones, QVector<RecogSelTone>{ grabbed });
    const QPoint to = from - QPoint(0, h + 1);
    toneoverlayse2etest::sendMove(carpet, to, Qt::LeftButton);
    QTest::mouseRelease(carpet, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_EQ(doc->editor()->index(), index + 1);
    EXPECT_EQ(doc->editor()->steps().value(index).description, QStringLiteral("Töne verschieben"));
    EXPECT_EQ(grabbed.tone(*doc).pitch, pitch + 1);

    // Undone by key: the document is as before.
    window->activateWindow();
    ASSERT_TRUE(toneoverlayse2etest::waitFor([&]() { return QApplication::activeWindow() == window; }));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->editor()->index(), index);
    EXPECT_EQ(doc->result().tones, tonesBefore);
}

TEST(ToneOverlaysOnScreen, ProgramShowsToneBoxes)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    guitest::ProjectOnScreen run;
    QString error;
    ASSERT_TRUE(run.start(QStringLiteral(ONDIVO_BIN_DIR "/tone_boxes_show_helper"), 500, 519, &error))
        << qPrintable(error);
    // The boxes are shown.
    QByteArray out;
    ASSERT_TRUE(run.waitForOutput("\n", &out));
    ASSERT_TRUE(out.startsWith("boxes ")) << out.toStdString();
    EXPECT_GT(out.mid(6).trimmed().toInt(), 0) << out.toStdString();
    EXPECT_TRUE(run.screen().showsProgram(run.program()));
}
