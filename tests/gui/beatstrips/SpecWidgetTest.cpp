// The spectrum of display mode 4 on a real transcription view: its grey
// image against the formula (bilinear between spectrum samples and
// frequencies, the mean of both channels for a stereo recording), the white
// cases, and the mouse: a left click clears the selection and drags the play
// position, a right drag on the play position changes the brightness.
#include "ViewTestDoc.h"

#include "analysis/CWaveSpectrum.h"
#include "codes/ValueCodes.h"
#include "edit/RecogSel.h"
#include "recog/BeatTable.h"
#include "views/ObjManager.h"
#include "views/SpecWidget.h"
#include "views/overlays/ObjIntensity.h"
#include "views/overlays/ObjTimeElems.h"

#include <QMouseEvent>
#include <QTest>

#include "scrollzoom/ScrollZoomWidget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace spectrumtest {

constexpr int kSamples = 200;
constexpr int kFrqs = 64;

// The amplitude code of a spectrum cell: a pattern that varies in time and
// frequency, shifted per channel, never near silence (code 127 is 0).
std::uint8_t cellCode(int channel, int sample, int frq)
{
    return std::uint8_t(160 + (sample * 7 + frq * 13 + channel * 50) % 95);
}

CWaveSpectrum* makeSpectrum(int channel, int samples, int frqs)
{
    auto* s = new CWaveSpectrum;
    s->setSize(samples, frqs);
    s->setFrqsFFT(8000, 2 * (frqs - 1));
    for (int i = 0; i < samples; ++i)
        for (int f = 0; f < frqs; ++f)
            s->sample(i).values[size_t(f)].ampl = cellCode(channel, i, f);
    return s;
}

struct SpecView
{
    explicit SpecView(int channels, int samples = kSamples, int frqs = kFrqs)
    {
        doc = viewtest::makeDoc();
        doc->setAnalysisFormat(3, channels, samples, samples / 100.0);
        doc->setSpectrum(0, makeSpectrum(0, samples, frqs));
        if (channels > 1)
            doc->setSpectrum(1, makeSpectrum(1, samples, frqs));
        view = viewtest::makeView(doc.get(), QSize(900, 600));
        view->setDisplayMode(RecogView::DisplayAudioSpec);
        viewtest::settleLayout(view.get());
        spectrumView = view->findChild<SpecWidget*>();
        RecogViewSettings vs = view->viewSettings();
        vs.showBackgr = true;
        view->setViewSettings(vs);
        view->setIntensity(RecogView::IntensBackgr, 1.0, false);
        // The short synthetic spectrum just fills the widget (the time and
        // frequency bars zoom out beyond their totals).
        for (int k : { int(RecogView::ZoomTime), int(RecogView::ZoomFrq) }) {
            ScrollZoomWidget* bar = view->scrollZoomWidget(k);
            view->setZoom(k, bar->clientPixels() / std::abs(bar->totalX1() - bar->totalX0()));
        }
        QApplication::processEvents();
    }

    // Z of the formula at a device pixel (m, i) of the whole client area at
    // pixel ratio 1.
    double expectedZ(int m, int i) const
    {
        const int n = doc->sampleCount();
        const int f = kFrqs;
        const QRect work = spectrumView->clientRect();
        const double s = (m + work.left() + spectrumView->xStart()) * double(n) / spectrumView->xTotal();
        int u = int(s);
        double t = s - u;
        if (u >= n - 1) {
            u = n - 2;
            t = 0.99;
        }
        const double r = (i + work.top() + spectrumView->yStart()) * double(f) / spectrumView->yTotal();
        int b = f - 1 - int(r);
        double a = r - int(r);
        if (b <= 0) {
            b = 1;
            a = 0.99;
        }
        const auto value = [&](int sample, int frq) {
            const double v0 = cubicCode8::decode(cellCode(0, sample, frq));
            if (doc->channelCount() < 2)
                return v0;
            return (v0 + cubicCode8::decode(cellCode(1, sample, frq))) / 2.0;
        };
        return (1 - a) * ((1 - t) * value(u, b) + t * value(u + 1, b))
            + a * ((1 - t) * value(u, b - 1) + t * value(u + 1, b - 1));
    }

    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QMouseEvent e(type, pos, spectrumView->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(spectrumView, &e);
    }

    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    SpecWidget* spectrumView = nullptr;
};

} // namespace spectrumtest

using spectrumtest::SpecView;
using spectrumtest::kFrqs;
using spectrumtest::kSamples;

TEST(Spectrum, PixelsFollowTheFormulaForMonoAndStereo)
{
    for (int channels : { 1, 2 }) {
        SCOPED_TRACE(channels);
        SpecView v(channels);
        ASSERT_TRUE(v.spectrumView);
        ASSERT_TRUE(v.spectrumView->isVisible());
        // A zoom at which columns fall between spectrum samples.
        v.view->setZoom(RecogView::ZoomTime, 2.3);
        QApplication::processEvents();
        const QRect work = v.spectrumView->clientRect();
        const QImage image = v.spectrumView->spectrumImage(work, 1.0);
        ASSERT_EQ(image.size(), work.size());
        const double k = v.view->intensity(RecogView::IntensBackgr) * 255.5;
        const QPoint points[] = { { 0, 0 }, { 3, 7 }, { work.width() / 2, work.height() / 3 },
                                  { work.width() - 1, work.height() - 1 }, { 17, work.height() - 2 } };
        int checked = 0;
        for (const QPoint& p : points) {
            const int expected = std::clamp(int(v.expectedZ(p.x(), p.y()) * k), 0, 255);
            const int grey = 255 - qRed(image.pixel(p));
            EXPECT_NEAR(grey, expected, 1) << p.x() << "," << p.y();
            EXPECT_EQ(qRed(image.pixel(p)), qBlue(image.pixel(p)));
            ++checked;
        }
        EXPECT_EQ(checked, 5);
    }
    // Mono and stereo differ where the second channel's pattern differs.
    SpecView mono(1);
    SpecView stereo(2);
    const QRect work = mono.spectrumView->clientRect();
    EXPECT_NE(mono.spectrumView->spectrumImage(work, 1.0), stereo.spectrumView->spectrumImage(work, 1.0));
}

TEST(Spectrum, WhiteWithoutDataOrBackgroundAndIntensityBounds)
{
    struct Case
    {
        const char* name;
        int samples;
        int frqs;
        bool backgr;
        double intensity;
        int minGrey;
        int maxGrey;
    };
    // The view keeps the background intensity within 0.1 .. 10000: its
    // lowest value scales the strongest energy (1.0) to grey 25.
    const Case cases[] = {
        { "one sample", 1, kFrqs, true, 1.0, 0, 0 },
        { "one frequency", kSamples, 1, true, 1.0, 0, 0 },
        { "background off", kSamples, kFrqs, false, 1.0, 0, 0 },
        { "lowest intensity", kSamples, kFrqs, true, 0.0, 0, 25 },
        { "saturated", kSamples, kFrqs, true, 1e6, 255, 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpecView v(1, c.samples, c.frqs);
        RecogViewSettings vs = v.view->viewSettings();
        vs.showBackgr = c.backgr;
        v.view->setViewSettings(vs);
        v.view->setIntensity(RecogView::IntensBackgr, c.intensity, false);
        const QRect work = v.spectrumView->clientRect();
        const QImage image = v.spectrumView->renderBackgr(work, 1.0);
        // A grid of pixels over the whole client area.
        int wrong = 0;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 5) {
                const int grey = 255 - qRed(image.pixel(x, y));
                if (grey < c.minGrey || grey > c.maxGrey) {
                    if (wrong < 5)
                        ADD_FAILURE() << x << "," << y << " grey " << grey << " of " << image.width() << "x"
                                      << image.height();
                    ++wrong;
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Spectrum, LeftClickClearsTheSelectionAndDragsThePlayPosition)
{
    SpecView v(1);
    v.doc->beatTable().markers = { BeatMarker{ 100, 0 }, BeatMarker{ 300, 1 } };
    // Markers can be selected outside the bar-line mode once beats are
    // always editable.
    RecogViewSettings vs = v.view->viewSettings();
    vs.beatsAlwaysEditable = true;
    v.view->setViewSettings(vs);
    RecogSel sel;
    sel.setBeats({ 0, 1 });
    v.view->setSelection(sel, false);
    ASSERT_FALSE(v.view->selection().isEmpty());
    ASSERT_TRUE(v.spectrumView->isVisible());
    const int y = v.spectrumView->height() / 2;
    const QPoint a(100, y);
    const QPoint b(220, y);
    v.mouse(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    v.mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(v.view->selection().isEmpty());
    EXPECT_NEAR(v.doc->playCursor(), v.view->pixToTime(a.x(), true), 0.02);
    EXPECT_TRUE(v.spectrumView->objManager()->isTracking());
    v.mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(v.doc->playCursor(), v.view->pixToTime(b.x(), true), 0.02);
    v.mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(v.spectrumView->objManager()->isTracking());
}

TEST(Spectrum, RightDragOnThePlayPositionChangesTheBrightness)
{
    SpecView v(1);
    v.view->setIntensity(RecogView::IntensBackgr, RecogView::sliderToIntensity(RecogView::IntensBackgr, 100), false);
    v.view->setPlayPosition(1.0);
    QApplication::processEvents();
    const QPoint p(int(std::lround(v.view->timeToPix(v.doc->playCursor(), true))), v.spectrumView->height() / 2);
    // On it, the drag sets the brightness; the play position stays.
    v.mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(v.spectrumView->objManager()->hoveredObj(), v.spectrumView->objTimeElems());
    v.mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(v.spectrumView->objManager()->hoveredObj(), v.spectrumView->objIntensity());
    v.mouse(QEvent::MouseMove, p + QPoint(40, 0), Qt::NoButton, Qt::RightButton);
    v.mouse(QEvent::MouseButtonRelease, p + QPoint(40, 0), Qt::RightButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(v.view->intensity(RecogView::IntensBackgr),
                     RecogView::sliderToIntensity(RecogView::IntensBackgr, 100 + 12));
    EXPECT_DOUBLE_EQ(v.doc->playCursor(), 1.0);
}
