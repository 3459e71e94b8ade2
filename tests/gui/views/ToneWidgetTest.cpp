// The tone carpet: its picture checked at chosen pixels against the
// painting formulas on a small synthetic carpet, and its mouse input.

#include "ViewTestDoc.h"

#include "codes/ValueCodes.h"
#include "document/research/ResearchCurves.h"
#include "edit/RecogEditor.h"
#include "spinner/WaitingSpinnerWidget.h"
#include "recog/OnsetValues2.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "views/ToneWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

using viewtest::makeDoc;
using viewtest::makeView;

namespace {

constexpr int kSamples = 12;

// A synthetic carpet: Gaussian partials around pitches 60 and 64 that grow
// over time, a dip below zero (bytes under 127) around pitch 48, and a
// second row at half the amplitude, zero in the first sample.
class SyntheticCarpet : public CarpetColumnSource
{
public:
    SyntheticCarpet(int lowestPitch, int pitchCount) : m_rows(pitchCount * 10)
    {
        for (int s = 0; s < kSamples; ++s) {
            std::vector<std::uint8_t> level(size_t(m_rows), cubicCode8::zeroCode);
            std::vector<std::uint8_t> second(size_t(m_rows), cubicCode8::zeroCode);
            for (int r = 0; r < m_rows; ++r) {
                const double pitch = lowestPitch - 0.5 + (r + 0.5) / 10.0;
                double v = 0.0;
                for (double centre : { 60.0, 64.0 })
                    v += (0.3 + 0.05 * s) * std::exp(-(pitch - centre) * (pitch - centre) / 0.5);
                if (std::fabs(pitch - 48.0) < 1.0)
                    v = -0.4;
                v = std::max(-1.0, std::min(1.0, v));
                level[size_t(r)] = cubicCode8::encode(v);
                second[size_t(r)] = cubicCode8::encode(s == 0 ? 0.0 : v * 0.5);
            }
            m_level.push_back(level);
            m_second.push_back(second);
        }
    }
    int sampleCount() const override { return kSamples; }
    const void* take(int sample, const std::uint8_t*& level, const std::uint8_t*& second) override
    {
        ++taken;
        level = m_level[size_t(sample)].data();
        second = m_second[size_t(sample)].data();
        return level;
    }
    void release(const void*) override { ++released; }
    // Read-only rows: any number of threads. A smaller span stands for a
    // source that keeps only part of the carpet at once.
    int maxConcurrentSpan() const override { return span; }
    int span = kSamples + 2;

    // The decoded amplitude (or second row) at a carpet sample and row.
    double value(bool secondRow, int sample, int row) const
    {
        const std::uint8_t b = (secondRow ? m_second : m_level)[size_t(sample)][size_t(row)];
        const double f = (b - 127) / 127.0;
        return (f < 0 ? -1.0 : 1.0) * std::fabs(f * f * f) * (b >= 254 ? 1.0 / std::fabs(f * f * f) : 1.0);
    }

    std::atomic<int> taken{ 0 };
    std::atomic<int> released{ 0 };

private:
    int m_rows;
    std::vector<std::vector<std::uint8_t>> m_level;
    std::vector<std::vector<std::uint8_t>> m_second;
};

struct Fixture
{
    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    ToneWidget* carpet = nullptr;
    SyntheticCarpet* source = nullptr;

    explicit Fixture(int method = 3)
    {
        doc = makeDoc(viewtest::threeVoices(), method);
        view = makeView(doc.get(), QSize(700, 500));
        carpet = view->toneWidget();
        auto s = std::make_unique<SyntheticCarpet>(doc->minPitch(), doc->pitchCount());
        source = s.get();
        carpet->setCarpetSource(std::move(s));
        RecogViewSettings vs = view->viewSettings();
        vs.showBackgr = true;
        vs.backgrColors = false;
        view->setViewSettings(vs);
        view->setIntensity(RecogView::IntensBackgr, 1.0, false);
        // Pitches 70 down to about 42 in view.
        view->scrollZoomWidget(RecogView::ZoomPitch)->setX1((doc->maxPitch() + 0.5 - 70.5) * 10.0);
        QApplication::processEvents();
    }

    // The pixel the painting formulas give at device pixel (m, i) of the
    // image of work at dpr.
    QRgb expected(const QRect& work, qreal dpr, int m, int i) const
    {
        const int n = kSamples;
        const int rows = doc->pitchCount() * 10;
        const double spp = n / (dpr * carpet->xTotal());
        const double rpp = rows / (dpr * carpet->yTotal());
        double t = (m + dpr * (work.left() + carpet->xStart())) * spp;
        int u = int(t);
        if (u < n - 1) {
            t -= u;
        } else {
            u = n - 2;
            t = 0.99;
        }
        const double r = (i + dpr * (work.top() + carpet->yStart())) * rpp;
        const int y0 = int(r);
        int b = rows - y0 - 1;
        double a = r - y0;
        if (b <= 0) {
            b = 1;
            a = 0.99;
        }
        const auto interp = [&](bool second) {
            return (1 - a) * ((1 - t) * source->value(second, u, b) + t * source->value(second, u + 1, b))
                + a * ((1 - t) * source->value(second, u, b - 1) + t * source->value(second, u + 1, b - 1));
        };
        const double z = interp(false);
        const double k = view->intensity(RecogView::IntensBackgr) * 255.5;
        const int alpha = std::max(0, std::min(255, int(z * k)));
        const RecogViewSettings s = view->viewSettings();
        if (!s.backgrColors) {
            const double w = interp(true);
            const double h = std::fabs(z) < 2.220446049250313e-14 ? 0.0 : std::min(w / z, 1.0);
            const QColor base(QStringLiteral("#00ad6d"));
            const auto comp = [&](double c) { return std::max(0, std::min(alpha, int(h * alpha * c))); };
            return qRgba(comp(base.redF()), comp(base.greenF()), comp(base.blueF()), alpha);
        }
        return qRgba(0, 0, 0, alpha); // colour mode: checked by the callers
    }
};

// The zoom at which a bar's whole total just fills its client. The bars
// zoom out beyond it (their total then sits at one end), so their smallest
// zoom is no longer that of the whole piece.
double fitZoom(const ScrollZoomWidget* bar)
{
    return bar->clientPixels() / std::abs(bar->totalX1() - bar->totalX0());
}

int rowOfPitch(const Fixture& f, double pitch, const QRect& work, qreal dpr)
{
    return int(std::lround((f.view->pitchToY(pitch) - work.top()) * dpr));
}

// The document's onset segments between the given boundaries (in samples),
// four instruments, every cell in state 2 (no tone).
OnsetSegmentData& noToneSegments(const Fixture& f, const std::vector<std::int32_t>& starts)
{
    OnsetSegmentData& seg = f.doc->onsetValues().segData;
    seg.reset(4, f.doc->pitchCount());
    seg.segCount = std::int32_t(starts.size()) - 1;
    seg.segStart = starts;
    for (auto& instr : seg.states)
        for (auto& p : instr)
            p.assign(size_t(seg.segCount), OnsetSegEntry{ 2, 0.0f });
    return seg;
}

} // namespace

TEST(ToneCarpet, GreyPixelsFollowTheFormulas)
{
    Fixture f;
    for (qreal dpr : { 1.0, 2.0 }) {
        const QRect work = f.carpet->clientRect() & QRect(0, 0, 300, 400);
        const QImage img = f.carpet->carpetImage(work, dpr);
        ASSERT_EQ(img.width(), int(work.width() * dpr));
        // Pixels on the partials, beside them, on the dip, at the left edge.
        QVector<QPoint> at;
        for (double pitch : { 60.0, 60.3, 62.0, 64.0, 48.0 }) {
            const int i = rowOfPitch(f, pitch, work, dpr);
            if (i < 0 || i >= img.height())
                continue;
            for (int m : { 0, 7, img.width() / 2, img.width() - 1 })
                at.append(QPoint(m, i));
        }
        ASSERT_GE(at.size(), 12);
        int coloured = 0;
        for (const QPoint& p : at) {
            const QRgb got = reinterpret_cast<const QRgb*>(img.constScanLine(p.y()))[p.x()];
            const QRgb want = f.expected(work, dpr, p.x(), p.y());
            EXPECT_EQ(got, want) << "dpr " << dpr << " at " << p.x() << "," << p.y();
            coloured += qAlpha(got) > 0;
        }
        EXPECT_GT(coloured, 4);
    }
    // Every entry taken was given back.
    EXPECT_EQ(f.source->taken, f.source->released);
}

TEST(ToneCarpet, EdgesIntensityAndNegativeAmplitudes)
{
    Fixture f;
    // The whole content inside the widget: the last column and the bottom
    // row clamp to the last pair of samples and rows with weight 0.99.
    for (int k = 0; k < RecogView::ZoomKindCount; ++k)
        f.view->setZoom(k, fitZoom(f.view->scrollZoomWidget(k)));
    QApplication::processEvents();
    const QRect work = f.carpet->clientRect();
    ASSERT_LE(f.carpet->xTotal(), work.width());
    QImage img = f.carpet->carpetImage(work, 1.0);
    const int lastColumn = f.carpet->xTotal() - 1;
    const int bottomRow = f.carpet->yTotal() - 1;
    for (const QPoint& p : { QPoint(lastColumn, rowOfPitch(f, 64.0, work, 1.0)), QPoint(lastColumn, bottomRow),
                             QPoint(lastColumn + 3, bottomRow + 2) }) {
        if (p.x() >= img.width() || p.y() >= img.height())
            continue;
        EXPECT_EQ(img.pixel(p), f.expected(work, 1.0, p.x(), p.y())) << p.x() << "," << p.y();
    }

    // A negative amplitude: transparent black (alpha and colour clamped).
    const int dip = rowOfPitch(f, 48.0, work, 1.0);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(img.constScanLine(dip))[10], qRgba(0, 0, 0, 0));

    // The largest intensity saturates.
    const int peak = rowOfPitch(f, 64.0, work, 1.0);
    f.view->setIntensity(RecogView::IntensBackgr, 10000.0, false);
    img = f.carpet->carpetImage(work, 1.0);
    EXPECT_EQ(qAlpha(img.pixel(20, peak)), 255);
    EXPECT_EQ(qAlpha(img.pixel(20, dip)), 0);
    // A carpet of fewer than two samples paints no carpet.
    struct One : SyntheticCarpet {
        using SyntheticCarpet::SyntheticCarpet;
        int sampleCount() const override { return 1; }
    };
    f.carpet->setCarpetSource(std::make_unique<One>(f.doc->minPitch(), f.doc->pitchCount()));
    EXPECT_TRUE(f.carpet->carpetImage(work, 1.0).isNull());
}

TEST(ToneCarpet, ZeroAmplitudeIsTransparent)
{
    Fixture f;
    // A carpet of zero amplitude in grey mode: transparent everywhere.
    struct Zero : CarpetColumnSource {
        std::vector<std::uint8_t> rows;
        explicit Zero(int n) : rows(size_t(n), cubicCode8::zeroCode) {}
        int sampleCount() const override { return 4; }
        const void* take(int, const std::uint8_t*& l, const std::uint8_t*& s) override
        {
            l = s = rows.data();
            return l;
        }
        void release(const void*) override {}
    };
    f.carpet->setCarpetSource(std::make_unique<Zero>(f.doc->pitchCount() * 10));
    const QRect work = f.carpet->clientRect() & QRect(0, 0, 50, 50);
    const QImage img = f.carpet->carpetImage(work, 1.0);
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 5)
            EXPECT_EQ(img.pixel(x, y), qRgba(0, 0, 0, 0));
}

TEST(ToneCarpet, ColoursByInstrumentInThreePixelStripes)
{
    Fixture f(5); // the neural result gives the instruments per segment
    RecogViewSettings vs = f.view->viewSettings();
    vs.backgrColors = true;
    vs.instrColors = { QColor(0, 128, 255), QColor(255, 0, 0), QColor(0, 200, 0) };
    f.view->setViewSettings(vs);
    // One segment over the whole carpet; instruments: pitch 60 {0}, pitch 64
    // {0, 1, 2}, pitch 62 {1, 2}, others none.
    OnsetSegmentData& seg = noToneSegments(f, { 0, kSamples });
    const int lo = f.doc->minPitch();
    seg.states[0][size_t(60 - lo)][0].state = 1;
    for (int i : { 0, 1, 2 })
        seg.states[size_t(i)][size_t(64 - lo)][0].state = 0;
    for (int i : { 1, 2 })
        seg.states[size_t(i)][size_t(62 - lo)][0].state = 1;

    for (qreal dpr : { 1.0, 2.0 }) {
        const QRect work = f.carpet->clientRect() & QRect(0, 0, 60, 400);
        const QImage img = f.carpet->carpetImage(work, dpr);
        struct Row {
            double pitch;
            QVector<QColor> colours; // in stripe order; empty: black
        };
        const Row rows[] = { { 60.0, { vs.instrColors[0] } },
                             { 64.0, { vs.instrColors[0], vs.instrColors[1], vs.instrColors[2] } },
                             { 62.0, { vs.instrColors[1], vs.instrColors[2] } },
                             { 61.0, {} } };
        for (const Row& row : rows) {
            const int i = rowOfPitch(f, row.pitch, work, dpr);
            ASSERT_GE(i, 0);
            ASSERT_LT(i, img.height());
            for (int m = 0; m < img.width(); m += 1) {
                const QRgb got = reinterpret_cast<const QRgb*>(img.constScanLine(i))[m];
                const int alpha = qAlpha(f.expected(work, dpr, m, i));
                ASSERT_EQ(qAlpha(got), alpha) << row.pitch << " " << m;
                const int logicalX = int(m / dpr);
                const QColor c = row.colours.isEmpty() ? QColor(Qt::black)
                                                       : row.colours.at((logicalX / 3) % row.colours.size());
                const QRgb want = qRgba(int(alpha * c.redF()), int(alpha * c.greenF()), int(alpha * c.blueF()), alpha);
                ASSERT_EQ(got, want) << "dpr " << dpr << " pitch " << row.pitch << " x " << m;
            }
        }
    }
}

TEST(ToneCarpet, OnsetMarkersOnlyForStateZero)
{
    Fixture f(5);
    OnsetSegmentData& seg = noToneSegments(f, { 0, 300, 1000 });
    const int lo = f.doc->minPitch();
    seg.states[0][size_t(60 - lo)][1].state = 0; // a tone begins at column 300
    seg.states[0][size_t(64 - lo)][1].state = 1; // one continues: no marker
    RecogViewSettings vs = f.view->viewSettings();
    vs.onsets = true;
    f.view->setViewSettings(vs);
    f.view->setIntensity(RecogView::IntensBackgr, 0.1, false);
    const QRect rect = f.carpet->clientRect();
    const QImage img = f.carpet->renderBackgr(rect, 1.0);
    const int x = int(std::lround(f.view->timeToPix(f.doc->sampleToTime(300), true))) + 1;
    const auto reddish = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120; };
    EXPECT_TRUE(reddish(img.pixel(x, int(f.view->pitchToY(60.0)))));
    EXPECT_FALSE(reddish(img.pixel(x, int(f.view->pitchToY(64.0)))));
    vs.onsets = false;
    f.view->setViewSettings(vs);
    EXPECT_FALSE(reddish(f.carpet->renderBackgr(rect, 1.0).pixel(x, int(f.view->pitchToY(60.0)))));
}

TEST(ToneCarpet, PitchGrid)
{
    Fixture f;
    RecogViewSettings vs = f.view->viewSettings();
    vs.showBackgr = false;
    f.view->setViewSettings(vs);
    const QImage img = f.carpet->renderBackgr(f.carpet->clientRect(), 1.0);
    const int x = 40;
    // A black key's row light grey, a white key's row white, the C line dark green.
    EXPECT_EQ(img.pixel(x, int(f.view->pitchToY(61.0))), QColor(QStringLiteral("#e6e6e6")).rgb());
    EXPECT_EQ(img.pixel(x, int(f.view->pitchToY(62.0))), QColor(Qt::white).rgb());
    const int cLine = int(std::floor(f.view->pitchToY(59.5)));
    EXPECT_EQ(img.pixel(x, cLine), QColor(QStringLiteral("#004d33")).rgb());
}

TEST(ToneCarpetInput, ClicksWheelAndCache)
{
    Fixture f;
    ToneWidget* w = f.carpet;
    RecogSel tones;
    tones.setTones({ RecogSelTone{ 0, 1 } });
    const auto click = [w](QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::KeyboardModifiers mods) {
        // As the window system delivers it, so that the application knows
        // the modifiers held.
        QMouseEvent e(type, pos, w->mapToGlobal(pos), b, b, mods);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(w, &e);
    };

    // Left click: selection cleared, play position set.
    f.view->setSelection(tones, false);
    click(QEvent::MouseButtonPress, QPoint(120, 100), Qt::LeftButton, Qt::NoModifier);
    // The press drags the play position until the release.
    click(QEvent::MouseButtonRelease, QPoint(120, 100), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(f.view->selection().isEmpty());
    EXPECT_NEAR(f.doc->playCursor(), f.view->pixToTime(120, true), 1e-9);
    // Shift keeps the selection and still moves the play position.
    f.view->setSelection(tones, false);
    click(QEvent::MouseButtonPress, QPoint(200, 100), Qt::LeftButton, Qt::ShiftModifier);
    click(QEvent::MouseButtonRelease, QPoint(200, 100), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(f.view->selection().isTones());
    EXPECT_NEAR(f.doc->playCursor(), f.view->pixToTime(200, true), 1e-9);
    // Right click: through a false input gate the tone cursor follows.
    const int x = int(std::lround(f.view->timeToPix(f.doc->beatTable().rhythmTToTime(0.3), true)));
    click(QEvent::MouseButtonPress, QPoint(x, 100), Qt::RightButton, Qt::NoModifier);
    // (a right press over empty carpet starts the intensity drag)
    click(QEvent::MouseButtonRelease, QPoint(x, 100), Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(f.view->selection().isEmpty());
    EXPECT_EQ(f.view->selection().position, CFraction(1, 4));
    EXPECT_TRUE(f.view->isEditInputActive()); // the gate is gone again
    // Double click sets the play position.
    click(QEvent::MouseButtonDblClick, QPoint(333, 100), Qt::LeftButton, Qt::NoModifier);
    EXPECT_NEAR(f.doc->playCursor(), f.view->pixToTime(333, true), 1e-9);

    // Ctrl+wheel zooms the time axis only.
    const double time = f.view->zoomFactorOf(RecogView::ZoomTime);
    const double pitch = f.view->zoomFactorOf(RecogView::ZoomPitch);
    QWheelEvent wheel(QPointF(100, 100), QPointF(w->mapToGlobal(QPoint(100, 100))), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_NEAR(f.view->zoomFactorOf(RecogView::ZoomTime), time * 1.05 * 1.05, 1e-9);
    EXPECT_DOUBLE_EQ(f.view->zoomFactorOf(RecogView::ZoomPitch), pitch);

    // Options that need no new background keep the cached one; background
    // options rebuild it.
    w->repaint();
    const int painted = w->backgrPaintCount();
    RecogViewSettings vs = f.view->viewSettings();
    vs.barNumbers = !vs.barNumbers;
    vs.showTones = !vs.showTones;
    vs.blobs = !vs.blobs;
    f.view->setViewSettings(vs);
    f.view->setIntensity(RecogView::IntensTones, 0.9, false);
    w->repaint();
    EXPECT_EQ(w->backgrPaintCount(), painted);
    vs.backgrColors = !vs.backgrColors;
    f.view->setViewSettings(vs);
    w->repaint();
    EXPECT_GT(w->backgrPaintCount(), painted);
}

TEST(ToneCarpet, RawToneBandsFollowTheSelection)
{
    Fixture f(5);
    OnsetValues2& ov = f.doc->onsetValues();
    ov.init(f.doc->contentInfo().instrSet(), f.doc->minPitch(), f.doc->maxPitch(), 440.0, f.doc->sampleCount());
    const int layer = ov.segParams.assignInstr ? 1 : 0;
    const int combined = f.doc->instrCount();
    // The combined entry sounds at pitch 60 from column 100 to 250.
    std::vector<std::uint8_t>& on = ov.onRow(layer, combined, 60 - f.doc->minPitch());
    std::fill(on.begin() + 100, on.begin() + 250, std::uint8_t(254));
    RecogViewSettings vs = f.view->viewSettings();
    vs.rawTones = true;
    vs.backgrColors = false; // grey mode draws the combined entry
    f.view->setViewSettings(vs);
    f.view->setIntensity(RecogView::IntensBackgr, 0.1, false);
    const QRect rect = f.carpet->clientRect();
    const int x = int(std::lround(f.view->timeToPix(f.doc->sampleToTime(180), true)));
    const int y = int(f.view->pitchToY(60.0) - 0.3 * f.view->semitoneHeight());
    const auto at = [&](int px) { return QColor(f.carpet->renderBackgr(rect, 1.0).pixel(px, y)); };

    RecogViewForschSettings research;
    research.rawToneSel = QStringLiteral("00000000");
    f.view->setForschSettings(research);
    const QColor without = at(x);
    // Both curves of every entry on: the band darkens the picture there.
    research.rawToneSel = QStringLiteral("11111111");
    f.view->setForschSettings(research);
    EXPECT_LT(at(x).value(), without.value());
    // The sounding curve of the combined entry off: no band.
    research.rawToneSel = QStringLiteral("11111110");
    f.view->setForschSettings(research);
    EXPECT_EQ(at(x), without);
}

TEST(ToneCarpet, WideSpansReuseTheirColumns)
{
    Fixture f;
    const QRect rect = f.carpet->clientRect();
    ScrollZoomWidget* time = f.view->scrollZoomWidget(RecogView::ZoomTime);
    struct Case {
        bool colours;
        qreal dpr;
    };
    for (const Case c : { Case{ false, 1.0 }, Case{ true, 1.0 }, Case{ false, 2.0 }, Case{ true, 2.0 } }) {
        RecogViewSettings vs = f.view->viewSettings();
        vs.backgrColors = c.colours;
        f.view->setViewSettings(vs);
        f.view->setZoom(RecogView::ZoomTime, fitZoom(time)); // the whole carpet in view
        // The source holds all: its columns are read directly.
        f.source->span = kSamples + 2;
        const QImage direct = f.carpet->carpetImage(rect, c.dpr).copy();
        // A source that keeps only 4 samples at once: the same picture from
        // the store, each sample read once; painted again, nothing is read.
        f.source->span = 4;
        f.carpet->setCarpetSource(nullptr); // forget the store ...
        auto s = std::make_unique<SyntheticCarpet>(f.doc->minPitch(), f.doc->pitchCount());
        s->span = 4;
        f.source = s.get();
        f.carpet->setCarpetSource(std::move(s)); // ... and start anew
        const QImage stored = f.carpet->carpetImage(rect, c.dpr).copy();
        EXPECT_EQ(stored, direct) << c.colours << " " << c.dpr;
        EXPECT_EQ(f.source->taken.load(), kSamples) << c.colours << " " << c.dpr;
        EXPECT_EQ(f.carpet->carpetImage(rect, c.dpr), direct);
        EXPECT_EQ(f.source->taken.load(), kSamples);
        EXPECT_EQ(f.source->released.load(), f.source->taken.load());
        // Zoomed in on the first half: samples the store holds, none read.
        f.view->setZoom(RecogView::ZoomTime, fitZoom(time) * 2.0);
        time->setX1(0.0);
        QApplication::processEvents();
        const QImage half = f.carpet->carpetImage(rect, c.dpr).copy();
        EXPECT_EQ(f.source->taken.load(), kSamples);
        // ... and the picture is that of the directly read carpet.
        f.source->span = kSamples + 2;
        EXPECT_EQ(f.carpet->carpetImage(rect, c.dpr), half);
        f.source->span = 4;
        time->setX1(0.0);
    }
}

TEST(ToneCarpet, ResearchSegmentCellsOverTheCarpet)
{
    Fixture f(5);
    OnsetSegmentData& seg = noToneSegments(f, { 0, 300, 1000 });
    const int lo = f.doc->minPitch();
    seg.states[1][size_t(60 - lo)][1].state = 0; // instrument 1 begins at pitch 60
    seg.states[2][size_t(64 - lo)][1].state = 1; // instrument 2 goes on at 64
    RecogViewSettings vs = f.view->viewSettings();
    vs.showBackgr = false; // the bare pitch grid
    f.view->setViewSettings(vs);
    const int x = int(std::lround(f.view->timeToPix(f.doc->sampleToTime(350), true)));
    const auto pixel = [&](double pitch) {
        return f.carpet->grab().toImage().pixel(x, int(std::lround(f.view->pitchToY(pitch))));
    };
    const QVector<QColor> colours = f.view->viewSettings().instrColors;
    ASSERT_GE(colours.size(), 3);
    // White rows of the grid, with a cell: the colour at alpha 75 over white.
    const auto over = [](const QColor& c) {
        const auto comp = [](int v) { return int(std::lround(v * 75 / 255.0 + 255 * (180 / 255.0))); };
        return qRgb(comp(c.red()), comp(c.green()), comp(c.blue()));
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
            && std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(pixel(60.0), white);
    RecogViewForschSettings fs = f.view->forschSettings();
    fs.onsetValues2Segm = true;
    f.view->setForschSettings(fs);
    EXPECT_TRUE(near(pixel(60.0), over(colours.at(1))));
    EXPECT_TRUE(near(pixel(64.0), over(colours.at(2))));
    EXPECT_EQ(pixel(62.0), white); // no instrument: no cell
    // Before method 4 there is no neural result to show.
    auto older = makeDoc(viewtest::threeVoices(), 3);
    older->onsetValues().segData = seg;
    auto view = makeView(older.get(), QSize(700, 500));
    view->setForschSettings(fs);
    view->setViewSettings(vs);
    view->scrollZoomWidget(RecogView::ZoomPitch)->setX1(f.view->scrollZoomWidget(RecogView::ZoomPitch)->x1());
    QApplication::processEvents();
    const int y = int(std::lround(view->pitchToY(60.0)));
    EXPECT_EQ(view->toneWidget()->grab().toImage().pixel(int(std::lround(view->timeToPix(3.5, true))), y), white);
}

TEST(ToneCarpet, WaitSpinnerTurnsWhileTheRecalculationRuns)
{
    Fixture f;
    VezEdaviv::WaitingSpinnerWidget* spinner = f.carpet->spinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_FALSE(spinner->isVisible());
    emit f.doc->editor()->si_finishingChanged(true);
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_TRUE(spinner->isVisible());
    // Centred on the carpet; the carpet stays usable.
    EXPECT_LE((spinner->geometry().center() - f.carpet->rect().center()).manhattanLength(), 2);
    EXPECT_TRUE(f.carpet->isEnabled());
    emit f.doc->editor()->si_finishingChanged(false);
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_FALSE(spinner->isVisible());
}

TEST(ToneCarpet, ResearchGroupsShowTheirOwnersAndPaths)
{
    Fixture f;
    // Room for column 500 beside the scale and the pitch strip, whatever
    // their titles need.
    f.view->resize(1000, 500);
    ASSERT_TRUE(viewtest::settleLayout(f.view.get()));
    VoiceTable& voices = f.doc->voiceTable();
    QVector<QColor> colours;
    for (int v = 0; v < voices.voiceCount(); ++v)
        colours.append(QColor::fromHsv(120 * v, 255, 200));
    voices.setColors(colours);
    const int v0 = voices.ensembleVoiceIndex(0);
    const int v1 = voices.ensembleVoiceIndex(1);
    ASSERT_GE(v0, 0);
    ASSERT_GE(v1, 0);
    const QColor c0 = voices.voiceColors().value(v0);
    const QColor c1 = voices.voiceColors().value(v1);
    ASSERT_NE(c0, c1);
    RecogViewSettings vs = f.view->viewSettings();
    vs.showBackgr = false; // the bare pitch grid
    vs.showTones = false;
    vs.showBeat = false;
    f.view->setViewSettings(vs);
    // One group over pitches 60 .. 62 (white, black, white rows) with two
    // segments from column 100 to 200 and 200 to 400: after the split the
    // first ensemble voice owns 60 in both segments and the second 62 in
    // the second; after the tone-wise assignment the second owns 60 in the
    // first segment. The first voice's path runs at 60, then 62.
    f.doc->setKeepResearchData(true);
    ASSERT_NE(f.doc->researchData(), nullptr);
    NeuroResearchRecord rec;
    rec.lowPitch = 60;
    rec.highPitch = 62;
    rec.chain = { 0, 1 };
    rec.segCount = 2;
    rec.positions = { 100, 200, 400 };
    rec.splitOwners = { { 0, 0 }, { -1, -1 }, { -1, 1 } };
    rec.toneOwners = { { 1, 0 }, { -1, -1 }, { -1, 1 } };
    rec.paths = { { 60, 62 }, {} };
    f.doc->researchData()->push_back(rec);

    const auto xOf = [&](int sample) { return f.view->timeToPix(f.doc->sampleToTime(sample), true); };
    const auto pixel = [&](int sample, double pitch) {
        return f.carpet->grab().toImage().pixel(int(std::lround(xOf(sample))),
                                                int(std::lround(f.view->pitchToY(pitch) + 0.3 * f.view->semitoneHeight())));
    };
    const auto over = [](const QColor& c) {
        const auto comp = [](int v) { return int(std::lround(v * 75 / 255.0 + 255 * (180 / 255.0))); };
        return qRgb(comp(c.red()), comp(c.green()), comp(c.blue()));
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
            && std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const QRgb white = qRgb(255, 255, 255);
    const QRgb blackKey = QColor(QStringLiteral("#e6e6e6")).rgb();
    struct Case {
        const char* what;
        int corridors;
        bool paths;
        int sample;
        double pitch;
        QRgb want;
    };
    const Case cases[] = {
        { "off", 0, false, 150, 60.0, white },
        { "split, first segment", 1, false, 150, 60.0, over(c0) },
        { "split, second segment", 1, false, 300, 60.0, over(c0) },
        { "split, no owner", 1, false, 150, 61.0, blackKey },
        { "split, second voice", 1, false, 300, 62.0, over(c1) },
        { "split, outside the group", 1, false, 500, 60.0, white },
        { "tone-wise, first segment", 2, false, 150, 60.0, over(c1) },
        { "tone-wise, second segment", 2, false, 300, 60.0, over(c0) },
    };
    RecogViewForschSettings research = f.view->forschSettings();
    for (const Case& c : cases) {
        research.pitchCorridors = c.corridors;
        research.pitchPathes = c.paths;
        f.view->setForschSettings(research);
        const QRgb got = pixel(c.sample, c.pitch);
        EXPECT_TRUE(near(got, c.want)) << c.what << ": " << QColor(got).name().toStdString() << " instead of "
                                       << QColor(c.want).name().toStdString();
    }
    // The path: a line of width 3 at the centre of 60 in the first segment,
    // of 62 in the second, joined at the boundary.
    research.pitchCorridors = 0;
    research.pitchPathes = true;
    f.view->setForschSettings(research);
    const QImage img = f.carpet->grab().toImage();
    const auto at = [&](double x, double pitch) {
        return img.pixel(int(std::lround(x)), int(std::floor(f.view->pitchToY(pitch))));
    };
    EXPECT_EQ(at(xOf(150), 60.0), c0.rgb());
    EXPECT_EQ(at(xOf(300), 62.0), c0.rgb());
    EXPECT_EQ(at(xOf(300), 60.0), white);
    EXPECT_EQ(img.pixel(int(std::lround(xOf(200))), int(std::lround(f.view->pitchToY(61.0)))), c0.rgb());
    EXPECT_EQ(at(xOf(500), 62.0), white);
    // Without research data nothing is drawn.
    f.doc->setKeepResearchData(false);
    f.carpet->repaint();
    EXPECT_EQ(f.carpet->grab().toImage().pixel(int(std::lround(xOf(150))), int(std::floor(f.view->pitchToY(60.0)))),
              white);
}

TEST(ToneCarpet, AccentsOfTheNeuralMethodsAndResearchPoints)
{
    Fixture f(5);
    f.view->setDisplayMode(RecogView::DisplayBeats);
    RecogViewSettings vs = f.view->viewSettings();
    vs.showBackgr = false; // the bare pitch grid
    vs.showBeat = false;
    vs.tempoCurve = false;
    vs.musicAccents = true;
    f.view->setViewSettings(vs);
    QApplication::processEvents();
    // The neural result's intensity: its maximum from column 100 to 200,
    // nothing elsewhere.
    OnsetValues2& ov = f.doc->onsetValues();
    ov.intensity.assign(size_t(f.doc->sampleCount()), 0.0f);
    std::fill(ov.intensity.begin() + 100, ov.intensity.begin() + 200, 2.0f);
    ov.intensityMax = 2.0f;
    const QRect client = f.carpet->clientRect();
    const auto xOf = [&](int sample) {
        return int(std::lround(f.view->timeToPix(f.doc->sampleToTime(sample), true)));
    };
    // A tenth of the height above the bottom: inside the accent curve
    // (which rises a fifth of the height at the maximum) or not.
    const int y = client.bottom() - client.height() / 10;
    const auto greenish = [](QRgb c) { return qGreen(c) > qRed(c) + 50 && qGreen(c) > qBlue(c) + 20; };
    QImage img = f.carpet->grab().toImage();
    EXPECT_TRUE(greenish(img.pixel(xOf(150), y))) << QColor(img.pixel(xOf(150), y)).name().toStdString();
    EXPECT_FALSE(greenish(img.pixel(xOf(300), y)));
    // Above a fifth of the height nothing.
    EXPECT_FALSE(greenish(img.pixel(xOf(150), client.bottom() - client.height() / 4)));
    // Without a maximum there are no accents.
    ov.intensityMax = 0.0f;
    f.carpet->repaint();
    img = f.carpet->grab().toImage();
    EXPECT_FALSE(greenish(img.pixel(xOf(150), y)));

    // The research points: reference notes at their time and pitch.
    QVector<MusicDatasetNote> notes(2);
    notes[0].begin = f.doc->sampleToTime(250);
    notes[0].pitch = 60;
    notes[1].begin = f.doc->sampleToTime(350);
    notes[1].pitch = 64;
    ResearchCurves::instance().setMarkers(notes);
    const auto reddish = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120; };
    const auto pointAt = [&](int sample, double pitch) {
        return f.carpet->grab().toImage().pixel(xOf(sample), int(std::lround(f.view->pitchToY(pitch))));
    };
    EXPECT_FALSE(reddish(pointAt(250, 60.0)));
    RecogViewForschSettings research = f.view->forschSettings();
    research.markers = true;
    f.view->setForschSettings(research);
    EXPECT_TRUE(reddish(pointAt(250, 60.0)));
    EXPECT_TRUE(reddish(pointAt(350, 64.0)));
    EXPECT_FALSE(reddish(pointAt(250, 64.0)));
    EXPECT_FALSE(reddish(pointAt(350, 60.0)));
    ResearchCurves::instance().clear();
}
