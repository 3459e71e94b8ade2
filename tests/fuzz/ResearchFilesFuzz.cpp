// Fuzz target for the readers of a research root's files. The first input
// byte chooses the reader (its value modulo 5), the rest is the file (or the
// name):
//   0  a note file (".tones"): what is read saves and reads back the same
//   1  a MusicNet label file (".csv")
//   2  a MIDI file read as reference notes (bit 3 of the first byte: sustain)
//   3  the research settings (forschung.ini)
//   4  a research name resolved below the root
// Refusals must carry a message. The notes of label and MIDI files are
// usable: pitch and instrument in 0..127, 0 <= begin < end, all finite.
//
// With ONDIVO_RESEARCH_FILES_SEEDS=<folder> the program writes the seeds of
// readers 0, 1, 3 and 4 there instead and ends (those of reader 2 are the
// MIDI parser's seeds behind the byte 2 or 10).
#include "document/research/MusicDataset.h"
#include "document/research/MusicNet.h"
#include "document/research/ResearchConfig.h"
#include "document/research/ResearchItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QTemporaryDir* researchFuzzDir = nullptr;

void researchFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void researchFuzzWrite(const QString& path, const char* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    f.write(data, qint64(size));
}

// Equal bit for bit (a NaN read must come back as that NaN).
bool researchFuzzSame(const QVector<MusicDatasetNote>& a, const QVector<MusicDatasetNote>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const MusicDatasetNote& x = a.at(i);
        const MusicDatasetNote& y = b.at(i);
        if (std::memcmp(&x.begin, &y.begin, sizeof(double)) != 0 || std::memcmp(&x.end, &y.end, sizeof(double)) != 0
            || x.pitch != y.pitch || x.velocity != y.velocity || x.instrument != y.instrument)
            return false;
    }
    return true;
}

void researchFuzzCheckUsable(const QVector<MusicDatasetNote>& notes)
{
    for (const MusicDatasetNote& n : notes) {
        if (!std::isfinite(n.begin) || !std::isfinite(n.end) || n.begin < 0.0 || !(n.begin < n.end) || n.pitch < 0
            || n.pitch > 127 || n.instrument < 0 || n.instrument > 127)
            abort();
    }
}

// The seeds: a note file as the research mode saves it, a label file, the
// settings and names of each dataset.
int researchFuzzWriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    const auto write = [&dir](const char* name, char reader, const QByteArray& body) {
        QFile f(dir.filePath(QLatin1String(name)));
        const QByteArray bytes = QByteArray(1, reader) + body;
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    MusicDatasetNote a;
    a.begin = 0.25;
    a.end = 0.75;
    a.pitch = 60;
    a.instrument = 0;
    MusicDatasetNote b;
    b.begin = 0.5;
    b.end = 1.5;
    b.pitch = 43;
    b.velocity = 100;
    b.instrument = 41;
    const QString tones = researchFuzzDir->filePath(QStringLiteral("seed.tones"));
    QString error;
    if (!MusicDataset::saveNoteFile(tones, {a, b}, &error))
        return 1;
    QFile saved(tones);
    if (!saved.open(QIODevice::ReadOnly))
        return 1;
    const bool ok =
        write("notes.tones.bin", 0, saved.readAll())
        && write("labels.csv.bin", 1,
                 "start_time,end_time,instrument,note,start_beat,end_beat,note_value\n"
                 "9054,52190,1,74,0,1.5,Dotted Quarter\n"
                 "9054,30686,43,50,0,1,Quarter\r\n")
        && write("forschung.ini.bin", 3, "[General]\nforschung=true\ndatasetRoot=../root\nsynthSet=Lakh1-FluidR3\n")
        && write("name_synth.bin", 4, "Synth_Lakh1-FluidR3_0042") && write("name_div.bin", 4, "Div_Pop909-2_17")
        && write("name_musicnet.bin", 4, "MusicNetEM_1759") && write("name_own.bin", 4, "take_3");
    return ok ? 0 : 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(researchFuzzQuiet);
    researchFuzzDir = new QTemporaryDir();
    const QDir root(researchFuzzDir->path());
    if (!root.mkpath(QStringLiteral("musicnet/train_labels")) || !root.mkpath(QStringLiteral("root/data"))
        || !root.mkpath(QStringLiteral("root/Synth/set")))
        abort();
    const QByteArray seeds = qgetenv("ONDIVO_RESEARCH_FILES_SEEDS");
    if (!seeds.isEmpty())
        std::exit(researchFuzzWriteSeeds(QString::fromLocal8Bit(seeds)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int reader = data[0] % 5;
    const char* body = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const QDir dir(researchFuzzDir->path());
    QString error;
    switch (reader) {
    case 0: {
        const QString path = dir.filePath(QStringLiteral("in.tones"));
        researchFuzzWrite(path, body, length);
        const QVector<MusicDatasetNote> notes = MusicDataset::loadNoteFile(path, &error);
        if (!error.isEmpty()) {
            if (!notes.isEmpty())
                abort();
            break;
        }
        const QString again = dir.filePath(QStringLiteral("again.tones"));
        if (!MusicDataset::saveNoteFile(again, notes, &error))
            abort();
        if (!researchFuzzSame(MusicDataset::loadNoteFile(again, &error), notes) || !error.isEmpty())
            abort();
        break;
    }
    case 1: {
        researchFuzzWrite(dir.filePath(QStringLiteral("musicnet/train_labels/1.csv")), body, length);
        const QVector<MusicDatasetNote> notes = MusicNet(dir.filePath(QStringLiteral("musicnet"))).readNotes(
            QStringLiteral("1"), &error);
        if (!error.isEmpty() && !notes.isEmpty())
            abort();
        researchFuzzCheckUsable(notes);
        break;
    }
    case 2: {
        const QString path = dir.filePath(QStringLiteral("in.mid"));
        researchFuzzWrite(path, body, length);
        const QVector<MusicDatasetNote> notes =
            MusicDataset::readNotesFromMidiFile(path, (data[0] & 8) != 0, nullptr, &error);
        if (!error.isEmpty() && !notes.isEmpty())
            abort();
        researchFuzzCheckUsable(notes);
        break;
    }
    case 3: {
        const QString path = dir.filePath(QStringLiteral("forschung.ini"));
        researchFuzzWrite(path, body, length);
        const ResearchConfig config = ResearchConfig::read(path);
        if (!config.datasetRoot.isEmpty() && (QDir::isRelativePath(config.datasetRoot)
                                              || QDir::cleanPath(config.datasetRoot) != config.datasetRoot))
            abort();
        break;
    }
    case 4: {
        // A name leads below the root or is refused.
        const QString root = dir.filePath(QStringLiteral("root"));
        const QString name = QString::fromUtf8(body, int(length));
        ResearchItem item;
        if (!ResearchItem::resolve(name, root, item, error)) {
            if (error.isEmpty())
                abort();
            break;
        }
        if (!QDir::cleanPath(item.basePath()).startsWith(root + QLatin1Char('/')))
            abort();
        break;
    }
    }
    return 0;
}
