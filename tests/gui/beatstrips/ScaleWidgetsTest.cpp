// The scales at the left edge of the transcription view: the kHz scale of
// the spectrum (its line table: a coarser step when labels would come closer
// than five label heights, no labels near the edges, ticks kept) and the
// keyboard beside the tone carpet (its keys on the carpet rows through zoom
// and scroll, middle C marked, pressed keys sounded, the settings button
// only under the mouse), and the scale column as wide as the scale it shows.
#include "TestSupport.h"
#include "ViewTestDoc.h"

#include "analysis/CWaveSpectrum.h"
#include "bars/TitleWidget.h"
#include "claviature/Claviature.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "utility/TimeFunctions.h"
#include "views/SpecScaleWidget.h"
#include "views/ToneScaleWidget.h"

#include "Wait.h"

#include <QAction>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>

namespace scaletest {

std::unique_ptr<RecogDoc> docWithSpectrum(double topKHz)
{
    auto doc = viewtest::makeDoc();
    auto* s = new CWaveSpectrum;
    s->setSize(100, 257);
    // 257 frequencies up to topKHz.
    s->setFrqsFFT(int(std::lround(topKHz * 1000.0 * 512 / 257)), 512);
    doc->setSpectrum(0, s);
    return doc;
}

// The next finer step of the 1-2-5 series.
double finerStep(double step)
{
    const double e = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = std::lround(step / e);
    return m == 1 ? e / 2 : m == 2 ? e : 2 * e;
}

} // namespace scaletest

TEST(Scales, KiloHertzLineTable)
{
    struct Case
    {
        const char* name;
        double topKHz;
        int viewHeight;
        double zoom;
    };
    const Case cases[] = {
        { "tall, 11 kHz", 11.0, 900, 1.0 },
        { "short, 11 kHz", 11.0, 420, 1.0 },
        { "zoomed in", 11.0, 600, 6.0 },
        { "4 kHz", 4.0, 600, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = scaletest::docWithSpectrum(c.topKHz);
        auto view = viewtest::makeView(doc.get(), QSize(900, c.viewHeight));
        view->setDisplayMode(RecogView::DisplayAudioSpec);
        viewtest::settleLayout(view.get());
        view->setZoom(RecogView::ZoomFrq, c.zoom);
        QApplication::processEvents();
        auto* scale = view->findChild<SpecScaleWidget*>();
        ASSERT_TRUE(scale);
        ASSERT_TRUE(scale->isVisible());
        const int fh = QFontMetrics(scale->font()).height();
        const QVector<SpecScaleWidget::Line> lines = scale->lines();
        QVector<SpecScaleWidget::Line> mains;
        for (const auto& l : lines) {
            if (l.level == 0)
                mains.append(l);
            // Labels exactly on main lines away from the edges.
            const bool inside = l.y > fh / 2.0 && l.y < scale->height() - fh / 2.0;
            EXPECT_EQ(!l.label.isEmpty(), l.level == 0 && inside) << l.y << " " << l.level;
        }
        ASSERT_GE(mains.size(), 2);
        const double step = std::fabs(mains[1].value - mains[0].value);
        const double pixels = std::fabs(mains[1].y - mains[0].y);
        // Main lines at least five label heights apart, and the finer step
        // would have brought them closer.
        EXPECT_GE(pixels, 5.0 * fh - 1.0);
        EXPECT_LT(pixels * scaletest::finerStep(step) / step, 5.0 * fh) << step;
        // Values fall with y (the highest frequency at the top), in kHz.
        EXPECT_GT(mains[0].value, mains[1].value);
        EXPECT_LE(mains[0].value, c.topKHz + 1e-6);
        for (const auto& m : mains) {
            if (!m.label.isEmpty())
                EXPECT_TRUE(m.label.endsWith(QStringLiteral(" kHz"))) << m.label.toStdString();
        }
    }
}

TEST(Scales, KiloHertzLabelsNearTheEdgesLeftOutTicksKept)
{
    auto doc = scaletest::docWithSpectrum(10.0);
    auto view = viewtest::makeView(doc.get(), QSize(900, 700));
    view->setDisplayMode(RecogView::DisplayAudioSpec);
    viewtest::settleLayout(view.get());
    auto* scale = view->findChild<SpecScaleWidget*>();
    ASSERT_TRUE(scale);
    const int fh = QFontMetrics(scale->font()).height();
    // Scroll so that a main line sits within half a label height of the
    // bottom edge.
    ScrollZoomWidget* frq = view->scrollZoomWidget(RecogView::ZoomFrq);
    view->setZoom(RecogView::ZoomFrq, 3.0);
    QApplication::processEvents();
    bool foundEdge = false;
    for (int shift = 0; shift < 400 && !foundEdge; ++shift) {
        for (const auto& l : scale->lines()) {
            if (l.level == 0 && (l.y <= fh / 2.0 || l.y >= scale->height() - fh / 2.0)) {
                foundEdge = true;
                EXPECT_TRUE(l.label.isEmpty());
            }
        }
        if (!foundEdge) {
            frq->setX1(frq->x1() + 1.0 / frq->zoomF());
            QApplication::processEvents();
        }
    }
    EXPECT_TRUE(foundEdge);
}

namespace scaletest {

// A clock for the keyboard's hold time that the test moves by hand.
double handClockTime = 0.0;
double handClock()
{
    return handClockTime;
}

struct KeyboardView
{
    KeyboardView()
    {
        doc = viewtest::makeDoc();
        view = viewtest::makeView(doc.get(), QSize(900, 700));
        view->setDisplayMode(RecogView::DisplayRecog);
        viewtest::settleLayout(view.get());
        scale = view->findChild<ToneScaleWidget*>();
        clav = scale ? scale->claviature() : nullptr;
    }
    // A point of the key itself (not of a black key lying over it).
    QPoint keyCentre(int pitch) const
    {
        const QRect r = clav->keyRectInWidget(pitch).toAlignedRect();
        for (int x = r.left() + r.width() / 2; x < r.right(); x += 2)
            for (int dx : { 0, -(x - r.left()) })
                if (clav->pitchAt(x + dx, r.center().y()) == pitch)
                    return QPoint(x + dx, r.center().y());
        return r.center();
    }
    // Mouse input as the window system delivers it (the application then
    // knows the modifiers held).
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) const
    {
        QMouseEvent e(type, pos, clav->mapToGlobal(pos), button, buttons, mods);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(clav, &e);
    }
    void click(int pitch, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        const QPoint p = keyCentre(pitch);
        EXPECT_EQ(clav->pitchAt(p.x(), p.y()), pitch);
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, mods);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }
    QList<int> soundingPitches() const
    {
        QList<int> pitches;
        for (const FeedbackTone& t : scale->lastFeedback()) {
            pitches << t.pitch;
            EXPECT_EQ(t.velocity, 100);
        }
        return pitches;
    }

    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    ToneScaleWidget* scale = nullptr;
    VezEdaviv::Claviature* clav = nullptr;
};

} // namespace scaletest

TEST(Scales, KeyboardFollowsThePitchAxisAndMarksMiddleC)
{
    scaletest::KeyboardView k;
    ASSERT_TRUE(k.scale);
    ASSERT_TRUE(k.scale->isVisible());
    ScrollZoomWidget* pitch = k.view->scrollZoomWidget(RecogView::ZoomPitch);
    struct Case
    {
        double zoom;
        double scrollPitches;
    };
    const Case cases[] = { { 1.0, 0.0 }, { 2.5, 10.0 }, { 4.0, 30.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        k.view->setZoom(RecogView::ZoomPitch, c.zoom);
        pitch->setX1(pitch->totalX0() + c.scrollPitches);
        QApplication::processEvents();
        EXPECT_EQ(k.clav->pitchMin(), k.doc->minPitch());
        EXPECT_EQ(k.clav->pitchMax(), k.doc->maxPitch());
        // Each key lies on its carpet row.
        for (int p : { 48, 60, 61, 72 }) {
            const QRectF key = k.clav->keyRectInWidget(p);
            const double carpetY = k.view->pitchToY(p);
            EXPECT_NEAR(k.clav->mapTo(k.scale, key.center().toPoint()).y(), carpetY, k.view->semitoneHeight() * 0.8)
                << p;
        }
    }
    EXPECT_EQ(k.clav->keyColor(60), QColor(QStringLiteral("#80004d33")));
    // A change of the document lays the keyboard out again with the mark.
    k.clav->setKeyColor(60, QColor());
    k.doc->emitChanged(-1);
    QApplication::processEvents();
    EXPECT_EQ(k.clav->keyColor(60), QColor(QStringLiteral("#80004d33")));
}

TEST(Scales, KeyClickSoundsAtLeastTheHoldTimeAndKeysTogether)
{
    scaletest::KeyboardView k;
    ASSERT_TRUE(k.clav);
    k.view->setZoom(RecogView::ZoomPitch, 3.0);
    ScrollZoomWidget* pitch = k.view->scrollZoomWidget(RecogView::ZoomPitch);
    pitch->setX1(pitch->totalX0() + (k.doc->maxPitch() - 72));
    QApplication::processEvents();
    ASSERT_TRUE(k.clav->geometry().intersects(k.scale->rect()));

    // The keyboard's clock is moved by hand, so that a stalled test process
    // cannot let the hold time run out before the checks within it.
    scaletest::handClockTime = 500.0;
    VezEdaviv::setClockSource(&scaletest::handClock);
    struct ClockBack {
        ~ClockBack() { VezEdaviv::setClockSource(nullptr); }
    } clockBack;

    // A short click: the key still sounds right after the release.
    const int before = k.scale->feedbackCount();
    k.click(64);
    QApplication::processEvents();
    EXPECT_GT(k.scale->feedbackCount(), before);
    EXPECT_EQ(k.soundingPitches(), QList<int>{ 64 });
    scaletest::handClockTime += 0.15;
    QTest::qWait(50); // the keyboard's timer steps run
    EXPECT_EQ(k.soundingPitches(), QList<int>{ 64 });
    // After the hold time the key stops.
    scaletest::handClockTime += 0.25;
    EXPECT_TRUE(testsupport::waitUntil([&] { return k.scale->lastFeedback().isEmpty(); }));

    // With the pedal key held several keys sound together.
    k.click(60, Qt::ControlModifier);
    k.click(67, Qt::ControlModifier);
    QApplication::processEvents();
    QList<int> both = k.soundingPitches();
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (QList<int>{ 60, 67 }));
}

TEST(Scales, SettingsButtonOnlyUnderTheMouse)
{
    scaletest::KeyboardView k;
    ASSERT_TRUE(k.scale);
    EXPECT_EQ(k.scale->configAction()->text(), QStringLiteral("Einstellungen Mausklavier"));
    EXPECT_TRUE(k.scale->configBar()->isHidden());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(k.scale, &enter);
    EXPECT_FALSE(k.scale->configBar()->isHidden());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(k.scale, &leave);
    EXPECT_TRUE(k.scale->configBar()->isHidden());
}

TEST(Scales, ColumnIsAsWideAsTheScaleAndItsTitle)
{
    struct Case
    {
        const char* name;
        RecogView::DisplayMode mode;
        bool tempoCurve;
        const char* scale;
    };
    const Case cases[] = {
        { "beats, keyboard", RecogView::DisplayBeats, false, "toneScaleWidget" },
        { "beats, tempo curve", RecogView::DisplayBeats, true, "tempoScaleWidget" },
        { "transcription, keyboard beside the pitch strip", RecogView::DisplayRecog, false, "toneScaleWidget" },
        { "spectrum", RecogView::DisplayAudioSpec, false, "specScaleWidget" },
    };
    auto doc = scaletest::docWithSpectrum(11.0);
    auto view = viewtest::makeView(doc.get(), QSize(900, 600));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setDisplayMode(c.mode);
        RecogViewSettings s = view->viewSettings();
        s.tempoCurve = c.tempoCurve;
        view->setViewSettings(s);
        ASSERT_TRUE(viewtest::settleLayout(view.get()));
        QWidget* scale = view->child(c.scale);
        ASSERT_TRUE(scale);
        ASSERT_TRUE(scale->isVisible());
        const int hint = scale->sizeHint().width();
        ASSERT_GT(hint, 0);
        // The column follows the scale, and is widened where the title bar
        // above needs more for its text (a title is never cut).
        const int column = std::max(hint, view->titleWidget(1)->minimumSizeHint().width());
        ONDIVO_EXPECT_WAIT_EQ(view->titleWidget(1)->width(), column, 5000);
        QWidget* stack = view->child("scaleStack");
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->width(), column);
        EXPECT_GE(scale->width(), std::min(hint, scale->maximumWidth()));
        EXPECT_LE(scale->width(), column);
        EXPECT_EQ(scale->mapTo(view.get(), QPoint(0, 0)).x(), 0);
        // The next column begins right at the scale's edge.
        QWidget* next = c.mode == RecogView::DisplayRecog ? view->child("tonePitchWidget") : view->child("mainStack");
        ASSERT_TRUE(next);
        EXPECT_EQ(next->mapTo(view.get(), QPoint(0, 0)).x(), column);
    }
}
