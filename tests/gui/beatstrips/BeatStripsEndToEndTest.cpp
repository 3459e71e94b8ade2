// The beat strip in the program: a project that the pipeline made of a
// synthesised recording, opened in the main window in the bar-line display
// mode; a marker inserted by a click on the beat strip and moved by a drag,
// the bar lines recalculated through it, and both steps undone. And the
// program on a virtual X server in that mode, whose screen is grabbed.
#include "GuiTestKit.h"
#include "PipelineProject.h"
#include "VirtualScreen.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "shell/Gui.h"
#include "views/BeatWidget.h"
#include "views/ObjManager.h"
#include "views/RecogView.h"
#include "views/overlays/ObjBeatElems.h"
#include "RequiredTools.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace beatstripse2etest {

void move(QWidget* w, QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The bar line (beat 0 of a bar) nearest to a tick; -1 without bars.
int nearestBarLine(const BeatTable& bt, int tick)
{
    int best = -1;
    for (const BeatInfo& b : bt.beats) {
        if (b.beat == 0 && (best < 0 || std::abs(b.position - tick) < std::abs(best - tick)))
            best = b.position;
    }
    return best;
}

} // namespace beatstripse2etest

using beatstripse2etest::move;

TEST(BeatStripsEndToEnd, MarkerInsertedByClickAndMovedByDrag)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString project;
    QString error;
    ASSERT_TRUE(guitest::writePipelineProject(dir.path(), &project, &error)) << qPrintable(error);
    guitest::clearGuiSettings();
    Kernel kernel;
    Gui gui;
    RecogDoc* doc = nullptr;
    RecogView* view = nullptr;
    ASSERT_TRUE(guitest::openForEditing(gui, project, &doc, &view));
    view->setDisplayMode(RecogView::DisplayBeats);
    RecogViewAnimSettings anim = view->animSettings();
    anim.revealAll();
    view->setAnimSettings(anim);
    RecogViewSettings s = view->viewSettings();
    s.showBeat = true;
    view->setViewSettings(s);
    auto* strip = qobject_cast<BeatWidget*>(view->child("beatWidget"));
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(guitest::waitFor([&]() { return strip->isVisible() && strip->width() > 100; }));
    ASSERT_GT(doc->beatTable().beats.size(), 4) << "the pipeline found no beats";
    const int markersBefore = doc->beatTable().markers.size();
    const int index = doc->editor()->index();

    // An insert position in the middle third of the strip.
    ObjBeatElems* obj = strip->objBeatElems();
    QPoint at;
    for (int x = strip->width() / 3; x < 2 * strip->width() / 3 && at.isNull(); x += 7) {
        const QVector<ObjHoverInfo> hits = obj->hitTest(QPoint(x, 20));
        if (!hits.isEmpty() && ObjBeatElems::hoverData(hits.first()).kind == 1)
            at = QPoint(x, 20);
    }
    ASSERT_FALSE(at.isNull()) << "no insert position offered";
    move(strip, at, Qt::NoButton);
    const int tick = ObjBeatElems::hoverData(strip->objManager()->hover()).index;
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(guitest::waitFor([&]() { return !doc->editor()->isFinishing(); }));
    ASSERT_EQ(doc->beatTable().markers.size(), markersBefore + 1);
    const int inserted = doc->beatTable().markerIndexAt(tick);
    ASSERT_GE(inserted, 0);
    EXPECT_EQ(doc->editor()->index(), index + 1);
    EXPECT_EQ(doc->editor()->steps().value(index).description, QStringLiteral("Schlagmarke einfügen"));
    // The bar lines pass through the new bar-line marker.
    EXPECT_LE(std::abs(beatstripse2etest::nearestBarLine(doc->beatTable(), tick) - tick), 1);

    // Dragged 25 pixels to the right.
    const QPoint from(obj->xOf(tick), 20);
    move(strip, from, Qt::NoButton);
    ASSERT_EQ(ObjBeatElems::hoverData(strip->objManager()->hover()).kind, 0);
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_TRUE(strip->objManager()->isTracking());
    move(strip, from + QPoint(25, 0), Qt::LeftButton);
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, from + QPoint(25, 0));
    ASSERT_TRUE(guitest::waitFor([&]() { return !doc->editor()->isFinishing(); }));
    ASSERT_EQ(doc->editor()->index(), index + 2);
    EXPECT_EQ(doc->editor()->steps().value(index + 1).description, QStringLiteral("Schlagmarke bewegen"));
    ASSERT_EQ(doc->beatTable().markers.size(), markersBefore + 1);
    const int moved = doc->beatTable().markers.at(inserted).position;
    EXPECT_GT(moved, tick);
    // After the release the bar lines follow the marker.
    EXPECT_LE(std::abs(beatstripse2etest::nearestBarLine(doc->beatTable(), moved) - moved), 1);

    // Undo twice: the marker is gone.
    doc->editor()->setIndex(index + 1, nullptr);
    EXPECT_EQ(doc->beatTable().markers.value(inserted).position, tick);
    doc->editor()->setIndex(index, nullptr);
    EXPECT_EQ(doc->beatTable().markers.size(), markersBefore);
}

TEST(BeatStripsOnScreen, ProgramShowsTheBarLineMode)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    guitest::ProjectOnScreen run;
    QString error;
    ASSERT_TRUE(run.start(QStringLiteral(ONDIVO_BIN_DIR "/beat_strips_show_helper"), 670, 674, &error))
        << qPrintable(error);
    QByteArray out;
    ASSERT_TRUE(run.waitForOutput("\n", &out));
    ASSERT_TRUE(out.startsWith("beats ")) << out.toStdString();
    EXPECT_GT(out.mid(6).trimmed().toInt(), 0) << out.toStdString();
    EXPECT_TRUE(run.screen().showsProgram(run.program()));
}
