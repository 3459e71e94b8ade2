// Fuzz target for the project file reader. The input is written as a project
// file beside a short synthesised recording (the one the seeds were made
// from) and opened as the program opens a project, without GUI: questions
// about the audio file are answered with "CANCEL". A refused file must carry
// a message; an opened one must save, and the saved file must open again to
// the same transcription.
//
// With ONDIVO_PROJECT_FILE_SEEDS=<folder> the program writes the seeds there
// instead (a method-3 transcription of the recording, saved as a project)
// and ends.
#include "ResearchRecording.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "document/RecogDocCom.h"
#include "document/RecogAudioSource.h"

#include "fatal/FatalReport.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir* projectFuzzDir = nullptr;

void projectFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A fatal report shows its box and waits for it to be closed: here it ends
// the run at once, as a fault with its stack.
class ProjectFuzzFatalBox : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show
            && watched->objectName() == QLatin1String(VezEdaviv::fatalBoxObjectName()))
            abort();
        return false;
    }
};

// The recording every project of the target refers to: two notes, one second
// at 22,050 Hz. The same bytes at every run, so the checksum of the seeds
// matches.
bool projectFuzzRecording(const QString& path)
{
    return ResearchRoot::writeRecording(path, {{48, 0.1, 0.7}, {67, 0.3, 0.9}}, 1.0, 22050);
}

// The seed: the recording transcribed with method 3 and saved beside it.
int projectFuzzWriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const QString wav = projectFuzzDir->filePath(QStringLiteral("song.wav"));
    QString error;
    RecogDoc doc;
    if (!doc.load(wav, error)) {
        std::fprintf(stderr, "cannot transcribe the recording: %s\n", qPrintable(error));
        return 1;
    }
    const QString project = projectFuzzDir->filePath(QStringLiteral("song.ondprj"));
    if (!doc.save(project, error)) {
        std::fprintf(stderr, "cannot save the project: %s\n", qPrintable(error));
        return 1;
    }
    const QString seed = QDir(folder).filePath(QStringLiteral("method3.ondprj"));
    QFile::remove(seed);
    if (!QFile::copy(project, seed)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(seed));
        return 1;
    }
    std::printf("%s\n", qPrintable(seed));
    return 0;
}

QByteArray projectFuzzRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    qInstallMessageHandler(projectFuzzQuiet);
    app.installEventFilter(new ProjectFuzzFatalBox);
    static Kernel kernel;
    RecogDocCom* com = kernel.recogDocCom();
    QObject::connect(com, &RecogDocCom::si_createFromAudioFile, [](RecogAudioSource& info) { info.spec.method = 3; });
    QObject::connect(com, &RecogDocCom::si_queryAudioFile,
                     [](RecogDocComQueryAudioFile& query) { query.answer = QStringLiteral("CANCEL"); });
    QObject::connect(com, &RecogDocCom::si_selectAudioFile, [](QString& path) { path.clear(); });
    projectFuzzDir = new QTemporaryDir();
    if (!projectFuzzRecording(projectFuzzDir->filePath(QStringLiteral("song.wav"))))
        abort();
    const QByteArray seeds = qgetenv("ONDIVO_PROJECT_FILE_SEEDS");
    if (!seeds.isEmpty())
        std::exit(projectFuzzWriteSeeds(QString::fromLocal8Bit(seeds)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = projectFuzzDir->filePath(QStringLiteral("in.ondprj"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString error;
    RecogDoc doc;
    if (!doc.load(path, error)) {
        if (error.isEmpty())
            abort();
        return 0;
    }
    // Saved and opened again: the same transcription, saved the same way.
    const QString again = projectFuzzDir->filePath(QStringLiteral("again.ondprj"));
    const QString third = projectFuzzDir->filePath(QStringLiteral("third.ondprj"));
    if (!doc.save(again, error))
        abort();
    RecogDoc reopened;
    if (!reopened.load(again, error) || !reopened.save(third, error))
        abort();
    if (projectFuzzRead(again) != projectFuzzRead(third))
        abort();
    return 0;
}
