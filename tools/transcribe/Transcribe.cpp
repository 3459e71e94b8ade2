// Transcribes an audio file on the command line: the recognition pipeline
// with method 3 (classic) or 5 (onset networks) and the default arrangement,
// the tones written unquantised as a MIDI file, and one line per tone on
// standard output: voice, onset and offset in seconds, MIDI pitch.
//
//   ondivo_transcribe [--method 3|5] [--set piano|classical|pop]
//                     [--midi out.mid] [--force] [--models folder]
//                     [--score out.zrdx] [--pdf out.pdf]
//                     [--play seconds] [--verbose] [--log file] recording.wav
//
// The MIDI file defaults to the recording's path with the suffix ".mid"; the
// onset networks to the "models" folder beside the tool (where the build puts
// them). An existing file is replaced only when --midi names exactly that
// file or --force is given; otherwise the tool stops before the analysis and
// writes nothing. The MIDI target and, for method 5, the networks are checked
// before the analysis starts.
//
// With --score and --pdf the transcription is also built into a score with
// the export's default settings and written as a score file and as a PDF
// file (printed through a score view); each replaces its file only when
// complete.
//
// With --play the transcription is then played for that many seconds (at
// most to its end): the recording with beat clicks and the recognised tones,
// half and half. Under ONDIVO_AUDIO_CAPTURE both go into that folder
// ("wave.wav" and "notes.wav") instead of the sound card.
//
// The analysis writes its diagnostics to the debug log as the program does;
// here they reach standard error only with --verbose (and a file with --log).
// Fatal reports always reach standard error. Exit code 0 on success, 1 with a
// message on standard error.

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "document/RecogDocCom.h"
#include "export/MidiExport.h"
#include "export/MidiExportSettings.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "export/RecogAudioSource.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "sound/SoundManager.h"
#include "tools/Tools.h"
#include "view/ZoreduvView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Where the debug log goes. Until the options are read the lines are kept;
// then they are written to the chosen places or dropped.
struct TranscribeLog
{
    bool decided = false;
    bool toStderr = false;
    std::unique_ptr<QFile> file;
    QStringList pending;
};

TranscribeLog g_log;

void writeLogLine(const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    if (g_log.toStderr) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    if (g_log.file) {
        g_log.file->write(bytes);
        g_log.file->flush();
    }
}

void transcribeMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Fatal reports end the process: they are shown whatever the options.
    if (type == QtCriticalMsg || type == QtFatalMsg || message.startsWith(QLatin1String("ERR:"))) {
        const QByteArray bytes = message.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        if (g_log.file)
            writeLogLine(message);
        return;
    }
    if (!g_log.decided)
        g_log.pending.append(message);
    else
        writeLogLine(message);
}

// Sends the kept lines and every later one to the chosen places.
bool decideLog(bool verbose, const QString& logFile, QString& error)
{
    g_log.toStderr = verbose;
    if (!logFile.isEmpty()) {
        g_log.file.reset(new QFile(logFile));
        if (!g_log.file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            error = QStringLiteral("cannot write the log file '%1': %2").arg(logFile, g_log.file->errorString());
            g_log.file.reset();
            return false;
        }
    }
    g_log.decided = true;
    const QStringList pending = g_log.pending;
    g_log.pending.clear();
    for (const QString& line : pending)
        writeLogLine(line);
    return true;
}

int transcribeFail(const QString& message)
{
    std::fprintf(stderr, "ondivo_transcribe: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Whether the MIDI file can be written where the export will write it, with
// the same checks as the export's own writing: a new file beside the target
// (in its folder), an existing target that may be replaced. Nothing is left.
bool midiTargetWritable(const QString& path, QString& error)
{
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("'%1' is a folder").arg(path);
        return false;
    }
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write the MIDI file '%1': %2").arg(path, probe.errorString());
        return false;
    }
    probe.cancelWriting();
    return true;
}

// Whether the stored networks for the set are where the runner will look.
bool networksPresent(const QString& folder, const RecogInstrSet& set, QString& error)
{
    if (!QFileInfo(folder).isDir()) {
        error = QStringLiteral("the folder of the onset networks '%1' does not exist (--models)").arg(folder);
        return false;
    }
    const QString name = TFW_Onsets::networkName(set);
    for (int i = 0; i < 3; ++i) {
        const QFileInfo file(QDir(folder).filePath(QStringLiteral("%1_%2.bin").arg(name).arg(i)));
        if (!file.isFile() || !file.isReadable()) {
            error = QStringLiteral("the onset network '%1' is missing in '%2' (%3)")
                        .arg(name, folder, file.fileName());
            return false;
        }
    }
    return true;
}

// Plays the transcription (the document manager takes it over) with the
// mixer at 50 for seconds or to its end.
int play(Kernel& kernel, std::unique_ptr<RecogDoc>& doc, double seconds)
{
    SoundManager* sound = kernel.soundManager();
    DocManager* docs = kernel.docManager();
    if (!sound || !docs)
        return transcribeFail(QStringLiteral("no playback available"));
    docs->addDoc(doc.release());
    SoundSettings settings = sound->soundSettings();
    settings.waveMidi = 50;
    sound->setSoundSettings(settings);
    sound->setPlayCursor(0.0);
    if (!sound->setSoundState(SoundManager::SoundPlay))
        return transcribeFail(QStringLiteral("cannot play: %1").arg(sound->lastError()));
    const double end = getTime() + seconds;
    while (getTime() < end && sound->soundState() == SoundManager::SoundPlay)
        wait(0.01);
    sound->setSoundState(SoundManager::SoundStop);
    return 0;
}

// The export settings' file name for a target given on the command line: an
// absolute path whose folder exists, without the format's extension.
bool scoreExportTarget(const QString& given, int format, QString& target, QString& error)
{
    QString path = QFileInfo(given).absoluteFilePath();
    const QString extension = RecogExportSettings::extension(format, 0);
    if (path.endsWith(extension, Qt::CaseInsensitive))
        path.chop(extension.size());
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        error = QStringLiteral("the folder of '%1' does not exist").arg(given);
        return false;
    }
    target = path;
    return true;
}

// Builds the score of the transcription with the export's default settings
// and writes it in the format (the PDF through a score view).
bool exportScoreFile(RecogDoc& doc, const QString& fileName, int format, QString& error)
{
    RecogExport exporter;
    RecogExportSettings settings;
    settings.fileName = fileName;
    settings.format = format;
    exporter.setSettings(settings);
    if (!exporter.updateExportDoc(&doc)) {
        error = QStringLiteral("the score of the transcription could not be built");
        return false;
    }
    ZoreduvView view;
    if (!exporter.exportScore(&view, error))
        return false;
    view.setDoc(nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(transcribeMessageHandler);
    // The document code needs a GUI application object, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Transcribes an audio file into a MIDI file (unquantised) and prints one line per tone:\n"
                       "voice, onset and offset in seconds, MIDI pitch."));
    parser.addHelpOption();
    const QString modelsDefault = QCoreApplication::applicationDirPath() + QStringLiteral("/models");
    const QCommandLineOption methodOption(
        QStringLiteral("method"), QStringLiteral("Recognition method: 3 (classic) or 5 (onset networks). Default: 5."),
        QStringLiteral("method"), QStringLiteral("5"));
    const QCommandLineOption setOption(QStringLiteral("set"),
                                       QStringLiteral("Instruments: piano, classical or pop. Default: classical."),
                                       QStringLiteral("set"), QStringLiteral("classical"));
    const QCommandLineOption midiOption(
        QStringLiteral("midi"),
        QStringLiteral("The MIDI file to write (\".mid\" is added when missing); an existing file of exactly this "
                       "name is replaced. Default: the recording's path with \".mid\"."),
        QStringLiteral("file"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("Replace an existing MIDI file that --midi does not name. "
                                                        "Default: off (an existing file stops the run)."));
    const QCommandLineOption modelsOption(
        QStringLiteral("models"),
        QStringLiteral("Folder of the onset networks (method 5). Default: %1.").arg(modelsDefault),
        QStringLiteral("folder"), modelsDefault);
    const QCommandLineOption verboseOption(
        QStringLiteral("verbose"), QStringLiteral("Write the analysis' diagnostics to standard error. Default: off."));
    const QCommandLineOption logOption(
        QStringLiteral("log"), QStringLiteral("Append the analysis' diagnostics to this file. Default: none."),
        QStringLiteral("file"));
    const QCommandLineOption playOption(
        QStringLiteral("play"),
        QStringLiteral("Play the transcription for this many seconds afterwards: the recording with beat clicks and "
                       "the recognised tones, half and half. Default: no playback."),
        QStringLiteral("seconds"));
    const QCommandLineOption scoreOption(
        QStringLiteral("score"),
        QStringLiteral("Also write the transcription as a score file (\".zrdx\" is added when missing). Default: none."),
        QStringLiteral("file"));
    const QCommandLineOption pdfOption(
        QStringLiteral("pdf"),
        QStringLiteral("Also write the transcription's score as a PDF file (\".pdf\" is added when missing). "
                       "Default: none."),
        QStringLiteral("file"));
    parser.addOptions({ methodOption, setOption, midiOption, forceOption, modelsOption, scoreOption, pdfOption,
                        playOption, verboseOption, logOption });
    parser.addPositionalArgument(QStringLiteral("recording"), QStringLiteral("The audio file."));
    parser.process(app);

    QString error;
    if (!decideLog(parser.isSet(verboseOption), parser.value(logOption), error))
        return transcribeFail(error);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    const QString audio = QFileInfo(parser.positionalArguments().front()).absoluteFilePath();
    if (!QFileInfo(audio).isFile())
        return transcribeFail(QStringLiteral("the recording '%1' does not exist").arg(audio));
    bool numeric = false;
    const int method = parser.value(methodOption).toInt(&numeric);
    if (!numeric || (method != 3 && method != 5))
        return transcribeFail(QStringLiteral("the method must be 3 or 5"));
    const QString setName = parser.value(setOption);
    RecogInstrSet set;
    if (setName == QLatin1String("piano"))
        set = RecogInstrSet(RecogInstrSet::PianoOnly, false, 1);
    else if (setName == QLatin1String("pop"))
        set = RecogInstrSet(RecogInstrSet::Pop, false, 1);
    else if (setName != QLatin1String("classical"))
        return transcribeFail(QStringLiteral("unknown instrument set '%1'").arg(setName));
    double playSeconds = 0.0;
    if (parser.isSet(playOption)) {
        bool ok = false;
        playSeconds = parser.value(playOption).toDouble(&ok);
        if (!ok || !(playSeconds > 0.0) || playSeconds > 24 * 3600.0)
            return transcribeFail(QStringLiteral("--play needs a positive number of seconds"));
    }

    // The target: never a file the user did not name, unless --force.
    const QString named = parser.isSet(midiOption) ? QFileInfo(parser.value(midiOption)).absoluteFilePath() : QString();
    QString midi = named.isEmpty() ? fileWithoutSuffix(audio) : named;
    stripMidiSuffix(midi);
    const QString midiPath = QDir::cleanPath(midiFilePath(midi));
    const bool namedExactly = !named.isEmpty() && QDir::cleanPath(named) == midiPath;
    if (QFileInfo::exists(midiPath) && !namedExactly && !parser.isSet(forceOption))
        return transcribeFail(QStringLiteral("'%1' exists and is not replaced; name it with --midi or give --force")
                                  .arg(midiPath));
    if (!midiTargetWritable(midiPath, error))
        return transcribeFail(error);
    if (method == 5 && !networksPresent(parser.value(modelsOption), set, error))
        return transcribeFail(error);
    QString scoreTarget;
    QString pdfTarget;
    if (parser.isSet(scoreOption) && !scoreExportTarget(parser.value(scoreOption), RecogExportSettings::ScoreFormat,
                                                        scoreTarget, error))
        return transcribeFail(error);
    if (parser.isSet(pdfOption) && !scoreExportTarget(parser.value(pdfOption), RecogExportSettings::PdfFormat,
                                                      pdfTarget, error))
        return transcribeFail(error);

    Kernel kernel;
    QObject::connect(kernel.recogDocCom(), &RecogDocCom::si_createFromAudioFile, [method, set](RecogAudioSource& info) {
        info.spec.method = method;
        info.file.instrSet = set;
    });
    QTemporaryDir decipher;
    if (!decipher.isValid())
        return transcribeFail(QStringLiteral("no temporary folder for the networks"));
    TFW_Onsets runner(TFModelLocation{ decipher.path(), parser.value(modelsOption) });
    // Held here until it is handed to the document manager for playback.
    std::unique_ptr<RecogDoc> docHolder(new RecogDoc);
    RecogDoc& doc = *docHolder;
    doc.setOnsetRecog(&runner);
    if (!doc.load(audio, error))
        return transcribeFail(error);

    MidiExportSettings settings = doc.midiExportSettings();
    settings.fileName = midi;
    settings.quant = false;
    MidiExport exporter;
    exporter.setSettings(settings);
    if (!exporter.exportMidi(&doc, error))
        return transcribeFail(error);

    const QVector<QVector<RecogTone>>& voices = doc.result().tones;
    for (int v = 0; v < voices.size(); ++v) {
        for (const RecogTone& tone : voices.at(v))
            std::printf("%d\t%.3f\t%.3f\t%d\n", v, doc.sampleToTime(tone.beginSample), doc.sampleToTime(tone.endSample),
                        tone.pitch);
    }
    std::fflush(stdout);
    if (!scoreTarget.isEmpty() && !exportScoreFile(doc, scoreTarget, RecogExportSettings::ScoreFormat, error))
        return transcribeFail(error);
    if (!pdfTarget.isEmpty() && !exportScoreFile(doc, pdfTarget, RecogExportSettings::PdfFormat, error))
        return transcribeFail(error);
    if (playSeconds > 0.0)
        return play(kernel, docHolder, playSeconds);
    return 0;
}
