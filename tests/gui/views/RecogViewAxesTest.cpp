// The view's axes: zoom of all bars, zoom levels, scrolling with the play
// position and in mouse mode, the mouse fade of the tone boxes and the
// introduction.

#include "ViewTestDoc.h"

#include "scrollzoom/ScrollZoomWidget.h"
#include "views/ToneWidget.h"
#include "utility/TimeFunctions.h"

#include <QApplication>
#include <QGestureEvent>
#include <QPinchGesture>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using viewtest::makeDoc;
using viewtest::makeView;

namespace {

// A pinch gesture of the given scale factor on w, as the gesture manager
// delivers it; true when w accepted it.
bool axesPinch(QWidget* w, double scale)
{
    QPinchGesture gesture;
    gesture.setScaleFactor(scale);
    QGestureEvent e(QList<QGesture*>{ &gesture });
    e.setAccepted(false);
    e.setAccepted(&gesture, false);
    QApplication::sendEvent(w, &e);
    return e.isAccepted(&gesture);
}

} // namespace

TEST(RecogViewAxes, PinchZoomsTheBarsAndThePanesOnThem)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    // Each bar: a pinch to twice the size doubles its zoom.
    for (int k = 0; k < RecogView::ZoomKindCount; ++k) {
        ScrollZoomWidget* bar = view->scrollZoomWidget(k);
        ASSERT_NE(bar, nullptr) << k;
        EXPECT_TRUE(bar->zoomable()) << k;
        bar->setZoomF(1.0);
        ASSERT_DOUBLE_EQ(bar->zoomF(), 1.0) << k;
        EXPECT_TRUE(axesPinch(bar, 2.0)) << k;
        EXPECT_NEAR(bar->zoomF(), 2.0, 1e-9) << k;
    }
    // The tone carpet zooms the time bar (its pitch bar stays).
    ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
    ScrollZoomWidget* pitch = view->scrollZoomWidget(RecogView::ZoomPitch);
    time->setZoomF(1.0);
    pitch->setZoomF(1.0);
    ASSERT_NE(view->toneWidget(), nullptr);
    EXPECT_TRUE(axesPinch(view->toneWidget(), 2.0));
    EXPECT_NEAR(time->zoomF(), 2.0, 1e-9);
    EXPECT_NEAR(pitch->zoomF(), 1.0, 1e-9);
    EXPECT_NEAR(view->zoomFactorOf(RecogView::ZoomTime), 2.0, 1e-9);
}

TEST(RecogViewAxes, ZoomAllStaysWithinEveryBarsLimits)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
    // The time bar at its upper limit: zooming all further keeps every bar at
    // the common allowed factor.
    time->setZoomF(time->maxZoomF());
    view->setZoomAll(50.0);
    double common = view->zoomFactorOf(RecogView::ZoomTime);
    EXPECT_NEAR(common, time->maxZoomF(), 1e-9);
    for (int k = 0; k < RecogView::ZoomKindCount; ++k) {
        EXPECT_NEAR(view->zoomFactorOf(k), common, 1e-9) << k;
        EXPECT_LE(view->zoomFactorOf(k), view->scrollZoomWidget(k)->maxZoomF() + 1e-9) << k;
    }
    // Zooming out: no bar below any bar's lower limit.
    view->setZoomAll(1e-6);
    common = view->zoomFactorOf(RecogView::ZoomTime);
    for (int k = 0; k < RecogView::ZoomKindCount; ++k) {
        EXPECT_NEAR(view->zoomFactorOf(k), common, 1e-9) << k;
        EXPECT_GE(view->zoomFactorOf(k) + 1e-12, view->scrollZoomWidget(k)->minZoomF()) << k;
    }

    // Relative zoom of every bar; the zoom report follows each bar.
    view->setZoomAll(2.0);
    view->setZoom(RecogView::ZoomPitch, 3.0);
    QSignalSpy zooms(view.get(), &RecogView::si_zoomChanged);
    view->setTimeZoom(1.5);
    EXPECT_NEAR(view->zoomFactorOf(RecogView::ZoomTime), 3.0, 1e-9);
    EXPECT_NEAR(view->zoomFactorOf(RecogView::ZoomPitch), 4.5, 1e-9);
    EXPECT_EQ(zooms.count(), 4);
    // A factor that would take one bar past its limit is reduced for all.
    view->setTimeZoom(100.0);
    EXPECT_LE(view->zoomFactorOf(RecogView::ZoomPitch), view->scrollZoomWidget(RecogView::ZoomPitch)->maxZoomF());
    EXPECT_NEAR(view->zoomFactorOf(RecogView::ZoomTime) / view->zoomFactorOf(RecogView::ZoomPitch), 3.0 / 4.5, 1e-9);
}

TEST(RecogViewAxes, ScoreBarSpansTheVoiceLayoutAndZoomsOutBeyondIt)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    ScrollZoomWidget* score = view->scrollZoomWidget(RecogView::ZoomScore);
    const auto spanPixels = [&doc]() {
        return (doc->voiceTable().layoutHeight(false, false) + 20.0) * 3.7795275590551185;
    };
    EXPECT_NEAR(score->totalX1() - score->totalX0(), spanPixels(), 1e-9);
    // A layout of more staves lengthens the axis.
    const double oneStaff = spanPixels();
    doc->voiceTable().setDefaultLayout(doc->voiceTable().instrPool(), 3);
    emit doc->si_changed(RecogDoc::ChangedVoiceSettings);
    ASSERT_GT(spanPixels(), oneStaff);
    EXPECT_NEAR(score->totalX1() - score->totalX0(), spanPixels(), 1e-9);

    // Every bar zooms out beyond its total (a zoom typed for all axes is
    // reached on the short layout): time and score keep their total at the
    // start, pitch and frequency at the end, where the lowest pitches and
    // frequencies are.
    struct Case {
        int kind;
        bool atStart;
    };
    const Case cases[] = { { RecogView::ZoomTime, true },
                           { RecogView::ZoomPitch, false },
                           { RecogView::ZoomFrq, false },
                           { RecogView::ZoomScore, true } };
    for (const Case& c : cases) {
        ScrollZoomWidget* bar = view->scrollZoomWidget(c.kind);
        // Far below the zoom that fits the total into the bar's client.
        const double zoom = 0.001;
        ASSERT_LT(zoom * std::abs(bar->totalX1() - bar->totalX0()), 50.0) << c.kind;
        view->setZoom(c.kind, zoom);
        EXPECT_NEAR(view->zoomFactorOf(c.kind), zoom, 1e-9) << c.kind;
        if (c.atStart) {
            EXPECT_DOUBLE_EQ(bar->x1(), bar->totalX0()) << c.kind;
            EXPECT_GT(bar->x2(), bar->totalX1()) << c.kind;
        } else {
            EXPECT_DOUBLE_EQ(bar->x2(), bar->totalX1()) << c.kind;
            EXPECT_LT(bar->x1(), bar->totalX0()) << c.kind;
        }
    }
    // Zoomed out so, the carpet's content sits at the bottom left of the
    // widget: the lowest pitch's row ends at the widget's bottom edge.
    ToneWidget* carpet = view->toneWidget();
    view->setZoom(RecogView::ZoomPitch, 0.5 * carpet->height() / (10.0 * doc->pitchCount()));
    view->setZoom(RecogView::ZoomTime, 0.5 * carpet->width() / double(doc->sampleCount()));
    QApplication::processEvents();
    const QRect client = carpet->clientRect();
    EXPECT_EQ(client.left(), 0);
    EXPECT_EQ(client.bottom(), carpet->height() - 1);
    EXPECT_NEAR(client.height(), carpet->height() / 2.0, 1.0);
    EXPECT_NEAR(client.width(), carpet->width() / 2.0, 1.0);
    EXPECT_NEAR(view->pitchToY(doc->minPitch() - 0.5), carpet->height(), 1.0);
    EXPECT_NEAR(view->timeToPix(0.0, true), 0.0, 1e-9);
}

TEST(RecogViewAxes, ZoomLevels)
{
    struct Case {
        double time, pitch, frq, score;
        QVector<int> levels;
        int common;
        bool differs;
    };
    // Mode 1 shows the time, pitch and score bars; the frequency bar is hidden.
    const Case cases[] = {
        { 3.0, 3.0004, 7.0, 3.0, { 300, 300, 700, 300 }, 300, false },
        { 2.4, 5.0, 1.0, 2.4, { 240, 500, 100, 240 }, 327, true },
        { 1.2, 1.2, 1.2, 1.2, { 120, 120, 120, 120 }, 120, false },
        { 1.0, 1.0, 0.5, 1.0, { 100, 100, 50, 100 }, 100, false }, // the hidden bar counts for nothing
    };
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    for (const Case& c : cases) {
        view->setZoom(RecogView::ZoomTime, c.time);
        view->setZoom(RecogView::ZoomPitch, c.pitch);
        view->setZoom(RecogView::ZoomFrq, c.frq);
        view->setZoom(RecogView::ZoomScore, c.score);
        ASSERT_NEAR(view->zoomFactorOf(RecogView::ZoomPitch), c.pitch, 1e-9);
        QVector<int> levels;
        int common = 0;
        bool differs = false;
        view->zoomLevels(levels, common, differs);
        EXPECT_EQ(levels, c.levels) << c.time;
        EXPECT_EQ(common, c.common) << c.time;
        EXPECT_EQ(differs, c.differs) << c.time;
        EXPECT_NEAR(view->averageZoom(), (c.time + c.pitch + c.score) / 3.0, 1e-9);
    }
    EXPECT_FALSE(view->isZoomKindVisible(RecogView::ZoomFrq));
    EXPECT_TRUE(view->isZoomKindVisible(RecogView::ZoomTime));
    EXPECT_EQ(RecogView::zoomKindName(RecogView::ZoomScore), QStringLiteral("Notenbild"));
}

TEST(RecogViewAxes, ConversionsFollowTheBars)
{
    auto doc = makeDoc(viewtest::threeVoices(), 3, 1000, 10.0);
    auto view = makeView(doc.get());
    view->setZoom(RecogView::ZoomTime, 2.0);
    view->scrollZoomWidget(RecogView::ZoomTime)->setX1(100.0);
    // 100 columns a second, 2 pixels a column, scrolled by 200 pixels.
    EXPECT_NEAR(view->timeToPix(3.0, false), 600.0, 1e-6);
    EXPECT_NEAR(view->timeToPix(3.0, true), 400.0, 1e-6);
    EXPECT_NEAR(view->pixToTime(400.0, true), 3.0, 1e-9);
    // Ten pitch units a semitone at zoom 1.
    view->setZoom(RecogView::ZoomPitch, 1.0);
    EXPECT_NEAR(view->semitoneHeight(), 10.0, 1e-9);
    const double y = view->pitchToY(60.0);
    EXPECT_NEAR(view->yToPitch(y), 60.0, 1e-9);
    EXPECT_NEAR(view->pitchToY(59.0) - y, 10.0, 1e-9);
    double from = 0;
    double to = 0;
    EXPECT_TRUE(view->visibleTimeRange(0.0, from, to));
    EXPECT_NEAR(from, 1.0, 1e-9);
    EXPECT_LE(to, doc->duration());
}

TEST(RecogViewAxes, PlayPositionScrollsOnlyWideViews)
{
    for (int width : { 150, 700 }) {
        auto doc = makeDoc();
        auto view = makeView(doc.get(), QSize(width + 60, 500));
        view->setDisplayMode(RecogView::DisplayBeats); // the tone cursor does not take the play position
        // The layout change keeps the time end, 50 ms later.
        ASSERT_TRUE(viewtest::settleLayout(view.get()));
        // Make the carpet exactly the wanted width.
        view->resize(view->width() + width - view->toneWidget()->width(), 500);
        QApplication::processEvents();
        ASSERT_EQ(view->toneWidget()->width(), width);
        ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
        view->setZoom(RecogView::ZoomTime, 1.0);
        time->setX1(0.0);
        QApplication::processEvents();
        const double before = time->x1();
        doc->setPlayCursor(9.0); // column 900, far right of the view
        QApplication::processEvents();
        if (width < 151) {
            EXPECT_DOUBLE_EQ(time->x1(), before);
        } else {
            EXPECT_TRUE(viewtest::settleScroll(time)); // a long way: animated over 0.5 s
            EXPECT_NEAR(view->timeToPix(9.0, true), width - 51, 1.0);
        }
    }
}

TEST(RecogViewAxes, MouseModeScrollsNearTheEdges)
{
    auto doc = makeDoc();
    auto view = makeView(doc.get(), QSize(600, 400));
    view->resize(view->width() + 500 - view->toneWidget()->width(), 400);
    QApplication::processEvents();
    ToneWidget* carpet = view->toneWidget();
    ASSERT_EQ(carpet->width(), 500);
    ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
    view->setZoom(RecogView::ZoomTime, 1.0);
    time->setX1(400.0);
    const double fade = view->mouseFadeOpacity();

    struct Case {
        int x;
        double shift; // pixels
    };
    const Case cases[] = { { 10, -6.0 }, { 50, 0.0 }, { 489, 6.0 }, { 497, 12.0 } };
    for (const Case& c : cases) {
        QCursor::setPos(carpet->mapToGlobal(QPoint(c.x, 100)));
        const double x1 = time->x1();
        view->mouseModeScrollStep(carpet);
        EXPECT_NEAR(time->x1() - x1, c.shift, 1e-9) << c.x;
    }
    // The scrolling steps sent a mouse move to the carpet: the tone boxes
    // fade in a little with each.
    EXPECT_NEAR(view->mouseFadeOpacity(), fade + 0.03, 1e-9);
    // Too narrow a target scrolls nothing.
    view->resize(view->width() - carpet->width() + 80, 400);
    QApplication::processEvents();
    QCursor::setPos(carpet->mapToGlobal(QPoint(5, 100)));
    const double x1 = time->x1();
    view->mouseModeScrollStep(carpet);
    EXPECT_DOUBLE_EQ(time->x1(), x1);
}

// A clock the fade test moves by hand, so a stalled test process cannot
// let the hold time run out between two steps.
double g_axesTestClock = 1000.0;
double axesTestClock()
{
    return g_axesTestClock;
}

TEST(RecogViewAxes, MouseFadeDecaysAfterTheHoldTime)
{
    g_axesTestClock = 1000.0;
    VezEdaviv::setClockSource(&axesTestClock);
    struct AxesClockBack {
        ~AxesClockBack() { VezEdaviv::setClockSource(nullptr); }
    } clockBack;
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    QSignalSpy spy(view.get(), &RecogView::si_mouseFadeOpacityChanged);
    for (int i = 0; i < 6; ++i)
        view->setMouseFadeOpacity(-1.0); // mouse moves: +0.01 each, held until now
    EXPECT_NEAR(view->mouseFadeOpacity(), 0.06, 1e-12);
    g_axesTestClock += 0.45;
    view->on_timer();
    EXPECT_NEAR(view->mouseFadeOpacity(), 0.06, 1e-12); // still held
    g_axesTestClock += 0.1;
    view->on_timer();
    EXPECT_NEAR(view->mouseFadeOpacity(), 0.054, 1e-12);
    view->on_timer();
    EXPECT_EQ(view->mouseFadeOpacity(), 0.0);
    EXPECT_EQ(spy.count(), 8);
    // A set value holds for 2 s (and then half a second more).
    view->setMouseFadeOpacity(1.0);
    g_axesTestClock += 2.4;
    view->on_timer();
    EXPECT_EQ(view->mouseFadeOpacity(), 1.0);
    g_axesTestClock += 0.2;
    view->on_timer();
    EXPECT_NEAR(view->mouseFadeOpacity(), 0.9, 1e-12);
}

TEST(RecogViewAxes, IntroductionWithoutAnimation)
{
    struct Case {
        int method;
        bool neural;
        double backgr;
    };
    const Case cases[] = { { 3, false, 100.0 }, { 5, true, 0.1 } };
    for (const Case& c : cases) {
        auto doc = makeDoc(viewtest::threeVoices(), c.method);
        // A hidden view does not animate.
        auto view = makeView(doc.get(), QSize(600, 400), false);
        view->playIntro();
        const RecogViewSettings s = view->viewSettings();
        EXPECT_TRUE(s.showBackgr && s.showBeat && s.showTones) << c.method;
        EXPECT_EQ(s.rawTones, c.neural) << c.method;
        EXPECT_EQ(s.onsets, c.neural) << c.method;
        EXPECT_EQ(s.onlyOnMouseMove, c.neural) << c.method;
        EXPECT_DOUBLE_EQ(view->intensity(RecogView::IntensBackgr), c.backgr) << c.method;
        EXPECT_DOUBLE_EQ(view->intensity(RecogView::IntensTones), 0.4) << c.method;
        RecogViewAnimSettings done;
        done.introPlayed = true;
        EXPECT_EQ(view->animSettings(), done) << c.method;
    }
}

TEST(RecogViewAxes, AnimatedIntroductionInOrder)
{
    RecogView::setIntroTimeScale(0.02);
    auto doc = makeDoc();
    auto view = makeView(doc.get());
    QVector<double> backgr;
    QVector<double> tonesShown;
    QVector<int> beatsShown;
    QObject::connect(view.get(), &RecogView::si_intensityChanged, [&](RecogView::IntensityKind k, double v) {
        if (k == RecogView::IntensBackgr)
            backgr.append(v);
    });
    QObject::connect(view.get(), &RecogView::si_animSettingsChanged, [&](const RecogViewAnimSettings& a) {
        tonesShown.append(a.tonesShown);
        beatsShown.append(a.beatsShown);
    });
    view->playIntro();
    RecogView::setIntroTimeScale(1.0);

    ASSERT_FALSE(backgr.isEmpty());
    EXPECT_TRUE(std::is_sorted(backgr.begin(), backgr.end()));
    EXPECT_NEAR(backgr.last(), 100.0, 1e-6);
    // The beat elements are revealed before the tone boxes fade in.
    const int allBeats = int(beatsShown.indexOf(INT_MAX));
    ASSERT_GE(allBeats, 0);
    EXPECT_EQ(tonesShown.at(allBeats), 0.0);
    EXPECT_TRUE(std::is_sorted(tonesShown.begin(), tonesShown.end()));
    EXPECT_EQ(tonesShown.last(), 1.0);
    const RecogViewSettings s = view->viewSettings();
    EXPECT_TRUE(s.showBackgr && s.showBeat && s.showTones);
    EXPECT_FALSE(s.onlyOnMouseMove);
    EXPECT_TRUE(view->animSettings().complete);
    EXPECT_TRUE(view->animSettings().introPlayed);
    EXPECT_DOUBLE_EQ(view->intensity(RecogView::IntensTones), 0.4);
    EXPECT_EQ(view->mouseFadeOpacity(), 1.0);
}

TEST(RecogViewAxes, IntroductionEndsWhenTheViewCloses)
{
    RecogView::setIntroTimeScale(0.05);
    auto doc = makeDoc();
    auto* view = new RecogView(doc.get());
    view->resize(600, 400);
    view->show();
    QPointer<RecogView> guard(view);
    QTimer::singleShot(30, [view] { delete view; });
    view->playIntro();
    RecogView::setIntroTimeScale(1.0);
    EXPECT_TRUE(guard.isNull());
}
