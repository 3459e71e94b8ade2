// The MusicXML import on generated files.
//
// BM_ConvertQuartet: a 200-bar string quartet (4 parts, eighth notes under
// slurs, dynamics every 8 bars, hairpins, one verse of lyrics in the first
// violin) through the converter alone (MusicXMLImport_). Budget: 300 ms.
// BM_OpenQuartet: the same file through the library's openDoc (conversion,
// reading, justification and splitting of the systems, arrangement). Budget: 3 s.
// BM_ReadQuartet: the part of it before the justification (conversion, reading,
// paper, signatures, margins). BM_JustifyQuartet: the justify-and-split loop
// alone, on the score as the reading leaves it.
// BM_ConvertSpans: 8 parts of 500 bars, without (0) and with (1) 2,000 slurs
// and wedges. Budget: with spans within 4 times without; more means that the
// look-ahead for the span ends is quadratic and needs an index.
//
// Reported: wall time per run and the process's peak resident memory.
//
// Run: build-dir/bin/MusicXmlImportBench   (or scripts/bench.sh MusicXmlImportBench)

#include "BenchQuietGui.h"
#include "BenchRecording.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "musicxml/MusicXmlImport.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const char* const kMusicXmlBenchSteps = "CDEFGAB";

// A score-partwise text of parts × bars in 4/4 at 2 divisions, eighth notes;
// with spans, a slur over every four notes and a wedge over every second bar
// (spansPerPart of them in all), plus dynamics every 8 bars; with lyrics, one
// syllable on each note of the first part.
QByteArray musicXmlBenchScore(int parts, int bars, int spanPairsPerPart, bool lyrics)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\"><part-list>";
    for (int p = 1; p <= parts; ++p)
        xml += "<score-part id=\"P" + QByteArray::number(p) + "\"><part-name>Stimme " + QByteArray::number(p)
               + "</part-name></score-part>";
    xml += "</part-list>";
    for (int p = 1; p <= parts; ++p) {
        int spans = 0;
        xml += "<part id=\"P" + QByteArray::number(p) + "\">";
        for (int m = 1; m <= bars; ++m) {
            xml += "<measure number=\"" + QByteArray::number(m) + "\">";
            if (m == 1)
                xml += "<attributes><divisions>2</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                       "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
            const bool wedge = spans < spanPairsPerPart && m % 2 == 1;
            if (wedge)
                xml += "<direction placement=\"below\"><direction-type><wedge type=\"crescendo\"/></direction-type></direction>";
            if (m % 8 == 1)
                xml += "<direction placement=\"below\"><direction-type><dynamics><mf/></dynamics></direction-type></direction>";
            for (int n = 0; n < 8; ++n) {
                xml += "<note><pitch><step>";
                xml += kMusicXmlBenchSteps[(m + n + p) % 7];
                xml += "</step><octave>" + QByteArray::number(4 + (n % 2)) + "</octave></pitch><duration>1</duration>"
                       "<voice>1</voice><type>eighth</type>";
                const bool slurStart = spans < spanPairsPerPart && n % 4 == 0;
                const bool slurStop = spans < spanPairsPerPart && n % 4 == 3;
                if (slurStart)
                    xml += "<notations><slur type=\"start\" number=\"1\"/></notations>";
                if (slurStop)
                    xml += "<notations><slur type=\"stop\" number=\"1\"/></notations>";
                if (lyrics && p == 1)
                    xml += "<lyric number=\"1\"><syllabic>single</syllabic><text>la</text></lyric>";
                xml += "</note>";
            }
            if (spans < spanPairsPerPart && m % 2 == 0) {
                xml += "<direction><direction-type><wedge type=\"stop\"/></direction-type></direction>";
                ++spans;
            }
            xml += "</measure>";
        }
        xml += "</part>";
    }
    return xml + "</score-partwise>\n";
}

struct MusicXmlBenchFile
{
    QTemporaryDir dir;
    QString path;

    explicit MusicXmlBenchFile(const QByteArray& content)
    {
        path = dir.filePath(QStringLiteral("bench.musicxml"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
};

void BM_ConvertQuartet(benchmark::State& state)
{
    MusicXmlBenchFile file(musicXmlBenchScore(4, 200, 200, true));
    double peakMb = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        QString error;
        benchrec::resetPeakRss();
        if (MusicXMLImport_(file.path, out.path() + QLatin1Char('/'), 2100, 2970, error) != 0)
            state.SkipWithError(qPrintable(error));
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
    }
    state.counters["peak_RSS_MB"] = peakMb;
}

void BM_OpenQuartet(benchmark::State& state)
{
    MusicXmlBenchFile file(musicXmlBenchScore(4, 200, 200, true));
    Zoreduv library(QStringLiteral("de"));
    double peakMb = 0;
    int systems = 0;
    for (auto _ : state) {
        benchrec::resetPeakRss();
        ZoreduvDoc* doc = library.openDoc(file.path);
        if (!doc) {
            state.SkipWithError(qPrintable(library.lastError()));
            break;
        }
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
        systems = ZoreduvDoc::score(doc)->NSystems();
        state.PauseTiming();
        library.closeDoc(doc);
        state.ResumeTiming();
    }
    state.counters["peak_RSS_MB"] = peakMb;
    state.counters["systems"] = systems;
}

void BM_ReadQuartet(benchmark::State& state)
{
    MusicXmlBenchFile file(musicXmlBenchScore(4, 200, 200, true));
    Zoreduv library(QStringLiteral("de"));
    for (auto _ : state) {
        Score* score = ZoreduvImpl::instance()->readMusicXML(file.path);
        if (!score) {
            state.SkipWithError(qPrintable(library.lastError()));
            break;
        }
        state.PauseTiming();
        delete score;
        state.ResumeTiming();
    }
}

void BM_JustifyQuartet(benchmark::State& state)
{
    MusicXmlBenchFile file(musicXmlBenchScore(4, 200, 200, true));
    Zoreduv library(QStringLiteral("de"));
    int systems = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Score* score = ZoreduvImpl::instance()->readMusicXML(file.path);
        if (!score) {
            state.SkipWithError(qPrintable(library.lastError()));
            break;
        }
        state.ResumeTiming();
        ZoreduvImpl::justifyAndSplitSystems(score);
        state.PauseTiming();
        systems = score->NSystems();
        delete score;
        state.ResumeTiming();
    }
    state.counters["systems"] = systems;
}

void BM_ConvertSpans(benchmark::State& state)
{
    // 8 parts × 125 slur-and-wedge pairs each: 1,000 slurs and 1,000 wedges.
    const bool spans = state.range(0) != 0;
    MusicXmlBenchFile file(musicXmlBenchScore(8, 500, spans ? 125 : 0, false));
    for (auto _ : state) {
        QTemporaryDir out;
        QString error;
        if (MusicXMLImport_(file.path, out.path() + QLatin1Char('/'), 2100, 2970, error) != 0)
            state.SkipWithError(qPrintable(error));
    }
    state.counters["spans"] = spans ? 2000 : 0;
}

} // namespace

BENCHMARK(BM_ConvertQuartet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQuartet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadQuartet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JustifyQuartet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertSpans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchrec::runQuietWidgetBenchmarks(argc, argv);
}
