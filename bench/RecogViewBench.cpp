// The transcription view on a 10-minute, 8-voice transcription over the
// tone carpet of a synthesised 10-minute recording (its spectrum and carpet
// as a document computes them), the carpet widget at 1920 x 1080:
//
// - the carpet background of the whole widget (pitch grid and carpet image)
//   at full zoom-out and at a 4-second zoom, grey and coloured, pixel ratio
//   1 and 2; "cold" is the first paint at a place of the piece not painted
//   before (the carpet cache's entries are made there), "warm" the same
//   paint again;
// - a 1-pixel scroll of the time axis with the repaint of the widget (the
//   cached background scrolls; only the new strip is painted);
// - the tone stripe update with 20,000 tones and a voice filter on;
// - the whole carpet repainted over its cached background with its
//   overlays: 20,000 tone boxes in 8 voices, the rhythm time scale of a bar
//   with its raster and emphasised lines, the time markers (the play
//   position's bar itself is hidden while editing input is active, as on
//   the carpet of a stopped transcription), at full zoom-out and at a
//   4-second zoom;
// - a hover change from one tone box to another with a voice filter on: the
//   lit tone's stripe update and the repaint of the carpet.
//
// - the harmony lane with a harmony on every beat: its paint at full
//   zoom-out, at a 4-second zoom and with one minute in view (only the
//   boxes in the painted strip are filled);
// - one step of a drag of 10 selected harmonies on the lane: the overlaps
//   resolved, the document updated with its voice chords and the lane
//   repainted.
//
// - the spectrum background of the spectrum display mode (the grey image of
//   the recording's spectrum) at 1920 x 1080, mono and stereo (the mean of
//   two channels' spectra), at full zoom-out and at a 4-second zoom, pixel
//   ratio 1 and 2.
// - the carpet in display mode 0 at full zoom-out with bar and beat lines,
//   bar numbers, accents and the tempo curve (over its cached background);
// - one mouse step of a marker drag on the beat strip (strip and carpet
//   repainted), and the release's beat recalculation of the whole piece in
//   seconds.
//
// Each figure is also given as a ratio to one frame of 16.7 ms. Required:
// warm full repaints at pixel ratio 1 at most 1.0, the scroll at most 0.1,
// the stripe update at most 0.3, the whole carpet at most 1.0, the hover
// change at most 0.3, the lane at a 4-second zoom at most 0.3 and with one
// minute in view at most 3 ms, the drag step at most 1.0, the carpet with
// the beat elements at most 1.0, the marker drag step at most 0.3, the
// spectrum background at most 1.0; pixel ratio 2 is reported.
//
// Run: build-dir/bin/RecogViewBench   (or scripts/bench.sh RecogViewBench)

#include "BenchCarpet.h"
#include "BenchQuietGui.h"
#include "BenchTranscription.h"

#include "document/RecogDoc.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "views/RecogView.h"
#include "views/ToneStripeLayout.h"
#include "views/ToneWidget.h"
#include "views/SpecWidget.h"
#include "analysis/CWaveSpectrum.h"
#include "views/HarmonyTracking.h"
#include "views/HarmonyWidget.h"
#include "views/BeatWidget.h"
#include "views/ObjManager.h"
#include "views/overlays/ObjBeatElems.h"
#include "analysis/ToneAreaCalc.h"
#include "views/overlays/ObjHarmonies.h"
#include "edit/RecogEditor.h"
#include "views/overlays/ObjTones.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double kFrameMs = 16.7;

struct RecogViewBenchScene
{
    std::unique_ptr<CWavePool> pool;
    benchrec::CarpetScene carpet;
    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    bool ok = false;
    QString error;

    RecogViewBenchScene()
    {
        pool = benchrec::fourVoiceRecording(benchrec::kSeconds);
        if (!carpet.build(pool.get())) {
            error = carpet.error;
            return;
        }
        const int columns = carpet.spectrum->numSamples();
        doc = std::make_unique<RecogDoc>();
        benchtrans::fillTenMinutes(doc->beatTable(), doc->voiceTable(), doc->result(), doc->harmonies());
        for (int v = 0; v < doc->result().tones.size(); ++v)
            doc->result().updateIndices(v, true, true);
        doc->setAnalysisFormat(3, 1, columns, columns / 100.0);
        view = std::make_unique<RecogView>(doc.get());
        view->resize(2100, 1300);
        view->show();
        QApplication::processEvents();
        ToneWidget* w = view->toneWidget();
        view->resize(view->width() + 1920 - w->width(), view->height() + 1080 - w->height());
        QApplication::processEvents();
        w->setCarpetSource(std::make_unique<ToneRecogCarpetSource>(&carpet.recog, columns));
        RecogViewSettings s = view->viewSettings();
        s.showBackgr = true;
        view->setViewSettings(s);
        view->setIntensity(RecogView::IntensBackgr, 100.0, false);
        ok = true;
    }

    ToneWidget* widget() const { return view->toneWidget(); }

    // Zoom: full (the whole piece in the widget) or 4 seconds across it,
    // scrolled to start at the given second.
    void place(bool full, double startSecond)
    {
        ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
        // The pitch and frequency ranges at least fill the widgets' height
        // (their bars zoom out beyond them, leaving the widgets' top empty).
        for (int k : { int(RecogView::ZoomPitch), int(RecogView::ZoomFrq) }) {
            ScrollZoomWidget* bar = view->scrollZoomWidget(k);
            const double fit = bar->clientPixels() / std::abs(bar->totalX1() - bar->totalX0());
            if (bar->zoomF() < fit)
                view->setZoom(k, fit);
        }
        if (full) {
            // The bar zooms out beyond its total: the whole piece just fills
            // the widget at this zoom.
            view->setZoom(RecogView::ZoomTime, time->clientPixels() / std::abs(time->totalX1() - time->totalX0()));
            time->setX1(0.0);
        } else {
            view->setZoom(RecogView::ZoomTime, widget()->width() / 400.0); // 400 columns = 4 s
            time->setX1(startSecond * 100.0);
        }
        QApplication::processEvents();
    }

    void setColours(bool colours)
    {
        RecogViewSettings s = view->viewSettings();
        s.backgrColors = colours;
        view->setViewSettings(s);
    }
};

RecogViewBenchScene& scene()
{
    static RecogViewBenchScene s;
    return s;
}

double msOf(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// range(0): 1 full zoom-out, 0 the 4-second zoom; range(1): 1 coloured;
// range(2): pixel ratio.
void BM_CarpetBackground(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    const bool full = state.range(0) != 0;
    const bool colours = state.range(1) != 0;
    const qreal dpr = qreal(state.range(2));
    s.setColours(colours);
    // A place of the piece no earlier configuration painted.
    static double nextStart = 10.0;
    nextStart += 37.0;
    if (nextStart > 550.0)
        nextStart = 10.0;
    s.place(full, nextStart);
    const QRect rect = s.widget()->clientRect();
    const double cold = msOf([&] { s.widget()->renderBackgr(rect, dpr); });
    double warm = 0.0;
    for (auto _ : state) {
        warm = msOf([&] { benchmark::DoNotOptimize(s.widget()->renderBackgr(rect, dpr)); });
        state.SetIterationTime(warm / 1000.0);
    }
    // The carpet image alone (without the fill, the pitch grid and drawing).
    const double image = msOf([&] { benchmark::DoNotOptimize(s.widget()->carpetImage(rect, dpr)); });
    state.counters["image_ms"] = image;
    state.counters["cold_ms"] = cold;
    state.counters["warm_ms"] = warm;
    state.counters["cold_frames"] = cold / kFrameMs;
    state.counters["warm_frames"] = warm / kFrameMs;
}

void BM_ScrollOnePixel(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    s.setColours(state.range(0) != 0);
    s.place(false, 200.0);
    ToneWidget* w = s.widget();
    w->repaint();
    ScrollZoomWidget* time = s.view->scrollZoomWidget(RecogView::ZoomTime);
    double ms = 0.0;
    for (auto _ : state) {
        ms = msOf([&] {
            time->setX1(time->x1() + 1.0 / time->zoomF());
            w->repaint();
        });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

// 20,000 tones in 8 voices: runs of eighths and quarters with overlaps
// between neighbouring voices at the same pitch.
void fillTwentyThousandTones(RecogDoc& doc)
{
    RecogResult& r = doc.result();
    r.reset(benchtrans::kVoices);
    for (int v = 0; v < benchtrans::kVoices; ++v) {
        QVector<RecogTone>& list = r.tones[v];
        CFraction pos(0, 1);
        for (int i = 0; i < 2500; ++i) {
            RecogTone t;
            t.pitch = 48 + (i * 7 + v * 3) % 24;
            const CFraction len = (i % 3 == 0) ? CFraction(1, 4) : CFraction(1, 8);
            t.rhythmBegin = t.quantBegin = pos;
            t.rhythmEnd = t.quantEnd = pos + len + CFraction(v % 2, 16);
            t.beginSample = int(pos.toDouble() * 200.0);
            t.endSample = int(t.rhythmEnd.toDouble() * 200.0) + 1;
            list.append(t);
            pos = pos + len;
        }
        r.updateIndices(v, true, true);
    }
}

void BM_StripeUpdate(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    static bool filled = false;
    if (!filled) {
        fillTwentyThousandTones(*s.doc);
        filled = true;
    }
    RecogViewSettings vs = s.view->viewSettings();
    vs.showTones = true;
    vs.voiceSel = VoiceSel(VoiceSel::Custom, { true, false, true, true, false, true, true, true });
    s.view->setViewSettings(vs);
    double ms = 0.0;
    for (auto _ : state) {
        ms = msOf([&] { s.view->updateToneStripes(); });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["tones"] = benchtrans::toneCount(s.doc->result());
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

// The 20,000 tones, shown as boxes at the opacity the introduction leaves.
void showTwentyThousandTones(RecogViewBenchScene& s, const VoiceSel& voices)
{
    static bool filled = false;
    if (!filled) {
        fillTwentyThousandTones(*s.doc);
        filled = true;
    }
    RecogViewSettings vs = s.view->viewSettings();
    vs.showTones = true;
    vs.voiceSel = voices;
    s.view->setViewSettings(vs);
    s.view->setIntensity(RecogView::IntensTones, 0.4, false);
    s.view->updateToneStripes();
}

// The rhythm time scale of the bar at a second, with its raster and the
// begin and end of a tone emphasised, up to the rows of pitches 55 to 60.
void showRhythmScaleAt(RecogViewBenchScene& s, double second)
{
    const BeatTable& beats = s.doc->beatTable();
    RhythmTScaleState st;
    st.onTones = true;
    st.from = beats.floorToBar(CFraction::fromDouble(beats.timeToRhythmT(second)));
    st.to = st.from + beats.musicTime.toFraction();
    st.pitchLow = 55;
    st.pitchHigh = 60;
    // The raster of sixteenths over the bar (the bench's document has no
    // score positions to snap to).
    for (CFraction q = st.from; q <= st.to; q = q + CFraction(1, 16))
        st.marks.append(q);
    st.highlights = { st.from + CFraction(1, 4), st.from + CFraction(1, 2) };
    s.view->setRhythmTScaleState(st);
}

// range(0): 1 full zoom-out, 0 the 4-second zoom.
void BM_WholeCarpet(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    const bool full = state.range(0) != 0;
    s.setColours(true);
    showTwentyThousandTones(s, VoiceSel());
    s.place(full, 300.0);
    showRhythmScaleAt(s, full ? 300.0 : 301.0);
    s.doc->setPlayStart(300.5);
    s.view->setPlayPosition(301.5);
    ToneWidget* w = s.widget();
    // The first repaint fills the cached background.
    w->repaint();
    double ms = 0.0;
    for (auto _ : state) {
        ms = msOf([&] { w->repaint(); });
        state.SetIterationTime(ms / 1000.0);
    }
    int shown = 0;
    double from = 0.0;
    double to = 0.0;
    s.view->visibleTimeRange(0.0, from, to);
    const BeatTable& beats = s.doc->beatTable();
    for (const QVector<RecogTone>& voice : s.doc->result().tones) {
        for (const RecogTone& t : voice) {
            const double b = beats.rhythmTToTime(t.rhythmBegin.toDouble());
            shown += b >= from && b <= to ? 1 : 0;
        }
    }
    state.counters["tones_in_view"] = shown;
    state.counters["scale_marks"] = s.view->rhythmTScaleState().marks.size();
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
    s.view->setRhythmTScaleState(RhythmTScaleState());
}

void BM_HoverChange(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    s.setColours(true);
    showTwentyThousandTones(s, VoiceSel(VoiceSel::Custom, { true, false, true, true, false, true, true, true }));
    s.place(false, 300.0);
    ToneWidget* w = s.widget();
    // Two tones of shown voices in view: the pointer goes from one to the
    // other.
    QVector<QPoint> points;
    const bool rhythmic = s.view->soundSettings().quantised;
    const QRect client = w->clientRect();
    for (int v : { 0, 2 }) {
        const QVector<RecogTone>& list = s.doc->result().tones[v];
        for (int i = 0; i < list.size() && points.size() < (v == 0 ? 1 : 2); ++i) {
            const QRect r = ObjTones::toneRect(s.view.get(), v, i, rhythmic, false);
            if (r.width() > 4 && client.contains(r.center()))
                points.append(r.center());
        }
    }
    if (points.size() < 2) {
        state.SkipWithError("no tone boxes in view");
        return;
    }
    w->repaint();
    int k = 0;
    double ms = 0.0;
    for (auto _ : state) {
        const QPoint p = points[k++ % 2];
        ms = msOf([&] {
            QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
            w->repaint();
        });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["lit_tones"] = s.view->lightingTones().size();
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

// Waits until the view's deferred layout step has run (it keeps the view's
// updates off until then, so nothing would paint).
void settleViewLayout(RecogViewBenchScene& s)
{
    const auto start = std::chrono::steady_clock::now();
    QApplication::processEvents();
    while (!s.view->updatesEnabled() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        QThread::msleep(5);
        QApplication::processEvents();
    }
}

// A harmony on every beat of the piece (4/4: four a bar), as the lane
// benchmarks want it.
void harmonyPerBeat(RecogViewBenchScene& s)
{
    RecogHarmonies& track = s.doc->harmonies();
    if (track.harmonies.size() > 1000)
        return;
    // The voice chords give the piece's end, which bounds the drags.
    s.doc->recalcVoiceChords();
    const CFraction end(benchtrans::kBars, 1);
    track.harmonies.clear();
    int k = 0;
    for (CFraction b(0, 1); b < end; b = b + CFraction(1, 4), ++k) {
        RecogHarmony h;
        const int root = (k * 7) % 12;
        h.chord = CChord(2 + k % 2, root, root);
        h.begin = b;
        h.end = std::min(b + CFraction(1, 4), end);
        track.harmonies.append(h);
    }
    track.resort();
    RecogViewSettings vs = s.view->viewSettings();
    vs.showHarmonies = true;
    s.view->setViewSettings(vs);
    s.view->setDisplayMode(RecogView::DisplayPost);
    settleViewLayout(s);
}

HarmonyWidget* harmonyLane(RecogViewBenchScene& s)
{
    return qobject_cast<HarmonyWidget*>(s.view->child("harmonyWidget"));
}

// range(0): 0 full zoom-out, 1 the 4-second zoom, 2 one minute in view.
void BM_HarmonyLanePaint(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    harmonyPerBeat(s);
    HarmonyWidget* lane = harmonyLane(s);
    if (!lane || !lane->isVisible()) {
        state.SkipWithError("no harmony lane");
        return;
    }
    const int kind = int(state.range(0));
    if (kind == 0) {
        s.place(true, 0.0);
    } else {
        ScrollZoomWidget* time = s.view->scrollZoomWidget(RecogView::ZoomTime);
        const double columns = kind == 1 ? 400.0 : 6000.0;
        s.view->setZoom(RecogView::ZoomTime, s.widget()->width() / columns);
        time->setX1(300.0 * 100.0);
        QApplication::processEvents();
    }
    settleViewLayout(s);
    lane->repaint();
    double ms = 0.0;
    for (auto _ : state) {
        ms = msOf([&] { lane->repaint(); });
        state.SetIterationTime(ms / 1000.0);
    }
    const QSet<int> shown = lane->harmonies()->harmoniesInPixels(0, lane->width());
    state.counters["harmonies"] = s.doc->harmonies().harmonies.size();
    state.counters["in_view"] = shown.size();
    state.counters["lane_width"] = lane->width();
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

// One mouse step of a drag of 10 selected harmonies by a beat, back and
// forth: overlaps resolved, the document updated (voice chords), the lane
// repainted.
void BM_HarmonyDragStep(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    harmonyPerBeat(s);
    HarmonyWidget* lane = harmonyLane(s);
    if (!lane || !lane->isVisible()) {
        state.SkipWithError("no harmony lane");
        return;
    }
    ScrollZoomWidget* time = s.view->scrollZoomWidget(RecogView::ZoomTime);
    s.view->setZoom(RecogView::ZoomTime, s.widget()->width() / 1000.0); // 10 s across
    time->setX1(300.0 * 100.0);
    settleViewLayout(s);
    // Ten harmonies in view, every other one, from the one at 302 s.
    const BeatTable& beats = s.doc->beatTable();
    const CFraction first = CFraction::fromDouble(beats.timeToRhythmT(302.0));
    QVector<int> chosen;
    const QVector<RecogHarmony>& list = s.doc->harmonies().harmonies;
    for (int i = 0; i < list.size() && chosen.size() < 10; ++i) {
        if (!(list[i].begin < first) && (list[i].begin - first).toDouble() * 4.0 == 2.0 * chosen.size())
            chosen.append(i);
    }
    if (chosen.size() < 10) {
        state.SkipWithError("no ten harmonies in view");
        return;
    }
    RecogSel sel;
    sel.setHarmonies(chosen);
    s.view->setSelection(sel, false);
    const QRect r = lane->harmonies()->harmonyRect(chosen.first(), false);
    QCursor::setPos(lane->mapToGlobal(r.center()));
    const double pixPerBeat = s.view->timeToPix(beats.rhythmTToTime((first + CFraction(1, 4)).toDouble()), true)
        - s.view->timeToPix(beats.rhythmTToTime(first.toDouble()), true);
    HarmonyTracking drag;
    drag.begin(s.view.get(), 0, lane, chosen.first(), false);
    lane->repaint();
    int k = 0;
    double ms = 0.0;
    for (auto _ : state) {
        const int dx = (k++ % 2 == 0) ? int(pixPerBeat + 0.5) : 0;
        ms = msOf([&] {
            drag.move(dx);
            lane->repaint();
        });
        state.SetIterationTime(ms / 1000.0);
    }
    drag.move(0);
    drag.finish();
    state.counters["dragged"] = chosen.size();
    state.counters["harmonies"] = list.size();
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

// range(0): 1 full zoom-out, 0 the 4-second zoom; range(1): 1 stereo (the
// recording's spectrum for both channels); range(2): pixel ratio.
void BM_SpectrumBackground(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    const bool full = state.range(0) != 0;
    const bool stereo = state.range(1) != 0;
    const qreal dpr = qreal(state.range(2));
    const int columns = s.carpet.spectrum->numSamples();
    // The document's spectra: copies of the recording's (the carpet keeps
    // reading its own).
    if (!s.doc->spectrum(0) || s.doc->spectrum(0)->numSamples() != columns)
        s.doc->setSpectrum(0, new CWaveSpectrum(*s.carpet.spectrum));
    if (stereo && (!s.doc->spectrum(1) || s.doc->spectrum(1)->numSamples() != columns))
        s.doc->setSpectrum(1, new CWaveSpectrum(*s.carpet.spectrum));
    s.doc->setAnalysisFormat(3, stereo ? 2 : 1, columns, columns / 100.0);
    const int mode = s.view->displayMode();
    s.view->setDisplayMode(RecogView::DisplayAudioSpec);
    QApplication::processEvents();
    auto* spectrumView = s.view->findChild<SpecWidget*>();
    if (!spectrumView || !spectrumView->isVisible()) {
        state.SkipWithError("no spectrum widget");
        return;
    }
    // The spectrum at 1920 x 1080 (its mode lays the view out otherwise).
    // The rows of the view share a change of its height: a few steps.
    const QSize viewSize = s.view->size();
    for (int step = 0; step < 4 && spectrumView->size() != QSize(1920, 1080); ++step) {
        s.view->resize(s.view->width() + 1920 - spectrumView->width(), s.view->height() + 1080 - spectrumView->height());
        QApplication::processEvents();
    }
    s.place(full, 200.0);
    const QRect rect = spectrumView->clientRect();
    double ms = 0.0;
    for (auto _ : state) {
        ms = msOf([&] { benchmark::DoNotOptimize(spectrumView->renderBackgr(rect, dpr)); });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["width"] = rect.width();
    state.counters["height"] = rect.height();
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
    s.doc->setAnalysisFormat(3, 1, columns, columns / 100.0);
    s.view->resize(viewSize);
    s.view->setDisplayMode(mode);
    QApplication::processEvents();
}

// ---------------------------------------------------------------- beat elements

// The tone areas of the recording (the accents and the beat tracking read
// them), computed once for the beat benchmarks; markers every 8 bars.
bool prepareBeats(RecogViewBenchScene& s)
{
    static bool done = false;
    if (!done) {
        ToneAreaCalc calc;
        if (!calc.calc(&s.carpet.recog, &s.doc->toneAreaData(), false, nullptr))
            return false;
        BeatTable& bt = s.doc->beatTable();
        bt.sampleCount = s.doc->sampleCount();
        bt.tickLength = s.doc->sampleToTime(1.0);
        // The beats of the piece's tempo map, one per denominator note.
        if (bt.beats.isEmpty()) {
            const int num = std::max(1, bt.musicTime.num);
            const int den = std::max(1, bt.musicTime.den);
            for (int k = 0;; ++k) {
                const int tick = int(std::lround(bt.rhythmTToTime(double(k) / den) / bt.tickLength));
                if (tick >= bt.sampleCount)
                    break;
                if (!bt.beats.isEmpty() && tick <= bt.beats.last().position)
                    continue;
                bt.beats.append(BeatInfo{ tick, k / num + 1, k % num });
            }
        }
        if (bt.markers.isEmpty()) {
            const int num = std::max(1, bt.musicTime.num);
            for (int i = 0; i < bt.beats.size(); i += 8 * num)
                bt.markers.append(BeatMarker{ bt.beats.at(i).position, 0 });
        }
        bt.calcTempoMap();
        done = true;
    }
    RecogViewAnimSettings anim = s.view->animSettings();
    anim.revealAll();
    s.view->setAnimSettings(anim);
    s.view->setDisplayMode(RecogView::DisplayBeats);
    RecogViewSettings vs = s.view->viewSettings();
    vs.showBeat = true;
    vs.beatLines = true;
    vs.barLines = true;
    vs.barNumbers = true;
    vs.musicAccents = true;
    vs.tempoCurve = true;
    vs.showTones = false;
    s.view->setViewSettings(vs);
    settleViewLayout(s);
    return true;
}

// The carpet in display mode 0 at full zoom-out with bar and beat lines, bar
// numbers, accents and the tempo curve, repainted over its cached background.
void BM_BeatCarpet(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok || !prepareBeats(s)) {
        state.SkipWithError(s.ok ? "no tone areas" : s.error.toStdString().c_str());
        return;
    }
    s.setColours(false);
    s.place(true, 0.0);
    // range(0): which layers (bit 0 lines, 1 numbers, 2 accents, 3 tempo curve).
    const int layers = int(state.range(0));
    RecogViewSettings vs = s.view->viewSettings();
    vs.showBeat = (layers & 3) != 0;
    vs.beatLines = vs.barLines = (layers & 1) != 0;
    vs.barNumbers = (layers & 2) != 0;
    vs.musicAccents = (layers & 4) != 0;
    vs.tempoCurve = (layers & 8) != 0;
    s.view->setViewSettings(vs);
    settleViewLayout(s);
    ToneWidget* w = s.widget();
    w->repaint();
    double ms = 0.0;
    for (auto _ : state) {
        ms = msOf([&] { w->repaint(); });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["beats"] = s.doc->beatTable().beats.size();
    state.counters["knots"] = double(s.doc->beatTable().tempoSpline.xValues().size());
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

BeatWidget* beatStrip(RecogViewBenchScene& s)
{
    return qobject_cast<BeatWidget*>(s.view->child("beatWidget"));
}

// Presses the marker nearest to the middle of a 10-second zoom on the beat
// strip (a drag begins); null without one.
ObjBeatElems* pressMiddleMarker(RecogViewBenchScene& s, QPoint* at)
{
    BeatWidget* strip = beatStrip(s);
    if (!strip || !strip->isVisible())
        return nullptr;
    ScrollZoomWidget* time = s.view->scrollZoomWidget(RecogView::ZoomTime);
    s.view->setZoom(RecogView::ZoomTime, s.widget()->width() / 1000.0);
    const BeatTable& bt = s.doc->beatTable();
    const BeatMarker m = bt.markers.at(bt.markers.size() / 2);
    time->setX1(std::max(0, m.position - 500));
    settleViewLayout(s);
    ObjBeatElems* obj = strip->objBeatElems();
    *at = QPoint(obj->xOf(m.position), 20);
    QMouseEvent move(QEvent::MouseMove, *at, strip->mapToGlobal(*at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    if (!obj->hovered)
        return nullptr;
    QMouseEvent press(QEvent::MouseButtonPress, *at, strip->mapToGlobal(*at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
    return strip->objManager()->isTracking() ? obj : nullptr;
}

// One mouse step of a marker drag on the beat strip, back and forth by 20
// pixels: the marker list written, the document's change announced and the
// strip and the carpet (with its beat lines) repainted.
void BM_MarkerDragMove(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok || !prepareBeats(s)) {
        state.SkipWithError("no scene");
        return;
    }
    QPoint at;
    ObjBeatElems* obj = pressMiddleMarker(s, &at);
    if (!obj) {
        state.SkipWithError("no marker on the strip");
        return;
    }
    BeatWidget* strip = beatStrip(s);
    ToneWidget* w = s.widget();
    int k = 0;
    double ms = 0.0;
    for (auto _ : state) {
        const int dx = (k++ % 2 == 0) ? 20 : 0;
        ms = msOf([&] {
            obj->trackMove(dx, 0);
            strip->repaint();
            w->repaint();
        });
        state.SetIterationTime(ms / 1000.0);
    }
    // Escape: nothing is filed.
    strip->objManager()->cancelTracking();
    state.counters["markers"] = s.doc->beatTable().markers.size();
    state.counters["ms"] = ms;
    state.counters["frames"] = ms / kFrameMs;
}

// The release of a marker drag: the beats of the whole piece tracked again
// through the markers, the tones carried into the new beats (seconds).
void BM_MarkerDragRelease(benchmark::State& state)
{
    RecogViewBenchScene& s = scene();
    if (!s.ok || !prepareBeats(s)) {
        state.SkipWithError("no scene");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        QPoint at;
        ObjBeatElems* obj = pressMiddleMarker(s, &at);
        if (!obj) {
            state.SkipWithError("no marker on the strip");
            return;
        }
        obj->trackMove(20, 0);
        const auto start = std::chrono::steady_clock::now();
        beatStrip(s)->objManager()->mouseReleaseEvent();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        // Back to the markers before, for the next round.
        s.doc->editor()->setIndex(s.doc->editor()->index() - 1, nullptr);
    }
    state.counters["beats"] = s.doc->beatTable().beats.size();
    state.counters["seconds"] = seconds;
}

} // namespace

BENCHMARK(BM_CarpetBackground)
    ->ArgNames({ "full", "colour", "dpr" })
    ->ArgsProduct({ { 1, 0 }, { 0, 1 }, { 1, 2 } })
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOnePixel)->ArgNames({ "colour" })->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripeUpdate)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCarpet)->ArgNames({ "full" })->Arg(1)->Arg(0)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverChange)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarmonyLanePaint)->ArgNames({ "view" })->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarmonyDragStep)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumBackground)
    ->ArgNames({ "full", "stereo", "dpr" })
    ->ArgsProduct({ { 1, 0 }, { 0, 1 }, { 1, 2 } })
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BeatCarpet)->ArgNames({ "layers" })->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkerDragMove)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkerDragRelease)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    benchrec::quietOffscreenLog();
    QApplication app(argc, argv);
    const bool ok = benchrec::runBenchmarks(argc, argv);
    scene().view.reset();
    return ok ? 0 : 1;
}
