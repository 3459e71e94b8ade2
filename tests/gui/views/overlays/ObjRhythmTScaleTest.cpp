// The rhythm time scale: which bands and lines it paints for a state, on
// the tone carpet and (variant 1) on a lane host, and the bar it shows for
// the hovered empty carpet.

#include "OverlayTestView.h"

#include "document/RecogDoc.h"
#include "recog/BeatTable.h"
#include "views/overlays/ObjRhythmTScale.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace rhythmscaleoverlaytest {

using overlaypaint::PaintItem;
using overlaypaint::PaintRecorder;
using overlaytest::OverlayView;

const QColor kRasterLine(QStringLiteral("#a0000000"));
const QColor kRuler(QStringLiteral("#666666"));

struct Painted
{
    QVector<QLineF> raster;  // dotted raster lines
    QVector<QLineF> rulers;  // horizontal base lines
    QVector<QLineF> ticks;   // vertical ruler ticks
    int items = 0;
};

Painted paintedScale(const PaintRecorder& rec)
{
    Painted out;
    for (const PaintItem& it : rec.items()) {
        ++out.items;
        if (it.kind != PaintItem::Line)
            continue;
        if (it.strokedWith(kRasterLine) && it.pen.style() == Qt::DotLine)
            out.raster.append(it.line);
        else if (it.strokedWith(kRuler) && it.pen.capStyle() == Qt::FlatCap)
            (it.line.dy() == 0 ? out.rulers : out.ticks).append(it.line);
    }
    return out;
}

// The scale of the carpet alone, both layers.
Painted carpetScale(const OverlayView& v)
{
    PaintRecorder rec(v.carpet->size());
    QPainter p(&rec);
    ObjRhythmTScale* scale = v.carpet->objRhythmTScale();
    scale->paintScale(&p, v.carpet->rect(), 0);
    scale->paintScale(&p, v.carpet->rect(), 1);
    p.end();
    return paintedScale(rec);
}

CFraction frac(int n, int d)
{
    return CFraction(n, d);
}

struct BandCase
{
    const char* name;
    bool tripletRaster;
    QVector<CFraction> marks;
    CFraction to;
    int rulers;            // bands drawn
    QVector<CFraction> top; // marks drawn in the top (triplet) band
};

TEST(RhythmTScale, BandsFollowTheRasterAndThePositions)
{
    const QVector<CFraction> straight = { frac(0, 1), frac(1, 8), frac(1, 4), frac(1, 2) };
    const QVector<BandCase> cases = {
        { "straight positions: bottom band only", false, straight, frac(1, 1), 1, {} },
        { "a third adds the top band, where it is drawn", false, straight + QVector<CFraction>{ frac(1, 3) },
          frac(1, 1), 2, { frac(1, 3) } },
        { "the triplet raster draws both bands", true, straight, frac(1, 1), 2, {} },
        { "a range ending at 0 draws nothing", true, straight, frac(0, 1), 0, {} },
    };
    OverlayView v;
    ObjRhythmTScale* scale = v.carpet->objRhythmTScale();
    const QRect c = v.carpet->clientRect();
    const double bottom = c.top() + c.height();
    for (const BandCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        RecogViewSettings s = v.view->viewSettings();
        s.raster = RhythmRaster(8, bc.tripletRaster);
        v.view->setViewSettings(s);
        RhythmTScaleState st;
        st.onTones = true;
        st.from = frac(0, 1);
        st.to = bc.to;
        st.marks = bc.marks;
        v.view->setRhythmTScaleState(st);
        const Painted painted = carpetScale(v);
        EXPECT_EQ(painted.rulers.size(), bc.rulers);
        if (bc.rulers == 0) {
            EXPECT_EQ(painted.items, 0);
            continue;
        }
        // Every mark once, in its band, at its column; without pitches the
        // lines are 20 pixels long.
        ASSERT_EQ(painted.raster.size(), bc.marks.size());
        for (const QLineF& l : painted.raster) {
            bool found = false;
            for (const CFraction& m : bc.marks) {
                if (std::fabs(l.x1() - (scale->xOf(m) + 0.5)) > 1e-9)
                    continue;
                found = true;
                const bool topBand = bc.top.contains(m);
                EXPECT_DOUBLE_EQ(l.y1(), topBand ? int(c.top()) : int(bottom)) << m.toDouble();
                EXPECT_DOUBLE_EQ(l.y2(), topBand ? int(c.top()) + 20 : int(bottom) - 20) << m.toDouble();
            }
            EXPECT_TRUE(found) << l.x1();
        }
        // Ticks on the raster: the beats thick and 9 pixels long.
        int beats = 0;
        for (const QLineF& t : painted.ticks)
            beats += t.length() == 9 ? 1 : 0;
        EXPECT_GE(beats, 4);
    }
    // The lane's scale is not drawn on the carpet.
    RhythmTScaleState lane;
    lane.onHarmonies = true;
    lane.marks = straight;
    v.view->setRhythmTScaleState(lane);
    EXPECT_EQ(carpetScale(v).items, 0);
}

TEST(RhythmTScale, LaneVariantSkipsLinesInsideHarmonies)
{
    OverlayView v;
    RecogHarmony h;
    h.begin = frac(1, 4);
    h.end = frac(3, 4);
    v.doc->harmonies().harmonies = { h };
    v.doc->harmonies().resort();
    // The lane's host: a bare client on the view's time axis.
    ScrollZoomClientWidget lane(v.time, nullptr);
    lane.resize(v.carpet->width(), 60);
    ObjRhythmTScale scale(v.view.get(), 1, &lane);
    RhythmTScaleState st;
    st.onHarmonies = true;
    st.from = frac(0, 1);
    st.to = frac(1, 1);
    st.marks = { frac(0, 1), frac(1, 4), frac(1, 2), frac(3, 4), frac(1, 1) };
    st.highlights = { frac(1, 2) };
    v.view->setRhythmTScaleState(st);

    PaintRecorder rec(lane.size());
    QPainter p(&rec);
    scale.paintScale(&p, lane.rect(), 1);
    p.end();
    const Painted painted = paintedScale(rec);
    QVector<double> xs;
    for (const QLineF& l : painted.raster) {
        xs.append(l.x1());
        const QRect c = lane.clientRect();
        EXPECT_DOUBLE_EQ(l.y1(), int(c.top() + c.height()));
        EXPECT_DOUBLE_EQ(l.y2(), c.top());
    }
    const QVector<double> expected = { scale.xOf(frac(0, 1)) + 0.5, scale.xOf(frac(3, 4)) + 0.5,
                                       scale.xOf(frac(1, 1)) + 0.5 };
    EXPECT_EQ(xs, expected);
    // No ruler and no emphasised lines on the lane.
    EXPECT_TRUE(painted.rulers.isEmpty());
    EXPECT_TRUE(painted.ticks.isEmpty());
}

TEST(RhythmTScale, HoveringEmptyCarpetShowsTheBarUnderTheMouse)
{
    OverlayView v;
    ObjRhythmTScale* scale = v.carpet->objRhythmTScale();
    // Empty carpet: 5 s, pitch 80 (no tone there).
    const QPoint pos = v.at(5.0, 80.0);
    ASSERT_TRUE(v.view->isEditInputActive());
    v.move(pos);
    ASSERT_EQ(v.manager->hoveredObj(), scale);
    const RhythmTScaleState st = v.view->rhythmTScaleState();
    const BeatTable& beats = v.doc->beatTable();
    const CFraction r = CFraction::fromDouble(beats.timeToRhythmT(5.0));
    EXPECT_TRUE(st.onTones);
    EXPECT_FALSE(st.onHarmonies);
    EXPECT_EQ(st.from, beats.floorToBar(r));
    EXPECT_EQ(st.to, st.from + beats.musicTime.toFraction());
    const int pitch = int(std::floor(v.view->yToPitch(pos.y()) + 0.5));
    EXPECT_EQ(st.pitchLow, pitch);
    EXPECT_EQ(st.pitchHigh, pitch);
    EXPECT_FALSE(st.marks.isEmpty());
    EXPECT_EQ(scale->statusText(v.manager->hover()), QStringLiteral("Klicken, um Toncursor zu versetzen"));

    // The carpet paints the scale: the raster lines reach the top of the
    // hovered pitch row.
    PaintRecorder rec(v.carpet->size());
    v.render(rec);
    const Painted painted = paintedScale(rec);
    ASSERT_EQ(painted.raster.size(), st.marks.size());
    for (const QLineF& l : painted.raster)
        EXPECT_DOUBLE_EQ(l.y2(), std::floor(v.view->pitchToY(pitch + 0.5)));

    // Leaving hides it again.
    v.manager->leave();
    EXPECT_FALSE(v.view->rhythmTScaleState().onTones);

    // Without editing (display mode 0) the scale is never hit.
    v.view->setDisplayMode(RecogView::DisplayBeats);
    ASSERT_FALSE(v.view->isEditInputActive());
    EXPECT_TRUE(scale->hitTest(pos).isEmpty());
    v.move(pos + QPoint(3, 0));
    EXPECT_NE(v.manager->hoveredObj(), scale);
    EXPECT_FALSE(v.view->rhythmTScaleState().onTones);
}

} // namespace rhythmscaleoverlaytest
