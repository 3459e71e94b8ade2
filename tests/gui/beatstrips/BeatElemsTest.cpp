// The beat elements on the beat strip and over the carpet: which insert
// positions are offered, inserting and moving markers with the neighbour
// distance, the steps filed, Escape, range and toggle selection, the context
// menu, the lighting line, and what the carpet and the strip draw.

#include "BeatStripScene.h"

#include "../views/overlays/OverlayPaintRecorder.h"

#include "app/Kernel.h"
#include "managers/EditManager.h"
#include "shell/Gui.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using beatstrips::StripScene;
using overlaypaint::PaintItem;
using overlaypaint::PaintRecorder;

namespace {

// Decodes the topmost entry of the hit list, so a test can ask what a point offers without sending
// mouse events. The kinds the tests rely on are 0 for a marker, 1 for an insert position, whose
// index is then its tick, and -1 when the hit test finds nothing.
ObjBeatElemsHD hoverData(ObjBeatElems* obj, QPoint p)
{
    const QVector<ObjHoverInfo> hits = obj->hitTest(p);
    return hits.isEmpty() ? ObjBeatElemsHD{ -1, -1 } : ObjBeatElems::hoverData(hits.first());
}

QVector<PaintItem> paintOf(ObjBeatElems* obj, QWidget* host)
{
    PaintRecorder rec(host->size());
    {
        // The painter lives in its own block so that its destructor ends the painting before the
        // recorded items are read.
        QPainter p(&rec);
        obj->paint(&p, host->rect());
    }
    return rec.items();
}

int countFilled(const QVector<PaintItem>& items, const QColor& c, PaintItem::Kind kind = PaintItem::Rect)
{
    int n = 0;
    // The comparison and the fill test are evaluated first and the conditional turns them into 1
    // or 0, so an item counts once if both hold. Callers looking for marker triangles must pass
    // Polygon, since the default counts rectangles.
    for (const PaintItem& it : items)
        n += it.kind == kind && it.filledWith(c) ? 1 : 0;
    return n;
}

int countKind(const QVector<PaintItem>& items, PaintItem::Kind kind)
{
    int n = 0;
    for (const PaintItem& it : items)
        n += it.kind == kind ? 1 : 0;
    return n;
}

// Beat and bar lines: full-height rectangles of at most 5 pixels in the
// line colours (their alpha carries the beat intensity).
int countLines(const QVector<PaintItem>& items, int height)
{
    int n = 0;
    for (const PaintItem& it : items) {
        const QColor c = it.brush.color();
        // QColor::rgb() carries a full alpha byte, which the mask strips, leaving the bar blue
        // 0x0058b0 or black to compare with. The line's real alpha, its intensity, therefore has
        // no influence on the count.
        const bool lineColour = (c.rgb() & 0xffffff) == 0x0058b0 || (c.rgb() & 0xffffff) == 0;
        // The brush style has to be checked as well: an item painted without a brush still reports
        // black as its brush colour and would otherwise pass for a beat line. Heights may differ
        // by less than half a pixel.
        n += it.kind == PaintItem::Rect && it.brush.style() != Qt::NoBrush && lineColour && it.rect.width() <= 5.0
                && std::abs(it.rect.height() - height) < 0.5
            ? 1
            : 0;
    }
    return n;
}

// Fill of a bar-line marker (type 0), the same blue that countLines accepts for a line.
const QColor kBar(0x00, 0x58, 0xb0);

} // namespace

TEST(BeatStripElems, InsertPositionsKeepTheDistanceAndTheTriangles)
{
    // Markers at 200 and 450. Zoomed in (several pixels a tick) only the
    // 15-tick distance decides; at full zoom-out (about a pixel a tick) the
    // triangles, 23 pixels wide with their margin, must not overlap either.
    struct Case { double zoom; int tick; bool offered; };
    // At zoom 4, tick 214 is 14 from the marker at 200 and refused, while 215 is exactly 15 away
    // and allowed, so the limit itself is a legal distance. At zoom 1, tick 216 satisfies the 15
    // ticks but lies only about 16 pixels from the marker, less than a triangle's 23, and is
    // refused; 240 is about 40 pixels away and passes.
    const Case cases[] = {
        { 4.0, 200 + 14, false }, { 4.0, 200 + 15, true }, { 4.0, 450 - 14, false }, { 4.0, 450 - 16, true },
        { 4.0, 200, false },      { 1.0, 200 + 16, false }, { 1.0, 200 + 40, true }, { 1.0, 450 - 20, false },
    };
    StripScene s;
    for (const Case& c : cases) {
        // Zoom first, then scroll: setTimeZoom puts the axis back to its start and would undo an
        // earlier scroll. The point is taken last because xOf depends on both.
        s.setTimeZoom(c.zoom);
        // Leaves 100 ticks to the left of the tested one, so the neighbouring marker's
        // surroundings are in view too; the two assertions below make sure that the point really
        // lies on the strip.
        s.scrollTo(c.tick - 100);
        const QPoint p = s.stripAt(c.tick);
        ASSERT_GE(p.x(), 0) << c.tick;
        ASSERT_LT(p.x(), s.strip->width()) << c.tick;
        const ObjBeatElemsHD hd = hoverData(s.beats(), p);
        const bool offered = hd.kind == 1;
        EXPECT_EQ(offered, c.offered) << "zoom " << c.zoom << " tick " << c.tick << " kind " << hd.kind;
        // The exact tick is compared just at the high zoom, where several pixels fall on one tick
        // and a whole pixel leads back to the tick it came from. At about a pixel a tick, rounding
        // may shift it by one.
        if (offered && c.zoom > 2.0) {
            EXPECT_EQ(hd.index, c.tick);
        }
    }
    // Outside the triangle band nothing is offered.
    s.setTimeZoom(1.0);
    // Tick 700 is 250 ticks past the last marker, so the distance rule cannot be what refuses it.
    // What differs from stripAt is the height: 5 and 35 instead of 20.
    EXPECT_EQ(hoverData(s.beats(), QPoint(s.beats()->xOf(700), 5)).kind, -1);
    EXPECT_EQ(hoverData(s.beats(), QPoint(s.beats()->xOf(700), 35)).kind, -1);
}

TEST(BeatStripElems, ClickOnInsertPositionCreatesTheMarkerAtOnce)
{
    StripScene s;
    const int steps = s.stepCount();
    const QPoint p = s.stripAt(700);
    s.hoverAt(s.strip, p);
    ASSERT_EQ(ObjBeatElems::hoverData(s.strip->objManager()->hover()).kind, 1);
    // The tick is read from the hover before the press, because the press turns the insert
    // position into a marker. It is not assumed to be 700, since the way through whole pixels can
    // round it.
    const int tick = ObjBeatElems::hoverData(s.strip->objManager()->hover()).index;
    s.press(s.strip, p);
    // Before the release the marker is there, selected, and hovered.
    ASSERT_EQ(s.markers().size(), 3);
    EXPECT_EQ(s.markers().at(2).position, tick);
    EXPECT_EQ(s.markers().at(2).type, 0);
    // Index 2 because the new marker lies behind those at 200 and 450.
    EXPECT_EQ(s.selected(), QVector<int>({ 2 }));
    // The press that inserts also begins a drag, so the new marker can be moved on in the same
    // gesture. The step count is compared after the release: insertion and gesture together make
    // one step.
    EXPECT_TRUE(s.strip->objManager()->isTracking());
    s.release(s.strip, p);
    EXPECT_EQ(s.stepCount(), steps + 1);
    EXPECT_EQ(s.lastStep(), QStringLiteral("Schlagmarke einfügen"));
    ASSERT_EQ(s.markers().size(), 3);
    EXPECT_EQ(s.markers().at(2).position, tick);
    // Undo takes it away again.
    s.doc->editor()->setIndex(s.doc->editor()->index() - 1, nullptr);
    EXPECT_EQ(s.markers().size(), 2);
}

TEST(BeatStripElems, DraggedMarkerStopsBeforeItsNeighbour)
{
    struct Case { QVector<BeatMarker> markers; int dragged; int dxPixels; int expected; const char* what; };
    // At zoom 2 a tick is about two pixels. 600 pixels would carry the marker from 200 to about
    // 500, past the one at 450, so it stops at 435; the other way 450 would become 150 and stops
    // at 215. The 5000 pixels run far beyond the 1000 ticks of the document and end at the last
    // tick, 999. The marker at 208 would go to about 178 and does not move at all.
    const Case cases[] = {
        { { { 200, 0 }, { 450, 1 } }, 0, 600, 450 - 15, "right past the next marker" },
        { { { 200, 0 }, { 450, 1 } }, 1, -600, 200 + 15, "left past the previous marker" },
        { { { 200, 0 }, { 450, 1 } }, 1, 5000, 999, "right to the document's end" },
        // Already closer than 15 ticks: it may stay, but not come closer.
        { { { 200, 0 }, { 208, 1 } }, 1, -60, 208, "a marker sitting close stays" },
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, since the drag changes the document's markers.
        StripScene s(4, 4, c.markers);
        s.setTimeZoom(2.0);
        const int steps = s.stepCount();
        const QPoint from = s.stripAt(c.markers.at(c.dragged).position);
        s.hoverAt(s.strip, from);
        ASSERT_EQ(ObjBeatElems::hoverData(s.strip->objManager()->hover()).kind, 0) << c.what;
        s.press(s.strip, from);
        s.dragTo(s.strip, from + QPoint(c.dxPixels, 0));
        // Checked before the release as well as after it: the limit applies during the drag and is
        // not a correction made when the button goes up.
        EXPECT_EQ(s.markers().at(c.dragged).position, c.expected) << c.what;
        s.release(s.strip, from + QPoint(c.dxPixels, 0));
        EXPECT_EQ(s.markers().at(c.dragged).position, c.expected) << c.what;
        // A drag that ends on the starting tick must file no step, so the expected count is
        // derived from whether the position changes.
        const bool moved = c.expected != c.markers.at(c.dragged).position;
        EXPECT_EQ(s.stepCount(), steps + (moved ? 1 : 0)) << c.what;
        if (moved)
            EXPECT_EQ(s.lastStep(), QStringLiteral("Schlagmarke bewegen")) << c.what;
    }
}

TEST(BeatStripElems, CarpetLineDragsFileMarkersOfTheLinesKind)
{
    // 4/4: beat 1 (tick 50) is a beat line, beat 8 (tick 400) a bar line,
    // beat 4 (tick 200) a bar line with its bar-line marker, beat 9 (tick 450)
    // a beat line with its any-beat marker.
    struct Case { int tick; int dx; int steps; const char* step; int markers; int type; const char* what; };
    // 12 pixels at zoom 2 are about 6 ticks, so the line at 50 leaves a marker near 56 and the one
    // at 400 near 394. Dragging an unmarked line adds a third marker of the line's kind; dragging
    // a marked line moves its own marker and the count stays at two. A type of -1 skips the search
    // for the marker below.
    const Case cases[] = {
        { 50, 0, 0, "", 2, -1, "a beat line pressed without moving" },
        { 50, 12, 1, "Schlagmarke einfügen", 3, 1, "a beat line moved" },
        { 400, -12, 1, "Schlagmarke einfügen", 3, 0, "a bar line moved" },
        { 200, 12, 1, "Schlagmarke bewegen", 2, 0, "a bar line with a marker moved" },
        { 450, -12, 1, "Schlagmarke bewegen", 2, 1, "a beat line with a marker moved" },
    };
    for (const Case& c : cases) {
        StripScene s;
        s.setTimeZoom(2.0);
        const int steps = s.stepCount();
        const QPoint from = s.carpetAt(c.tick);
        s.hoverAt(s.carpet(), from);
        ASSERT_EQ(s.carpet()->objManager()->hoveredObj(), s.lines()) << c.what;
        s.press(s.carpet(), from);
        // Tracking starts with the press even in the case without movement. Unlike a press on a
        // strip insert position, it files nothing until the line is moved.
        ASSERT_TRUE(s.carpet()->objManager()->isTracking()) << c.what;
        s.dragTo(s.carpet(), from + QPoint(c.dx, 0));
        s.release(s.carpet(), from + QPoint(c.dx, 0));
        EXPECT_EQ(s.stepCount(), steps + c.steps) << c.what;
        EXPECT_EQ(s.markers().size(), c.markers) << c.what;
        if (c.steps > 0)
            EXPECT_EQ(s.lastStep(), QString::fromUtf8(c.step)) << c.what;
        if (c.type >= 0) {
            bool found = false;
            for (const BeatMarker& m : s.markers()) {
                // Finds the dragged marker by its nearness to the line, since its exact tick
                // depends on pixel rounding. It must have left the line's own tick; 20 ticks are
                // enough for the move of about 6 and too few to reach the other marker, at least
                // 50 away.
                if (m.position != c.tick && std::abs(m.position - c.tick) < 20) {
                    EXPECT_EQ(m.type, c.type) << c.what;
                    found = true;
                }
            }
            EXPECT_TRUE(found) << c.what;
        }
    }
}

TEST(BeatStripElems, EscapeReturnsAMovedMarkerAndKeepsAnInsertedOne)
{
    {
        StripScene s;
        s.setTimeZoom(2.0);
        const int steps = s.stepCount();
        const QPoint from = s.stripAt(450);
        s.hoverAt(s.strip, from);
        s.press(s.strip, from);
        s.dragTo(s.strip, from + QPoint(40, 0));
        // Makes sure the drag had an effect, about 20 ticks here; otherwise finding 450 again
        // after the cancel would prove nothing.
        ASSERT_NE(s.markers().at(1).position, 450);
        // The drag is cancelled through the manager directly, without a key event.
        s.strip->objManager()->cancelTracking();
        EXPECT_FALSE(s.strip->objManager()->isTracking());
        EXPECT_EQ(s.markers().at(1).position, 450);
        EXPECT_EQ(s.stepCount(), steps); // nothing changed, nothing filed
    }
    {
        StripScene s;
        s.setTimeZoom(2.0);
        const int steps = s.stepCount();
        const QPoint from = s.stripAt(350);
        s.hoverAt(s.strip, from);
        // The press inserts at this tick and the drag then moves the marker on by about 20 ticks.
        // Cancelling takes back the move but not the insertion, so the marker returns here and its
        // one step is filed.
        const int tick = ObjBeatElems::hoverData(s.strip->objManager()->hover()).index;
        s.press(s.strip, from);
        s.dragTo(s.strip, from + QPoint(40, 0));
        s.strip->objManager()->cancelTracking();
        ASSERT_EQ(s.markers().size(), 3);
        // Index 1, because a marker near 350 sorts between those at 200 and 450.
        EXPECT_EQ(s.markers().at(1).position, tick);
        EXPECT_EQ(s.stepCount(), steps + 1);
        EXPECT_EQ(s.lastStep(), QStringLiteral("Schlagmarke einfügen"));
    }
}

TEST(BeatStripElems, ShiftSelectsARangeCtrlTogglesNeitherDrags)
{
    StripScene s(4, 4, { { 100, 0 }, { 300, 1 }, { 500, 0 }, { 700, 1 }, { 900, 0 } });
    struct Case { QVector<int> before; int clicked; Qt::KeyboardModifiers mods; QVector<int> after; };
    // Shift adds the run from the clicked marker to the nearest selected one and keeps the rest:
    // with 1 and 3 selected, a click on 4 gives 1, 3, 4 and does not fill in 2. Ctrl adds or
    // removes just the clicked marker. The lists are expected in ascending order.
    const Case cases[] = {
        { { 1 }, 3, Qt::ShiftModifier, { 1, 2, 3 } },
        { { 2, 3 }, 0, Qt::ShiftModifier, { 0, 1, 2, 3 } },
        { { 1, 3 }, 4, Qt::ShiftModifier, { 1, 3, 4 } },
        { { 1, 3 }, 2, Qt::ControlModifier, { 1, 2, 3 } },
        { { 1, 3 }, 3, Qt::ControlModifier, { 1 } },
        { {}, 4, Qt::ControlModifier, { 4 } },
        { {}, 2, Qt::NoModifier, { 2 } },
    };
    for (const Case& c : cases) {
        s.select(c.before);
        const int steps = s.stepCount();
        const QPoint p = s.stripAt(s.markers().at(c.clicked).position);
        s.hoverAt(s.strip, p);
        s.press(s.strip, p, c.mods);
        EXPECT_EQ(s.selected(), c.after) << c.clicked << " " << int(c.mods);
        // A press with a modifier changes the selection and starts no drag; a plain press selects
        // the marker and begins tracking. None of them files a step, as selecting is no document
        // change.
        EXPECT_EQ(s.strip->objManager()->isTracking(), c.mods == Qt::NoModifier) << c.clicked;
        s.release(s.strip, p);
        EXPECT_EQ(s.stepCount(), steps);
    }
    // A left click on empty strip (outside the triangle band) clears it.
    s.select({ 1, 2 });
    // The height matters here: tick 600 is 100 ticks from the markers at 500 and 700, so a press
    // inside the triangle band would insert a marker instead of clearing the selection.
    const QPoint empty(s.beats()->xOf(600), 38);
    s.hoverAt(s.strip, empty);
    s.press(s.strip, empty);
    s.release(s.strip, empty);
    EXPECT_TRUE(s.view->selection().isEmpty());
}

TEST(BeatStripElems, ContextMenuOffersTheMarkerCommands)
{
    // Drops the stored settings under this key before the Gui is built, so that values left from
    // an earlier run do not shape it.
    QSettings().remove(QStringLiteral("gui"));
    auto kernel = std::make_unique<Kernel>();
    auto gui = std::make_unique<Gui>();
    gui->setWizardMode(false);
    ASSERT_NE(gui->editManager(), nullptr);
    {
        // The scene has its own block so that its view is destroyed before the Gui and the Kernel,
        // which are then released in the reverse order of their creation.
        StripScene s;
        s.select({ 1 });
        const QPoint p = s.stripAt(200);
        s.hoverAt(s.strip, p);
        QStringList texts;
        // Queued before the event is sent, because a menu that runs its own event loop keeps
        // sendEvent from returning until it is closed. The timer fires inside that loop, notes the
        // entries and closes the menu; otherwise processEvents below lets it run.
        QTimer::singleShot(0, [&texts] {
            QWidget* popup = QApplication::activePopupWidget();
            if (auto* menu = qobject_cast<QMenu*>(popup)) {
                for (QAction* a : menu->actions())
                    texts.append(a->isSeparator() ? QStringLiteral("|") : a->text());
                menu->close();
            }
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, s.strip->mapToGlobal(p));
        QApplication::sendEvent(s.strip, &e);
        QApplication::processEvents();
        EditManager* edit = gui->editManager();
        QStringList expected;
        // The edit dock's switch comes first while the dock is hidden.
        if (texts.value(0) != edit->action(4)->text()) {
            expected << texts.value(0) << QStringLiteral("|");
        }
        expected << edit->action(4)->text() << edit->action(5)->text() << QStringLiteral("|")
                 << edit->action(26)->text();
        EXPECT_EQ(texts, expected);
        // The clicked marker, not among the selected, became the selection.
        EXPECT_EQ(s.selected(), QVector<int>({ 0 }));
        // Off a marker the strip offers no menu of its own.
        const QPoint off = s.stripAt(700);
        s.hoverAt(s.strip, off);
        // The event still carries the position over the marker at 200, yet no menu is expected:
        // what counts is the hover, which has moved to tick 700.
        EXPECT_FALSE(s.beats()->contextMenu(&e));
    }
    gui.reset();
    kernel.reset();
}

TEST(BeatStripElems, HoverSetsTheLightingLine)
{
    StripScene s;
    s.setTimeZoom(2.0);
    struct Case { QWidget* host; QPoint at; double time; bool thick; const char* what; };
    // Seconds per tick, 0.01 in this scene, so the marker at 450 must light 4.5 s. A case time of
    // -1 means that the tick is to be taken from the hover.
    const double tick = s.doc->sampleToTime(1);
    const Case cases[] = {
        { s.strip, s.stripAt(450), 450 * tick, true, "a marker on the strip" },
        { s.strip, s.stripAt(350), -1.0, false, "an insert position on the strip" },
        { s.carpet(), s.carpetAt(100), 100 * tick, true, "a beat line on the carpet" },
        { s.carpet(), s.carpetAt(200), 200 * tick, true, "a marked bar line on the carpet" },
    };
    for (const Case& c : cases) {
        s.hoverAt(c.host, c.at);
        if (c.time >= 0.0) {
            EXPECT_NEAR(s.view->lightingTime(), c.time, 1e-9) << c.what;
        } else {
            // The insert position's own tick, thin.
            const int at = ObjBeatElems::hoverData(s.strip->objManager()->hover()).index;
            EXPECT_NEAR(s.view->lightingTime(), at * tick, 1e-9) << c.what;
        }
        EXPECT_EQ(s.view->lightingTimeThick(), c.thick) << c.what;
        // Leaving the widget must switch the line off, to exactly -1, which also gives the next
        // case a clean start.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.host, &leave);
        EXPECT_EQ(s.view->lightingTime(), -1.0) << c.what;
    }
}

TEST(BeatStripElems, CarpetDrawsRevealedBeatsAndFittingBarNumbers)
{
    // 60 seconds at full zoom-out (zoom 0 here): a bar of two seconds is
    // about 30 pixels, too narrow for its number; at a pixel a tick (zoom 1)
    // the numbers show.
    struct Case { int num; int den; double zoom; bool numbers; };
    // A bar is 50 ticks times the numerator: at zoom 1 about 200 pixels in 4/4 and 150 in 3/8.
    // Fitting 6000 ticks into the carpet shrinks both to roughly a sixth or less. A zoom of 0 is
    // replaced below by that fitting zoom.
    const Case cases[] = { { 4, 4, 0.0, false }, { 4, 4, 1.0, true }, { 3, 8, 0.0, false }, { 3, 8, 1.0, true } };
    for (const Case& c : cases) {
        StripScene s(c.num, c.den, beatstrips::twoMarkers(), 6000);
        // Full zoom-out: the whole piece just fills the carpet (the bar
        // zooms out further, leaving the rest of the carpet empty).
        const ScrollZoomWidget* time = s.view->scrollZoomWidget(RecogView::ZoomTime);
        // Pixels per tick at which the whole time range fills the axis; the absolute value makes
        // the result independent of the axis direction.
        const double whole = time->clientPixels() / std::abs(time->totalX1() - time->totalX0());
        s.setTimeZoom(c.zoom > 0.0 ? c.zoom : whole);
        const QVector<PaintItem> items = paintOf(s.lines(), s.carpet());
        const int texts = countKind(items, PaintItem::Text);
        EXPECT_EQ(texts > 0, c.numbers) << c.num << "/" << c.den << " zoom " << c.zoom << " bar pixels "
                                        << s.lines()->xOf(50 * c.num) - s.lines()->xOf(0) << " min zoom "
                                        << whole;
        // Every number drawn has its box left of the next bar's line.
        const BeatTable& bt = s.doc->beatTable();
        int boxes = 0;
        // Steps from downbeat to downbeat, as the scene starts a bar every num beats, and stops at
        // the carpet's right edge. The fitting rule asked here must agree with the texts actually
        // painted above.
        for (int j = 0; j < bt.beats.size(); j += c.num) {
            if (s.lines()->xOf(bt.beats.at(j).position) > s.carpet()->width())
                break;
            boxes += s.lines()->barNumberFits(j, 20) ? 1 : 0;
        }
        EXPECT_EQ(boxes > 0, c.numbers);
    }
    // Revealed beats only: the line rectangles drawn follow beatsShown.
    StripScene s;
    s.setTimeZoom(1.0);
    RecogViewSettings settings = s.view->viewSettings();
    // Without the bar numbers nothing painted for them can enter the line count.
    settings.barNumbers = false;
    s.view->setViewSettings(settings);
    // The scene has 1000 ticks and so 20 beats, from 0 to 950. INT_MAX must show them all, 5 gives
    // five lines, and both 0 and -1 give none.
    for (int shown : { INT_MAX, 5, 0, -1 }) {
        RecogViewAnimSettings anim = s.view->animSettings();
        anim.beatsShown = shown;
        s.view->setAnimSettings(anim);
        const QVector<PaintItem> items = paintOf(s.lines(), s.carpet());
        const int lines = countLines(items, s.carpet()->clientRect().height());
        if (shown == INT_MAX)
            EXPECT_EQ(lines, s.doc->beatTable().beats.size());
        else
            EXPECT_EQ(lines, std::max(0, shown)) << shown;
    }
}

TEST(BeatStripElems, StripShowsTheHintOnlyWithoutMarkersAndUnhovered)
{
    StripScene s(4, 4, {});
    EXPECT_GT(countKind(paintOf(s.beats(), s.strip), PaintItem::Text), 0);
    s.hoverAt(s.strip, s.stripAt(500));
    ASSERT_TRUE(s.beats()->hovered);
    const QVector<PaintItem> hovered = paintOf(s.beats(), s.strip);
    EXPECT_EQ(countKind(hovered, PaintItem::Text), 0);
    // The insert preview: a bar-line marker at 0.7.
    bool preview = false;
    // Fill and shape alone would also fit a real bar-line marker; the opacity of 0.7 identifies
    // the preview.
    for (const PaintItem& it : hovered)
        preview = preview || (it.kind == PaintItem::Polygon && it.filledWith(kBar) && std::abs(it.opacity - 0.7) < 1e-6);
    EXPECT_TRUE(preview);
    StripScene marked;
    EXPECT_EQ(countKind(paintOf(marked.beats(), marked.strip), PaintItem::Text), 0);
    // Both marker types drawn with their fills.
    const QVector<PaintItem> items = paintOf(marked.beats(), marked.strip);
    // One of each, from the bar-line marker at 200 and the any-beat marker at 450. A second blue
    // triangle would mean that a preview is drawn without a hover.
    EXPECT_EQ(countFilled(items, kBar, PaintItem::Polygon), 1);
    EXPECT_EQ(countFilled(items, QColor(0xea, 0xea, 0xea), PaintItem::Polygon), 1);
}

TEST(BeatStripElems, OtherDocumentChangesLeaveTheStripAlone)
{
    StripScene s;
    s.hoverAt(s.strip, s.stripAt(450));
    ASSERT_TRUE(s.beats()->hovered);
    // Pending repaints from the hover have to run before the count is taken, or they would be
    // charged to the signal sent next.
    QApplication::processEvents();
    const int paints = s.strip->paintCount();
    // The signal is emitted by hand without changing the document, so the reaction depends on the
    // kind of change alone: for tones the hover stays and nothing is repainted, for beats the
    // hover is dropped.
    emit s.doc->si_changed(RecogDoc::ChangedTones);
    QApplication::processEvents();
    EXPECT_TRUE(s.beats()->hovered);
    EXPECT_EQ(s.strip->paintCount(), paints);
    emit s.doc->si_changed(RecogDoc::ChangedBeats);
    QApplication::processEvents();
    EXPECT_FALSE(s.beats()->hovered);
}
