// The time markers on the tone carpet: when the play position is drawn and
// hit, its drag with sound from a click into empty carpet, and what the drag
// does to the selection.

#include "OverlayTestScene.h"
#include "OverlayTestView.h"

#include "document/RecogDoc.h"
#include "views/overlays/ObjTimeElems.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace timeelemsoverlaytest {

using overlaypaint::PaintItem;
using overlaypaint::PaintRecorder;
using overlaytest::OverlayView;

const QColor kGreen(QStringLiteral("#008757"));

// Waits until the document's play position is near a time.
bool playCursorNear(RecogDoc* doc, double t, double tolerance = 0.02)
{
    QElapsedTimer waited;
    waited.start();
    while (std::fabs(doc->playCursor() - t) > tolerance && waited.elapsed() < 20000)
        QTest::qWait(10);
    return std::fabs(doc->playCursor() - t) <= tolerance;
}

struct MarkerCase
{
    const char* name;
    int displayMode;
    bool playPositionShown;
};

TEST(TimeElems, PlayPositionOnlyWithoutEditInput)
{
    const QVector<MarkerCase> cases = {
        { "editing input active", RecogView::DisplayRecog, false },
        { "beat mode, no editing input", RecogView::DisplayBeats, true },
    };
    OverlayView v;
    ObjTimeElems* marks = v.carpet->objTimeElems();
    v.doc->setPlayStart(1.0);
    v.view->setPlayPosition(3.0);
    ASSERT_DOUBLE_EQ(v.doc->playCursor(), 3.0);
    const QPoint play = v.at(3.0, 80.0);
    const QPoint start = v.at(1.0, 80.0);
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        v.view->setDisplayMode(c.displayMode);
        ASSERT_EQ(v.view->isEditInputActive(), !c.playPositionShown);
        PaintRecorder rec(v.carpet->size());
        v.render(rec);
        int bars = 0;
        int dashed = 0;
        for (const PaintItem& it : rec.items()) {
            if (it.kind == PaintItem::Rect && it.filledWith(kGreen)) {
                ++bars;
                EXPECT_EQ(it.rect, marks->markerRect(3.0, false));
                EXPECT_DOUBLE_EQ(it.rect.width(), 2.0);
            }
            if (it.kind == PaintItem::Line && it.strokedWith(kGreen) && it.pen.style() == Qt::DashLine) {
                ++dashed;
                EXPECT_DOUBLE_EQ(it.line.x1(), marks->markerRect(1.0, false).center().x());
            }
        }
        EXPECT_EQ(bars, c.playPositionShown ? 1 : 0);
        EXPECT_EQ(dashed, 1);

        // Hits: the play position beats everything, the last play start only
        // the area overlays.
        const QVector<ObjHoverInfo> atPlay = marks->hitTest(play);
        EXPECT_EQ(atPlay.size(), c.playPositionShown ? 1 : 0);
        if (!atPlay.isEmpty()) {
            EXPECT_EQ(atPlay.at(0).distance, 1);
            EXPECT_EQ(ObjTimeElems::markerOf(atPlay.at(0)), 0);
        }
        const QVector<ObjHoverInfo> atStart = marks->hitTest(start);
        ASSERT_EQ(atStart.size(), 1);
        EXPECT_EQ(atStart.at(0).distance, INT_MAX - 2);
        EXPECT_EQ(ObjTimeElems::markerOf(atStart.at(0)), 1);
        // 3 pixels beside the bar still hit it (the hover margin), 6 do not.
        EXPECT_EQ(marks->hitTest(start + QPoint(3, 0)).size(), 1);
        EXPECT_TRUE(marks->hitTest(start + QPoint(6, 0)).isEmpty());
    }
}

TEST(TimeElems, ClickIntoEmptyCarpetDragsThePlayPositionWithSound)
{
    OverlayView v(true);
    ObjTimeElems* marks = v.carpet->objTimeElems();
    ASSERT_EQ(v.sound->soundState(), SoundManager::SoundStop);
    ASSERT_TRUE(v.view->isEditInputActive());
    const QPoint p = v.at(4.0, 80.0);
    v.press(p);
    ASSERT_TRUE(v.manager->isTracking());
    EXPECT_EQ(v.manager->hoveredObj(), marks);
    EXPECT_TRUE(playCursorNear(v.doc.get(), v.view->pixToTime(p.x(), true)));
    // Scrubbing: the sound follows, and every point hits the play position.
    EXPECT_EQ(v.sound->soundState(), SoundManager::SoundMouse);
    EXPECT_EQ(marks->hitTest(v.at(8.0, 50.0)).size(), 1);

    v.move(p + QPoint(120, 30), Qt::LeftButton);
    EXPECT_TRUE(playCursorNear(v.doc.get(), v.view->pixToTime(p.x() + 120, true)));
    // Escape does nothing to this drag.
    v.manager->cancelTracking();
    EXPECT_TRUE(v.manager->isTracking());
    EXPECT_EQ(v.sound->soundState(), SoundManager::SoundMouse);
    EXPECT_TRUE(playCursorNear(v.doc.get(), v.view->pixToTime(p.x() + 120, true)));

    v.release(p + QPoint(120, 30));
    EXPECT_FALSE(v.manager->isTracking());
    EXPECT_EQ(v.sound->soundState(), SoundManager::SoundStop);
    EXPECT_FALSE(v.view->lightingRect().isValid());
}

TEST(TimeElems, ShiftDragExtendsFromThePressSelection)
{
    OverlayView v(true);
    RecogSel sel;
    sel.setTone(*v.doc, 0, 0);
    v.view->setSelection(sel, false);
    ASSERT_TRUE(v.view->selection().isTones());
    // Shift keeps the selection; the tone cursor follows the play position
    // and the selection reaches from the press selection to it.
    const QPoint p = v.at(3.1, 85.0);
    v.press(p, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(v.manager->isTracking());
    v.move(p + QPoint(10, 5), Qt::LeftButton, Qt::ShiftModifier);
    RecogSel s = v.view->selection();
    EXPECT_TRUE(s.isTones());
    EXPECT_TRUE(s.containsTone(*v.doc, 0, 1));
    EXPECT_TRUE(s.containsTone(*v.doc, 0, 2));
    EXPECT_FALSE(s.containsTone(*v.doc, 0, 3));
    // No rectangle while Shift is held.
    EXPECT_FALSE(v.view->lightingRect().isValid());
    // Further on, the range still starts from the press selection.
    const QPoint further = v.at(4.6, 85.0);
    v.move(further, Qt::LeftButton, Qt::ShiftModifier);
    s = v.view->selection();
    EXPECT_TRUE(s.containsTone(*v.doc, 0, 1));
    EXPECT_TRUE(s.containsTone(*v.doc, 0, 3));
    EXPECT_EQ(s.anchorVoice, 0);
    EXPECT_FALSE(v.view->lightingRect().isValid());
    v.release(further, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(v.sound->soundState(), SoundManager::SoundStop);
}

TEST(TimeElems, WithToneBoxesHiddenTheDragClearsATonesSelection)
{
    OverlayView v;
    RecogViewSettings s = v.view->viewSettings();
    s.showTones = false;
    v.view->setViewSettings(s);
    RecogSel sel;
    sel.setTone(*v.doc, 1, 0);
    v.view->setSelection(sel, false);
    ASSERT_TRUE(v.view->selection().isTones());
    const QPoint p = v.at(3.0, 85.0);
    // Shift at the press keeps the selection; letting Shift go during the
    // drag starts the rectangle part, which without tone boxes clears it.
    v.press(p, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(v.manager->isTracking());
    EXPECT_TRUE(v.view->selection().isTones());
    v.move(p + QPoint(200, 100), Qt::LeftButton);
    EXPECT_FALSE(v.view->selection().isTones());
    EXPECT_FALSE(v.view->lightingRect().isValid());
    v.release(p + QPoint(200, 100));
    EXPECT_FALSE(v.manager->isTracking());
}

void sendCarpetMouse(ToneWidget* carpet, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, carpet->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(carpet, &e);
}

struct RectCase
{
    const char* name;
    double t0, p0, t1, p1; // press and drag end: seconds and pitch
    QVector<RecogSelTone> selected;
};

TEST(TimeElems, DragOverEmptyCarpetSelectsTheBoxesInsideTheRectangle)
{
    // Voice 0: 60 64 at 0-0.5 s, 67 at 1-2 s, 72 at 2-4 s; voice 1: 62 at
    // 0.25-1 s, 72 at 3-5 s (the two 72s share their row in stripes);
    // voice 2: 48 at 0-2 s.
    const QVector<RectCase> cases = {
        { "one box inside", 0.9, 70.0, 4.2, 66.4, { { 0, 2 } } },
        { "dragged up and to the left", 4.2, 66.4, 0.9, 70.0, { { 0, 2 } } },
        { "a box cut by the edge stays out", 1.2, 70.0, 4.2, 66.4, {} },
        { "striped boxes inside", 0.9, 74.0, 5.5, 66.4, { { 0, 2 }, { 0, 3 }, { 1, 1 } } },
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        overlaytest::OverlayScene scene;
        ToneWidget* carpet = scene.carpet();
        RecogView* view = scene.view.get();
        ObjTimeElems* marks = carpet->objTimeElems();
        const auto at = [view](double t, double pitch) {
            return QPoint(int(std::lround(view->timeToPix(t, true))), int(std::lround(view->pitchToY(pitch))));
        };
        const QPoint a = at(c.t0, c.p0);
        const QPoint b = at(c.t1, c.p1);
        sendCarpetMouse(carpet, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
        sendCarpetMouse(carpet, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(carpet->objManager()->isTracking());
        ASSERT_EQ(carpet->objManager()->hoveredObj(), marks);
        sendCarpetMouse(carpet, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        sendCarpetMouse(carpet, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(scene.selected(), c.selected);

        // The lit rectangle spans press and pointer, in time and pitch, and
        // the carpet paints it outlined and tinted.
        const QRectF lit = view->lightingRect();
        ASSERT_TRUE(lit.isValid());
        const QRect px = marks->toPixRect(lit);
        EXPECT_LE(std::abs(px.left() - std::min(a.x(), b.x())), 1);
        EXPECT_LE(std::abs(px.right() + 1 - std::max(a.x(), b.x())), 1);
        EXPECT_LE(std::abs(px.top() - std::min(a.y(), b.y())), 1);
        overlaypaint::PaintRecorder rec(carpet->size());
        carpet->render(&rec);
        int litRects = 0;
        for (const PaintItem& it : rec.items()) {
            if (it.kind == PaintItem::Rect && it.strokedWith(QColor(QStringLiteral("#666666")))
                && it.filledWith(QColor(QStringLiteral("#20000000")))) {
                ++litRects;
                EXPECT_EQ(it.rect, QRectF(px));
            }
        }
        EXPECT_EQ(litRects, 1);

        sendCarpetMouse(carpet, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(carpet->objManager()->isTracking());
        EXPECT_FALSE(view->lightingRect().isValid());
        EXPECT_EQ(scene.selected(), c.selected);
    }
}

} // namespace timeelemsoverlaytest
