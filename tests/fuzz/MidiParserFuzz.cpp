// Fuzz target for the MIDI file parser. The input is written to a file and
// parsed; a parsed file is walked in its merged order and analysed for its
// tempo map, a refused one must carry a message.
#include "midi/CMidiEvent.h"
#include "midi/CMidiParser.h"
#include "midi/CMidiParserAnalysis.h"
#include "music/CTempoMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* midiParserFuzzDir = nullptr;

void midiParserFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(midiParserFuzzQuiet);
    midiParserFuzzDir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = midiParserFuzzDir->filePath(QStringLiteral("in.mid"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CMidiParser parser;
    if (!parser.parse(path)) {
        if (parser.isParsed() || parser.errorText().isEmpty())
            abort();
        return 0;
    }
    const int tracks = parser.getNumTracks();
    if (tracks < 1 || tracks > 65535 || parser.getTicksPerQuarter() < 1 || parser.getTicksPerQuarter() > 32767)
        abort();
    // The merged order: ticks never fall, equal ticks keep the track order,
    // every payload is as long as its event says.
    int lastTick = 0;
    int lastTrack = 0;
    const int count = parser.getNumTotalEvents();
    for (int n = 0; n < count; ++n) {
        const CMidiEvent e = parser.getTotalEvent(n);
        if (e.track() < 0 || e.track() >= tracks || e.tick() < lastTick
            || (e.tick() == lastTick && e.track() < lastTrack) || e.dataLength() != e.data().size())
            abort();
        if (e.status() < 0x80 || (e.status() < 0xf0 && e.data().size() != 0))
            abort();
        lastTick = e.tick();
        lastTrack = e.track();
    }
    const CMidiParserAnalysis analysis(&parser);
    for (double offset : {0.0, 0.5}) {
        CTempoMap map;
        analysis.createTempoMap(map, offset);
        const double end = map.rhythmTToTime(double(lastTick) / parser.getTicksPerQuarter() * 0.25 + offset);
        if (!std::isfinite(end) || end < 0.0 || map.timeToRhythmT(end) < 0.0)
            abort();
    }
    return 0;
}
