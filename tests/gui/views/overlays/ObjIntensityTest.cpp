// The intensity drag: a right drag on the tone carpet sets the background
// brightness or the tone-box opacity; a plain right click leaves both and
// lets the context menu through.

#include "OverlayTestView.h"

#include "views/overlays/ObjIntensity.h"

#include <QContextMenuEvent>

#include <gtest/gtest.h>

namespace intensityoverlaytest {

using overlaytest::OverlayView;

// One row of the drag table: what the view shows, the modifiers held and the horizontal drag, with
// the intensity expected to change.
struct DragCase
{
    const char* name;
    bool showBackgr;
    bool showTones;
    Qt::KeyboardModifiers mods;
    // Signed pixels: a negative value drags left and lowers the slider.
    int dx;
    // -1: the overlay is not hit; else the intensity kind that changes.
    int kind;
};

TEST(Intensity, RightDragChangesTheChosenIntensity)
{
    // With both layers shown, Ctrl selects the tones instead of the background. With only one
    // shown, that one is changed whether or not Ctrl is held, which the third and fourth rows pin
    // down.
    const QVector<DragCase> cases = {
        { "background by default", true, true, Qt::NoModifier, 40, RecogView::IntensBackgr },
        { "tones with Ctrl", true, true, Qt::ControlModifier, 40, RecogView::IntensTones },
        { "tones alone without a background", false, true, Qt::NoModifier, 40, RecogView::IntensTones },
        { "background alone", true, false, Qt::ControlModifier, -40, RecogView::IntensBackgr },
        { "neither shown: no hit", false, false, Qt::NoModifier, 40, -1 },
    };
    OverlayView v;
    ObjIntensity* obj = v.carpet->objIntensity();
    // A point given as time in seconds and pitch.
    const QPoint p = v.at(6.0, 82.0);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecogViewSettings s = v.view->viewSettings();
        s.showBackgr = c.showBackgr;
        s.showTones = c.showTones;
        v.view->setViewSettings(s);
        // The view is shared by all rows, so both intensities go back to slider position 100
        // first; otherwise the previous row's drag would shift the expected value.
        v.view->setIntensity(RecogView::IntensBackgr, RecogView::sliderToIntensity(RecogView::IntensBackgr, 100), false);
        v.view->setIntensity(RecogView::IntensTones, RecogView::sliderToIntensity(RecogView::IntensTones, 100), false);
        const double before[3] = { v.view->intensity(0), v.view->intensity(1), v.view->intensity(2) };
        // The hit test depends on the shown layers alone, as it gets no modifiers.
        EXPECT_EQ(obj->hitTest(p).isEmpty(), c.kind < 0);

        v.move(p);
        v.press(p, Qt::RightButton, c.mods);
        // With nothing to adjust, the press must not start tracking, and there is no drag left to
        // check.
        if (c.kind < 0) {
            EXPECT_FALSE(v.manager->isTracking());
            v.release(p, Qt::RightButton);
            continue;
        }
        ASSERT_TRUE(v.manager->isTracking());
        EXPECT_EQ(v.manager->hoveredObj(), obj);
        v.move(p + QPoint(c.dx, 0), Qt::RightButton, c.mods);
        v.release(p + QPoint(c.dx, 0), Qt::RightButton, c.mods);
        EXPECT_FALSE(v.manager->isTracking());
        // Slider steps per pixel: the background moves more slowly than the tones.
        const double f = c.kind == RecogView::IntensBackgr ? 0.3 : 0.7;
        // Rounded to the nearest step: 40 pixels give 100 + 12 = 112 for the background and 100 +
        // 28 = 128 for the tones; -40 pixels give 88 for the background.
        const int slider = 100 + int(std::floor(c.dx * f + 0.5));
        for (int k = 0; k < 3; ++k) {
            if (k == c.kind)
                EXPECT_DOUBLE_EQ(v.view->intensity(k), RecogView::sliderToIntensity(k, slider)) << k;
            else
                EXPECT_DOUBLE_EQ(v.view->intensity(k), before[k]) << k;
        }
        // The context menu request after the drag is the drag's.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p + QPoint(c.dx, 0));
        // True means the manager consumed the request, so no menu opens after a drag.
        EXPECT_TRUE(v.manager->contextMenuEvent(&menu));
    }
}

TEST(Intensity, PlainRightClickLeavesTheIntensitiesAndLetsTheMenuThrough)
{
    OverlayView v;
    ObjIntensity* obj = v.carpet->objIntensity();
    const QPoint p = v.at(6.0, 82.0);
    const double backgr = v.view->intensity(RecogView::IntensBackgr);
    const double tones = v.view->intensity(RecogView::IntensTones);
    v.move(p);
    v.press(p, Qt::RightButton);
    // Tracking starts on the press, before it is known whether a drag follows; dragged() tells the
    // two apart after the release.
    ASSERT_TRUE(v.manager->isTracking());
    v.release(p, Qt::RightButton);
    EXPECT_FALSE(obj->dragged());
    EXPECT_DOUBLE_EQ(v.view->intensity(RecogView::IntensBackgr), backgr);
    EXPECT_DOUBLE_EQ(v.view->intensity(RecogView::IntensTones), tones);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, p);
    EXPECT_FALSE(v.manager->contextMenuEvent(&menu));
    // The right click moved the play position there.
    EXPECT_NEAR(v.doc->playCursor(), v.view->pixToTime(p.x(), true), 1e-9);
}

TEST(Intensity, FarDragsStopAtTheLimits)
{
    OverlayView v;
    const QPoint p = v.at(6.0, 82.0);
    // The view keeps its values between passes, so the leftward drags start at the maximum and
    // must cross the whole slider range to reach 0.
    for (int dir : { 1, -1 }) {
        SCOPED_TRACE(dir);
        for (int kind : { int(RecogView::IntensBackgr), int(RecogView::IntensTones) }) {
            v.move(p);
            // Ctrl picks the tones only while both layers are shown, so this relies on the view's
            // initial settings.
            const Qt::KeyboardModifiers mods = kind == RecogView::IntensTones ? Qt::ControlModifier : Qt::NoModifier;
            v.press(p, Qt::RightButton, mods);
            ASSERT_TRUE(v.manager->isTracking());
            v.move(p + QPoint(dir * 3000, dir * 3000), Qt::RightButton, mods);
            v.release(p + QPoint(dir * 3000, dir * 3000), Qt::RightButton, mods);
            EXPECT_DOUBLE_EQ(v.view->intensity(kind),
                             RecogView::sliderToIntensity(kind, dir > 0 ? RecogView::intensitySliderMax() : 0));
        }
    }
}

} // namespace intensityoverlaytest
