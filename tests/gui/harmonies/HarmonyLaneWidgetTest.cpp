// The harmony lane as a widget of the real transcription view (its
// painting, presses on empty space and during an insert, when its hover is
// cleared) and the colour legend, alone and on the tone carpet.

#include "HarmonyLaneScene.h"

#include "../views/overlays/OverlayPaintRecorder.h"

#include "color/ColorButton.h"
#include "views/ColorLegend.h"
#include "views/ToneWidget.h"
#include "views/overlays/ObjRhythmTScale.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using harmonytest::LaneScene;
using overlaypaint::PaintItem;
using overlaypaint::PaintRecorder;

namespace {

// Walks the recorded items in paint order and keeps that order in the result. It returns an empty
// list when nothing matches, so callers check the size before they use first().
QVector<PaintItem> fills(const PaintRecorder& rec, const QColor& c)
{
    QVector<PaintItem> out;
    for (const PaintItem& it : rec.items()) {
        if (it.kind == PaintItem::Rect && it.filledWith(c))
            out.append(it);
    }
    return out;
}

// The lane draws its top line and its end line in the same colour, so the colour alone does not
// tell them apart. Callers sort the result by dx() or dy().
QVector<PaintItem> lines(const PaintRecorder& rec, const QColor& c)
{
    QVector<PaintItem> out;
    for (const PaintItem& it : rec.items()) {
        if (it.kind == PaintItem::Line && it.strokedWith(c))
            out.append(it);
    }
    return out;
}

} // namespace

TEST(HarmonyLaneWidget, ContentEndLineAndWhiteOnlyInTheClientPart)
{
    const QColor frame(QStringLiteral("#666666"));
    // 10 s at 100 pixels a second fill the lane; at half of that on an axis
    // that may show more than the piece (aligned to its start), the piece
    // ends inside it.
    for (bool zoomedOut : { false, true }) {
        // Each pass builds its own scene, so zoom, alignment and start always begin from the
        // values LaneScene sets.
        LaneScene s;
        HarmonyWidget* lane = s.lane;
        if (zoomedOut) {
            ScrollZoomWidget* time = s.view->scrollZoomWidget(RecogView::ZoomTime);
            time->setOverZoomAlign(1);
            s.view->setZoom(RecogView::ZoomTime, 0.5);
            time->setX1(0.0);
            QApplication::processEvents();
        }
        // Serves only as a label in failure messages: 1 for the zoomed-out pass, 0 for the other.
        const int width = zoomedOut ? 1 : 0;
        // The content end can be seen only when the visible range reaches past the total. The
        // assertion that follows makes sure that the two passes really take the two different
        // branches below.
        const bool endVisible = lane->xEnd() > lane->xTotal();
        ASSERT_EQ(endVisible, zoomedOut) << lane->xStart() << " " << lane->xEnd() << " " << lane->xTotal();
        PaintRecorder rec(lane->size());
        lane->render(&rec);
        QVector<PaintItem> vertical;
        for (const PaintItem& it : lines(rec, frame)) {
            // Equal x at both ends means a vertical line. This drops the horizontal top line,
            // which has the frame colour too.
            if (it.line.dx() == 0.0)
                vertical.append(it);
        }
        if (endVisible) {
            ASSERT_EQ(vertical.size(), 1) << width;
            // Subtracting xStart turns the content position into a widget column, and 0.5 is the
            // centre of that pixel: a total of 500 with start 0 would give 500.5.
            EXPECT_DOUBLE_EQ(vertical.first().line.x1(), lane->xTotal() - lane->xStart() + 0.5);
        } else {
            EXPECT_TRUE(vertical.isEmpty()) << width;
        }
        // A repaint of a strip that reaches past the client part: white only
        // inside it, the rest stays grey.
        const QRect client = lane->clientRect();
        // QRect::right() is the last column inside the rectangle. With a client part ending at
        // column 959 the strip covers 919 to 998, that is 41 columns inside and 39 beyond.
        const QRect strip(client.right() - 40, 0, 80, lane->height());
        // Without this the items of the full render above would be counted again in the checks on
        // the strip.
        rec.clear();
        // The target offset equals the strip's own corner, so recorded coordinates stay lane
        // coordinates and can be compared with the client rectangle directly.
        lane->render(&rec, strip.topLeft(), QRegion(strip));
        const auto white = fills(rec, Qt::white);
        ASSERT_EQ(white.size(), 1) << width;
        EXPECT_EQ(white.first().rect.toRect(), client & strip) << width;
        EXPECT_FALSE(fills(rec, QColor(QStringLiteral("#f7f7f7"))).isEmpty()) << width;
        // The top line spans the white part only.
        bool top = false;
        for (const PaintItem& it : lines(rec, frame)) {
            // A horizontal line at y 0.5 lies on the centre of the first pixel row, which singles
            // out the top line.
            if (it.line.dy() == 0.0 && it.line.y1() == 0.5) {
                top = true;
                EXPECT_DOUBLE_EQ(it.line.x1(), (client & strip).left()) << width;
            }
        }
        // The loop checks nothing when no top line was recorded, so its presence is required
        // separately.
        EXPECT_TRUE(top) << width;
    }
}

TEST(HarmonyLaneWidget, PressOnEmptySpaceSetsTheSnappedPosition)
{
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton }) {
        LaneScene s;
        // Harmony 1 is marked first, so the empty selection checked below proves that the press
        // cleared it.
        s.select({ 1 });
        // 730 pixels: 3.65 whole notes, no harmony there; snapped down to 7/2.
        s.hoverAt(s.at(730));
        s.press(s.at(730), button);
        s.release(s.at(730), button);
        const RecogSel sel = s.view->selection();
        EXPECT_TRUE(sel.isEmpty()) << button;
        // The quarter nearest to 3.65 would be 15/4, only 0.1 away, against 0.15 for 7/2. The
        // expected value therefore tells snapping down from rounding to the nearest.
        EXPECT_EQ(sel.position, CFraction(7, 2)) << button;
        // Moving the position is not an edit, so no step is filed.
        EXPECT_EQ(s.stepCount(), 0);
    }
}

TEST(HarmonyLaneWidget, HoverClearedByDocumentModeAndSettingsChanges)
{
    LaneScene s;
    // Column 300 lies inside Am (200-400). The hover is set up again before each change, because
    // the change before it has cleared it.
    const auto hoverHarmony = [&] {
        s.hoverAt(s.at(300));
        ASSERT_EQ(s.manager()->hoveredObj(), s.obj());
    };
    hoverHarmony();
    // The signal is emitted by hand and the document stays as it was, so the signal alone has to
    // clear the hover and the lit harmonies.
    emit s.doc->si_changed(0);
    EXPECT_FALSE(s.manager()->hoveredObj());
    EXPECT_TRUE(s.view->lightingHarmonies().isEmpty());

    hoverHarmony();
    RecogViewSettings vs = s.view->viewSettings();
    // Toggling makes the new settings differ whatever the start value was, through a setting that
    // has nothing to do with harmonies.
    vs.barNumbers = !vs.barNumbers;
    s.view->setViewSettings(vs);
    EXPECT_FALSE(s.manager()->hoveredObj());

    hoverHarmony();
    // The scene starts in DisplayPost, so this is a real change of mode.
    s.view->setDisplayMode(RecogView::DisplayRecog);
    EXPECT_FALSE(s.manager()->hoveredObj());
}

TEST(HarmonyLaneWidget, PlaybackStartClearsAScaleHoverNotAHarmonyHover)
{
    LaneScene s;
    // Editing input ends as with playback: the view leaves the editing modes.
    s.view->setDisplayMode(RecogView::DisplayBeats);
    ASSERT_FALSE(s.view->isEditInputActive(false, false));
    struct Case {
        const char* name;
        bool scale;
        bool keeps;
    };
    for (const Case c : { Case{ "rhythm scale", true, false }, Case{ "harmony", false, true } }) {
        ManagedObj* obj = c.scale ? static_cast<ManagedObj*>(s.lane->rhythmTScale()) : s.obj();
        const QVariant data = c.scale ? QVariant::fromValue(ObjRhythmTScaleHD()) : ObjHarmoniesHD{ 0, 2 }.toVariant();
        // The hover goes straight to the manager without a mouse move, so both kinds start from
        // the same known state.
        s.manager()->setHover(obj, ObjHoverInfo(1, data));
        ASSERT_EQ(s.manager()->hoveredObj(), obj) << c.name;
        // The slot is called by name, so no sound has to play. invokeMethod returns false if the
        // lane has no such slot, and the direct connection runs it before the next check.
        ASSERT_TRUE(QMetaObject::invokeMethod(s.lane, "on_soundStateChanged", Qt::DirectConnection));
        EXPECT_EQ(s.manager()->hoveredObj() == obj, c.keeps) << c.name;
    }
}

TEST(HarmonyLaneWidget, LeftPressDuringAnInsertFinishesAndRightPressDoesNothing)
{
    LaneScene s;
    ASSERT_TRUE(s.focus());
    // F ends at column 600, so 610 is the empty space just behind it.
    s.hoverAt(s.at(610));
    s.key(Qt::Key_I, true);
    ASSERT_TRUE(s.view->isHarmonyInserting());
    s.press(s.at(610), Qt::RightButton);
    s.release(s.at(610), Qt::RightButton);
    EXPECT_TRUE(s.view->isHarmonyInserting());
    EXPECT_EQ(s.stepCount(), 0);
    s.press(s.at(610));
    EXPECT_FALSE(s.view->isHarmonyInserting());
    // The left press ends the insert mode but starts a tracking that lasts until the button is
    // released, so the step is counted only after that.
    ASSERT_TRUE(s.obj()->tracking());
    EXPECT_EQ(s.obj()->tracking()->mode, 3);
    s.release(s.at(610));
    // Letting go of the key after the mouse must not file a second step.
    s.key(Qt::Key_I, false);
    EXPECT_EQ(s.stepCount(), 1);
}

TEST(ColorLegend, EmitsOnlyForChangesAndAllColoursOnAPick)
{
    ColorLegend legend(3);
    QSignalSpy texts(&legend, &ColorLegend::si_textsChanged);
    QSignalSpy tips(&legend, &ColorLegend::si_toolTipsChanged);
    QSignalSpy colors(&legend, &ColorLegend::si_colorsChanged);
    const QVector<QString> names{ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
    legend.setTexts(names);
    legend.setTexts(names);
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(legend.label(1)->text(), QStringLiteral("b"));
    legend.setToolTips(names);
    legend.setToolTips(names);
    EXPECT_EQ(tips.count(), 1);
    EXPECT_EQ(legend.label(2)->toolTip(), QStringLiteral("c"));

    // Equal colours emit nothing; new ones once; the buttons stay quiet.
    QSignalSpy buttonSignal(legend.button(0), &VezEdaviv::ColorButton::colorChanged);
    // The legend starts out black in all three rows, so this call changes nothing.
    legend.setColors(QVector<QColor>(3, Qt::black));
    EXPECT_EQ(colors.count(), 0);
    const QVector<QColor> set{ Qt::red, Qt::green, Qt::blue };
    legend.setColors(set);
    EXPECT_EQ(colors.count(), 1);
    EXPECT_EQ(legend.button(2)->color(), QColor(Qt::blue));
    legend.updateGui();
    EXPECT_EQ(buttonSignal.count(), 0);

    // A colour picked on one button: all rows' colours.
    legend.button(1)->setColor(Qt::yellow);
    // One signal came from setColors above, the second from the pick.
    ASSERT_EQ(colors.count(), 2);
    const QVector<QColor> picked{ Qt::red, Qt::yellow, Qt::blue };
    // The signal carries the whole list, with the rows that were not picked at their old colours.
    EXPECT_EQ(colors.last().at(0).value<QVector<QColor>>(), picked);
    EXPECT_EQ(legend.colors(), picked);
}

TEST(ColorLegend, OnTheCarpetShownWithColouredBackgroundAndPickingChangesTheView)
{
    LaneScene s;
    ToneWidget* carpet = s.view->toneWidget();
    ColorLegend* legend = carpet->colorLegend();
    ASSERT_TRUE(legend);
    EXPECT_EQ(legend->count(), s.doc->instrCount());
    // Rows 0 and 1 are both used further down.
    ASSERT_GE(legend->count(), 2);
    struct Case {
        bool backgr, colors, shown;
    };
    // With colorLegend on in each case, the legend still needs both the background and its
    // colours; either one alone leaves it hidden.
    for (const Case c : { Case{ true, true, true }, Case{ true, false, false }, Case{ false, true, false } }) {
        RecogViewSettings vs = s.view->viewSettings();
        vs.showBackgr = c.backgr;
        vs.backgrColors = c.colors;
        vs.colorLegend = true;
        s.view->setViewSettings(vs);
        EXPECT_EQ(legend->isVisible(), c.shown) << c.backgr << c.colors;
    }
    // The legend sits at the carpet's top-right corner.
    EXPECT_LT(legend->geometry().top(), 10);
    EXPECT_GT(legend->geometry().right(), carpet->width() - 10);
    // A picked colour becomes the view's instrument colour; the legend
    // follows the view without a signal of its own.
    QSignalSpy legendSignal(legend, &ColorLegend::si_colorsChanged);
    legend->button(1)->setColor(QColor(1, 2, 3));
    // The pick changes the view's settings, which in turn update the legend. The count of 1 shows
    // that this way back emits nothing more.
    EXPECT_EQ(legendSignal.count(), 1);
    const int index = 1;
    EXPECT_EQ(s.view->viewSettings().instrColors.value(index), QColor(1, 2, 3));
    RecogViewSettings vs = s.view->viewSettings();
    ASSERT_GE(vs.instrColors.size(), 1);
    vs.instrColors[0] = QColor(4, 5, 6);
    // Now the other direction: the view changes row 0 and the legend takes it over silently.
    s.view->setViewSettings(vs);
    EXPECT_EQ(legend->colors().value(0), QColor(4, 5, 6));
    EXPECT_EQ(legendSignal.count(), 1);
}
