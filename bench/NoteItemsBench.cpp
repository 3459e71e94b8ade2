// The note-object items of one dense system built through the factories in
// an offscreen view: 4 staves x 32 bars of beamed sixteenths with accidentals,
// dots, ties and articulations against a second voice of half notes, about
// 2,300 chords.
// - BM_BuildNoteItems: all items of the system built, then deleted (the
//   deletion is outside the timing); budget 20 us per chord with its
//   children and beams (Release, one core, warm font caches).
// - BM_ColorModeSwitch: the view's colour mode switched over the built
//   items; budget 5 ms.
// Counters: items and chords built, time per chord, resident memory taken by
// one build (kB).
//
// Run: build-dir/bin/NoteItemsBench   (or scripts/bench.sh NoteItemsBench)

#include "BenchQuietGui.h"
#include "ScoreText.h"

#include "api/Zoreduv.h"
#include "items/ItemBuildFlags.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Resident memory of the process in kB.
long noteItemsBenchRss()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : 0;
}

struct NoteItemsBenchSetup
{
    NoteItemsBenchSetup()
    {
        QString bar;
        const char* const pitches[] = {"cis", "d", "e", "fis", "g", "a", "bes", "c'"};
        for (int i = 0; i < 16; ++i)
            bar += QStringLiteral("%1%2 ").arg(QLatin1String(pitches[i % 8]), i == 0 ? QStringLiteral("16") : QString());
        QString melody;
        for (int b = 0; b < 32; ++b)
            melody += bar + QStringLiteral("| ");
        QString partner;
        for (int b = 0; b < 32; ++b)
            partner += QStringLiteral("c2. c4 | ");
        const QString stave = QStringLiteral("treble 4/4 ") + melody + QStringLiteral("& ") + partner;
        score.reset(scoretext::score({stave + QStringLiteral(";") + stave + QStringLiteral(";") + stave
                                      + QStringLiteral(";") + stave}));
        System* system = score->System(0);
        // Dots, ties and articulations on some chords.
        for (Stave* s : system->staves) {
            VozOvudo* voice = s->GetVoice(0);
            for (int i = 0; i < voice->NNoteObjs(); ++i) {
                if (auto* chord = dynamic_cast<NChord*>(voice->GetNoteObj(i))) {
                    chord->SetArticulation(i % 5 == 0 ? NChord::ArtStaccato : (i % 7 == 0 ? NChord::ArtNormalAccent : 0));
                    ++chords;
                }
            }
            VozOvudo* lower = s->GetVoice(1);
            for (int i = 0; i < lower->NNoteObjs(); ++i) {
                if (auto* chord = dynamic_cast<NChord*>(lower->GetNoteObj(i))) {
                    if (i % 3 == 0)
                        chord->SetTies(false, true);
                    ++chords;
                }
            }
        }
        score->Synchronize(0);
        view.reset(new ZoreduvView);
        view->resize(1200, 800);
        view->setPageMode(1);
        view->setDoc(score->zoreduvDoc);
    }

    // Builds every item of the system; returns the number of note items.
    int build()
    {
        ZoreduvViewImpl* host = ZoreduvView::impl(view.get());
        System* system = score->System(0);
        ItemBuildContext context = host->buildContext(0);
        int items = 0;
        for (Stave* stave : system->staves) {
            auto* row = new StaveItem(stave, host, QPoint(system->x, system->y + stave->y), 0, system->finalWidth);
            host->scene()->addItem(row);
            rows.append(row);
            stave->PrepareMusicFonts();
            for (int v = 0; v < stave->NVoices(); ++v) {
                VozOvudo* voice = stave->GetVoice(v);
                auto* voiceRow = new VozOvudoItem(voice, host);
                voiceRow->setParentItem(row);
                voice->voiceItems.insert(host, voiceRow);
                ItemBuildFlags::setCurrentVoice(context, v == 0 || !host->colorMode());
                for (int i = 0; i < voice->NNoteObjs(); ++i) {
                    for (NoteObj* obj = voice->GetNoteObj(i); obj; obj = obj->LinkedObj()) {
                        obj->DoCreateItem(context);
                        ++items;
                    }
                }
            }
        }
        return items;
    }

    void clear()
    {
        qDeleteAll(rows);
        rows.clear();
    }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
    QList<QGraphicsItem*> rows;
    int chords = 0;
};

NoteItemsBenchSetup& noteItemsBenchSetup()
{
    static NoteItemsBenchSetup* setup = new NoteItemsBenchSetup;
    return *setup;
}

void BM_BuildNoteItems(benchmark::State& state)
{
    NoteItemsBenchSetup& s = noteItemsBenchSetup();
    s.build();   // warm the font caches
    s.clear();
    int items = 0;
    long memory = 0;
    for (auto _ : state) {
        const long before = noteItemsBenchRss();
        items = s.build();
        memory = noteItemsBenchRss() - before;
        state.PauseTiming();
        s.clear();
        state.ResumeTiming();
    }
    state.counters["items"] = items;
    state.counters["chords"] = s.chords;
    state.counters["time_per_chord"] =
        benchmark::Counter(double(s.chords), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["kB_per_build"] = double(memory);
}
BENCHMARK(BM_BuildNoteItems)->Unit(benchmark::kMillisecond);

void BM_ColorModeSwitch(benchmark::State& state)
{
    NoteItemsBenchSetup& s = noteItemsBenchSetup();
    s.build();
    bool on = true;
    for (auto _ : state) {
        on = !on;
        s.view->setColorMode(on);
    }
    s.clear();
}
BENCHMARK(BM_ColorModeSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
