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
// them). An existing file is replaced only when its option (--midi, --score,
// --pdf) names exactly that file or --force is given; otherwise the tool
// stops before the analysis and writes nothing. Every target (its folder, and
// that a file can be written there) and, for method 5, the networks (the
// folder, the files and that the runner accepts them) are checked before the
// analysis starts.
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
// Fatal reports and critical messages always reach standard error; a fatal
// report ends the run at once. Exit code 0 on success, 1 with a message on
// standard error.

#include "TranscribeLog.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "document/RecogDocCom.h"
#include "export/MidiExport.h"
#include "export/MidiExportSettings.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "document/RecogAudioSource.h"
#include "neural/TFEncryptedModel.h"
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

int transcribeFail(const QString& message)
{
    std::fprintf(stderr, "ondivo_transcribe: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Whether a file can be written where the exports will write it, with the
// same checks as their own writing: a new file beside the target (in its
// folder), an existing target that may be replaced. Nothing is left.
bool targetWritable(const QString& path, const QString& kind, QString& error)
{
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("'%1' is a folder").arg(path);
        return false;
    }
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1 '%2': %3").arg(kind, path, probe.errorString());
        return false;
    }
    probe.cancelWriting();
    return true;
}

// Whether the tool may write a file at path (absolute, clean). An existing
// file is never replaced unless the command line named exactly that path
// (named: the option's value made absolute, empty without the option) or
// --force is given: a user's own file beside the recording or of a name the
// tool completed is kept.
bool outputAllowed(const QString& path, const QString& named, const QString& option, bool force,
                   const QString& kind, QString& error)
{
    const bool namedExactly = !named.isEmpty() && QDir::cleanPath(named) == path;
    if (QFileInfo::exists(path) && !namedExactly && !force) {
        error = QStringLiteral("'%1' exists and is not replaced; name it with %2 or give --force").arg(path, option);
        return false;
    }
    return targetWritable(path, kind, error);
}

// Whether the stored networks for the set are where the runner will look and
// are the ones it accepts: the folder, each file, and a trial deciphering
// into the work folder with the runner's own checks (removed again).
bool networksUsable(const QString& folder, const RecogInstrSet& set, const QString& workFolder, QString& error)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        error = QStringLiteral("the folder of the onset networks '%1' does not exist (--models)").arg(folder);
        return false;
    }
    if (!info.isDir()) {
        error = QStringLiteral("the folder of the onset networks '%1' is not a folder (--models)").arg(folder);
        return false;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        error = QStringLiteral("the folder of the onset networks '%1' cannot be read (--models)").arg(folder);
        return false;
    }
    const QString name = TFW_Onsets::networkName(set);
    for (int i = 0; i < 3; ++i) {
        const QFileInfo file(QDir(folder).filePath(QStringLiteral("%1_%2.bin").arg(name).arg(i)));
        if (!file.isFile()) {
            error = QStringLiteral("the onset network '%1' is missing in '%2' (%3)").arg(name, folder, file.fileName());
            return false;
        }
        if (!file.isReadable()) {
            error = QStringLiteral("the onset network '%1' in '%2' cannot be read (%3)")
                        .arg(name, folder, file.fileName());
            return false;
        }
    }
    try {
        const TFEncryptedModel trial(name, TFModelLocation{ workFolder, folder });
    } catch (const std::exception& e) {
        error = QStringLiteral("the onset network '%1' in '%2' cannot be used: %3")
                    .arg(name, folder, QString::fromStdString(e.what()));
        return false;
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
    installTranscribeLog();
    // The document code needs a GUI application object, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    watchTranscribeFatalBoxes(app);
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
                                         QStringLiteral("Replace an existing file that --midi, --score or --pdf "
                                                        "does not name exactly. Default: off (an existing file "
                                                        "stops the run before the analysis)."));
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
        QStringLiteral("Also write the transcription as a score file (\".zrdx\" is added when missing); an existing "
                       "file of exactly this name is replaced. Default: none."),
        QStringLiteral("file"));
    const QCommandLineOption pdfOption(
        QStringLiteral("pdf"),
        QStringLiteral("Also write the transcription's score as a PDF file (\".pdf\" is added when missing); an "
                       "existing file of exactly this name is replaced. Default: none."),
        QStringLiteral("file"));
    parser.addOptions({ methodOption, setOption, midiOption, forceOption, modelsOption, scoreOption, pdfOption,
                        playOption, verboseOption, logOption });
    parser.addPositionalArgument(QStringLiteral("recording"), QStringLiteral("The audio file."));
    parser.process(app);

    QString error;
    if (!decideTranscribeLog(parser.isSet(verboseOption), parser.value(logOption), error))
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

    // The targets: never a file the user did not name, unless --force; each
    // checked before the long analysis.
    const bool force = parser.isSet(forceOption);
    const QString named = parser.isSet(midiOption) ? QFileInfo(parser.value(midiOption)).absoluteFilePath() : QString();
    QString midi = named.isEmpty() ? fileWithoutSuffix(audio) : named;
    stripMidiSuffix(midi);
    const QString midiPath = QDir::cleanPath(midiFilePath(midi));
    if (!outputAllowed(midiPath, named, QStringLiteral("--midi"), force, QStringLiteral("the MIDI file"), error))
        return transcribeFail(error);
    // The score and its PDF: the export's file name (without the extension)
    // for a value given on the command line, under the same rule.
    const auto scoreOutput = [&](const QCommandLineOption& option, int format, const QString& kind,
                                 QString& target) {
        if (!parser.isSet(option))
            return true;
        const QString given = parser.value(option);
        if (!scoreExportTarget(given, format, target, error))
            return false;
        const QString path = QDir::cleanPath(target + RecogExportSettings::extension(format, 0));
        return outputAllowed(path, QFileInfo(given).absoluteFilePath(), QStringLiteral("--") + option.names().front(),
                             force, kind, error);
    };
    QString scoreTarget;
    QString pdfTarget;
    if (!scoreOutput(scoreOption, RecogExportSettings::ScoreFormat, QStringLiteral("the score file"), scoreTarget)
        || !scoreOutput(pdfOption, RecogExportSettings::PdfFormat, QStringLiteral("the PDF file"), pdfTarget))
        return transcribeFail(error);
    QTemporaryDir decipher;
    if (!decipher.isValid())
        return transcribeFail(QStringLiteral("no temporary folder for the networks"));
    if (method == 5 && !networksUsable(parser.value(modelsOption), set, decipher.path(), error))
        return transcribeFail(error);

    Kernel kernel;
    QObject::connect(kernel.recogDocCom(), &RecogDocCom::si_createFromAudioFile, [method, set](RecogAudioSource& info) {
        info.spec.method = method;
        info.file.instrSet = set;
    });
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
