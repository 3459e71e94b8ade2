// The tone boxes on the real tone carpet of a transcription view: hit test
// (borders against boxes, stripes, narrow tones), the press table, status
// text, cursors, the tones inside a rectangle and the hover's lit tone.

#include "OverlayTestScene.h"

#include "notes/NoteLib.h"
#include "tools/GuiTools.h"

#include "Wait.h"

#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace objtonestest {

using overlaytest::OverlayScene;

// The best hit of the tone boxes at a point, as the manager picks it (the
// smallest distance, ties to the later one).
bool bestHit(ObjTones* obj, QPoint p, ObjHoverInfo& best)
{
    const QVector<ObjHoverInfo> hits = obj->hitTest(p);
    if (hits.isEmpty())
        return false;
    best = hits.first();
    for (const ObjHoverInfo& h : hits) {
        if (h.distance <= best.distance)
            best = h;
    }
    return true;
}

ObjTonesHD hd(const ObjHoverInfo& h)
{
    return ObjTonesHD::fromVariant(h.data);
}

} // namespace objtonestest

using objtonestest::OverlayScene;

TEST(ObjTones, HoverDataIsARegisteredValue)
{
    ObjTones::registerMetaType();
    EXPECT_EQ(QMetaType::type("ObjTonesHD"), qMetaTypeId<ObjTonesHD>());
    ObjTonesHD a;
    a.kind = 2;
    a.voice = 1;
    a.tone = 3;
    EXPECT_EQ(ObjTonesHD::fromVariant(a.toVariant()), a);
    EXPECT_EQ(a.toVariant(), a.toVariant());
    ObjTonesHD b = a;
    b.value = 1;
    EXPECT_NE(a.toVariant(), b.toVariant());
    const ObjTonesHD def = ObjTonesHD::fromVariant(QVariant(42));
    EXPECT_EQ(def, ObjTonesHD());
    EXPECT_EQ(def.voice, -1);
    EXPECT_EQ(def.tone, -1);
    const ObjHoverInfo ins = ObjTones::insertedToneHover(1, 2, -1);
    EXPECT_EQ(ins.distance, 100);
    EXPECT_EQ(objtonestest::hd(ins).kind, 3);
    EXPECT_EQ(objtonestest::hd(ins).value, -1);
}

TEST(ObjTones, BordersWinNearTheEdgesBoxesInside)
{
    OverlayScene s;
    // Tone 67 of voice 0 (1/2 to 1): a wide box.
    const QRect r = s.rect(0, 2);
    ASSERT_GT(r.width(), 40);
    const int y = r.center().y();
    struct Case {
        const char* what;
        int x;
        int kind;
        int distance; // 0: at least 201
    };
    const Case cases[] = {
        { "3 pixels inside the left edge: the left border", r.left() + 3, 1, 97 },
        { "on the left edge", r.left(), 1, 100 },
        { "3 pixels left of the box: the left border", r.left() - 3, 1, 103 },
        { "6 pixels inside: the box", r.left() + 6, 0, 0 },
        { "in the middle: the box", r.center().x(), 0, 0 },
        { "3 pixels inside the right end: the right border", r.left() + r.width() - 3, 2, 97 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjHoverInfo best;
        ASSERT_TRUE(objtonestest::bestHit(s.tones(), QPoint(c.x, y), best));
        const ObjTonesHD h = objtonestest::hd(best);
        EXPECT_EQ(h.kind, c.kind);
        EXPECT_EQ(h.voice, 0);
        EXPECT_EQ(h.tone, 2);
        if (c.distance)
            EXPECT_EQ(best.distance, c.distance);
        else
            EXPECT_GE(best.distance, 201);
    }
    // Above and below the row nothing of this tone.
    ObjHoverInfo best;
    if (objtonestest::bestHit(s.tones(), QPoint(r.center().x(), r.top() - 1), best)) {
        EXPECT_FALSE(objtonestest::hd(best).voice == 0 && objtonestest::hd(best).tone == 2);
    }
    // Without editing (display mode 0) only the box is offered.
    s.view->setDisplayMode(RecogView::DisplayBeats);
    s.select({ RecogSelTone(0, 2) });
    const QVector<ObjHoverInfo> hits = s.tones()->hitTest(QPoint(r.left() + 3, y));
    for (const ObjHoverInfo& h : hits)
        EXPECT_EQ(objtonestest::hd(h).kind, 0);
}

TEST(ObjTones, SelectedBordersOnlyWhenAllSelectedShareThem)
{
    OverlayScene s;
    const QRect r = s.rect(0, 2); // 67 from 1/2 to 1
    const QPoint nearLeft(r.left() + 3, r.center().y());
    const QPoint nearRight(r.left() + r.width() - 3, r.center().y());
    struct Case {
        const char* what;
        QVector<RecogSelTone> sel;
        int leftKind, rightKind;
    };
    const Case cases[] = {
        { "unselected: both borders", {}, 1, 2 },
        { "selected alone: both borders", { RecogSelTone(0, 2) }, 1, 2 },
        // 72@1-2 begins where 67 ends: neither begins nor ends together.
        { "with a tone of other begin and end: only the box", { RecogSelTone(0, 2), RecogSelTone(0, 3) }, 0, 0 },
        // 48@0-1 ends with 67 but begins earlier.
        { "with a tone of the same end: right border only", { RecogSelTone(0, 2), RecogSelTone(2, 0) }, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.select(c.sel);
        ObjHoverInfo best;
        ASSERT_TRUE(objtonestest::bestHit(s.tones(), nearLeft, best));
        EXPECT_EQ(objtonestest::hd(best).kind, c.leftKind);
        ASSERT_TRUE(objtonestest::bestHit(s.tones(), nearRight, best));
        EXPECT_EQ(objtonestest::hd(best).kind, c.rightKind);
    }
}

TEST(ObjTones, StripesSplitHitsAndNarrowTonesStayOnePixel)
{
    // Two voices at the same pitch overlapping: 72 of voice 0 (1 to 2) and
    // of voice 1 (3/2 to 5/2) share the row in two stripes.
    OverlayScene s;
    const QRect a = s.rect(0, 3);
    const QRect b = s.rect(1, 1);
    EXPECT_EQ(s.view->toneStripe(0, 3, false).count, 2);
    EXPECT_LT(a.top(), b.top());
    EXPECT_LE(a.top() + a.height(), b.top() + 1);
    // In the overlap, the upper half hits voice 0, the lower voice 1.
    const int x = std::max(a.left(), b.left()) + 10;
    ObjHoverInfo best;
    ASSERT_TRUE(objtonestest::bestHit(s.tones(), QPoint(x, a.top()), best));
    EXPECT_EQ(objtonestest::hd(best).voice, 0);
    ASSERT_TRUE(objtonestest::bestHit(s.tones(), QPoint(x, b.top() + b.height() - 1), best));
    EXPECT_EQ(objtonestest::hd(best).voice, 1);

    // A tone far shorter than a pixel is one pixel wide, and hit there.
    OverlayScene n(QStringLiteral("staves treble\nvoice 0: 60@0-1 64@1-2\n"));
    n.doc->result().tones[0][1].endSample = n.doc->result().tones[0][1].beginSample + 1;
    n.doc->result().updateIndices(-1, true, true);
    const QRect narrow = n.rect(0, 1);
    EXPECT_EQ(narrow.width(), 1);
    const QVector<ObjHoverInfo> hits = n.tones()->hitTest(QPoint(narrow.left(), narrow.center().y()));
    const bool boxHit = std::any_of(hits.begin(), hits.end(), [](const ObjHoverInfo& h) {
        return objtonestest::hd(h).kind == 0 && objtonestest::hd(h).tone == 1;
    });
    EXPECT_TRUE(boxHit);
}

TEST(ObjTones, TonesInRectTakesWhollyInsideBoxesOfShownVoices)
{
    OverlayScene s;
    const QRect a = s.rect(0, 2);
    const QRect b = s.rect(0, 3);
    const QRectF both = QRectF(a.united(b)).adjusted(-1, -1, 1, 1);
    QVector<RecogSelTone> in = ObjTones::tonesInRect(s.view.get(), both);
    EXPECT_TRUE(in.contains(RecogSelTone(0, 2)));
    EXPECT_TRUE(in.contains(RecogSelTone(0, 3)));
    EXPECT_TRUE(std::is_sorted(in.begin(), in.end()));
    for (const RecogSelTone& t : in)
        EXPECT_TRUE(both.contains(QRectF(s.rect(t.voice, t.index))));
    // One pixel short of a box leaves it out.
    in = ObjTones::tonesInRect(s.view.get(), QRectF(a).adjusted(1, -1, 1, 1));
    EXPECT_FALSE(in.contains(RecogSelTone(0, 2)));
    EXPECT_TRUE(ObjTones::tonesInRect(s.view.get(), QRectF()).isEmpty());
    // A voice filtered out is not taken.
    RecogViewSettings v = s.view->viewSettings();
    v.voiceSel = VoiceSel(VoiceSel::Custom, { false, true, true });
    s.view->setViewSettings(v);
    in = ObjTones::tonesInRect(s.view.get(), both);
    EXPECT_FALSE(in.contains(RecogSelTone(0, 2)));
}

TEST(ObjTones, StatusTextsAndCursors)
{
    OverlayScene s;
    ObjTonesHD h;
    h.voice = 0;
    h.tone = 2; // 67
    const ObjHoverInfo box(300, h.toVariant());
    const QString ctrl = keySequenceText(Qt::ControlModifier);
    const QString shift = keySequenceText(Qt::ShiftModifier);
    const QString expected = QStringLiteral("Stimme: ") + s.doc->voiceTable().voiceName(0)
        + QStringLiteral(", Tonhöhe: ") + VezEdaviv::NoteLib::noteName(67, 2) + QStringLiteral(" (67).  ")
        + QStringLiteral("Mehrere Töne markieren mit %1- oder %2-Taste. Ziehen zum Verschieben. Mit %1-Taste "
                         "ziehen zum Kopieren.")
              .arg(ctrl, shift);
    EXPECT_EQ(s.tones()->statusText(box), expected);
    QCursor c;
    EXPECT_TRUE(s.tones()->cursor(box, c));
    EXPECT_EQ(c.shape(), Qt::PointingHandCursor);
    for (int kind : { 1, 2, 3 }) {
        h.kind = kind;
        const ObjHoverInfo border(100, h.toVariant());
        EXPECT_EQ(s.tones()->statusText(border), QStringLiteral("Ziehen, um die Tongrenzen zu verschieben."));
        EXPECT_TRUE(s.tones()->cursor(border, c));
        EXPECT_EQ(c.shape(), Qt::SizeHorCursor);
    }
    // Without editing a box has no cursor of its own.
    s.view->setDisplayMode(RecogView::DisplayBeats);
    EXPECT_FALSE(s.tones()->cursor(box, c));
}

namespace objtonespainttest {

// A paint device that records what is drawn on it: rectangles, polygons
// and paths with the brush, pen and opacity they were drawn with.
struct Drawn
{
    enum Kind { Rect, Polygon, Path, Line } kind;
    QRectF bounds;
    QColor brush; // invalid: no brush
    QColor pen;   // invalid: no pen
    double opacity;
};

class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyOpacity)
            m_opacity = state.opacity();
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(Drawn::Rect, QRectF(rects[i]));
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(Drawn::Rect, rects[i]);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        add(Drawn::Polygon, QPolygonF(QVector<QPointF>(points, points + count)).boundingRect());
    }
    void drawPath(const QPainterPath& path) override { add(Drawn::Path, path.boundingRect()); }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            add(Drawn::Line, QRectF(lines[i].p1(), lines[i].p2()));
            penWidth = m_pen.widthF();
        }
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    QVector<Drawn> drawn;
    double penWidth = 0.0;

private:
    void add(Drawn::Kind kind, const QRectF& bounds)
    {
        const QColor brush = m_brush.style() == Qt::NoBrush ? QColor() : m_brush.color();
        const QColor pen = m_pen.style() == Qt::NoPen ? QColor() : m_pen.color();
        drawn.append(Drawn{ kind, bounds, brush, pen, m_opacity });
    }
    QBrush m_brush;
    QPen m_pen;
    double m_opacity = 1.0;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QVector<Drawn>& drawn() { return m_engine.drawn; }
    double penWidth() const { return m_engine.penWidth; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 1000;
        case PdmHeight: return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    mutable RecordingEngine m_engine;
};

QVector<Drawn> paintTones(const OverlayScene& s)
{
    RecordingDevice device;
    {
        QPainter p(&device);
        s.tones()->paint(&p, s.carpet()->clientRect());
    }
    return device.drawn();
}

} // namespace objtonespainttest

TEST(ObjTones, PaintPassesAndTheMouseFade)
{
    using objtonespainttest::Drawn;
    OverlayScene s;
    s.view->setIntensity(RecogView::IntensTones, 0.4, false);
    const QColor voice0 = s.doc->voiceTable().voiceColors().value(0);
    const QColor outline(0, 0, 0, 0xc0);
    const QRectF box02(s.rect(0, 2));
    const QRectF box03(s.rect(0, 3));
    const auto count = [](const QVector<Drawn>& d, Drawn::Kind kind, const QRectF& r) {
        return std::count_if(d.begin(), d.end(), [&](const Drawn& x) { return x.kind == kind && x.bounds == r; });
    };

    // Every tone in sight: a fill at the tone intensity, an outline at full
    // opacity and an onset triangle at twice the intensity.
    QVector<Drawn> d = objtonespainttest::paintTones(s);
    const auto fill02 = std::find_if(d.begin(), d.end(), [&](const Drawn& x) {
        return x.kind == Drawn::Rect && x.bounds == box02 && !x.pen.isValid();
    });
    ASSERT_NE(fill02, d.end());
    EXPECT_EQ(fill02->brush.rgb(), voice0.rgb());
    EXPECT_DOUBLE_EQ(fill02->opacity, 0.4);
    const auto outline02 = std::find_if(d.begin(), d.end(), [&](const Drawn& x) {
        return x.kind == Drawn::Rect && x.bounds == box02 && x.pen.isValid();
    });
    ASSERT_NE(outline02, d.end());
    EXPECT_EQ(outline02->pen, outline);
    EXPECT_FALSE(outline02->brush.isValid());
    EXPECT_DOUBLE_EQ(outline02->opacity, 1.0);
    const auto onset02 = std::find_if(d.begin(), d.end(), [&](const Drawn& x) {
        return x.kind == Drawn::Polygon && std::abs(x.bounds.left() - (box02.left() + 0.5)) < 1e-9
            && std::abs(x.bounds.top() - (box02.top() + 0.5)) < 1e-9;
    });
    ASSERT_NE(onset02, d.end());
    EXPECT_DOUBLE_EQ(onset02->opacity, 0.8);
    EXPECT_EQ(count(d, Drawn::Rect, box03), 2);

    // Shown only while the mouse moves, and faded out: only the selected
    // and the lit tones, fills at the intensity and outlines at full.
    RecogViewSettings v = s.view->viewSettings();
    v.onlyOnMouseMove = true;
    s.view->setViewSettings(v);
    s.view->setMouseFadeOpacity(0.0);
    s.select({ RecogSelTone(0, 2) });
    const QColor light(0, 0, 0, 0x20);
    s.view->setLightingTones({ RecogSelTone(2, 0) }, light);
    d = objtonespainttest::paintTones(s);
    const QRectF box20(s.rect(2, 0));
    EXPECT_EQ(count(d, Drawn::Rect, box02), 2);
    EXPECT_EQ(count(d, Drawn::Rect, box20), 2);
    EXPECT_EQ(count(d, Drawn::Rect, box03), 0);
    EXPECT_EQ(count(d, Drawn::Rect, QRectF(s.rect(1, 0))), 0);
    for (const Drawn& x : d) {
        if (x.kind == Drawn::Rect && x.bounds == box02)
            EXPECT_DOUBLE_EQ(x.opacity, x.pen.isValid() ? 1.0 : 0.4);
    }
    // The lit tone last, enlarged, in the lighting colour.
    const QRectF lit(ObjTones::toneRect(s.view.get(), 2, 0, false, true));
    ASSERT_FALSE(d.isEmpty());
    EXPECT_EQ(d.last().bounds, lit);
    EXPECT_EQ(d.last().brush, light);

    // Tones of a hidden voice are not drawn unless selected.
    v.onlyOnMouseMove = false;
    v.voiceSel = VoiceSel(VoiceSel::Custom, { false, true, true });
    s.view->setViewSettings(v);
    s.view->setLightingTones({}, light);
    d = objtonespainttest::paintTones(s);
    EXPECT_EQ(count(d, Drawn::Rect, box02), 2);
    EXPECT_EQ(count(d, Drawn::Rect, box03), 0);
    EXPECT_EQ(count(d, Drawn::Rect, QRectF(s.rect(1, 0))), 2);
}

TEST(ObjTones, HoverLightsTheToneAndShowsItsBars)
{
    OverlayScene s(overlaytest::overlayText(), true);
    s.hoverAt(s.centre(0, 2));
    ASSERT_EQ(s.carpet()->objManager()->hoveredObj(), s.tones());
    EXPECT_EQ(s.view->lightingTones(), QVector<RecogSelTone>{ RecogSelTone(0, 2) });
    EXPECT_EQ(s.view->lightingColor(), QColor(0, 0, 0, 0x20));
    const RhythmTScaleState state = s.view->rhythmTScaleState();
    EXPECT_TRUE(state.onTones);
    EXPECT_EQ(state.from, CFraction(0, 1));
    EXPECT_EQ(state.to, CFraction(1, 1));
    EXPECT_EQ(state.pitchLow, 67);
    EXPECT_EQ(state.pitchHigh, 67);
    EXPECT_EQ(state.highlights, (QVector<CFraction>{ CFraction(1, 2), CFraction(1, 1) }));
    // Leaving clears both.
    s.carpet()->objManager()->leave();
    EXPECT_TRUE(s.view->lightingTones().isEmpty());
    EXPECT_FALSE(s.view->rhythmTScaleState().onTones);
}

TEST(ObjTones, ToneCursorAndOctaveBandOnlyWhileEditing)
{
    using objtonespainttest::Drawn;
    OverlayScene s(overlaytest::overlayText(), true);
    s.view->setAnimSettings(RecogViewAnimSettings());
    RecogSel cursor = s.view->selection();
    cursor.clear();
    cursor.anchorVoice = 1;
    cursor.position = CFraction(1, 2);
    s.view->setSelection(cursor, false);
    const auto paintLayers = [&s](double& penWidth) {
        objtonespainttest::RecordingDevice device;
        {
            QPainter p(&device);
            s.tones()->paintInputOctave(&p);
            s.tones()->paintToneCursor(&p);
        }
        penWidth = device.penWidth();
        return device.drawn();
    };
    ASSERT_TRUE(s.view->isEditInputActive());
    ASSERT_TRUE(s.view->isToneCursorTrackVisible());
    double width = 0.0;
    QVector<Drawn> d = paintLayers(width);
    if (!s.view->isToneCursorBlinkVisible()) {
        // Between two blink phases: wait for the visible one.
        ONDIVO_ASSERT_WAIT_TRUE(s.view->isToneCursorBlinkVisible(), 20000);
        d = paintLayers(width);
    }
    // The band from the cursor 20 pixels to the right, the cursor a line of
    // three pixels at the cursor's time (plus half a pixel: odd width) in the
    // cursor voice's colour.
    const double x = std::round(s.view->timeToPix(1.0, true));
    const auto line = std::find_if(d.begin(), d.end(), [](const Drawn& e) { return e.kind == Drawn::Line; });
    ASSERT_NE(line, d.end());
    EXPECT_DOUBLE_EQ(line->bounds.left(), x + 0.5);
    EXPECT_EQ(line->bounds.width(), 0.0);
    EXPECT_EQ(line->pen, s.doc->voiceTable().voiceColors().value(1));
    EXPECT_EQ(width, 3.0);
    const auto band = std::find_if(d.begin(), d.end(), [](const Drawn& e) { return e.kind == Drawn::Rect; });
    ASSERT_NE(band, d.end());
    EXPECT_DOUBLE_EQ(band->bounds.left(), x);
    EXPECT_DOUBLE_EQ(band->bounds.width(), 20.0);
    // Twelve semitone rows.
    EXPECT_NEAR(band->bounds.height(), 12 * s.view->semitoneHeight(), 1.0);

    // The track hidden (a drag or an insert runs): neither is drawn.
    s.view->setToneCursorTrackVisible(false);
    EXPECT_TRUE(paintLayers(width).isEmpty());
    s.view->setToneCursorTrackVisible(true);
    // Outside the tone display modes neither is drawn either.
    s.view->setDisplayMode(RecogView::DisplayBeats);
    EXPECT_TRUE(paintLayers(width).isEmpty());
}
